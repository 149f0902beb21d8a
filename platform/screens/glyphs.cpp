/*
 * Builds the 256-entry glyph table once at compile time and returns references to it.
 */
#include "platform/screens/glyphs.h"

namespace platform {

const std::array<Glyph, 256>& glyphs_8x16() {
  static constexpr std::array<Glyph, 256> table = {{
#include "platform/screens/glyphs_8x16.inc"
  }};
  return table;
}

}  // namespace platform
