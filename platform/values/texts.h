// Operations on the program's texts: byte strings in code page 437 with an
// explicit length. Positions count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Text = std::string;

Text text_concat(std::string_view a, std::string_view b);
Text text_head(std::string_view s, std::int64_t n);
Text text_tail(std::string_view s, std::int64_t n);
Text text_slice(std::string_view s, std::int64_t start);
Text text_slice(std::string_view s, std::int64_t start, std::int64_t n);
Text text_trim_leading(std::string_view s);
Text text_of_blanks(std::int64_t n);
// The one byte n; outside 0..255 raises kIllegalFunctionCall and gives the empty text.
Text text_of_code(std::int64_t n);
// -1 when equal, else 0; text_differs is the opposite.
int text_equal(std::string_view a, std::string_view b);
int text_differs(std::string_view a, std::string_view b);

}  // namespace platform
