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
// when x is not negative. An infinity is " Inf" or "-Inf" and a NaN " NaN",
// whatever its sign bit: four characters like a short number, so a printed
// item or a graph label placed by the text's length stays readable.
Text number_to_text(float x);

// The mask's literal text followed by x laid out in its "#" field, rounded
// half away from zero on the exact value of x. An infinite or NaN x raises
// kIllegalFunctionCall and gives the empty text, as does a pending error. Text after the
// field is copied as literal text; a mask without "#" gives itself.
Text format_with_mask(std::string_view mask, float x);

// The value of one key's text: a digit gives its value, anything else 0.
long double text_to_number(std::string_view text);

// Nearest, ties to even. Beyond the type's range the result saturates, and a
// NaN gives the lowest value (outside every bound that a subscript is checked
// against).
std::int64_t round_to_integer(long double x);
std::int32_t round_to_int32(float x);
std::int16_t to_short_integer(double x);  // kOverflow and 0 outside -32768.5 <= x < 32767.5

// Gives offset when 0 <= offset < count, else raises kSubscriptOutOfRange and gives 0.
std::int64_t check_subscript(std::int64_t offset, std::int64_t count);

float floor_single(float x);
double floor_double(double x);
long double floor_extended(long double x);

// x to the power y in extended precision; a whole exponent in the 32-bit
// range multiplies (square and multiply, so x^2 is exactly x*x rounded once).
// A negative x with a non-whole y (NaN and the infinities included) raises
// kIllegalFunctionCall and gives 0.
long double raise_to_power(long double x, long double y);

float absolute_value(float x);

}  // namespace platform
