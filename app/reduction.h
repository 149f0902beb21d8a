// The Foucault reduction: from the mirror's focal length, conic, zone radii,
// knife-edge readings and vertical magnification to the zone table's computed
// columns, the common correction, the surface profile and the error fraction
// x of the surface error lambda/x.
//
// Every value is a float and every operation rounds, so the grouping and the
// precision of each statement fix the results to the last bit. The two
// statements with a square work in long double and expect the x87 unit at its
// full 64-bit significand (platform::request_extended_precision).
#pragma once

#include "app/state.h"

namespace app {

// Reads focal_length, zone_count, deformation_coefficient, inverse_wavelength,
// y_scale and columns 1 and 6 of rows 1..zone_count; writes the other
// computed columns of those rows, both height lists, curvature_radius,
// plot_x_scale, correction, edge_height, error_fraction and the working sums,
// extremes and rounding factor. zone_index is left at zone_count + 1.
// Expects 2 <= zone_count <= 10, focal_length >= 50, a last outer radius and
// a magnification other than 0. Never traps: degenerate input gives
// infinities and NaN.
void reduce_readings(ProgramState& s);

// The rounding of the error fraction: below 10 to hundredths, from 10 to 15
// to tenths, above 15 to whole numbers, exact halves upward.
struct RoundedFraction {
  float factor;  // 100, 10 or 1: steps per unit
  float value;   // q rounded to those steps
};
RoundedFraction round_error_fraction(float q);

}  // namespace app
