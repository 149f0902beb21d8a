// Drawing on the graphics screen: the coordinate windows, segments with their
// style and clipping, boxes, command texts, ellipse arcs, plain and tiled
// fills, palette entries, capture and exclusive-or put, and the errors.
#include "platform/drawing/graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/values/errors.h"
#include "platform/headless/session.h"
#include "tests/fixture.h"

namespace platform::graphics {

// Lets gtest print a Pixel as "(x, y)" in failure messages. gtest finds it by argument-dependent
// lookup, so it has to stay in the Pixel's namespace.
void PrintTo(const Pixel& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using testing_support::kInf;
using testing_support::kNaN;

// The smallest box holding every lit pixel. The defaults are inverted: left and top sit past the
// far edges, and right and bottom sit at -1. The first pixel folded in therefore sets all four
// sides, and a blank picture compares equal to the default value.
struct Bounds {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  bool operator==(const Bounds&) const = default;
};
// Lets gtest print a Bounds as its column and row ranges in failure messages.
void PrintTo(const Bounds& b, std::ostream* os) {
  *os << "columns " << b.left << ".." << b.right << ", rows " << b.top << ".." << b.bottom;
}

class Graphics : public ::testing::Test {
 protected:
  // Each test starts in the graphics mode. Any error left pending is taken and thrown away, so
  // later checks of take_unsinked_error see only what the test itself raised.
  void SetUp() override {
    screen.select(ScreenMode::graphics);
    take_unsinked_error();
  }
  // The two windows the program uses.
  void window_up() { set_world_window(screen, {0, -24}, {255, 175}, false); }
  // With the y flag set and corners (0, 430) and (640, -50), user x 0..640 spans columns 0..639
  // and user y -50..430 spans rows 0..479. For example, y 200 gives 250 × 479 / 480 ≈ 249.48,
  // which is row 249.
  void window_down() { set_world_window(screen, {0, 430}, {640, -50}, true); }

  // Attribute of one pixel of the current picture. Zero is the blank colour, so any other value
  // counts as lit.
  int at(int x, int y) const { return screen.picture().pixel(x, y); }
  // Scans the whole kWidth × kHeight picture and collects each non-zero pixel as (column, row).
  // Tests compare these sets with expected shapes, so colours play no part here.
  std::set<std::pair<int, int>> lit() const {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (at(x, y) != 0) pixels.insert({x, y});
    return pixels;
  }
  // Folds lit() into its bounding box. On a blank picture the loop never runs and the inverted
  // default comes back.
  Bounds bounds() const {
    Bounds b;
    for (const auto& [x, y] : lit()) {
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
    return b;
  }
  // Lit columns of one row, in increasing order, for checking a row against an exact list.
  std::vector<int> lit_columns(int y) const {
    std::vector<int> columns;
    for (int x = 0; x < kWidth; ++x)
      if (at(x, y) != 0) columns.push_back(x);
    return columns;
  }
  // The cursor is kept in user coordinates, so its pixel depends on the window in force. This maps
  // it through the current window and gives nothing when it has no pixel, for example when a
  // coordinate is NaN.
  std::optional<Pixel> cursor_pixel() const {
    const GraphicsState& g = screen.graphics_state();
    return to_pixel(g, {g.cursor_x, g.cursor_y});
  }

  Screen screen;
};

// The rectangle outline with the corners (left, top) and (right, bottom).
std::set<std::pair<int, int>> outline(int left, int top, int right, int bottom) {
  // A set, so the four corners that both loops insert appear only once.
  std::set<std::pair<int, int>> pixels;
  for (int x = left; x <= right; ++x) pixels.insert({x, top}), pixels.insert({x, bottom});
  for (int y = top; y <= bottom; ++y) pixels.insert({left, y}), pixels.insert({right, y});
  return pixels;
}

// ---------------------------------------------------------------- coordinate window

TEST_F(Graphics, MapsThePointsOfBothWindows) {
  // window_up maps user x 0..255 onto columns 0..639 and user y -24..175 onto rows 479..0, so y
  // grows upward. For example, (0, 80) gives 95 × 479 / 199 ≈ 228.7, row 229, and x 256 lands at
  // 256 × 639 / 255 ≈ 641.5, column 642, just past the edge.
  struct Case {
    bool y_down;
    Point user;
    Pixel pixel;
  };
  const Case cases[] = {
      {false, {0, 80}, {0, 229}},     {false, {255, 175}, {639, 0}},  {false, {0, -24}, {0, 479}},
      {false, {10, 174}, {25, 2}},    {false, {239, -8}, {599, 440}}, {false, {256, 0}, {642, 421}},
      {true, {0, -50}, {0, 0}},       {true, {640, 430}, {639, 479}}, {true, {320, 200}, {320, 249}},
      {true, {170, 200}, {170, 249}}, {true, {469, 200}, {468, 249}}, {true, {169, 230}, {169, 279}},
      {true, {470, 230}, {469, 279}}, {true, {170, 0}, {170, 50}},
  };
  // In the downward window x scales by 639 / 640. So user 469 lands on 468.27 and becomes column
  // 468, while 170 lands on 169.73 and becomes column 170.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.y_down ? "y down " : "y up ") << c.user.x << ", " << c.user.y);
    c.y_down ? window_down() : window_up();
    EXPECT_EQ(to_pixel(screen.graphics_state(), c.user), c.pixel);
  }
}

TEST_F(Graphics, WithoutAWindowPointsRoundHalfToEven) {
  // With no window, user coordinates are pixels rounded half to even. So 2.5 goes to 2, 3.5 to 4,
  // -0.5 to 0, and 639.5 to 640, which is past the screen but still a pixel.
  const GraphicsState& g = screen.graphics_state();
  EXPECT_EQ(to_pixel(g, {2.5f, 3.5f}), (Pixel{2, 4}));
  EXPECT_EQ(to_pixel(g, {-0.5f, 10.49f}), (Pixel{0, 10}));
  EXPECT_EQ(to_pixel(g, {-1.5f, 639.5f}), (Pixel{-2, 640}));
}

TEST_F(Graphics, PointsWithoutAPixel) {
  // A point has no pixel when a coordinate is NaN, infinite, or outside the int range. -2147483648
  // is exactly the smallest int and is kept, as is 2e9.
  const GraphicsState& g = screen.graphics_state();
  EXPECT_FALSE(to_pixel(g, {kNaN, 0}));
  EXPECT_FALSE(to_pixel(g, {0, kInf}));
  EXPECT_FALSE(to_pixel(g, {3e9f, 0}));
  EXPECT_FALSE(to_pixel(g, {0, -3e9f}));
  EXPECT_EQ(to_pixel(g, {-2147483648.0f, 2e9f}), (Pixel{-2147483647 - 1, 2000000000}));
}

TEST_F(Graphics, CornersInEitherOrderGiveTheSameWindow) {
  // Swapped corners must store the same scales and offsets, so callers may pass either diagonal.
  window_down();
  const WorldWindow a = *screen.graphics_state().window;
  set_world_window(screen, {640, -50}, {0, 430}, true);
  const WorldWindow b = *screen.graphics_state().window;
  EXPECT_EQ(a.scale_x, b.scale_x);
  EXPECT_EQ(a.scale_y, b.scale_y);
  EXPECT_EQ(a.offset_x, b.offset_x);
  EXPECT_EQ(a.offset_y, b.offset_y);
}

TEST_F(Graphics, TheCursorKeepsItsPixelAcrossWindows) {
  // With no window the cursor starts at the screen centre. Setting a window converts the cursor so
  // that it stays on the same pixel, rather than keeping its user numbers.
  EXPECT_EQ(cursor_pixel(), (Pixel{320, 240}));
  window_up();
  EXPECT_EQ(cursor_pixel(), (Pixel{320, 240}));
  // A plotted point moves the cursor, and its pixel must then survive the change to the other
  // window as well.
  plot_point(screen, {100, 100});
  const Pixel there = *cursor_pixel();
  window_down();
  EXPECT_EQ(cursor_pixel(), there);
}

TEST_F(Graphics, AWindowOfNoWidthOrHeightIsRefused) {
  // A window whose corners share an x or a y has no width or height. It raises error 5, and the
  // previous window's scale and offset stay in force.
  window_up();
  const WorldWindow before = *screen.graphics_state().window;
  set_world_window(screen, {5, 0}, {5, 10}, false);
  EXPECT_EQ(take_unsinked_error(), 5);
  set_world_window(screen, {0, 7}, {10, 7}, true);
  EXPECT_EQ(take_unsinked_error(), 5);
  EXPECT_EQ(screen.graphics_state().window->scale_x, before.scale_x);
  EXPECT_EQ(screen.graphics_state().window->offset_y, before.offset_y);
}

// ---------------------------------------------------------------- segments and boxes

TEST_F(Graphics, DottedDiameterSetsTheOddColumnsOnly) {
  // Pattern 0x5555 begins with a clear bit, so the first pixel, column 170, stays dark and the set
  // bits fall on 171, 173, … 467. The segment covers columns 170..468, which is 299 pixels, so 149
  // of them are set.
  window_down();
  draw_line(screen, {170, 200}, {469, 200}, {.colour = 8, .pattern = 0x5555});
  std::vector<int> odd;
  for (int x = 171; x <= 467; x += 2) odd.push_back(x);
  ASSERT_EQ(odd.size(), 149u);
  EXPECT_EQ(lit_columns(249), odd);
  EXPECT_EQ(at(171, 249), 8);
  EXPECT_EQ(lit().size(), 149u) << "nothing off row 249";
  // The line's colour also becomes the drawing colour for later operations.
  EXPECT_EQ(screen.graphics_state().drawing_colour, 8);
}

TEST_F(Graphics, SolidDiameterCoversColumns170To468) {
  // The end points map to columns 170 and 468 (469 × 639 / 640 ≈ 468.27), and y 200 maps to row
  // 249, giving 299 pixels.
  window_down();
  draw_line(screen, {170, 200}, {469, 200}, {.colour = 14});
  EXPECT_EQ(bounds(), (Bounds{170, 249, 468, 249}));
  EXPECT_EQ(lit().size(), 299u);
}

TEST_F(Graphics, OffsetSegmentIsCutAtTheRightEdge) {
  // Drawing from (0, 120) by (256, 0) ends at user (256, 120). That is column 642 and row 55 × 479
  // / 199 ≈ 132.4, so row 132. The part past column 639 is clipped, leaving all 640 columns of row
  // 132.
  window_up();
  draw_line_by(screen, {0, 120}, {256, 0});
  EXPECT_EQ(bounds(), (Bounds{0, 132, 639, 132}));
  EXPECT_EQ(lit().size(), 640u);
  // draw_line_by stores its end point as the cursor in user units, not the clipped pixel.
  EXPECT_EQ(at(639, 132), 15) << "the foreground colour";
  EXPECT_EQ(screen.graphics_state().cursor_x, 256);
  EXPECT_EQ(screen.graphics_state().cursor_y, 120);
}

TEST_F(Graphics, SegmentsStepAlongTheLongerAxisAndRoundHalfAwayFromZero) {
  // Two columns per row: the row runs 10, 10.5, 11, 11.5, 12 and rounds up at
  // each half.
  draw_line(screen, {0, 10}, {4, 12});
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{0, 10}, {1, 11}, {2, 11}, {3, 12}, {4, 12}}));
  // The same drawn the other way starts from 12 and goes down.
  screen.clear();
  // Stepping from x 4 downward: row 11.5 at column 3 rounds away from zero to 12, and row 10.5 at
  // column 1 rounds to 11. That gives the same set as the forward segment.
  draw_line(screen, {4, 12}, {0, 10});
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{4, 12}, {3, 12}, {2, 11}, {1, 11}, {0, 10}}));
  // A diagonal steps by rows; a single point sets one pixel.
  screen.clear();
  draw_line(screen, {5, 5}, {8, 8});
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
  screen.clear();
  draw_line(screen, {30, 40}, {30, 40});
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{30, 40}}));
}

