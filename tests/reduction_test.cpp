/*
 * Checks the mirror reduction, reduce_readings, against a worked example, chosen edge cases,
 * random mirrors and bit-exact pinned results, and also checks how the error fraction is rounded.
 * Each test builds a ProgramState from a Mirror with state_for, which puts a marker in every cell
 * the reduction should leave alone. It then runs the reduction and reads the cells back with the
 * 1-based cell, height and plot helpers. The fixture asks for extended precision before each test
 * and fails the test if the reduction left an error pending. Decimal expectations go through
 * ShowsDigits, which compares only as many significant digits as the expected text has; exact
 * expectations use EXPECT_EQ or bit patterns.
 */
#include "app/reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/values/errors.h"
#include "platform/values/numbers.h"
#include "tests/fixture.h"

namespace app {
namespace {

using testing_support::kInf;
// A cell that still holds this value after the reduction was not written by it; the tests compare
// against it with exact equality.
constexpr float kUntouched = 12345.0f;  // marks cells the reduction must leave alone

using testing_support::Mirror;

// The inputs as the entry screens leave them; every other cell of the
// table and the height lists holds a marker.
ProgramState state_for(const Mirror& m) {
  // Rows past the last zone get the marker in every column; rows in use keep only the outer radius
  // and observed reading, the two columns the entry screens fill.
  ProgramState s = testing_support::state_of(m);
  for (std::size_t i = 0; i < kTableRows; ++i)
    for (std::size_t j = 0; j < kTableColumns; ++j)
      if (i >= m.radii.size() || (j != outer_radius - 1 && j != observed_reading - 1))
        s.zone_table_cells[i][j] = kUntouched;
  s.cumulative_height_cells.fill(kUntouched);
  s.plot_height_cells.fill(kUntouched);
  // The diameter is twice the last radius, so a negative last radius gives a negative diameter, as
  // RadiusBelowThePreviousOneIsReducedAsTyped relies on.
  s.mirror_diameter = 2 * m.radii.back();
  return s;
}

// Zones and columns are numbered from 1, as in the program's own numbering, while the cell arrays
// count from 0, hence the minus one.
float cell(const ProgramState& s, int zone, Column column) {
  return s.zone_table_cells[zone - 1][column - 1];
}
float height(const ProgramState& s, int zone) { return s.cumulative_height_cells[zone - 1]; }
float plot(const ProgramState& s, int zone) { return s.plot_height_cells[zone - 1]; }

// The lowest and highest points of the profile the graph draws: the axis at
// 80 and the plot heights of the zones in use (a height that is not a number
// is neither).
struct Extremes {
  // Both extremes start at the axis, so the axis always lies inside the range even when every zone
  // is above or below it.
  float low = 80, high = 80;
};
Extremes profile_extremes(const ProgramState& s) {
  Extremes e;
  for (int zone = 1; zone <= static_cast<int>(s.zone_count); ++zone) {
    // zone_count is stored as a float, hence the cast above; a NaN plot height fails both
    // comparisons and never moves either extreme.
    if (plot(s, zone) < e.low) e.low = plot(s, zone);
    if (plot(s, zone) > e.high) e.high = plot(s, zone);
  }
  return e;
}

// True when value shows the decimal text `expected` to as many significant
// digits as that text has.
::testing::AssertionResult ShowsDigits(float value, const char* expected) {
  int digits = 0;
  bool leading = true;
  // Counts the digits before any exponent, skipping sign and point and any zeros ahead of the
  // first nonzero digit, while trailing zeros still count: six for "0.100833", two for "80".
  for (const char* p = expected; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (leading && *p == '0') continue;
    leading = false;
    ++digits;
  }
  // Expected text with no nonzero digit, such as "0", asks for an exact zero, and either signed
  // zero passes.
  if (digits == 0) {
    if (value == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " instead of 0";
  }
  char want[64];
  char got[64];
  // Both sides are printed in e-notation with digits-1 decimals, so for "0.100833" the text
  // "1.00833e-01" is compared with the value printed the same way.
  std::snprintf(want, sizeof want, "%.*e", digits - 1, std::strtod(expected, nullptr));
  std::snprintf(got, sizeof got, "%.*e", digits - 1, static_cast<double>(value));
  if (std::string(want) == got) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " instead of " << want << " (value " << value << ")";
}

class ReductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reduction's results depend on intermediates kept in extended precision, so this is set
    // before every test; taking the pending error clears anything left over, so TearDown sees only
    // this test's error.
    platform::request_extended_precision();
    platform::take_unsinked_error();
  }
  void TearDown() override {
    EXPECT_EQ(platform::take_unsinked_error(), 0) << "the reduction raised an error";
  }

