// The program's state: every number, text and array that one step leaves for
// a later one. One plain record, zeroed when the program starts and alive until
// it ends. Arrays are indexed from 1 through their accessors, and every
// subscript is checked against the declared bounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace app {

inline constexpr int kTableRows = 20;
inline constexpr int kTableColumns = 12;
inline constexpr int kCouderWords = 11439;  // 45,756 bytes

// Columns of zone_table, named after what they hold.
enum Column : int {
  outer_radius = 1,
  mean_radius = 2,
  zone_width = 3,
  theoretical_offset = 4,
  relative_theoretical_offset = 5,
  observed_reading = 6,
  observed_error = 7,
  // column 8 is never written: the results table shows the correction there
  corrected_error = 9,
  slope_factor = 10,
  zone_slope = 11,
  height_step = 12,
};

struct ProgramState {
  // Values one step leaves for another.
  float prompt_row_mode = 0;  // 0: questions on text row 25; -1: on row 28
  float mirror_diameter = 0;  // mm
  float focal_length = 0;     // mm
  float zone_count = 0;       // whole number 2..10 once entered
  float deformation_coefficient = 0;
  float inverse_wavelength = 0;  // 1785.714 per mm once the screen is reset
  float y_scale = 0;             // the magnification in use, never 0 after the first entry
  float curvature_radius = 0;
  float correction = 0;
  float plot_x_scale = 0;
  float edge_height = 0;
  float error_fraction = 0;

  // 20 rows x 12 columns, rows 1..zone_count in use.
  std::array<std::array<float, kTableColumns>, kTableRows> zone_table_cells{};
  std::array<float, kTableRows> cumulative_height_cells{};
  std::array<float, kTableRows> plot_height_cells{};

  std::string side_tile;  // 8-byte fill pattern of the mirror blank's side
  std::array<std::uint32_t, kCouderWords> couder_picture{};

  // Working values: set before use within one step.
  float suggested_zone_count = 0;
  float typed_y_scale = 0;
  float weighted_error_sum = 0;
  float weight_sum = 0;
  float profile_max = 0;
  float profile_min = 0;
  float rounding_factor = 0;
  float zone_index = 0;
  float table_half = 0;
  float table_column = 0;
  float half_column = 0;
  std::string column_heading;
  float cell_value = 0;
  float graph_focal_ratio = 0;
  std::string graph_focal_ratio_text;
  float grid_y = 0;
  float hatch_x = 0;
  float beep_frequency = 0;
};

}  // namespace app

namespace app {

// Element access by the program's (single-precision) subscripts, 1-based:
// each subscript is rounded to the nearest whole number (ties to even) and
// checked; one out of bounds raises kSubscriptOutOfRange and uses the first position.
float& zone_table(ProgramState& s, float row, float column);
float& cumulative_height(ProgramState& s, float index);
float& plot_height(ProgramState& s, float index);

}  // namespace app