TEST_F(Graphics, ClippingKeepsTheStylePhaseAndRoundsTheCrossingHalfToEven) {
  struct Case {
    const char* name;
    Point from, to;
    std::uint16_t pattern;
    std::set<std::pair<int, int>> pixels;
  };
  // Every point of (-10, 5)–(5, -10) has x + y = -5, so none has both coordinates at 0 or above.
  // The vertical segment at x 700 lies past the right edge along its whole length.
  const Case cases[] = {
      // Only the first pixel of every 16 is set: column -3 + 16 = 13.
      {"phase after three columns", {-3, 10}, {20, 10}, 0x8000, {{13, 10}}},
      {"phase after four diagonal steps", {-4, -4}, {20, 20}, 0x8000, {{12, 12}}},
      // The segment crosses column 0 at row 2.5, which goes to 2.
      {"no point on the screen", {-10, 5}, {5, -10}, 0xFFFF, {}},
      {"both ends off the screen", {700, -20}, {700, 500}, 0xFFFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear();
    // Each case clears the screen first and compares the exact set. So a pixel at the wrong phase
    // shows up as an extra or a missing entry.
    draw_line(screen, c.from, c.to, {.pattern = c.pattern});
    EXPECT_EQ(lit(), c.pixels);
  }

  // A clipped segment is the segment from its crossing with the edge; these
  // cross column 0 at rows 2.5 and 3.5, which go to the even rows 2 and 4.
  const std::array<Point, 3> crossings[] = {{{{-10, 0}, {10, 5}, {0, 2}}}, {{{-10, 1}, {10, 6}, {0, 4}}}};
  for (const auto& [from, to, crossing] : crossings) {
    SCOPED_TRACE(crossing.y);
    screen.clear();
    // With the default solid style, only the rounded crossing and the stepping after it have to
    // agree with the clipper.
    draw_line(screen, crossing, to);
    const auto expected = lit();
    screen.clear();
    draw_line(screen, from, to);
    EXPECT_EQ(lit(), expected);
  }
}

TEST_F(Graphics, ASegmentAcrossTheWholeScreenFromFarAway) {
  // Ends at ±1e9 are far off the screen but within the int range, so they are pixels. The clipper
  // cuts the row down to columns 0..639.
  draw_line(screen, {-1e9f, 240}, {1e9f, 240}, {.colour = 2});
  EXPECT_EQ(bounds(), (Bounds{0, 240, 639, 240}));
  screen.clear();
  draw_line(screen, {-100000, -75000}, {100000, 75000});  // through (0, 0) at slope 3/4
  // The line is at row 3 exactly at column 4, and at 479.25 at column 639, which rounds to 479. So
  // the clipped part spans the screen corner to corner.
  EXPECT_EQ(at(0, 0), 15);
  EXPECT_EQ(at(4, 3), 15);
  EXPECT_EQ(bounds(), (Bounds{0, 0, 639, 479}));
}

TEST_F(Graphics, BoxesAndFilledBoxes) {
  // Corners given in either order give the same box. The outline is one pixel wide, and its
  // corners take the box's colour.
  draw_line(screen, {30, 40}, {10, 20}, {.colour = 4, .shape = LineShape::box});
  EXPECT_EQ(lit(), outline(10, 20, 30, 40));
  EXPECT_EQ(at(10, 20), 4);
  screen.clear();
  draw_line(screen, {10, 20}, {30, 40}, {.colour = 4, .shape = LineShape::filled_box});
  EXPECT_EQ(lit().size(), 21u * 21u);
  EXPECT_EQ(bounds(), (Bounds{10, 20, 30, 40}));
  screen.clear();
  // The filled box is clipped to columns 0..5 and rows 470..479, which is 6 × 10 pixels.
  draw_line(screen, {-50, 470}, {5, 900}, {.shape = LineShape::filled_box});
  EXPECT_EQ(bounds(), (Bounds{0, 470, 5, 479}));
  EXPECT_EQ(lit().size(), 6u * 10u);
}

TEST_F(Graphics, TheBoxOfTheResultsFrame) {
  // The corners map to (25, 2) and (599, 440): 239 × 639 / 255 ≈ 598.9, and y -8 gives 183 × 479 /
  // 199 ≈ 440.49, just under the half, so row 440.
  window_up();
  draw_line(screen, {10, 174}, {239, -8}, {.shape = LineShape::box});
  EXPECT_EQ(lit(), outline(25, 2, 599, 440));
}

TEST_F(Graphics, LinesFromTheCursorAndPoints) {
  // plot_point moves the cursor. draw_line_to starts there and paints over the plotted pixel in
  // its own colour 3.
  plot_point(screen, {5, 6});
  EXPECT_EQ(at(5, 6), 15);
  draw_line_to(screen, {9, 6}, {.colour = 3});
  EXPECT_EQ(lit_columns(6), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(at(6, 6), 3);
  EXPECT_EQ(at(5, 6), 3);
  plot_point(screen, {700, 6}, 9);  // off the screen: sets nothing but the cursor and colour
  EXPECT_EQ(lit_columns(6).size(), 5u);
  EXPECT_EQ(screen.graphics_state().cursor_x, 700);
  EXPECT_EQ(screen.graphics_state().drawing_colour, 9);
}

TEST_F(Graphics, CoordinatesWithoutAPixelDrawNothing) {
  // Each operation gets a coordinate that is NaN, infinite, or outside the int range, or gets a
  // radius of 1e30. Each must set no pixel, and none may raise an error.
  const std::function<void()> operations[] = {
      [&] {
        draw_line(screen, {kNaN, 10}, {20, 10});
      },
      [&] {
        draw_line(screen, {10, 10}, {kInf, 10});
      },
      [&] {
        draw_line(screen, {-3e9f, 10}, {20, 10});
      },
      [&] {
        draw_line(screen, {10, 10}, {20, kNaN}, {.shape = LineShape::filled_box});
      },
      [&] {
        draw_line_by(screen, {10, 10}, {-kInf, 0});
      },
      [&] {
        plot_point(screen, {kNaN, kNaN});
      },
      [&] {
        draw_ellipse_arc(screen, {kInf, 100}, 50);
      },
      [&] {
        draw_ellipse_arc(screen, {100, 100}, kInf);
      },
      [&] {
        draw_ellipse_arc(screen, {100, 100}, kNaN);
      },
      [&] {
        draw_ellipse_arc(screen, {100, 100}, 1e30f);
      },
      [&] {
        draw_ellipse_arc(screen, {3e9f, 100}, 5);
      },
      [&] {
        flood_fill(screen, {kNaN, 5}, 3, 15);
      },
      [&] {
        flood_fill_tiled(screen, {5, kInf}, "\x55", 15);
      },
      [&] { draw_commands(screen, "BM-3000000000,10 R4000000000"); },
  };
  for (std::size_t i = 0; i < std::size(operations); ++i) {
    operations[i]();
    EXPECT_TRUE(lit().empty()) << "operation " << i;
  }
  EXPECT_EQ(take_unsinked_error(), 0);

  // A window with a corner that is not a number maps nothing to a pixel.
  set_world_window(screen, {0, 0}, {kNaN, 10}, false);
  draw_line(screen, {1, 1}, {2, 2});
  // R5 moves relative to a cursor that has no pixel under this window, so nothing is drawn.
  draw_commands(screen, "R5");
  EXPECT_TRUE(lit().empty());
  draw_commands(screen, "BM10,10 R5");  // absolute moves are pixels
  // BM10,10 places the pen on pixel (10, 10) directly, so R5 sets columns 10..15 of row 10, which
  // is 6 pixels.
  EXPECT_EQ(lit().size(), 6u);
}

TEST_F(Graphics, CursorAndColourAreSetEvenWhenNothingIsDrawn) {
  // The end point with a NaN x is still stored as the cursor, and the colour is still taken,
  // though no pixel is drawn.
  draw_line(screen, {10, 10}, {kNaN, 3}, {.colour = 6});
  EXPECT_TRUE(std::isnan(screen.graphics_state().cursor_x));
  EXPECT_EQ(screen.graphics_state().cursor_y, 3);
  EXPECT_EQ(screen.graphics_state().drawing_colour, 6);
  draw_line_to(screen, {20, 20});  // from a cursor without a pixel
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(screen.graphics_state().cursor_x, 20);
}

// ---------------------------------------------------------------- command texts

TEST_F(Graphics, TheFrameTextsDrawTheSameRectangleInEveryWindow) {
  // Each text opens with a blank absolute move, and its relative letters step in pixels. So the
  // rectangle lands on the same pixels whatever window is in force.
  struct Case {
    const char* text;
    int left, top, right, bottom;
    Pixel pen;
  };
  const Case cases[] = {
      {"B m16,16 c10 Nr475 d320 r475 u320", 16, 16, 491, 336, {491, 16}},
      {"B  m100,10 c 10 nr 430 d 170 r430 u170  ", 100, 10, 530, 180, {530, 10}},
      {"B m100,275 c10 Nr430 d170 r430 u170", 100, 275, 530, 445, {530, 275}},
  };
  for (const Case& c : cases) {
    // Selecting text and then graphics again gives each pass a blank picture, which the exact
    // outline comparison needs.
    for (int window = 0; window < 3; ++window) {
      SCOPED_TRACE(testing::Message() << c.text << " window " << window);
      screen.select(ScreenMode::text);
      screen.select(ScreenMode::graphics);
      if (window == 1) window_up();
      if (window == 2) window_down();
      // Tracing the first text: "B m16,16" moves without drawing, and c10 sets the colour. "N
      // r475" draws to column 491 and comes back. Then d320, r475 and u320 draw the other three
      // sides, leaving the pen at (491, 16). The second text shows blanks and lower case are
      // accepted between items.
      draw_commands(screen, c.text);
      EXPECT_EQ(take_unsinked_error(), 0);
      EXPECT_EQ(lit(), outline(c.left, c.top, c.right, c.bottom));
      EXPECT_EQ(at(c.left, c.top), 10);
      EXPECT_EQ(screen.graphics_state().drawing_colour, 10);
      EXPECT_EQ(screen.foreground(), 15) << "C sets the drawing colour only";
      EXPECT_EQ(cursor_pixel(), c.pen);
    }
  }
}

TEST_F(Graphics, TheArrowAndTheLambdaGlyph) {
  // Traced: BM to (35, 178); E2 to (37, 176); L4 to (33, 176); F2 back to (35, 178); U18 to (35,
  // 160); G2 to (33, 162); R4 to (37, 162); H1 to (36, 161), where the pen stays. The extremes
  // give columns 33..37 and rows 160..178.
  draw_commands(screen, "c14 BM 35,178  E2 L4 F2 U18 G2 R4 H1");
  EXPECT_EQ(bounds(), (Bounds{33, 160, 37, 178}));
  EXPECT_EQ(at(35, 170), 14);
  EXPECT_EQ(cursor_pixel(), (Pixel{36, 161}));

  screen.clear();
  // The c14 after the first move replaces this drawing colour before any pixel is set, so (100,
  // 100) comes out 14. The bd1, br2 and br6 moves draw nothing, which splits the glyph into
  // separate strokes.
  screen.graphics_state().drawing_colour = 3;
  draw_commands(screen, "BM 100,100c14 r1 d1 l2 bd1 br2 r1 d3 l1 g3 d1 br6 r1 u1 l1 u2 g1 u3 h2 d1");
  const auto pixels = lit();
  EXPECT_EQ(pixels.size(), 26u);
  EXPECT_EQ(bounds(), (Bounds{98, 100, 105, 109}));
  for (const auto& p : {std::pair{100, 100},
                        {101, 100},
                        {99, 101},
                        {100, 101},
                        {101, 101},
                        {101, 102},
                        {98, 108},
                        {98, 109},
                        {104, 109},
                        {105, 109},
                        {105, 108}})
    EXPECT_TRUE(pixels.count(p)) << p.first << ", " << p.second;
  EXPECT_EQ(at(100, 100), 14);
}

TEST_F(Graphics, CommandTextMoves) {
  struct Case {
    const char* name;
    const char* text;
    std::set<std::pair<int, int>> pixels;
    Pixel pen;
  };
  // "U;L": a letter with no number moves one unit, and a semicolon separates items. "BC5M10,10":
  // the B stays pending across C and applies to the M. A leading + on x makes M relative, while a
  // sign on y alone leaves it absolute. "BM10.5,10 R1": the pen keeps 10.5, R1 takes it to 11.5,
  // and the ends round half to even to columns 10 and 12.
  const Case cases[] = {
      {"pen starts at the cursor", "R2", {{320, 240}, {321, 240}, {322, 240}}, {322, 240}},
      {"one unit without a number", "U;L", {{320, 240}, {320, 239}, {319, 239}}, {319, 239}},
      {"letters in either case", "bm10,10r1D1", {{10, 10}, {11, 10}, {11, 11}}, {11, 11}},
      {"N comes back", "BM10,10 NR2 ND1", {{10, 10}, {11, 10}, {12, 10}, {10, 11}}, {10, 10}},
      {"B lasts across C", "BC5M10,10", {}, {10, 10}},
      {"relative M", "BM10,10 M+2,-1", {{10, 10}, {11, 10}, {12, 9}}, {12, 9}},
      {"absolute M with a negative y", "BM10,10 BM12,-1 M12,1", {{12, 0}, {12, 1}}, {12, 1}},
      {"negative count turns round", "BM10,10 R-2", {{8, 10}, {9, 10}, {10, 10}}, {8, 10}},
      {"blanks inside numbers", "BM 1 0 , 1 0 R 1", {{10, 10}, {11, 10}}, {11, 10}},
      {"fractions round half to even", "BM10.5,10 R1", {{10, 10}, {11, 10}, {12, 10}}, {12, 10}},
      {"points without a whole part", "BM10,10 R.5 R1.5", {{10, 10}, {11, 10}, {12, 10}}, {12, 10}},
      {"diagonals", "BM10,10 E1 F1 G1 H1", {{10, 10}, {11, 9}, {12, 10}, {11, 11}}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting text and then graphics again gives each case a blank picture.
    screen.select(ScreenMode::text);
    screen.select(ScreenMode::graphics);
    draw_commands(screen, c.text);
    EXPECT_EQ(take_unsinked_error(), 0);
    EXPECT_EQ(lit(), c.pixels);
    EXPECT_EQ(cursor_pixel(), c.pen);
  }
}

TEST_F(Graphics, CommandTextStartsInTheDrawingColourAndTheCursorsPixel) {
  window_down();
  draw_line(screen, {0, -50}, {100, -50}, {.colour = 9});  // cursor at (100, -50): pixel (100, 0)
  screen.clear();
  screen.graphics_state().cursor_x = 100;
  screen.graphics_state().cursor_y = -50;
  // D2 starts from the cursor's pixel, not the screen centre. It draws in the colour left by the
  // earlier line, not the foreground.
  draw_commands(screen, "D2");
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{100, 0}, {100, 1}, {100, 2}}));
  EXPECT_EQ(at(100, 1), 9);
}

