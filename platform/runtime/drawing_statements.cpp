// The drawing statements: each runs its operation on the screen.
#include "platform/drawing/graphics.h"
#include "platform/runtime/runtime.h"

namespace platform {

// Each statement method hands statement its operation as a lambda together with w; the lambda
// captures the arguments by reference, so it must not outlive this call.
void Runtime::set_world_window(float x1, float y1, float x2, float y2, bool y_down, Where w) {
  statement(w, [&] { graphics::set_world_window(screen_, {x1, y1}, {x2, y2}, y_down); });
}

// The point goes unchanged to the graphics layer, with screen_ as the target.
void Runtime::plot_point(Point p, Where w) {
  statement(w, [&] { graphics::plot_point(screen_, p); });
}

void Runtime::draw_line(Point from, Point to, LineStyle style, Where w) {
  statement(w, [&] { graphics::draw_line(screen_, from, to, style); });
}

void Runtime::draw_line_to(Point to, LineStyle style, Where w) {
  statement(w, [&] { graphics::draw_line_to(screen_, to, style); });
}

void Runtime::draw_line_by(Point from, Point offset, LineStyle style, Where w) {
  statement(w, [&] { graphics::draw_line_by(screen_, from, offset, style); });
}

void Runtime::draw_commands(std::string_view commands, Where w) {
  statement(w, [&] { graphics::draw_commands(screen_, commands); });
}

// Negative start or end angles in arc add lines from the centre; angles above 2 pi raise error 5.
void Runtime::draw_ellipse_arc(Point centre, float radius, ArcOptions arc, Where w) {
  statement(w, [&] { graphics::draw_ellipse_arc(screen_, centre, radius, arc); });
}

// Fill and border pass through unchanged as 64-bit values.
void Runtime::flood_fill(Point start, std::int64_t fill, std::int64_t border, Where w) {
  statement(w, [&] { graphics::flood_fill(screen_, start, fill, border); });
}

// tile is a view, so the bytes it refers to must stay alive until the fill returns.
void Runtime::flood_fill_tiled(Point start, std::string_view tile, std::int64_t border, Where w) {
  statement(w, [&] { graphics::flood_fill_tiled(screen_, start, tile, border); });
}

void Runtime::set_palette_entry(std::int64_t attribute, std::int64_t value, Where w) {
  statement(w, [&] { graphics::set_palette_entry(screen_, attribute, value); });
}

// The span is passed on unchanged; the rectangle runs between corners a and b.
void Runtime::capture_rectangle(Point a, Point b, BufferSpan span, Where w) {
  statement(w, [&] { graphics::capture_rectangle(screen_, a, b, span); });
}

void Runtime::draw_captured(Point at, BufferSpan span, Where w) {
  statement(w, [&] { graphics::draw_captured(screen_, at, span); });
}

}  // namespace platform
