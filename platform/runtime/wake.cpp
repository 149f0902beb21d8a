#include "platform/runtime/wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace platform {
namespace {

// The futex calls take the word's own address: a lock-free atomic of four
// bytes is laid out as the plain word.
std::uint32_t* address_of(const std::atomic<std::uint32_t>& word) {
  return reinterpret_cast<std::uint32_t*>(const_cast<std::atomic<std::uint32_t>*>(&word));
}

}  // namespace

void WakeWord::bump() {
  word_.fetch_add(1, std::memory_order_acq_rel);
  syscall(SYS_futex, address_of(word_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void WakeWord::wait(std::uint32_t seen, int ms) const {
  if (ms == 0) return;
  const timespec timeout{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
  // Returns at once when the word no longer holds seen; a signal may end it early.
  syscall(SYS_futex, address_of(word_), FUTEX_WAIT_PRIVATE, seen, ms < 0 ? nullptr : &timeout, nullptr, 0);
}

void RestMarks::mark(std::uint32_t seen, bool single_poll) {
  const unsigned before = word_ == seen ? settled_ : 0;
  settled_ = std::min(single_poll ? before + 1 : 2u, 2u);
  word_ = seen;
  marks_.store(std::uint64_t{seen} << 2 | settled_, std::memory_order_release);
}

bool RestMarks::waiting_since(std::uint32_t since) const {
  const std::uint64_t marks = marks_.load(std::memory_order_acquire);
  const auto word = static_cast<std::uint32_t>(marks >> 2);
  // The word may have wrapped round: "later" is a difference that is not negative.
  return static_cast<std::int32_t>(word - since) >= 0 && (marks & 3) >= 2;
}

}  // namespace platform
