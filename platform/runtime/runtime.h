// The screen-and-keyboard runtime the program runs on.
//
// The program is a sequence of statements. Each statement-level operation
// below does its work and then makes the statement check: it tests the
// attention flag and, only when that is set, calls statement_checkpoint with
// the number of the statement (its source line). A pause, an end request or
// a pending run-time error takes effect there. While an error is pending the
// operations that show, read or sound anything do nothing, so the rest of a
// failing statement has no effect and the error box comes up before the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <variant>

#include "platform/drawing/graphics.h"
#include "platform/runtime/keyboard.h"
#include "platform/runtime/tones.h"
#include "platform/runtime/wake.h"
#include "platform/screens/screen.h"
#include "platform/values/errors.h"
#include "platform/values/texts.h"

namespace platform {

using Where = std::source_location;

// What the runtime needs from the window (or from a test standing in for it).
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows a modal box with the buttons Yes and No; true for Yes. Runs on the
  // program thread and waits for the answer; an end request answers No.
  virtual bool ask_yes_no(std::string_view title, std::string_view text) = 0;
  // Shows a modal box with the button OK and waits for it.
  virtual void tell(std::string_view title, std::string_view text) = 0;
  // Lets the program thread sleep; a test may shorten it.
  virtual void sleep_ms(int ms) = 0;
  // Lets the program thread sleep between keys while the wake word holds
  // seen, at most ms (kWaitWithoutLimit: no limit); a test may stand in.
  virtual void rest(const WakeWord& wake, std::uint32_t seen, int ms) { wake.wait(seen, ms); }
};

// How long the program thread rests at most when it finds no key; a key or
// a request ends the rest at once.
namespace rest_ms {
inline constexpr int kPollKey = 5;       // poll_key on its own: yields briefly
inline constexpr int kEntry = 10;        // the entry editor's poll
inline constexpr int kEndMessage = 100;  // end_program's poll for the last key
inline constexpr int kPause = 10;        // a paused program, between looks
// The key waits of the program's own (title page, menu, table, graph): only
// a key or a request brings anything to do, and each ends the rest.
inline constexpr int kUntilNews = kWaitWithoutLimit;
}  // namespace rest_ms

// How long byte 7 (the bell) holds the program up.
inline constexpr int kBellMs = 250;

// Thrown on the program thread to stop it for good; caught where it started.
struct ProgramParked {};

// One item of a print statement.
struct Tab {
  std::int64_t column;  // tab_to_column, worked out when the item's turn comes
};
struct Blanks {
  std::int64_t count;  // blanks_for_print, worked out when the item's turn comes
};
using PrintItem = std::variant<std::string_view, float, Tab, Blanks>;

inline constexpr bool kLineEnd = true;
inline constexpr bool kOpen = false;

class Runtime final : public ErrorSink {
 public:
  explicit Runtime(Backend& backend);
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the program on the calling thread until it parks, then marks the
  // runtime parked. The calling thread becomes the program thread.
  void run_program(const std::function<void(Runtime&)>& program);
  bool parked() const { return parked_.load(std::memory_order_acquire); }

  // ---- Called from other threads (the window's thread, a test).
  // A key from the window: the key that ends a pause is consumed here.
  void key_event(Key key);
  void request_pause();
  void request_end();
  bool end_requested() const { return end_requested_.load(); }
  KeyRing& keys() { return keys_; }
  ToneQueue& tones() { return tones_; }
  const Picture& picture() const { return screen_.picture(); }

  // ---- Program thread: one pass of a key wait; every wait of the program
  // goes through it. Takes the oldest waiting key; when none waits, rests
  // until a key arrives, a request is made or ms have passed (see rest_ms),
  // and gives nullopt. It does not rest once an end has been requested, nor
  // for ms 0.
  std::optional<Key> next_key(int ms) { return take_or_rest(ms, false); }