TEST_F(Graphics, BadCommandTextsRaiseError5AfterWhatCameBefore) {
  // Each text first draws columns 10..15 of row 10 and then breaks. The breaks are an unknown
  // letter, a missing comma, a sign or a point with no digits, a fractional or missing colour, an
  // empty M part, a number with no letter, and P. What came before the break stays drawn, nothing
  // after it is drawn, and error 5 is raised.
  const char* texts[] = {"BM10,10 R5 X R5", "BM10,10 R5 M20 20", "BM10,10 R5 U+",  "BM10,10 R5 D-",
                         "BM10,10 R5 C1.5", "BM10,10 R5 C",      "BM10,10 R5 M,5", "BM10,10 R5 M5,",
                         "BM10,10 R5 R.",   "BM10,10 R5 C+",     "BM10,10 R5;7",   "BM10,10 R5 P1,2"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    screen.select(ScreenMode::text);
    screen.select(ScreenMode::graphics);
    draw_commands(screen, text);
    EXPECT_EQ(take_unsinked_error(), 5);
    EXPECT_EQ(lit_columns(10), (std::vector<int>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(lit().size(), 6u);
  }
}

// ---------------------------------------------------------------- ellipses and arcs

TEST_F(Graphics, TheMirrorFaceEllipse) {
  window_down();
  // The test expects columns 320 ± 150 around the centre pixel (320, 249), and rows 249 ± 75,
  // since the aspect halves the vertical reach. The cursor ends on the centre.
  draw_ellipse_arc(screen, {320, 200}, 150, {.aspect = 0.5f});
  EXPECT_EQ(bounds(), (Bounds{170, 174, 470, 324}));
  EXPECT_EQ(lit_columns(249), (std::vector<int>{170, 470}));
  EXPECT_EQ(at(320, 174), 15);
  EXPECT_EQ(at(320, 324), 15);
  EXPECT_EQ(screen.graphics_state().cursor_x, 320);
  EXPECT_EQ(screen.graphics_state().cursor_y, 200);
}

TEST_F(Graphics, TheLowerRimHalfEllipse) {
  window_down();
  // Start 3.141 is just under pi and the end is 2 pi, so the arc runs from the left end, through
  // the bottom, to the right end. Centre y 230 maps to row 279, the top of the bounds, and 279 +
  // 75 gives the bottom row 354.
  draw_ellipse_arc(
      screen, {320, 230}, 150,
      {.colour = 12, .start = 3.141f, .end = static_cast<float>(2 * std::numbers::pi), .aspect = 0.5f});
  EXPECT_EQ(take_unsinked_error(), 0);
  EXPECT_EQ(bounds(), (Bounds{170, 279, 470, 354}));
  EXPECT_EQ(lit_columns(279), (std::vector<int>{170, 470}));
  EXPECT_EQ(screen.graphics_state().drawing_colour, 12);
}

TEST_F(Graphics, TwoArcsMakeTheWholeCircle) {
  // With no aspect given, the circle reaches 150 pixels in every direction from (320, 200).
  draw_ellipse_arc(screen, {320, 200}, 150);
  const auto circle = lit();
  EXPECT_EQ(bounds(), (Bounds{170, 50, 470, 350}));

  screen.clear();
  // The first arc is a thin slice starting at angle 0, the rightmost point (470, 200). The second
  // runs from 0.34 round to 0, since an end below the start wraps past 2 pi. Together they must
  // give exactly the full circle's pixels.
  draw_ellipse_arc(screen, {320, 200}, 150, {.colour = 8, .start = 0.0f, .end = 0.34f});
  const auto first = lit();
  EXPECT_LT(first.size(), circle.size() / 10);
  EXPECT_EQ(at(470, 200), 8);
  draw_ellipse_arc(screen, {320, 200}, 150, {.start = 0.34f, .end = 0.0f});
  EXPECT_EQ(lit(), circle);
  EXPECT_EQ(at(470, 200), 15) << "the second arc runs through angle 0";
  EXPECT_EQ(at(320, 50), 15);
}

TEST_F(Graphics, ArcAnglesRunCounterClockwiseOnTheScreen) {
  // A quarter from 0 to pi/2 lies up and to the right of the centre whatever
  // the window's y direction.
  for (int window = 0; window < 2; ++window) {
    SCOPED_TRACE(window);
    screen.clear();
    if (window == 1) window_up();
    const Point centre = window == 0 ? Point{320, 240} : Point{127.5f, 75.5f};
    // Angles are taken on the screen, so a window that flips the y direction does not mirror the
    // arc. Both checks put the arc right of and above the centre pixel.
    draw_ellipse_arc(screen, centre, window == 0 ? 100.0f : 40.0f, {.start = 0.1f, .end = 1.4f});
    const Pixel c = *to_pixel(screen.graphics_state(), centre);
    const Bounds b = bounds();
    EXPECT_GT(b.left, c.x);
    EXPECT_LT(b.bottom, c.y);
  }
}

TEST_F(Graphics, AnArcAngleAbove2PiIsRefused) {
  // -6.3 is just past -2 pi. A refused arc must not take its colour 2, so the drawing colour stays
  // 4, and nothing is drawn.
  screen.graphics_state().drawing_colour = 4;
  draw_ellipse_arc(screen, {320, 240}, 50, {.colour = 2, .start = 7.0f});
  EXPECT_EQ(take_unsinked_error(), 5);
  draw_ellipse_arc(screen, {320, 240}, 50, {.end = -6.3f});
  EXPECT_EQ(take_unsinked_error(), 5);
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(screen.graphics_state().cursor_x, 320);
  EXPECT_EQ(screen.graphics_state().drawing_colour, 4);
}

TEST_F(Graphics, ANegativeAngleAddsARadiusLine) {
  // A negative start, even one as small as -0.0001, adds a line from the centre out to the arc's
  // start near angle 0. (345, 240) is halfway along that radius. The positive end adds no line, so
  // the pixel above the centre stays blank.
  draw_ellipse_arc(screen, {320, 240}, 50, {.start = -0.0001f, .end = 1.0f});
  EXPECT_EQ(take_unsinked_error(), 0);
  EXPECT_EQ(at(320, 240), 15);
  EXPECT_EQ(at(345, 240), 15);
  EXPECT_EQ(at(320, 239), 0);
}

// Arcs far larger than the screen are drawn as any other; those whose outline
// passes the screen by set nothing, and come back at once.
TEST_F(Graphics, ArcsFarLargerThanTheScreen) {
  // The centre lies 2e8 to the left and the radius is 2e8, so the circle's right end touches
  // column 320. At that size the curve is straight over all 480 rows, giving a whole column.
  draw_ellipse_arc(screen, {320 - 2e8f, 240}, 2e8f);
  std::set<std::pair<int, int>> column;
  for (int y = 0; y < kHeight; ++y) column.insert({320, y});
  EXPECT_EQ(lit(), column) << "the right end of the circle, straight down column 320";
  screen.clear();
  draw_ellipse_arc(screen, {320, 240}, 2e9f);                       // the screen well inside
  draw_ellipse_arc(screen, {-2e9f, 240}, 1e9f);                     // far to the left
  draw_ellipse_arc(screen, {320, -1e9f}, 3e8f, {.aspect = 1e-6f});  // far above, flat
  EXPECT_TRUE(lit().empty());
}

TEST_F(Graphics, ATinyCircleIsOnePixelOrFour) {
  // Radius 0.1 rounds every arc point onto the centre. Radius 1 gives the four neighbours and no
  // diagonal pixels.
  draw_ellipse_arc(screen, {100, 100}, 0.1f);
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{100, 100}}));
  screen.clear();
  draw_ellipse_arc(screen, {100, 100}, 1);
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{101, 100}, {99, 100}, {100, 99}, {100, 101}}));
}

