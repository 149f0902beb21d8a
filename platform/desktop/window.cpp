#include "platform/desktop/window.h"

// GLEW first: it must come before any other OpenGL header.
#include <GL/glew.h>
// Then the rest.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

namespace platform::desktop {
namespace {

// Powers of two that hold the largest picture.
constexpr int kTextureWidth = 1024, kTextureHeight = 512;
static_assert(kTextureWidth >= kPictureWidth && kTextureHeight >= kMaxPictureHeight);
// One tick about every 16 ms, some 60 times a second: 12 ms of timer, then
// a 4 ms pause after a tick that put a frame up, which leaves the processor
// to the other threads right after the frame (its upload and drawing are
// the main thread's heaviest work); a tick with no frame waits the 16 ms on
// the timer alone.
constexpr int kTimerMs = 12;
constexpr auto kTimerPause = std::chrono::milliseconds(4);

Window* the_window = nullptr;
ProcessEnd* the_end = nullptr;

// Ends the process with exit code 1 after one line on stderr. Called on the
// main thread from the libraries' error hooks, which must not return.
[[noreturn]] void fail(const std::string& message) {
  say(message);
  the_end->request_and_wait(kExitNoDisplay);
}

// freeglut's fatal errors (no display, no GLX, ...): its own way out would
// be exit(), with the sound device still open.
void on_fatal_error(const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  fail(text);
}

// Xlib's, on either connection: the display went away (the server ended, or
// it killed this client).
int on_display_lost(Display* display) {
  fail(std::string("lost the connection to the display ") + DisplayString(display));
}

// A request that failed. Once the window is closed or destroyed from outside,
// requests that still name it fail, harmlessly: the program is ending.
int on_protocol_error(Display* display, XErrorEvent* error) {
  if (the_window->closed()) return 0;
  if (the_window->request_failed_on_gone_window(error->resourceid, error->error_code)) return 0;
  char text[160];
  XGetErrorText(display, error->error_code, text, sizeof text);
  fail(std::string("X error: ") + text + " (request " + std::to_string(error->request_code) + ")");
}

unsigned make_texture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureWidth, kTextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  return texture;
}

// Draws width x height texels of a texture over a rectangle of the screen's
// pixels (kPictureWidth wide, screen_height high), scaled to the client area.
void draw_textured(unsigned texture, int left, int top, int width, int height, int screen_height) {
  const float x0 = 2.0f * left / kPictureWidth - 1, x1 = 2.0f * (left + width) / kPictureWidth - 1;
  const float y0 = 1 - 2.0f * top / screen_height, y1 = 1 - 2.0f * (top + height) / screen_height;
  const float u = static_cast<float>(width) / kTextureWidth, v = static_cast<float>(height) / kTextureHeight;
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x0, y0);
  glTexCoord2f(u, 0);
  glVertex2f(x1, y0);
  glTexCoord2f(u, v);
  glVertex2f(x1, y1);
  glTexCoord2f(0, v);
  glVertex2f(x0, y1);
  glEnd();
}

}  // namespace

Window::Window(Runtime& runtime, FrameBuffers& frames, BoxHandOver& boxes, ProcessEnd& end)
    : runtime_(runtime), frames_(frames), boxes_(boxes) {
  the_window = this;
  the_end = &end;
}

void Window::create(int& argc, char** argv) {
  glutInitErrorFunc(on_fatal_error);
  XSetIOErrorHandler(on_display_lost);
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  // The layer gives every program one display mode, made for programs that
  // draw in depth and smooth their edges; this one only shows a texture and
  // uses neither, yet a display that cannot give the mode is refused all the
  // same, so the program runs where every program of the layer runs.
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
  if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
    fail("the display offers no double-buffered mode with depth buffer and multisampling");
  glutInitWindowSize(kPictureWidth, kTextPictureHeight);
  glutCreateWindow("Untitled");

  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glutKeyboardFunc(on_keyboard);
  glutSpecialFunc(on_special);
  glutMouseFunc(on_mouse);
  glutCloseFunc(on_close);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  frame_texture_ = make_texture();
  box_texture_ = make_texture();

  // Pause and Ctrl+Break never reach freeglut's callbacks, nor does the
  // window's destruction by another client: watch the window's key presses
  // and its structure through a connection of our own as well.
  if (Display* display = glXGetCurrentDisplay()) {
    x_window_ = glXGetCurrentDrawable();
    if (Display* raw = XOpenDisplay(DisplayString(display))) {
      XSelectInput(raw, x_window_, KeyPressMask | StructureNotifyMask);
      XFlush(raw);
      raw_display_ = raw;
    }
  }
  XSetErrorHandler(on_protocol_error);
}

