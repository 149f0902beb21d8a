// The entry editor: what a sequence of keys leaves on the screen and in the
// target, the cursor mark, refused keys leaving no trace, the end request,
// and a fuzz run of random keys against a model of the editor.
#include "platform/runtime/entry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/session.h"
#include "tests/fixture.h"
#include "tests/scripted_keys.h"

namespace platform {
namespace {

using namespace std::string_literals;

using testing_support::kInf;

// A key sequence as typed: byte 0 stands for a key of two bytes (Left).
void type_keys(HeadlessSession& s, std::string_view keys) {
  // The ring holds 15 keys: type in bursts and let the editor take them.
  for (std::size_t i = 0; i < keys.size(); i += 15) {
    // Byte 0 becomes the two-byte Left key, character 0 with the Left scan code; every other byte
    // is a one-byte key with scan code 0.
    for (const char c : keys.substr(i, 15)) {
      s.press(c == 0 ? Key{0, scan::kLeft} : Key{static_cast<std::uint8_t>(c), 0});
    }
    // After each burst of at most 15 keys the test waits until the program is idle, so the ring is
    // empty before the next burst; 40 keys, say, go in bursts of 15, 15 and 10.
    ASSERT_TRUE(s.wait_idle());
  }
}

// Pads or cuts to the full row width, since the rows read back are compared whole, trailing blanks
// included.
std::string pad_row(std::string text) {
  text.resize(kColumns, ' ');
  return text;
}

// One table row, run as its own test named after name; value is compared bit for bit, so 0 and -0
// differ.
struct EntryCase {
  std::string name;
  std::string keys;   // Enter follows
  std::string shown;  // the text left after the prompt
  float value;
};

// Worked limits: "1E39" would have magnitude 39 + 1 = 40, above 39, so its 9 is refused and 1E3
// stays; "1234567.01" would have 7 + 2 = 9 digits with a fraction, one more than 8, so its last 1
// is refused.
std::vector<EntryCase> entry_cases() {
  // Forty-three zeros are the most after the point: in FortyThreeZeros the 44th zero is refused
  // and the 1 then taken, leaving 1E-44.
  const std::string zeros43(43, '0');
  // Sixty-four binary digits are the most: in SixtyFourBinaryDigits the 65th one is refused, and
  // 2^64 - 1 rounds to 2^64 as a single.
  const std::string ones64(64, '1');
  // 3.4028236E38 passes the digit check, 3402823 at magnitude 39, yet lies nearer infinity than
  // the largest single, so its value is +inf, while 3.4028235E38 gives the largest single.
  return {
      {"Empty", "", "", 0},
      {"MinusAlone", "-", "-", 0},
      {"EightDigitsWithFraction", "12.3456789", "12.345678", 12.345678f},
      {"ZeroThenFive", "05", "0", 0},
      {"MagnitudeForty", "1E39", "1E3", 1000},
      {"Blank", "1 2", "12", 12},
      {"Comma", "1,5", "15", 15},
      {"BackspaceOnEmpty", "\b", "", 0},
      {"Hex", "&HFF", "&HFF", 255},
      {"TopOfRangeIsInfinite", "3.4028236E38", "3.4028236E38", kInf},
      // Sign and shape.
      {"NoPlusSign", "+5", "5", 5},
      {"Negative", "-2.5", "-2.5", -2.5f},
      {"MinusZero", "-0", "-0", 0},
      {"ZeroPointZero", "0.0", "0.0", 0},
      // Any other zero keeps the sign the decimal conversion gives it.
      {"MinusZeroPointZero", "-0.0", "-0.0", -0.0f},
      {"MinusZeroPoint", "-0.", "-0.", -0.0f},
      {"MinusPointZero", "-.0", "-.0", -0.0f},
      {"MinusZeroPointTwoZeros", "-0.00", "-0.00", -0.0f},
      {"PointAfterDigits", "12.", "12.", 12},
      {"PointAlone", ".", ".", 0},
      {"MinusPoint", "-.", "-.", 0},
      {"SecondPointRefused", "1.2.3", "1.23", 1.23f},
      {"ExponentWithoutDigits", "1E", "1E", 1},
      {"ExponentSignWithoutDigits", "1E-", "1E-", 1},
      {"SmallLetterAndPlus", "1e+2", "1e+2", 100},
      {"NegativeExponent", "25E-1", "25E-1", 2.5f},
      {"DoubleLetterRefused", "1D2d3", "123", 123},
      {"MinusAfterDigitRefused", "1-2", "12", 12},
      // Leading zeros.
      {"ZeroPointFive", "0.5", "0.5", 0.5f},
      {"ZeroPoint", "0.", "0.", 0},
      {"DoubleZero", "00", "0", 0},
      {"ZeroBeforeExponent", "0E1", "0", 0},
      {"MinusZeroFive", "-05", "-0", 0},
      // The exponent needs a significant digit before it.
      {"LetterFirst", "E5", "5", 5},
      {"MinusLetter", "-E5", "-5", -5},
      {"PointZeroLetter", ".0E1", ".01", 0.01f},
      {"ZeroPointZeroLetter", "0.0E1", "0.01", 0.01f},
      {"PointAfterInteger", "1.E5", "1.E5", 1e5f},
      {"FractionOnly", ".5E3", ".5E3", 500},
      // Exponent digits.
      {"ExponentZero", "1E0", "1E0", 1},
      {"ExponentMinusZero", "1E-0", "1E-0", 1},
      {"ExponentLeadingZero", "1E05", "1E0", 1},
      // Zeros after the point.
      {"FortyThreeZeros", "." + zeros43 + "01", "." + zeros43 + "1", 1e-44f},
      {"FortyThreeZerosAlone", "0." + zeros43 + "0", "0." + zeros43, 0},
      // Digit limits.
      {"EightAfterLeadingZeros", ".000123456789", ".00012345678", 0.00012345678f},
      {"LoneZeroIsNoIntegerDigit", "0.123456789", "0.12345678", 0.12345678f},
      {"SingleZeroFractionCountsAsNone", "123456789.0", "123456789.0", 123456789.0f},
      {"TwoDigitFractionCounts", "1234567.01", "1234567.0", 1234567},
      {"LongWholeNumber", "3402823" + std::string(32, '0'), "3402823" + std::string(32, '0'), 3.402823e38f},
      {"LongWholeNumberTooLarge", "3402824" + std::string(32, '0'), "3402824" + std::string(31, '0'),
       3.402824e37f},
      // Magnitude limits.
      {"MagnitudeFortyByDigits", "34E38", "34E3", 34000},
      {"AboveLargestDigits", "3.402824E38", "3.402824E3", 3402.824f},
      {"LargestSingle", "3.4028235E38", "3.4028235E38", std::numeric_limits<float>::max()},
      {"NegativeInfinity", "-.34028236E39", "-.34028236E39", -kInf},
      {"BelowSmallestMagnitude", "1E-45", "1E-4", 1e-4f},
      {"SmallestSingle", "1.401298E-45", "1.401298E-45", std::numeric_limits<float>::denorm_min()},
      {"BelowSmallestDigits", "1.401297E-45", "1.401297E-4", 1.401297e-4f},
      {"FewerDigitsBelowSmallest", "1.4E-45", "1.4E-4", 1.4e-4f},
      {"NegativeTiny", "-1E-44", "-1E-44", -1e-44f},
      // Prefixed whole numbers.
      {"HexSmallLetters", "&hff", "&hff", 255},
      {"AmpersandAlone", "&", "&", 0},
      {"PrefixWithoutDigits", "&H", "&H", 0},
      {"Octal", "&O17", "&O17", 15},
      {"Binary", "&b101", "&b101", 5},
      {"SixteenHexDigits", "&HFFFFFFFFFFFFFFFFF", "&HFFFFFFFFFFFFFFFF", 18446744073709551615.0f},
      {"TwentyTwoOctalDigits", "&O1777777777777777777777", "&O1777777777777777777777",
       18446744073709551615.0f},
      {"TwentyTwoOctalDigitsTooLarge", "&O2777777777777777777777", "&O277777777777777777777",
       3458764513820540928.0f},
      {"SixtyFourBinaryDigits", "&B1" + ones64, "&B" + ones64, 18446744073709551615.0f},
      {"OtherPrefix", "&G", "&", 0},
      {"DigitOutsideBase", "&O8&B9", "&O", 0},
      {"HexLetterBeyondF", "&H1G", "&H1", 1},
      {"NoSignBeforePrefix", "-&", "-", 0},
      {"AmpersandAfterDigit", "1&", "1", 1},
      // Double quotes.
      {"Quoted", "\"12\"", "\"12\"", 12},
      {"NothingAfterClosingQuote", "\"12\"3", "\"12\"", 12},
      {"QuoteNotFirst", "1\"", "1", 1},
      {"EmptyQuoted", "\"\"", "\"\"", 0},
      {"QuotedHex", "\"&H10", "\"&H10", 16},
      // Other keys.
      {"TabIsRefusedBlanks", "1\t2", "12", 12},
      {"TabAfterEightCharacters", "12345678\t9", "123456789", 123456789.0f},
      {"IgnoredControlBytes",
       "1\n\v\f\x1c\x1d\x1e\x1f"
       "2",
       "12", 12},
      {"EscapeRefused",
       "\x1b"
       "7",
       "7", 7},
      {"Bell", "1\a2", "12", 12},
      {"TwoByteKeysIgnored",
       "1\0"
       "2"s,
       "12", 12},
      {"BackspaceTakesTheLast", "12\b", "1", 1},
      {"BackspacePastTheStart", "12\b\b\b3", "3", 3},
      {"BackspaceOverExponent", "1E5\b\b", "1", 1},
      {"BackspaceThenRefused", "1.5\b\b,", "1", 1},
  };
}

// Lets gtest print a failing case by its name instead of a dump of its bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryKeys : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryKeys, LeaveTheTextAndTheValue) {
  const EntryCase& c = GetParam();
  // Atomics because the program's lambda and the test's checks may run on different threads; -7
  // shows whether read_entry wrote the target at all.
  std::atomic<float> value{-7};
  std::atomic<int> row{0}, column{0};
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.set_text_cursor(10, 1);
    rt.print_unchecked("Valore? ", kOpen);
    float target = -7;
    rt.read_entry(target);
    // The cursor is read right after the entry returns: Enter leaves it at column 1 of the row
    // below the prompt.
    column = rt.screen().column();
    row = rt.screen().row();
    value = target;
    // Polling forever keeps the program from returning, so the screen stays as the entry left it
    // while the test reads it.
    for (;;) rt.poll_key();
  });
  type_keys(session, c.keys + "\r");
  EXPECT_EQ(session.row_text(10), pad_row("Valore? " + c.shown));
  EXPECT_EQ(session.row_text(11), pad_row(""));
  // Bit patterns are compared so that -0 differs from 0 and infinities compare exactly; the
  // streamed values only explain a failure.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(value.load()), std::bit_cast<std::uint32_t>(c.value))
      << value.load() << " instead of " << c.value;
  EXPECT_EQ(row.load(), 11);
  EXPECT_EQ(column.load(), 1);
}

