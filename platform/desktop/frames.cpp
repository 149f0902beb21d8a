/*
 * Hands frames from the housekeeping thread, which fills a buffer through begin_write,
 * frame_for_writing and finish_write, to the main thread, which puts the newest finished one on
 * show through show_newest. Each buffer's atomic word carries both its state and the serial of the
 * frame last finished in it, and whenever a thread claims a buffer in a state the other thread may
 * also act on, it does so by compare-exchange on that word. build_frame turns the palette-indexed
 * picture into opaque 32-bit pixels inside a buffer while holding the picture for reading.
 */
#include "platform/desktop/frames.h"

namespace platform::desktop {

FrameBuffers::FrameBuffers() {
  for (int i = 0; i < kCount; ++i) {
    // Every buffer is sized for the largest picture once, so building never reallocates; all start
    // free with serial 0.
    frames_[i].pixels.assign(static_cast<std::size_t>(kPictureWidth) * kMaxPictureHeight, 0xFF000000u);
    words_[i].store(word(0, kFree), std::memory_order_relaxed);
  }
}

int FrameBuffers::begin_write() {
  // A free buffer, else the oldest ready one. The presenter may take or free
  // buffers meanwhile, so look again until one is had; with three buffers
  // and at most one on show, one always is.
  for (;;) {
    int oldest = -1;
    std::uint64_t oldest_word = 0;
    for (int i = 0; i < kCount; ++i) {
      std::uint64_t w = words_[i].load(std::memory_order_acquire);
      if (state_of(w) == kFree) {
        // Fails when the presenter changed this word since the load; the scan then simply goes on
        // to the next buffer.
        if (words_[i].compare_exchange_strong(w, word(serial_of(w), kWriting), std::memory_order_acq_rel))
          return i;
      } else if (state_of(w) == kReady && (oldest < 0 || serial_of(w) < serial_of(oldest_word))) {
        oldest = i;
        oldest_word = w;
      }
    }
    // Fails if the presenter showed or freed that buffer meanwhile; the outer loop then starts the
    // search over.
    if (oldest >= 0 && words_[oldest].compare_exchange_strong(
                           oldest_word, word(serial_of(oldest_word), kWriting), std::memory_order_acq_rel))
      return oldest;
  }
}

void FrameBuffers::finish_write(int index) {
  // Serials start at 1 and only grow, so a later frame always compares newer; the release store
  // publishes pixels and height to the presenter's acquire load.
  words_[index].store(word(next_serial_++, kReady), std::memory_order_release);
}

int FrameBuffers::show_newest() {
  for (;;) {
    int newest = -1;
    std::uint64_t newest_word = 0;
    for (int i = 0; i < kCount; ++i) {
      const std::uint64_t w = words_[i].load(std::memory_order_acquire);
      if (state_of(w) == kReady && (newest < 0 || serial_of(w) > serial_of(newest_word))) {
        newest = i;
        newest_word = w;
      }
    }
    // Nothing new: the frame already on show stays, and the caller draws nothing.
    if (newest < 0) return -1;
    // The builder may have taken it back for writing in between: look again.
    if (!words_[newest].compare_exchange_strong(newest_word, word(serial_of(newest_word), kShowing),
                                                std::memory_order_acq_rel))
      continue;
    // The old buffer is freed only after the new one is claimed; a plain store suffices because
    // the builder never claims a buffer on show.
    if (showing_ >= 0) {
      const std::uint64_t w = words_[showing_].load(std::memory_order_relaxed);
      words_[showing_].store(word(serial_of(w), kFree), std::memory_order_release);
    }
    showing_ = newest;
    // Older ready frames would never be shown now; compare-exchange leaves alone any the builder
    // has just taken back.
    for (int i = 0; i < kCount; ++i) {
      std::uint64_t w = words_[i].load(std::memory_order_acquire);
      if (state_of(w) == kReady && serial_of(w) < serial_of(newest_word))
        words_[i].compare_exchange_strong(w, word(serial_of(w), kFree), std::memory_order_acq_rel);
    }
    return newest;
  }
}

bool build_frame(Picture& picture, std::uint64_t& last_version, FrameBuffers& buffers) {
  const std::uint64_t version = picture.version();
  // Unchanged since the last frame: no read lock and no buffer taken.
  if (version == last_version) return false;
  // last_version is left as it was, so a refused read is retried on the next call.
  if (!picture.try_begin_read()) return false;
  std::uint32_t colours[kPaletteEntries];
  // Opaque alpha is forced on every palette colour, giving 0xFFRRGGBB words.
  for (int i = 0; i < kPaletteEntries; ++i) colours[i] = 0xFF000000u | picture.palette(i);
  const int height = picture.height();
  const int index = buffers.begin_write();
  Frame& frame = buffers.frame_for_writing(index);
  frame.height = height;
  std::uint32_t* out = frame.pixels.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) *out++ = colours[picture.pixel(x, y)];
  }
  picture.end_read();
  buffers.finish_write(index);
  // Recorded only after the frame is ready, so a skipped build leaves the picture still counted as
  // changed.
  last_version = version;
  return true;
}

}  // namespace platform::desktop
