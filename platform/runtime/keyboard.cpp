/*
 * Single-producer, single-consumer ring. Push writes the slot and then publishes the tail with
 * release. Pop reads the slot only after acquiring that tail, so it never sees a half-written key.
 */
#include "platform/runtime/keyboard.h"

namespace platform {

bool KeyRing::push(Key key) {
  const unsigned tail = tail_.load(std::memory_order_relaxed);
  const unsigned next = (tail + 1) % kSlots;
  // The ring is full when the next tail would meet the head, so one slot always stays unused.
  if (next == head_.load(std::memory_order_acquire)) return false;
  // The character goes in the low byte and the scan code in the high byte; pop splits them the
  // same way.
  slots_[tail].store(static_cast<std::uint16_t>(key.character | key.scan_code << 8),
                     std::memory_order_relaxed);
  tail_.store(next, std::memory_order_release);
  return true;
}

std::optional<Key> KeyRing::pop() {
  const unsigned head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
  const std::uint16_t word = slots_[head].load(std::memory_order_relaxed);
  head_.store((head + 1) % kSlots, std::memory_order_release);
  return Key{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

bool KeyRing::empty() const {
  return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

}  // namespace platform
