/*
 * Tests the numeric layer: free-form texts of single numbers at seven significant digits, fields
 * filled from # masks, the digit read from a key's text, conversions to whole numbers with
 * saturation or overflow, subscript checks, floors, powers, absolute values and the request for a
 * 64-bit significand. A failing routine returns a fallback value and leaves an error code pending
 * on the thread until take_unsinked_error returns and clears it, so tests call it right after the
 * routine under test to see which code, if any, was raised. While one code is pending a later
 * failure does not replace it.
 */
#include "platform/values/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/values/errors.h"
#include "tests/fixture.h"

namespace platform {
namespace {

using testing_support::kInf;
using testing_support::kNaN;

// Every test starts and ends with no error pending on this thread.
class NumbersTest : public ::testing::Test {
 protected:
  // Clears any code that earlier tests left pending on the thread, since the pending error
  // outlives a single test.
  void SetUp() override { take_unsinked_error(); }
  // A test that raises an error must take it itself, or this check fails.
  void TearDown() override { EXPECT_EQ(take_unsinked_error(), 0) << "an error was left pending"; }
};

struct TextCase {
  float x;
  const char* text;
};

TEST_F(NumbersTest, NumberTextsAtSevenDigits) {
  // Non-negative values get a leading blank and negatives a '-'; no zero stands before the point;
  // seven significant digits are kept, and values with more integer digits or below 1E-07 switch
  // to exponent form, e.g. 12345678 rounds to 1.234568E+07 and 0.00000001 becomes 1E-08. Negative
  // zero prints as ' 0' and any NaN as ' NaN'.
  const TextCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {-3.0f, "-3"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {6.66f, " 6.66"},
      {200.0f, " 200"},
      {1785.714f, " 1785.714"},
      {100000.0f, " 100000"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.00001f, " .00001"},
      {0.0000123f, " .0000123"},
      {0.0000001f, " .0000001"},
      {0.00000001f, " 1E-08"},
      {0.000000015f, " 1.5E-08"},
      {-0.000000015f, "-1.5E-08"},
      // exact halves go to the even digit
      {123456.25f, " 123456.2"},
      {123456.75f, " 123456.8"},
      {-123456.25f, "-123456.2"},
      // rounding carries into a new digit and so into exponent notation
      {9999999.5f, " 1E+07"},
      {1.9999999f, " 2"},  // 1.99999988...: seven digits make 2.000000
      // fixed notation with trailing zeros before the point and after it
      {1234000.0f, " 1234000"},
      {0.001f, " .001"},
      {-1.5f, "-1.5"},
      {80.0f, " 80"},
      {79.91801f, " 79.91801"},
      // the ends of the single-precision range
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-1e-30f, "-1E-30"},
      // the texts chosen for values that are not numbers
      {kInf, " Inf"},
      {-kInf, "-Inf"},
      {kNaN, " NaN"},
      {-kNaN, " NaN"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_to_text(c.x), c.text);
  }
}

struct MaskCase {
  const char* mask;
  float x;
  const char* text;
};

TEST_F(NumbersTest, MaskFieldsRoundHalfAwayFromZeroOnTheExactValue) {
  // Digits round half away from zero on the float's exact value, so 2.5 gives 3 and -2.5 gives -3;
  // a result too wide for the field is printed in full after a '%', e.g. 999.5 rounds to 1000 in
  // '###'; a negative value, even -0, that rounds to zero keeps its '-'; a zero stays before the
  // point and fraction digits are zero-filled.
  const MaskCase cases[] = {
      {"##", 1.0f, " 1"},
      {"##", 10.0f, "10"},
      {"###", 5.6f, "  6"},
      {"###", 2.5f, "  3"},
      {"###", -2.5f, " -3"},
      {"###", -0.3f, " -0"},
      {"###", -0.0f, " -0"},
      {"###", 0.0f, "  0"},
      {"###", 999.5f, "%1000"},
      {"###", -99.5f, "%-100"},
      {"#####", 1500.0f, " 1500"},
      {"#####", 100000.0f, "%100000"},
      {"###.###", 0.0f, "  0.000"},
      {"###.###", 0.0625f, "  0.063"},
      {"###.###", -0.0625f, " -0.063"},
      {"###.###", -0.25f, " -0.250"},
      {"###.###", 12.3456f, " 12.346"},
      {"###.###", 0.9996f, "  1.000"},
      {"###.###", -99.999f, "-99.999"},
      {"###.###", 999.9995f, "%1000.000"},
      {"###.###", -100.0f, "%-100.000"},
      {"###.###", 1785.714f, "%1785.714"},
      // the single nearest 2.0005 lies below it
      {"###.###", 2.0005f, "  2.000"},
      // a tiny value rounds to zero but keeps its sign
      {"###.###", -1e-30f, " -0.000"},
      {"###.###", std::numeric_limits<float>::denorm_min(), "  0.000"},
      // the largest single: every one of its 39 digits is printed
      {"###", std::numeric_limits<float>::max(), "%340282346638528859811704183484516925440"},
      // menu masks: literal text (dots and blanks included) before the field
      {" Diametro dello specchio .... #####", 200.0f, " Diametro dello specchio ....   200"},
      {" Distanza focale ............ #####", 99999.5f, " Distanza focale ............ %100000"},
      {" Coefficiente deformazione ..   ###", -1.0f, " Coefficiente deformazione ..    -1"},
      {" Numero di zone .............    ##", 10.0f, " Numero di zone .............    10"},
      {" Numero di zone .............    ##", 2.0f, " Numero di zone .............     2"},
      // a point not followed by "#" is literal text
      {"##.", 7.0f, " 7."},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " <- " + std::to_string(c.x));
    EXPECT_EQ(format_with_mask(c.mask, c.x), c.text);
  }
}