  static ProgramState reduce(const Mirror& m) {
    ProgramState s = state_for(m);
    reduce_readings(s);
    return s;
  }
};

TEST_F(ReductionTest, WorkedExampleZoneByZone) {
  // The expected texts below are the worked example's published digits for each zone, and the
  // heights and plot heights cover zones 1 to 3 only.
  const ProgramState s = reduce(Mirror{});
  const Column columns[] = {mean_radius,    zone_width,      theoretical_offset, relative_theoretical_offset,
                            observed_error, corrected_error, slope_factor,       zone_slope,
                            height_step};
  const char* table[4][9] = {
      {"22", "44", "0.100833", "0", "0", "-0.273186", "0.00682044", "-0.00186325", "-0.0819829"},
      {"55", "22", "0.630208", "0.529375", "0.159375", "-0.113811", "0.0170511", "-0.00194060", "-0.0426933"},
      {"75", "18", "1.171875", "1.07104", "0.321042", "0.0478557", "0.0232515", "0.00111272", "0.0200289"},
      {"92", "16", "1.76333", "1.66250", "0.502500", "0.229314", "0.0285218", "0.00654045", "0.104647"},
  };
  const char* heights[3] = {"-0.0819829", "-0.124676", "-0.104647"};
  const char* plots[3] = {"79.91801", "79.87532", "79.89536"};
  for (int zone = 1; zone <= 4; ++zone) {
    SCOPED_TRACE("zone " + std::to_string(zone));
    for (int c = 0; c < 9; ++c) {
      SCOPED_TRACE("column " + std::to_string(columns[c]));
      EXPECT_TRUE(ShowsDigits(cell(s, zone, columns[c]), table[zone - 1][c]));
    }
    if (zone < 4) {
      EXPECT_TRUE(ShowsDigits(height(s, zone), heights[zone - 1]));
      EXPECT_TRUE(ShowsDigits(plot(s, zone), plots[zone - 1]));
    }
  }
  EXPECT_EQ(cell(s, 1, theoretical_offset), 484.0f / 4800.0f);  // 22^2 / 4800, rounded once
  EXPECT_EQ(cell(s, 3, theoretical_offset), 1.171875f);
  // The edge height is a residue of -2^-26 rather than zero; added to the axis at 80, where the
  // float spacing is 2^-17, it vanishes, so zone 4 plots at exactly 80.
  EXPECT_EQ(height(s, 4), -0x1p-26f);
  EXPECT_EQ(plot(s, 4), 80.0f);

  EXPECT_EQ(s.curvature_radius, 2400.0f);
  EXPECT_EQ(s.plot_x_scale, 2.56f);
  EXPECT_TRUE(ShowsDigits(s.correction, "-0.273186"));
  EXPECT_EQ(s.edge_height, -0x1p-26f);
  const Extremes e = profile_extremes(s);
  EXPECT_EQ(e.high, 80.0f);
  EXPECT_TRUE(ShowsDigits(e.low, "79.87532"));
  // The top is the axis and the bottom is zone 2's plot height; both are floats near 80 with one
  // exponent, so their difference, 8171/65536, is exact.
  EXPECT_EQ(e.high - e.low, 8171.0f / 65536.0f);
  // Magnification over spread is about 8.020560, which error_fraction holds rounded to hundredths
  // as 8.02.
  EXPECT_TRUE(ShowsDigits(s.y_scale / (e.high - e.low), "8.020560"));
  EXPECT_EQ(s.error_fraction, 8.02f);
}

TEST_F(ReductionTest, TouchesOnlyTheComputedCellsOfTheZonesInUse) {
  const Mirror m;
  const ProgramState before = state_for(m);
  const ProgramState s = reduce(m);
  for (int zone = 1; zone <= 20; ++zone) {
    for (int column = 1; column <= 12; ++column) {
      // A cell counts as written only in zones 1 to 4 and outside the two entry columns and column
      // 8; every other cell must keep its value, and written cells are not checked here.
      const bool computed = zone <= 4 && column != outer_radius && column != observed_reading && column != 8;
      if (!computed) {
        EXPECT_EQ(s.zone_table_cells[zone - 1][column - 1], before.zone_table_cells[zone - 1][column - 1])
            << "zone " << zone << " column " << column;
      }
    }
    if (zone > 4) {
      EXPECT_EQ(height(s, zone), kUntouched);
      EXPECT_EQ(plot(s, zone), kUntouched);
    }
  }
  // Inputs the reduction reads must come back unchanged.
  EXPECT_EQ(s.focal_length, m.focal_length);
  EXPECT_EQ(s.y_scale, m.y_scale);
  EXPECT_EQ(s.zone_count, 4.0f);
}

// Every run starts afresh: a reduction after another gives what a first one gives.
TEST_F(ReductionTest, NothingCarriesOverFromAnEarlierRun) {
  Mirror first;
  first.readings = {0, 0.45f, 0.95f, 1.50f};
  first.y_scale = -5;
  Mirror second;
  second.radii = {30, 60, 80, 95, 110};
  second.readings = {0.01f, 0.2f, 0.5f, 0.9f, 1.3f};
  // The first run leaves its results in every computed cell; the second run then gets only new
  // radii, readings, zone count and magnification, with five zones against the first run's four.
  ProgramState s = state_for(first);
  reduce_readings(s);
  const ProgramState again = state_for(second);
  for (std::size_t i = 0; i < second.radii.size(); ++i) {
    zone_table(s, static_cast<float>(i + 1), outer_radius) = second.radii[i];
    zone_table(s, static_cast<float>(i + 1), observed_reading) = second.readings[i];
  }
  // mirror_diameter is not copied and stays that of the first run, so plot_x_scale is left out of
  // the comparisons below.
  s.zone_count = again.zone_count;
  s.y_scale = again.y_scale;
  reduce_readings(s);
  const ProgramState fresh = reduce(second);
  EXPECT_EQ(s.zone_table_cells, fresh.zone_table_cells);
  // Only the five zones in use are compared; beyond them both arrays still hold markers.
  EXPECT_EQ(
      std::vector<float>(s.cumulative_height_cells.begin(), s.cumulative_height_cells.begin() + 5),
      std::vector<float>(fresh.cumulative_height_cells.begin(), fresh.cumulative_height_cells.begin() + 5));
  EXPECT_EQ(std::vector<float>(s.plot_height_cells.begin(), s.plot_height_cells.begin() + 5),
            std::vector<float>(fresh.plot_height_cells.begin(), fresh.plot_height_cells.begin() + 5));
  EXPECT_EQ(s.correction, fresh.correction);
  EXPECT_EQ(s.edge_height, fresh.edge_height);
  EXPECT_EQ(s.error_fraction, fresh.error_fraction);
}

// The worked example's readings and magnification varied.
struct Variation {
  // Strings are checked by significant digits, floats exactly; unrounded_fraction is magnification
  // over profile spread before error_fraction rounds it.
  const char* name;
  std::vector<float> readings;
  float y_scale;
  const char* correction;
  float edge_height;  // exact
  float profile_max;  // exact
  const char* profile_min;
  const char* unrounded_fraction;
  float error_fraction;
};

TEST_F(ReductionTest, VariationsOfTheWorkedExample) {
  // With magnification -1 the profile lies above the axis, so 80 becomes the minimum and the
  // fraction turns negative; 12.65785 rounds by tenths to 12.7 and 26.61901 by units to 27.
  const Variation variations[] = {
      {"magnification 5",
       {0, 0.37f, 0.75f, 1.16f},
       5,
       "-0.273186",
       0x1p-23f,
       80,
       "79.37662",
       "8.020757",
       8.02f},
      {"magnification -1",
       {0, 0.37f, 0.75f, 1.16f},
       -1,
       "-0.273186",
       0x1p-26f,
       80.12468f,
       "80",
       "-8.020560",
       -8.02f},
      {"readings to 1.33", {0, 0.40f, 0.85f, 1.33f}, 1, "-0.188878", 0, 80, "79.92100", "12.65785", 12.7f},
      {"readings to 1.50",
       {0, 0.45f, 0.95f, 1.50f},
       1,
       "-0.0997300",
       -0x1p-29f,
       80,
       "79.96243",
       "26.61901",
       27},
  };
  for (const Variation& v : variations) {
    SCOPED_TRACE(v.name);
    Mirror m;
    m.readings = v.readings;
    m.y_scale = v.y_scale;
    const ProgramState s = reduce(m);
    EXPECT_TRUE(ShowsDigits(s.correction, v.correction));
    EXPECT_EQ(s.edge_height, v.edge_height);
    EXPECT_EQ(height(s, 4), v.edge_height);
    const Extremes e = profile_extremes(s);
    EXPECT_EQ(e.high, v.profile_max);
    EXPECT_TRUE(ShowsDigits(e.low, v.profile_min));
    EXPECT_TRUE(ShowsDigits(s.y_scale / (e.high - e.low), v.unrounded_fraction));
    EXPECT_EQ(s.error_fraction, v.error_fraction);
  }
}

TEST_F(ReductionTest, MagnificationFiveScalesTheHeights) {
  Mirror m;
  m.y_scale = 5;
  const ProgramState s = reduce(m);
  // Each height is five times the worked example's to the digits shown, for example -0.0819829 × 5
  // = -0.409914; the edge residue becomes 2^-23, which differs in sign from the -2^-26 at
  // magnification 1, so it is pinned on its own.
  EXPECT_TRUE(ShowsDigits(height(s, 1), "-0.409914"));
  EXPECT_TRUE(ShowsDigits(height(s, 2), "-0.623381"));
  EXPECT_TRUE(ShowsDigits(height(s, 3), "-0.523236"));
  EXPECT_EQ(height(s, 4), 0x1p-23f);
}

TEST_F(ReductionTest, NegativeMagnificationTurnsTheProfileOver) {
  Mirror m;
  m.y_scale = -1;
  const ProgramState s = reduce(m);
  const ProgramState up = reduce(Mirror{});
  for (int zone = 1; zone <= 4; ++zone) {
    SCOPED_TRACE(zone);
    // Negating the magnification must negate slope factors, height steps and heights exactly,
    // while the correction comes out the same.
    EXPECT_EQ(cell(s, zone, slope_factor), -cell(up, zone, slope_factor));
    EXPECT_EQ(cell(s, zone, height_step), -cell(up, zone, height_step));
    EXPECT_EQ(height(s, zone), -height(up, zone));
  }
  EXPECT_EQ(s.correction, up.correction);
}

TEST_F(ReductionTest, SphereReadAsSphereGivesAFlatProfileWithSignedZeros) {
  Mirror m;
  m.b = 0;
  m.readings = {0, 0, 0, 0};
  const ProgramState s = reduce(m);
  for (int zone = 1; zone <= 4; ++zone) {
    SCOPED_TRACE(zone);
    const float t0 = cell(s, zone, theoretical_offset);
    // With b = 0 the offset is the mean radius squared times -0, a negative zero; the difference
    // of two such zeros is +0, which the sign checks that follow require.
    EXPECT_EQ(t0, 0.0f);
    EXPECT_TRUE(std::signbit(t0)) << "the product with -b is a negative zero";
    for (const Column c :
         {relative_theoretical_offset, observed_error, corrected_error, zone_slope, height_step}) {
      EXPECT_EQ(cell(s, zone, c), 0.0f);
      EXPECT_FALSE(std::signbit(cell(s, zone, c))) << "column " << c;
    }
    EXPECT_EQ(height(s, zone), 0.0f);
    EXPECT_EQ(plot(s, zone), 80.0f);
  }
  EXPECT_EQ(s.correction, 0.0f);
  EXPECT_TRUE(std::signbit(s.correction));
  EXPECT_EQ(s.error_fraction, 0.0f);
}

TEST_F(ReductionTest, ZoneOfWidthZeroAddsNothing) {
  Mirror m;
  m.radii = {44, 66, 66, 100};
  const ProgramState s = reduce(m);
  // Radii 66 and 66 give zone 3 a width of 0 and a mean of 66, so its step is 0 and its height
  // equals zone 2's; zone 4 then runs from 66 to 100, mean 83, width 34.
  EXPECT_EQ(cell(s, 3, zone_width), 0.0f);
  EXPECT_EQ(cell(s, 3, mean_radius), 66.0f);
  EXPECT_EQ(cell(s, 3, height_step), 0.0f);
  EXPECT_EQ(height(s, 3), height(s, 2));
  EXPECT_EQ(cell(s, 4, mean_radius), 83.0f);
  EXPECT_EQ(cell(s, 4, zone_width), 34.0f);
}

TEST_F(ReductionTest, RadiusBelowThePreviousOneIsReducedAsTyped) {
  Mirror m;
  m.radii = {44, 30, 84, -100};
  const ProgramState s = reduce(m);
  // Widths and means follow the radii with their signs: 30 - 44 = -14 with mean 37, and -100 - 84
  // = -184 with mean -8; the negative last radius also makes plot_x_scale negative.
  EXPECT_EQ(cell(s, 2, zone_width), -14.0f);
  EXPECT_EQ(cell(s, 2, mean_radius), 37.0f);
  EXPECT_EQ(cell(s, 4, zone_width), -184.0f);
  EXPECT_EQ(cell(s, 4, mean_radius), -8.0f);
  EXPECT_EQ(s.plot_x_scale, -2.56f);
  EXPECT_LT(cell(s, 4, slope_factor), 0.0f);
  EXPECT_TRUE(std::isfinite(s.correction));
}

// Nine significant digits name each single: these show that the statements
// with a square keep their intermediate results in extended precision.
TEST_F(ReductionTest, TheoreticalOffsetsAreRoundedToSingleOnce) {
  Mirror m;
  m.focal_length = 1100;
  m.b = -1.2f;
  m.radii = {32, 63, 72, 104};
  const ProgramState s = reduce(m);
  // Nine significant digits tell any two singles apart, so each text pins one float.
  const char* expected[] = {"0.0698181838", "0.615340948", "1.24261367", "2.11199999"};
  for (int zone = 1; zone <= 4; ++zone) {
    SCOPED_TRACE(zone);
    EXPECT_TRUE(ShowsDigits(cell(s, zone, theoretical_offset), expected[zone - 1]));
  }
  // The same statement rounded to single at every step lands elsewhere.
  const float hm = cell(s, 2, mean_radius);
  const float b = m.b;
  const float r = s.curvature_radius;
  // Zone 2's mean radius squared, times -b and over 2r, rounded to single at each step, gives
  // 0.615340889 rather than the expected 0.615340948.
  const float square = hm * hm;
  const float product = square * -b;
  const float all_single = product / (r + r);
  EXPECT_TRUE(ShowsDigits(all_single, "0.615340889"));
}

TEST_F(ReductionTest, SlopeFactorsAreRoundedToSingleOnce) {
  Mirror m;
  m.focal_length = 1000;
  m.b = -1.2f;
  m.y_scale = 0.7f;
  m.radii = {35, 67, 79, 101};
  const char* expected[] = {"0.00546874898", "0.0159374978", "0.0228124950", "0.0281249955"};
  // Two very different reading sets must leave the slope factors unchanged, each one a single
  // rounding of its exact value.
  for (const std::vector<float>& readings :
       {std::vector<float>{0, 0, 0, 0}, std::vector<float>{0.1f, -3, 7, 1e6f}}) {
    m.readings = readings;
    const ProgramState s = reduce(m);
    for (int zone = 1; zone <= 4; ++zone) {
      SCOPED_TRACE(zone);
      EXPECT_TRUE(ShowsDigits(cell(s, zone, slope_factor), expected[zone - 1]));
    }
  }
}

TEST_F(ReductionTest, WeightsThatCancelGiveAnInfiniteCorrection) {
  Mirror m;
  // The second radius lies near zero, so zone 2 has a width of about -50, the weights cancel and
  // the correction becomes -inf; the height steps take the signs of the widths, -inf then +inf,
  // and their sum at zone 2 is NaN.
  m.radii = {50, 0.0001f};
  m.readings = {0, 0.1f};
  const ProgramState s = reduce(m);
  EXPECT_EQ(s.correction, -kInf);
  for (int zone = 1; zone <= 2; ++zone) {
    EXPECT_EQ(cell(s, zone, corrected_error), -kInf);
    EXPECT_EQ(cell(s, zone, zone_slope), -kInf);
  }
  EXPECT_EQ(cell(s, 1, height_step), -kInf);
  EXPECT_EQ(cell(s, 2, height_step), kInf);
  EXPECT_EQ(height(s, 1), -kInf);
  EXPECT_EQ(plot(s, 1), -kInf);
  EXPECT_TRUE(std::isnan(height(s, 2)));
  EXPECT_TRUE(std::isnan(plot(s, 2)));
  EXPECT_TRUE(std::isnan(s.edge_height));
  // The NaN plot height is skipped, so the axis stays the top and zone 1's -inf becomes the
  // bottom.
  EXPECT_EQ(profile_extremes(s).high, 80.0f);
  EXPECT_EQ(profile_extremes(s).low, -kInf);
  EXPECT_EQ(s.error_fraction, 0.0f);
}

// Degenerate input never traps; the values travel on as the steps make them.
TEST_F(ReductionTest, InfiniteHeightWithNegativeMagnificationGivesPositiveZero) {
  Mirror m;
  m.readings = {0, kInf, 0.75f, 1.16f};
  m.y_scale = -1;
  const ProgramState s = reduce(m);
  EXPECT_EQ(s.correction, kInf);  // the negative slope factor turns -inf over
  // The infinite reading meets the infinite correction in zone 2's corrected error and yields NaN.
  EXPECT_TRUE(std::isnan(cell(s, 2, corrected_error)));
  EXPECT_EQ(profile_extremes(s).low, -kInf);
  EXPECT_EQ(profile_extremes(s).high, 80.0f);
  EXPECT_EQ(s.error_fraction, 0.0f);
  EXPECT_FALSE(std::signbit(s.error_fraction)) << "S / +inf is -0, the rounding makes it +0";
}

TEST_F(ReductionTest, ProfileOfNotANumberGivesZeroFraction) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Mirror reading;
  reading.readings = {0, nan, 0.75f, 1.16f};
  Mirror underflow;  // slope factors underflow to 0: both sums are 0
  underflow.y_scale = 1e-44f;
  Mirror conic;  // T0 infinite, T1 = inf - inf
  conic.b = -kInf;
  Mirror magnification;  // zone 1's error 0 times an infinite slope factor
  magnification.y_scale = kInf;
  // Four routes, a NaN reading, slope factors underflowing so that both sums are zero, an infinite
  // conic constant and an infinite magnification, must each end in a NaN correction, NaN plot
  // heights in every zone and a fraction of 0.
  for (const Mirror& m : {reading, underflow, conic, magnification}) {
    const ProgramState s = reduce(m);
    EXPECT_TRUE(std::isnan(s.correction));
    for (int zone = 1; zone <= 4; ++zone) EXPECT_TRUE(std::isnan(plot(s, zone))) << zone;
    EXPECT_EQ(s.error_fraction, 0.0f);
  }
}