// ---------------------------------------------------------------- fills

TEST_F(Graphics, AFillOfTheEmptyScreenPaintsEveryPixel) {
  // Fill colour 3 with border 15. A blank screen holds no border, so the fill reaches every pixel,
  // and its colour becomes the drawing colour.
  flood_fill(screen, {320, 240}, 3, 15);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(at(x, y), 3) << x << ", " << y;
  EXPECT_EQ(screen.graphics_state().drawing_colour, 3);
}

TEST_F(Graphics, AFillStopsAtTheBorderAndRepaintsEverythingElse) {
  // Only colour 15 stops the fill, so the inner box in colour 6 is repainted. The colour-6 segment
  // along row 0 lies outside the outline, so no fill path reaches it.
  draw_line(screen, {100, 100}, {200, 150}, {.shape = LineShape::box});
  draw_line(screen, {120, 110}, {180, 140}, {.colour = 6, .shape = LineShape::filled_box});
  draw_line(screen, {0, 0}, {50, 0}, {.colour = 6});
  flood_fill(screen, {150, 125}, 12, 15);
  flood_fill(screen, {101, 101}, 12, 15);  // the fill's own colour is passed through
  for (int y = 101; y < 150; ++y)
    for (int x = 101; x < 200; ++x) ASSERT_EQ(at(x, y), 12) << x << ", " << y;
  EXPECT_EQ(at(100, 100), 15);
  EXPECT_EQ(at(200, 125), 15);
  EXPECT_EQ(at(30, 0), 6) << "outside untouched";
  // The cursor takes the start point of the last fill.
  EXPECT_EQ(screen.graphics_state().cursor_x, 101);

  // The snapshot compares the whole picture, so the two starts below must change no pixel at all.
  const auto before = screen.snapshot();
  flood_fill(screen, {100, 120}, 4, 15);  // on the border
  EXPECT_EQ(screen.snapshot(), before);
  flood_fill(screen, {-1, 120}, 4, 15);  // off the screen
  EXPECT_EQ(screen.snapshot(), before);
}

