// The modal message box drawn in the window over the frame: a title bar,
// lines of text and the buttons Yes and No, or OK. Laid out on the 8 x 16
// character grid of the screen and painted with the screen's own glyphs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screens/screen.h"

namespace platform::desktop {

struct BoxContent {
  std::string title, text;  // code-page-437 bytes; text lines end with '\n'
  bool yes_no = true;       // false: OK alone
};

enum class BoxAnswer { none, yes, no };  // OK answers yes

// One box as shown: where it lies on a screen kPictureWidth pixels wide and
// screen_height high, its pixels, and what a key or a click answers.
class BoxView {
 public:
  BoxView(const BoxContent& content, int screen_height);

  // Position and size in pixels of the screen.
  int left() const { return column_ * kCellWidth; }
  int top() const { return row_ * kCellHeight; }
  int width() const { return columns_ * kCellWidth; }
  int height() const { return static_cast<int>(rows_.size()) * kCellHeight; }
  // width() x height() words, 0xAARRGGBB, row by row from the top.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

  // A character typed while the box shows.
  BoxAnswer key(unsigned char character) const;
  // A click at a point of the screen, in its pixels.
  BoxAnswer click(int x, int y) const;

 private:
  struct Button {
    int column, width;  // in cells, from the box's left edge
    BoxAnswer answer;
  };
  struct Cell {
    unsigned char code;
    std::uint32_t foreground, background;
  };
  void paint();

  bool yes_no_;
  int column_ = 0, row_ = 0, columns_ = 0;
  int button_row_ = 0;  // within the box
  std::vector<Button> buttons_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<std::uint32_t> pixels_;
};

// Hands a box from the program thread to the main thread, which shows it and
// hands the answer back. One asker at a time (the program thread).
class BoxHandOver {
 public:
  // Program thread: publishes the box and waits, sleeping in small steps, for
  // the answer; gives up with No once give_up() is true (an end request).
  bool ask(const BoxContent& content, const std::function<bool()>& give_up,
           const std::function<void(int)>& sleep);

  // Main thread: the box just published, if any; it then counts as shown.
  std::optional<BoxContent> take();
  // Main thread: false once the asker gave up on the box taken.
  bool still_asked() const { return state_.load(std::memory_order_acquire) == kShown; }
  void answer(bool yes);

 private:
  enum : int { kIdle, kPosted, kTaken, kShown, kAnsweredYes, kAnsweredNo };
  BoxContent content_;  // written by the asker while idle, read by the main thread while taken
  std::atomic<int> state_{kIdle};
};

}  // namespace platform::desktop
