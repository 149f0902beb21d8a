/*
 * Makes triangle-wave tones as stereo frames and queues them for playback. ToneQueue is a ring of
 * kCapacity frames: append fills it, drain empties it. Head and tail only grow, slots are indexed
 * modulo the capacity, and their difference is the number of queued frames.
 */
#include "platform/runtime/tones.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<StereoFrame> synthesise_tone(double frequency, double ticks, std::size_t most) {
  // The length in frames is the tone's ticks converted at kSampleRate and floored, but never less
  // than one frame.
  const auto whole = static_cast<std::size_t>(std::floor(kSampleRate * ticks / kTicksPerSecond));
  std::size_t frames = whole < 1 ? 1 : whole;
  // Frequency 0 gives silence of the full length, capped at most.
  if (frequency == 0) return std::vector<StereoFrame>(std::min(frames, most));

  // End just before the last upward zero crossing, so the tone ends on a
  // whole period. A tone shorter than one period keeps its length.
  const double periods = std::floor(frames * frequency / kSampleRate);
  // For example, 3.7 periods floor to 3, and the tone is cut to ceil(3 × kSampleRate / frequency)
  // frames.
  if (periods >= 1) {
    const double crossing = periods * kSampleRate / frequency;  // frame index of that crossing
    frames = static_cast<std::size_t>(std::ceil(crossing));
  }

  std::vector<StereoFrame> out(std::min(frames, most));
  for (std::size_t n = 0; n < out.size(); ++n) {
    const double phase = std::fmod(n * frequency / kSampleRate, 1.0);
    double level;
    // The level rises from 0 to 1 at phase 0.25, falls to -1 at 0.75 and climbs back toward 0; it
    // is then scaled to ±32767.
    if (phase < 0.25) {
      level = 4 * phase;
    } else if (phase < 0.75) {
      level = 2 - 4 * phase;
    } else {
      level = 4 * phase - 4;
    }
    const auto sample = static_cast<std::int16_t>(std::lround(32767 * level));
    out[n] = {sample, sample};
  }
  return out;
}

ToneQueue::ToneQueue() : ring_(new StereoFrame[kCapacity]) {}

std::size_t ToneQueue::room() const {
  // One slot stays free, so the room is the capacity less one, less the frames already queued.
  return kCapacity - 1 - (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
}

std::size_t ToneQueue::append(const std::vector<StereoFrame>& frames) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  // Frames that don't fit are dropped; the count stored is returned.
  const std::size_t count = std::min(frames.size(), room());
  for (std::size_t i = 0; i < count; ++i) ring_[(tail + i) % kCapacity] = frames[i];
  // The release store publishes the frames before drain acquires the tail and reads them.
  tail_.store(tail + count, std::memory_order_release);
  return count;
}

std::size_t ToneQueue::drain(StereoFrame* out, std::size_t max) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  const std::size_t count = (tail - head) < max ? (tail - head) : max;
  for (std::size_t i = 0; i < count; ++i) out[i] = ring_[(head + i) % kCapacity];
  head_.store(head + count, std::memory_order_release);
  return count;
}

std::size_t ToneQueue::queued() const {
  return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
}

}  // namespace platform