  // ---- Program thread: statements. Each ends with the statement check.
  void set_screen_mode(int mode, Where w = Where::current());
  void clear_screen(Where w = Where::current());
  void set_text_cursor(std::optional<std::int64_t> row, std::optional<std::int64_t> column,
                       Where w = Where::current());
  void set_text_colors(std::int64_t foreground, Where w = Where::current());
  // A print statement: each item after the fit check; a number prints as its
  // text and one blank. Ends the line unless kOpen.
  void print(std::initializer_list<PrintItem> items, bool line_end, Where w = Where::current());
  // Prints one text without the fit check (prompts, masked numbers, labels).
  void print_unchecked(std::string_view text, bool line_end, Where w = Where::current());
  Text poll_key(Where w = Where::current());
  // Polls until a key comes, with the statement check between polls, and
  // returns it: the waits of the title page, the menu, the table and the graph.
  Text wait_for_key(Where w = Where::current());
  // The entry editor for one number (entry.cpp); on an end request the
  // program thread parks here.
  void read_entry(float& target, Where w = Where::current());
  void play_tone(double frequency, double ticks, Where w = Where::current());
  [[noreturn]] void end_program();
  // The statement check alone, after a statement of the program's own.
  void end_statement(Where w = Where::current());

  // Drawing statements (graphics screen).
  void set_world_window(float x1, float y1, float x2, float y2, bool y_down, Where w = Where::current());
  void plot_point(Point p, Where w = Where::current());
  void draw_line(Point from, Point to, LineStyle style = {}, Where w = Where::current());
  void draw_line_to(Point to, LineStyle style = {}, Where w = Where::current());
  void draw_line_by(Point from, Point offset, LineStyle style = {}, Where w = Where::current());
  void draw_commands(std::string_view commands, Where w = Where::current());
  void draw_ellipse_arc(Point centre, float radius, ArcOptions arc = {}, Where w = Where::current());
  void flood_fill(Point start, std::int64_t fill, std::int64_t border, Where w = Where::current());
  void flood_fill_tiled(Point start, std::string_view tile, std::int64_t border, Where w = Where::current());
  void set_palette_entry(std::int64_t attribute, std::int64_t value, Where w = Where::current());
  void capture_rectangle(Point a, Point b, BufferSpan span, Where w = Where::current());
  void draw_captured(Point at, BufferSpan span, Where w = Where::current());

  // ---- Program thread: operations within a statement.
  Text tab_to_column(std::int64_t n);
  Text blanks_for_print(std::int64_t n);
  void set_data_items(std::string_view items);
  void restore_data() { data_position_ = 0; }
  Text read_next_data_item();

  // ---- Run-time errors and the statement check.
  void raise(int code) override;
  bool pending() const override { return pending_error_ != 0; }
  void statement_checkpoint(std::uint32_t statement);
  [[noreturn]] void park_program_thread();

  // Byte 7: holds the program up for kBellMs.
  void ring_bell() { backend_.sleep_ms(kBellMs); }

  // The screen the program draws on, for the entry editor and the window's
  // frame builder.
  Screen& screen() { return screen_; }

  // ---- For a driver that stands in for the window (the headless session):
  // the word every key and request bumps, and the marks of the program's
  // rests on it, which tell when the program waits for a key.
  WakeWord& wake_word() { return wake_; }
  const RestMarks& rest_marks() const { return rests_; }

 private:
  Text spacing(std::int64_t n, Text (Screen::*layout)(std::int64_t) const);
  // next_key; single_poll marks poll_key's own brief rest, which is no wait
  // yet for the headless session until a second one follows.
  std::optional<Key> take_or_rest(int ms, bool single_poll);
  // poll_key with a rest of ms.
  Text take_key(const Where& w, int ms, bool single_poll);
  // One statement: its work, skipped while an error is pending, then the check.
  template <typename Work>
  void statement(const Where& w, Work work) {
    if (!pending()) work();
    check(w);
  }
  void check(const Where& w) {
    if (attention_.load(std::memory_order_acquire)) statement_checkpoint(w.line());
  }

  Backend& backend_;
  Screen screen_;
  KeyRing keys_;
  ToneQueue tones_;
  int pending_error_ = 0;
  std::atomic<bool> attention_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> end_requested_{false};
  std::atomic<bool> parked_{false};
  // Bumped by every key and request; the program thread rests on it.
  WakeWord wake_;
  RestMarks rests_;
  std::string data_items_;
  std::size_t data_position_ = 0;
};

}  // namespace platform
