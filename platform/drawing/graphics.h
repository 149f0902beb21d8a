// Drawing on the graphics screen: the coordinate window, points, segments,
// boxes, turtle command texts, ellipse arcs, plain and tiled fills, palette
// entries, and capturing a rectangle and putting it back.
//
// These are the pure operations on a Screen; the runtime's statements wrap
// them (runtime/drawing_statements.cpp). They live by family in this folder:
// segments.cpp (mapping, points, lines, boxes), commands.cpp, arcs.cpp,
// fills.cpp and pictures.cpp (palette, capture and put). Each one called
// while the text screen is active raises kIllegalFunctionCall and does
// nothing. An operation that fails raises kIllegalFunctionCall and changes
// nothing at all: no pixel, no palette entry, no cursor or colour (a command text stops at its failing
// command, after those before it).
//
// Points are user coordinates, mapped to pixels through the coordinate window
// when one is set. A point that is not finite, or whose pixel does not fit a
// 32-bit whole number, has no pixel: a point, segment, box, fill or arc that
// needs it draws nothing (without error), while the graphics cursor and the
// drawing colour are still set as the operation says. capture_rectangle and
// draw_captured count such a point as off the screen, and so raise
// kIllegalFunctionCall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/screens/screen.h"

namespace platform {

// A user point of the coordinate window.
struct Point {
  float x = 0, y = 0;
};
enum class LineShape { segment, box, filled_box };
struct LineStyle {
  std::optional<std::int64_t> colour = {};  // the foreground colour when absent
  std::uint16_t pattern = 0xFFFF;           // read from bit 15; segments only
  LineShape shape = LineShape::segment;
};
struct ArcOptions {
  std::optional<std::int64_t> colour = {};
  std::optional<float> start = {}, end = {};  // radians; the whole ellipse when absent
  std::optional<float> aspect = {};
};
// A stretch of memory that a captured picture is written to or read from.
struct BufferSpan {
  std::uint8_t* data = nullptr;
  std::size_t bytes = 0;
};
// The span of `bytes` bytes at `address`; none when bytes is not positive.
BufferSpan buffer_span(void* address, std::int64_t bytes);

}  // namespace platform

namespace platform::graphics {

// The graphics screen's pixels.
inline constexpr int kWidth = kPictureWidth;
inline constexpr int kHeight = kGraphicsPictureHeight;

struct Pixel {
  std::int32_t x = 0, y = 0;
  bool operator==(const Pixel&) const = default;
};

// The pixel of a user point: through the window in single precision and then
// to the nearest whole number, a half to the even one. Nullopt when the point
// has no pixel (see above).
std::optional<Pixel> to_pixel(const GraphicsState& state, Point p);

// Sets the coordinate window with corners a and b in either order; the
// graphics cursor keeps its pixel position. Equal x or equal y: kIllegalFunctionCall.
void set_world_window(Screen& screen, Point a, Point b, bool y_down);

// Sets the graphics cursor to p and the pixel there, if any, to the colour
// (the foreground colour when omitted).
void plot_point(Screen& screen, Point p, std::optional<std::int64_t> colour = std::nullopt);

// A segment, box or filled box between two points; the cursor ends at `to`.
void draw_line(Screen& screen, Point from, Point to, const LineStyle& style = {});
// The same from the graphics cursor.
void draw_line_to(Screen& screen, Point to, const LineStyle& style = {});
// The same to from + offset.
void draw_line_by(Screen& screen, Point from, Point offset, const LineStyle& style = {});

// Runs a turtle command text (B, M, C, N, U, D, L, R, E, F, G, H). A letter
// that is no command, an M without its comma, a number with a sign or point
// but no digit, an M or C without its number, or a C whose number is not
// whole raise kIllegalFunctionCall: the commands before it have drawn.
void draw_commands(Screen& screen, std::string_view commands);

// The outline of an ellipse, or an arc of it, centred at `centre`; r is the
// radius in user x units. An absolute angle above 2 pi (in single precision)
// raises kIllegalFunctionCall.
void draw_ellipse_arc(Screen& screen, Point centre, float r, const ArcOptions& arc = {});

// Fills from the pixel of `start` up to the border attribute.
void flood_fill(Screen& screen, Point start, std::int64_t fill, std::int64_t border);
// The same with a tile pattern; an empty tile or one over 256 bytes: kIllegalFunctionCall.
void flood_fill_tiled(Screen& screen, Point start, std::string_view tile, std::int64_t border);

// The 8-bit level of a 6-bit palette component (0 to 63).
std::uint8_t palette_level(int component);
// Sets the palette entry of an attribute from blue * 65536 + green * 256 + red,
// each 0 to 63.
void set_palette_entry(Screen& screen, std::int64_t attribute, std::int64_t value);

// The capture format: width and height as 16-bit little-endian words, then
// per pixel row four plane rows of ceil(width / 8) bytes, leftmost pixel in
// the most significant bit.
std::size_t capture_size(int width, int height);
// Copies the rectangle with the two mapped corners (both included) into span.
void capture_rectangle(Screen& screen, Point a, Point b, BufferSpan span);
// Puts a captured picture with its top-left pixel at the mapped `at`,
// combining each pixel with the screen's by exclusive-or.
void draw_captured(Screen& screen, Point at, BufferSpan span);

}  // namespace platform::graphics
