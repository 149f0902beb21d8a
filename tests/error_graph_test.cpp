// The error graph as the user sees and hears it on the graphics screen, for
// the worked example of the reduction and for degenerate data: the header,
// the radius labels, the hatching and the profile, the summary line with its
// tones, and the trimming of the texts it prints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/steps.h"
#include "platform/headless/session.h"
#include "tests/fixture.h"
#include "tests/session_fixture.h"

namespace app {
namespace {

using platform::HeadlessSession;

using testing_support::Adjust;
using testing_support::answer_every_box;
using testing_support::kInf;
using testing_support::run_step;
using testing_support::same_frames;
using testing_support::text_at;
using testing_support::tones;
using testing_support::worked_example;
using testing_support::zero_weight_example;

TEST(TrimBlanks, RemovesLeadingAndTrailingBlanksOnly) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"", ""},          {"   ", ""},      {" 6 ", "6"},    {"6", "6"},
                        {" 4.87", "4.87"}, {"a b  ", "a b"}, {"\t7 ", "\t7"}, {"  -1E+07", "-1E+07"}};
  for (const Case& c : cases) EXPECT_EQ(trim_blanks(c.in), c.out) << "'" << c.in << "'";
}

// The pixel columns that hold a hatching bar, found on a pixel row between
// grid lines, and the topmost pixel row of each bar.
struct Bars {
  std::vector<int> columns, tops;
};
Bars find_bars(const HeadlessSession& session) {
  Bars bars;
  constexpr int kProbeRow = 305;
  for (int x = 0; x < 640; ++x) {
    if (session.pixel(x, kProbeRow) != 9) continue;
    int top = kProbeRow;
    while (top > 0 && session.pixel(x, top - 1) == 9) --top;
    bars.columns.push_back(x);
    bars.tops.push_back(top);
  }
  return bars;
}