void Window::load_entry_points() {
  const GLenum status = glewInit();
  if (status == GLEW_OK) return;
  // The presentation needs nothing beyond OpenGL 1.1, so start-up goes on.
  show_box({"Alert", reinterpret_cast<const char*>(glewGetErrorString(status)), false});
}

void Window::show_box(BoxContent content) {
  own_boxes_.push_back(std::move(content));
  if (!box_content_) open_next_box();
}

void Window::run() {
  glutTimerFunc(kTimerMs, on_timer, 0);
  glutMainLoop();
  // The window is gone (closed); the housekeeping thread ends the process
  // once the program has stopped.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// ---------------------------------------------------------------- callbacks

void Window::on_display() { the_window->draw(); }

void Window::on_reshape(int width, int height) {
  the_window->window_width_ = width > 0 ? width : 1;
  the_window->window_height_ = height > 0 ? height : 1;
  glViewport(0, 0, the_window->window_width_, the_window->window_height_);
  glutPostRedisplay();
}

void Window::on_keyboard(unsigned char character, int, int) {
  const int modifiers = glutGetModifiers();
  const KeyOutcome outcome =
      character_key(character, (modifiers & GLUT_ACTIVE_ALT) != 0, (modifiers & GLUT_ACTIVE_CTRL) != 0);
  Window& w = *the_window;
  if (w.box_view_ && outcome.action == KeyAction::key) {
    if (outcome.key.character != 0) w.answer_box(w.box_view_->key(outcome.key.character));
    return;
  }
  w.act(outcome);
}

void Window::on_special(int key, int, int) {
  const KeyOutcome outcome = special_key(key, (glutGetModifiers() & GLUT_ACTIVE_ALT) != 0);
  Window& w = *the_window;
  if (w.box_view_ && outcome.action == KeyAction::key) return;
  w.act(outcome);
}

void Window::on_mouse(int button, int state, int x, int y) {
  Window& w = *the_window;
  if (button != GLUT_LEFT_BUTTON || state != GLUT_UP || !w.box_view_) return;
  const int sx = x * kPictureWidth / w.window_width_, sy = y * w.screen_height() / w.window_height_;
  w.answer_box(w.box_view_->click(sx, sy));
}

void Window::on_close() {
  // freeglut destroys the window after this; nothing may draw after it.
  the_window->closed_ = true;
  the_window->end_request();
}

void Window::on_timer(int) {
  Window& w = *the_window;
  if (w.closed_) return;
  // The pause follows a tick that put a frame up and drew it; a tick that
  // found none did no work to pause after, and waits the whole interval on
  // the timer alone.
  if (w.tick()) {
    std::this_thread::sleep_for(kTimerPause);
    glutTimerFunc(kTimerMs, on_timer, 0);
  } else {
    glutTimerFunc(kTimerMs + static_cast<unsigned>(kTimerPause.count()), on_timer, 0);
  }
}

// ---------------------------------------------------------------- work

void Window::act(const KeyOutcome& outcome) {
  switch (outcome.action) {
    case KeyAction::key:
      runtime_.key_event(outcome.key);
      break;
    case KeyAction::toggle_full_screen:
      // Leaving full screen brings back the size from before; the next tick
      // fits it to the screen shown now.
      glutFullScreenToggle();
      full_screen_ = !full_screen_;
      break;
    case KeyAction::end:
      end_request();
      break;
    case KeyAction::pause:
      runtime_.request_pause();
      break;
    case KeyAction::none:
      break;
  }
}

void Window::end_request() {
  runtime_.request_end();
  // A box of the program's is answered No by the end request itself.
  if (box_content_ && box_handed_over_) answer_box(BoxAnswer::no);
}

bool Window::request_failed_on_gone_window(unsigned long resource, int error_code) {
  if (gone_) return true;
  gone_ = x_window_ != 0 && resource == x_window_ && (error_code == BadWindow || error_code == BadDrawable);
  return gone_;
}

void Window::poll_raw_events() {
  if (gone_) {
    closed_ = true;
    end_request();
    return;
  }
  auto* raw = static_cast<Display*>(raw_display_);
  if (raw == nullptr) return;
  while (XPending(raw) > 0) {
    XEvent event;
    XNextEvent(raw, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == x_window_) {
      // Destroyed by another client: freeglut never hears of it. End as a
      // close request does.
      closed_ = true;
      end_request();
      return;
    }
    if (event.type != KeyPress) continue;
    const KeySym sym = XLookupKeysym(&event.xkey, 0);
    if (sym == XK_Break || (sym == XK_Pause && (event.xkey.state & ControlMask) != 0)) {
      act({KeyAction::end, {}});
    } else if (sym == XK_Pause) {
      act({KeyAction::pause, {}});
    }
  }
}

void Window::answer_box(BoxAnswer answer) {
  if (answer == BoxAnswer::none || !box_content_) return;
  if (box_handed_over_) boxes_.answer(answer == BoxAnswer::yes);
  box_content_.reset();
  box_view_.reset();
  open_next_box();
  glutPostRedisplay();
}

void Window::open_next_box() {
  if (!own_boxes_.empty()) {
    box_content_ = std::move(own_boxes_.front());
    own_boxes_.pop_front();
    box_handed_over_ = false;
  } else if (auto content = boxes_.take()) {
    box_content_ = std::move(content);
    box_handed_over_ = true;
  } else {
    return;
  }
  box_view_.emplace(*box_content_, screen_height());
  box_uploaded_ = false;
  glutPostRedisplay();
}

int Window::screen_height() const { return shown_height_ != 0 ? shown_height_ : kTextPictureHeight; }

bool Window::tick() {
  poll_raw_events();
  if (closed_) return false;

  // The box: the program's may be withdrawn or ended; a new one may wait.
  if (box_content_ && box_handed_over_ && (runtime_.end_requested() || !boxes_.still_asked())) {
    if (boxes_.still_asked()) boxes_.answer(false);
    box_content_.reset();
    box_view_.reset();
    glutPostRedisplay();
  }
  if (!box_content_) open_next_box();

  const int index = frames_.show_newest();
  const bool frame_went_up = index >= 0;
  if (frame_went_up) {
    const Frame& frame = frames_.frame(index);
    glBindTexture(GL_TEXTURE_2D, frame_texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPictureWidth, frame.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    frame.pixels.data());
    if (frame.height != shown_height_) {
      shown_height_ = frame.height;
      if (box_content_) {
        box_view_.emplace(*box_content_, shown_height_);
        box_uploaded_ = false;
      }
    }
    draw();
  }
  if (const auto size = fit_.to_ask(full_screen_, {window_width_, window_height_}, shown_height_))
    glutReshapeWindow(size->width, size->height);
  return frame_went_up;
}

std::optional<ScreenFit::Size> ScreenFit::to_ask(bool full_screen, Size window, int screen_height) {
  const Size wanted{kPictureWidth, screen_height};
  if (full_screen || screen_height == 0) return std::nullopt;
  if (window == wanted) {
    asked_ = {};  // done: a later change of screen asks anew
    return std::nullopt;
  }
  if (asked_ == wanted && asked_at_ == window) return std::nullopt;
  asked_ = wanted;
  asked_at_ = window;
  return wanted;
}

void Window::draw() {
  if (closed_) return;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (shown_height_ != 0) draw_textured(frame_texture_, 0, 0, kPictureWidth, shown_height_, shown_height_);
  if (box_view_) {
    if (!box_uploaded_) {
      glBindTexture(GL_TEXTURE_2D, box_texture_);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, box_view_->width(), box_view_->height(), GL_BGRA,
                      GL_UNSIGNED_BYTE, box_view_->pixels().data());
      box_uploaded_ = true;
    }
    draw_textured(box_texture_, box_view_->left(), box_view_->top(), box_view_->width(), box_view_->height(),
                  screen_height());
  }
  glutSwapBuffers();
}

}  // namespace platform::desktop
