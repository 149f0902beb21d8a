/*
 * Runs a program on its own thread through the Runtime, which calls back into this session as its
 * Backend for yes/no boxes, notices and sleeps. A yes/no box blocks the program thread on
 * answered_ under mutex_ until the test calls answer or the destructor answers false; showing_,
 * answer_ and history_ are shared under that mutex. Keys go straight to the runtime, and
 * keys_word_ records its wake word so wait_idle only counts a key wait that began after the last
 * key. The screen is read back by matching each cell's pixels against the glyph table.
 */
#include "platform/headless/session.h"

#include "platform/screens/glyphs.h"

namespace platform {

// thread_ is the last member in the header, so runtime_, the mutex and the box state are all built
// before the program thread starts.
HeadlessSession::HeadlessSession(std::function<void(Runtime&)> program)
    : thread_([this, program = std::move(program)] { runtime_.run_program(program); }) {}

HeadlessSession::~HeadlessSession() {
  // Order matters: after asking the runtime to end, a box still waiting is answered false so
  // ask_yes_no returns; otherwise join could wait forever on a blocked program thread.
  runtime_.request_end();
  {
    std::lock_guard lock(mutex_);
    if (showing_ && !answer_) answer_ = false;
  }
  answered_.notify_all();
  thread_.join();
}

void HeadlessSession::type(std::string_view text) {
  // The cast to uint8_t keeps bytes above 127 as codes 128 to 255 rather than negative values.
  for (const char c : text) press(Key{static_cast<std::uint8_t>(c), 0});
}

void HeadlessSession::press(Key key) {
  runtime_.key_event(key);
  // Read after the key event, so resting_since_last_key compares against the state that follows
  // this key.
  keys_word_ = runtime_.wake_word().current();
}

bool HeadlessSession::resting_since_last_key() const {
  // A single poll that finds no key (such as the menu's key drop) is no key
  // wait yet; a second one in a row is.
  return runtime_.rest_marks().waiting_since(keys_word_);
}

bool HeadlessSession::wait_idle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Polls every 200 microseconds; true once the program has ended, a box awaits an answer, or a
  // key wait began after the last key.
  while (std::chrono::steady_clock::now() < deadline) {
    if (runtime_.parked()) return true;
    {
      std::lock_guard lock(mutex_);
      if (showing_ && !answer_) return true;
    }
    if (resting_since_last_key()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

bool HeadlessSession::wait_ended(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Ended is checked before the deadline, so a program that has already ended gives true even with
  // a zero timeout.
  while (!runtime_.parked()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::optional<MessageBox> HeadlessSession::box() {
  std::lock_guard lock(mutex_);
  // A box that has been answered but not yet cleared by the program thread counts as no box.
  if (showing_ && !answer_) return showing_;
  return std::nullopt;
}

void HeadlessSession::answer(bool yes) {
  {
    std::lock_guard lock(mutex_);
    // With no box showing, or one already answered, the call does nothing.
    if (!showing_ || answer_) return;
    answer_ = yes;
    // What the program does after the box counts as after the last key.
    runtime_.wake_word().bump();
    keys_word_ = runtime_.wake_word().current();
  }
  answered_.notify_all();
}

std::vector<MessageBox> HeadlessSession::boxes() {
  std::lock_guard lock(mutex_);
  return history_;
}

bool HeadlessSession::ask_yes_no(std::string_view title, std::string_view text) {
  std::unique_lock lock(mutex_);
  // The box is recorded before the wait, and answer_ is cleared so a leftover answer cannot end it
  // early; the wait releases mutex_ so the test can read and answer the box.
  showing_ = MessageBox{std::string(title), std::string(text), true};
  history_.push_back(*showing_);
  answer_.reset();
  answered_.wait(lock, [this] { return answer_.has_value(); });
  const bool yes = *answer_;
  showing_.reset();
  answer_.reset();
  return yes;
}

void HeadlessSession::tell(std::string_view title, std::string_view text) {
  std::lock_guard lock(mutex_);
  history_.push_back(MessageBox{std::string(title), std::string(text), false});
}

void HeadlessSession::sleep_ms(int ms) {
  // Tests need the order of events, not their pace.
  std::this_thread::sleep_for(std::chrono::microseconds(ms > 0 ? 200 : 0));
}

std::optional<HeadlessSession::Cell> HeadlessSession::cell(int row, int column) const {
  const Picture& p = runtime_.picture();
  // Rows and columns count from 1.
  const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
  std::uint8_t pixels[kCellHeight][kCellWidth];
  bool uniform = true;
  for (int dy = 0; dy < kCellHeight; ++dy)
    for (int dx = 0; dx < kCellWidth; ++dx) {
      pixels[dy][dx] = p.pixel(x0 + dx, y0 + dy);
      uniform = uniform && pixels[dy][dx] == pixels[0][0];
    }
  if (uniform) {
    const int colour = pixels[0][0];
    // A uniform cell of colour 0 reads as a blank; any other colour as code 219 in that colour on
    // colour 0.
    if (colour == 0) return Cell{' ', 0, 0};
    return Cell{static_cast<char>(219), colour, 0};  // a full block
  }
  // Try the glyphs, printable ones first, preferring a black paper.
  std::optional<Cell> found;
  // Pass 0 tries codes 32 to 126, pass 1 the rest from 1 to 255; code 0 is never tried.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int code = 1; code < 256; ++code) {
      const bool printable = code >= 32 && code < 127;
      if ((pass == 0) != printable) continue;
      const Glyph& g = glyphs_8x16()[code];
      int ink = -1, paper = -1;
      bool fits = true;
      for (int dy = 0; dy < kCellHeight && fits; ++dy)
        for (int dx = 0; dx < kCellWidth && fits; ++dx) {
          // The glyph row's high bit is the leftmost column; the first pixel under a set bit fixes
          // ink and the first under a clear bit fixes paper, and each later pixel must match.
          int& slot = (g[dy] >> (7 - dx)) & 1 ? ink : paper;
          if (slot < 0) slot = pixels[dy][dx];
          fits = slot == pixels[dy][dx];
        }
      // Glyphs with no set or no clear bits, or with equal ink and paper, never match a cell.
      if (!fits || ink < 0 || paper < 0 || ink == paper) continue;
      const Cell c{static_cast<char>(code), ink, paper};
      // A black paper returns at once; otherwise the first fit is kept while the rest of the pass
      // looks for one with black paper.
      if (paper == 0) return c;
      if (!found) found = c;
    }
  }
  return found;
}

std::string HeadlessSession::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const auto c = cell(row, column);
    text += c ? c->code : '?';
  }
  return text;
}

std::vector<StereoFrame> HeadlessSession::take_tones() {
  // The vector is sized to the queued count, then shrunk to the number of frames drain actually
  // wrote.
  std::vector<StereoFrame> frames(runtime_.tones().queued());
  frames.resize(runtime_.tones().drain(frames.data(), frames.size()));
  return frames;
}

}  // namespace platform
