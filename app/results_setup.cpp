// What comes between the readings and the reduction: the reset of the screen
// for the results after the readings, and the vertical-magnification question
// that every reduction follows, also after the error graph.
#include "app/steps.h"

namespace app {

using platform::kLineEnd;
using platform::kOpen;

void reset_results_screen(Runtime& rt, ProgramState& s) {
  s.inverse_wavelength = 1785.714f;
  // Through the text screen, so the graphics screen comes back cleared with
  // its default palette.
  rt.set_screen_mode(kTextScreen);
  rt.set_screen_mode(kGraphicsScreen);
  rt.set_text_colors(7);
  rt.set_world_window(0, -24, 255, 175, false);
}

void scale_prompt(Runtime& rt, ProgramState& s) {
  clear_prompt_line(rt, s.prompt_row_mode);
  rt.print_unchecked(" Aumento scala Y = ", kOpen);
  rt.read_entry(s.typed_y_scale);
  if (s.typed_y_scale != 0) s.y_scale = s.typed_y_scale;
  if (s.y_scale == 0) s.y_scale = 1;
  rt.clear_screen();
  rt.set_text_colors(14);
  clear_prompt_line(rt, s.prompt_row_mode);
  rt.print({"Calcoli in corso..."}, kLineEnd);
}

}  // namespace app
