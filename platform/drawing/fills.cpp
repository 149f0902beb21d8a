// Flood fills, plain and tiled: from one pixel, every pixel reachable left,
// right, up and down without crossing the border attribute.
//
// The fill goes breadth first, wave by wave, over a map of visited pixels,
// so its order (and with it which pixels a tile stops at) is fixed. A tile
// is up to 64 rows of four plane bytes, anchored at the screen's top-left
// pixel and repeated; a tiled fill does not go on through a pixel, reached
// from above or below, that already shows its own non-zero tile colour.
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/drawing/pixels.h"

namespace platform::graphics {
namespace {

// The breadth-first fill from one pixel. `paint(x, y)` is the colour a pixel
// takes; with `tiled` a pixel reached from above or below that already holds
// its own colour, when that is not 0, is only marked as visited. Each wave is
// taken in order and each pixel's neighbours left, right, up, down.
template <class Paint>
void fill_region(Changes& out, Pixel start, int border, bool tiled, Paint paint) {
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(kWidth) * kHeight, 0);
  std::vector<std::int32_t> wave, next;
  const auto index = [](i64 x, i64 y) { return static_cast<std::int32_t>(y * kWidth + x); };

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
        if (visited[n]) return;
        const int here = out.get(nx, ny);
        if (here == border) return;
        visited[n] = 1;
        const int colour = paint(nx, ny);
        if (tiled && vertical && here == colour && colour != 0) return;
        out.set(nx, ny, colour);
        next.push_back(n);
      };
      reach(x - 1, y, false);
      reach(x + 1, y, false);
      reach(x, y - 1, true);
      reach(x, y + 1, true);
    }
    wave.swap(next);
  }
}

}  // namespace

void flood_fill(Screen& screen, Point start, std::int64_t fill, std::int64_t border) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  const int colour = low_bits(fill);
  const int edge = low_bits(border);
  g.cursor_x = start.x;
  g.cursor_y = start.y;
  g.drawing_colour = colour;
  const auto at = to_pixel(g, start);
  if (!at || !on_screen(at->x, at->y)) return;
  Changes out(screen.picture());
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
  g.cursor_x = start.x;
  g.cursor_y = start.y;
  const auto at = to_pixel(g, start);
  if (!at || !on_screen(at->x, at->y)) return;

  // The tile's colours, anchored at pixel (0, 0) of the screen.
  const i64 rows = static_cast<i64>((tile.size() + 3) / 4);
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(rows) * 8, 0);
  for (std::size_t i = 0; i < tile.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(tile[i]);
    const std::size_t row = i / 4, plane = i % 4;
    for (int column = 0; column < 8; ++column)
      if ((byte >> (7 - column)) & 1) colours[row * 8 + column] |= static_cast<std::uint8_t>(1 << plane);
  }
  const auto paint = [&](i64 x, i64 y) { return static_cast<int>(colours[(y % rows) * 8 + x % 8]); };

  Changes out(screen.picture());
  const int here = out.get(at->x, at->y);
  const int own = paint(at->x, at->y);
  if (here == edge || (here == own && own != 0)) return;
  fill_region(out, *at, edge, true, paint);
}

}  // namespace platform::graphics
