// A word that the program thread sleeps on between keys. Every thread that
// has news for it (a key, a pause or end request) bumps the word; the program
// thread reads the word, looks for news, and then sleeps only while the word
// still holds what it read, at most for a given time. So news that comes
// between the look and the sleep ends the sleep at once, and no thread takes
// a lock: on Linux the sleep is a futex wait on the word itself.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

inline constexpr int kWaitWithoutLimit = -1;

class WakeWord {
 public:
  // What the word holds now; read it before looking for news.
  std::uint32_t current() const { return word_.load(std::memory_order_acquire); }
  // Any thread: moves the word on and wakes a sleeper.
  void bump();
  // Sleeps while the word holds seen, at most ms milliseconds, or without
  // limit for kWaitWithoutLimit. A sleep may end early: the caller looks again.
  void wait(std::uint32_t seen, int ms) const;

 private:
  std::atomic<std::uint32_t> word_{0};
  static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
};

}  // namespace platform