TEST_F(ReductionTest, TenZonesFillTenRowsAndNoMore) {
  Mirror m;
  m.radii.clear();
  m.readings.clear();
  for (int i = 1; i <= 10; ++i) {
    m.radii.push_back(10.0f * static_cast<float>(i));
    m.readings.push_back(0.01f * static_cast<float>(i * i));
  }
  const ProgramState s = reduce(m);
  EXPECT_EQ(s.plot_x_scale, 2.56f);
  // Row 10 is the last row written, and row 11, at index 10, keeps its marker.
  EXPECT_NE(cell(s, 10, height_step), kUntouched);
  EXPECT_EQ(s.zone_table_cells[10][height_step - 1], kUntouched);
}

// Random mirrors, as a user would type them: radii to 0.1 mm, readings to
// 0.01 mm near those of a conic close to the wanted one.
class RandomMirrors {
 public:
  Mirror next() {
    Mirror m;
    // Diameter is a whole number from 100 to 400 and focal length 3 to 10 diameters; b is in
    // hundredths between -2 and 0.5, and the readings follow a b up to 0.3 away from it.
    const double diameter = std::round(uniform(100, 400));
    m.focal_length = static_cast<float>(std::round(diameter * uniform(3, 10)));
    m.b = static_cast<float>(std::round(uniform(-2, 0.5) * 100) / 100);
    const double actual_b = m.b + uniform(-0.3, 0.3);
    // Two to ten zones.
    const int n = 2 + static_cast<int>(engine_() % 9);
    m.radii.clear();
    m.readings.clear();
    double previous = 0;
    double first_mean = 0;
    for (int i = 1; i <= n; ++i) {
      // Inner radii lie near the radius times the square root of (i - 0.5 + up to 0.5)/n, so zones
      // cover similar areas; the last zone reaches the full radius.
      double r = i == n ? diameter / 2 : diameter / 2 * std::sqrt((i - 0.5 + uniform(0, 0.5)) / n);
      // Radii are rounded to 0.1 and kept at least 0.1 above the previous one, so they strictly
      // increase.
      r = std::max(std::round(r * 10) / 10, previous + 0.1);
      const double mean = (previous + r) / 2;
      if (i == 1) first_mean = mean;
      previous = r;
      // Readings are measured from the first zone's mean, so zone 1 reads 0 before the noise of up
      // to 0.02 and the rounding to hundredths.
      const double reading = -actual_b * (mean * mean - first_mean * first_mean) / (4 * m.focal_length);
      m.radii.push_back(static_cast<float>(r));
      m.readings.push_back(static_cast<float>(std::round((reading + uniform(-0.02, 0.02)) * 100) / 100));
    }
    // Magnification runs from 0.2 to 20 in tenths and is negated one time in four.
    m.y_scale = static_cast<float>(std::round(uniform(0.2, 20) * 10) / 10);
    if (engine_() % 4 == 0) m.y_scale = -m.y_scale;
    return m;
  }

