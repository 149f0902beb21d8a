// The numeric results table as the user sees it on the graphics screen, for
// the worked example of the reduction and for degenerate data: every cell,
// its rounding, the frame, and the cells left blank after their error boxes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/steps.h"
#include "tests/fixture.h"
#include "tests/session_fixture.h"

namespace app {
namespace {

using testing_support::answer_every_box;
using testing_support::run_step;
using testing_support::text_at;
using testing_support::worked_example;
using testing_support::zero_weight_example;

// The cells of one table row, in their text columns 8, 19, ..., 63.
std::string table_row(const std::vector<std::string>& cells) {
  // Starting from a full 80-column blank row keeps every cell at its true offset until the row is
  // cut to the inside of the frame.
  std::string row(80, ' ');
  // Cell p starts at index 7 + 11p, which is text column 8 + 11p, so p = 0 gives column 8 and p =
  // 5 gives 63. A 9-character heading such as "LARG.ZONA" at column 30 runs into the gap and ends
  // at 38, before the next cell at 41.
  for (std::size_t p = 0; p < cells.size(); ++p) row.replace(7 + 11 * p, cells[p].size(), cells[p]);
  return row.substr(4, 70);  // columns 5 to 74, inside the frame
}

TEST(ResultsTable, ShowsEveryCellOfTheWorkedExample) {
  ProgramState s = worked_example();
  auto session = run_step(s, results_table);
  // The table must be fully drawn and waiting, with no error box open, before any cell is read.
  ASSERT_TRUE(session->wait_idle());
  ASSERT_FALSE(session->box());

  const std::vector<std::vector<std::string>> expected = {
      // row 2 and zones 1 to 4: columns 1 to 6
      {"RAD.EXT.", "RAD.MED.", "LARG.ZONA", "  DRT(0)", " DRT(1)", " DRO(1)"},
      {" 44.000", " 22.000", " 44.000", "  0.101", "  0.000", "  0.000"},
      {" 66.000", " 55.000", " 22.000", "  0.630", "  0.529", "  0.370"},
      {" 84.000", " 75.000", " 18.000", "  1.172", "  1.071", "  0.750"},
      {"100.000", " 92.000", " 16.000", "  1.763", "  1.663", "  1.160"},
      // row 16 and zones 1 to 4: columns 7 to 12
      {" ERR.OSS.", "  CORR.", "ERR.CORR.", "  < KN >", " PEND.ZA", " < DH >"},
      {"  0.000", " -0.273", " -0.273", "  0.007", " -0.002", " -0.082"},
      {"  0.159", " -0.273", " -0.114", "  0.017", " -0.002", " -0.043"},
      {"  0.321", " -0.273", "  0.048", "  0.023", "  0.001", "  0.020"},
      {"  0.503", " -0.273", "  0.229", "  0.029", "  0.007", "  0.105"},
  };
  // The upper heading is on row 2 with zones 1 to 4 on rows 4 to 7. The lower heading is on row 16
  // with its zones on rows 18 to 21.
  const int rows[] = {2, 4, 5, 6, 7, 16, 18, 19, 20, 21};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(session->row_text(rows[k]).substr(4, 70), table_row(expected[k])) << "row " << rows[k];
    // Heading rows (k 0 and 5) are expected in colour 14 and value rows in colour 7. The colour is
    // sampled at text column 14, inside the first cell.
    const int colour = k == 0 || k == 5 ? 14 : 7;
    EXPECT_EQ(session->cell(rows[k], 14)->foreground, colour) << "row " << rows[k];
  }
  // With four zones, the rows around and after each block stay blank inside the frame.
  for (const int row : {3, 8, 9, 13, 15, 17, 22, 27})
    EXPECT_EQ(session->row_text(row).substr(4, 70), std::string(70, ' ')) << "row " << row;

  // The frame: box corners (25, 2) and (599, 440), the middle line on pixel row 221.
  for (const auto& [x, y] : {std::pair{25, 2},
                             {599, 2},
                             {599, 440},
                             {25, 440},
                             {300, 2},
                             {300, 440},
                             {25, 221},
                             {300, 221},
                             {599, 221},
                             {25, 300},
                             {599, 100}}) {
    EXPECT_EQ(session->pixel(x, y), 10) << x << "," << y;
  }
  // One pixel left of the left side is background. So is the pixel just under the middle line at x
  // 300, which shows the line is one pixel high and no vertical line runs down there.
  EXPECT_EQ(session->pixel(24, 2), 0);
  EXPECT_EQ(session->pixel(300, 222), 0);

