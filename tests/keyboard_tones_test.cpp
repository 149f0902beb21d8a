// The key ring and tone synthesis.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/runtime/keyboard.h"
#include "platform/runtime/tones.h"

namespace platform {
namespace {

// The same ring checks: 15 keys fit, the 16th push fails, and pops keep push order.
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

// The producer retries on a full ring instead of dropping, so all 20000 keys must arrive in order,
// each rebuilt from its character and scan code bytes.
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
      ASSERT_EQ(k->character | k->scan_code << 8, i & 0xFFFF);
      ++i;
    }
  }
  producer.join();
}

// Frequency in Hz, length in ticks, and the frame count left after the cut; 3000 Hz for 1 tick:
// 164 periods of 14.7 frames end at 2410.8, so 2411 frames stay.
struct ToneCase {
  double frequency, ticks;
  std::size_t frames;
};

class ToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneTest, TriangleFromZeroRisingCutToWholePeriods) {
  const ToneCase c = GetParam();
  const auto tone = synthesise_tone(c.frequency, c.ticks);
  ASSERT_EQ(tone.size(), c.frames);
  EXPECT_EQ(tone[0].left, 0);
  EXPECT_GT(tone[1].left, 0) << "starts rising";
  int peak = 0, trough = 0;
  for (const auto& f : tone) {
    ASSERT_EQ(f.left, f.right);
    peak = std::max<int>(peak, f.left);
    trough = std::min<int>(trough, f.left);
  }
  EXPECT_LE(peak, 32767);
  // A triangle moves 4 × 32767 per period, so one frame steps 32767·4·f/kSampleRate and the
  // sampled peak may miss the true one by at most one step, e.g. about 1486 below 32767 at 500 Hz
  // with 88.2 frames a period.
  EXPECT_GE(peak, 32767 - 32767 * 4 * c.frequency / kSampleRate);
  EXPECT_LE(-trough, 32767);
  // The last frame lies just below the upward zero crossing that is cut off.
  EXPECT_LT(tone.back().left, 0);
  // The last frame lies within one such step below zero, so the cut falls on the frame before the
  // next upward crossing.
  EXPECT_GT(tone.back().left, -32767 * 4 * c.frequency / kSampleRate - 1);
}

// 500 Hz for 4 ticks: 9692 frames, 109 whole periods of 88.2 frames end at
// 9613.8, so 9614 frames stay; 1000 Hz for 1 tick: 2423 frames, 54 periods of
// 44.1 end at 2381.4, so 2382 stay.
INSTANTIATE_TEST_SUITE_P(ProgramTones, ToneTest,
                         ::testing::Values(ToneCase{500, 4, 9614}, ToneCase{1000, 1, 2382},
                                           ToneCase{3000, 1, 2411}));

TEST(Tones, SilenceAndShortTones) {
  const auto silence = synthesise_tone(0, 1);
  // One tick makes 2423 frames, the length the tone cases start from; frequency 0 fills that whole
  // length with silence rather than giving an empty tone.
  EXPECT_EQ(silence.size(), 2423u);
  EXPECT_TRUE(std::all_of(silence.begin(), silence.end(),
                          [](const StereoFrame& f) { return f.left == 0 && f.right == 0; }));
  EXPECT_EQ(synthesise_tone(440, 0.0001).size(), 1u) << "at least one frame";
}

TEST(ToneQueue, TonesQueueBehindEachOther) {
  ToneQueue q;
  const auto a = synthesise_tone(500, 4), b = synthesise_tone(1000, 1);
  q.append(a);
  q.append(b);
  EXPECT_EQ(q.queued(), a.size() + b.size());
  std::vector<StereoFrame> out(a.size() + b.size() + 10);
  ASSERT_EQ(q.drain(out.data(), out.size()), a.size() + b.size());
  // b[1] is compared because b[0] is 0 like every tone's first frame; a match one frame past a's
  // end shows b follows a directly.
  EXPECT_EQ(out[a.size() + 1].left, b[1].left);
}

}  // namespace
}  // namespace platform
