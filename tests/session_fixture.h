// Helpers for scenario tests: a headless session running the whole program
// or a few of its steps on a state the test can read when the program idles.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/main_flow.h"
#include "app/state.h"
#include "app/steps.h"
#include "platform/headless/session.h"
#include "platform/values/numbers.h"
#include "tests/fixture.h"

namespace testing_support {

// Runs steps of the program on a state of the test's own. The program thread
// writes the state only between the test's waits, so reading it after
// wait_idle is ordered by the session's idle handshake.
class StepSession {
 public:
  explicit StepSession(std::function<void(platform::Runtime&, app::ProgramState&)> steps)
      : state_(std::make_unique<app::ProgramState>()),
        session_([this, steps = std::move(steps)](platform::Runtime& rt) {
          platform::request_extended_precision();
          rt.set_data_items(app::kColumnHeadings);
          steps(rt, *state_);
          for (;;) rt.poll_key();
        }) {}

  platform::HeadlessSession& session() { return session_; }
  app::ProgramState& state() { return *state_; }

  // Types the text and waits until the program idles again.
  void type(std::string_view keys) {
    session_.type(keys);
    ASSERT_TRUE(session_.wait_idle());
  }
  std::string row(int r) const { return session_.row_text(r); }

 private:
  std::unique_ptr<app::ProgramState> state_;
  platform::HeadlessSession session_;
};

// The whole program, as its user meets it.
class ProgramSession {
 public:
  ProgramSession() : session_(app::main_flow) {}
  platform::HeadlessSession& session() { return session_; }
  void type(std::string_view keys) {
    session_.type(keys);
    ASSERT_TRUE(session_.wait_idle());
  }
  void answer(std::string_view text) { type(std::string(text) + "\r"); }
  std::string row(int r) const { return session_.row_text(r); }

 private:
  platform::HeadlessSession session_;
};

// From the title page through the worked example's last reading: the
// program then asks for the magnification.
inline void type_worked_example(ProgramSession& p) {
  ASSERT_TRUE(p.session().wait_idle());
  p.type(" ");
  for (const std::string& answer : kWorkedExampleAnswers) p.answer(answer);
}

// Trailing blanks off, for comparing rows.
inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A prompt row while the entry editor waits: the cursor mark (a blank cell
// inverted in the text colour, read back as a full block) taken off.
inline std::string prompt(std::string row) {
  const auto mark = row.find('\xDB');
  if (mark != std::string::npos) row[mark] = ' ';
  return trimmed(row);
}

// A row inside the light-green frame of the entry screens, whose sides run
// through text columns 3 and 62.
inline std::string framed(std::string row) {
  row[2] = row[61] = ' ';
  return trimmed(row);
}

}  // namespace testing_support
