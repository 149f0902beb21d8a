// Tones: the synthesised wave, the queue the sound output drains, and the
// program's tone statement with the bounds of its arguments.
#include "platform/runtime/tones.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/headless/session.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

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
  EXPECT_GE(peak, 32767 - 32767 * 4 * c.frequency / kSampleRate);
  EXPECT_LE(-trough, 32767);
  // The last frame lies just below the upward zero crossing that is cut off.
  EXPECT_LT(tone.back().left, 0);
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
  EXPECT_EQ(silence.size(), 2423u);
  EXPECT_TRUE(std::all_of(silence.begin(), silence.end(),
                          [](const StereoFrame& f) { return f.left == 0 && f.right == 0; }));
  EXPECT_EQ(synthesise_tone(440, 0.0001).size(), 1u) << "at least one frame";
}

bool same_start(const std::vector<StereoFrame>& part, const std::vector<StereoFrame>& whole) {
  return part.size() <= whole.size() &&
         std::equal(part.begin(), part.end(), whole.begin(), [](const StereoFrame& a, const StereoFrame& b) {
           return a.left == b.left && a.right == b.right;
         });
}

TEST(Tones, OnlyTheFramesAskedForAreMade) {
  const auto hour = synthesise_tone(500, 65535, 1000);
  ASSERT_EQ(hour.size(), 1000u);
  EXPECT_TRUE(same_start(hour, synthesise_tone(500, 4))) << "the start of the same wave";
  EXPECT_EQ(synthesise_tone(0, 65535, 1000).size(), 1000u);
  EXPECT_TRUE(synthesise_tone(500, 1, 0).empty());
  EXPECT_EQ(synthesise_tone(500, 4, 1'000'000).size(), 9614u) << "a limit beyond the tone";
}

TEST(ToneQueue, TonesQueueBehindEachOther) {
  ToneQueue q;
  const auto a = synthesise_tone(500, 4), b = synthesise_tone(1000, 1);
  q.append(a);
  q.append(b);
  EXPECT_EQ(q.queued(), a.size() + b.size());
  std::vector<StereoFrame> out(a.size() + b.size() + 10);
  ASSERT_EQ(q.drain(out.data(), out.size()), a.size() + b.size());
  EXPECT_EQ(out[a.size() + 1].left, b[1].left);
}

TEST(Tones, PlayToneChecksItsArgumentsAndQueues) {
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.play_tone(500, 4);
    rt.play_tone(0, 0);
    for (int f = 1000; f <= 3000; f += 500) rt.play_tone(f, 1);
    rt.play_tone(20, 1);  // kIllegalFunctionCall
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  ASSERT_TRUE(session.box());
  EXPECT_EQ(session.box()->title, "Unhandled Error #5");
  session.answer(true);
  const auto frames = session.take_tones();
  std::size_t expected = synthesise_tone(500, 4).size();
  for (int f = 1000; f <= 3000; f += 500) expected += synthesise_tone(f, 1).size();
  EXPECT_EQ(frames.size(), expected);
}

// Both sides of each bound: a frequency below 37 other than 0 or above 32767,
// and a duration below 0 or above 65535 ticks, raise kIllegalFunctionCall and
// sound nothing; a duration of 0 does nothing; frequency 0 is silence.
TEST(Tones, PlayToneBoundsOnBothSides) {
  enum class Heard { error, nothing, tone, silence };
  struct Case {
    double frequency, ticks;
    Heard heard;
  };
  for (const Case& c :
       {Case{36, 1, Heard::error}, Case{37, 1, Heard::tone}, Case{32767, 1, Heard::tone},
        Case{32768, 1, Heard::error}, Case{0, 1, Heard::silence}, Case{500, -1, Heard::error},
        Case{500, 0, Heard::nothing}, Case{0, 65535, Heard::silence}, Case{0, 65536, Heard::error}}) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.ticks << " ticks");
    HeadlessSession session([&](Runtime& rt) {
      rt.play_tone(c.frequency, c.ticks);
      for (;;) rt.poll_key();
    });
    ASSERT_TRUE(session.wait_idle(60s));
    const auto box = session.box();
    EXPECT_EQ(box ? box->title : "", c.heard == Heard::error ? "Unhandled Error #5" : "");
    const auto frames = session.take_tones();
    switch (c.heard) {
      case Heard::error:
      case Heard::nothing:
        EXPECT_TRUE(frames.empty());
        break;
      case Heard::silence:
        EXPECT_GE(frames.size(), synthesise_tone(0, 1).size());
        EXPECT_TRUE(
            std::ranges::all_of(frames, [](const StereoFrame& f) { return f.left == 0 && f.right == 0; }));
        break;
      case Heard::tone: {
        // The wave of that frequency from its start.
        const auto start = synthesise_tone(c.frequency, 1);
        ASSERT_GE(frames.size(), start.size());
        for (std::size_t i = 0; i < start.size(); ++i) ASSERT_EQ(frames[i].left, start[i].left) << i;
        EXPECT_TRUE(std::ranges::any_of(frames, [](const StereoFrame& f) { return f.left != 0; }));
        break;
      }
    }
  }
}

long peak_resident_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A tone of an hour fills the queue, about 24 s of it, and the rest is never
// made: the program does not grow by the hour's 600 MB of frames.
TEST(Tones, AnHourLongToneIsMadeOnlyAsFarAsTheQueueTakesIt) {
  const long before = peak_resident_kb();
  HeadlessSession session([](Runtime& rt) {
    rt.play_tone(500, 65535);
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  EXPECT_LT(peak_resident_kb() - before, 64 * 1024) << "kB more at the peak";
  const auto frames = session.take_tones();
  EXPECT_EQ(frames.size(), ToneQueue::kCapacity - 1);
  EXPECT_TRUE(same_start(synthesise_tone(500, 4), frames));
}

}  // namespace
}  // namespace platform
