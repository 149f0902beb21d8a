// Ellipse arcs: the outline of an ellipse, or the part of it between two
// angles, with a line to the centre from an end whose angle was given
// negative.
//
// One quarter of the ellipse is sampled at equal angle steps and each sample
// mirrored into the other three, so the outline is symmetric to the pixel.
// Angles count counter-clockwise on the screen, from the right. The centre and radius go through the
// coordinate window in double precision; the radius is in user x units.
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/drawing/graphics.h"
#include "platform/drawing/pixels.h"

namespace platform::graphics {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Arc angles are checked against 2 pi as the program holds it, in single
// precision, so that an angle of 2 pi however it was rounded is accepted.
constexpr float kTwoPiSingle = static_cast<float>(2 * std::numbers::pi);
// The whole numbers a pixel position may take.
constexpr double kLowest32 = -2147483648.0;
constexpr double kHighest32 = 2147483647.0;

// The offsets F (from the centre's column) and G (from its row) with which a
// sample puts at least one of its four pixels on the screen: F in one of the
// two column ranges (to the right, to the left) and G in one of the two row
// ranges (above, below).
class ScreenReach {
 public:
  ScreenReach(i64 cx, i64 cy)
      : f_{{{-cx, kWidth - 1 - cx}, {cx - (kWidth - 1), cx}}},
        g_{{{cy - (kHeight - 1), cy}, {-cy, kHeight - 1 - cy}}} {}

  // Whether a sample with F from f_low to f_high and G from g_low to g_high
  // can put a pixel on the screen.
  bool reaches(double f_low, double f_high, double g_low, double g_high) const {
    return meets(f_, f_low, f_high) && meets(g_, g_low, g_high);
  }

 private:
  struct Range {
    i64 low, high;
  };
  static bool meets(const std::array<Range, 2>& ranges, double low, double high) {
    for (const Range& r : ranges)
      if (static_cast<double>(r.low) <= high && low <= static_cast<double>(r.high)) return true;
    return false;
  }
  std::array<Range, 2> f_, g_;
};

// floor(0.5 + v) as a whole number, for |v| below 2^62: the integer part
// taken by the conversion, one less when that went up.
i64 round_half_up(double v) {
  const double t = 0.5 + v;
  const auto i = static_cast<i64>(t);
  return static_cast<double>(i) > t ? i - 1 : i;
}

}  // namespace

