// The key ring: 16 slots of a character and a scan code, filled by the thread
// that receives the window's key events and emptied by the program thread.
// One slot always stays free, so at most 15 keys wait; a key that arrives
// while 15 wait is dropped. Lock-free: the producer moves only the tail, the
// consumer only the head.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace platform {

struct Key {
  std::uint8_t character = 0;  // 0 for a key without one
  std::uint8_t scan_code = 0;  // the PC scan code of such a key
};

// Scan codes of the keys without a character.
namespace scan {
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

class KeyRing {
 public:
  static constexpr int kSlots = 16;

  // Producer side. False when the ring was full and the key is lost.
  bool push(Key key);
  // Consumer side.
  std::optional<Key> pop();
  bool empty() const;

 private:
  std::array<std::atomic<std::uint16_t>, kSlots> slots_{};
  std::atomic<unsigned> head_{0};  // next slot to read
  std::atomic<unsigned> tail_{0};  // next slot to write
};

}  // namespace platform