// Each instance is named after its case, e.g. Table/EntryKeys.LeaveTheTextAndTheValue/Hex.
INSTANTIATE_TEST_SUITE_P(Table, EntryKeys, ::testing::ValuesIn(entry_cases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- no trace

TEST(EntryScreen, RefusedKeyAfterAWrapLeavesNoTrace) {
  // The entry starts at column 79 of row 10, so its second character fills column 80 and a third
  // wraps onto row 11, where "next row" stands.
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.set_text_cursor(11, 1);
    rt.print_unchecked("next row", kOpen);
    rt.set_text_cursor(10, 79);
    float target = 0;
    rt.read_entry(target);
    for (;;) rt.poll_key();
  });
  type_keys(session, "12,");  // the comma is echoed on row 11, column 1
  // Refusing the comma puts back the first cell of row 11 that its echo had overwritten.
  EXPECT_EQ(session.row_text(11), pad_row("next row"));
  // Only 79 columns are compared because column 80 still holds the 2.
  EXPECT_EQ(session.row_text(10).substr(0, 79), std::string(78, ' ') + "1");
  type_keys(session, "\b\b");
  // Column 79 is left out of this check, since after the two backspaces the cursor, and with it
  // the waiting entry's mark, stands there.
  EXPECT_EQ(session.row_text(10).substr(0, 78), std::string(78, ' '));
  EXPECT_EQ(session.row_text(10).substr(79), " ");
  EXPECT_EQ(session.row_text(11), pad_row("next row"));
}

