// What the drawing files share: the screen's bounds, the colour rules, the
// rounding of a pixel position, the writer that sets pixels and tells the
// frame builder once, and the clipped segment that command texts and arcs
// draw with. Only the drawing code includes this.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/drawing/graphics.h"
#include "platform/values/errors.h"

namespace platform::graphics {

using i64 = std::int64_t;

inline bool on_screen(i64 x, i64 y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

// Drawing needs the graphics screen: on the text screen, kIllegalFunctionCall.
inline bool require_graphics(const Screen& screen) {
  if (screen.graphics()) return true;
  raise_runtime_error(kIllegalFunctionCall);
  return false;
}

inline int low_bits(std::int64_t colour) { return static_cast<int>(colour & 15); }

inline int colour_or_foreground(const Screen& screen, std::optional<std::int64_t> colour) {
  return low_bits(colour ? *colour : screen.foreground());
}

// The nearest whole number, a half to the even one, when it fits 32 bits.
inline std::optional<std::int32_t> round_even_32(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

// Sets pixels of the graphics screen and tells the frame builder once, at
// the end of the operation, when any was set.
class Changes {
 public:
  explicit Changes(Picture& picture) : picture_(picture) {}
  ~Changes() {
    if (any_) picture_.changed();
  }
  Changes(const Changes&) = delete;
  Changes& operator=(const Changes&) = delete;

  void set(i64 x, i64 y, int colour) {
    if (!on_screen(x, y)) return;
    picture_.set_pixel(static_cast<int>(x), static_cast<int>(y), static_cast<std::uint8_t>(colour));
    any_ = true;
  }
  std::uint8_t get(i64 x, i64 y) const { return picture_.pixel(static_cast<int>(x), static_cast<int>(y)); }
  void mark() { any_ = true; }

 private:
  Picture& picture_;
  bool any_ = false;
};

// A segment between two pixels, clipped at the screen's edges, in a style
// read from bit 15 (segments.cpp).
void draw_segment(Changes& out, i64 x0, i64 y0, i64 x1, i64 y1, int colour, std::uint16_t style);

}  // namespace platform::graphics