// 1. An angle whose size is above 2 pi raises kIllegalFunctionCall and nothing changes.
//    Otherwise the graphics cursor goes to the centre and the drawing colour
//    is set.
// 2. Map the centre and the point one radius to its right to pixels; the
//    radius in pixels, u, is the distance between the two. Both, rounded
//    half away from zero, must fit 32 bits; otherwise (a coordinate, radius
//    or window that is not finite included) the arc draws nothing.
// 3. The aspect shrinks one radius: below 1 the vertical one (u * aspect),
//    above 1 the horizontal one (u / aspect).
// 4. The arc runs from the size of the start angle (0 when absent) to the
//    size of the end angle (2 pi when absent), across 0 when the start is
//    the larger; with neither, every pixel of the outline is on it.
// 5. Plot the sample at angle 0, then walk the first quarter in
//    round(2 pi u / 4) steps of equal angle, turning a unit vector by one
//    fixed rotation per step; each step gives a sample, the two radii times
//    the vector rounded half up. Along the walk F only falls and G only
//    rises (by at most a pixel of rounding), so the walk stops at the first
//    sample from which no later one can reach the screen: a large arc costs
//    the steps up to its last pixel on the screen, and one that passes the
//    screen by none at all.
// 6. A sample that touches the last one plotted (one pixel or less on both
//    axes) is only held; when one does not, the held sample is plotted and
//    becomes the last. So each run of touching samples plots its far end,
//    and the end of the quarter is plotted after the walk.
// 7. A sample is plotted in all four quarters, each copy only when its angle
//    (t, pi - t, pi + t, 2 pi - t) lies on the arc.
// 8. A start or end angle given negative adds a segment from the centre to
//    that end of the arc.
void draw_ellipse_arc(Screen& screen, Point centre, float r, const ArcOptions& arc) {
  if (!require_graphics(screen)) return;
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

  double ax = centre.x, ay = centre.y, bx = static_cast<double>(centre.x) + static_cast<double>(r);
  if (g.window) {
    const WorldWindow& w = *g.window;
    ax = static_cast<double>(w.scale_x) * ax + w.offset_x;
    bx = static_cast<double>(w.scale_x) * bx + w.offset_x;
    ay = static_cast<double>(w.scale_y) * ay + w.offset_y;
  }
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx)) return;
  const double cxr = std::round(ax), cyr = std::round(ay), bxr = std::round(bx);
  for (const double v : {cxr, cyr, bxr})
    if (v < kLowest32 || v > kHighest32) return;
  const i64 cx = static_cast<i64>(cxr), cy = static_cast<i64>(cyr);
  const double u = std::fabs(bx - ax);

  const double aspect = arc.aspect.value_or(1.0f);
  double rx = u, ry = u;
  if (aspect < 1) {
    ry = u * aspect;
  } else if (aspect > 1) {
    rx = u / aspect;
  }

  const bool whole = !arc.start && !arc.end;
  const double from = arc.start ? std::fabs(static_cast<double>(*arc.start)) : 0.0;
  const double to = arc.end ? std::fabs(static_cast<double>(*arc.end)) : kTwoPi;
  const auto on_arc = [&](double angle) {
    if (whole) return true;
    if (from <= to) return from <= angle && angle <= to;
    return angle >= from || angle <= to;
  };

  Changes out(screen.picture());
  struct Sample {
    i64 f, g;
    double t;
  };
  const auto set_sample = [&](const Sample& s) {
    const auto column = [](i64 x) { return x >= 0 && x < kWidth; };
    const auto row = [](i64 y) { return y >= 0 && y < kHeight; };
    if (!(column(cx + s.f) || column(cx - s.f)) || !(row(cy - s.g) || row(cy + s.g))) return;
    if (on_arc(s.t)) out.set(cx + s.f, cy - s.g, colour);
    if (on_arc(kPi - s.t)) out.set(cx - s.f, cy - s.g, colour);
    if (on_arc(kPi + s.t)) out.set(cx - s.f, cy + s.g, colour);
    if (on_arc(kTwoPi - s.t)) out.set(cx + s.f, cy + s.g, colour);
  };

  const ScreenReach reach(cx, cy);
  // Whether a sample from this one on can still reach the screen. A pixel
  // of rounding either way, and the drift of the turned vector's length
  // over the walk (far below a pixel but for radii of millions of pixels).
  const double drift = 2 + 1e-15 * u * u;
  const auto ahead = [&](const Sample& from) {
    return reach.reaches(-drift, static_cast<double>(from.f) + 1, static_cast<double>(from.g) - 1,
                         ry + drift);
  };

  const i64 steps = static_cast<i64>(std::floor(0.5 + kTwoPi * u / 4));
  Sample last{static_cast<i64>(std::floor(0.5 + rx)), 0, 0.0};
  Sample held = last;
  set_sample(last);
  if (steps > 0 && ahead(last)) {
    const double s = (kPi / 2) / static_cast<double>(steps);
    const double cos_s = std::cos(s), sin_s = std::sin(s);
    double vx = 1, vy = 0;  // (cos t, -sin t)
    for (i64 k = 1; k <= steps; ++k) {
      const double nx = vx * cos_s + vy * sin_s;
      const double ny = vy * cos_s - vx * sin_s;
      vx = nx;
      vy = ny;
      const Sample sample{round_half_up(rx * vx), round_half_up(ry * -vy), static_cast<double>(k) * s};
      if (std::abs(sample.f - last.f) <= 1 && std::abs(sample.g - last.g) <= 1) {
        held = sample;
      } else {
        set_sample(held);
        last = held;
        held = sample;
      }
      if (k % 1024 == 0 && !ahead(sample)) break;
    }
  }
  set_sample(held);

  // A negative angle adds a line from the centre to that end of the arc.
  const auto radius_line = [&](double angle) {
    const i64 ex = cx + static_cast<i64>(std::floor(0.5 + rx * std::cos(angle)));
    const i64 ey = cy - static_cast<i64>(std::floor(0.5 + ry * std::sin(angle)));
    draw_segment(out, cx, cy, ex, ey, colour, 0xFFFF);
  };
  if (arc.start && *arc.start < 0) radius_line(from);
  if (arc.end && *arc.end < 0) radius_line(to);
}

}  // namespace platform::graphics
