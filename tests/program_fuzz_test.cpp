// Long random key sequences into the whole program: it must never crash,
// and every key wait must be reached again within a bounded time. Error
// boxes are answered at random. FUZZ_SECONDS sets how long it runs (a few
// seconds by default); FUZZ_SEED picks the first seed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "tests/session_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::Key;

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : fallback;
}

// Keys a user might press, weighted towards those that move the program on.
Key random_key(std::mt19937& rng) {
  static const std::string kCharacters =
      "0123456789012345678901234567890123456789-.-.eE&HhOoBb\"+ ,;aZx\t\x1b";
  static const std::uint8_t kScanCodes[] = {
      platform::scan::kUp,   platform::scan::kDown, platform::scan::kLeft,   platform::scan::kRight,
      platform::scan::kHome, platform::scan::kEnd,  platform::scan::kPageUp, platform::scan::kDelete,
      platform::scan::kF1,   platform::scan::kF12};
  const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
  if (roll < 22) return Key{13, 0};
  if (roll < 27) return Key{8, 0};
  if (roll < 30) return Key{0, kScanCodes[rng() % std::size(kScanCodes)]};
  if (roll < 42) return Key{static_cast<std::uint8_t>('1' + rng() % 5), 0};
  return Key{static_cast<std::uint8_t>(kCharacters[rng() % kCharacters.size()]), 0};
}

TEST(ProgramFuzz, RandomKeysNeverCrashOrHang) {
  const auto budget = std::chrono::seconds(setting("FUZZ_SECONDS", 6));
  const auto start = std::chrono::steady_clock::now();
  int seed = setting("FUZZ_SEED", 1);
  int sessions = 0, boxes = 0, keys = 0;
  while (std::chrono::steady_clock::now() - start < budget) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    testing_support::ProgramSession p;
    auto& h = p.session();
    ASSERT_TRUE(h.wait_idle(60s)) << "seed " << seed;
    // Half of the sessions start from a sound measurement to reach the menu.
    if (seed % 2 == 0) {
      std::vector<std::string> answers{" "};
      for (const std::string& answer : testing_support::kWorkedExampleAnswers)
        answers.push_back(answer + "\r");
      answers.push_back("\r");
      for (const std::string& answer : answers) {
        h.type(answer);
        ASSERT_TRUE(h.wait_idle(60s)) << "seed " << seed;
      }
    }
    for (int step = 0; step < 400 && !h.ended(); ++step) {
      const int burst = std::uniform_int_distribution<int>(1, 6)(rng);
      for (int k = 0; k < burst; ++k) h.press(random_key(rng));
      keys += burst;
      ASSERT_TRUE(h.wait_idle(60s)) << "seed " << seed << ", step " << step << ": no key wait reached";
      while (h.box()) {
        ++boxes;
        h.answer(rng() % 4 != 0);
        ASSERT_TRUE(h.wait_idle(60s)) << "seed " << seed << ", after a box";
      }
    }
    ++sessions;
    ++seed;
  }
  std::printf("fuzz: %d sessions, %d keys, %d error boxes, seeds %d..%d\n", sessions, keys, boxes,
              setting("FUZZ_SEED", 1), seed - 1);
}

}  // namespace
