// Number texts and the numeric conventions of the program's statements.
//
// Stored numbers are single precision (float); evaluation widens to double,
// and to the 80-bit extended format (long double on x86-64) for powers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format with a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

using Text = std::string;  // code-page-437 bytes with an explicit length

// Asks the x87 unit for the full 64-bit significand on the calling thread.
void request_extended_precision();

// The shortest text of x at seven significant digits, with a leading blank
// when x is not negative.
Text number_to_text(float x);

// The mask's literal text followed by x laid out in its "#" field. An infinite
// or NaN x raises error 5 and gives the empty text, as does a pending error.
Text format_with_mask(std::string_view mask, float x);

// The value of one key's text: a digit gives its value, anything else 0.
long double text_to_number(std::string_view text);

std::int64_t round_to_integer(long double x);  // nearest, ties to even
std::int32_t round_to_int32(float x);          // nearest, ties to even
std::int16_t to_short_integer(double x);       // error 6 and 0 outside -32768.5 <= x < 32767.5

// Gives offset when 0 <= offset < count, else raises error 9 and gives 0.
std::int64_t check_subscript(std::int64_t offset, std::int64_t count);

float floor_single(float x);
double floor_double(double x);
long double floor_extended(long double x);

// x to the power y in extended precision; a whole exponent in the 32-bit
// range multiplies. A negative x with a non-whole y raises error 5 and gives 0.
long double raise_to_power(long double x, long double y);

float absolute_value(float x);

}  // namespace platform
