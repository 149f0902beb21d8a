// The palette, and pictures taken from the screen and put back.
//
// A palette entry is given as 6-bit blue, green and red components and
// scaled to 8 bits. A captured picture holds its width and height, then each
// pixel row as four plane rows of bits; putting it back combines it with
// what the screen shows by exclusive-or, so putting it twice restores the
// screen. Both ends of a capture and the whole of a put must lie on the
// screen.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/drawing/graphics.h"
#include "platform/drawing/pixels.h"

namespace platform {

BufferSpan buffer_span(void* address, std::int64_t bytes) {
  return {static_cast<std::uint8_t*>(address), bytes > 0 ? static_cast<std::size_t>(bytes) : 0};
}

}  // namespace platform

namespace platform::graphics {

std::uint8_t palette_level(int component) {
  return static_cast<std::uint8_t>(std::nearbyint(4.0634918212890625 * component - 0.49999991059303284));
}

void set_palette_entry(Screen& screen, std::int64_t attribute, std::int64_t value) {
  if (!require_graphics(screen)) return;
  if (attribute < 0 || attribute > 15 || (value & ~std::int64_t{0x3F3F3F}) != 0) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  const Rgb red = palette_level(static_cast<int>(value & 63));
  const Rgb green = palette_level(static_cast<int>((value >> 8) & 63));
  const Rgb blue = palette_level(static_cast<int>((value >> 16) & 63));
  screen.picture().set_palette(static_cast<int>(attribute), red << 16 | green << 8 | blue);
  screen.picture().changed();
}

std::size_t capture_size(int width, int height) {
  const std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
  return 4 + 4 * bytes_per_row * static_cast<std::size_t>(height);
}

void capture_rectangle(Screen& screen, Point a, Point b, BufferSpan span) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  const auto pa = to_pixel(g, a);
  const auto pb = to_pixel(g, b);
  if (!pa || !pb || !on_screen(pa->x, pa->y) || !on_screen(pb->x, pb->y)) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  const int left = std::min(pa->x, pb->x), top = std::min(pa->y, pb->y);
  const int width = std::abs(pa->x - pb->x) + 1, height = std::abs(pa->y - pb->y) + 1;
  if (span.data == nullptr || span.bytes < capture_size(width, height)) {
    raise_runtime_error(kIllegalFunctionCall);
    return;
  }
  g.cursor_x = b.x;
  g.cursor_y = b.y;

  const Picture& picture = screen.picture();
  const std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
  std::uint8_t* out = span.data;
  out[0] = static_cast<std::uint8_t>(width & 255);
  out[1] = static_cast<std::uint8_t>(width >> 8);
  out[2] = static_cast<std::uint8_t>(height & 255);
  out[3] = static_cast<std::uint8_t>(height >> 8);
  out += 4;
  for (int j = 0; j < height; ++j) {
    std::fill(out, out + 4 * bytes_per_row, std::uint8_t{0});
    for (int i = 0; i < width; ++i) {
      const int value = picture.pixel(left + i, top + j);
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
  const int width = in[0] | in[1] << 8;
  const int height = in[2] | in[3] << 8;
  const auto p = to_pixel(screen.graphics_state(), at);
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
      for (int plane = 0; plane < 4; ++plane)
        if ((in[plane * bytes_per_row + i / 8] >> (7 - i % 8)) & 1) value |= 1 << plane;
      const int x = p->x + i, y = p->y + j;
      out.set(x, y, out.get(x, y) ^ value);
    }
    in += 4 * bytes_per_row;
  }
  out.mark();
}

}  // namespace platform::graphics