TEST(ErrorGraph, DrawsTheWorkedExample) {
  ProgramState s = worked_example();
  auto session = run_step(s, error_graph);
  ASSERT_TRUE(session->wait_idle());
  ASSERT_FALSE(session->box());
  HeadlessSession& g = *session;

  // Header (column 1 carries the axis from row 3 down).
  EXPECT_EQ(text_at(g, 3, 5, 14), "D = mm. 200   ");
  EXPECT_EQ(text_at(g, 4, 5, 14), "F = mm. 1200  ");
  EXPECT_EQ(text_at(g, 5, 5, 8), "(F/6)   ");
  EXPECT_EQ(text_at(g, 6, 5, 8), "Y = 1   ");
  EXPECT_EQ(text_at(g, 7, 5, 8), "b = -1  ");
  EXPECT_EQ(text_at(g, 8, 2, 3), "   ");
  EXPECT_EQ(text_at(g, 8, 7, 10), "= 5600 \x8F  ");
  for (const int row : {3, 4, 5, 6, 7}) EXPECT_EQ(g.cell(row, 5)->foreground, 14);
  EXPECT_EQ(g.cell(8, 7)->foreground, 14);
  // The lambda glyphs of the legend and the arrow are no characters.
  EXPECT_FALSE(g.cell(8, 5));
  EXPECT_EQ(g.pixel(35, 114), 14);
  EXPECT_EQ(g.pixel(35, 160), 14);
  EXPECT_EQ(g.pixel(35, 178), 14);
  EXPECT_EQ(g.pixel(50, 162), 14);
  EXPECT_EQ(text_at(g, 11, 8, 7), " / .1  ");
  EXPECT_EQ(g.cell(11, 9)->foreground, 14);

  // Radius labels above the zone lines.
  std::string labels(80, ' ');
  labels[0] = '0';
  labels.replace(33, 2, "44");
  labels.replace(51, 2, "66");
  labels.replace(65, 2, "84");
  labels.replace(77, 3, "100");
  EXPECT_EQ(g.row_text(2), labels);
  EXPECT_EQ(g.cell(2, 78)->foreground, 14);

  // The grid line at 50 (pixel row 301) and the axis. The reference line at 80
  // (pixel row 229) lies under the profile.
  EXPECT_EQ(g.pixel(2, 301), 7);
  EXPECT_EQ(g.pixel(639, 301), 7);
  EXPECT_EQ(g.pixel(0, 100), 7);
  EXPECT_EQ(g.pixel(0, 40), 7);

  // Hatching: 130 bars (57, 29, 24 and 20) from 0 up to 79 (pixel rows 421 to
  // 231), but the first one of zone 1, which starts from a running height of
  // exactly 80 (row 229). The last bar of zone 3 (x = 214.91) and the first of
  // zone 4 (x = 215.04) share the pixel column 539.
  const Bars bars = find_bars(g);
  ASSERT_EQ(bars.columns.size(), 129u);
  EXPECT_EQ(bars.columns[56], 280) << "the last bar of zone 1";
  EXPECT_EQ(bars.columns[57], 282) << "the first bar of zone 2 at x = 112.64";
  EXPECT_EQ(bars.columns[85], 422) << "the last bar of zone 2";
  EXPECT_EQ(bars.columns[86], 423) << "the first bar of zone 3 at x = 168.96";
  EXPECT_EQ(bars.columns[109], 539) << "the last bar of zone 3 and the first of zone 4";
  EXPECT_EQ(bars.columns.front(), 0);
  EXPECT_EQ(bars.tops.front(), 229);
  for (std::size_t k = 1; k < bars.tops.size(); ++k)
    EXPECT_EQ(bars.tops[k], 231) << "bar at " << bars.columns[k];
  EXPECT_EQ(g.pixel(bars.columns[1], 421), 9);
  EXPECT_EQ(g.pixel(bars.columns[1], 422), 0);
  EXPECT_EQ(bars.columns.back(), 634) << "the last bar at x = 253.00";

  // The profile runs in light green just above the bars, across the mirror.
  int profile_pixels = 0;
  for (int x = 0; x < 640; ++x)
    for (int y = 225; y <= 233; ++y) profile_pixels += g.pixel(x, y) == 10;
  EXPECT_GT(profile_pixels, 400);

  // Summary on row 28, the three glyphs standing in the cells left blank.
  std::string summary = "Max. surface error for   = 5600 \x8F:   / 8.02    ( wavefront error:   / 4.01 )";
  summary += std::string(80 - summary.size(), ' ');
  for (const int column : {24, 25, 36, 37, 67, 68}) summary[column - 1] = '?';
  EXPECT_EQ(g.row_text(28), summary);
  for (const int column : {1, 14, 40, 48, 60, 71, 76})
    EXPECT_EQ(g.cell(28, column)->foreground, 14) << column;
  for (const int column : {6, 12, 50, 58}) EXPECT_EQ(g.cell(28, column)->foreground, 15) << column;
  EXPECT_EQ(g.pixel(190, 434), 14);
  EXPECT_EQ(g.pixel(285, 434), 14);
  EXPECT_EQ(g.pixel(533, 434), 14);
  EXPECT_TRUE(same_frames(g.take_tones(), tones({{1000, 1},
                                                 {1500, 1},
                                                 {2000, 1},
                                                 {2500, 1},
                                                 {3000, 1},
                                                 {1000, 1},
                                                 {1500, 1},
                                                 {2000, 1},
                                                 {2500, 1},
                                                 {3000, 1}})));

  EXPECT_FALSE(g.ended()) << "waits for a key";
  g.type("k");
  ASSERT_TRUE(g.wait_ended());
  EXPECT_EQ(s.prompt_row_mode, -1);
}

TEST(ErrorGraph, SummaryValuesAndItsThreshold) {
  struct Case {
    float edge_height, y_scale, error_fraction;
    std::string surface, wavefront;  // empty: no summary
  };
  const Case cases[] = {
      {0, 1, 0, " 0 ", " 0 "},
      {0, 1, 8.25f, " 8.25 ", " 4.12 "},
      {0, 1, -3.21f, " 3.21 ", " 1.61 "},
      {0, 1, 3.21f, " 3.21 ", " 1.6 "},
      {0.0149f, 1, 8, " 8 ", " 4 "},
      {-0.0298f, -2, 8, " 8 ", " 4 "},
      {0.015f, 1, 8, "", ""},
      {-0.03f, 2, 8, "", ""},
      {std::nanf(""), 1, 8, "", ""},
  };
  for (const Case& c : cases) {
    ProgramState s = worked_example();
    auto session = run_step(s, error_graph, [&c](ProgramState& state) {
      state.edge_height = c.edge_height;
      state.y_scale = c.y_scale;
      state.error_fraction = c.error_fraction;
    });
    ASSERT_TRUE(session->wait_idle());
    ASSERT_FALSE(session->box());
    const auto frames = session->take_tones();
    if (c.surface.empty()) {
      EXPECT_EQ(session->row_text(28), std::string(80, ' ')) << c.edge_height;
      EXPECT_TRUE(frames.empty());
    } else {
      EXPECT_EQ(text_at(*session, 28, 39, static_cast<int>(c.surface.size())), c.surface) << c.error_fraction;
      EXPECT_EQ(text_at(*session, 28, 70, static_cast<int>(c.wavefront.size())), c.wavefront)
          << c.error_fraction;
      EXPECT_EQ(frames.size(), tones({{1000, 1}, {1500, 1}, {2000, 1}, {2500, 1}, {3000, 1}}).size() * 2);
    }
    session->type("k");
    ASSERT_TRUE(session->wait_ended());
  }
}

