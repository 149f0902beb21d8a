/*
 * Tests ScreenFit, which on each tick decides whether to ask the window for 640 by the screen's
 * height. It asks only outside full screen and once the screen has a height, and only when the
 * window's size differs; a repeat of the same request waits until the window's reported size or
 * the screen has changed.
 */
#include <gtest/gtest.h>

#include "platform/desktop/window.h"

namespace platform::desktop {
namespace {

using Size = ScreenFit::Size;

// One tick after another: the window's size as last reported, whether it is
// in full screen, the screen's height, and the size asked for then, if any.
struct Tick {
  bool full_screen;
  Size window;
  int screen_height;
  std::optional<Size> asked;
};

// Each tick runs on one fresh ScreenFit in order, since an answer depends on what was asked
// before; failures name the story and the tick counted from 1.
void run(const char* story, std::initializer_list<Tick> ticks) {
  ScreenFit fit;
  int n = 0;
  for (const Tick& t : ticks) {
    ++n;
    const auto asked = fit.to_ask(t.full_screen, t.window, t.screen_height);
    // A request expected but not made, or made but not expected, fails here before the sizes are
    // compared.
    EXPECT_EQ(asked.has_value(), t.asked.has_value()) << story << ", tick " << n;
    if (asked && t.asked) {
      EXPECT_EQ(asked->width, t.asked->width) << story << ", tick " << n;
      EXPECT_EQ(asked->height, t.asked->height) << story << ", tick " << n;
    }
  }
}

TEST(ScreenFit, TheWindowTakesTheScreensSizeOutsideFullScreen) {
  run("before the first frame and while the window fits, nothing is asked",
      {{false, {640, 400}, 0, {}}, {false, {640, 400}, 400, {}}});
  run("a change of screen asks once, and waits for the window to answer",
      {{false, {640, 400}, 480, Size{640, 480}}, {false, {640, 400}, 480, {}}, {false, {640, 480}, 480, {}}});
  run("in full screen nothing is asked, whatever the screen",
      {{true, {1024, 768}, 480, {}}, {true, {1024, 768}, 400, {}}});
  run("leaving full screen after a change of screen: the size from before comes back and is mended",
      {{true, {1024, 768}, 400, {}},
       {true, {1024, 768}, 480, {}},
       {false, {1024, 768}, 480, Size{640, 480}},
       {false, {640, 400}, 480, Size{640, 480}},
       {false, {640, 480}, 480, {}}});
  run("the same request is made again after the window changed in between",
      {{false, {640, 400}, 480, Size{640, 480}},
       {false, {640, 480}, 480, {}},
       {false, {800, 600}, 480, Size{640, 480}}});
  run("a window held at a size of its own is not asked over and over",
      {{false, {700, 500}, 480, Size{640, 480}}, {false, {700, 500}, 480, {}}, {false, {700, 500}, 480, {}}});
  // The window is asked again at the third tick even though its size has not moved since the first
  // request, because the screen changed in between.
  run("back to the first screen while the window still had the size asked before it",
      {{false, {640, 400}, 480, Size{640, 480}},
       {false, {640, 400}, 400, {}},
       {false, {640, 400}, 480, Size{640, 480}}});
}

}  // namespace
}  // namespace platform::desktop