 private:
  // From the engine's raw output, whose sequence the standard fixes.
  double uniform(double low, double high) { return low + (high - low) * (engine_() / 4294967296.0); }
  // A fixed seed draws the same mirrors on every run; uniform divides a raw 32-bit output by 2^32,
  // so its results lie in [low, high).
  std::mt19937 engine_{20240601u};
};

// Returns the gap from |x| to the next float above it; for 80 that is 2^-17.
float ulp_of(float x) {
  x = std::fabs(x);
  return std::nextafter(x, kInf) - x;
}

TEST_F(ReductionTest, RandomMirrorsCloseAtTheEdgeAndIgnoreTheMagnification) {
  RandomMirrors mirrors;
  for (int trial = 0; trial < 2000; ++trial) {
    const Mirror m = mirrors.next();
    // unit is the same mirror at magnification 1, and each magnified result is scaled back and
    // compared with it.
    Mirror unit = m;
    unit.y_scale = 1;
    const ProgramState s = reduce(m);
    const ProgramState one = reduce(unit);
    const int n = static_cast<int>(m.radii.size());
    SCOPED_TRACE("trial " + std::to_string(trial) + ", magnification " + std::to_string(m.y_scale));

    // The profile returns to the centre's height up to rounding.
    float highest = 0;
    for (int zone = 1; zone <= n; ++zone) highest = std::max(highest, std::fabs(plot(s, zone)));
    // The profile must close: the edge height stays within four ulps of the largest plot-height
    // magnitude.
    ASSERT_LE(std::fabs(s.edge_height), 4 * ulp_of(highest));
    ASSERT_EQ(height(s, n), s.edge_height);

    // Rounding scales with the sizes of the terms summed.
    double weighted_terms = 0;
    // Both tolerances grow with the magnitudes summed at magnification 1: error times slope factor
    // times width, and each height step.
    double steps = 0;
    for (int zone = 1; zone <= n; ++zone) {
      weighted_terms += std::fabs(cell(one, zone, observed_error) * cell(one, zone, slope_factor) *
                                  cell(one, zone, zone_width));
      steps += std::fabs(cell(one, zone, height_step));
    }
    double weights = 0;  // the sum the correction divides by
    for (int zone = 1; zone <= n; ++zone)
      weights += cell(one, zone, zone_width) * cell(one, zone, slope_factor);
    // The correction must not depend on the magnification beyond 2e-6 of the summed terms,
    // relative to the weights.
    ASSERT_LE(std::fabs(s.correction - one.correction), 2e-6 * weighted_terms / std::fabs(weights));
    const double height_tolerance = 2e-6 * (steps + weighted_terms);
    for (int zone = 1; zone <= n; ++zone) {
      // Each height divided by the magnification must match the unit run's height.
      ASSERT_LE(std::fabs(height(s, zone) / m.y_scale - height(one, zone)), height_tolerance)
          << "zone " << zone;
    }

    // The error fraction has the magnification's sign and otherwise the same
    // value, within one rounding step and the spacing of the plot heights.
    const Extremes e = profile_extremes(one);
    const double spread = e.high - e.low;
    ASSERT_GT(spread, 0);
    // With magnification 1 the unrounded fraction is 1 over the spread, as the worked example's
    // 8.020560 shows.
    const double fraction = 1 / spread;
    // Plot heights near the extremes carry float spacing, which grows by one over the
    // magnification when it is scaled back.
    const double plot_spacing =
        4 * ulp_of(std::max(std::fabs(e.high), std::fabs(e.low))) * (1 + 1 / std::fabs(m.y_scale));
    // At least one rounding step: a hundredth below 10, a tenth below 15, else 1.
    const auto step = [](float q) { return std::fabs(q) < 10 ? 0.01 : std::fabs(q) < 15 ? 0.1 : 1.0; };
    // Spread errors reach the fraction through d(1/spread) = dspread/spread², and the larger
    // rounding step of the two results is added on top.
    const double tolerance = fraction * (plot_spacing + 2 * height_tolerance) / spread +
                             std::max(step(s.error_fraction), step(one.error_fraction));
    if (m.y_scale < 0) {
      ASSERT_LE(s.error_fraction, 0.0f);
    } else {
      ASSERT_GE(s.error_fraction, 0.0f);
    }
    ASSERT_NEAR(std::fabs(s.error_fraction), one.error_fraction, tolerance);
  }
}

