// The standard VGA 8 x 16 glyphs of code page 437, one per byte value; each
// row is one byte with the most significant bit leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using Glyph = std::array<std::uint8_t, 16>;
const std::array<Glyph, 256>& glyphs_8x16();

}  // namespace platform
