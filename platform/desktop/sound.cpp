/*
 * Streams frames from the tone queue through OpenAL: open makes the device, a current context, one
 * source and kBuffers buffers, all free at first. feed unqueues the buffers the source has played,
 * fills free ones from the queue and restarts the source when it stopped. idle reports whether it
 * still plays, and close frees everything in reverse order.
 */
#include "platform/desktop/sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/desktop/ending.h"

namespace platform::desktop {

int SoundOutput::open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return kExitNoAudioDevice;
  ALCcontext* context = alcCreateContext(device, nullptr);
  // On failure the context, if any, and the device are released before returning, and device_
  // stays null, so close does nothing.
  if (context == nullptr || !alcMakeContextCurrent(context)) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return kExitNoAudioContext;
  }
  device_ = device;
  context_ = context;
  alGenSources(1, &source_);
  alGenBuffers(kBuffers, buffers_.data());
  free_.assign(buffers_.begin(), buffers_.end());
  scratch_.resize(kBufferFrames);
  return kExitDone;
}

void SoundOutput::feed(ToneQueue& tones) {
  // Not open, or closed, does nothing; with nothing queued and nothing playing, no library call is
  // made.
  if (context_ == nullptr || (!active_ && tones.queued() == 0)) return;
  active_ = true;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // Buffers the source has finished go back on the free list for refilling.
  while (processed-- > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    free_.push_back(buffer);
  }
  bool queued = false;
  while (!free_.empty()) {
    const std::size_t frames = tones.drain(scratch_.data(), scratch_.size());
    // An empty queue stops filling even while buffers remain free.
    if (frames == 0) break;
    const ALuint buffer = free_.back();
    free_.pop_back();
    alBufferData(buffer, AL_FORMAT_STEREO16, scratch_.data(),
                 static_cast<ALsizei>(frames * sizeof(StereoFrame)), kSampleRate);
    alSourceQueueBuffers(source_, 1, &buffer);
    queued = true;
  }
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A source that ran out of buffers has stopped, so it is restarted once new data is queued.
  if (queued && state != AL_PLAYING) {
    alSourcePlay(source_);
  } else if (!queued && state != AL_PLAYING && free_.size() == kBuffers) {
    // Everything has played: no more calls into the library until the next tone.
    active_ = false;
  }
}

bool SoundOutput::idle() {
  // An output never opened, or one with nothing left playing, counts as idle.
  if (context_ == nullptr || !active_) return true;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state != AL_PLAYING;
}

void SoundOutput::close() {
  if (device_ == nullptr) return;
  if (context_ != nullptr) {
    alSourceStop(source_);
    // Buffers are detached from the source before they are deleted.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBuffers, buffers_.data());
    // The context is made not current before it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    context_ = nullptr;
  }
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  device_ = nullptr;
}

}  // namespace platform::desktop