TEST_F(Graphics, BorderAndFillAreTakenToFourBits) {
  draw_line(screen, {0, 10}, {639, 10}, {.colour = 31});  // attribute 15
  flood_fill(screen, {5, 5}, 18, 47);                     // fill 2, border 15
  // Row 0, above the line, gets fill colour 2. The line stays 15, and row 11 beyond it is never
  // reached.
  EXPECT_EQ(at(5, 0), 2);
  EXPECT_EQ(at(5, 10), 15);
  EXPECT_EQ(at(5, 11), 0);
}

// The pattern of a tile anchored at pixel (0, 0) inside an outlined region.
void expect_checkerboard(const Screen& s, int left, int top, int right, int bottom, int colour,
                         bool even_first) {
  // A pixel is on when the evenness of x + y matches even_first. Every other pixel of the region
  // must be 0, so a stray colour fails at once.
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool on = ((x + y) % 2 == 0) == even_first;
      ASSERT_EQ(s.picture().pixel(x, y), on ? colour : 0) << x << ", " << y;
    }
  }
}

TEST_F(Graphics, TheTwoTilesGiveTheirCheckerboards) {
  // The tiles are built with explicit lengths so that their zero bytes are kept.
  const std::string side_tile("\x55\x55\x55\x00\xAA\xAA\xAA\x00", 8);
  const std::string face_tile("\x00\x00\x00\xAA\x00\x00\x00\x55", 8);
  draw_line(screen, {101, 101}, {201, 151}, {.shape = LineShape::box});
  draw_line(screen, {301, 101}, {401, 151}, {.shape = LineShape::box});
  draw_line(screen, {0, 0}, {10, 0}, {.colour = 1});
  // The tiled fills take their colours from the tile, so this drawing colour 5 must come through
  // both of them unchanged.
  screen.graphics_state().drawing_colour = 5;
  flood_fill_tiled(screen, {150, 120}, side_tile, 15);
  flood_fill_tiled(screen, {350, 120}, face_tile, 15);
  EXPECT_EQ(take_unsinked_error(), 0);
  // 7 at odd columns of even rows and even columns of odd rows.
  expect_checkerboard(screen, 102, 102, 200, 150, 7, false);
  // 8 at even columns of even rows and odd columns of odd rows.
  expect_checkerboard(screen, 302, 102, 400, 150, 8, true);
  EXPECT_EQ(at(101, 101), 15);
  EXPECT_EQ(at(5, 0), 1);
  EXPECT_EQ(at(250, 120), 0);
  EXPECT_EQ(screen.graphics_state().drawing_colour, 5) << "a tiled fill keeps the drawing colour";
  // The cursor ends on the second fill's start point.
  EXPECT_EQ(screen.graphics_state().cursor_x, 350);
}

