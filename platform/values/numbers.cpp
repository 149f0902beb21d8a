#include "platform/values/numbers.h"

#include <fpu_control.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/values/errors.h"

namespace platform {
namespace {

// Whole numbers beyond a type's range saturate; NaN gives the lowest value,
// which lies outside every bound the program checks.
template <typename Int, typename Real>
Int saturating_round(Real x) {
  if (std::isnan(x)) return std::numeric_limits<Int>::min();
  const Real r = std::nearbyint(x);  // nearest, ties to even in the default rounding mode
  // Both limits are powers of two (the upper one plus one), exact in every format.
  const Real low = static_cast<Real>(std::numeric_limits<Int>::min());
  const Real high = -low;
  if (r < low) return std::numeric_limits<Int>::min();
  if (r >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(r);
}

// The exact decimal expansion of a finite x's magnitude: integer digits (at
// least one) and fraction digits. Every float has at most 149 fraction
// digits, and glibc's printf is exact, so nothing is lost here.
struct DecimalExpansion {
  std::string integer;
  std::string fraction;
};

DecimalExpansion exact_decimal(float x) {
  char buffer[256];
  const int length = std::snprintf(buffer, sizeof buffer, "%.150f", std::fabs(static_cast<double>(x)));
  const std::string text(buffer, static_cast<std::size_t>(length));
  const std::size_t point = text.find('.');
  return {text.substr(0, point), text.substr(point + 1)};
}

// Adds one unit to the last digit of a string of decimal digits.
void increment_digits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

void request_extended_precision() {
  fpu_control_t cw;
  _FPU_GETCW(cw);
  cw |= _FPU_EXTENDED;  // both bits of the precision-control field: 64-bit significand
  cw |= _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
  _FPU_SETCW(cw);
}

Text number_to_text(float x) {
  if (std::isnan(x)) return " NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : " Inf";
  if (x == 0) return " 0";

  // Seven significant digits, rounded from the exact binary value, ties to
  // the even digit: glibc's %e rounds exactly in the current (nearest) mode.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(x)));
  // buffer: d.dddddde[+-]XX
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  const int e = std::atoi(buffer + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  Text out = std::signbit(x) ? "-" : " ";
  if (e <= 6 && e - n >= -8) {
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) out += i < n ? digits[static_cast<std::size_t>(i)] : '0';
      if (n > e + 1) {
        out += '.';
        out.append(digits, static_cast<std::size_t>(e + 1));
      }
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
  return out;
}

// 1. A pending error gives the empty text; an x that is not finite raises
//    kIllegalFunctionCall and gives the empty text.
// 2. Find the field: the first "#" and the run of p "#" it starts, then, when
//    ".#" follows, the point and the run of q "#" after it. Before the field
//    and after it the mask is literal text; without a "#" the mask is all
//    literal text and is the result.
// 3. Write the magnitude of x exactly in decimal (a float has at most 149
//    fraction digits), with zeros after it up to q + 1 fraction digits.
// 4. Keep the integer digits and q decimals; when the next digit is 5 or
//    more add one to the last digit kept. The expansion is exact, so this is
//    rounding half away from zero with no double rounding.
// 5. Drop the leading zeros of the integer digits: a magnitude below 1 has
//    none left.
// 6. The field holds p positions before the point; a negative x (its sign
//    bit, so -0 too) takes one of them for its "-".
// 7. Integer digits that do not fit the positions come out whole after a
//    "%" (and the "-"). Digits that fit are right-aligned after blanks, the
//    "-" against them, and a lone "0" stands for no digits where there is
//    room for it.
// 8. Then the point and the q decimals when the field has a point, and the
//    literal text after the field.
Text format_with_mask(std::string_view mask, float x) {
  if (runtime_error_pending()) return {};
  if (!std::isfinite(x)) {
    raise_runtime_error(kIllegalFunctionCall);
    return {};
  }

  const std::size_t start = mask.find('#');
  if (start == std::string_view::npos) return Text(mask);
  std::size_t end = start;
  while (end < mask.size() && mask[end] == '#') ++end;
  const std::size_t p = end - start;
  std::size_t q = 0;
  bool has_point = false;
  if (end + 1 < mask.size() && mask[end] == '.' && mask[end + 1] == '#') {
    has_point = true;
    ++end;
    while (end < mask.size() && mask[end] == '#') {
      ++q;
      ++end;
    }
  }

  DecimalExpansion exact = exact_decimal(x);
  if (exact.fraction.size() < q + 1) exact.fraction.append(q + 1 - exact.fraction.size(), '0');
  std::string kept = exact.integer + exact.fraction.substr(0, q);
  if (exact.fraction[q] >= '5') increment_digits(kept);
  std::string integer = kept.substr(0, kept.size() - q);
  const std::string decimals = kept.substr(kept.size() - q);
  const std::size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? std::string() : integer.substr(first);

  const bool negative = std::signbit(x);
  const std::size_t k = integer.size();
  const std::size_t positions = negative ? (p > 0 ? p - 1 : 0) : p;

  Text out(mask.substr(0, start));
  if (k > positions) {
    out += '%';
    if (negative) out += '-';
  } else {
    std::size_t blanks = positions - k;
    const bool lone_zero = k == 0 && blanks > 0;
    if (lone_zero) --blanks;
    out.append(blanks, ' ');
    if (negative) out += '-';
    if (lone_zero) out += '0';
  }
  out += integer;
  if (has_point) {
    out += '.';
    out += decimals;
  }
  out += mask.substr(end);
  return out;
}

long double text_to_number(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  return 0;
}

std::int64_t round_to_integer(long double x) { return saturating_round<std::int64_t>(x); }

std::int32_t round_to_int32(float x) { return saturating_round<std::int32_t>(x); }

std::int16_t to_short_integer(double x) {
  if (!(x >= -32768.5 && x < 32767.5)) {
    raise_runtime_error(kOverflow);
    return 0;
  }
  return static_cast<std::int16_t>(std::nearbyint(x));
}

std::int64_t check_subscript(std::int64_t offset, std::int64_t count) {
  if (offset < 0 || offset >= count) {
    raise_runtime_error(kSubscriptOutOfRange);
    return 0;
  }
  return offset;
}

float floor_single(float x) { return std::floor(x); }
double floor_double(double x) { return std::floor(x); }
long double floor_extended(long double x) { return std::floor(x); }

long double raise_to_power(long double x, long double y) {
  const bool whole = std::isfinite(y) && std::floor(y) == y;
  if (whole && y >= -2147483648.0L && y <= 2147483647.0L) {
    // Square and multiply, each product rounded to extended: x^2 is x*x.
    const long long n = static_cast<long long>(y);
    unsigned long long remaining = static_cast<unsigned long long>(n < 0 ? -n : n);
    long double result = 1;
    long double power = x;
    bool first = true;
    while (remaining != 0) {
      if (remaining & 1) {
        result = first ? power : result * power;
        first = false;
      }
      remaining >>= 1;
      if (remaining != 0) power = power * power;
    }
    return n < 0 ? 1 / result : result;
  }
  if (x < 0 && !whole) {
    raise_runtime_error(kIllegalFunctionCall);
    return 0;
  }
  return std::pow(x, y);
}

float absolute_value(float x) { return std::fabs(x); }

}  // namespace platform
