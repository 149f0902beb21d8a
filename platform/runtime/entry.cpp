// The entry editor: one number typed on the cursor's line. A keystroke after
// which the text would no longer be a number, or the beginning of one, is
// taken back at once and leaves no trace on the screen.
#include "platform/runtime/entry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace platform {
namespace {

constexpr std::size_t kMaxZerosAfterPoint = 43;
constexpr std::size_t kMaxDigitsWithFraction = 8;
// The decimal magnitude m of 0.ddd x 10^m, and the first seven significant
// digits at its limits: the largest single is 3.402823E38, the smallest
// 1.401298E-45.
constexpr int kMaxMagnitude = 39;
constexpr int kMinMagnitude = -44;
constexpr std::string_view kLargestDigits = "3402823";
constexpr std::string_view kSmallestDigits = "1401298";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit in the given base, or -1.
int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// A text taken apart as a decimal number: sign, integer digits, point and
// fraction digits, exponent letter, sign and digits.
struct Decimal {
  bool negative = false;
  std::string_view integer, fraction, exponent;
  bool point = false, exponent_letter = false, exponent_negative = false;
  char exponent_sign = 0;
};

std::size_t span_digits(std::string_view t, std::size_t i) {
  while (i < t.size() && is_digit(t[i])) ++i;
  return i;
}

// False when the text is not shaped like a decimal number or its beginning.
bool split_decimal(std::string_view t, Decimal& d) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') {
    d.negative = true;
    ++i;
  }
  std::size_t end = span_digits(t, i);
  d.integer = t.substr(i, end - i);
  i = end;
  if (i < t.size() && t[i] == '.') {
    d.point = true;
    end = span_digits(t, ++i);
    d.fraction = t.substr(i, end - i);
    i = end;
  }
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    d.exponent_letter = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      d.exponent_sign = t[i];
      d.exponent_negative = t[i] == '-';
      ++i;
    }
    end = span_digits(t, i);
    d.exponent = t.substr(i, end - i);
    i = end;
  }
  return i == t.size();
}

std::size_t leading_zeros(std::string_view digits) {
  std::size_t n = 0;
  while (n < digits.size() && digits[n] == '0') ++n;
  return n;
}

bool decimal_passes(std::string_view t) {
  Decimal d;
  if (!split_decimal(t, d)) return false;
  // A leading 0 stands alone or directly before the point.
  if (!d.integer.empty() && d.integer[0] == '0' && (d.integer.size() > 1 || (d.exponent_letter && !d.point)))
    return false;
  // A lone 0 before the point is no integer digit of the number.
  const std::string_view integer = d.integer == "0" ? std::string_view{} : d.integer;
  const std::size_t zeros = leading_zeros(d.fraction);
  const bool significant = !integer.empty() || zeros < d.fraction.size();
  if (d.exponent_letter && !significant) return false;
  if (d.exponent.size() > 1 && d.exponent[0] == '0') return false;
  if (zeros > kMaxZerosAfterPoint) return false;
  if (!significant) return true;

  if (!d.fraction.empty() && d.fraction != "0") {
    const std::size_t digits =
        integer.empty() ? d.fraction.size() - zeros : integer.size() + d.fraction.size();
    if (digits > kMaxDigitsWithFraction) return false;
  }
  // Exponents of more than a few digits are far outside the limits.
  long exponent = 0;
  for (const char c : d.exponent) exponent = std::min(exponent * 10 + (c - '0'), 1000000L);
  if (d.exponent_negative) exponent = -exponent;
  const long magnitude =
      integer.empty() ? exponent - static_cast<long>(zeros) : exponent + static_cast<long>(integer.size());
  if (magnitude > kMaxMagnitude || magnitude < kMinMagnitude) return false;
  if (magnitude == kMaxMagnitude || magnitude == kMinMagnitude) {
    std::string first(integer);
    first += integer.empty() ? d.fraction.substr(zeros) : d.fraction;
    first.resize(kLargestDigits.size(), '0');
    if (magnitude == kMaxMagnitude && first > kLargestDigits) return false;
    if (magnitude == kMinMagnitude && first < kSmallestDigits) return false;
  }
  return true;
}

// The base of a whole number after "&" and the most digits it takes; nullopt
// for another letter.
struct Radix {
  int base;
  std::size_t most_digits;
};
std::optional<Radix> radix_of(char letter) {
  switch (letter) {
    case 'H':
    case 'h':
      return Radix{16, 16};
    case 'O':
    case 'o':
      return Radix{8, 22};
    case 'B':
    case 'b':
      return Radix{2, 64};
    default:
      return std::nullopt;
  }
}

// "&" alone, or &H, &O or &B with the digits the base allows.
bool prefixed_passes(std::string_view t) {
  if (t.size() == 1) return true;
  const auto radix = radix_of(t[1]);
  if (!radix) return false;
  const std::string_view digits = t.substr(2);
  for (const char c : digits)
    if (digit_value(c, radix->base) < 0) return false;
  if (digits.size() > radix->most_digits) return false;
  // 22 octal digits hold 66 bits: only a first digit of 0 or 1 fits 64.
  if (radix->base == 8 && digits.size() == radix->most_digits && digits[0] > '1') return false;
  return true;
}

