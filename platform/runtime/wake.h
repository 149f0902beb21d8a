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

// The marks the program thread leaves as it rests at key waits, for a
// driver that stands in for the window (the headless session) to tell when
// the program has settled into a wait for the next key.
class RestMarks {
 public:
  // Program thread: a rest begins on the wake word seen. single_poll marks
  // poll_key's own brief rest, which is a key wait only when a second one
  // follows on the same word.
  void mark(std::uint32_t seen, bool single_poll);
  // Any thread: whether the program rests at a key wait that began on the
  // wake word since or later.
  bool waiting_since(std::uint32_t since) const;

 private:
  // The word the latest rest began on, shifted left twice, and in the low two
  // bits how far the program has settled on that word: 1 after one single
  // poll's rest, 2 (waiting) after two of those or after one rest of a wait.
  std::atomic<std::uint64_t> marks_{0};
  std::uint32_t word_ = 0;  // program thread only
  unsigned settled_ = 0;    // program thread only
};

}  // namespace platform
