// Helpers for scenario tests: a headless session running the whole program
// or a few of its steps on a state the test can read when the program idles,
// and one step of the results (the main menu, the table, the graph) run to
// its end on the reduced state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_flow.h"
#include "app/reduction.h"
#include "app/state.h"
#include "app/steps.h"
#include "platform/headless/session.h"
#include "platform/runtime/tones.h"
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

using Adjust = std::function<void(app::ProgramState&)>;
using Step = std::function<void(platform::Runtime&, app::ProgramState&)>;

// Runs one step on the graphics screen with the table's and the graph's
// coordinate window, after the reduction of the given state and an optional
// change of its results. The state is read back once the session has ended.
inline std::unique_ptr<platform::HeadlessSession> run_step(app::ProgramState& s, Step step,
                                                           Adjust adjust = {}) {
  return std::make_unique<platform::HeadlessSession>([&s, step, adjust](platform::Runtime& rt) {
    platform::request_extended_precision();
    rt.set_screen_mode(12);
    rt.set_data_items(app::kColumnHeadings);
    rt.set_world_window(0, -24, 255, 175, false);
    rt.set_text_colors(7);
    app::reduce_readings(s);
    if (adjust) adjust(s);
    step(rt, s);
  });
}

// Answers Yes to every error box until the program waits for a key; returns
// the number of boxes answered.
inline int answer_every_box(platform::HeadlessSession& session) {
  int boxes = 0;
  for (;;) {
    EXPECT_TRUE(session.wait_idle());
    if (!session.box()) return boxes;
    EXPECT_EQ(session.box()->title, "Unhandled Error #5");
    session.answer(true);
    if (++boxes > 100) return boxes;
  }
}

// The length characters of a text row from the given column on.
inline std::string text_at(const platform::HeadlessSession& session, int row, int column, int length) {
  return session.row_text(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

// The frames of the given tones (frequency, ticks), one after the other.
inline std::vector<platform::StereoFrame> tones(std::initializer_list<std::pair<double, double>> list) {
  std::vector<platform::StereoFrame> frames;
  for (const auto& [frequency, ticks] : list) {
    const auto tone = platform::synthesise_tone(frequency, ticks);
    frames.insert(frames.end(), tone.begin(), tone.end());
  }
  return frames;
}

inline bool same_frames(const std::vector<platform::StereoFrame>& a,
                        const std::vector<platform::StereoFrame>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  return true;
}

}  // namespace testing_support
