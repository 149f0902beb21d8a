// The main menu: the five choices, the mirror's general data, and the wait
// for a key from 1 to 5.
#include "app/steps.h"
#include "platform/values/numbers.h"
#include "platform/values/texts.h"

namespace app {
namespace {

using platform::kLineEnd;
using platform::kOpen;
using platform::Text;

// The text that follows "Relazione focale": F/D rounded to one decimal,
// halves upward, as "f/" and the number, at least five characters wide.
Text focal_ratio_text(const ProgramState& s) {
  // Worked example: an F/D of 4.75 gives 47.5, floor(48.0) / 10 gives 4.8, and the text is
  // "f/4.8", already five characters. A ratio of 5 gives "f/5", which is padded to "  f/5".
  const float tenfold = focal_ratio(s) * 10.0f;
  const float ratio = static_cast<float>(platform::floor_double(0.5 + static_cast<double>(tenfold)) / 10.0);
  Text text = platform::text_concat("f/", platform::text_trim_leading(platform::number_to_text(ratio)));
  if (text.size() < 5) text = platform::text_concat(platform::text_of_blanks(5 - text.size()), text);
  return text;
}

}  // namespace

// Centres the text on column 41 minus half its length. For example, "1 - Risultati numerici" has
// 22 characters and starts at column 30. The cursor stays after the text.
void print_centered(Runtime& rt, float row, std::string_view text) {
  const long double column = 41.0L - static_cast<long double>(text.size()) / 2.0L;
  rt.set_text_cursor(platform::round_to_integer(row), platform::round_to_integer(column));
  rt.print({text}, kOpen);
}

float run_main_menu(Runtime& rt, ProgramState& s) {
  // Every menu row is an offset from this base. Changing it moves the choices, but not the frames
  // drawn at fixed pixels or the data block at row 19.
  const float row_base = 3;

  rt.clear_screen();
  rt.set_text_colors(11);
  print_centered(rt, row_base + 0, "Men\x97 Principale");
  rt.set_text_colors(10);
  print_centered(rt, row_base + 2, "1 - Risultati numerici");
  // The choices are padded with blanks to the same 22 characters, so all of them start in the same
  // column.
  print_centered(rt, row_base + 3, "2 - Grafico           ");
  print_centered(rt, row_base + 4, "3 - Nuova lettura dati");
  print_centered(rt, row_base + 5, "4 - Parametri iniziali");
  print_centered(rt, row_base + 6, "5 - Esci              ");
  rt.set_text_colors(11);
  print_centered(rt, row_base + 10, "(Digitare numero corrispondente)");
  // Draws a 430 by 170 pixel frame from (100, 10) in colour 10. N brings the pen back after the
  // top edge, so the rest runs down, across and up.
  rt.draw_commands("B  m100,10 c 10 nr 430 d 170 r430 u170  ");

  rt.set_text_colors(14);
  rt.set_text_cursor(19, 32);
  rt.print({" DATI GENERALI "}, kLineEnd);
  rt.print({}, kLineEnd);

  rt.set_text_colors(7);
  const Text prefix = platform::text_of_blanks(20);
  rt.print_unchecked(
      platform::format_with_mask(prefix + " Diametro dello specchio .... #####", s.mirror_diameter),
      kLineEnd);
  rt.print_unchecked(
      platform::format_with_mask(prefix + " Distanza focale ............ #####", s.focal_length), kLineEnd);
  rt.print_unchecked(
      platform::format_with_mask(prefix + " Raggio di curvatura ........ #####", s.curvature_radius),
      kLineEnd);
  const Text ratio = focal_ratio_text(s);
  rt.print({prefix + " Relazione focale ........... ", ratio}, kLineEnd);
  rt.print_unchecked(
      platform::format_with_mask(prefix + " Coefficiente deformazione ..   ###", s.deformation_coefficient),
      kLineEnd);
  rt.print_unchecked(platform::format_with_mask(prefix + " Numero di zone .............    ##", s.zone_count),
                     kLineEnd);
  rt.draw_commands("B m100,275 c10 Nr430 d170 r430 u170");

  rt.set_text_colors(12);
  // Only a key whose number lies from 1 to 5 leaves the loop. Any other key shows the message on
  // row 17, beeps and waits again. The message stays until the menu is redrawn.
  for (;;) {
    const Text key = rt.wait_for_key();
    const float choice = static_cast<float>(platform::text_to_number(key));
    if (choice >= 1 && choice <= 5) return choice;
    print_centered(rt, 17, "(Deve essere un numero compreso fra 1 e 5)");
    rt.play_tone(500, 4);
  }
}

}  // namespace app