TEST_F(Graphics, ATiledFillOnlyCountsAVerticalNeighbourInItsOwnColour) {
  const std::string ones("\xFF", 1);  // every pixel attribute 1; missing planes count as 0
  // Two chambers, joined through a gap in a wall that already holds colour 1.
  draw_line(screen, {10, 10}, {30, 30}, {.shape = LineShape::box});
  // A wall along row 20 and another along column 20 split the inside of the box into an upper left
  // part, an upper right part and a lower part. The two points plotted in colour 1 are the gaps.
  draw_line(screen, {11, 20}, {29, 20});
  draw_line(screen, {20, 11}, {20, 19});
  plot_point(screen, {15, 20}, 1);  // gap below the upper left chamber
  plot_point(screen, {20, 15}, 1);  // gap between the two upper chambers
  flood_fill_tiled(screen, {12, 12}, ones, 15);
  EXPECT_EQ(at(25, 15), 1) << "reached sideways through the gap: spreads";
  EXPECT_EQ(at(15, 25), 0) << "reached from above: only visited";
  EXPECT_EQ(at(12, 12), 1);

  // A start pixel already in its own colour other than 0: nothing happens.
  screen.clear();
  plot_point(screen, {50, 50}, 1);
  flood_fill_tiled(screen, {50, 50}, ones, 15);
  EXPECT_EQ(lit().size(), 1u);
  // One already in a tile colour of 0 is filled.
  flood_fill_tiled(screen, {50, 52}, std::string("\x00\x00\x00\x00\xFF", 5), 15);
  EXPECT_EQ(at(0, 1), 1);
  EXPECT_EQ(at(0, 0), 0);
}

TEST_F(Graphics, TilesOfNoOrTooManyBytesAreRefused) {
  // An empty tile and one of 257 bytes both raise error 5 and draw nothing. 256 bytes, 64 rows of
  // four, are accepted.
  flood_fill_tiled(screen, {5, 5}, "", 15);
  EXPECT_EQ(take_unsinked_error(), 5);
  flood_fill_tiled(screen, {5, 5}, std::string(257, '\x11'), 15);
  EXPECT_EQ(take_unsinked_error(), 5);
  EXPECT_TRUE(lit().empty());
  std::string planes_0;
  for (int row = 0; row < 64; ++row) planes_0 += std::string("\x11\0\0\0", 4);
  flood_fill_tiled(screen, {5, 5}, planes_0, 15);
  EXPECT_EQ(take_unsinked_error(), 0);
  EXPECT_EQ(at(3, 0), 1);
}

// ---------------------------------------------------------------- palette

