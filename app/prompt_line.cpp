// The prompt row that every question of the program stands on: text row 25,
// or row 28, under the graph, once the error graph has been shown.
#include "app/steps.h"
#include "platform/values/numbers.h"
#include "platform/values/texts.h"

namespace app {

void clear_prompt_line(Runtime& rt, float mode) {
  const int row = platform::round_to_integer(mode) == -1 ? 28 : 25;
  rt.set_text_cursor(row, 1);
  rt.print({platform::text_of_blanks(79)}, platform::kLineEnd);
  rt.set_text_cursor(row, 1);
}

}  // namespace app
