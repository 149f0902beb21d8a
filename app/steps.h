// The steps of the program's flow. Each takes the runtime it shows, reads and
// sounds through and the program state it reads and writes; each is entered
// from main_flow and returns to it.
#pragma once

#include "app/state.h"
#include "platform/values/numbers.h"
#include "platform/runtime/runtime.h"

namespace app {

using platform::Runtime;

// The two screens the program selects, as set_screen_mode numbers them.
inline constexpr int kTextScreen = static_cast<int>(platform::ScreenMode::text);
inline constexpr int kGraphicsScreen = static_cast<int>(platform::ScreenMode::graphics);

// Blanks columns 1 to 79 of the prompt row and leaves the cursor at its column 1.
void clear_prompt_line(Runtime& rt, float mode);

// Drawings that illustrate the entry screens.
void prepare_couder_picture(Runtime& rt, ProgramState& s);
void draw_mirror_blank(Runtime& rt, ProgramState& s);
void show_couder_picture(Runtime& rt, ProgramState& s);

// The mirror's parameters: diameter, focal length, zone count, coefficient b.
void enter_mirror_parameters(Runtime& rt, ProgramState& s);

// Zone radii and readings.
void radii_screen(Runtime& rt, ProgramState& s);
void readings_screen(Runtime& rt, ProgramState& s);

// The screen reset for the results and the magnification question.
void reset_results_screen(Runtime& rt, ProgramState& s);
void scale_prompt(Runtime& rt, ProgramState& s);

// The hub and the two ways of showing the results.
float run_main_menu(Runtime& rt, ProgramState& s);
void print_centered(Runtime& rt, float row, std::string_view text);
void results_table(Runtime& rt, ProgramState& s);
void error_graph(Runtime& rt, ProgramState& s);
platform::Text trim_blanks(std::string_view text);

// The light-green frame of the zone-count, coefficient and radii screens, in
// pixels whatever coordinate window is set.
inline constexpr std::string_view kEntryFrame = "B m16,16 c10 Nr475 d320 r475 u320";

// x cut (not rounded) to two decimals, every step in single precision.
inline float cut_to_hundredths(float x) { return platform::floor_single(x * 100) / 100; }
// F/D in single precision.
inline float focal_ratio(const ProgramState& s) { return s.focal_length / s.mirror_diameter; }
// F/D as the zone-count screen and the graph's header show it.
inline float cut_focal_ratio(const ProgramState& s) { return cut_to_hundredths(focal_ratio(s)); }

// The twelve column headings of the results table: the program's data items.
inline constexpr std::string_view kColumnHeadings =
    "\"RAD.EXT.\",\"RAD.MED.\",\"LARG.ZONA\",\"  DRT(0)\",\" DRT(1)\",\" DRO(1)\","
    "\" ERR.OSS.\",\"  CORR.\",\"ERR.CORR.\",\"  < KN >\",\" PEND.ZA\",\" < DH >\",";

}  // namespace app