TEST_F(NumbersTest, MaskOfAValueThatIsNotFiniteRaisesIllegalFunctionCall) {
  for (const float x : {kInf, -kInf, kNaN}) {
    SCOPED_TRACE(x);
    // A non-finite value gives an empty text and raises kIllegalFunctionCall, even with literal
    // text before the field.
    EXPECT_EQ(format_with_mask(" Diametro #####", x), "");
    EXPECT_EQ(take_unsinked_error(), kIllegalFunctionCall);
  }
}

TEST_F(NumbersTest, MaskGivesNothingWhileAnErrorIsPending) {
  raise_runtime_error(kOverflow);
  // While an error is pending, masks return empty texts, and the later non-finite value does not
  // replace the pending kOverflow.
  EXPECT_EQ(format_with_mask("Zone ##", 3.0f), "");
  EXPECT_EQ(format_with_mask("##", kInf), "");
  EXPECT_EQ(take_unsinked_error(), kOverflow);  // the first error is kept
}

TEST_F(NumbersTest, KeyTextsGiveTheirDigitOrZero) {
  // Only a one-character digit gives its value; any other text, two-character extended keys and
  // '12' included, gives 0.
  EXPECT_EQ(text_to_number("7"), 7.0L);
  EXPECT_EQ(text_to_number("9"), 9.0L);
  EXPECT_EQ(text_to_number("0"), 0.0L);
  EXPECT_EQ(text_to_number("a"), 0.0L);
  EXPECT_EQ(text_to_number("-"), 0.0L);
  EXPECT_EQ(text_to_number("\r"), 0.0L);
  EXPECT_EQ(text_to_number(std::string("\0;", 2)), 0.0L);  // F1: an extended key
  EXPECT_EQ(text_to_number(std::string("\0\x48", 2)), 0.0L);
  EXPECT_EQ(text_to_number("12"), 0.0L);
  EXPECT_EQ(text_to_number(""), 0.0L);
}

TEST_F(NumbersTest, WholeNumbersRoundToNearestTiesToEven) {
  // Halves go to the even whole number for both signs: 2.5 to 2, 3.5 to 4, -0.5 to 0.
  const struct {
    long double x;
    std::int64_t whole;
  } cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {-3.5L, -4},
      {16.96L, 17},
      {0.5L, 0},
      {-0.5L, 0},
      {1.5L, 2},
      {2.4999999L, 2},
      {-0.0L, 0},
      {static_cast<long double>(5.0f + 16.96f), 22},
      {9007199254740993.0L, 9007199254740993LL},  // needs the 64-bit significand
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(round_to_integer(c.x), c.whole);
  }
  for (int row = 1; row <= 10; ++row) {
    const float i = static_cast<float>(row);
    // i + 16.96f is summed in float before widening, and for every row from 1 to 10 it still
    // rounds to row + 17, e.g. 5 + 16.96 = 21.96 to 22.
    EXPECT_EQ(round_to_integer(i + 16.96f), row + 17);
  }
  EXPECT_EQ(round_to_int32(2.5f), 2);
  EXPECT_EQ(round_to_int32(3.5f), 4);
  EXPECT_EQ(round_to_int32(-2.5f), -2);
  EXPECT_EQ(round_to_int32(4.6f), 5);
}

