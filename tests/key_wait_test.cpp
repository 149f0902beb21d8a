// The key waits: the wake word the program thread sleeps on, how long each
// wait of the layer rests when no key comes, and how the headless session
// tells that the program idles at a key wait.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/headless/session.h"
#include "platform/runtime/wake.h"
#include "tests/scripted_keys.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing_support::ScriptedKeys;

std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(WakeWord, ASleepEndsOnABumpMadeBeforeOrDuringItAndElseAfterItsLimit) {
  WakeWord wake;
  // Moved on between the look and the sleep: no sleep at all.
  std::uint32_t seen = wake.current();
  wake.bump();
  auto start = std::chrono::steady_clock::now();
  wake.wait(seen, 10'000);
  EXPECT_LT(elapsed_since(start), 1s);

  // Bumped by another thread while asleep.
  seen = wake.current();
  std::thread bumper([&] {
    std::this_thread::sleep_for(20ms);
    wake.bump();
  });
  start = std::chrono::steady_clock::now();
  wake.wait(seen, 10'000);
  EXPECT_LT(elapsed_since(start), 1s);
  bumper.join();

  // Nothing comes: the limit ends it.
  seen = wake.current();
  start = std::chrono::steady_clock::now();
  wake.wait(seen, 30);
  EXPECT_GE(elapsed_since(start), 25ms);
  EXPECT_LT(elapsed_since(start), 1s);
}

// How long each wait rests when it finds no key: the program's own waits
// until a key or a request comes, the others for the interval they poll at.
struct RestCase {
  const char* name;
  std::function<void(Runtime&)> program;
  std::string_view keys;
  std::vector<int> rests;
};

TEST(KeyWaits, EachWaitRestsForItsOwnInterval) {
  const RestCase cases[] = {
      {"wait_for_key", [](Runtime& rt) { rt.wait_for_key(); }, "a", {rest_ms::kUntilNews}},
      {"poll_key", [](Runtime& rt) { rt.poll_key(); }, "", {rest_ms::kPollKey}},
      {"read_entry",
       [](Runtime& rt) {
         float x;
         rt.read_entry(x);
       },
       "\r",
       {rest_ms::kEntry}},
      {"end_program", [](Runtime& rt) { rt.end_program(); }, "k", {rest_ms::kEndMessage}},
      {"pause",
       [](Runtime& rt) {
         rt.request_pause();
         rt.end_statement();
       },
       "",
       {rest_ms::kPause}},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto keys = std::make_unique<ScriptedKeys>();
    keys->add(c.keys);
    keys->runtime.run_program(c.program);
    EXPECT_EQ(keys->sleeps, c.rests);
  }
}

TEST(KeyWaits, AKeyOrARequestEndsARestWithoutLimitAtOnce) {
  std::atomic<int> keys_taken{0};
  HeadlessSession session([&](Runtime& rt) {
    for (;;) {
      rt.wait_for_key();
      ++keys_taken;
    }
  });
  ASSERT_TRUE(session.wait_idle());
  const auto start = std::chrono::steady_clock::now();
  session.type("a");
  ASSERT_TRUE(session.wait_idle());
  EXPECT_EQ(keys_taken.load(), 1);
  session.runtime().request_end();
  ASSERT_TRUE(session.wait_ended());
  EXPECT_LT(elapsed_since(start), 1s);
}

TEST(HeadlessSession, OneEmptyPollIsNoKeyWait) {
  // The menu's key drop: one poll_key, then work, then the real wait.
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.poll_key();
    std::this_thread::sleep_for(100ms);
    rt.print({"done"}, kLineEnd);
    rt.wait_for_key();
  });
  ASSERT_TRUE(session.wait_idle());
  EXPECT_EQ(session.row_text(1).substr(0, 4), "done");
}

}  // namespace
}  // namespace platform
