// The window: freeglut with an OpenGL context, GLEW for the entry points
// beyond OpenGL 1.1, and a second X connection of its own for what freeglut
// does not report: the keys Pause and Ctrl+Break, and the window's
// destruction by another client. Main thread only.
//
// Partings from the window system: a close request, Alt+F4, Ctrl+Break and a
// window destroyed from outside end the program as the user's end request
// does (exit code 0); a lost display connection, a display that cannot give
// the window's mode and any other fatal error of the window library or the
// window system end it with exit code 1 and one line on stderr.
#pragma once

#include <deque>
#include <optional>

#include "platform/desktop/ending.h"
#include "platform/desktop/frames.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/message_box.h"
#include "platform/runtime/runtime.h"

namespace platform::desktop {

// Outside full screen the window has the screen's pixel size. A size is asked
// for again only when the window changed since the last request: leaving
// full screen restores the size from before, which may be the other
// screen's, while a window manager that holds the window at a size of its
// own is not asked over and over.
class ScreenFit {
 public:
  struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };
  // The size to ask the window for now, if any. screen_height is 0 before
  // the first frame.
  std::optional<Size> to_ask(bool full_screen, Size window, int screen_height);

 private:
  Size asked_, asked_at_;
};

class Window {
 public:
  // A fatal error of the window system asks end for the process's end (the
  // libraries' error hooks serve the whole process).
  Window(Runtime& runtime, FrameBuffers& frames, BoxHandOver& boxes, ProcessEnd& end);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window, 640 x 400, titled "Untitled". Ends the process with
  // exit code 1 when there is no display or the display mode is not available.
  void create(int& argc, char** argv);
  // Loads the OpenGL entry points; on failure says why in a box titled "Alert".
  void load_entry_points();
  // A box of the main thread's own: shown and answered without waiting.
  void show_box(BoxContent content);
  // Runs the event loop; the process ends from the housekeeping thread.
  [[noreturn]] void run();
  // Closed, or destroyed from outside: nothing may draw in it any more.
  bool closed() const { return closed_; }
  // A request of either connection failed. True when it failed because the
  // window no longer exists: another client destroyed it, and this connection
  // heard of it before the one that watches the window did. The next tick
  // then ends the program as a close request does.
  bool request_failed_on_gone_window(unsigned long resource, int error_code);

 private:
  static void on_display();
  static void on_reshape(int width, int height);
  static void on_keyboard(unsigned char character, int x, int y);
  static void on_special(int key, int x, int y);
  static void on_mouse(int button, int state, int x, int y);
  static void on_close();
  static void on_timer(int);

  // One pass of the display timer; true when a new frame went up.
  bool tick();
  void draw();
  void poll_raw_events();
  void end_request();
  void act(const KeyOutcome& outcome);
  void answer_box(BoxAnswer answer);
  void open_next_box();
  int screen_height() const;

  Runtime& runtime_;
  FrameBuffers& frames_;
  BoxHandOver& boxes_;
  bool closed_ = false;
  bool gone_ = false;  // destroyed from outside, seen through a failed request
  bool full_screen_ = false;
  int window_width_ = kPictureWidth, window_height_ = kTextPictureHeight;
  ScreenFit fit_;
  int shown_height_ = 0;  // height of the frame in the texture, 0 before the first
  unsigned frame_texture_ = 0, box_texture_ = 0;
  std::deque<BoxContent> own_boxes_;
  std::optional<BoxContent> box_content_;  // the box on show
  bool box_handed_over_ = false;           // it came from the program thread
  std::optional<BoxView> box_view_;
  bool box_uploaded_ = false;
  void* raw_display_ = nullptr;  // Display* of the second connection
  unsigned long x_window_ = 0;   // the window's X id
};

}  // namespace platform::desktop
