// The runtime without a window: for tests. A session runs a program on its
// own thread, takes keys from the test, and lets the test read back the
// screen, the tones and the error boxes, and see how the program ended.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/runtime.h"

namespace platform {

struct MessageBox {
  std::string title, text;
  bool yes_no = true;  // false: a box with OK alone
};

class HeadlessSession final : private Backend {
 public:
  explicit HeadlessSession(std::function<void(Runtime&)> program);
  ~HeadlessSession() override;

  // Keys: each byte of text is one key with that character.
  void type(std::string_view text);
  void press(Key key);
  // Waits until the program is idle at a key wait after the last key typed,
  // shows a box, or has ended. False on timeout.
  bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool ended() const { return runtime_.parked(); }
  // Waits for the program to end; false on timeout.
  bool wait_ended(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The box on show, if any, and the answer to it.
  std::optional<MessageBox> box();
  void answer(bool yes);
  // Every box shown so far.
  std::vector<MessageBox> boxes();

  // The screen as shown: text read back from the pixels with the glyphs.
  ScreenMode mode() const { return runtime_.picture().mode(); }
  std::uint8_t pixel(int x, int y) const { return runtime_.picture().pixel(x, y); }
  Rgb palette(int attribute) const { return runtime_.picture().palette(attribute); }
  // The 80 characters of a text row; '?' marks a cell that is no glyph.
  std::string row_text(int row) const;
  // The character of one cell and its colours; nullopt when it is no glyph.
  struct Cell {
    char code;
    int foreground, background;
  };
  std::optional<Cell> cell(int row, int column) const;

  // Takes every tone frame queued since the last call.
  std::vector<StereoFrame> take_tones();

  Runtime& runtime() { return runtime_; }

 private:
  bool ask_yes_no(std::string_view title, std::string_view text) override;
  void tell(std::string_view title, std::string_view text) override;
  void sleep_ms(int ms) override;
  // The program has settled at a key wait since the last key or answer.
  bool resting_since_last_key() const;

  Runtime runtime_{*this};
  std::uint32_t keys_word_ = 0;  // the runtime's wake word after the last key or answer
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<MessageBox> showing_;
  std::optional<bool> answer_;
  std::vector<MessageBox> history_;
  std::thread thread_;
};

}  // namespace platform
