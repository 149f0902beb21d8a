// The window: freeglut with an OpenGL context, GLEW for the entry points
// beyond OpenGL 1.1, and a second X connection of its own for the keys that
// freeglut does not report (Pause, Ctrl+Break). Main thread only.
#pragma once

#include <deque>
#include <optional>

#include "platform/desktop/frames.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/message_box.h"
#include "platform/runtime.h"

namespace platform::desktop {

class Window {
 public:
  Window(Runtime& runtime, FrameBuffers& frames, BoxHandOver& boxes);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window, 640 x 400, titled "Untitled". Ends the process with
  // exit code 1 when the display mode is not available.
  void create(int& argc, char** argv);
  // Loads the OpenGL entry points; on failure says why in a box titled "Alert".
  void load_entry_points();
  // A box of the main thread's own: shown and answered without waiting.
  void show_box(BoxContent content);
  // Runs the event loop; the process ends from the housekeeping thread.
  [[noreturn]] void run();

 private:
  static void on_display();
  static void on_reshape(int width, int height);
  static void on_keyboard(unsigned char character, int x, int y);
  static void on_special(int key, int x, int y);
  static void on_mouse(int button, int state, int x, int y);
  static void on_close();
  static void on_timer(int);

  void tick();
  void draw();
  void poll_raw_keys();
  void end_request();
  void act(const KeyOutcome& outcome);
  void answer_box(BoxAnswer answer);
  void open_next_box();
  int screen_height() const;

  Runtime& runtime_;
  FrameBuffers& frames_;
  BoxHandOver& boxes_;
  bool closed_ = false;
  bool full_screen_ = false;
  int window_width_ = 640, window_height_ = 400;
  int requested_height_ = 400;
  int shown_height_ = 0;  // height of the frame in the texture, 0 before the first
  unsigned frame_texture_ = 0, box_texture_ = 0;
  std::deque<BoxContent> own_boxes_;
  std::optional<BoxContent> box_content_;  // the box on show
  bool box_handed_over_ = false;           // it came from the program thread
  std::optional<BoxView> box_view_;
  bool box_uploaded_ = false;
  void* raw_display_ = nullptr;  // Display* of the second connection
};

}  // namespace platform::desktop
