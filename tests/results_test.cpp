// The main menu, the numeric results table and the error graph, as the user
// sees and hears them on the graphics screen, for the worked example of the
// reduction and for degenerate data.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/reduction.h"
#include "app/steps.h"
#include "platform/headless/session.h"
#include "platform/values/numbers.h"
#include "tests/fixture.h"

namespace app {
namespace {

using platform::HeadlessSession;
using platform::Key;
using platform::Runtime;
using platform::StereoFrame;

using testing_support::kInf;

// The tests below read this as the worked example: four zones with outer radii 44, 66, 84 and 100,
// diameter 200 and focal length 1200.
ProgramState worked_example() { return testing_support::state_of({}); }

// Radii 50 and 0.0001: the weight sum is 0, the correction infinite and the
// profile not finite.
ProgramState zero_weight_example() {
  // Only two zones are kept, so only table rows 1 and 2 count. The radii shrink from the first
  // zone to the second.
  ProgramState s = worked_example();
  s.zone_count = 2;
  zone_table(s, 1, outer_radius) = 50;
  zone_table(s, 2, outer_radius) = 0.0001f;
  zone_table(s, 1, observed_reading) = 0;
  zone_table(s, 2, observed_reading) = 0.1f;
  return s;
}

using Adjust = std::function<void(ProgramState&)>;
using Step = std::function<void(Runtime&, ProgramState&)>;

// Runs one step on the graphics screen with the table's and the graph's
// coordinate window, after the reduction of the given state and an optional
// change of its results. The state is read back once the session has ended.
std::unique_ptr<HeadlessSession> run_step(ProgramState& s, Step step, Adjust adjust = {}) {
  // The lambda holds s by reference, so s must outlive the session, and tests read it back only
  // after wait_ended. step and adjust are copied into the lambda.
  return std::make_unique<HeadlessSession>([&s, step, adjust](Runtime& rt) {
    platform::request_extended_precision();
    // Screen mode, data headings, the 0..255 by -24..175 world window and text colour 7 are all
    // set before the reduction. As a result every step draws on the same screen.
    rt.set_screen_mode(12);
    rt.set_data_items(kColumnHeadings);
    rt.set_world_window(0, -24, 255, 175, false);
    rt.set_text_colors(7);
    // The reduction runs before the adjustment, so an adjustment overrides computed results. An
    // input changed there, such as zone_count, affects only the step and not the reduction.
    reduce_readings(s);
    if (adjust) adjust(s);
    step(rt, s);
  });
}

// Answers Yes to every error box until the program waits for a key; returns
// the number of boxes answered.
int answer_every_box(HeadlessSession& session) {
  int boxes = 0;
  for (;;) {
    EXPECT_TRUE(session.wait_idle());
    // The loop ends once the program is idle with no box open, that is, waiting for a key.
    if (!session.box()) return boxes;
    // Every box is expected to carry this same title. Answering true lets the program go on.
    EXPECT_EQ(session.box()->title, "Unhandled Error #5");
    session.answer(true);
    // The count is capped at 101, so a step that keeps raising boxes still returns, and an exact
    // count expectation then fails.
    if (++boxes > 100) return boxes;
  }
}

std::string text_at(const HeadlessSession& session, int row, int column, int length) {
  // column is 1-based, so column 8 reads from index 7.
  return session.row_text(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

std::vector<StereoFrame> tones(std::initializer_list<std::pair<double, double>> list) {
  std::vector<StereoFrame> frames;
  for (const auto& [frequency, ticks] : list) {
    // Each (frequency, ticks) pair is synthesised in list order and appended. This gives one
    // sequence to compare with what the session queued.
    const auto tone = platform::synthesise_tone(frequency, ticks);
    frames.insert(frames.end(), tone.begin(), tone.end());
  }
  return frames;
}

bool same_frames(const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b) {
  // Different sizes mean different tones. Otherwise every left and right sample must match, so the
  // order of the tones matters too.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  return true;
}

// ---------------------------------------------------------------- main menu

// A row of the general data: the frame's sides cross columns 13 and 67.
std::string general_data_row(const std::string& line) {
  // The data line begins at text column 21 and is padded to the full 80 columns.
  std::string row = std::string(20, ' ') + line;
  row.resize(80, ' ');
  // Columns 13 and 67 read as '?' where the frame's sides cross, whatever the line held there.
  row[12] = row[66] = '?';
  return row;
}

struct MenuRun {
  // state is declared before session, so it is built before the session's thread runs and
  // destroyed only after the session.
  ProgramState state = worked_example();
  // This is atomic because run_main_menu's result is stored on the session's thread while the test
  // reads it.
  std::atomic<float> choice{0};
  std::unique_ptr<HeadlessSession> session;

  explicit MenuRun(Adjust adjust = {}) {
    session = run_step(
        state, [this](Runtime& rt, ProgramState& s) { choice = run_main_menu(rt, s); }, adjust);
  }
};

TEST(MainMenu, ShowsTheChoicesAndTheGeneralDataOfTheWorkedExample) {
  MenuRun menu;
  HeadlessSession& session = *menu.session;
  ASSERT_TRUE(session.wait_idle());
  ASSERT_FALSE(session.box());

  struct Line {
    int row, column;
    std::string text;
    int colour;
  };
  const Line lines[] = {
      {3, 34, "Men\x97 Principale", 11},
      {5, 30, "1 - Risultati numerici", 10},
      {6, 30, "2 - Grafico", 10},
      {7, 30, "3 - Nuova lettura dati", 10},
      {8, 30, "4 - Parametri iniziali", 10},
      {9, 30, "5 - Esci", 10},
      {13, 25, "(Digitare numero corrispondente)", 11},
      {19, 33, "DATI GENERALI", 14},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(text_at(session, line.row, line.column, static_cast<int>(line.text.size())), line.text)
        << "row " << line.row;
    EXPECT_EQ(session.cell(line.row, line.column)->foreground, line.colour) << "row " << line.row;
    // A blank cell just before each line shows that the text starts exactly at its column.
    EXPECT_EQ(text_at(session, line.row, line.column - 1, 1), " ") << "row " << line.row;
  }
  const std::string data[] = {
      " Diametro dello specchio ....   200", " Distanza focale ............  1200",
      " Raggio di curvatura ........  2400", " Relazione focale ...........   f/6",
      " Coefficiente deformazione ..    -1", " Numero di zone .............     4",
  };
  // The six data rows are on text rows 21 to 26, and the value column 22 is in colour 7.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(session.row_text(21 + i), general_data_row(data[i])) << "row " << 21 + i;
    EXPECT_EQ(session.cell(21 + i, 22)->foreground, 7);
  }
  // Row 17 is where the wrong-key message goes, so it stays blank until a wrong key.
  EXPECT_EQ(session.row_text(17), std::string(80, ' ')) << "no message before a wrong key";

  // The two light-green frames, in pixels.
  for (const auto& [x, y] : {std::pair{100, 10},
                             {530, 10},
                             {530, 180},
                             {100, 180},
                             {315, 10},
                             {100, 95},
                             {100, 275},
                             {530, 445},
                             {315, 445},
                             {530, 360}}) {
    // Colour 10 appears on corners and sides of both frames: the upper one from (100, 10) to (530,
    // 180), and the lower one reaching (530, 445).
    EXPECT_EQ(session.pixel(x, y), 10) << x << "," << y;
  }
  // The pixels just outside each frame's corner are background.
  EXPECT_EQ(session.pixel(99, 10), 0);
  EXPECT_EQ(session.pixel(531, 445), 0);

  session.type("2");
  ASSERT_TRUE(session.wait_ended());
  // Key 2 ends the menu at once, returning 2, and queues no tone.
  EXPECT_EQ(menu.choice.load(), 2.0f);
  EXPECT_TRUE(session.take_tones().empty());
}

TEST(MainMenu, EachRightKeyReturnsItsNumberAtOnce) {
  for (const char key : std::string("12345")) {
    // A fresh menu for each key keeps keys, messages and tones from carrying over.
    MenuRun menu;
    ASSERT_TRUE(menu.session->wait_idle());
    menu.session->type(std::string(1, key));
    ASSERT_TRUE(menu.session->wait_ended());
    EXPECT_EQ(menu.choice.load(), static_cast<float>(key - '0'));
    EXPECT_EQ(menu.session->row_text(17), std::string(80, ' '));
    EXPECT_TRUE(menu.session->take_tones().empty());
  }
}

TEST(MainMenu, EveryWrongKeyShowsTheMessageAndQueuesOneTone) {
  // All of these count as wrong: digits outside 1 to 5, letters, space, Enter (13), Escape (27),
  // and three extended keys that carry only a scan code.
  const Key wrong_keys[] = {{'0', 0},
                            {'6', 0},
                            {'7', 0},
                            {'8', 0},
                            {'9', 0},
                            {'a', 0},
                            {'Z', 0},
                            {' ', 0},
                            {13, 0},
                            {27, 0},
                            {0, platform::scan::kUp},
                            {0, platform::scan::kLeft},
                            {0, platform::scan::kF1}};
  const std::string message = "(Deve essere un numero compreso fra 1 e 5)";
  for (const Key key : wrong_keys) {
    MenuRun menu;
    HeadlessSession& session = *menu.session;
    ASSERT_TRUE(session.wait_idle());
    // press sends the whole Key, so the extended keys arrive with a zero character.
    session.press(key);
    ASSERT_TRUE(session.wait_idle());
    EXPECT_FALSE(session.ended());
    EXPECT_EQ(text_at(session, 17, 20, 42), message) << int(key.character) << "/" << int(key.scan_code);
    EXPECT_EQ(session.cell(17, 20)->foreground, 12);
    // Each wrong key queues exactly one 500 tone of 4 ticks.
    EXPECT_TRUE(same_frames(session.take_tones(), tones({{500, 4}})));
    // A right key is still accepted after the message.
    session.type("4");
    ASSERT_TRUE(session.wait_ended());
    EXPECT_EQ(menu.choice.load(), 4.0f);
  }
}

TEST(MainMenu, WrongKeysInARowQueueOneToneEach) {
  MenuRun menu;
  HeadlessSession& session = *menu.session;
  ASSERT_TRUE(session.wait_idle());
  session.type("09x");
  session.press(Key{0, platform::scan::kDown});
  ASSERT_TRUE(session.wait_idle());
  // Each of the four wrong keys queues its own tone, rather than one tone for the burst.
  EXPECT_TRUE(same_frames(session.take_tones(), tones({{500, 4}, {500, 4}, {500, 4}, {500, 4}})));
  EXPECT_EQ(text_at(session, 17, 20, 42), "(Deve essere un numero compreso fra 1 e 5)");
  session.type("5");
  ASSERT_TRUE(session.wait_ended());
  EXPECT_EQ(menu.choice.load(), 5.0f);
}

TEST(MainMenu, FocalRatioAndWideValues) {
  struct Case {
    float diameter, focal_length;
    std::string ratio_line, radius_line;
  };
  // 1000 / 200 gives f/5, 6.25 gives f/6.3, 12.34 gives f/12.3, and 50 gives f/50 with no decimal.
  // A curvature radius of 100000 is printed with a leading %.
  const Case cases[] = {
      {200, 1000, " Relazione focale ...........   f/5", " Raggio di curvatura ........  2000"},
      {200, 1250, " Relazione focale ........... f/6.3", " Raggio di curvatura ........  2500"},
      {100, 1234, " Relazione focale ........... f/12.3", " Raggio di curvatura ........  2468"},
      {1000, 50000, " Relazione focale ...........  f/50", " Raggio di curvatura ........ %100000"},
  };
  for (const Case& c : cases) {
    MenuRun menu([&c](ProgramState& s) {
      s.mirror_diameter = c.diameter;
      s.focal_length = c.focal_length;
      // The adjustment runs after the reduction, so the dependent curvature radius is also set
      // here, to twice the focal length.
      s.curvature_radius = c.focal_length + c.focal_length;
    });
    ASSERT_TRUE(menu.session->wait_idle());
    EXPECT_EQ(menu.session->row_text(24), general_data_row(c.ratio_line));
    EXPECT_EQ(menu.session->row_text(23), general_data_row(c.radius_line));
    menu.session->type("1");
    ASSERT_TRUE(menu.session->wait_ended());
  }
}

TEST(MainMenu, InfiniteCoefficientLeavesItsLineEmptyAfterTheErrorBox) {
  MenuRun menu([](ProgramState& s) { s.deformation_coefficient = -kInf; });
  HeadlessSession& session = *menu.session;
  // A coefficient of minus infinity raises exactly one box.
  EXPECT_EQ(answer_every_box(session), 1);
  // After the box, the coefficient line is absent. The zone count moves up to row 25, and row 26
  // holds only the frame crossings.
  EXPECT_EQ(session.row_text(24), general_data_row(" Relazione focale ...........   f/6"));
  EXPECT_EQ(session.row_text(25), general_data_row(" Numero di zone .............     4"));
  EXPECT_EQ(session.row_text(26), general_data_row(""));
  session.type("3");
  ASSERT_TRUE(session.wait_ended());
  EXPECT_EQ(menu.choice.load(), 3.0f);
}

TEST(MainMenu, PrintCenteredRoundsTheHalfLengthToEven) {
  struct Case {
    std::string text;
    int column;
  };
  // The start column is 41 minus half the length, with a .5 result rounded to even. For example,
  // length 3 gives 39.5 → 40, length 5 gives 38.5 → 38, length 15 gives 33.5 → 34, and length 42
  // gives 20.
  const Case cases[] = {
      {"abc", 40}, {"abcd", 39}, {"abcde", 38}, {std::string(15, 'x'), 34}, {std::string(42, 'y'), 20}};
  for (const Case& c : cases) {
    HeadlessSession session([&c](Runtime& rt) {
      rt.set_screen_mode(12);
      print_centered(rt, 4.5f, c.text);  // row 4.5 rounds to 4
      // The bar printed next marks where the cursor stopped, right after the text.
      rt.print({"|"}, platform::kOpen);
      // Polling forever keeps the session idle and never ended while its screen is read.
      for (;;) rt.poll_key();
    });
    ASSERT_TRUE(session.wait_idle());
    EXPECT_EQ(text_at(session, 4, c.column - 1, static_cast<int>(c.text.size()) + 2), " " + c.text + "|")
        << c.text;
  }
}

// ---------------------------------------------------------------- results table

// The cells of one table row, in their text columns 8, 19, ..., 63.
std::string table_row(const std::vector<std::string>& cells) {
  std::string row(80, ' ');
  // Cells land at text columns 8, 19, 30, 41, 52 and 63.
  for (std::size_t p = 0; p < cells.size(); ++p) row.replace(7 + 11 * p, cells[p].size(), cells[p]);
  return row.substr(4, 70);  // columns 5 to 74, inside the frame
}

TEST(ResultsTable, ShowsEveryCellOfTheWorkedExample) {
  ProgramState s = worked_example();
  auto session = run_step(s, results_table);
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
  const int rows[] = {2, 4, 5, 6, 7, 16, 18, 19, 20, 21};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(session->row_text(rows[k]).substr(4, 70), table_row(expected[k])) << "row " << rows[k];
    // Heading rows 2 and 16 are in colour 14 and value rows in colour 7, checked at text column
    // 14.
    const int colour = k == 0 || k == 5 ? 14 : 7;
    EXPECT_EQ(session->cell(rows[k], 14)->foreground, colour) << "row " << rows[k];
  }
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
  // Outside the left side, and under the middle line at x 300, the pixels stay 0.
  EXPECT_EQ(session->pixel(24, 2), 0);
  EXPECT_EQ(session->pixel(300, 222), 0);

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
  auto session = run_step(s, results_table, [&cases](ProgramState& state) {
    // Ten zones reach text rows 13 and 27, the last row of each half.
    state.zone_count = 10;
    for (int row = 1; row <= 10; ++row)
      for (int column = 1; column <= 12; ++column) zone_table(state, row, column) = 0;
    state.correction = -0.0625f;
    for (const Case& c : cases) zone_table(state, c.row, c.column) = c.value;
  });
  ASSERT_TRUE(session->wait_idle());
  ASSERT_FALSE(session->box());
  for (const Case& c : cases) {
    const int row = c.column <= 6 ? c.row + 3 : c.row + 17;
    // For table column 7: ((7 - 1) mod 6) + 1 = 1, which gives text column 8 on the lower half.
    const int column = 11 * ((c.column - 1) % 6 + 1) - 3;
    EXPECT_EQ(text_at(*session, row, column, static_cast<int>(c.text.size())), c.text)
        << c.value << " at " << c.row << "," << c.column;
  }
  // The correction -0.0625 shows as -0.062 in table column 8 of every zone, not the zeroed cell.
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
    // Only the headings and zone rows 4, 5, 18 and 19 may hold text.
    const bool filled = row == 2 || row == 4 || row == 5 || row == 16 || row == 18 || row == 19;
    EXPECT_EQ(session->row_text(row).substr(4, 70) != std::string(70, ' '), filled) << "row " << row;
  }
  EXPECT_EQ(session->pixel(599, 440), 10);
  session->type("q");
  ASSERT_TRUE(session->wait_ended());
}

TEST(ResultsTable, ShownTwiceGivesTheSameScreenAndLeavesTheSecondKey) {
  ProgramState s = worked_example();
  std::atomic<bool> second_key_waiting{false};
  std::vector<std::string> first;
  std::atomic<int> phase{0};
  auto session = run_step(s, [&](Runtime& rt, ProgramState& state) {
    results_table(rt, state);
    // This tells the test the first table has returned. The thread then spins until phase 2.
    phase = 1;
    while (phase != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    results_table(rt, state);
    second_key_waiting = rt.poll_key() == "b";
  });
  ASSERT_TRUE(session->wait_idle());
  // phase is still 0, so the first table is waiting for its key.
  ASSERT_EQ(phase, 0);
  for (int row = 1; row <= 30; ++row) first.push_back(session->row_text(row));
  // "k" ends the first table.
  session->type("k");
  while (phase != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  phase = 2;
  session->type("ab");  // typed while it prints: "a" ends the second table, "b" stays
  ASSERT_TRUE(session->wait_ended());
  EXPECT_FALSE(session->box());
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(session->row_text(row), first[row - 1]) << "row " << row;
  // "b" was left unread by the second table.
  EXPECT_TRUE(second_key_waiting);
}

TEST(ResultsTable, CellsThatAreNotFiniteStayBlankAfterTheirErrorBoxes) {
  ProgramState s = zero_weight_example();
  auto session = run_step(s, results_table);
  // Both zones: the correction (column 8), the corrected error, the slope
  // and the height step are infinite or not numbers.
  EXPECT_EQ(answer_every_box(*session), 8);
  // Both zones' lower rows hold the non-finite cells that raised the 8 boxes, and only those cells
  // stay blank.
  for (const int row : {18, 19}) {
    EXPECT_NE(text_at(*session, row, 8, 7), "       ") << "row " << row;
    for (const int column : {19, 30, 52, 63})
      EXPECT_EQ(text_at(*session, row, column, 7), "       ") << row << "," << column;
    EXPECT_NE(text_at(*session, row, 41, 7), "       ");
  }
  // The radii 50 and 0.0001 print as 50.000 and 0.000.
  EXPECT_EQ(text_at(*session, 4, 8, 7), " 50.000");
  EXPECT_EQ(text_at(*session, 5, 8, 7), "  0.000");
  EXPECT_FALSE(session->ended());
  session->type("z");
  ASSERT_TRUE(session->wait_ended());
}

// ---------------------------------------------------------------- error graph

TEST(TrimBlanks, RemovesLeadingAndTrailingBlanksOnly) {
  struct Case {
    std::string in, out;
  };
  // Only spaces are trimmed. A tab and inner blanks stay, and empty or all-blank input gives an
  // empty string.
  const Case cases[] = {{"", ""},          {"   ", ""},      {" 6 ", "6"},    {"6", "6"},
                        {" 4.87", "4.87"}, {"a b  ", "a b"}, {"\t7 ", "\t7"}, {"  -1E+07", "-1E+07"}};
  for (const Case& c : cases) EXPECT_EQ(trim_blanks(c.in), c.out) << "'" << c.in << "'";
}

// The pixel columns that hold a hatching bar, found on a pixel row between
// grid lines, and the topmost pixel row of each bar.
struct Bars {
  // columns holds each pixel column where a bar crosses the probe row, in left-to-right order.
  // tops holds the matching topmost row.
  std::vector<int> columns, tops;
};
Bars find_bars(const HeadlessSession& session) {
  Bars bars;
  // Row 305 lies below the grid line at 50 on pixel row 301, so that grid line is never taken for
  // a bar.
  constexpr int kProbeRow = 305;
  for (int x = 0; x < 640; ++x) {
    // Colour 9 is the hatching. Each pixel column is recorded once, so two bars drawn into one
    // column count as one.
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
  // Row 8 is blank in columns 2 to 4, and its text starts at column 7.
  EXPECT_EQ(text_at(g, 8, 2, 3), "   ");
  EXPECT_EQ(text_at(g, 8, 7, 10), "= 5600 \x8F  ");
  for (const int row : {3, 4, 5, 6, 7}) EXPECT_EQ(g.cell(row, 5)->foreground, 14);
  EXPECT_EQ(g.cell(8, 7)->foreground, 14);
  // The lambda glyphs of the legend and the arrow are no characters.
  EXPECT_FALSE(g.cell(8, 5));
  // The glyphs are drawn as colour-14 pixels in cells that hold no character.
  EXPECT_EQ(g.pixel(35, 114), 14);
  EXPECT_EQ(g.pixel(35, 160), 14);
  EXPECT_EQ(g.pixel(35, 178), 14);
  EXPECT_EQ(g.pixel(50, 162), 14);
  EXPECT_EQ(text_at(g, 11, 8, 7), " / .1  ");
  EXPECT_EQ(g.cell(11, 9)->foreground, 14);

  // Radius labels above the zone lines.
  std::string labels(80, ' ');
  // The labels sit at 0 in column 1, 44 at 34, 66 at 52 and 84 at 66, while 100 ends at column 80.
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
  // Column 0 carries the vertical axis.
  EXPECT_EQ(g.pixel(0, 100), 7);
  EXPECT_EQ(g.pixel(0, 40), 7);

  // Hatching: 130 bars (57, 29, 24 and 20) from 0 up to 79 (pixel rows 421 to
  // 231), but the first one of zone 1, which starts from a running height of
  // exactly 80 (row 229). The last bar of zone 3 (x = 214.91) and the first of
  // zone 4 (x = 215.04) share the pixel column 539.
  const Bars bars = find_bars(g);
  // 57 + 29 + 24 + 20 = 130 bars, but zones 3 and 4 share column 539, which leaves 129 columns.
  ASSERT_EQ(bars.columns.size(), 129u);
  // Zone 1 ends at index 56, zone 2 covers 57 to 85, and zone 3 covers 86 to 109. The columns fit
  // x × 639 / 255 rounded: 112.64 → 282.3 → 282, 168.96 → 423.4 → 423, 253 → 634.0 → 634.
  EXPECT_EQ(bars.columns[56], 280) << "the last bar of zone 1";
  EXPECT_EQ(bars.columns[57], 282) << "the first bar of zone 2 at x = 112.64";
  EXPECT_EQ(bars.columns[85], 422) << "the last bar of zone 2";
  EXPECT_EQ(bars.columns[86], 423) << "the first bar of zone 3 at x = 168.96";
  EXPECT_EQ(bars.columns[109], 539) << "the last bar of zone 3 and the first of zone 4";
  EXPECT_EQ(bars.columns.front(), 0);
  // Only the first bar, starting from a height of 80, reaches row 229.
  EXPECT_EQ(bars.tops.front(), 229);
  for (std::size_t k = 1; k < bars.tops.size(); ++k)
    EXPECT_EQ(bars.tops[k], 231) << "bar at " << bars.columns[k];
  // Bars start on pixel row 421, height 0, and the row below them is background.
  EXPECT_EQ(g.pixel(bars.columns[1], 421), 9);
  EXPECT_EQ(g.pixel(bars.columns[1], 422), 0);
  EXPECT_EQ(bars.columns.back(), 634) << "the last bar at x = 253.00";

  // The profile runs in light green just above the bars, across the mirror.
  int profile_pixels = 0;
  // This counts light-green pixels in rows 225 to 233, around the height of 80 where the profile
  // runs.
  for (int x = 0; x < 640; ++x)
    for (int y = 225; y <= 233; ++y) profile_pixels += g.pixel(x, y) == 10;
  EXPECT_GT(profile_pixels, 400);

  // Summary on row 28, the three glyphs standing in the cells left blank.
  std::string summary = "Max. surface error for   = 5600 \x8F:   / 8.02    ( wavefront error:   / 4.01 )";
  // The row is padded to 80 columns, and each of the three glyphs reads as two '?' cells.
  summary += std::string(80 - summary.size(), ' ');
  for (const int column : {24, 25, 36, 37, 67, 68}) summary[column - 1] = '?';
  EXPECT_EQ(g.row_text(28), summary);
  for (const int column : {1, 14, 40, 48, 60, 71, 76})
    EXPECT_EQ(g.cell(28, column)->foreground, 14) << column;
  for (const int column : {6, 12, 50, 58}) EXPECT_EQ(g.cell(28, column)->foreground, 15) << column;
  EXPECT_EQ(g.pixel(190, 434), 14);
  EXPECT_EQ(g.pixel(285, 434), 14);
  EXPECT_EQ(g.pixel(533, 434), 14);
  // The summary is followed by two runs of the rising 1000-to-3000 sequence, one tick per tone.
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
  // prompt_row_mode is read from s only after the session has ended.
  EXPECT_EQ(s.prompt_row_mode, -1);
}

TEST(ErrorGraph, SummaryValuesAndItsThreshold) {
  struct Case {
    float edge_height, y_scale, error_fraction;
    std::string surface, wavefront;  // empty: no summary
  };
  // The summary shows only while the edge height over the Y scale is small in size: 0.0149 shows
  // it, 0.015 does not, and NaN never does. The wavefront value is half the surface value, floored
  // to two decimals before its sign is dropped. So 3.21 gives 1.605 → 1.6, while -3.21 gives
  // -1.605 → -1.61, shown as 1.61.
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
    // Tones are taken before the key, so only the drawing's tones are counted.
    const auto frames = session->take_tones();
    if (c.surface.empty()) {
      EXPECT_EQ(session->row_text(28), std::string(80, ' ')) << c.edge_height;
      EXPECT_TRUE(frames.empty());
    } else {
      EXPECT_EQ(text_at(*session, 28, 39, static_cast<int>(c.surface.size())), c.surface) << c.error_fraction;
      EXPECT_EQ(text_at(*session, 28, 70, static_cast<int>(c.wavefront.size())), c.wavefront)
          << c.error_fraction;
      // Only the length is compared: two runs of five one-tick tones.
      EXPECT_EQ(frames.size(), tones({{1000, 1}, {1500, 1}, {2000, 1}, {2500, 1}, {3000, 1}}).size() * 2);
    }
    session->type("k");
    ASSERT_TRUE(session->wait_ended());
  }
}

TEST(ErrorGraph, NegativeMagnificationShowsItsSign) {
  ProgramState s = worked_example();
  // Set before run_step, so the reduction itself already works with the negative scale.
  s.y_scale = -2;
  auto session = run_step(s, error_graph);
  ASSERT_TRUE(session->wait_idle());
  EXPECT_EQ(text_at(*session, 6, 5, 7), "Y =-2  ");
  // The scale legend carries the sign, showing -.2 where the worked example shows .1.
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
  // Only the text from the first line break on is compared, leaving the box's first line out.
  EXPECT_EQ(session->box()->text.substr(session->box()->text.find('\n')),
            "\nIllegal function call\nContinue?");
  EXPECT_EQ(answer_every_box(*session), 1);
  // After the box, the label 50 is printed at the cursor's position, text row 3 column 1.
  EXPECT_EQ(text_at(*session, 3, 1, 2), "50") << "printed where the cursor stood";
  // The label of 0.0001 keeps its place on row 2.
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
    // A fifth zone at radius 100 makes zone 4's radius the label printed just before the last one.
    s.zone_count = 5;
    zone_table(s, 4, outer_radius) = c.radius;
    zone_table(s, 5, outer_radius) = 100;
    zone_table(s, 5, observed_reading) = 1.2f;
    auto session = run_step(s, error_graph);
    // 104 raises one box. 103 and 103.2 start in column 80 and run on into row 3 without a box.
    EXPECT_EQ(answer_every_box(*session), c.boxes) << c.radius;
    EXPECT_EQ(text_at(*session, 3, 1, 3), c.row_3_start) << c.radius;
    // The last label, 100, keeps columns 78 to 80 in every case.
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
  // Each case breaks how the hatching position advances: a NaN x scale, an infinite or 1e8 width
  // in zone 2, or a zero width in zone 3.
  const Case cases[] = {
      {"scale not a number", [](ProgramState& s) { s.plot_x_scale = std::nanf(""); }},
      {"infinite width", [](ProgramState& s) { zone_table(s, 2, zone_width) = kInf; }},
      {"far below zero", [](ProgramState& s) { zone_table(s, 2, zone_width) = 1e8f; }},
      {"zero width", [](ProgramState& s) { zone_table(s, 3, zone_width) = 0; }},
  };
  for (const Case& c : cases) {
    ProgramState s = worked_example();
    auto session = run_step(s, error_graph, c.adjust);
    // The number of boxes differs by case and is not checked. Only the wait for a key and the end
    // afterwards are checked.
    answer_every_box(*session);
    EXPECT_FALSE(session->ended()) << c.name;
    session->type("k");
    EXPECT_TRUE(session->wait_ended()) << c.name;
  }
}

}  // namespace
}  // namespace app