TEST(ErrorGraph, NegativeMagnificationShowsItsSign) {
  ProgramState s = worked_example();
  s.y_scale = -2;
  auto session = run_step(s, error_graph);
  ASSERT_TRUE(session->wait_idle());
  EXPECT_EQ(text_at(*session, 6, 5, 7), "Y =-2  ");
  EXPECT_EQ(text_at(*session, 11, 9, 6), "/-.2  ");
  EXPECT_EQ(text_at(*session, 28, 39, 6), " 8.02 ");
  EXPECT_EQ(text_at(*session, 28, 70, 6), " 4.02 ") << "-4.01 floored to -4.02 before its sign goes";
  session->type("k");
  ASSERT_TRUE(session->wait_ended());
}

TEST(ErrorGraph, ZeroWeightSumDrawsWithoutSummaryAfterTheLabelError) {
  ProgramState s = zero_weight_example();
  auto session = run_step(s, error_graph);
  ASSERT_TRUE(session->wait_idle());
  ASSERT_TRUE(session->box()) << "the label of 50 mm falls far beyond column 80";
  EXPECT_EQ(session->box()->text.substr(session->box()->text.find('\n')),
            "\nIllegal function call\nContinue?");
  EXPECT_EQ(answer_every_box(*session), 1);
  EXPECT_EQ(text_at(*session, 3, 1, 2), "50") << "printed where the cursor stood";
  EXPECT_EQ(text_at(*session, 2, 76, 5), ".0001");
  EXPECT_EQ(session->row_text(28), std::string(80, ' '));
  EXPECT_TRUE(session->take_tones().empty());
  session->type("k");
  ASSERT_TRUE(session->wait_ended());
}

TEST(ErrorGraph, RadiusLabelBeyondTheLimitRaisesTheErrorAndPrintsWhereTheCursorStands) {
  struct Case {
    float radius;
    int boxes;
    std::string row_3_start;
  };
  // 104 with a last radius of 100 would end in column 81; 103 starts in
  // column 80 and runs on into row 3.
  const Case cases[] = {{104, 1, "104"}, {103, 0, "03 "}, {103.2f, 0, "3.2"}};
  for (const Case& c : cases) {
    ProgramState s = worked_example();
    s.zone_count = 5;
    zone_table(s, 4, outer_radius) = c.radius;
    zone_table(s, 5, outer_radius) = 100;
    zone_table(s, 5, observed_reading) = 1.2f;
    auto session = run_step(s, error_graph);
    EXPECT_EQ(answer_every_box(*session), c.boxes) << c.radius;
    EXPECT_EQ(text_at(*session, 3, 1, 3), c.row_3_start) << c.radius;
    EXPECT_EQ(text_at(*session, 2, 78, 3), "100");
    session->type("k");
    ASSERT_TRUE(session->wait_ended());
  }
}

TEST(ErrorGraph, HatchingEndsForPositionsThatCannotAdvance) {
  struct Case {
    const char* name;
    Adjust adjust;
  };
  const Case cases[] = {
      {"scale not a number", [](ProgramState& s) { s.plot_x_scale = std::nanf(""); }},
      {"infinite width", [](ProgramState& s) { zone_table(s, 2, zone_width) = kInf; }},
      {"far below zero", [](ProgramState& s) { zone_table(s, 2, zone_width) = 1e8f; }},
      {"zero width", [](ProgramState& s) { zone_table(s, 3, zone_width) = 0; }},
  };
  for (const Case& c : cases) {
    ProgramState s = worked_example();
    auto session = run_step(s, error_graph, c.adjust);
    answer_every_box(*session);
    EXPECT_FALSE(session->ended()) << c.name;
    session->type("k");
    EXPECT_TRUE(session->wait_ended()) << c.name;
  }
}

}  // namespace
}  // namespace app
