// Ellipse arcs: the outline of an ellipse, or the part of it between two
// angles, with a line to the centre from an end whose angle was given
// negative.
//
// One quarter of the ellipse is sampled at equal angle steps and each sample
// mirrored into the other three, so the outline is symmetric to the pixel.
// Angles count counter-clockwise on the screen, from the right. The centre and radius go through the
// coordinate window in double precision; the radius is in user x units.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/graphics.h"
#include "platform/graphics_pixels.h"

namespace platform::graphics {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Arc angles are checked against 2 pi as the program holds it, in single
// precision, so that an angle of 2 pi however it was rounded is accepted.
constexpr float kTwoPiSingle = static_cast<float>(2 * std::numbers::pi);
// An arc whose radius is more pixels than this draws nothing: each quarter
// takes about 1.6 steps per pixel of radius, and a radius up to the 32-bit
// limit would keep the program busy for many seconds.
constexpr double kMaxArcRadius = 16777216.0;

}  // namespace

// 1. An angle whose size is above 2 pi raises error 5 and nothing changes.
//    Otherwise the graphics cursor goes to the centre and the drawing colour
//    is set.
// 2. Map the centre and the point one radius to its right to pixels. The
//    centre, rounded half away from zero, must fit 32 bits, and the distance
//    between the two (the radius in pixels, u) must be at most
//    kMaxArcRadius; otherwise (a coordinate, radius or window that is not
//    finite included) the arc draws nothing.
// 3. The aspect shrinks one radius: below 1 the vertical one (u * aspect),
//    above 1 the horizontal one (u / aspect).
// 4. The arc runs from the size of the start angle (0 when absent) to the
//    size of the end angle (2 pi when absent), across 0 when the start is
//    the larger; with neither, every pixel of the outline is on it.
// 5. Plot the sample at angle 0, then walk the first quarter in
//    round(2 pi u / 4) steps of equal angle, turning a unit vector by one
//    fixed rotation per step; each step gives a sample, the two radii times
//    the vector rounded half up.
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
  const double cxr = std::round(ax), cyr = std::round(ay);
  if (std::fabs(cxr) > 2147483647.0 || std::fabs(cyr) > 2147483647.0) return;
  const i64 cx = static_cast<i64>(cxr), cy = static_cast<i64>(cyr);
  const double u = std::fabs(bx - ax);
  if (!(u <= kMaxArcRadius)) return;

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
    if (on_arc(s.t)) out.set(cx + s.f, cy - s.g, colour);
    if (on_arc(kPi - s.t)) out.set(cx - s.f, cy - s.g, colour);
    if (on_arc(kPi + s.t)) out.set(cx - s.f, cy + s.g, colour);
    if (on_arc(kTwoPi - s.t)) out.set(cx + s.f, cy + s.g, colour);
  };

  const i64 steps = static_cast<i64>(std::floor(0.5 + kTwoPi * u / 4));
  Sample last{static_cast<i64>(std::floor(0.5 + rx)), 0, 0.0};
  Sample held = last;
  set_sample(last);
  if (steps > 0) {
    const double s = (kPi / 2) / static_cast<double>(steps);
    const double cos_s = std::cos(s), sin_s = std::sin(s);
    double vx = 1, vy = 0;  // (cos t, -sin t)
    for (i64 k = 1; k <= steps; ++k) {
      const double nx = vx * cos_s + vy * sin_s;
      const double ny = vy * cos_s - vx * sin_s;
      vx = nx;
      vy = ny;
      const Sample sample{static_cast<i64>(std::floor(0.5 + rx * vx)),
                          static_cast<i64>(std::floor(0.5 + ry * -vy)), static_cast<double>(k) * s};
      if (std::abs(sample.f - last.f) <= 1 && std::abs(sample.g - last.g) <= 1) {
        held = sample;
      } else {
        set_sample(held);
        last = held;
        held = sample;
      }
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
