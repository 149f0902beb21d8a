/*
 * Runs a program on its own thread and lets other threads steer it through atomic flags and the
 * wake word. Each statement goes through statement() or check(): its work is skipped while an
 * error is pending, and a set attention flag leads into statement_checkpoint. There a pause, an
 * end request or a pending error is handled. Keys reach the program from the KeyRing through
 * take_or_rest, which rests on the wake word when none waits. Parking throws ProgramParked, and
 * run_program catches it.
 */
#include "platform/runtime/runtime.h"

#include <cstdio>

#include "platform/values/numbers.h"

namespace platform {

Runtime::Runtime(Backend& backend) : backend_(backend) {
  // Printing byte 7 on the screen holds the program thread up for kBellMs.
  screen_.set_bell([this] { ring_bell(); });
}

Runtime::~Runtime() = default;

void Runtime::run_program(const std::function<void(Runtime&)>& program) {
  ScopedErrorSink sink(*this);
  try {
    program(*this);
  } catch (const ProgramParked&) {
  }
  // Only ProgramParked is caught here; any other exception leaves before parked_ is set.
  parked_.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------- other threads

void Runtime::key_event(Key key) {
  // While paused, the key only ends the pause and is never queued. The wake word is bumped either
  // way, so a checkpoint resting in its pause loop looks at paused_ again.
  if (paused_.load()) {
    paused_.store(false);  // the key that ends a pause goes no further
  } else {
    keys_.push(key);
  }
  wake_.bump();
}

void Runtime::request_pause() {
  paused_.store(true);
  // Setting attention after paused_ makes the next statement check enter statement_checkpoint.
  attention_.store(true, std::memory_order_release);
  wake_.bump();
}

void Runtime::request_end() {
  end_requested_.store(true);
  attention_.store(true, std::memory_order_release);
  wake_.bump();
}

// ---------------------------------------------------------------- errors

void Runtime::raise(int code) {
  // The first error wins; later raises are ignored until the checkpoint clears it. A code of zero
  // or less becomes kIllegalFunctionCall.
  if (pending_error_ != 0) return;
  pending_error_ = code <= 0 ? kIllegalFunctionCall : code;
  attention_.store(true, std::memory_order_release);
}

void Runtime::statement_checkpoint(std::uint32_t statement) {
  // Attention is cleared before the flags are read. A request that comes later sets it again, so
  // nothing is lost.
  attention_.store(false);
  for (;;) {
    // The word is read before paused_ is tested. An unpausing key that comes between the test and
    // the rest changes the word, and the rest then ends at once.
    const std::uint32_t seen = wake_.current();
    if (end_requested_.load()) park_program_thread();
    if (!paused_.load()) break;
    backend_.rest(wake_, seen, rest_ms::kPause);
  }
  if (pending_error_ == 0) return;
  const std::string title = "Unhandled Error #" + std::to_string(pending_error_);
  char text[160];
  std::snprintf(text, sizeof text, "Line: %u (in %s)\n%s%s", statement, "main module",
                std::string(error_message(pending_error_)).c_str(), "\nContinue?");
  // Answering No, or an end request made while the box was up, parks the program. Yes clears the
  // error, and the program goes on.
  if (!backend_.ask_yes_no(title, text) || end_requested_.load()) park_program_thread();
  pending_error_ = 0;
}

void Runtime::park_program_thread() { throw ProgramParked{}; }

void Runtime::end_statement(Where w) { check(w); }

// ---------------------------------------------------------------- screens and text

void Runtime::set_screen_mode(int mode, Where w) {
  // Only modes 0 and 12 are accepted; any other mode raises kIllegalFunctionCall.
  statement(w, [&] {
    if (mode == 0) {
      screen_.select(ScreenMode::text);
    } else if (mode == 12) {
      screen_.select(ScreenMode::graphics);
    } else {
      raise(kIllegalFunctionCall);
    }
  });
}

void Runtime::clear_screen(Where w) {
  statement(w, [&] { screen_.clear(); });
}

void Runtime::set_text_cursor(std::optional<std::int64_t> row, std::optional<std::int64_t> column, Where w) {
  statement(w, [&] {
    if (!screen_.set_cursor(row, column)) raise(kIllegalFunctionCall);
  });
}

void Runtime::set_text_colors(std::int64_t foreground, Where w) {
  statement(w, [&] {
    if (!screen_.set_foreground(foreground)) raise(kIllegalFunctionCall);
  });
}

void Runtime::print(std::initializer_list<PrintItem> items, bool line_end, Where w) {
  for (const PrintItem& item : items) {
    if (pending()) break;
    Text text;
    if (const auto* s = std::get_if<std::string_view>(&item)) {
      text = *s;
    } else if (const auto* x = std::get_if<float>(&item)) {
      text = number_to_text(*x) + " ";
    } else if (const auto* tab = std::get_if<Tab>(&item)) {
      text = tab_to_column(tab->column);
    } else {
      text = blanks_for_print(std::get<Blanks>(item).count);
    }
    // Working out a Tab or Blanks item may raise kOutOfMemory. That item is then not printed, and
    // the rest of the items and the line end are skipped.
    if (pending()) break;
    screen_.wrap_if_no_room(text);
    screen_.print_text(text, false);
  }
  if (!pending() && line_end) screen_.print_text({}, true);
  check(w);
}

void Runtime::print_unchecked(std::string_view text, bool line_end, Where w) {
  statement(w, [&] { screen_.print_text(text, line_end); });
}

// Both spacing operations take a 16-bit argument; outside that range they
// raise kOutOfMemory and give the empty text.
Text Runtime::spacing(std::int64_t n, Text (Screen::*layout)(std::int64_t) const) {
  if (pending()) return {};
  // For example, n = 40000 raises kOutOfMemory and gives the empty text without asking the screen.
  if (n < -32768 || n > 32767) {
    raise(kOutOfMemory);
    return {};
  }
  return (screen_.*layout)(n);
}

Text Runtime::tab_to_column(std::int64_t n) { return spacing(n, &Screen::tab_to_column); }

Text Runtime::blanks_for_print(std::int64_t n) { return spacing(n, &Screen::blanks_for_print); }

// ---------------------------------------------------------------- keys, tones, end

std::optional<Key> Runtime::take_or_rest(int ms, bool single_poll) {
  // The word first: a key or request that comes after this read moves it on,
  // and the rest below then ends at once.
  const std::uint32_t seen = wake_.current();
  if (const auto key = keys_.pop()) return key;
  if (ms == 0 || end_requested_.load()) return std::nullopt;
  // The rest is marked for the headless driver before it starts, so the driver can tell the
  // program waits for a key.
  rests_.mark(seen, single_poll);
  backend_.rest(wake_, seen, ms);
  return std::nullopt;
}

Text Runtime::take_key(const Where& w, int ms, bool single_poll) {
  Text key;
  if (!pending()) {
    if (const auto k = take_or_rest(ms, single_poll)) {
      // A key without a character becomes two bytes, NUL and the scan code; Up, for example, gives
      // NUL followed by 72.
      key = k->character != 0 ? Text(1, static_cast<char>(k->character))
                              : Text{'\0', static_cast<char>(k->scan_code)};
    }
  }
  check(w);
  return key;
}

Text Runtime::poll_key(Where w) { return take_key(w, rest_ms::kPollKey, true); }

Text Runtime::wait_for_key(Where w) {
  for (;;) {
    // Each pass rests without a limit until a key or request comes. take_key runs the statement
    // check after each pass, so a pause, end or error is handled while waiting.
    Text key = take_key(w, rest_ms::kUntilNews, false);
    if (!key.empty()) return key;
  }
}

void Runtime::play_tone(double frequency, double ticks, Where w) {
  statement(w, [&] {
    // Frequency 0 passes as silence, while 1 to 36 are rejected. A length of 0 ticks is accepted
    // and does nothing.
    if ((frequency < 37 && frequency != 0) || frequency > 32767 || ticks < 0 || ticks > 65535) {
      raise(kIllegalFunctionCall);
    } else if (ticks > 0) {
      tones_.append(synthesise_tone(frequency, ticks, tones_.room()));
    }
  });
}

void Runtime::end_program() {
  const int last = screen_.rows();
  screen_.set_view(last, last);
  screen_.set_cursor(last, 1);
  screen_.print_text({}, true);
  screen_.print_text("Press any key to continue", false);
  // Waiting keys are thrown away, so only a key pressed after the message ends the program.
  while (keys_.pop()) {
  }
  for (;;) {
    if (end_requested_.load()) park_program_thread();
    if (next_key(rest_ms::kEndMessage)) park_program_thread();
  }
}

// ---------------------------------------------------------------- data items

void Runtime::set_data_items(std::string_view items) {
  data_items_ = items;
  data_position_ = 0;
}

Text Runtime::read_next_data_item() {
  if (data_position_ >= data_items_.size()) {
    raise(kOutOfData);
    return {};
  }
  Text item;
  std::size_t p = data_position_;
  // A quoted item runs to its closing quote, which must be followed by a comma or the end. For
  // example, "a,b",c gives a,b and then c.
  if (data_items_[p] == '"') {
    const std::size_t close = data_items_.find('"', p + 1);
    const std::size_t end = close == std::string::npos ? data_items_.size() : close;
    item = data_items_.substr(p + 1, end - p - 1);
    p = close == std::string::npos ? data_items_.size() : close + 1;
    // Anything else after the closing quote raises kOutOfData and moves the position to the end.
    if (p < data_items_.size() && data_items_[p] != ',') {
      raise(kOutOfData);
      data_position_ = data_items_.size();
      return {};
    }
  } else {
    // An unquoted item runs to the next comma, so 1,,2 gives 1, the empty text and 2.
    const std::size_t comma = data_items_.find(',', p);
    const std::size_t end = comma == std::string::npos ? data_items_.size() : comma;
    item = data_items_.substr(p, end - p);
    p = end;
  }
  // The comma after the item is skipped. At the end the position stays at the size, so the next
  // read raises kOutOfData.
  data_position_ = p < data_items_.size() ? p + 1 : p;
  return item;
}

}  // namespace platform
