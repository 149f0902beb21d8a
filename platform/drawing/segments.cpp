// Mapping user points to pixels, and the straight things drawn between them.
//
// A user point goes through the coordinate window in single precision and is
// rounded to the nearest pixel, a half to the even one. A segment is clipped
// first, exactly, in whole-number fractions: an end off the screen moves to
// where the segment crosses the edge. What remains is stepped along its
// longer axis with a single-precision running value for the other one, and
// the line style is read from bit 15 onwards, counting the pixels that the
// clipping cut off. Boxes are four such segments; filled boxes are clipped
// to the screen and painted row by row.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/drawing/graphics.h"
#include "platform/drawing/pixels.h"

namespace platform::graphics {
namespace {

using i128 = __int128;

// The window's corners map to the screen's outermost pixels.
constexpr float kLastX = kWidth - 1;
constexpr float kLastY = kHeight - 1;

// A fraction num / den with den > 0.
struct Fraction {
  i128 num, den;
};
bool less(const Fraction& a, const Fraction& b) { return a.num * b.den < b.num * a.den; }

// num / den rounded to the nearest whole number, a half to the even one.
i64 divide_round_even(i128 num, i128 den) {
  i128 q = num / den;
  i128 r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  return static_cast<i64>(q);
}

// Draws a segment between two on-screen pixels: steps along the longer axis,
// the other coordinate a single-precision running value rounded half away
// from zero. `phase` is the style bit of the first pixel, counted from bit 15.
void step_segment(Changes& out, i64 x0, i64 y0, i64 x1, i64 y1, int colour, std::uint16_t style, i64 phase) {
  const i64 dx = std::abs(x1 - x0);
  const i64 dy = std::abs(y1 - y0);
  const auto put = [&](i64 i, i64 x, i64 y) {
    if ((style >> (15 - (phase + i) % 16)) & 1) out.set(x, y, colour);
  };
  if (dx > dy) {
    const i64 sx = x1 > x0 ? 1 : -1;
    const float slope = static_cast<float>(y1 - y0) / static_cast<float>(dx);
    float row = static_cast<float>(y0);
    for (i64 i = 0; i <= dx; ++i) {
      put(i, x0 + i * sx, static_cast<i64>(std::round(row)));
      row += slope;
    }
  } else if (dy == 0) {
    put(0, x0, y0);
  } else {
    const i64 sy = y1 > y0 ? 1 : -1;
    const float slope = static_cast<float>(x1 - x0) / static_cast<float>(dy);
    float column = static_cast<float>(x0);
    for (i64 i = 0; i <= dy; ++i) {
      put(i, static_cast<i64>(std::round(column)), y0 + i * sy);
      column += slope;
    }
  }
}

}  // namespace

// A segment between two pixels, clipped at the screen's edges: an end off the
// screen moves along the segment to where it crosses the edge (the other
// coordinate rounded half to even, exactly), and the style keeps the phase it
// had there.
void draw_segment(Changes& out, i64 x0, i64 y0, i64 x1, i64 y1, int colour, std::uint16_t style) {
  const i64 dx = x1 - x0, dy = y1 - y0;
  // The points x0 + t dx, y0 + t dy on the screen satisfy p[i] t <= q[i].
  const i64 p[4] = {-dx, dx, -dy, dy};
  const i64 q[4] = {x0, kWidth - 1 - x0, y0, kHeight - 1 - y0};
  Fraction enter{0, 1}, leave{1, 1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    if (p[i] < 0) {
      const Fraction t{-static_cast<i128>(q[i]), -static_cast<i128>(p[i])};
      if (less(enter, t)) enter = t;
    } else {
      const Fraction t{q[i], p[i]};
      if (less(t, leave)) leave = t;
    }
  }
  if (less(leave, enter)) return;
  const auto at = [&](const Fraction& t, i64& x, i64& y) {
    x = divide_round_even(x0 * t.den + t.num * dx, t.den);
    y = divide_round_even(y0 * t.den + t.num * dy, t.den);
  };
  i64 sx = x0, sy = y0, ex = x1, ey = y1;
  if (enter.num != 0) at(enter, sx, sy);
  if (leave.num != leave.den) at(leave, ex, ey);
  const i64 skipped = std::max(std::abs(sx - x0), std::abs(sy - y0));
  step_segment(out, sx, sy, ex, ey, colour, style, skipped % 16);
}

namespace {

void draw_box(Changes& out, Pixel a, Pixel b, int colour) {
  draw_segment(out, a.x, a.y, b.x, a.y, colour, 0xFFFF);
  draw_segment(out, b.x, a.y, b.x, b.y, colour, 0xFFFF);
  draw_segment(out, b.x, b.y, a.x, b.y, colour, 0xFFFF);
  draw_segment(out, a.x, b.y, a.x, a.y, colour, 0xFFFF);
}

void fill_box(Changes& out, Pixel a, Pixel b, int colour) {
  const i64 left = std::max<i64>(std::min(a.x, b.x), 0);
  const i64 right = std::min<i64>(std::max(a.x, b.x), kWidth - 1);
  const i64 top = std::max<i64>(std::min(a.y, b.y), 0);
  const i64 bottom = std::min<i64>(std::max(a.y, b.y), kHeight - 1);
  for (i64 y = top; y <= bottom; ++y)
    for (i64 x = left; x <= right; ++x) out.set(x, y, colour);
}

}  // namespace

std::optional<Pixel> to_pixel(const GraphicsState& state, Point p) {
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
  if (a.x == b.x || a.y == b.y) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  GraphicsState& g = screen.graphics_state();
  const float cursor_px = g.pixel_x(g.cursor_x);
  const float cursor_py = g.pixel_y(g.cursor_y);

  const float xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
  const float ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
  WorldWindow w;
  w.scale_x = kLastX / (xmax - xmin);
  w.offset_x = -(w.scale_x * xmin);
  if (y_down) {
    w.scale_y = kLastY / (ymax - ymin);
    w.offset_y = -(w.scale_y * ymin);
  } else {
    w.scale_y = kLastY / (ymin - ymax);
    const float scaled = w.scale_y * ymin;
    w.offset_y = kLastY - scaled;
  }
  g.window = w;
  g.cursor_x = g.user_x(cursor_px);
  g.cursor_y = g.user_y(cursor_py);
}

void plot_point(Screen& screen, Point p, std::optional<std::int64_t> colour) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  const int c = colour_or_foreground(screen, colour);
  g.cursor_x = p.x;
  g.cursor_y = p.y;
  g.drawing_colour = c;
  if (const auto at = to_pixel(g, p)) {
    Changes out(screen.picture());
    out.set(at->x, at->y, c);
  }
}

void draw_line(Screen& screen, Point from, Point to, const LineStyle& style) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  const int colour = colour_or_foreground(screen, style.colour);
  g.cursor_x = to.x;
  g.cursor_y = to.y;
  g.drawing_colour = colour;
  const auto a = to_pixel(g, from);
  const auto b = to_pixel(g, to);
  if (!a || !b) return;
  Changes out(screen.picture());
  switch (style.shape) {
    case LineShape::segment:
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
  draw_line(screen, {g.cursor_x, g.cursor_y}, to, style);
}

void draw_line_by(Screen& screen, Point from, Point offset, const LineStyle& style) {
  draw_line(screen, from, {from.x + offset.x, from.y + offset.y}, style);
}

}  // namespace platform::graphics