// Random mirrors, and a few chosen for roundings that random ones hardly ever
// meet, whose every result tools/pin_mirrors.py worked out in exact
// fractions, rounded as the program rounds (tests/data/pinned_mirrors.txt).
TEST_F(ReductionTest, PinnedMirrorsMatchTheExactModelToTheBit) {
  std::ifstream in(std::string(FOUCAULT_TEST_DATA) + "/pinned_mirrors.txt");
  ASSERT_TRUE(in) << FOUCAULT_TEST_DATA;
  // Results are stored as hex bit patterns and compared bit for bit, so signed zeros and NaN
  // payloads must match, not just compare equal.
  const auto single = [](const std::string& hex) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
  };
  const auto same = [](float got, float want) {
    return std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want);
  };
  int mirrors = 0;
  std::string line;
  // The file is a series of blocks: a line "mirror f b magnification", a radii line and a readings
  // line, each led by a label word, then result lines up to the next mirror line, which the loop
  // takes as its next head.
  std::getline(in, line);
  while (in && line.rfind("mirror ", 0) == 0) {
    SCOPED_TRACE(line);
    std::istringstream head(line.substr(7));
    std::string focal, b, magnification, word;
    head >> focal >> b >> magnification;
    Mirror m;
    m.focal_length = std::strtof(focal.c_str(), nullptr);
    m.b = std::strtof(b.c_str(), nullptr);
    m.y_scale = std::strtof(magnification.c_str(), nullptr);
    for (std::vector<float>* list : {&m.radii, &m.readings}) {
      list->clear();
      std::getline(in, line);
      std::istringstream values(line);
      // Skips the label word.
      values >> word;
      while (values >> word) list->push_back(std::strtof(word.c_str(), nullptr));
    }
    const ProgramState s = reduce(m);
    const Column columns[] = {
        mean_radius,      zone_width,     theoretical_offset, relative_theoretical_offset,
        observed_reading, observed_error, corrected_error,    slope_factor,
        zone_slope,       height_step};
    while (std::getline(in, line) && line.rfind("mirror ", 0) != 0) {
      std::istringstream fields(line);
      std::string name, value;
      fields >> name;
      // A zone line holds the zone number, the ten columns in the order above, then the height and
      // the plot height.
      if (name == "zone") {
        int zone = 0;
        fields >> zone;
        for (const Column c : columns) {
          fields >> value;
          EXPECT_TRUE(same(cell(s, zone, c), single(value)))
              << "zone " << zone << ", column " << c << ": " << cell(s, zone, c) << " instead of "
              << single(value);
        }
        fields >> value;
        EXPECT_TRUE(same(height(s, zone), single(value))) << "zone " << zone << " height";
        fields >> value;
        EXPECT_TRUE(same(plot(s, zone), single(value))) << "zone " << zone << " plot height";
        continue;
      }
      fields >> value;
      // Any other line names one scalar result, and a name not listed falls through to
      // plot_x_scale.
      const float got = name == "correction"         ? s.correction
                        : name == "edge_height"      ? s.edge_height
                        : name == "error_fraction"   ? s.error_fraction
                        : name == "curvature_radius" ? s.curvature_radius
                                                     : s.plot_x_scale;
      EXPECT_TRUE(same(got, single(value))) << name << ": " << got << " instead of " << single(value);
    }
    ++mirrors;
  }
  EXPECT_GT(mirrors, 0);
}

