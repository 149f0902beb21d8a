// The sound output: OpenAL Soft's default device, one context and one source
// fed from the tone queue through a few queued 16-bit stereo buffers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/runtime/tones.h"

namespace platform::desktop {

class SoundOutput {
 public:
  static constexpr int kBuffers = 4;
  static constexpr std::size_t kBufferFrames = 4096;  // about 93 ms each

  SoundOutput() = default;
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens the default output device and makes one context current.
  // kExitDone when done, else the process's exit code: kExitNoAudioDevice or
  // kExitNoAudioContext (ending.h).
  int open();
  // Moves queued tone frames into free buffers and keeps the source playing.
  // From one thread at a time.
  void feed(ToneQueue& tones);
  // True when the source has played out what it was given.
  bool idle();
  // Stops and closes the device; nothing plays after.
  void close();

 private:
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  unsigned source_ = 0;
  std::array<unsigned, kBuffers> buffers_{};
  std::vector<unsigned> free_;
  std::vector<StereoFrame> scratch_;
  bool active_ = false;  // buffers are queued or the source plays
};

}  // namespace platform::desktop
