// The error graph: the surface profile over a grid against the zone radii,
// hatched down to the base line, with a header of the mirror's data, a legend
// of the vertical scale and, when the profile closes at the edge, the summary
// of the peak-to-valley error in wavelengths and its run of tones. A key then
// leads back to the magnification question.
#include <cmath>

#include "app/steps.h"
#include "platform/values/numbers.h"
#include "platform/values/texts.h"

namespace app {
namespace {

using platform::Blanks;
using platform::kLineEnd;
using platform::kOpen;
using platform::LineStyle;
using platform::Point;
using platform::Tab;
using platform::Text;

// The Greek lambda, drawn in yellow from the pixel named by the move command
// in front of it.
constexpr std::string_view kLambdaGlyph = "c14 r1 d1 l2 bd1 br2 r1 d3 l1 g3 d1 br6 r1 u1 l1 u2 g1 u3 h2 d1";

void draw_lambda(Runtime& rt, std::string_view move, platform::Where w = platform::Where::current()) {
  rt.draw_commands(platform::text_concat(move, kLambdaGlyph), w);
}

void print_header(Runtime& rt, ProgramState& s) {
  rt.set_text_colors(14);
  rt.set_text_cursor(3, 5);
  rt.print({"D = mm.", s.mirror_diameter}, kLineEnd);
  rt.set_text_cursor(4, 5);
  rt.print({"F = mm.", s.focal_length}, kLineEnd);
  s.graph_focal_ratio = cut_focal_ratio(s);
  s.graph_focal_ratio_text = platform::number_to_text(s.graph_focal_ratio);
  rt.set_text_cursor(5, 5);
  const Text ratio = trim_blanks(s.graph_focal_ratio_text);
  rt.print({"(F/", ratio, ")"}, kLineEnd);
  rt.set_text_cursor(6, 5);
  rt.print({"Y =", s.y_scale}, kLineEnd);
  rt.set_text_cursor(7, 5);
  rt.print({"b = ", s.deformation_coefficient}, kLineEnd);
  rt.print({Blanks{6}, "= 5600 \x8F"}, kLineEnd);
}

// One grid step of 10 height units is lambda / (S / 10).
void draw_legend(Runtime& rt, ProgramState& s) {
  draw_lambda(rt, "BM 35,114");
  rt.draw_commands("c14 BM 35,178  E2 L4 F2 U18 G2 R4 H1");
  draw_lambda(rt, "BM 50,162");
  rt.set_text_cursor(11, 9);
  rt.print({"/", s.y_scale / 10}, kLineEnd);
  rt.set_text_colors(7);
}

void draw_grid_and_zone_lines(Runtime& rt, ProgramState& s) {
  for (s.grid_y = 120; s.grid_y >= 0; s.grid_y = s.grid_y - 10) {
    rt.draw_line_by(Point{0, s.grid_y}, Point{256, 0});
  }
  rt.draw_line(Point{0, 80}, Point{255, 80}, LineStyle{14, 0xFFFF, platform::LineShape::segment});
  rt.draw_line(Point{0, 0}, Point{0, 160});
  for (s.zone_index = 1; s.zone_index <= s.zone_count; s.zone_index = s.zone_index + 1) {
    const float x = s.plot_x_scale * zone_table(s, s.zone_index, outer_radius) - 1;
    rt.draw_line_by(Point{x, 0}, Point{0, 160});
  }
}

// Each zone's outer radius above its zone line, the label's last character
// in column K*r/3.2; a column outside the screen raises kIllegalFunctionCall at the cursor
// setting, and after Yes the label goes wherever the cursor stands.
void print_radius_labels(Runtime& rt, ProgramState& s) {
  rt.set_text_colors(14);
  rt.set_text_cursor(2, 1);
  rt.print({"0"}, kLineEnd);
  for (s.zone_index = 1; s.zone_index <= s.zone_count; s.zone_index = s.zone_index + 1) {
    const float radius = zone_table(s, s.zone_index, outer_radius);
    const Text text = platform::number_to_text(radius);
    const double position =
        static_cast<double>(s.plot_x_scale * radius) / 3.2 - static_cast<double>(text.size()) + 2;
    rt.set_text_cursor(2, platform::round_to_integer(position));
    rt.print_unchecked(platform::text_trim_leading(text), kLineEnd);
  }
}

void draw_profile(Runtime& rt, ProgramState& s) {
  rt.plot_point(Point{0, 80});
  rt.set_text_colors(10);
  for (s.zone_index = 1; s.zone_index <= s.zone_count; s.zone_index = s.zone_index + 1) {
    const float edge = s.plot_x_scale * zone_table(s, s.zone_index, outer_radius);
    const float x = static_cast<float>(static_cast<double>(edge) - 0.3);
    rt.draw_line_to(Point{x, plot_height(s, s.zone_index)});
  }
}

// Vertical bars about 5 pixels apart under the straight line between the
// profile's heights at each zone's two edges. The zone ends when the next bar
// would stand at or beyond its outer edge, the whole hatching when it would
// stand at or beyond the window's right edge. A bar position that is not
// finite, or that adding the bar spacing no longer moves (far below 0), could
// satisfy neither test: such a zone is ended there too and the next zone
// starts at its own inner edge.
void draw_hatching(Runtime& rt, ProgramState& s) {
  rt.set_text_colors(9);
  for (s.zone_index = 1; s.zone_index <= s.zone_count; s.zone_index = s.zone_index + 1) {
    const float i = s.zone_index;
    plot_height(s, i) = i > 1 ? 80 + cumulative_height(s, i - 1) : 80;
    const float outer_edge = s.plot_x_scale * zone_table(s, i, outer_radius);
    const float scaled_width = s.plot_x_scale * zone_table(s, i, zone_width);
    s.hatch_x = outer_edge - scaled_width;
    for (;;) {
      rt.draw_line_by(Point{s.hatch_x, 0}, Point{0, platform::floor_single(plot_height(s, i))});
      const float previous_x = s.hatch_x;
      s.hatch_x = static_cast<float>(static_cast<double>(s.hatch_x) + 1.998);
      plot_height(s, i) = static_cast<float>(static_cast<double>(plot_height(s, i)) +
                                             static_cast<double>(zone_table(s, i, height_step)) * 1.998 /
                                                 static_cast<double>(scaled_width));
      if (s.hatch_x >= s.plot_x_scale * zone_table(s, i, outer_radius)) break;
      if (s.hatch_x >= 255) return;
      if (!std::isfinite(s.hatch_x) || s.hatch_x == previous_x) break;
    }
  }
}

void print_summary(Runtime& rt, ProgramState& s) {
  const float surface = platform::absolute_value(s.error_fraction);
  const float wavefront = platform::absolute_value(cut_to_hundredths(s.error_fraction / 2));
  rt.print({"Max."}, kOpen);
  rt.set_text_colors(15);
  rt.print({" surface"}, kOpen);
  rt.set_text_colors(14);
  rt.print({" error for   = 5600 \x8F:   /", surface, Tab{48}, "("}, kOpen);
  rt.set_text_colors(15);
  rt.print({" wavefront"}, kOpen);
  rt.set_text_colors(14);
  rt.print({" error:   /", wavefront, ")"}, kLineEnd);
  draw_lambda(rt, "BM 190,434");
  draw_lambda(rt, "BM 285,434");
  draw_lambda(rt, "BM 533,434");
  for (s.zone_index = 1; s.zone_index <= 2; s.zone_index = s.zone_index + 1) {
    for (s.beep_frequency = 1000; s.beep_frequency <= 3000; s.beep_frequency = s.beep_frequency + 500) {
      rt.play_tone(s.beep_frequency, 1);
    }
  }
}

}  // namespace

platform::Text trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return Text(text.substr(first, last - first + 1));
}

void error_graph(Runtime& rt, ProgramState& s) {
  rt.clear_screen();
  s.prompt_row_mode = -1;
  print_header(rt, s);
  draw_legend(rt, s);
  draw_grid_and_zone_lines(rt, s);
  print_radius_labels(rt, s);
  draw_profile(rt, s);
  draw_hatching(rt, s);

  clear_prompt_line(rt, s.prompt_row_mode);
  rt.set_text_colors(14);
  // The profile closes at the edge only when the reduction's sums are finite.
  if (s.y_scale != 0 && platform::absolute_value(s.edge_height / s.y_scale) < 0.015f) print_summary(rt, s);

  rt.wait_for_key();
}

}  // namespace app
