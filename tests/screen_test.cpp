// Printing, wrapping, tabs and scrolling on both screens.
#include "platform/screens/screen.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// pending is true while text has reached column 80 and its line end has not yet been carried out.
struct Cursor {
  int row, column;
  bool pending;
  bool operator==(const Cursor&) const = default;
};

Cursor cursor_of(const Screen& s) { return {s.row(), s.column(), s.line_end_pending()}; }

// Lets gtest print a Cursor as (row, column[, pending]) in failure messages.
void PrintTo(const Cursor& c, std::ostream* os) {
  *os << "(" << c.row << ", " << c.column << (c.pending ? ", pending" : "") << ")";
}

// A case starts on row 5 at start_column, prints text with or without a line end, and expects the
// cursor in after.
struct PrintCase {
  const char* name;
  int start_column;
  std::string text;
  bool line_end;
  Cursor after;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintTest, LeavesTheCursorWhereTheLayoutSays) {
  const PrintCase& c = GetParam();
  Screen s;
  s.select(ScreenMode::graphics);
  ASSERT_TRUE(s.set_cursor(5, c.start_column));
  s.print_text(c.text, c.line_end);
  EXPECT_EQ(cursor_of(s), c.after);
}

// From column 71, ten characters fill columns 71 to 80, and the cursor stays at 80 with a line end
// pending. A line end then moves it to row 6. Eighty-one characters from column 1 fill row 5 and
// put one on row 6, then the line end reaches row 7. From column 10, "ab\rcd" goes to row 6 at the
// carriage return and ends at column 3.
INSTANTIATE_TEST_SUITE_P(
    Layout, PrintTest,
    ::testing::Values(PrintCase{"EndsInColumn80", 71, std::string(10, 'x'), false, {5, 80, true}},
                      PrintCase{"EndsInColumn80WithLineEnd", 71, std::string(10, 'x'), true, {6, 1, false}},
                      PrintCase{"EightyOneWithLineEnd", 1, std::string(81, 'x'), true, {7, 1, false}},
                      PrintCase{"CarriageReturnInside", 10, "ab\rcd", false, {6, 3, false}},
                      PrintCase{"EmptyWithLineEnd", 30, "", true, {6, 1, false}},
                      PrintCase{"BellPrintsNothing", 30, "\a", false, {5, 30, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pending line end followed by an explicit one yields row 6, not row 7. A following text first
// carries out the pending end, so "y" goes to row 6, column 1.
TEST(Print, PendingLineEndGivesExactlyOneLineEnd) {
  Screen s;
  s.select(ScreenMode::graphics);
  s.set_cursor(5, 71);
  s.print_text(std::string(10, 'x'), false);
  s.print_text("", true);
  EXPECT_EQ(cursor_of(s), (Cursor{6, 1, false}));

  s.set_cursor(5, 71);
  s.print_text(std::string(10, 'x'), false);
  s.print_text("y", false);
  EXPECT_EQ(cursor_of(s), (Cursor{6, 2, false})) << "a following text starts on the next row";
}

// Clearing the screen and placing the cursor both drop a pending line end:
// the next text starts where the cursor was put, not a row further down.
TEST(Print, ClearingOrPlacingTheCursorDropsAPendingLineEnd) {
  struct Case {
    const char* name;
    void (*act)(Screen&);
    Cursor after_y;  // after printing "y"
  };
  // Clearing homes the cursor to (1, 1), so "y" leaves it at (1, 2). Placing it at (12, 5) leaves
  // it at (12, 6).
  for (const Case& c : {Case{"clear", [](Screen& s) { s.clear(); }, {1, 2, false}},
                        Case{"set_cursor", [](Screen& s) { s.set_cursor(12, 5); }, {12, 6, false}}}) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.select(ScreenMode::graphics);
    s.set_cursor(5, 71);
    s.print_text(std::string(10, 'x'), false);
    ASSERT_TRUE(s.line_end_pending());
    c.act(s);
    EXPECT_FALSE(s.line_end_pending());
    s.print_text("y", false);
    EXPECT_EQ(cursor_of(s), c.after_y);
  }
}

// Row 2 covers pixel rows 16 to 31 and column 1 covers x from 0 to 7, since each cell is 8 by 16
// pixels.
TEST(Print, EightyFirstCharacterLandsInColumnOneOfTheNextRow) {
  Screen s;
  s.select(ScreenMode::graphics);
  std::string text(80, 'x');
  text += 'y';
  s.print_text(text, true);
  // 'y' painted at row 2, column 1: its glyph has ink in the foreground colour 15.
  bool ink = false;
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 8; ++x) ink = ink || s.picture().pixel(x, y) == 15;
  EXPECT_TRUE(ink);
}

// From column 70 there are 11 free columns (70 to 80), so length 11 fits and 12 ends the line.
// Text of 200 characters cannot fit any row, so it ends nothing at column 1. A pending line end is
// left pending.
TEST(FitCheck, EndsTheLineOnlyWhenTheTextDoesNotFit) {
  struct Case {
    int column;
    std::size_t length;
    bool pending;
    Cursor after;
  };
  for (const Case& c : {Case{1, 200, false, {5, 1, false}}, Case{70, 11, false, {5, 70, false}},
                        Case{70, 12, false, {6, 1, false}}, Case{71, 10, true, {5, 80, true}}}) {
    Screen s;
    s.select(ScreenMode::graphics);
    s.set_cursor(5, c.column);
    if (c.pending) s.print_text(std::string(10, 'x'), false);
    s.wrap_if_no_room(std::string(c.length, 'y'));
    EXPECT_EQ(cursor_of(s), c.after) << "column " << c.column << ", length " << c.length;
  }
}

// From column 50, the tab to 48 is a carriage return and 47 blanks. That 48-character item does
// not fit the 31 free columns, so the fit check moves to row 6. Its own carriage return then
// reaches row 7, and the blanks end at column 48. Column 87 wraps to 7, which is six blanks from
// column 1.
TEST(Tabs, TabToAColumnAlreadyPassedStartsANewRow) {
  Screen s;
  s.select(ScreenMode::graphics);
  s.set_cursor(5, 50);
  const Text tab = s.tab_to_column(48);
  EXPECT_EQ(tab, std::string("\r").append(47, ' '));
  // Printed as an item: the fit check ends the line, then its carriage return again.
  s.wrap_if_no_room(tab);
  s.print_text(tab, false);
  EXPECT_EQ(cursor_of(s), (Cursor{7, 48, false}));

  s.set_cursor(5, 48);
  EXPECT_EQ(s.tab_to_column(48), "");
  s.set_cursor(5, 1);
  EXPECT_EQ(s.tab_to_column(48), std::string(47, ' '));
  EXPECT_EQ(s.tab_to_column(-5), "");
  EXPECT_EQ(s.tab_to_column(87), std::string(6, ' ')) << "columns above 80 wrap";
}

// From column 78, five blanks cross the row end. The three columns left become one carriage
// return, and the other two blanks start the next row.
TEST(Tabs, BlanksForPrintCrossesTheRowEnd) {
  Screen s;
  s.select(ScreenMode::graphics);
  s.set_cursor(8, 1);
  EXPECT_EQ(s.blanks_for_print(6), std::string(6, ' '));
  EXPECT_EQ(s.blanks_for_print(-2), "");
  s.set_cursor(8, 78);
  EXPECT_EQ(s.blanks_for_print(5), "\r  ");
}

// Each case starts from (3, 4). A rejected call leaves the cursor there, and nullopt keeps that
// coordinate. The graphics screen takes rows 1 to 30 and columns 1 to 80.
TEST(Cursor, LimitsAreCheckedBeforeAnythingMoves) {
  struct Case {
    std::optional<std::int64_t> row, column;
    bool accepted;
  };
  for (const Case& c :
       {Case{30, 1, true}, Case{29, 80, true}, Case{31, 1, false}, Case{5, 0, false}, Case{5, 81, false},
        Case{0, 5, false}, Case{std::nullopt, 7, true}, Case{12, std::nullopt, true}}) {
    Screen s;
    s.select(ScreenMode::graphics);
    s.set_cursor(3, 4);
    EXPECT_EQ(s.set_cursor(c.row, c.column), c.accepted);
    if (!c.accepted)
      EXPECT_EQ(cursor_of(s), (Cursor{3, 4, false}));
    else
      EXPECT_EQ(cursor_of(s),
                (Cursor{static_cast<int>(c.row.value_or(3)), static_cast<int>(c.column.value_or(4)), false}));
  }
  // A screen never selected takes row 25 but not 26, the text screen's limit.
  Screen text;
  EXPECT_TRUE(text.set_cursor(25, 1));
  EXPECT_FALSE(text.set_cursor(26, 1));
}

// A line end on the last two rows scrolls every row but the last up by one
// (16 pixels, drawings included), blanks the row above the last and keeps the
// last: rows 1 to 24 of the text screen, rows 1 to 29 of the graphics screen.
TEST(Scrolling, EveryRowButTheLastMovesUpAndTheLastStays) {
  for (const ScreenMode mode : {ScreenMode::text, ScreenMode::graphics}) {
    const int last = mode == ScreenMode::text ? 25 : 30;
    for (const int from_row : {last - 1, last}) {
      SCOPED_TRACE(testing::Message()
                   << (mode == ScreenMode::text ? "text" : "graphics") << " screen, row " << from_row);
      Screen s;
      s.select(mode);
      // A mark of its own in every row: column 7 r, attribute 1 + r % 15.
      const auto mark_y = [](int row) { return (row - 1) * 16 + 5; };
      for (int r = 1; r <= last; ++r)
        s.picture().set_pixel(7 * r, mark_y(r), static_cast<std::uint8_t>(1 + r % 15));
      s.set_cursor(from_row, 1);
      s.print_text("", true);
      EXPECT_EQ(s.row(), last - 1);
      // After the scroll, row r's band holds row r + 1's mark at x = 7(r + 1), and its own old
      // mark at x = 7r is gone.
      for (int r = 1; r <= last - 2; ++r) {
        EXPECT_EQ(s.picture().pixel(7 * (r + 1), mark_y(r)), 1 + (r + 1) % 15)
            << "row " << r + 1 << " moved up";
        EXPECT_EQ(s.picture().pixel(7 * r, mark_y(r)), 0) << "row " << r << " moved away";
      }
      for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(s.picture().pixel(x, mark_y(last - 1)), 0) << x;
      EXPECT_EQ(s.picture().pixel(7 * last, mark_y(last)), 1 + last % 15) << "the last row kept";
    }
  }
}

// Reselecting the active graphics screen keeps pixels and colours. Switching to the other screen
// resets it: the text picture is 400 pixels high (25 rows of 16) and graphics is 480 (30 rows).
TEST(Screens, SelectingTheOtherScreenResetsItButTheActiveOneStays) {
  Screen s;
  s.select(ScreenMode::graphics);
  s.picture().set_palette(3, 0x123456);
  s.set_foreground(9);
  s.picture().set_pixel(5, 5, 7);
  s.select(ScreenMode::graphics);
  EXPECT_EQ(s.picture().pixel(5, 5), 7);
  EXPECT_EQ(s.foreground(), 9);
  s.select(ScreenMode::text);
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(s.picture().height(), 400);
  s.select(ScreenMode::graphics);
  EXPECT_EQ(s.picture().pixel(5, 5), 0);
  EXPECT_EQ(s.picture().palette(3), 0x00AAAAu);
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.picture().height(), 480);
}

// Clearing blanks the pixels and homes the cursor, but the world window and the changed palette
// entry survive.
TEST(Screens, ClearKeepsWindowAndPalette) {
  Screen s;
  s.select(ScreenMode::graphics);
  s.graphics_state().window = WorldWindow{2.5f, -2.4f, 0, 421};
  s.picture().set_palette(1, 0x080808);
  s.set_cursor(10, 10);
  s.picture().set_pixel(639, 479, 5);
  s.clear();
  EXPECT_TRUE(s.graphics_state().window.has_value());
  EXPECT_EQ(s.picture().palette(1), 0x080808u);
  EXPECT_EQ(s.picture().pixel(639, 479), 0);
  EXPECT_EQ(cursor_of(s), (Cursor{1, 1, false}));
}

// The text screen accepts foreground colours up to 31, the graphics screen up to 15; -1 is
// rejected.
TEST(Screens, ForegroundLimitsDependOnTheScreen) {
  Screen s;
  EXPECT_TRUE(s.set_foreground(31));
  EXPECT_FALSE(s.set_foreground(32));
  s.select(ScreenMode::graphics);
  EXPECT_TRUE(s.set_foreground(15));
  EXPECT_FALSE(s.set_foreground(16));
  EXPECT_FALSE(s.set_foreground(-1));
}

}  // namespace
}  // namespace platform
