/*
 * Holds the 256 glyphs of the 8x16 font as one constant table.
 */
#include "platform/glyphs.h"

namespace platform {

const std::array<Glyph, 256>& glyphs_8x16() {
  static constexpr std::array<Glyph, 256> table = {{
#include "platform/glyphs_8x16.inc"
  }};
  return table;
}

}  // namespace platform
