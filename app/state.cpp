/*
 * Maps the program's 1-based single-precision subscripts onto the state's 0-based arrays, handing
 * back each element by reference after its subscript is rounded and checked.
 */
#include "app/state.h"

#include "platform/values/numbers.h"

namespace app {
namespace {

// Rounds first, then shifts to 0-based: subscript 2.6 becomes 3, then index 2, which is checked
// against count.
std::size_t checked(float subscript, int count) {
  return static_cast<std::size_t>(
      platform::check_subscript(platform::round_to_integer(subscript) - 1, count));
}

}  // namespace

float& zone_table(ProgramState& s, float row, float column) {
  const std::size_t r = checked(row, kTableRows);
  return s.zone_table_cells[r][checked(column, kTableColumns)];
}

float& cumulative_height(ProgramState& s, float index) {
  return s.cumulative_height_cells[checked(index, kTableRows)];
}

float& plot_height(ProgramState& s, float index) { return s.plot_height_cells[checked(index, kTableRows)]; }

}  // namespace app