TEST(EntryScreen, RemovedCharactersTakeBackTheScroll) {
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.print({"top"}, kLineEnd);
    rt.print({"second"}, kLineEnd);
    rt.set_text_cursor(28, 1);
    rt.print_unchecked("above", kOpen);
    rt.set_text_cursor(30, 1);
    rt.print_unchecked("last row", kOpen);
    rt.set_text_cursor(29, 80);
    float target = 0;
    rt.read_entry(target);
    for (;;) rt.poll_key();
  });
  // "1" fills column 80 of row 29, the bottom of the view; "2" scrolls.
  type_keys(session, "12x");
  // The scroll moved rows 1 to 29 up by one while row 30 stayed: "top" is gone, "above" is on row
  // 27 and the 1 on row 28; the x was refused.
  EXPECT_EQ(session.row_text(1), pad_row("second"));
  EXPECT_EQ(session.row_text(27), pad_row("above"));
  EXPECT_EQ(session.row_text(28), std::string(79, ' ') + "1");
  EXPECT_EQ(session.row_text(29).substr(0, 1), "2");
  EXPECT_EQ(session.row_text(29).substr(2), std::string(78, ' '));
  EXPECT_EQ(session.row_text(30), pad_row("last row"));
  // Deleting the 2 takes the scroll back, so "top" returns to row 1 and "above" to row 28; only
  // columns 1 to 79 of row 29 are checked, as column 80 keeps the 1.
  type_keys(session, "\b");
  EXPECT_EQ(session.row_text(1), pad_row("top"));
  EXPECT_EQ(session.row_text(2), pad_row("second"));
  EXPECT_EQ(session.row_text(28), pad_row("above"));
  EXPECT_EQ(session.row_text(29).substr(0, 79), std::string(79, ' '));
  EXPECT_EQ(session.row_text(30), pad_row("last row"));
}

// ---------------------------------------------------------------- the cursor mark

TEST(EntryMark, InvertsTheCursorCellWhileWaitingAndIsGoneAfterEnter) {
  std::atomic<bool> done{false};
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.set_text_colors(3);
    rt.set_text_cursor(5, 1);
    rt.print_unchecked("A? ", kOpen);
    float target = 0;
    rt.read_entry(target);
    done = true;
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  using Cell = HeadlessSession::Cell;
  // A cell matches when it exists and has the given character and colours.
  const auto is = [](std::optional<Cell> c, char code, int fg, int bg) {
    return c && c->code == code && c->foreground == fg && c->background == bg;
  };
  EXPECT_TRUE(is(session.cell(5, 4), '\xDB', 3, 0)) << "a blank cell XOR 3 is solid 3";
  type_keys(session, "7");
  // Typing moves the mark: the 7 is written in plain colour 3 and the mark goes on to column 5.
  EXPECT_TRUE(is(session.cell(5, 4), '7', 3, 0));
  EXPECT_TRUE(is(session.cell(5, 5), '\xDB', 3, 0));
  type_keys(session, ",");
  EXPECT_TRUE(is(session.cell(5, 5), '\xDB', 3, 0)) << "the mark comes back after a refused key";
  type_keys(session, "\r");
  EXPECT_TRUE(done);
  // After Enter the 7 stays as written and no mark is left behind.
  EXPECT_TRUE(is(session.cell(5, 4), '7', 3, 0));
  EXPECT_EQ(session.row_text(5), pad_row("A? 7"));
  EXPECT_EQ(session.row_text(6), pad_row("")) << "no mark on the next row";
}