  // The table stays until a key is typed, and any key, here "x", ends the step.
  EXPECT_FALSE(session->ended()) << "waits for a key";
  session->type("x");
  ASSERT_TRUE(session->wait_ended());
}

TEST(ResultsTable, RoundsEveryCellToThreeDecimals) {
  struct Case {
    int row, column;
    float value;
    std::string text;
  };
  const Case cases[] = {
      {1, 1, 0.0625f, "  0.063"},    {2, 1, -0.0625f, " -0.062"},  {3, 1, -0.0005f, "  0.000"},
      {4, 1, 0.0005f, "  0.001"},    {5, 1, 2.0005f, "  2.001"},   {6, 1, -1.2345f, " -1.234"},
      {7, 1, 1000, "%1000.000"},     {8, 1, -99.999f, "-99.999"},  {9, 1, -100, "%-100.000"},
      {10, 1, 999.9994f, "999.999"}, {1, 12, -0.0004f, "  0.000"}, {10, 12, 12.3456f, " 12.346"},
  };
  ProgramState s = worked_example();
  // The adjustment runs after the reduction, so the values set here are exactly what the table
  // prints.
  auto session = run_step(s, results_table, [&cases](ProgramState& state) {
    state.zone_count = 10;
    // Every cell is zeroed first, so a cell not named in the cases prints 0.000.
    for (int row = 1; row <= 10; ++row)
      for (int column = 1; column <= 12; ++column) zone_table(state, row, column) = 0;
    // The correction is kept outside the table, and the checks below expect it in table column 8
    // of every zone.
    state.correction = -0.0625f;
    for (const Case& c : cases) zone_table(state, c.row, c.column) = c.value;
  });
  ASSERT_TRUE(session->wait_idle());
  ASSERT_FALSE(session->box());
  for (const Case& c : cases) {
    // Table columns 1 to 6 fill the upper half, where zone r sits on text row r + 3. Columns 7 to
    // 12 fill the lower half, on row r + 17.
    const int row = c.column <= 6 ? c.row + 3 : c.row + 17;
    // The position within its half, k, maps to text column 11k - 3. For table column 12: (11 mod
    // 6) + 1 = 6, and 66 - 3 = 63.
    const int column = 11 * ((c.column - 1) % 6 + 1) - 3;
    EXPECT_EQ(text_at(*session, row, column, static_cast<int>(c.text.size())), c.text)
        << c.value << " at " << c.row << "," << c.column;
  }
  // Text column 19 of the lower half shows the correction -0.0625 as -0.062 for all ten zones,
  // although those cells were zeroed.
  for (int zone = 1; zone <= 10; ++zone) {
    EXPECT_EQ(text_at(*session, zone + 17, 19, 7), " -0.062")
        << "column 8 shows the correction, zone " << zone;
    EXPECT_EQ(text_at(*session, zone + 3, 52, 7), "  0.000");
  }
  session->type(" ");
  ASSERT_TRUE(session->wait_ended());
}

TEST(ResultsTable, TwoZonesFillOnlyTheirRows) {
  ProgramState s = worked_example();
  auto session = run_step(s, results_table, [](ProgramState& state) { state.zone_count = 2; });
  ASSERT_TRUE(session->wait_idle());
  for (int row = 2; row <= 27; ++row) {
    if (row == 14) continue;  // the frame's middle line
    // With two zones, only the two headings and zone rows 4, 5, 18 and 19 carry text.
    const bool filled = row == 2 || row == 4 || row == 5 || row == 16 || row == 18 || row == 19;
    EXPECT_EQ(session->row_text(row).substr(4, 70) != std::string(70, ' '), filled) << "row " << row;
  }
  // The bottom right corner is drawn however few zones there are.
  EXPECT_EQ(session->pixel(599, 440), 10);
  session->type("q");
  ASSERT_TRUE(session->wait_ended());
}

TEST(ResultsTable, ShownTwiceGivesTheSameScreenAndLeavesTheSecondKey) {
  ProgramState s = worked_example();
  std::atomic<bool> second_key_waiting{false};
  std::vector<std::string> first;
  // phase hands control between the threads. It is 0 while the first table waits, 1 once that
  // table has returned, and 2 when the test lets the second table start.
  std::atomic<int> phase{0};
  auto session = run_step(s, [&](Runtime& rt, ProgramState& state) {
    results_table(rt, state);
    phase = 1;
    while (phase != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    results_table(rt, state);
    second_key_waiting = rt.poll_key() == "b";
  });
  ASSERT_TRUE(session->wait_idle());
  // The first table has not returned, so it is still waiting for its key.
  ASSERT_EQ(phase, 0);
  for (int row = 1; row <= 30; ++row) first.push_back(session->row_text(row));
  session->type("k");
  while (phase != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The thread is released only now, so the second table starts after the first screen was
  // captured.
  phase = 2;
  session->type("ab");  // typed while it prints: "a" ends the second table, "b" stays
  ASSERT_TRUE(session->wait_ended());
  EXPECT_FALSE(session->box());
  // The second drawing must match the first on all 30 rows.
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(session->row_text(row), first[row - 1]) << "row " << row;
  // The second table took only "a", leaving "b" in the key buffer.
  EXPECT_TRUE(second_key_waiting);
}

TEST(ResultsTable, CellsThatAreNotFiniteStayBlankAfterTheirErrorBoxes) {
  ProgramState s = zero_weight_example();
  auto session = run_step(s, results_table);
  // Both zones: the correction (column 8), the corrected error, the slope
  // and the height step are infinite or not numbers.
  EXPECT_EQ(answer_every_box(*session), 8);
  // Two zones times four non-finite cells give the 8 boxes. Text column 8 (the observed error) and
  // column 41 keep a value, while the other four cells stay blank.
  for (const int row : {18, 19}) {
    EXPECT_NE(text_at(*session, row, 8, 7), "       ") << "row " << row;
    for (const int column : {19, 30, 52, 63})
      EXPECT_EQ(text_at(*session, row, column, 7), "       ") << row << "," << column;
    EXPECT_NE(text_at(*session, row, 41, 7), "       ");
  }
  // Radius 50 prints as 50.000, and 0.0001 rounds to 0.000.
  EXPECT_EQ(text_at(*session, 4, 8, 7), " 50.000");
  EXPECT_EQ(text_at(*session, 5, 8, 7), "  0.000");
  // Even after its error boxes, the table still waits for a key.
  EXPECT_FALSE(session->ended());
  session->type("z");
  ASSERT_TRUE(session->wait_ended());
}

}  // namespace
}  // namespace app