TEST_F(NumbersTest, WholeNumbersBeyondTheRangeSaturate) {
  // Values out of range saturate to the type's ends and raise nothing, as the fixture's check
  // confirms; NaN goes to the minimum.
  EXPECT_EQ(round_to_integer(1e30L), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(round_to_integer(-1e30L), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(round_to_integer(std::numeric_limits<long double>::quiet_NaN()),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(round_to_int32(kInf), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_to_int32(-kInf), std::numeric_limits<std::int32_t>::min());
  // 2147483648 is one past the int32 maximum, while its negative is exactly the minimum.
  EXPECT_EQ(round_to_int32(2147483648.0f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_to_int32(-2147483648.0f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(round_to_int32(kNaN), std::numeric_limits<std::int32_t>::min());
}

TEST_F(NumbersTest, ShortIntegerRangeAndOverflow) {
  EXPECT_EQ(to_short_integer(32767.4), 32767);
  EXPECT_EQ(to_short_integer(-32768.5), -32768);
  EXPECT_EQ(to_short_integer(10.0), 10);
  EXPECT_EQ(to_short_integer(2.5), 2);
  // Halves round to even, so -32767.5 gives -32768 and -32768.5 also gives -32768, leaving the
  // lower end in range.
  EXPECT_EQ(to_short_integer(-32767.5), -32768);
  EXPECT_EQ(take_unsinked_error(), 0);
  // Each of these rounds outside -32768..32767: 32767.5 to 32768 by ties to even and
  // -32768.50000000001 to -32769; infinities and NaN also fail, giving 0 with kOverflow pending.
  for (const double x : {32767.5, -32768.50000000001, 1e300, double(kInf), -double(kInf), double(kNaN)}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(to_short_integer(x), 0);
    EXPECT_EQ(take_unsinked_error(), kOverflow);
  }
}

TEST_F(NumbersTest, SubscriptsOutsideTheBoundsUseTheFirstPosition) {
  EXPECT_EQ(check_subscript(0, 20), 0);
  EXPECT_EQ(check_subscript(19, 20), 19);
  EXPECT_EQ(take_unsinked_error(), 0);
  // Offsets 0 to size - 1 pass through; any other, even the int64 minimum, yields 0 and raises
  // kSubscriptOutOfRange.
  for (const std::int64_t offset :
       {std::int64_t{-1}, std::int64_t{20}, std::numeric_limits<std::int64_t>::min()}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(check_subscript(offset, 20), 0);
    EXPECT_EQ(take_unsinked_error(), kSubscriptOutOfRange);
  }
}

TEST_F(NumbersTest, IntegerPartGoesTowardMinusInfinity) {
  EXPECT_EQ(floor_single(-0.5f), -1.0f);
  EXPECT_EQ(floor_single(-2.5f), -3.0f);
  EXPECT_EQ(floor_single(79.91801f), 79.0f);
  EXPECT_EQ(floor_double(2.5), 2.0);
  EXPECT_EQ(floor_double(-2.5), -3.0);
  EXPECT_EQ(floor_extended(-2.5L), -3.0L);
  EXPECT_EQ(floor_extended(4503599627370496.5L), 4503599627370496.0L);  // beyond double's fractions

  // Negative zero, infinities and NaN come back unchanged in kind, and -0 keeps its sign bit.
  EXPECT_TRUE(std::signbit(floor_single(-0.0f)));
  EXPECT_TRUE(std::signbit(floor_double(-0.0)));
  EXPECT_TRUE(std::signbit(floor_extended(-0.0L)));
  EXPECT_EQ(floor_single(-kInf), -kInf);
  EXPECT_EQ(floor_double(HUGE_VAL), HUGE_VAL);
  EXPECT_EQ(floor_extended(-HUGE_VALL), -HUGE_VALL);
  EXPECT_TRUE(std::isnan(floor_single(kNaN)));
  EXPECT_TRUE(std::isnan(floor_double(std::nan(""))));
  EXPECT_TRUE(std::isnan(floor_extended(std::nanl(""))));
}

TEST_F(NumbersTest, PowerWithAWholeExponentMultiplies) {
  // Made first so the long double results below carry a 64-bit significand.
  request_extended_precision();
  EXPECT_EQ(raise_to_power(-3, 2), 9);
  EXPECT_EQ(raise_to_power(2, 10), 1024);
  EXPECT_EQ(raise_to_power(2, -2), 0.25L);
  EXPECT_EQ(raise_to_power(-2, 3), -8);
  // A zero exponent gives 1 even for base 0.
  EXPECT_EQ(raise_to_power(0, 0), 1);
  EXPECT_EQ(raise_to_power(7, 1), 7);

  // The square of any single is exact in extended: a 24-bit significand
  // squares to at most 48 bits.
  const float s = 16777215.0f;  // 2^24 - 1
  EXPECT_EQ(raise_to_power(s, 2), 281474943156225.0L);
  const float t = -0.1f;
  const long double wide = t;
  // -0.1f squared equals the product of its long double widenings, so the result is not rounded
  // back to float.
  EXPECT_EQ(raise_to_power(t, 2), wide * wide);
  EXPECT_EQ(take_unsinked_error(), 0);
}

TEST_F(NumbersTest, PowerWithAFractionalExponent) {
  EXPECT_NEAR(static_cast<double>(raise_to_power(8, 1.0L / 3)), 2.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(raise_to_power(1000, static_cast<long double>(0.4))), 15.848931924611133,
              1e-13);
  // 0 raised to a positive fraction is 0 and raises nothing.
  EXPECT_EQ(raise_to_power(0, 0.5L), 0);
  EXPECT_EQ(take_unsinked_error(), 0);
}

TEST_F(NumbersTest, NegativeBaseWithAFractionalExponentRaisesIllegalFunctionCall) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  for (const long double y : {static_cast<long double>(0.4), 0.5L, -1.25L, nan, inf}) {
    SCOPED_TRACE(static_cast<double>(y));
    // A negative base with a non-whole exponent, NaN and infinity counted as non-whole, returns 0
    // and raises kIllegalFunctionCall.
    EXPECT_EQ(raise_to_power(-8, y), 0);
    EXPECT_EQ(take_unsinked_error(), kIllegalFunctionCall);
  }
  // A whole exponent beyond the 32-bit range is still whole.
  EXPECT_EQ(raise_to_power(-1, 1e10L), 1);
  EXPECT_EQ(take_unsinked_error(), 0);
}

TEST_F(NumbersTest, AbsoluteValueClearsTheSignBit) {
  EXPECT_EQ(absolute_value(-2.5f), 2.5f);
  EXPECT_EQ(absolute_value(3.0f), 3.0f);
  // Even -0 and a negative NaN lose the sign bit.
  EXPECT_FALSE(std::signbit(absolute_value(-0.0f)));
  EXPECT_EQ(absolute_value(-kInf), kInf);
  const float nan = absolute_value(-kNaN);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_FALSE(std::signbit(nan));
}

TEST_F(NumbersTest, ExtendedPrecisionRequestSetsTheFullSignificandAndMasksTraps) {
  request_extended_precision();
  // 1 + 2^-63 survives only with a 64-bit significand.
  volatile long double one = 1;
  // volatile makes these sums happen at run time, under the precision just requested.
  volatile long double tiny = 0x1p-63L;
  EXPECT_NE(one + tiny, 1.0L);
  // Traps stay masked: these give an infinity and a NaN.
  volatile long double zero = 0;
  // Division by zero gives an infinity and 0/0 a NaN instead of a floating-point trap.
  EXPECT_TRUE(std::isinf(one / zero));
  EXPECT_TRUE(std::isnan(zero / zero));
}

}  // namespace
}  // namespace platform