TEST(EntryMark, CombinesTheCellsPixelsWithTheForeground) {
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.set_text_cursor(5, 1);
    rt.print_unchecked("ABC", kOpen);  // in colour 15
    rt.set_text_colors(3);
    rt.set_text_cursor(5, 2);
    float target = 0;
    rt.read_entry(target);
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  const auto cell = session.cell(5, 2);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->code, 'B');
  // The mark XORs the cell's pixels with foreground 3: the B drawn in 15 becomes 15 ^ 3 = 12, on a
  // background of 0 ^ 3 = 3.
  EXPECT_EQ(cell->foreground, 15 ^ 3);
  EXPECT_EQ(cell->background, 3);
}

// ---------------------------------------------------------------- end and errors

TEST(EntryEnd, EndRequestWhileWaitingEndsTheProgram) {
  std::atomic<bool> returned{false};
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    float target = 0;
    rt.read_entry(target);
    returned = true;
    for (;;) rt.poll_key();
  });
  type_keys(session, "12");
  // The end request comes while the entry waits with 12 typed.
  session.runtime().request_end();
  EXPECT_TRUE(session.wait_ended());
  EXPECT_TRUE(session.ended());
  EXPECT_FALSE(returned);
}

TEST(EntryEnd, PendingErrorLeavesTheTargetAndTheKeys) {
  std::atomic<float> first{0}, second{0};
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    float a = 42, b = 0;
    rt.raise(5);
    rt.read_entry(a);  // skipped; the box follows
    first = a;
    rt.read_entry(b);
    second = b;
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  ASSERT_TRUE(session.box());
  EXPECT_EQ(session.box()->title, "Unhandled Error #5");
  // The keys typed while the box stands are held and reach the second entry once the box is
  // answered with true, so b gets 9 while a keeps 42.
  session.type("9\r");
  session.answer(true);
  ASSERT_TRUE(session.wait_idle());
  EXPECT_EQ(first.load(), 42);
  EXPECT_EQ(second.load(), 9);
}

// ---------------------------------------------------------------- a runtime fed from a script

using testing_support::ScriptedKeys;

// A one-byte key with scan code 0; the cast to uint8_t keeps the byte value of a char that is
// negative.
Key key_of(char c) { return Key{static_cast<std::uint8_t>(c), 0}; }

TEST(EntryTiming, PollsEveryTenMillisecondsAndTheBellWaitsAQuarterSecond) {
  auto keys = std::make_unique<ScriptedKeys>();
  // The bell between the two digits enters nothing into the text, so the target becomes 12.
  keys->script = {key_of('1'), key_of('\a'), key_of('2'), key_of('\r')};
  float target = 0;
  keys->runtime.run_program([&](Runtime& rt) { rt.read_entry(target); });
  EXPECT_EQ(target, 12);
  // The first empty poll hands the keys over.
  EXPECT_EQ(keys->sleeps, (std::vector<int>{10, 250}));
}

// ---------------------------------------------------------------- fuzz

