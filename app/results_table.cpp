// The numeric results table: the twelve columns of the reduction for every
// zone, in two framed halves of six columns, each value rounded to three
// decimals; any key returns to the menu.
#include "app/steps.h"
#include "platform/values/numbers.h"

namespace app {
namespace {

using platform::kLineEnd;
using platform::LineShape;
using platform::LineStyle;
using platform::Point;

// A text row or column of the program's numbers: the nearest whole number.
std::int64_t to_whole(float x) { return platform::round_to_integer(x); }

}  // namespace

// Restoring the data, reading a heading and storing a cell are statements of
// the table's own that no statement operation of the runtime ends, so they end
// by hand: a heading read past the data or a cell's subscript check raises its
// error there, and the box comes up before the next thing is printed. The
// rounding that follows a cell raises nothing and needs no check.
void results_table(Runtime& rt, ProgramState& s) {
  rt.restore_data();
  rt.end_statement();
  rt.clear_screen();
  s.table_half = 0;
  s.table_column = 0;

  for (;;) {
    // The frame runs through text rows 1, 14 and 28 and columns 4 and 75;
    // the second half draws it again over itself.
    rt.set_text_colors(10);
    rt.draw_line(Point{10, 174}, Point{239, -8}, LineStyle{std::nullopt, 0xFFFF, LineShape::box});
    rt.draw_line(Point{10, 83}, Point{239, 83});

    for (s.half_column = 1; s.half_column <= 6; s.half_column = s.half_column + 1) {
      rt.set_text_colors(14);
      s.column_heading = rt.read_next_data_item();
      rt.end_statement();
      s.table_column = s.table_column + 1;
      const float text_column = 11 * s.half_column - 3;
      rt.set_text_cursor(s.table_half == 0 ? 2 : 16, std::nullopt);
      rt.set_text_cursor(std::nullopt, to_whole(text_column));
      rt.print({s.column_heading}, kLineEnd);
      rt.set_text_colors(7);

      for (s.zone_index = 1; s.zone_index <= s.zone_count; s.zone_index = s.zone_index + 1) {
        s.cell_value = s.table_column == 8 ? s.correction : zone_table(s, s.zone_index, s.table_column);
        rt.end_statement();
        // Three decimals, exact halves of the (single) thousandfold upward.
        const float thousandfold = 1000 * s.cell_value;
        s.cell_value =
            static_cast<float>(platform::floor_double(0.5 + static_cast<double>(thousandfold)) / 1000);
        const float row = s.zone_index + (s.table_half == 0 ? 3 : 17);
        rt.set_text_cursor(to_whole(row), to_whole(text_column));
        rt.print_unchecked(platform::format_with_mask("###.###", s.cell_value), kLineEnd);
      }
    }

    if (s.table_half != 0) break;
    s.table_half = 6;
  }

  rt.wait_for_key();
}

}  // namespace app
