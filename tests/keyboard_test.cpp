// The key ring between the window's thread and the program's.
#include "platform/runtime/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace platform {
namespace {

// The ring holds at most 15 keys: each of the first 15 pushes returns true, the 16th returns false
// and 'z' is not stored, so the pops give 'a' to 'o' in order and then nothing.
TEST(KeyRing, FifteenKeysWaitTheSixteenthIsDropped) {
  KeyRing ring;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(ring.push(Key{static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(ring.push(Key{'z', 0}));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ring.pop()->character, 'a' + i);
  EXPECT_FALSE(ring.pop());
  EXPECT_TRUE(ring.empty());
}

TEST(KeyRing, TwoByteKeysKeepTheirScanCode) {
  KeyRing ring;
  ring.push(Key{0, scan::kUp});
  ring.push(Key{13, 0});
  const auto up = ring.pop();
  EXPECT_EQ(up->character, 0);
  EXPECT_EQ(up->scan_code, scan::kUp);
  EXPECT_EQ(ring.pop()->character, 13);
}

TEST(KeyRing, OneProducerOneConsumerLoseNothingThatFits) {
  KeyRing ring;
  constexpr int kKeys = 20000;
  std::thread producer([&] {
    for (int i = 0; i < kKeys; ++i)
      while (!ring.push(Key{static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)}))
        std::this_thread::yield();
  });
  for (int i = 0; i < kKeys;) {
    if (const auto k = ring.pop()) {
      // Each key carries i across its two bytes, low byte as character and high byte as scan code;
      // 20000 fits in 16 bits, so the rebuilt value must equal i exactly, in order.
      ASSERT_EQ(k->character | k->scan_code << 8, i & 0xFFFF);
      ++i;
    }
  }
  producer.join();
}

}  // namespace
}  // namespace platform
