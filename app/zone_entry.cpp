// The zones after the coefficient b: the outer radius and the knife-edge
// reading of every zone.
#include <cmath>

#include "app/steps.h"
#include "platform/values/numbers.h"
#include "platform/values/texts.h"

namespace app {
namespace {

using platform::kLineEnd;
using platform::kOpen;

// (D / 2) x (i / N)^0.6, rounded once to single precision.
float proposed_radius(const ProgramState& s, float zone) {
  const float half_diameter = s.mirror_diameter / 2;
  const float fraction = zone / s.zone_count;
  return static_cast<float>(static_cast<long double>(half_diameter) *
                            platform::raise_to_power(fraction, static_cast<long double>(0.6)));
}

// The whole number the list shows for a proposal: half away from zero.
float listed_radius(float proposal) { return std::round(proposal); }

// A zone's question: the prompt, the zone number as a number text, "= mm. ? ".
void ask_for_zone(Runtime& rt, const ProgramState& s, std::string_view prompt, float& target) {
  clear_prompt_line(rt, s.prompt_row_mode);
  rt.print_unchecked(platform::text_concat(
                         platform::text_concat(prompt, platform::number_to_text(s.zone_index)), " = mm. ? "),
                     kOpen);
  rt.read_entry(target);
}

}  // namespace

void radii_screen(Runtime& rt, ProgramState& s) {
  rt.clear_screen();
  rt.set_text_cursor(5, 15);
  rt.set_text_colors(14);
  rt.print({"Raggi esterni consigliati:"}, kLineEnd);
  rt.set_text_colors(7);
  for (s.zone_index = 1; s.zone_index <= s.zone_count; ++s.zone_index) {
    rt.set_text_cursor(platform::round_to_integer(7 + s.zone_index), 14);
    rt.print({" Zona "}, kOpen);
    rt.print_unchecked(platform::format_with_mask("##", s.zone_index), kOpen);
    rt.print({":  mm."}, kOpen);
    rt.print_unchecked(platform::format_with_mask("###", proposed_radius(s, s.zone_index)), kLineEnd);
  }
  rt.set_text_cursor(20, 4);
  rt.print({" ( Per introdurre questi valori digitare", s.zone_count, "volte ENTER )"}, kLineEnd);
  rt.draw_commands(kEntryFrame);
  for (s.zone_index = 1; s.zone_index <= s.zone_count; ++s.zone_index) {
    float& radius = zone_table(s, s.zone_index, outer_radius);
    ask_for_zone(rt, s, "      Raggio ext. zona ", radius);
    if (radius == 0) radius = listed_radius(proposed_radius(s, s.zone_index));
  }
}

void readings_screen(Runtime& rt, ProgramState& s) {
  rt.clear_screen();
  show_couder_picture(rt, s);
  for (s.zone_index = 1; s.zone_index <= s.zone_count; ++s.zone_index)
    ask_for_zone(rt, s, "      DRO1 zona ", zone_table(s, s.zone_index, observed_reading));
}

}  // namespace app
