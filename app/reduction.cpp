#include "app/reduction.h"

#include "platform/values/numbers.h"

namespace app {
namespace {

// Each statement below stores its float result before the next one reads it;
// float and double arithmetic is SSE and never contracted, so every float
// operation rounds once to single.

float cell(ProgramState& s, float row, Column column) {
  return zone_table(s, row, static_cast<float>(column));
}

void set_cell(ProgramState& s, float row, Column column, float value) {
  zone_table(s, row, static_cast<float>(column)) = value;
}

// Knife position of a zone on the wanted conic: -b * hm^2 / (2R). The square
// is exact, the product and the quotient round to extended, and only the
// stored result rounds to single.
float theoretical_offset_of(float hm, float b, float r) {
  const float two_r = r + r;
  const long double square = platform::raise_to_power(hm, 2.0L);
  const long double product = square * -static_cast<long double>(b);
  const long double quotient = product / static_cast<long double>(two_r);
  return static_cast<float>(quotient);
}

// Slope factor of a zone: hm / R^2 * L * S, each operation rounded to
// extended, the result once to single.
float slope_factor_of(float hm, float r, float l, float y_scale) {
  const long double r_squared = platform::raise_to_power(r, 2.0L);
  const long double quotient = static_cast<long double>(hm) / r_squared;
  const long double with_wavelength = quotient * static_cast<long double>(l);
  const long double scaled = with_wavelength * static_cast<long double>(y_scale);
  return static_cast<float>(scaled);
}

}  // namespace

RoundedFraction round_error_fraction(float q) {
  float m = 1;
  if (q < 10) {
    m = 100;
  } else if (q <= 15) {
    m = 10;
  }
  const double wide_m = m;
  const double half_step = 0.5 / wide_m;
  const double shifted = static_cast<double>(q) + half_step;
  const double steps = platform::floor_double(wide_m * shifted);
  const float rounded = static_cast<float>(steps / wide_m);
  return {m, rounded};
}

void reduce_readings(ProgramState& s) {
  const float n = s.zone_count;
  const float b = s.deformation_coefficient;
  const float l = s.inverse_wavelength;
  const float y_scale = s.y_scale;

  // Sums, radius of curvature and the graph's x scale.
  s.weighted_error_sum = 0;
  s.weight_sum = 0;
  s.curvature_radius = s.focal_length + s.focal_length;
  s.plot_x_scale = 256.0f / cell(s, n, outer_radius);
  const float r = s.curvature_radius;

  // Widths and mean radii: zone 1 is the central disc.
  {
    const float r1 = cell(s, 1, outer_radius);
    set_cell(s, 1, zone_width, r1);
    set_cell(s, 1, mean_radius, r1 / 2.0f);
  }
  for (s.zone_index = 2; s.zone_index <= n; s.zone_index = s.zone_index + 1.0f) {
    const float i = s.zone_index;
    const float inner = cell(s, i - 1.0f, outer_radius);
    const float outer = cell(s, i, outer_radius);
    set_cell(s, i, zone_width, outer - inner);
    const float sum = inner + outer;
    set_cell(s, i, mean_radius, sum / 2.0f);
  }

  s.profile_max = 80;
  s.profile_min = 80;
  s.edge_height = 0;

  // Observed errors, slope factors and the two weighted sums.
  for (s.zone_index = 1; s.zone_index <= n; s.zone_index = s.zone_index + 1.0f) {
    const float i = s.zone_index;
    set_cell(s, i, theoretical_offset, theoretical_offset_of(cell(s, i, mean_radius), b, r));
    set_cell(s, i, relative_theoretical_offset,
             cell(s, i, theoretical_offset) - cell(s, 1, theoretical_offset));
    set_cell(s, i, observed_error, cell(s, i, relative_theoretical_offset) - cell(s, i, observed_reading));
    set_cell(s, i, slope_factor, slope_factor_of(cell(s, i, mean_radius), r, l, y_scale));

    const float error_times_factor = cell(s, i, observed_error) * cell(s, i, slope_factor);
    const float weighted_error = error_times_factor * cell(s, i, zone_width);
    s.weighted_error_sum = weighted_error + s.weighted_error_sum;

    const float weight = cell(s, i, zone_width) * cell(s, i, slope_factor);
    s.weight_sum = weight + s.weight_sum;
  }

  // The one shift of all errors that closes the profile at the edge.
  const float negated_sum = -s.weighted_error_sum;
  s.correction = negated_sum / s.weight_sum;

  // The profile: slopes, height steps and their running sum.
  for (s.zone_index = 1; s.zone_index <= n; s.zone_index = s.zone_index + 1.0f) {
    const float i = s.zone_index;
    set_cell(s, i, corrected_error, s.correction + cell(s, i, observed_error));
    set_cell(s, i, zone_slope, cell(s, i, slope_factor) * cell(s, i, corrected_error));
    set_cell(s, i, height_step, cell(s, i, zone_slope) * cell(s, i, zone_width));
    s.edge_height = s.edge_height + cell(s, i, height_step);
    cumulative_height(s, i) = s.edge_height;
    plot_height(s, i) = 80.0f + cumulative_height(s, i);
    if (s.profile_max < plot_height(s, i)) s.profile_max = plot_height(s, i);
    if (s.profile_min > plot_height(s, i)) s.profile_min = plot_height(s, i);
  }

  // The error fraction from the spread of the plotted profile.
  s.error_fraction = s.profile_max - s.profile_min;
  if (s.error_fraction != 0) s.error_fraction = y_scale / s.error_fraction;
  const RoundedFraction rounded = round_error_fraction(s.error_fraction);
  s.rounding_factor = rounded.factor;
  s.error_fraction = rounded.value;
}

}  // namespace app
