/*
 * Carries out the graphics screen's operations: mapping user points to pixels, points, clipped
 * segments and boxes, turtle command texts, ellipse arcs, plain and tiled flood fills, palette
 * entries, and capturing a rectangle and putting it back. The drawing operations begin with
 * require_graphics, set the graphics cursor and, for most, the drawing colour in the
 * GraphicsState, and then set pixels through a Changes object, which tells the picture once when
 * it goes out of scope. Segments, boxes, command texts and arc radius lines all end in
 * draw_segment, which clips exactly in whole-number fractions before step_segment walks the
 * pixels. Both fills share fill_region's breadth-first walk, and capture and put share the plane
 * layout that capture_size measures.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform::graphics {
namespace {

using i64 = std::int64_t;
using i128 = __int128;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Arc angles are checked against 2 pi as the program holds it, in single
// precision, so that an angle of 2 pi however it was rounded is accepted.
constexpr float kTwoPiSingle = static_cast<float>(2 * std::numbers::pi);
// An arc whose radius is more pixels than this draws nothing: each quarter
// takes about 1.6 steps per pixel of radius, and a radius up to the 32-bit
// limit would keep the program busy for many seconds.
constexpr double kMaxArcRadius = 16777216.0;

// Takes 64-bit values, so sums such as a centre plus an arc offset can be tested without
// overflowing int.
bool on_screen(i64 x, i64 y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

// Callers return at once on false, before touching any state, so a call on the text screen changes
// nothing.
bool require_graphics(const Screen& screen) {
  if (screen.graphics()) return true;
  raise_runtime_error(kIllegalFunctionCall);
  return false;
}

// Keeps the low four bits, so any value names one of 16 attributes: 17 gives 1, and -1 gives 15 in
// two's complement.
int low_bits(std::int64_t colour) { return static_cast<int>(colour & 15); }

// An explicit colour wins over the screen's foreground; either one is reduced by low_bits.
int colour_or_foreground(const Screen& screen, std::optional<std::int64_t> colour) {
  return low_bits(colour ? *colour : screen.foreground());
}

// The nearest whole number, a half to the even one, when it fits 32 bits.
std::optional<std::int32_t> round_even_32(double v) {
  // Infinity and not a number have no pixel.
  if (!std::isfinite(v)) return std::nullopt;
  // nearbyint uses the current rounding mode, to nearest with halves to even by default: 2.5 gives
  // 2 and 3.5 gives 4.
  const double r = std::nearbyint(v);
  // The range is tested on the double before the cast, because converting an out-of-range double
  // to int32 is undefined behaviour.
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

// Sets pixels of the graphics screen and tells the frame builder once, at
// the end of the operation, when any was set.
class Changes {
 public:
  // Holds a reference, so the picture must outlive this object.
  explicit Changes(Picture& picture) : picture_(picture) {}
  // Reporting in the destructor covers every return path of an operation, including a command text
  // that fails midway.
  ~Changes() {
    if (any_) picture_.changed();
  }
  // Not copyable, so one object alone decides whether the change is reported.
  Changes(const Changes&) = delete;
  Changes& operator=(const Changes&) = delete;

  // Off-screen pixels are dropped without error, which lets segments, arcs and fills pass
  // coordinates that fall outside; only a pixel actually written sets any_.
  void set(i64 x, i64 y, int colour) {
    if (!on_screen(x, y)) return;
    picture_.set_pixel(static_cast<int>(x), static_cast<int>(y), static_cast<std::uint8_t>(colour));
    any_ = true;
  }
  // Precondition: the pixel is on the screen, as get does not check bounds.
  std::uint8_t get(i64 x, i64 y) const { return picture_.pixel(static_cast<int>(x), static_cast<int>(y)); }
  // Forces the report even when no pixel was set.
  void mark() { any_ = true; }

 private:
  Picture& picture_;
  // Set by set and mark; read only by the destructor.
  bool any_ = false;
};

// ---------------------------------------------------------------- segments

// A fraction num / den with den > 0.
struct Fraction {
  // 128-bit, so the cross products in less of two 64-bit values cannot overflow.
  i128 num, den;
};
// Cross-multiplying is valid because both denominators are positive: 1/3 is less than 1/2 since 1
// * 2 < 1 * 3.
bool less(const Fraction& a, const Fraction& b) { return a.num * b.den < b.num * a.den; }

// num / den rounded to the nearest whole number, a half to the even one.
i64 divide_round_even(i128 num, i128 den) {
  // Division truncates toward zero, so a negative numerator leaves a negative remainder.
  i128 q = num / den;
  i128 r = num % den;
  // Moves to floor division so that r lies in 0 to den - 1: -7 / 2 gives q = -3, r = -1, adjusted
  // to q = -4, r = 1.
  if (r < 0) {
    r += den;
    --q;
  }
  // Rounds up past the half, or at exactly a half when q is odd: 7 / 2 has q = 3, r = 1, so 4; 5 /
  // 2 stays 2; -7 / 2 with q = -4 stays -4.
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  return static_cast<i64>(q);
}

// Draws a segment between two on-screen pixels: steps along the longer axis,
// the other coordinate a single-precision running value rounded half away
// from zero. `phase` is the style bit of the first pixel, counted from bit 15.
void step_segment(Changes& out, i64 x0, i64 y0, i64 x1, i64 y1, int colour, std::uint16_t style, i64 phase) {
  const i64 dx = std::abs(x1 - x0);
  const i64 dy = std::abs(y1 - y0);
  // The style bit of the i-th pixel counts down from bit 15 and wraps every 16 pixels: with phase
  // 3, pixel 0 reads bit 12 and pixel 13 reads bit 15 again.
  const auto put = [&](i64 i, i64 x, i64 y) {
    if ((style >> (15 - (phase + i) % 16)) & 1) out.set(x, y, colour);
  };
  // x is the stepping axis only when strictly longer, so an exact diagonal takes the vertical
  // branch.
  if (dx > dy) {
    const i64 sx = x1 > x0 ? 1 : -1;
    // The slope is at most 1 in magnitude and is added once per step, so the running row is a
    // single-precision sum.
    const float slope = static_cast<float>(y1 - y0) / static_cast<float>(dx);
    float row = static_cast<float>(y0);
    for (i64 i = 0; i <= dx; ++i) {
      // std::round sends halves away from zero, unlike the half-to-even rounding of the clipped
      // ends: a row of 2.5 gives 3.
      put(i, x0 + i * sx, static_cast<i64>(std::round(row)));
      row += slope;
    }
  } else if (dy == 0) {
    put(0, x0, y0);
  } else {
    // Mirrors the branch above with y stepping by one and x carried as the running value.
    const i64 sy = y1 > y0 ? 1 : -1;
    const float slope = static_cast<float>(x1 - x0) / static_cast<float>(dy);
    float column = static_cast<float>(x0);
    for (i64 i = 0; i <= dy; ++i) {
      put(i, static_cast<i64>(std::round(column)), y0 + i * sy);
      column += slope;
    }
  }
}

// A segment between two pixels, clipped at the screen's edges: an end off the
// screen moves along the segment to where it crosses the edge (the other
// coordinate rounded half to even, exactly), and the style keeps the phase it
// had there.
void draw_segment(Changes& out, i64 x0, i64 y0, i64 x1, i64 y1, int colour, std::uint16_t style) {
  // The segment is x0 + t dx, y0 + t dy for t from 0 to 1; each screen edge limits t from one
  // side.
  const i64 dx = x1 - x0, dy = y1 - y0;
  // The points x0 + t dx, y0 + t dy on the screen satisfy p[i] t <= q[i].
  const i64 p[4] = {-dx, dx, -dy, dy};
  // Distances from the start to the left, right, top and bottom edges, matching the order of p.
  const i64 q[4] = {x0, kWidth - 1 - x0, y0, kHeight - 1 - y0};
  // Starts with the whole segment, t from 0 to 1.
  Fraction enter{0, 1}, leave{1, 1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: wholly outside when the start is beyond it, otherwise the edge limits
    // nothing.
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    // A negative p means the segment comes in across this edge, so its t can raise enter; both
    // parts are negated to keep the denominator positive. From x0 = -10 to x1 = 10, p is -20 and q
    // is -10, so enter becomes 10/20.
    if (p[i] < 0) {
      const Fraction t{-static_cast<i128>(q[i]), -static_cast<i128>(p[i])};
      if (less(enter, t)) enter = t;
    } else {
      // A positive p is where the segment goes out, so its t can lower leave.
      const Fraction t{q[i], p[i]};
      if (less(t, leave)) leave = t;
    }
  }
  // No part of the segment lies on the screen.
  if (less(leave, enter)) return;
  // The crossing point over a common denominator, rounded half to even: t = 1/2 from (-10, 3) to
  // (10, 4) gives x = 0 / 2 = 0 and y = 7 / 2, which rounds to 4.
  const auto at = [&](const Fraction& t, i64& x, i64& y) {
    x = divide_round_even(x0 * t.den + t.num * dx, t.den);
    y = divide_round_even(y0 * t.den + t.num * dy, t.den);
  };
  i64 sx = x0, sy = y0, ex = x1, ey = y1;
  // An end already on the screen keeps its exact pixel without rounding.
  if (enter.num != 0) at(enter, sx, sy);
  if (leave.num != leave.den) at(leave, ex, ey);
  // The pixels cut from the start count toward the style: a start moved 10 columns begins at phase
  // 10, so a dashed line keeps its dashes where it meets the edge.
  const i64 skipped = std::max(std::abs(sx - x0), std::abs(sy - y0));
  step_segment(out, sx, sy, ex, ey, colour, style, skipped % 16);
}

// Four solid segments, each clipped on its own, so a box partly off the screen still draws the
// sides that remain; each corner pixel is set by two sides.
void draw_box(Changes& out, Pixel a, Pixel b, int colour) {
  draw_segment(out, a.x, a.y, b.x, a.y, colour, 0xFFFF);
  draw_segment(out, b.x, a.y, b.x, b.y, colour, 0xFFFF);
  draw_segment(out, b.x, b.y, a.x, b.y, colour, 0xFFFF);
  draw_segment(out, a.x, b.y, a.x, a.y, colour, 0xFFFF);
}

// Clamped to the screen before the loops, so no pixel off it is visited; a box wholly past one
// side leaves left > right or top > bottom and draws nothing.
void fill_box(Changes& out, Pixel a, Pixel b, int colour) {
  const i64 left = std::max<i64>(std::min(a.x, b.x), 0);
  const i64 right = std::min<i64>(std::max(a.x, b.x), kWidth - 1);
  const i64 top = std::max<i64>(std::min(a.y, b.y), 0);
  const i64 bottom = std::min<i64>(std::max(a.y, b.y), kHeight - 1);
  for (i64 y = top; y <= bottom; ++y)
    for (i64 x = left; x <= right; ++x) out.set(x, y, colour);
}

// ---------------------------------------------------------------- command texts

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a command text from left to right.
class CommandReader {
 public:
  // Holds a view, so the text must outlive the reader.
  explicit CommandReader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  // Precondition: not done.
  char next() { return text_[pos_++]; }
  void skip_blanks() {
    while (!done() && is_blank(text_[pos_])) ++pos_;
  }
  // take skips no blanks itself; number() has already passed blanks after its digits, so "M10 ,20"
  // still finds its comma.
  bool take(char c) {
    if (done() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // The number after a command letter: blanks and tabs inside it skipped, an
  // optional sign, digits with at most one point. A sign or point without a
  // digit makes it malformed.
  struct Number {
    // A digit was seen; value means something only then.
    bool present = false;
    // A sign or point stood with no digit.
    bool malformed = false;
    // An explicit + or - was written; M uses it to choose a relative move.
    bool sign = false;
    double value = 0;
  };
  Number number() {
    Number n;
    std::string chars;
    // Blanks before the sign are skipped as well as those inside.
    skip_blanks();
    if (!done() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      n.sign = true;
      // Only a minus goes into chars, because from_chars does not accept a leading plus.
      if (text_[pos_] == '-') chars += '-';
      ++pos_;
    }
    // whole_part records a nonzero digit before the point and is read only when the number is out
    // of range.
    bool digit = false, point = false, whole_part = false;
    while (!done()) {
      const char c = text_[pos_];
      // Blanks inside a number are passed over: "1 2" reads as 12.
      if (is_blank(c)) {
        ++pos_;
      } else if (is_digit(c)) {
        if (!point && c != '0') whole_part = true;
        digit = true;
        chars += c;
        ++pos_;
      } else if (c == '.' && !point) {
        point = true;
        chars += c;
        ++pos_;
      } else {
        break;
      }
    }
    // Nothing read: the number is absent, malformed only if a lone sign or point was consumed, so
    // "C" alone fails as absent while "R-" fails as malformed.
    if (!digit) {
      n.malformed = n.sign || point;
      return n;
    }
    n.present = true;
    // chars holds at least one digit here, with a minus only when one was written.
    const auto result = std::from_chars(chars.data(), chars.data() + chars.size(), n.value);
    // On result_out_of_range from_chars leaves value untouched, so it is set here by hand.
    if (result.ec == std::errc::result_out_of_range) {
      // Too many digits for a double: too large when it has a whole part,
      // else too small.
      const double magnitude = whole_part ? HUGE_VAL : 0.0;
      // The sign comes from chars, so a tiny negative number gives minus zero.
      n.value = chars[0] == '-' ? -magnitude : magnitude;
    }
    return n;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------- fills

// The breadth-first fill from one pixel. `paint(x, y)` is the colour a pixel
// takes; with `tiled` a pixel reached from above or below that already holds
// its own colour, when that is not 0, is only marked as visited. Each wave is
// taken in order and each pixel's neighbours left, right, up, down.
template <class Paint>
void fill_region(Changes& out, Pixel start, int border, bool tiled, Paint paint) {
  // One byte per screen pixel, made afresh for each fill; as each pixel is marked once, the walk
  // takes at most kWidth * kHeight pixels.
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(kWidth) * kHeight, 0);
  // wave is the front being spread, next the one being built; swapping reuses both buffers.
  std::vector<std::int32_t> wave, next;
  // Precondition: coordinates on the screen, which keeps the index within visited.
  const auto index = [](i64 x, i64 y) { return static_cast<std::int32_t>(y * kWidth + x); };

  // The start is painted without tests; the callers have already checked that it is on the screen
  // and not the border, and for tiles not already its own colour.
  out.set(start.x, start.y, paint(start.x, start.y));
  visited[index(start.x, start.y)] = 1;
  wave.push_back(index(start.x, start.y));
  while (!wave.empty()) {
    next.clear();
    for (const std::int32_t at : wave) {
      const i64 x = at % kWidth, y = at / kWidth;
      const auto reach = [&](i64 nx, i64 ny, bool vertical) {
        if (!on_screen(nx, ny)) return;
        const std::int32_t n = index(nx, ny);
        // A marked pixel is never considered again, whatever colour it now holds.
        if (visited[n]) return;
        const int here = out.get(nx, ny);
        // A border pixel is neither painted nor marked, so each neighbour that reaches it tests it
        // and stops again.
        if (here == border) return;
        // Marked before the tile test, so a pixel skipped below is never entered from another side
        // either.
        visited[n] = 1;
        const int colour = paint(nx, ny);
        // A vertical neighbour that already shows its own nonzero tile colour is not painted and
        // does not spread the fill; horizontal neighbours always do.
        if (tiled && vertical && here == colour && colour != 0) return;
        out.set(nx, ny, colour);
        next.push_back(n);
      };
      reach(x - 1, y, false);
      reach(x + 1, y, false);
      reach(x, y - 1, true);
      reach(x, y + 1, true);
    }
    // The new front replaces the old; next is cleared at the top of the loop.
    wave.swap(next);
  }
}

}  // namespace

// ---------------------------------------------------------------- mapping, points, lines

std::optional<Pixel> to_pixel(const GraphicsState& state, Point p) {
  // Each coordinate is rounded on its own, and either one failing leaves the point without a
  // pixel.
  const auto x = round_even_32(state.pixel_x(p.x));
  const auto y = round_even_32(state.pixel_y(p.y));
  if (!x || !y) return std::nullopt;
  return Pixel{*x, *y};
}

// Corners that are not finite are taken as they come: the scale and offset
// they give (0, an infinity or not a number) put every point on one column
// or row, or on no pixel at all. The program sets only its two fixed windows.
void set_world_window(Screen& screen, Point a, Point b, bool y_down) {
  if (!require_graphics(screen)) return;
  // Equal corners would make a zero divisor in the scales below.
  if (a.x == b.x || a.y == b.y) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  GraphicsState& g = screen.graphics_state();
  // The cursor's pixel position is read under the old mapping and turned back into user units
  // under the new one at the end, so it stays on the same pixel.
  const float cursor_px = g.pixel_x(g.cursor_x);
  const float cursor_py = g.pixel_y(g.cursor_y);

  // Corners may come in either order.
  const float xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
  const float ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
  WorldWindow w;
  // xmin maps to pixel 0 and xmax to 639: with x from 0 to 10 the scale is 63.9 and the offset 0,
  // so x = 10 gives 639.
  w.scale_x = 639.0f / (xmax - xmin);
  w.offset_x = -(w.scale_x * xmin);
  // With y_down, ymin is row 0 and ymax row 479.
  if (y_down) {
    w.scale_y = 479.0f / (ymax - ymin);
    w.offset_y = -(w.scale_y * ymin);
  } else {
    // Otherwise the scale is negative and ymin is row 479: with y from 0 to 10 the scale is -47.9
    // and the offset 479, so y = 10 gives row 0.
    w.scale_y = 479.0f / (ymin - ymax);
    // The product is rounded to single precision before the subtraction.
    const float scaled = w.scale_y * ymin;
    w.offset_y = 479.0f - scaled;
  }
  g.window = w;
  g.cursor_x = g.user_x(cursor_px);
  g.cursor_y = g.user_y(cursor_py);
}

void plot_point(Screen& screen, Point p, std::optional<std::int64_t> colour) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  // The cursor and drawing colour are set before the pixel test, so a point without a pixel still
  // moves the cursor.
  const int c = colour_or_foreground(screen, colour);
  g.cursor_x = p.x;
  g.cursor_y = p.y;
  g.drawing_colour = c;
  // Changes lives only in this block, so the picture is told once, and only when the pixel landed
  // on the screen.
  if (const auto at = to_pixel(g, p)) {
    Changes out(screen.picture());
    out.set(at->x, at->y, c);
  }
}

void draw_line(Screen& screen, Point from, Point to, const LineStyle& style) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  // The state is set before mapping, so a line with an end that has no pixel still leaves the
  // cursor at `to`.
  const int colour = colour_or_foreground(screen, style.colour);
  g.cursor_x = to.x;
  g.cursor_y = to.y;
  g.drawing_colour = colour;
  const auto a = to_pixel(g, from);
  const auto b = to_pixel(g, to);
  // Either end without a pixel draws nothing.
  if (!a || !b) return;
  Changes out(screen.picture());
  switch (style.shape) {
    case LineShape::segment:
      // Only plain segments use the pattern; box sides are solid.
      draw_segment(out, a->x, a->y, b->x, b->y, colour, style.pattern);
      break;
    case LineShape::box:
      draw_box(out, *a, *b, colour);
      break;
    case LineShape::filled_box:
      fill_box(out, *a, *b, colour);
      break;
  }
}

void draw_line_to(Screen& screen, Point to, const LineStyle& style) {
  const GraphicsState& g = screen.graphics_state();
  // No graphics check here: draw_line makes it before anything changes.
  draw_line(screen, {g.cursor_x, g.cursor_y}, to, style);
}

void draw_line_by(Screen& screen, Point from, Point offset, const LineStyle& style) {
  // The offset is added in single precision, before mapping.
  draw_line(screen, from, {from.x + offset.x, from.y + offset.y}, style);
}

// ---------------------------------------------------------------- command texts

void draw_commands(Screen& screen, std::string_view commands) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  // One Changes for the whole text, so the picture is told once even when a command fails; the
  // earlier commands' pixels stay.
  Changes out(screen.picture());
  CommandReader in(commands);
  // The pen moves in pixel units as doubles; it returns to user units only after the last command.
  double pen_x = g.pixel_x(g.cursor_x);
  double pen_y = g.pixel_y(g.cursor_y);
  // The text starts in the last drawing colour.
  int colour = low_bits(g.drawing_colour);
  // no_draw (B) and come_back (N) are prefixes that apply to the next move only.
  bool no_draw = false, come_back = false;

  const auto fail = [] { raise_runtime_error(kIllegalFunctionCall); };
  const auto move_to = [&](double x, double y) {
    if (!no_draw) {
      // Both ends must round to 32-bit pixels, else the segment is skipped, but the pen still
      // moves.
      const auto x0 = round_even_32(pen_x), y0 = round_even_32(pen_y);
      const auto x1 = round_even_32(x), y1 = round_even_32(y);
      if (x0 && y0 && x1 && y1) draw_segment(out, *x0, *y0, *x1, *y1, colour, 0xFFFF);
    }
    // With N the pen stays where it was, so the move draws a spoke and returns.
    if (!come_back) {
      pen_x = x;
      pen_y = y;
    }
    // Any move uses up both prefixes, whether or not it drew.
    no_draw = come_back = false;
  };

  while (!in.done()) {
    const char letter = in.next();
    // Blanks and semicolons separate commands.
    if (is_blank(letter) || letter == ';') continue;
    int step_x = 0, step_y = 0;
    switch (letter) {
      case 'B':
      case 'b':
        // continue, not break, so no number is read after B, N, C or M.
        no_draw = true;
        continue;
      case 'N':
      case 'n':
        come_back = true;
        continue;
      case 'C':
      case 'c': {
        const auto n = in.number();
        // C needs a finite whole number; the colour is its value modulo 16 made non-negative: C-1
        // gives 15 and C17 gives 1.
        if (!n.present || !std::isfinite(n.value) || n.value != std::floor(n.value)) return fail();
        double low = std::fmod(n.value, 16.0);
        if (low < 0) low += 16;
        colour = static_cast<int>(low);
        // Stored in the state as well, so it lasts past this text, and past a failure later in it.
        g.drawing_colour = colour;
        continue;
      }
      case 'M':
      case 'm': {
        const auto x = in.number();
        // x, then a comma after it (blanks allowed), then y.
        if (!x.present || !in.take(',')) return fail();
        const auto y = in.number();
        if (!y.present) return fail();
        // A sign on x makes both numbers offsets from the pen: "M+5,-3" moves 5 right and 3 up,
        // while "M5,-3" goes to pixel (5, -3); a sign on y alone does not change the mode.
        if (x.sign) {
          move_to(pen_x + x.value, pen_y + y.value);
        } else {
          move_to(x.value, y.value);
        }
        continue;
      }
      // Pixel y grows downward, so U steps by -1.
      case 'U':
      case 'u':
        step_y = -1;
        break;
      case 'D':
      case 'd':
        step_y = 1;
        break;
      case 'L':
      case 'l':
        step_x = -1;
        break;
      case 'R':
      case 'r':
        step_x = 1;
        break;
      // E, F, G and H are the diagonals up-right, down-right, down-left and up-left.
      case 'E':
      case 'e':
        step_x = 1, step_y = -1;
        break;
      case 'F':
      case 'f':
        step_x = 1, step_y = 1;
        break;
      case 'G':
      case 'g':
        step_x = -1, step_y = 1;
        break;
      case 'H':
      case 'h':
        step_x = -1, step_y = -1;
        break;
      default:
        return fail();
    }
    // A missing count is one unit; a count may be negative or fractional: "R2.5" moves 2.5 pixels
    // right.
    const auto n = in.number();
    if (n.malformed) return fail();
    const double units = n.present ? n.value : 1.0;
    move_to(pen_x + step_x * units, pen_y + step_y * units);
  }
  // A failing command returns before these lines, so the cursor then keeps its old place, although
  // any C before it has set the colour.
  g.cursor_x = g.user_x(static_cast<float>(pen_x));
  g.cursor_y = g.user_y(static_cast<float>(pen_y));
}

// ---------------------------------------------------------------- ellipse arcs

// The centre must map to a pixel within 32 bits and the radius be at most
// kMaxArcRadius pixels; otherwise (a coordinate, radius or window that is not
// finite included) the arc draws nothing.
void draw_ellipse_arc(Screen& screen, Point centre, float r, const ArcOptions& arc) {
  if (!require_graphics(screen)) return;
  // Angles are checked before any state changes; their signs are kept for the radius lines below.
  if ((arc.start && std::fabs(*arc.start) > kTwoPiSingle) ||
      (arc.end && std::fabs(*arc.end) > kTwoPiSingle)) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  GraphicsState& g = screen.graphics_state();
  const int colour = colour_or_foreground(screen, arc.colour);
  g.cursor_x = centre.x;
  g.cursor_y = centre.y;
  g.drawing_colour = colour;

  // The centre and a point one radius to its right are mapped in double precision, so the radius
  // in pixels is their x distance under the window's x scale.
  double ax = centre.x, ay = centre.y, bx = static_cast<double>(centre.x) + static_cast<double>(r);
  // Without a window user units are pixels.
  if (g.window) {
    const WorldWindow& w = *g.window;
    ax = static_cast<double>(w.scale_x) * ax + w.offset_x;
    bx = static_cast<double>(w.scale_x) * bx + w.offset_x;
    ay = static_cast<double>(w.scale_y) * ay + w.offset_y;
  }
  // An infinity or not a number, from the input or from the window, draws nothing.
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx)) return;
  // The centre rounds halves away from zero, unlike to_pixel.
  const double cxr = std::round(ax), cyr = std::round(ay);
  if (std::fabs(cxr) > 2147483647.0 || std::fabs(cyr) > 2147483647.0) return;
  const i64 cx = static_cast<i64>(cxr), cy = static_cast<i64>(cyr);
  const double u = std::fabs(bx - ax);
  // A radius of more than kMaxArcRadius pixels draws nothing.
  if (!(u <= kMaxArcRadius)) return;

  // An aspect below 1 shortens the vertical radius, above 1 the horizontal one: aspect 2 with u =
  // 100 gives rx 50 and ry 100.
  const double aspect = arc.aspect.value_or(1.0f);
  double rx = u, ry = u;
  if (aspect < 1) {
    ry = u * aspect;
  } else if (aspect > 1) {
    rx = u / aspect;
  }

  // When only one angle is given, the other defaults to 0 or 2 pi.
  const bool whole = !arc.start && !arc.end;
  const double from = arc.start ? std::fabs(static_cast<double>(*arc.start)) : 0.0;
  const double to = arc.end ? std::fabs(static_cast<double>(*arc.end)) : kTwoPi;
  // When from exceeds to the span wraps through 0: from 5 to 1 accepts 6 and 0.5 but not 3.
  const auto on_arc = [&](double angle) {
    if (whole) return true;
    if (from <= to) return from <= angle && angle <= to;
    return angle >= from || angle <= to;
  };

  Changes out(screen.picture());
  // f and g are a first-quadrant offset from the centre, g upward, and t is its angle.
  struct Sample {
    i64 f, g;
    double t;
  };
  // Mirrors a first-quadrant sample into all four quadrants, each with its own angle, so the span
  // test works per quadrant; upward g means y = cy - g.
  const auto set_sample = [&](const Sample& s) {
    if (on_arc(s.t)) out.set(cx + s.f, cy - s.g, colour);
    if (on_arc(kPi - s.t)) out.set(cx - s.f, cy - s.g, colour);
    if (on_arc(kPi + s.t)) out.set(cx - s.f, cy + s.g, colour);
    if (on_arc(kTwoPi - s.t)) out.set(cx + s.f, cy + s.g, colour);
  };

  // Steps per quarter, about a quarter of the circumference in pixels: u = 100 gives floor(0.5 +
  // 157.08) = 157.
  const i64 steps = static_cast<i64>(std::floor(0.5 + kTwoPi * u / 4));
  // The quarter starts at angle 0, the point (rx, 0).
  Sample last{static_cast<i64>(std::floor(0.5 + rx)), 0, 0.0};
  Sample held = last;
  set_sample(last);
  if (steps > 0) {
    // The unit vector is rotated by the angle step each time, so cos and sin are taken once rather
    // than per step.
    const double s = (kPi / 2) / static_cast<double>(steps);
    const double cos_s = std::cos(s), sin_s = std::sin(s);
    double vx = 1, vy = 0;  // (cos t, -sin t)
    for (i64 k = 1; k <= steps; ++k) {
      // The rotation makes vy, which is -sin t, more negative as t grows, so -vy is the upward
      // part.
      const double nx = vx * cos_s + vy * sin_s;
      const double ny = vy * cos_s - vx * sin_s;
      vx = nx;
      vy = ny;
      const Sample sample{static_cast<i64>(std::floor(0.5 + rx * vx)),
                          static_cast<i64>(std::floor(0.5 + ry * -vy)), static_cast<double>(k) * s};
      // A sample within one pixel of the last drawn one only replaces held; when one jumps
      // further, held is drawn first, so runs of near-equal samples collapse to one point each.
      if (std::abs(sample.f - last.f) <= 1 && std::abs(sample.g - last.g) <= 1) {
        held = sample;
      } else {
        set_sample(held);
        last = held;
        held = sample;
      }
    }
  }
  // Draws the sample still held when the quarter ends.
  set_sample(held);

  // A negative angle adds a line from the centre to that end of the arc.
  const auto radius_line = [&](double angle) {
    // The same rx, ry and half-up rounding as the outline, so the line meets the arc's end.
    const i64 ex = cx + static_cast<i64>(std::floor(0.5 + rx * std::cos(angle)));
    const i64 ey = cy - static_cast<i64>(std::floor(0.5 + ry * std::sin(angle)));
    // Clipped like any segment, so a centre off the screen still draws the visible part.
    draw_segment(out, cx, cy, ex, ey, colour, 0xFFFF);
  };
  if (arc.start && *arc.start < 0) radius_line(from);
  if (arc.end && *arc.end < 0) radius_line(to);
}

// ---------------------------------------------------------------- fills

void flood_fill(Screen& screen, Point start, std::int64_t fill, std::int64_t border) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  const int colour = low_bits(fill);
  const int edge = low_bits(border);
  g.cursor_x = start.x;
  g.cursor_y = start.y;
  g.drawing_colour = colour;
  const auto at = to_pixel(g, start);
  // An unmappable or off-screen start fills nothing, without error, after the cursor and colour
  // were set.
  if (!at || !on_screen(at->x, at->y)) return;
  Changes out(screen.picture());
  // Starting on the border does nothing.
  if (out.get(at->x, at->y) == edge) return;
  fill_region(out, *at, edge, false, [colour](i64, i64) { return colour; });
}

void flood_fill_tiled(Screen& screen, Point start, std::string_view tile, std::int64_t border) {
  if (!require_graphics(screen)) return;
  if (tile.empty() || tile.size() > 256) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  GraphicsState& g = screen.graphics_state();
  const int edge = low_bits(border);
  // Only the cursor moves; unlike flood_fill, the drawing colour is left as it was.
  g.cursor_x = start.x;
  g.cursor_y = start.y;
  const auto at = to_pixel(g, start);
  if (!at || !on_screen(at->x, at->y)) return;

  // The tile's colours, anchored at pixel (0, 0) of the screen.
  const i64 rows = static_cast<i64>((tile.size() + 3) / 4);
  // Each tile row is four bytes, one per plane, over eight pixels: a 6-byte tile gives 2 rows, the
  // second lacking two planes, which stay 0.
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(rows) * 8, 0);
  for (std::size_t i = 0; i < tile.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(tile[i]);
    // Byte i is plane i % 4 of row i / 4, and its top bit is the leftmost column.
    const std::size_t row = i / 4, plane = i % 4;
    for (int column = 0; column < 8; ++column)
      if ((byte >> (7 - column)) & 1) colours[row * 8 + column] |= static_cast<std::uint8_t>(1 << plane);
  }
  // Coordinates are on the screen, so neither modulus is negative; the tile repeats every 8
  // columns and every `rows` rows from the screen's corner.
  const auto paint = [&](i64 x, i64 y) { return static_cast<int>(colours[(y % rows) * 8 + x % 8]); };

  Changes out(screen.picture());
  const int here = out.get(at->x, at->y);
  const int own = paint(at->x, at->y);
  // Starting on the border, or on a pixel that already shows its own nonzero tile colour, does
  // nothing.
  if (here == edge || (here == own && own != 0)) return;
  fill_region(out, *at, edge, true, paint);
}

// ---------------------------------------------------------------- palette

std::uint8_t palette_level(int component) {
  // Component 63 gives about 255.49998, which rounds to 255, and component 0 gives just above
  // -0.5, which rounds to 0.
  return static_cast<std::uint8_t>(std::nearbyint(4.0634918212890625 * component - 0.49999991059303284));
}

void set_palette_entry(Screen& screen, std::int64_t attribute, std::int64_t value) {
  if (!require_graphics(screen)) return;
  // Each component must lie in its own byte from 0 to 63; any other bit fails, so 0x004000 (green
  // 64) and any negative value are refused.
  if (attribute < 0 || attribute > 15 || (value & ~std::int64_t{0x3F3F3F}) != 0) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  // Red is the low byte of value and blue the high one.
  const Rgb red = palette_level(static_cast<int>(value & 63));
  const Rgb green = palette_level(static_cast<int>((value >> 8) & 63));
  const Rgb blue = palette_level(static_cast<int>((value >> 16) & 63));
  // The entry is stored the other way round: red in bits 16 to 23, blue in bits 0 to 7.
  screen.picture().set_palette(static_cast<int>(attribute), red << 16 | green << 8 | blue);
  // No pixel changed through Changes, so the picture is told directly.
  screen.picture().changed();
}

// ---------------------------------------------------------------- capture and put

std::size_t capture_size(int width, int height) {
  // Width 10 and height 3 give 2 bytes per plane row and 4 + 4 * 2 * 3 = 28 bytes.
  const std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
  return 4 + 4 * bytes_per_row * static_cast<std::size_t>(height);
}

void capture_rectangle(Screen& screen, Point a, Point b, BufferSpan span) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  const auto pa = to_pixel(g, a);
  const auto pb = to_pixel(g, b);
  // Both corners on the screen keep the whole rectangle between them on it.
  if (!pa || !pb || !on_screen(pa->x, pa->y) || !on_screen(pb->x, pb->y)) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  const int left = std::min(pa->x, pb->x), top = std::min(pa->y, pb->y);
  // Both corners are included: equal corners give width 1.
  const int width = std::abs(pa->x - pb->x) + 1, height = std::abs(pa->y - pb->y) + 1;
  // The buffer is checked before the cursor moves, so a short buffer changes nothing.
  if (span.data == nullptr || span.bytes < capture_size(width, height)) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  // The cursor goes to the second corner, in user units.
  g.cursor_x = b.x;
  g.cursor_y = b.y;

  const Picture& picture = screen.picture();
  const std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
  std::uint8_t* out = span.data;
  // Width and height as little-endian 16-bit words, low byte first.
  out[0] = static_cast<std::uint8_t>(width & 255);
  out[1] = static_cast<std::uint8_t>(width >> 8);
  out[2] = static_cast<std::uint8_t>(height & 255);
  out[3] = static_cast<std::uint8_t>(height >> 8);
  out += 4;
  for (int j = 0; j < height; ++j) {
    // Bits are only ORed in, so each row's bytes are cleared first; padding bits past the width
    // stay 0.
    std::fill(out, out + 4 * bytes_per_row, std::uint8_t{0});
    for (int i = 0; i < width; ++i) {
      const int value = picture.pixel(left + i, top + j);
      // Bit `plane` of the pixel goes to plane row `plane`, byte i / 8, bit 7 - i % 8.
      for (int plane = 0; plane < 4; ++plane)
        if ((value >> plane) & 1)
          out[plane * bytes_per_row + i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    }
    out += 4 * bytes_per_row;
  }
}

void draw_captured(Screen& screen, Point at, BufferSpan span) {
  if (!require_graphics(screen)) return;
  if (span.data == nullptr || span.bytes < 4) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  const std::uint8_t* in = span.data;
  // Read low byte first, as capture_rectangle writes them.
  const int width = in[0] | in[1] << 8;
  const int height = in[2] | in[3] << 8;
  const auto p = to_pixel(screen.graphics_state(), at);
  // The size check comes before any pixel is read, and the whole picture must fit from the
  // top-left pixel; the sums are 64-bit, so a large width cannot overflow.
  if (span.bytes < capture_size(width, height) || !p || !on_screen(p->x, p->y) ||
      static_cast<i64>(p->x) + width > kWidth || static_cast<i64>(p->y) + height > kHeight) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  Changes out(screen.picture());
  const std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
  in += 4;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      int value = 0;
      // Rebuilds the pixel's value from the same bit of its four plane rows.
      for (int plane = 0; plane < 4; ++plane)
        if ((in[plane * bytes_per_row + i / 8] >> (7 - i % 8)) & 1) value |= 1 << plane;
      const int x = p->x + i, y = p->y + j;
      // Exclusive-or with the screen: 5 put over 3 gives 6, and putting 5 there again gives 3
      // back.
      out.set(x, y, out.get(x, y) ^ value);
    }
    in += 4 * bytes_per_row;
  }
  // The put is reported even when its width or height is 0 and no pixel was set.
  out.mark();
}

}  // namespace platform::graphics