// The nearest single to the longest numeric beginning of a text, worked out
// apart from the editor: by from_chars, or for &H, &O and &B by digits.
float nearest_single(std::string_view t) {
  // A leading double quote is dropped, and a closing one when present, before the number is read.
  if (!t.empty() && t.front() == '"') {
    t.remove_prefix(1);
    if (!t.empty() && t.back() == '"') t.remove_suffix(1);
  }
  if (!t.empty() && t.front() == '&') {
    // The base follows the letter after &: H 16, O 8, anything else 2; a bare & leaves no digits,
    // so v stays 0 whichever base.
    const int base = t.size() < 2 ? 2 : std::toupper(t[1]) == 'H' ? 16 : std::toupper(t[1]) == 'O' ? 8 : 2;
    std::uint64_t v = 0;
    for (const char c : t.substr(std::min<std::size_t>(2, t.size())))
      v = v * base + static_cast<std::uint64_t>(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    return static_cast<float>(static_cast<long double>(v));  // exact, then rounded once
  }
  // Only these give plain 0; every other zero keeps its sign.
  if (t.empty() || t == "-" || t == "0" || t == "-0") return 0;
  float f = 0;
  // from_chars reads the longest prefix it can, so "1E" and "1E-" read as 1 and "12." as 12.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
  // A text with no digit before any exponent, as "." or "-.", reads as 0.
  if (ec == std::errc::invalid_argument) return 0;
  // On a range error f is not set, so the matched text is read again as a long double: above 1 in
  // size it overflowed and becomes infinity of its sign, as 3.4028236E38 does; otherwise it
  // underflowed and gives 0.
  if (ec == std::errc::result_out_of_range) {
    const long double x = std::strtold(std::string(t.substr(0, end - t.data())).c_str(), nullptr);
    f = std::fabs(x) > 1 ? std::copysign(kInf, static_cast<float>(x)) : 0;
  }
  return f;
}

// The editor's acceptance rules, written out on their own: the shape of a
// number or of its beginning, then the limits on its digits.
bool rule_passes(std::string_view text) {
  std::string t(text);
  if (!t.empty() && t.front() == '"') {
    t.erase(0, 1);
    const auto quote = t.find('"');
    // A closing quote, when found, must be the last character and is dropped; without one the rest
    // is checked as it is.
    if (quote != std::string::npos) {
      if (quote + 1 != t.size()) return false;  // nothing after the closing quote
      t.pop_back();
    }
  }
  // The shapes: &H, &O or &B and their digits, or
  // -ddd.dddEsddd with every part optional and no leading zero but a lone one.
  std::size_t at = 0;
  // run consumes the longest stretch of characters from set and returns it; take consumes one such
  // character or returns '\0' without moving.
  const auto run = [&](std::string_view set) {
    const std::size_t from = at;
    while (at < t.size() && set.find(t[at]) != std::string_view::npos) ++at;
    return t.substr(from, at - from);
  };
  const auto take = [&](std::string_view set) {
    return at < t.size() && set.find(t[at]) != std::string_view::npos ? t[at++] : '\0';
  };
  if (!t.empty() && t.front() == '&') {
    at = 1;
    // A bare & passes, waiting for its letter.
    if (at == t.size()) return true;
    const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(t[at++])));
    const std::string digits = run(prefix == 'H'   ? "0123456789ABCDEFabcdef"
                                   : prefix == 'O' ? "01234567"
                                                   : "01");
    // Anything left after the digits fails, such as &G, a digit outside the base as in &O8, or a
    // second &.
    if (at != t.size()) return false;
    if (prefix == 'H') return digits.size() <= 16;
    // Twenty-two octal digits hold 66 bits, so the 22nd is allowed only with a first digit of 0 or
    // 1, keeping the value within 64 bits; 16 hex and 64 binary digits fill 64 bits exactly.
    if (prefix == 'O') return digits.size() < 22 || (digits.size() == 22 && digits[0] <= '1');
    // Any letter other than H and O must be B to pass.
    return prefix == 'B' && digits.size() <= 64;
  }
  if (!t.empty() && t.front() == '-') at = 1;
  const std::string integer = run("0123456789");
  std::string fraction, exponent;
  if (take(".")) fraction = run("0123456789");
  const bool exponent_letter = take("Ee") != '\0';
  bool exponent_negative = false;
  if (exponent_letter) {
    // One sign may follow the letter; + is allowed, but only - makes the exponent negative.
    if (at < t.size() && (t[at] == '-' || t[at] == '+')) exponent_negative = t[at++] == '-';
    exponent = run("0123456789");
  }
  // Leftover characters fail, e.g. "1-2" stops at the minus and "1.2.3" at the second point.
  if (at != t.size()) return false;
  // A leading zero is refused before another digit, in the integer part as in "00" and in the
  // exponent as in "1E05", while "0" and "1E0" pass.
  if ((integer.size() > 1 && integer[0] == '0') || (exponent.size() > 1 && exponent[0] == '0')) return false;

  const bool integer_digits = !integer.empty() && integer != "0";  // a lone 0 is none
  // Leading zeros of the fraction; when it is zeros only, find gives npos and the count is the
  // fraction's whole length.
  const std::size_t zeros = std::min(fraction.find_first_not_of('0'), fraction.size());
  if (zeros > 43) return false;
  // An exponent needs a significant digit before it: "E5", "0E1" and ".0E1" fail, "1.E5" and
  // ".5E3" pass.
  if (exponent_letter && !integer_digits && zeros == fraction.size()) return false;
  // With no significant digit at all the text is zero, e.g. "0." followed by 43 zeros, and neither
  // the digit nor the magnitude limits apply.
  if (!integer_digits && zeros == fraction.size()) return true;  // all zeros: no limits

  // A fraction of one 0 counts as no fraction, so "123456789.0" is not held to eight digits.
  const std::size_t fraction_digits = fraction == "0" ? 0 : fraction.size();
  // With a fraction, at most eight significant digits: all of integer and fraction when the
  // integer part has digits, else the fraction without its leading zeros, e.g. ".000123456789" has
  // 12 - 3 = 9 and is refused. Whole numbers are bounded only by magnitude.
  if (fraction_digits > 0 &&
      (integer_digits ? integer.size() + fraction.size() : fraction.size() - zeros) > 8)
    return false;
  // More than six exponent digits are taken as 9999999, beyond either limit, so stol is never
  // given a long run.
  const long e = exponent.size() > 6 ? 9999999 : exponent.empty() ? 0 : std::stol(exponent);
  // The magnitude places the first significant digit: "34E38" gives 38 + 2 = 40 and "1.401298E-45"
  // gives -45 + 1 = -44; with no integer digits the leading zeros count down, as ".5E3" gives 3 -
  // 0 = 3.
  const long magnitude = (exponent_negative ? -e : e) +
                         (integer_digits ? static_cast<long>(integer.size()) : -static_cast<long>(zeros));
  // The first seven significant digits, padded with zeros to seven, compare as strings against the
  // limits' digits, e.g. "34" becomes "3400000".
  std::string first = (integer_digits ? integer + fraction : fraction.substr(zeros)).substr(0, 7);
  first.resize(7, '0');
  // At magnitude 39 digits above 3402823 fail, so "3.402824E38" is refused at its 8 while
  // "3.4028235E38" passes.
  if (magnitude > 39 || (magnitude == 39 && first > "3402823")) return false;
  // At magnitude -44 digits below 1401298 fail, so "1.401297E-45" loses its final 5.
  if (magnitude < -44 || (magnitude == -44 && first < "1401298")) return false;
  return true;
}

