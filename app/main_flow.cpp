/*
 * Drives the whole program as a loop over Step values. run keeps the current step; each case calls
 * one screen or computation and then picks the next step. All steps share one ProgramState, which
 * main_flow allocates once after switching on extended precision. The order matters: the Couder
 * picture is prepared before the parameters, because draw_mirror_blank fills the blank's side with
 * s.side_tile, which prepare_couder_picture sets. The loop has no exit of its own; the program
 * stops only inside end_program.
 */
#include "app/main_flow.h"

#include <memory>

#include "app/reduction.h"
#include "app/steps.h"
#include "platform/values/numbers.h"

namespace app {
namespace {

using platform::kLineEnd;
using platform::Tab;

// The steps in the order the program walks them; the menu's choices and the
// graph's closing key lead back to some of them.
enum class Step {
  title_page,
  picture_preparation,
  parameters_entry,
  radii_entry,
  readings_entry,
  screen_reset,
  magnification,
  reduction,
  key_drop,
  main_menu,
  results_table,
  error_graph,
  end,
};

void show_title_page(Runtime& rt) {
  rt.set_text_colors(10);
  rt.print({}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({"     P R O G R A M M A"}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.set_text_colors(7);
  rt.print({"     per il controllo, in fase di \xAE"
            "figuring\xAF o a lavoro ultimato,"},
           kLineEnd);
  rt.print({"     di specchi concavi obiettivi,"}, kLineEnd);
  rt.print({"     sferici, ellittici, parabolici e iperbolici,"}, kLineEnd);
  rt.print({"     secondo il metodo di Foucault."}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({"     Questo programma deve essere usato con apparecchi di Foucault"}, kLineEnd);
  rt.print({"     con \xAEstella\xAF solidale alla lamina di taglio"}, kLineEnd);
  rt.print({"     e schermi di Couder fino a 10 zone."}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({"     Esso indica la precisione dello specchio per Lambda=5600 \x8F,"}, kLineEnd);
  rt.print({"     sia sul vetro che sul fronte d'onda."}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({"     Il valore minimo sul vetro deve essere Lambda/8,"}, kLineEnd);
  rt.print({"     corrispondente a Lambda/4 sul fronte d'onda."}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.print({}, kLineEnd);
  rt.set_text_colors(14);
  rt.print({Tab{13}, "Riduzione delle letture al coltello di Foucault"}, kLineEnd);
  rt.print({Tab{18}, "versione 1.0 - schermi di Couder"}, kLineEnd);
}

// Rounds the menu's choice to a whole number. Choices 1 to 4 lead back into the flow.
// run_main_menu returns only values from 1 to 5, so the default case is reached by choice 5.
Step after_menu(float choice) {
  switch (platform::round_to_int32(choice)) {
    case 1:
      return Step::results_table;
    case 2:
      return Step::error_graph;
    case 3:
      return Step::readings_entry;
    case 4:
      return Step::parameters_entry;
    default:
      return Step::end;
  }
}

void run(Runtime& rt, ProgramState& s) {
  Step step = Step::title_page;
  for (;;) {
    switch (step) {
      case Step::title_page:
        show_title_page(rt);
        rt.wait_for_key();
        step = Step::picture_preparation;
        break;
      case Step::picture_preparation:
        prepare_couder_picture(rt, s);
        step = Step::parameters_entry;
        break;
      case Step::parameters_entry:
        enter_mirror_parameters(rt, s);
        step = Step::radii_entry;
        break;
      case Step::radii_entry:
        radii_screen(rt, s);
        step = Step::readings_entry;
        break;
      // Menu choice 3 returns here to take new readings while keeping the parameters and radii.
      // Choice 4 goes back to parameters_entry, which also redoes the radii.
      case Step::readings_entry:
        readings_screen(rt, s);
        step = Step::screen_reset;
        break;
      case Step::screen_reset:
        reset_results_screen(rt, s);
        step = Step::magnification;
        break;
      case Step::magnification:
        scale_prompt(rt, s);
        step = Step::reduction;
        break;
      case Step::reduction:
        reduce_readings(s);
        rt.end_statement();
        step = Step::key_drop;
        break;
      case Step::key_drop:
        // A key typed during the computation goes no further.
        rt.poll_key();
        step = Step::main_menu;
        break;
      case Step::main_menu:
        step = after_menu(run_main_menu(rt, s));
        break;
      case Step::results_table:
        results_table(rt, s);
        step = Step::main_menu;
        break;
      case Step::error_graph:
        error_graph(rt, s);
        // After the graph, the magnification is asked again and the reduction is rerun before the
        // menu comes back. error_graph has set prompt_row_mode to -1, so that question stands on
        // row 28.
        step = Step::magnification;
        break;
      case Step::end:
        // end_program does not return, so this case needs no break and no next step.
        rt.end_program();
    }
  }
}

}  // namespace

void main_flow(Runtime& rt) {
  // This must come before any reduction, because the reduction's long double squares expect the
  // full 64-bit significand.
  platform::request_extended_precision();
  // run never returns, so this state lives until the program ends.
  const auto state = std::make_unique<ProgramState>();
  rt.set_data_items(kColumnHeadings);
  run(rt, *state);
}

}  // namespace app
