/*
 * Implements the text operations on byte strings with 1-based positions. Each function reads
 * string_view arguments and builds a fresh Text, and counts and start positions are clamped into
 * the string's bounds rather than failing, so only text_of_code raises an error.
 */
#include "platform/values/texts.h"

#include <algorithm>

#include "platform/values/errors.h"

namespace platform {
namespace {

// Keeps a count within 0..size, so a negative n gives an empty result and an overlong one the
// whole text.
std::int64_t clamp_length(std::string_view s, std::int64_t n) {
  return std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(s.size()));
}

}  // namespace

Text text_concat(std::string_view a, std::string_view b) {
  Text t;
  t.reserve(a.size() + b.size());
  t.append(a);
  t.append(b);
  return t;
}

Text text_head(std::string_view s, std::int64_t n) { return Text(s.substr(0, clamp_length(s, n))); }

Text text_tail(std::string_view s, std::int64_t n) {
  const auto k = clamp_length(s, n);
  // k is at most the size, so size - k never goes below zero; for "abc" with n = 5, k is 3 and the
  // whole text comes back.
  return Text(s.substr(s.size() - k));
}

Text text_slice(std::string_view s, std::int64_t start) {
  if (start < 1) start = 1;
  if (start > static_cast<std::int64_t>(s.size())) return {};
  return Text(s.substr(start - 1));
}

Text text_slice(std::string_view s, std::int64_t start, std::int64_t n) {
  // A start before 1 uses up part of the count: start -1 with n 4 spends two on positions -1 and 0
  // and leaves 2 bytes from position 1.
  if (start < 1) {
    n -= 1 - start;
    start = 1;
  }
  if (n <= 0 || start > static_cast<std::int64_t>(s.size())) return {};
  return Text(s.substr(start - 1, n));
}

Text text_trim_leading(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? Text() : Text(s.substr(first));
}

Text text_of_blanks(std::int64_t n) { return n > 0 ? Text(static_cast<std::size_t>(n), ' ') : Text(); }

Text text_of_code(std::int64_t n) {
  if (n < 0 || n > 255) {
    raise_runtime_error(kIllegalFunctionCall);
    return {};
  }
  return Text(1, static_cast<char>(n));
}

// True is -1, with all bits set, and false is 0.
int text_equal(std::string_view a, std::string_view b) { return a == b ? -1 : 0; }

int text_differs(std::string_view a, std::string_view b) { return a != b ? -1 : 0; }

}  // namespace platform
