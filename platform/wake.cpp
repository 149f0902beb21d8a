#include "platform/wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace platform
