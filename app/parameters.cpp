// The first questions of a measurement: the mirror's diameter and focal
// length over the mirror blank, the number of zones with a suggestion, and
// the coefficient b under the table of conics.
#include "app/steps.h"
#include "platform/values/numbers.h"
#include "platform/values/texts.h"

namespace app {
namespace {

using platform::kLineEnd;
using platform::kOpen;
using platform::LineStyle;
using platform::Tab;

// One question: the prompt and "? " on the freshly blanked prompt row, then
// one number read into the target.
void ask(Runtime& rt, const ProgramState& s, std::string_view prompt, float& target) {
  clear_prompt_line(rt, s.prompt_row_mode);
  rt.print_unchecked(platform::text_concat(prompt, "? "), kOpen);
  rt.read_entry(target);
}

void enter_diameter(Runtime& rt, ProgramState& s) {
  for (;;) {
    ask(rt, s, "      Diametro specchio = mm. ", s.mirror_diameter);
    if (!(s.mirror_diameter < 50 || s.mirror_diameter > 1000)) break;
    rt.print({}, kLineEnd);
    rt.print({"      ( Deve essere fra 50 e 1000 )"}, kLineEnd);
  }
  // Blanks the message's row, whether it was shown or not.
  rt.print({}, kLineEnd);
  rt.print({"                                   "}, kLineEnd);
  // The diameter turns dotted and the converging rays appear.
  rt.draw_line({170, 200}, {469, 200}, LineStyle{.colour = 0});
  rt.draw_line({170, 200}, {469, 200}, LineStyle{.colour = 8, .pattern = 0x5555});
  rt.draw_line({169, 195}, {220, -50}, LineStyle{.colour = 14, .pattern = 0x5555});
  rt.draw_line({470, 195}, {420, -50}, LineStyle{.colour = 14, .pattern = 0x5555});
}

void enter_focal_length(Runtime& rt, ProgramState& s) {
  for (;;) {
    ask(rt, s, "      Distanza focale = mm. ", s.focal_length);
    const float longest = 100 * s.mirror_diameter;
    if (!(s.focal_length < s.mirror_diameter || s.focal_length > longest)) break;
    rt.print({}, kLineEnd);
    rt.print({"      ( Deve essere fra ", s.mirror_diameter, "e", longest, ")"}, kLineEnd);
  }
}

// The suggestion rounded half upward, as the screen shows it (not limited to 10).
float shown_zone_count(const ProgramState& s) {
  return static_cast<float>(
      platform::floor_double((static_cast<double>(s.suggested_zone_count) + 0.5) * 100 / 100));
}

void enter_zone_count(Runtime& rt, ProgramState& s) {
  rt.clear_screen();
  const long double d = s.mirror_diameter;
  const long double ratio = platform::raise_to_power(d, 2) / static_cast<long double>(s.focal_length);
  s.suggested_zone_count = static_cast<float>(platform::raise_to_power(ratio, static_cast<long double>(0.4)));
  if (s.suggested_zone_count < 2) s.suggested_zone_count = 2;

  rt.set_text_cursor(8, 7);
  rt.print({"Numero di zone consigliato"}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({Tab{7}, "per specchio di", s.mirror_diameter, "mm."}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({Tab{7}, "aperto a f/", cut_focal_ratio(s), " = "}, kOpen);
  rt.print({shown_zone_count(s)}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({Tab{10}, "               (Max. 10 zone)"}, kLineEnd);
  rt.set_text_cursor(20, 8);
  rt.print({" (per accettare questo valore premere ENTER )"}, kLineEnd);
  rt.draw_commands(kEntryFrame);

  for (;;) {
    ask(rt, s, "      Quante zone desidera ", s.zone_count);
    if (s.zone_count == 0) s.zone_count = shown_zone_count(s);
    if (s.zone_count > 10) s.zone_count = 10;
    if (!(s.zone_count < 2)) break;
  }
  s.zone_count = platform::to_short_integer(s.zone_count);
}

void enter_coefficient(Runtime& rt, ProgramState& s) {
  rt.clear_screen();
  rt.set_text_colors(14);
  rt.set_text_cursor(5, 10);
  rt.print({"COEFFICIENTI DI DEFORMAZIONE"}, kLineEnd);
  rt.set_text_colors(7);
  rt.set_text_cursor(8, 10);
  rt.print({"IPERBOLE          b  < -1"}, kLineEnd);
  rt.set_text_cursor(10, 10);
  rt.print({"PARABOLA          b  = -1"}, kLineEnd);
  rt.set_text_cursor(12, 10);
  rt.print({"ELLISSE        -1 < b  <  0"}, kLineEnd);
  rt.set_text_cursor(14, 10);
  rt.print({"CIRCONFER.        b  =  0"}, kLineEnd);
  rt.set_text_cursor(16, 10);
  rt.print({"ELLISSE           b  >  0"}, kLineEnd);
  rt.draw_commands(kEntryFrame);
  ask(rt, s, "      Coeff. di deformazione (b) ", s.deformation_coefficient);
}

}  // namespace

void enter_mirror_parameters(Runtime& rt, ProgramState& s) {
  s.prompt_row_mode = 0;
  draw_mirror_blank(rt, s);
  enter_diameter(rt, s);
  enter_focal_length(rt, s);
  enter_zone_count(rt, s);
  enter_coefficient(rt, s);
}

}  // namespace app