struct RoundingCase {
  float before;
  float factor;
  float after;
};

TEST(ErrorFractionRounding, ByStepsThatDependOnItsSize) {
  // Halves go toward positive infinity: 712.5 gives 7.13 and -212.5 gives -2.12; 1.005f and 2.675f
  // lie below their texts and round down. The step comes from the signed value: below 10 it is
  // hundredths (9.996 gives 10.0 with factor 100), up to 15 it is tenths, and above that units;
  // every negative value, -inf included, gets factor 100.
  const RoundingCase cases[] = {
      {7.125f, 100, 7.13f},    {-2.125f, 100, -2.12f}, {-3.456f, 100, -3.46f}, {1.005f, 100, 1.0f},
      {2.675f, 100, 2.67f},    {9.994f, 100, 9.99f},   {9.996f, 100, 10.0f},   {0.004f, 100, 0.0f},
      {-0.004f, 100, 0.0f},    {10.0f, 10, 10.0f},     {12.25f, 10, 12.3f},    {12.35f, 10, 12.4f},
      {14.96f, 10, 15.0f},     {15.0f, 10, 15.0f},     {15.04f, 1, 15.0f},     {15.5f, 1, 16.0f},
      {8.020560f, 100, 8.02f}, {0.0f, 100, 0.0f},      {-0.0f, 100, 0.0f},     {26.61901f, 1, 27.0f},
      {kInf, 1, kInf},         {-kInf, 100, -kInf},
  };
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE(c.before);
    const RoundedFraction r = round_error_fraction(c.before);
    EXPECT_EQ(r.factor, c.factor);
    EXPECT_EQ(r.value, c.after);
    // A zero result must be +0, even when it comes from -0.004 or -0.0.
    if (c.after == 0) {
      EXPECT_FALSE(std::signbit(r.value));
    }
  }
  // NaN fails every size comparison, gets factor 1 and stays NaN.
  const RoundedFraction nan = round_error_fraction(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(nan.factor, 1.0f);
  EXPECT_TRUE(std::isnan(nan.value));
}

}  // namespace
}  // namespace app