TEST_F(Graphics, PaletteEntriesFromSixBitComponents) {
  struct Case {
    // The value packs three six-bit components. Its lowest byte becomes the highest byte of the
    // Rgb, and each component c becomes 256 × c / 63. For example, 2322 = 0x000912 has components
    // 18 and 9, giving 73 = 0x49 and 36 = 0x24, so 0x492400.
    std::int64_t attribute, value;
    Rgb colour;
  };
  const Case cases[] = {
      {1, 131586, 0x080808},    {13, 2322, 0x492400},    {0, 0, 0x000000},
      {15, 0x3F3F3F, 0xFFFFFF}, {7, 0x3F0000, 0x0000FF},
  };
  for (const Case& c : cases) {
    set_palette_entry(screen, c.attribute, c.value);
    EXPECT_EQ(take_unsinked_error(), 0);
    EXPECT_EQ(screen.picture().palette(static_cast<int>(c.attribute)), c.colour) << c.value;
  }
  // 256 × 63 / 63 would be 256, which does not fit a byte, so 63 must give 255 instead.
  for (int c = 0; c < 63; ++c) EXPECT_EQ(palette_level(c), 256 * c / 63) << c;
  EXPECT_EQ(palette_level(63), 255);
}

TEST_F(Graphics, PaletteArgumentsOutOfRangeAreRefused) {
  // Attributes run 0..15 and each component byte runs 0..63. A 64 in any of the three bytes, any
  // bit from 1 << 24 upward, or a negative value raises error 5.
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {16, 0}, {-1, 0}, {2, 64}, {2, 64 << 8}, {2, 64 << 16}, {2, 1 << 24}, {2, -1},
  };
  for (const auto& [attribute, value] : cases) {
    set_palette_entry(screen, attribute, value);
    EXPECT_EQ(take_unsinked_error(), 5) << attribute << " " << value;
  }
  // Refused entries leave all sixteen palette entries at their defaults.
  for (int a = 0; a < 16; ++a) EXPECT_EQ(screen.picture().palette(a), default_palette()[a]);
}

// ---------------------------------------------------------------- capture and put

TEST_F(Graphics, CaptureFormatPlanesAndBitOrder) {
  // The capture stores each row as four planes with one bit per pixel, the first pixel in the top
  // bit. These points put known attributes at known bit positions.
  plot_point(screen, {0, 0}, 1);
  plot_point(screen, {1, 0}, 2);
  plot_point(screen, {8, 0}, 8);
  plot_point(screen, {0, 1}, 15);
  plot_point(screen, {7, 1}, 5);
  // capture_size(9, 2) is 4 header bytes plus 2 rows × 4 planes × 2 bytes, because 9 pixels need
  // two bytes per plane. That makes 20, and one guard byte 0xEE follows, which must stay.
  std::vector<std::uint8_t> buffer(capture_size(9, 2) + 1, 0xEE);
  ASSERT_EQ(buffer.size(), 4u + 2 * 4 * 2 + 1);
  // The corners are given bottom right first and the capture orders them itself. The span of 37
  // bytes is only a limit, not the size written.
  capture_rectangle(screen, {8, 1}, {0, 0}, buffer_span(buffer.data(), 37));
  EXPECT_EQ(take_unsinked_error(), 0);
  // Row 1 traced: attribute 15 at column 0 sets the top bit in all four planes. Attribute 5 at
  // column 7 adds the low bit in planes 0 and 2, giving 0x81 there and 0x80 in planes 1 and 3.
  const std::vector<std::uint8_t> expected = {
      9,    0,    2,    0,                             // width, height
      0x80, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x80,  // row 0, planes 0-3
      0x81, 0x00, 0x80, 0x00, 0x81, 0x00, 0x80, 0x00,  // row 1
      0xEE};
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(screen.graphics_state().cursor_x, 0) << "the second corner";
  EXPECT_EQ(screen.graphics_state().cursor_y, 0);
}

TEST_F(Graphics, TheCouderPictureIsCapturedAndPutBackByExclusiveOr) {
  // (x × 7 + y × 3) % 16 takes all sixteen attributes over the 301 × 301 square, so the put must
  // restore every plane.
  for (int y = 50; y <= 350; ++y)
    for (int x = 170; x <= 470; ++x)
      screen.picture().set_pixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
  const auto drawn = screen.snapshot();
  // 11,439 four-byte words, as the program keeps it, and one word more.
  std::vector<std::uint32_t> words(11439 + 1, 0xA5A5A5A5);
  // 301 pixels need 38 bytes per plane row, so 4 + 301 × 4 × 38 = 45,756 bytes, which is 11,439
  // words. The header holds 301 as the little-endian pair 45, 1 for both width and height.
  ASSERT_EQ(capture_size(301, 301), 45756u);
  capture_rectangle(screen, {170, 50}, {470, 350}, buffer_span(words.data(), 45756));
  EXPECT_EQ(take_unsinked_error(), 0);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{45, 1, 45, 1}));
  EXPECT_EQ(words.back(), 0xA5A5A5A5u) << "nothing written past 45,756 bytes";

  // After reselecting the mode the picture is blank. The put at user (170, 0) lands on pixel (170,
  // 50) in the downward window (50 × 479 / 480 ≈ 49.9), where the square was taken.
  screen.select(ScreenMode::text);
  screen.select(ScreenMode::graphics);
  window_down();
  const auto cursor = std::pair{screen.graphics_state().cursor_x, screen.graphics_state().cursor_y};
  draw_captured(screen, {170, 0}, buffer_span(words.data(), 45756));
  EXPECT_EQ(take_unsinked_error(), 0);
  EXPECT_EQ(screen.snapshot(), drawn);
  EXPECT_EQ(cursor, (std::pair{screen.graphics_state().cursor_x, screen.graphics_state().cursor_y}));
  // A second exclusive-or put of the same data cancels the first and leaves the screen blank.
  draw_captured(screen, {170, 0}, buffer_span(words.data(), 45756));
  EXPECT_TRUE(lit().empty());
}