// The shape of every text the editor may show: an optional double quote,
// then -ddd.dddE-ddd or &Hxxx, &Oooo, &Bbbb (each part optional), then the
// closing quote when the text began with one.
bool has_shown_shape(std::string_view t) {
  // take strips the longest leading stretch of characters from set and returns how many it took.
  const auto take = [&t](std::string_view set) {
    std::size_t n = 0;
    while (n < t.size() && set.find(t[n]) != std::string_view::npos) ++n;
    t.remove_prefix(n);
    return n;
  };
  const bool quoted = !t.empty() && t.front() == '"';
  if (quoted) t.remove_prefix(1);
  if (!t.empty() && t.front() == '&') {
    t.remove_prefix(1);
    const char prefix = t.empty() ? 0 : static_cast<char>(std::toupper(t.front()));
    if (prefix == 'H' || prefix == 'O' || prefix == 'B') t.remove_prefix(1);
    // After & only the letter H, O or B is stripped and only digits of its base follow; any other
    // letter is left and makes the shape fail.
    take(prefix == 'H' ? "0123456789ABCDEFabcdef" : prefix == 'O' ? "01234567" : prefix == 'B' ? "01" : "");
  } else {
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    take("0123456789");
    // More than one point fails the shape.
    if (take(".") > 1) return false;
    take("0123456789");
    if (!t.empty() && (t.front() == 'E' || t.front() == 'e')) {
      t.remove_prefix(1);
      // More than one sign after the exponent letter fails the shape.
      if (take("+-") > 1) return false;
      take("0123456789");
    }
  }
  // Only nothing, or the closing quote of a quoted text, may remain.
  return t.empty() || (quoted && t == "\"");
}

// The first pixel (x, y) in which two pictures differ.
std::optional<std::pair<int, int>> first_difference(const Picture& a, const Picture& b) {
  // Pictures of different height report (-1, -1), so the comparison still fails with a value that
  // tells the case apart.
  if (a.height() != b.height()) return std::pair{-1, -1};
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return std::pair{x, y};
  return std::nullopt;
}

// Where and in which mode the prompt is printed before the entry starts.
struct Layout {
  ScreenMode mode;
  int row, column;
  std::string prompt;
};

// What the screen shows after the background, the prompt and the text.
template <typename S>
void lay_out(S& screen, const Layout& l) {
  // Works on both the runtime's screen and a separate Screen, so the expected picture is built by
  // the same calls.
  screen.select(l.mode);
  screen.clear();
  for (int r = 1; r <= screen.rows(); ++r) {
    // Each row gets "row r" at column 1 + (7r mod 70), e.g. row 3 at column 22 and row 10 at
    // column 1, so a scroll or a missed restore shows in most rows.
    screen.set_cursor(r, 1 + (r * 7) % 70);
    screen.print_text("row " + std::to_string(r), false);
  }
  screen.set_cursor(l.row, l.column);
  screen.print_text(l.prompt, false);
}

// The text a key sequence leaves, by the rules written out above.
std::string model_text(const std::vector<Key>& keys) {
  std::string text;
  for (const Key k : keys) {
    const std::uint8_t c = k.character;
    // Characters dropped without a trace: 0 for two-byte keys, bell, tab, 10 to 12 and 28 to 31.
    if (c == 0 || c == 7 || c == 9 || c == 10 || c == 11 || c == 12 || (c >= 28 && c <= 31)) continue;
    // Enter ends the text; no key after it is read.
    if (c == 13) break;
    if (c == 8) {
      if (!text.empty()) text.pop_back();
      continue;
    }
    // At the length limit further characters are dropped before any rule is checked, while
    // backspace still works.
    if (text.size() >= kEntryMaxLength) continue;
    text += static_cast<char>(c);
    // A character is kept only if the text with it passes the rules, so every beginning of the
    // model's text once passed on its own.
    if (!rule_passes(text)) text.pop_back();
  }
  return text;
}

