// Tones: triangle waves synthesised into one queue of 16-bit stereo frames at
// 44,100 frames per second, which the sound device drains.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTicksPerSecond = 18.2;

struct StereoFrame {
  std::int16_t left = 0, right = 0;
};

// The frames of one tone: a full-amplitude triangle wave starting at 0 and
// rising, cut back to end on a whole period; frequency 0 gives silence. Only
// the first `most` frames are made: a tone of up to an hour need not be made
// further than the queue can take it.
std::vector<StereoFrame> synthesise_tone(double frequency, double ticks, std::size_t most = SIZE_MAX);

// Single-producer, single-consumer queue of frames: the program thread
// appends, the housekeeping thread (or a test) drains. A frame is handed over
// by the release store of the tail that follows its write.
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;  // about 24 s

  ToneQueue();
  // Appends what fits; returns the number of frames taken.
  std::size_t append(const std::vector<StereoFrame>& frames);
  // Takes up to max frames into out; returns how many.
  std::size_t drain(StereoFrame* out, std::size_t max);
  std::size_t queued() const;
  // Frames that append would take now; for the appending thread, for which
  // the room only grows between its appends.
  std::size_t room() const;

 private:
  std::unique_ptr<StereoFrame[]> ring_;
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace platform
