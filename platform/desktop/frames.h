// The frames that the housekeeping thread builds from the picture and the
// main thread shows. Three buffers, each free, being written, ready or on
// show; the state word of each is the only thing the two threads share about
// it, and its release/acquire hands the pixels over.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/screens/screen.h"

namespace platform::desktop {

// One 32-bit frame: 640 pixels a row, 0xAARRGGBB words (BGRA bytes in memory).
struct Frame {
  std::vector<std::uint32_t> pixels;
  int height = 0;
};

class FrameBuffers {
 public:
  static constexpr int kCount = 3;
  enum State : int { kFree, kWriting, kReady, kShowing };

  FrameBuffers();

  // ---- Builder (housekeeping thread).
  // Takes a free buffer, else the oldest ready one, for writing.
  int begin_write();
  Frame& frame_for_writing(int index) { return frames_[index]; }
  void finish_write(int index);

  // ---- Presenter (main thread).
  // Puts the newest ready frame on show and frees the frame shown before and
  // every older ready one. -1 when no frame is ready.
  int show_newest();
  // The frame on show, or -1.
  int showing() const { return showing_; }
  const Frame& frame(int index) const { return frames_[index]; }

  State state(int index) const { return state_of(words_[index].load(std::memory_order_acquire)); }

 private:
  // Each buffer's word holds its state in the two low bits and, above them,
  // the serial number of the frame last finished in it, so a compare-exchange
  // never mistakes a newer frame for the one it looked at.
  static State state_of(std::uint64_t word) { return static_cast<State>(word & 3); }
  static std::uint64_t serial_of(std::uint64_t word) { return word >> 2; }
  static std::uint64_t word(std::uint64_t serial, State state) { return serial << 2 | state; }

  std::array<Frame, kCount> frames_;
  std::array<std::atomic<std::uint64_t>, kCount> words_;
  std::uint64_t next_serial_ = 1;  // builder only
  int showing_ = -1;               // presenter only
};

// Builds a frame when the picture or its palette changed since last_version
// and no switch of screen is under way. True when a frame was made ready.
bool build_frame(Picture& picture, std::uint64_t& last_version, FrameBuffers& buffers);

}  // namespace platform::desktop
