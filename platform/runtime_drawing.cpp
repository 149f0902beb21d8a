// The drawing statements: each runs its operation on the screen unless an
// error is pending, then makes the statement check.
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace platform {

// The graphics call is skipped while an error is pending, but end_statement(w) runs in every case.
// So drawing errors raised through raise_runtime_error are reported at this same statement's
// check.
void Runtime::set_world_window(float x1, float y1, float x2, float y2, bool y_down, Where w) {
  if (!pending()) graphics::set_world_window(screen(), {x1, y1}, {x2, y2}, y_down);
  end_statement(w);
}

void Runtime::plot_point(Point p, Where w) {
  if (!pending()) graphics::plot_point(screen(), p);
  end_statement(w);
}

void Runtime::draw_line(Point from, Point to, LineStyle style, Where w) {
  if (!pending()) graphics::draw_line(screen(), from, to, style);
  end_statement(w);
}

void Runtime::draw_line_to(Point to, LineStyle style, Where w) {
  if (!pending()) graphics::draw_line_to(screen(), to, style);
  end_statement(w);
}

void Runtime::draw_line_by(Point from, Point offset, LineStyle style, Where w) {
  if (!pending()) graphics::draw_line_by(screen(), from, offset, style);
  end_statement(w);
}

// The command text is passed on whole, and this layer does not parse it.
void Runtime::draw_commands(std::string_view commands, Where w) {
  if (!pending()) graphics::draw_commands(screen(), commands);
  end_statement(w);
}

void Runtime::draw_ellipse_arc(Point centre, float radius, ArcOptions arc, Where w) {
  if (!pending()) graphics::draw_ellipse_arc(screen(), centre, radius, arc);
  end_statement(w);
}

// The fill and border values are passed on as the program gave them, with no range check at this
// level.
void Runtime::flood_fill(Point start, std::int64_t fill, std::int64_t border, Where w) {
  if (!pending()) graphics::flood_fill(screen(), start, fill, border);
  end_statement(w);
}

void Runtime::flood_fill_tiled(Point start, std::string_view tile, std::int64_t border, Where w) {
  if (!pending()) graphics::flood_fill_tiled(screen(), start, tile, border);
  end_statement(w);
}

void Runtime::set_palette_entry(std::int64_t attribute, std::int64_t value, Where w) {
  if (!pending()) graphics::set_palette_entry(screen(), attribute, value);
  end_statement(w);
}

// capture_rectangle and draw_captured both pass their BufferSpan straight through, and this layer
// neither reads nor sizes it.
void Runtime::capture_rectangle(Point a, Point b, BufferSpan span, Where w) {
  if (!pending()) graphics::capture_rectangle(screen(), a, b, span);
  end_statement(w);
}

void Runtime::draw_captured(Point at, BufferSpan span, Where w) {
  if (!pending()) graphics::draw_captured(screen(), at, span);
  end_statement(w);
}

}  // namespace platform