// The number inside the text: after a leading double quote and before the
// closing one. Nullopt when something follows the closing quote.
std::optional<std::string_view> number_part(std::string_view t) {
  if (t.empty() || t[0] != '"') return t;
  t.remove_prefix(1);
  const std::size_t close = t.find('"');
  if (close == std::string_view::npos) return t;
  if (close + 1 != t.size()) return std::nullopt;
  return t.substr(0, close);
}

}  // namespace

bool entry_text_passes(std::string_view text) {
  const auto number = number_part(text);
  if (!number) return false;
  if (number->empty()) return true;
  if ((*number)[0] == '&') return prefixed_passes(*number);
  return decimal_passes(*number);
}

float entry_text_value(std::string_view text) {
  const std::string_view t = number_part(text).value_or(std::string_view{});
  if (!t.empty() && t[0] == '&') {
    const auto radix = t.size() < 2 ? std::nullopt : radix_of(t[1]);
    if (!radix) return 0;
    std::uint64_t value = 0;
    for (const char c : t.substr(2))
      value = value * static_cast<unsigned>(radix->base) + static_cast<unsigned>(digit_value(c, radix->base));
    return static_cast<float>(value);
  }
  Decimal d;
  if (!split_decimal(t, d) || (d.integer.empty() && d.fraction.empty())) return 0;
  // The longest leading part that is a number: an exponent counts only
  // with its digits.
  std::string clean(d.negative ? "-" : "");
  clean += d.integer;
  if (d.point) (clean += '.') += d.fraction;
  if (!d.exponent.empty()) {
    clean += 'E';
    if (d.exponent_sign) clean += d.exponent_sign;
    clean += d.exponent;
  }
  // A whole zero, "0" or "-0", is plain 0; every other text keeps the sign
  // the conversion gives it, so "-0.0" is -0. Correctly rounded, and
  // infinite beyond the largest single.
  if (!d.point && d.exponent.empty() && d.integer == "0") return 0.0f;
  return std::strtof(clean.c_str(), nullptr);
}

namespace {

class EntryEditor {
 public:
  EntryEditor(Runtime& rt, float& target)
      : rt_(rt),
        screen_(rt.screen()),
        target_(target),
        start_(screen_.text_position()),
        copy_(screen_.snapshot()) {}

  // Takes keys until Enter; false when an end of the program was requested.
  bool run() {
    target_ = 0;
    for (;;) {
      const std::optional<Key> key = next_key();
      if (!key) return false;
      if (key->character == 0) continue;  // keys of two bytes
      switch (key->character) {
        case 13:
          screen_.print_text({}, true);
          return true;
        case 8:
          if (!text_.empty()) {
            text_.pop_back();
            redraw();
            target_ = entry_text_value(text_);
          }
          break;
        case 7:
          rt_.ring_bell();
          break;
        case 10:
        case 11:
        case 12:
        case 28:
        case 29:
        case 30:
        case 31:
          break;
        case 9:
          for (std::size_t n = 8 - text_.size() % 8; n > 0; --n) type(' ');
          break;
        default:
          type(key->character);
      }
    }
  }

 private:
  // Waits for a key with the cursor's cell marked; nullopt on an end request.
  std::optional<Key> next_key() {
    for (;;) {
      if (rt_.end_requested()) {
        hide_mark();
        return std::nullopt;
      }
      // A key that waits is taken before the mark shows; the rest comes
      // only with the mark on show.
      if (const auto key = rt_.next_key(mark_ ? rest_ms::kEntry : 0)) {
        hide_mark();
        return key;
      }
      show_mark();
    }
  }

  void show_mark() {
    if (mark_) return;
    mark_ = Screen::TextPosition{screen_.row(), screen_.column(), false};
    screen_.invert_cell(mark_->row, mark_->column, screen_.foreground() & 15);
  }

  void hide_mark() {
    if (!mark_) return;
    screen_.invert_cell(mark_->row, mark_->column, screen_.foreground() & 15);
    mark_.reset();
  }

  // Appends and echoes one byte; takes it back when the text fails.
  void type(std::uint8_t byte) {
    if (text_.size() >= kEntryMaxLength) return;
    text_ += static_cast<char>(byte);
    screen_.print_text(std::string_view(&text_.back(), 1), false);
    if (entry_text_passes(text_)) {
      target_ = entry_text_value(text_);
    } else {
      text_.pop_back();
      redraw();
    }
  }

  // The screen as it was at the start, with the text printed again.
  void redraw() {
    screen_.restore(copy_);
    screen_.set_text_position(start_);
    screen_.print_text(text_, false);
  }

  Runtime& rt_;
  Screen& screen_;
  float& target_;
  const Screen::TextPosition start_;
  const std::vector<std::uint8_t> copy_;
  std::string text_;
  std::optional<Screen::TextPosition> mark_;
};

}  // namespace

void Runtime::read_entry(float& target, Where w) {
  if (!pending()) {
    EntryEditor editor(*this, target);
    if (!editor.run()) park_program_thread();
  }
  end_statement(w);
}

}  // namespace platform
