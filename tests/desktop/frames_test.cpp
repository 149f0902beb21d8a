/*
 * Tests the frame builder and the buffers that pass frames from the builder to the presenter.
 * build_frame makes a frame only when the picture changed since the stamp held in last, mapping
 * each attribute through the palette to a pixel with alpha 0xFF, and show_newest hands over the
 * newest finished buffer or -1. Buffers move between free, ready and showing, and a presenter on
 * another thread must never see a frame mixed from two builds.
 */
#include "platform/desktop/frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/drawing/graphics.h"

namespace platform::desktop {
namespace {

// Paints every pixel of the picture with one attribute and marks it changed.
void fill(Picture& picture, std::uint8_t attribute) {
  // Rows run to height(), which follows the screen mode (400 or 480 rows, as the first test
  // shows), across the fixed kPictureWidth.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < kPictureWidth; ++x) picture.set_pixel(x, y, attribute);
  // Without changed() the builder sees nothing new and build_frame returns false.
  picture.changed();
}

TEST(FrameBuilding, BuildsOnlyWhenThePictureChangedAndMapsThePalette) {
  Picture picture;
  FrameBuffers buffers;
  std::uint64_t last = 0;
  picture.set_pixel(3, 2, 12);
  picture.set_palette(12, 0x123456);
  picture.changed();
  // last starts at 0 and this build moves it on, so the second call, with no change in between,
  // finds nothing to build.
  ASSERT_TRUE(build_frame(picture, last, buffers));
  EXPECT_FALSE(build_frame(picture, last, buffers)) << "nothing changed";

  const int shown = buffers.show_newest();
  ASSERT_GE(shown, 0);
  const Frame& frame = buffers.frame(shown);
  EXPECT_EQ(frame.height, 400);
  // Pixel (3, 2) sits at 2 * kPictureWidth + 3; palette entry 12, 0x123456, comes out as
  // 0xFF123456 with the alpha byte set.
  EXPECT_EQ(frame.pixels[2 * kPictureWidth + 3], 0xFF123456u);
  EXPECT_EQ(frame.pixels[0], 0xFF000000u);
  EXPECT_EQ(buffers.show_newest(), -1) << "no newer frame";

  // Changing the mode counts as a change and brings the frame to 480 rows.
  picture.switch_to(ScreenMode::graphics);
  ASSERT_TRUE(build_frame(picture, last, buffers));
  EXPECT_EQ(buffers.frame(buffers.show_newest()).height, 480);
}

TEST(FrameBuilding, APaletteChangeAloneBuildsAFrameInTheNewColour) {
  Screen screen;
  screen.select(ScreenMode::graphics);
  screen.picture().set_pixel(5, 7, 1);
  FrameBuffers buffers;
  std::uint64_t last = 0;
  ASSERT_TRUE(build_frame(screen.picture(), last, buffers));
  EXPECT_EQ(buffers.frame(buffers.show_newest()).pixels[7 * kPictureWidth + 5],
            0xFF000000u | default_palette()[1]);
  // 131586 is 0x020202; the 6-bit levels scale up to 0x08 in each channel, as the expected
  // 0xFF080808 shows.
  graphics::set_palette_entry(screen, 1, 131586);  // (2, 2, 2) of 63
  ASSERT_TRUE(build_frame(screen.picture(), last, buffers)) << "the palette changed";
  EXPECT_EQ(buffers.frame(buffers.show_newest()).pixels[7 * kPictureWidth + 5], 0xFF080808u);
}

TEST(FrameBuffers, WithNoFreeBufferTheOldestReadyOneIsOverwritten) {
  FrameBuffers buffers;
  int order[3];
  // Three finished writes with no show in between leave three buffers ready.
  for (int& index : order) {
    index = buffers.begin_write();
    buffers.frame_for_writing(index).height = 400;
    buffers.finish_write(index);
  }
  EXPECT_NE(order[0], order[1]);
  EXPECT_NE(order[1], order[2]);
  // No buffer is free, so begin_write takes back the oldest ready one.
  EXPECT_EQ(buffers.begin_write(), order[0]);
  buffers.finish_write(order[0]);
  // The newest (just rewritten) goes on show; the two older ready ones are freed.
  EXPECT_EQ(buffers.show_newest(), order[0]);
  EXPECT_EQ(buffers.state(order[0]), FrameBuffers::kShowing);
  EXPECT_EQ(buffers.state(order[1]), FrameBuffers::kFree);
  EXPECT_EQ(buffers.state(order[2]), FrameBuffers::kFree);
  // The next frame goes on show and frees the one shown before.
  const int next = buffers.begin_write();
  EXPECT_NE(next, order[0]) << "the frame on show is never written";
  buffers.finish_write(next);
  EXPECT_EQ(buffers.show_newest(), next);
  EXPECT_EQ(buffers.state(order[0]), FrameBuffers::kFree);
}

// The builder and the presenter at full speed: every frame shown is whole
// (all its pixels from one build) and no older than the one before it.
TEST(FrameBuffers, HandOverBetweenThreadsShowsWholeFramesInOrder) {
  Picture picture;
  FrameBuffers buffers;
  constexpr int kFrames = 300;
  std::atomic<bool> done{false};
  std::thread builder([&] {
    std::uint64_t last = 0;
    for (int n = 1; n <= kFrames; ++n) {
      fill(picture, static_cast<std::uint8_t>(n % 16));
      picture.set_palette(n % 16, static_cast<Rgb>(n));
      picture.changed();
      while (!build_frame(picture, last, buffers)) {
      }
    }
    done = true;
  });
  std::uint32_t previous = 0;
  int shown = 0;
  // Keeps polling until the builder is done and at least one frame was shown.
  while (!done.load() || shown == 0) {
    const int index = buffers.show_newest();
    if (index < 0) continue;
    ++shown;
    const Frame& frame = buffers.frame(index);
    const std::uint32_t first = frame.pixels[0];
    // Every 97th pixel must match the first: a frame mixed from two builds would hold two colours.
    for (int i = 0; i < kPictureWidth * frame.height; i += 97) ASSERT_EQ(frame.pixels[i], first);
    // Build n fills with attribute n % 16 and sets that entry to colour n, so the low 24 bits rise
    // with each build, up to 300; a frame shown after a newer one fails here.
    ASSERT_GE(first & 0xFFFFFF, previous & 0xFFFFFF);
    previous = first;
  }
  builder.join();
  EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace platform::desktop
