// A runtime that runs the program on the test's own thread and hands it the
// script's keys whenever it rests or sleeps, so whole sequences of any length
// go in at once, and that notes how long each rest or sleep was to last.
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"

namespace testing_support {

class ScriptedKeys final : public platform::Backend {
 public:
  // keys_per_rest: how many keys each rest or sleep hands over at most.
  explicit ScriptedKeys(std::size_t keys_per_rest = platform::KeyRing::kSlots)
      : keys_per_rest(keys_per_rest), runtime(*this) {}

  bool ask_yes_no(std::string_view, std::string_view) override { return false; }
  void tell(std::string_view, std::string_view) override {}
  void sleep_ms(int ms) override { hand_over(ms); }
  void rest(const platform::WakeWord&, std::uint32_t, int ms) override { hand_over(ms); }

  void add(std::string_view keys) {
    for (const char c : keys) script.push_back(platform::Key{static_cast<std::uint8_t>(c), 0});
  }

  std::deque<platform::Key> script;
  std::vector<int> sleeps;  // every rest and sleep, in milliseconds
  const std::size_t keys_per_rest;
  platform::Runtime runtime;

 private:
  void hand_over(int ms) {
    sleeps.push_back(ms);
    for (std::size_t n = 0; n < keys_per_rest && !script.empty() && runtime.keys().push(script.front()); ++n)
      script.pop_front();
    // Out of keys: end the program rather than wait for ever.
    if (script.empty() && runtime.keys().empty()) runtime.request_end();
  }
};

}  // namespace testing_support