std::vector<Key> random_keys(std::mt19937& rng) {
  // Texts at the rules' limits, typed with now and then a digit, E, minus or backspace slipped in.
  static const std::vector<std::string> seeds = {"3.4028236E38",
                                                 "1.401298E-45",
                                                 "34028235E31",
                                                 std::string(".").append(43, '0').append("1"),
                                                 "&O1777777777777777777777",
                                                 "&HFFFFFFFFFFFFFFFF",
                                                 "1234567.8",
                                                 "\"-12.5E-3\"",
                                                 "-.34028236E39"};
  // Each alphabet weights one kind of key: digits and number signs, runs of zeros, or prefixes and
  // quotes, with backspaces among them.
  static const std::vector<std::string> alphabets = {
      "0123456789012345678901234567890123456789.-+Ee\b\b,D ",
      "000000000000000000.1\b",
      "&&&HhOoBb0123456789ABCDEFabcdefG\"\b",
  };
  std::vector<Key> keys;
  // Profiles 0 to 2 type from an alphabet, 3 types up to 11 random keys, and 4 types a seed
  // followed by up to 5 random keys.
  const int profile = static_cast<int>(rng() % 5);
  // Mostly short; now and then long enough to wrap over several rows.
  std::size_t length = rng() % (profile == 3 ? 12 : 30);
  // One round in 25 adds 120 keys, which at 80 columns wraps over several rows; profile 4 sets its
  // own length below.
  if (rng() % 25 == 0) length += 120;
  if (profile == 4) {
    const std::string& seed = seeds[rng() % seeds.size()];
    for (const char c : seed) {
      keys.push_back(key_of(c));
      if (rng() % 8 == 0) keys.push_back(key_of(static_cast<char>("0123456789E-\b"[rng() % 13])));
    }
    length = rng() % 6;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (profile < 3) {
      const std::string& a = alphabets[profile];
      keys.push_back(key_of(a[rng() % a.size()]));
    } else if (rng() % 16 == 0) {
      // One key in 16 is a two-byte key with a scan code below 134.
      keys.push_back(Key{0, static_cast<std::uint8_t>(rng() % 134)});
    } else {
      std::uint8_t c = static_cast<std::uint8_t>(1 + rng() % 255);
      // A random 13 would end the entry early, so it becomes a tab; the only Enter is the one
      // closing the sequence.
      if (c == 13) c = '\t';
      keys.push_back(Key{c, 0});
    }
  }
  keys.push_back(key_of('\r'));
  return keys;
}

// Texts near the rules' edges: a sign, digits with leading zeros, points,
// exponents near the limits of single precision, prefixes and quotes, then
// now and then a character changed, dropped or added.
std::string random_text(std::mt19937& rng) {
  const auto pick = [&rng](std::string_view set) { return set[rng() % set.size()]; };
  const auto digits = [&](std::size_t n, std::string_view set) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) d += pick(set);
    return d;
  };
  // Leading digits of the largest and smallest single, 3402823 and 1401298, with their neighbours
  // above and below, and shorter runs.
  static const char* const firsts[] = {"3402823", "3402824", "3402822", "1401298", "1401297",
                                       "1401299", "34",      "4",       "1",       "14"};
  std::string t;
  if (rng() % 10 == 0) t += '"';
  if (rng() % 6 == 0) {
    t += '&';
    // Seven texts in eight pick any prefix letter, G included; the rest use H.
    const char prefix = rng() % 8 != 0 ? pick("HhOoBbG") : 'H';
    // An H is left out half the time, giving a bare & before digits.
    if (prefix != 'H' || rng() % 2 == 0) t += prefix;
    const std::size_t most = prefix == 'B' || prefix == 'b' ? 64 : prefix == 'O' || prefix == 'o' ? 22 : 16;
    // Half the time the digit count is one below, at or one above the base's limit; otherwise it
    // is 0 to 4.
    const std::size_t n = rng() % 2 == 0 ? most - 1 + rng() % 3 : rng() % 5;
    // One text in four draws from a set with digits outside the base.
    t += digits(n, rng() % 4 == 0                   ? "0123456789ABCDEFGabcdef"
                   : prefix == 'O' || prefix == 'o' ? "01234567"
                   : prefix == 'B' || prefix == 'b' ? "01"
                                                    : "0123456789ABCDEFabcdef");
  } else if (rng() % 5 == 0) {
    // d.dddddd at the top or the bottom of the range
    const std::string first = firsts[rng() % std::size(firsts)];
    t += rng() % 2 == 0 ? "-" : "";
    // For example "3402823" gives "3.402823", followed by up to two more digits and an exponent of
    // 38 or 39, or of -45 or -44.
    t += first.substr(0, 1) + "." + first.substr(1) + digits(rng() % 3, "0123456789");
    t += pick("Ee") +
         std::string(pick("3-") == '3' ? (rng() % 2 == 0 ? "38" : "39") : (rng() % 2 == 0 ? "-45" : "-44"));
  } else {
    if (rng() % 3 == 0) t += '-';
    switch (rng() % 4) {
      case 0:
        t += digits(rng() % 4, "0");
        break;
      case 1:
        t += firsts[rng() % std::size(firsts)];
        break;
      default:
        t += digits(rng() % 11, "0123456789");
        break;
    }
    if (rng() % 2 == 0) {
      t += '.';
      // One time in three, 40 to 45 zeros follow the point, around the limit of 43.
      t += digits(rng() % 3 == 0 ? 40 + rng() % 6 : rng() % 4, "0");
      t += rng() % 3 == 0 ? std::string(firsts[rng() % std::size(firsts)]) : digits(rng() % 10, "0123456789");
    }
    if (rng() % 2 == 0) {
      // D and d are letters the editor refuses.
      t += pick("EeDd");
      if (rng() % 2 == 0) t += pick("-+");
      const int e = static_cast<int>(rng() % 4 == 0 ? rng() % 100 : 30 + rng() % 20);
      if (rng() % 8 != 0) {
        // Now and then the exponent gets a leading zero, which the rules refuse.
        if (rng() % 10 == 0) t += '0';
        t += std::to_string(e);
      }
    }
  }
  // A quoted text is closed half the time.
  if (t.front() == '"' && rng() % 2 == 0) t += '"';
  // Up to two edits change, remove or insert a character at random.
  for (int edits = static_cast<int>(rng() % 3); edits > 0 && !t.empty(); --edits) {
    const std::size_t at = rng() % t.size();
    switch (rng() % 3) {
      case 0:
        t[at] = pick("0123456789.-+eE&\" ,H");
        break;
      case 1:
        t.erase(at, 1);
        break;
      default:
        t.insert(at, 1, pick("0123456789.-+eE&\""));
        break;
    }
  }
  return t;
}