TEST_F(Graphics, CaptureAndPutRefuseWhatDoesNotFit) {
  // capture_size(10, 10) is 4 + 10 × 4 × 2 = 84 bytes.
  plot_point(screen, {5, 5}, 3);
  const auto before = screen.snapshot();
  std::vector<std::uint8_t> buffer(capture_size(10, 10), 0xEE);
  const auto untouched = buffer;
  // Three refusals follow: a span one byte short, a rectangle reaching column 644, and a NaN
  // corner. None may write the buffer or move the cursor away from the plotted (5, 5).
  capture_rectangle(screen, {0, 0}, {9, 9},
                    buffer_span(buffer.data(), static_cast<std::int64_t>(buffer.size()) - 1));
  EXPECT_EQ(take_unsinked_error(), 5);
  capture_rectangle(screen, {635, 0}, {644, 9}, buffer_span(buffer.data(), 1000));
  EXPECT_EQ(take_unsinked_error(), 5);
  capture_rectangle(screen, {kNaN, 0}, {9, 9}, buffer_span(buffer.data(), 1000));
  EXPECT_EQ(take_unsinked_error(), 5);
  EXPECT_EQ(buffer, untouched);
  EXPECT_EQ(screen.graphics_state().cursor_x, 5) << "a refused capture moves no cursor";

  capture_rectangle(screen, {0, 0}, {9, 9},
                    buffer_span(buffer.data(), static_cast<std::int64_t>(buffer.size())));
  ASSERT_EQ(take_unsinked_error(), 0);
  // These puts run past column 639 or row 479, start at column -1, or pass a span shorter than the
  // header or one byte short of the 84 the header needs. The last has an infinite point. Each
  // raises error 5 and leaves the picture alone.
  const struct {
    Point at;
    std::int64_t bytes;
  } puts[] = {{{631, 0}, 1000}, {{0, 471}, 1000}, {{-1, 0}, 1000},
              {{0, 0}, 3},      {{0, 0}, 83},     {{kInf, 0}, 1000}};
  for (const auto& p : puts) {
    draw_captured(screen, p.at, buffer_span(buffer.data(), p.bytes));
    EXPECT_EQ(take_unsinked_error(), 5) << p.at.x << ", " << p.at.y << " " << p.bytes;
  }
  EXPECT_EQ(screen.snapshot(), before);
  // (630, 470) fits exactly, covering columns 630..639 and rows 470..479. Capture pixel (5, 5),
  // attribute 3, lands on (635, 475), exclusive-or with 0.
  draw_captured(screen, {630, 470}, buffer_span(buffer.data(), 84));
  EXPECT_EQ(take_unsinked_error(), 0);
  EXPECT_EQ(at(635, 475), 3);
}

// ---------------------------------------------------------------- text screen

TEST(GraphicsOnTheTextScreen, EveryOperationRaisesError5AndDoesNothing) {
  // A fresh Screen starts in the text mode. Every operation must raise error 5 and change nothing:
  // the picture, the palette, the window, the cursor and the buffer are all checked afterwards.
  Screen screen;
  take_unsinked_error();
  std::vector<std::uint8_t> buffer(100, 0);
  // Header bytes 0 and 2 describe a 1 × 1 capture, so the put has a well-formed picture to place.
  buffer[0] = buffer[2] = 1;
  const std::function<void()> operations[] = {
      [&] {
        set_world_window(screen, {0, 0}, {10, 10}, false);
      },
      [&] {
        plot_point(screen, {5, 5});
      },
      [&] {
        draw_line(screen, {0, 0}, {10, 10});
      },
      [&] {
        draw_line_to(screen, {10, 10});
      },
      [&] {
        draw_line_by(screen, {0, 0}, {10, 10});
      },
      [&] { draw_commands(screen, "BM5,5 R5"); },
      [&] {
        draw_ellipse_arc(screen, {50, 50}, 10);
      },
      [&] {
        flood_fill(screen, {5, 5}, 3, 15);
      },
      [&] {
        flood_fill_tiled(screen, {5, 5}, "\x11", 15);
      },
      [&] { set_palette_entry(screen, 1, 0); },
      [&] {
        capture_rectangle(screen, {0, 0}, {1, 1}, buffer_span(buffer.data(), 100));
      },
      [&] {
        draw_captured(screen, {0, 0}, buffer_span(buffer.data(), 100));
      },
  };
  const auto pixels = screen.snapshot();
  for (std::size_t i = 0; i < std::size(operations); ++i) {
    operations[i]();
    EXPECT_EQ(take_unsinked_error(), 5) << "operation " << i;
  }
  EXPECT_EQ(screen.snapshot(), pixels);
  EXPECT_EQ(screen.picture().palette(1), default_palette()[1]);
  EXPECT_FALSE(screen.graphics_state().window);
  EXPECT_EQ(screen.graphics_state().cursor_x, 320);
  EXPECT_EQ(buffer[1], 0);
}

// ---------------------------------------------------------------- the statements

TEST(DrawingStatements, AFailingDrawingShowsTheBoxBeforeTheNextStatement) {
  // Error 5 comes midway through the text, so R5 is drawn and the rest is not. The box appears
  // before the next statement, whose line along row 20 shows only once the box is answered.
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.draw_commands("BM10,10 R5 X R5");
    rt.draw_line({0, 20}, {9, 20});
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  ASSERT_TRUE(session.box());
  EXPECT_EQ(session.box()->title, "Unhandled Error #5");
  EXPECT_EQ(session.pixel(15, 10), 15);
  EXPECT_EQ(session.pixel(16, 10), 0);
  EXPECT_EQ(session.pixel(0, 20), 0);
  // Answering true lets the program go on to the next statement.
  session.answer(true);
  ASSERT_TRUE(session.wait_idle());
  EXPECT_EQ(session.pixel(0, 20), 15);
}

TEST(DrawingStatements, NothingIsDrawnWhileAnErrorIsPending) {
  // A 1 × 1 header with one set bit in plane 0, so a put would change a pixel if it ran.
  std::vector<std::uint8_t> buffer(100, 0);
  buffer[0] = buffer[2] = 1;
  buffer[4] = 0x80;
  const std::function<void(Runtime&)> statements[] = {
      [](Runtime& rt) { rt.set_world_window(0, 0, 0, 0, false); },
      [](Runtime& rt) {
        rt.plot_point({1, 1});
      },
      [](Runtime& rt) {
        rt.draw_line({0, 2}, {9, 2});
      },
      [](Runtime& rt) {
        rt.draw_line_to({9, 3});
      },
      [](Runtime& rt) {
        rt.draw_line_by({0, 4}, {9, 0});
      },
      [](Runtime& rt) { rt.draw_commands("BM0,5 R9"); },
      [](Runtime& rt) {
        rt.draw_ellipse_arc({50, 50}, 10);
      },
      [](Runtime& rt) {
        rt.flood_fill({300, 300}, 3, 15);
      },
      [](Runtime& rt) {
        rt.flood_fill_tiled({300, 300}, "\x11", 15);
      },
      [](Runtime& rt) { rt.set_palette_entry(1, 0); },
      [&](Runtime& rt) {
        rt.capture_rectangle({0, 0}, {1, 1}, buffer_span(buffer.data(), 100));
      },
      [&](Runtime& rt) {
        rt.draw_captured({0, 0}, buffer_span(buffer.data(), 100));
      },
  };
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    for (const auto& statement : statements) {
      // The error raised here is still pending when the statement runs. The statement must do
      // nothing, and the box for error 9 comes before the next statement.
      rt.raise(9);
      statement(rt);
    }
    for (;;) rt.poll_key();
  });
  // One box per statement, each answered so that the program moves on.
  for (std::size_t i = 0; i < std::size(statements); ++i) {
    ASSERT_TRUE(session.wait_idle());
    ASSERT_TRUE(session.box()) << "statement " << i;
    EXPECT_EQ(session.box()->title, "Unhandled Error #9");
    session.answer(true);
  }
  ASSERT_TRUE(session.wait_idle());
  EXPECT_FALSE(session.box());
  // After all twelve statements the screen must still be blank, and the palette entry and buffer
  // untouched.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(session.pixel(x, y), 0) << x << ", " << y;
  EXPECT_EQ(session.palette(1), default_palette()[1]);
  EXPECT_EQ(buffer[1], 0);
}

}  // namespace
}  // namespace platform::graphics
