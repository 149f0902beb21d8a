// The entry editor's rules for the text of one typed number. The editor
// itself is Runtime::read_entry (entry.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The longest text the entry editor keeps.
inline constexpr std::size_t kEntryMaxLength = 255;

// True when the text is a number as the editor accepts it, or the beginning
// of one: a decimal number with an optional "-" and exponent, or a whole
// number after &H, &O or &B, either one optionally after a double quote
// (a second double quote closes the text). The empty text passes.
bool entry_text_passes(std::string_view text);

// The value of a text that passes: the nearest single-precision number to the
// longest leading part that is a number (0 when there is none), or the
// unsigned whole number after &H, &O or &B rounded to single precision.
float entry_text_value(std::string_view text);

}  // namespace platform
