// The worked example the tests start from, a 200 mm f/6 paraboloid measured
// through four zones, and the constants the tests share.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "app/state.h"

namespace testing_support {

inline constexpr float kInf = std::numeric_limits<float>::infinity();
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// What the results screen's reset stores as 1 / 5600 angstrom, per mm.
inline constexpr float kInverseWavelength = 1785.714f;

// A mirror as the entry screens take it.
struct Mirror {
  float diameter = 200;
  float focal_length = 1200;
  float b = -1;
  std::vector<float> radii{44, 66, 84, 100};
  std::vector<float> readings{0, 0.37f, 0.75f, 1.16f};
  float y_scale = 1;
};

// The worked example's answers as a user types them, from the diameter to
// the last reading; the magnification question comes next.
inline const std::vector<std::string> kWorkedExampleAnswers = {"200", "1200", "4", "-1",  "44",  "66",
                                                               "84",  "100",  "0", ".37", ".75", "1.16"};

// The state as the entry screens and the results screen's reset leave it for
// the reduction: the mirror's values, its radii and readings in the table.
inline app::ProgramState state_of(const Mirror& m) {
  app::ProgramState s;
  s.mirror_diameter = m.diameter;
  s.focal_length = m.focal_length;
  s.deformation_coefficient = m.b;
  s.zone_count = static_cast<float>(m.radii.size());
  s.inverse_wavelength = kInverseWavelength;
  s.y_scale = m.y_scale;
  for (std::size_t i = 0; i < m.radii.size(); ++i) {
    s.zone_table_cells[i][app::outer_radius - 1] = m.radii[i];
    s.zone_table_cells[i][app::observed_reading - 1] = m.readings[i];
  }
  return s;
}

// The worked example's state, ready for the reduction.
inline app::ProgramState worked_example() { return state_of({}); }

// Radii 50 and 0.0001: the weight sum is 0, the correction infinite and the
// profile not finite.
inline app::ProgramState zero_weight_example() {
  app::ProgramState s = worked_example();
  s.zone_count = 2;
  app::zone_table(s, 1, app::outer_radius) = 50;
  app::zone_table(s, 2, app::outer_radius) = 0.0001f;
  app::zone_table(s, 1, app::observed_reading) = 0;
  app::zone_table(s, 2, app::observed_reading) = 0.1f;
  return s;
}

}  // namespace testing_support
