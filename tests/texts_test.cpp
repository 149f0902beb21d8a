// The texts: joining, heads, tails and slices, trimming, blanks, the byte of
// a code, and comparison.
#include "platform/values/texts.h"

#include <gtest/gtest.h>

#include "platform/values/errors.h"

namespace platform {
namespace {

// Comparisons return -1 for true and 0 for false, and equality is exact, so "a " differs from "a".
// An out-of-range code such as 256 yields an empty text and leaves error 5 to be taken. The first
// take returns 0, showing that none of the earlier calls left an error.
TEST(Texts, Operations) {
  EXPECT_EQ(text_concat("ab", "cd"), "abcd");
  EXPECT_EQ(text_head("abcdef", 2), "ab");
  EXPECT_EQ(text_head("abc", 9), "abc");
  EXPECT_EQ(text_head("abc", -1), "");
  EXPECT_EQ(text_tail("abcdef", 2), "ef");
  EXPECT_EQ(text_slice("abcdef", 3), "cdef");
  EXPECT_EQ(text_slice("abcdef", 0), "abcdef");
  EXPECT_EQ(text_slice("abcdef", 7), "");
  EXPECT_EQ(text_slice("abcdef", 2, 3), "bcd");
  EXPECT_EQ(text_slice("abcdef", -1, 4), "ab") << "a start below 1 shortens the length";
  EXPECT_EQ(text_slice("abcdef", 5, 9), "ef");
  EXPECT_EQ(text_trim_leading("   a b "), "a b ");
  EXPECT_EQ(text_trim_leading("   "), "");
  EXPECT_EQ(text_of_blanks(3), "   ");
  EXPECT_EQ(text_of_blanks(-3), "");
  EXPECT_EQ(text_of_code(143), "\x8F");
  EXPECT_EQ(text_equal("a", "a"), -1);
  EXPECT_EQ(text_equal("a", "a "), 0);
  EXPECT_EQ(text_differs("a", "b"), -1);
  EXPECT_EQ(take_unsinked_error(), 0);
  EXPECT_EQ(text_of_code(256), "");
  EXPECT_EQ(take_unsinked_error(), 5);
}

}  // namespace
}  // namespace platform