TEST(EntryRules, RandomTextsAndAllTheirBeginningsFollowTheRules) {
  // A fixed seed makes every run check the same texts.
  std::mt19937 rng(1512);
  int passed = 0, checked = 0, wrong = 0;
  for (int round = 0; round < 20000 && wrong < 10; ++round) {
    const std::string text = random_text(rng);
    // Every beginning of a text is checked, from empty to whole, as the editor meets them while
    // typing.
    for (std::size_t n = 0; n <= text.size(); ++n) {
      const std::string_view t = std::string_view(text).substr(0, n);
      const bool expected = rule_passes(t);
      ++checked;
      passed += expected;
      if (entry_text_passes(t) != expected) {
        ADD_FAILURE() << "\"" << t << "\" should " << (expected ? "pass" : "be refused");
        ++wrong;
        // Later beginnings of the same text are skipped; the whole run stops after ten wrong
        // texts.
        break;
      }
    }
  }
  // Both kinds must be common for the comparison to mean anything.
  EXPECT_GT(passed, checked / 4);
  EXPECT_LT(passed, checked * 3 / 4);
}

// Every refused key puts the whole screen back, which a sanitizer build
// takes some milliseconds for: there a smaller run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kFuzzRounds = 200;
#else
constexpr int kFuzzRounds = 3000;
#endif

TEST(EntryFuzz, RandomKeysLeaveTheModelsTextAndTheNearestSingle) {
  std::mt19937 rng(20240611);
  // The keys and the expected screen are allocated once and reused over all the rounds.
  auto keys = std::make_unique<ScriptedKeys>();
  auto expected = std::make_unique<Screen>();
  for (int round = 0; round < kFuzzRounds; ++round) {
    const std::vector<Key> sequence = random_keys(rng);
    Layout layout;
    // One round in four uses text mode, with 25 rows against 30 in graphics.
    layout.mode = rng() % 4 == 0 ? ScreenMode::text : ScreenMode::graphics;
    const int rows = layout.mode == ScreenMode::graphics ? 30 : 25;
    layout.row = 1 + static_cast<int>(rng() % rows);
    // A third of the layouts start at column 70 to 80, near the edge, so the text wraps.
    layout.column = rng() % 3 == 0 ? 70 + static_cast<int>(rng() % 11) : 1 + static_cast<int>(rng() % 80);
    // The prompt is a beginning of "Diametro? ", 0 to 10 characters long.
    layout.prompt = std::string("Diametro? ").substr(0, rng() % 11);

    keys->script.assign(sequence.begin(), sequence.end());
    float target = -1;
    bool returned = false;
    keys->runtime.run_program([&](Runtime& rt) {
      lay_out(rt.screen(), layout);
      rt.read_entry(target);
      returned = true;
    });
    // The closing Enter must end the entry in every round.
    ASSERT_TRUE(returned) << "round " << round;

    const std::string text = model_text(sequence);
    SCOPED_TRACE("round " + std::to_string(round) + ", text " + text);
    // The model's text must keep the limits the editor keeps: its length, its shape and every one
    // of its shorter beginnings.
    ASSERT_LE(text.size(), kEntryMaxLength);
    ASSERT_TRUE(has_shown_shape(text));
    for (std::size_t n = 0; n < text.size(); ++n) ASSERT_TRUE(entry_text_passes(text.substr(0, n)));

    // The expected screen is the same layout with the model's text printed after the prompt and
    // the line then ended; the runtime's cursor and every pixel must match it, so refused keys,
    // backspaces and marks leave nothing behind.
    lay_out(*expected, layout);
    expected->print_text(text, false);
    expected->print_text({}, true);
    const Screen& shown = keys->runtime.screen();
    ASSERT_EQ(shown.row(), expected->row());
    ASSERT_EQ(shown.column(), expected->column());
    ASSERT_EQ(first_difference(shown.picture(), expected->picture()), std::nullopt);

    // The target must hold exactly the nearest single to the model's text, bit for bit.
    const float nearest = nearest_single(text);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(target), std::bit_cast<std::uint32_t>(nearest))
        << target << " instead of " << nearest;
  }
}

}  // namespace
}  // namespace platform
