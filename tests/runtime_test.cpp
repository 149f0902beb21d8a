// The runtime as the program meets it: statements, the statement check,
// run-time errors and their box, pause and end requests, the end of the
// program, the bell in printed texts, and data items.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/session.h"
#include "tests/scripted_keys.h"

namespace platform {
namespace {

// The failing call is set_text_cursor(31, 1), which leaves the cursor where the previous print put
// it. Its error is shown in the box before the next statement, the print of "after", starts.
TEST(RuntimeErrors, FailingStatementSkipsItsRestAndTheBoxComesBeforeTheNext) {
  std::atomic<int> reached{0};
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.set_text_cursor(5, 1);
    rt.print({"before"}, kLineEnd);
    // The box quotes the line of the failing call, one line below this call, so the two lines must
    // stay next to each other for the expected text to match.
    reached = static_cast<int>(Where::current().line() + 1);
    rt.set_text_cursor(31, 1);  // kIllegalFunctionCall: the cursor stays on row 6
    rt.print({"after"}, kLineEnd);
    // Polling keys for ever keeps the program thread alive and waiting, so wait_idle can return
    // while the box or the screen is read.
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  const auto box = session.box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "Unhandled Error #5");
  EXPECT_EQ(box->text, "Line: " + std::to_string(reached.load()) +
                           " (in main module)\nIllegal function call\nContinue?");
  // Row 6 is still blank here because the print of "after" runs only once the box has been
  // answered.
  EXPECT_EQ(session.row_text(6).substr(0, 5), "     ") << "nothing printed before the box";
  session.answer(true);
  ASSERT_TRUE(session.wait_idle());
  EXPECT_EQ(session.row_text(6).substr(0, 5), "after");
  // Yes continues with the next statement instead of ending the program.
  EXPECT_FALSE(session.ended());
}

TEST(RuntimeErrors, NoEndsTheProgram) {
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.print({Tab{40000}, "never"}, kLineEnd);  // kOutOfMemory
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  ASSERT_TRUE(session.box());
  // The text is compared from its first newline on, so the line number on its first line does not
  // enter the test.
  EXPECT_EQ(session.box()->text.substr(session.box()->text.find('\n')), "\nOut of memory\nContinue?");
  session.answer(false);
  EXPECT_TRUE(session.wait_ended());
  // The failing print put nothing on row 1 before the program ended.
  EXPECT_EQ(session.row_text(1).substr(0, 5), "     ");
}

TEST(RuntimeErrors, OnlyTheFirstErrorOfAStatementCounts) {
  HeadlessSession session([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.raise(9);
    rt.raise(5);
    // The box appears here, at the statement's end, and carries only the first error raised during
    // the statement; the later raise(5) is dropped.
    rt.end_statement();
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  ASSERT_TRUE(session.box());
  EXPECT_EQ(session.box()->title, "Unhandled Error #9");
  session.answer(true);
}

TEST(Statements, EndRequestStopsTheProgramAtItsNextStatement) {
  std::atomic<int> statements{0};
  HeadlessSession session([&](Runtime& rt) {
    for (;;) {
      rt.end_statement();
      ++statements;
    }
  });
  while (statements.load() == 0) std::this_thread::yield();
  // Waiting until one statement has finished makes sure the program thread is running. The request
  // is acted on at its next end_statement, which leaves the endless loop.
  session.runtime().request_end();
  EXPECT_TRUE(session.wait_ended());
}

// Runs the program on the test's thread; each wait of the program thread is
// a step of the test's script.
class ScriptedWaits final : public Backend {
 public:
  // Runtime is constructed last, after waits and on_wait, because those are declared before it;
  // its waits call back into this backend.
  ScriptedWaits() : runtime(*this) {}
  bool ask_yes_no(std::string_view, std::string_view) override { return false; }
  void tell(std::string_view, std::string_view) override {}
  // Waits are counted from 1, so on_wait sees 1, 2, 3 and so on. The end request after 100 waits
  // bounds a script that never releases the program.
  void sleep_ms(int) override {
    ++waits;
    if (on_wait) on_wait(waits);
    if (waits > 100) runtime.request_end();  // never wait for ever
  }
  // Rests go through sleep_ms, so every wait of the program is one numbered step, whatever its
  // kind.
  void rest(const WakeWord&, std::uint32_t, int ms) override { sleep_ms(ms); }

  int waits = 0;
  std::function<void(int)> on_wait;
  Runtime runtime;
};

TEST(Statements, PauseHoldsTheProgramAtItsNextStatementUntilAKeyWhichIsConsumed) {
  ScriptedWaits backend;
  std::vector<std::string> events;
  backend.on_wait = [&](int n) {
    events.push_back("wait");
    if (n == 3) {
      backend.runtime.key_event(Key{'x', 0});
      events.push_back("key x");
    }
  };
  // run_program runs the program on this thread, so events is shared without locking. "statement"
  // is logged before the first wait because the pause takes hold only at end_statement. Key x
  // arrives on the third wait, releases the pause and is consumed, so the later poll returns y.
  backend.runtime.run_program([&](Runtime& rt) {
    rt.request_pause();
    events.push_back("statement");
    rt.end_statement();
    events.push_back("next statement");
    rt.key_event(Key{'y', 0});
    events.push_back("polled " + std::string(std::string_view(rt.poll_key())));
  });
  EXPECT_EQ(events, (std::vector<std::string>{"statement", "wait", "wait", "wait", "key x", "next statement",
                                              "polled y"}));
}

// The first loop ends on the "1". end_program then writes its message over the old text on row 30,
// in text colour 11, and waits for one more key.
TEST(EndProgram, ShowsItsMessageOnTheLastRowAndEndsOnAKey) {
  HeadlessSession ending([](Runtime& rt) {
    rt.set_screen_mode(12);
    rt.set_text_cursor(30, 1);
    rt.print_unchecked("old text on the last row", kOpen);
    rt.set_text_colors(11);
    while (rt.poll_key().empty()) {
    }
    rt.end_program();
  });
  ending.type("1");
  ASSERT_TRUE(ending.wait_idle());
  ending.type("abc");  // typed while the message is already up: ends at once
  EXPECT_TRUE(ending.wait_ended());
  const std::string row = ending.row_text(30);
  EXPECT_EQ(row.substr(0, 26), "Press any key to continue ");
  // The message takes the colour set by set_text_colors(11), not the colour of the text it covers.
  EXPECT_EQ(ending.cell(30, 1)->foreground, 11);
}

TEST(EndProgram, KeysWaitingBeforeTheMessageAreDiscarded) {
  std::atomic<bool> go{false};
  HeadlessSession session([&](Runtime& rt) {
    rt.set_screen_mode(12);
    while (!go.load()) rt.end_statement();
    rt.end_program();
  });
  session.type("abc");
  // go is set only after "abc" has been typed, so those keys are already waiting when end_program
  // starts.
  go = true;
  ASSERT_TRUE(session.wait_idle());
  // Three keys were waiting, yet the program has not ended: end_program threw them away before
  // showing its message.
  EXPECT_FALSE(session.ended());
  EXPECT_EQ(session.row_text(30).substr(0, 25), "Press any key to continue");
  session.type("k");
  EXPECT_TRUE(session.wait_ended());
}

// Byte 7 in a printed text holds the program up for the bell's quarter of a
// second and leaves no mark: the byte after it takes the next column.
TEST(Print, TheBellWaitsAQuarterSecondAndPrintsNothing) {
  auto keys = std::make_unique<testing_support::ScriptedKeys>();
  keys->add("k");  // a key in hand, so no sleep runs out of script
  keys->runtime.run_program([](Runtime& rt) { rt.print({"a\ab"}, kOpen); });
  // The bell is the only wait of the program: exactly one sleep, of kBellMs.
  EXPECT_EQ(keys->sleeps, std::vector<int>{kBellMs});
  // A plain screen that prints "ab" is the reference. Comparing the first 16 pixel rows, the
  // height of one text row, shows that b sits right after a and the bell drew nothing.
  Screen plain;
  plain.print_text("ab", false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      ASSERT_EQ(keys->runtime.picture().pixel(x, y), plain.picture().pixel(x, y)) << x << ", " << y;
}

// The trailing comma adds no item. After restore_data, the reads start again from the first item:
// the reads from that line on get items 1, 2 and 3, and the fourth read runs out. Blanks inside
// the quotes are kept, as row 2 shows.
TEST(DataItems, TwelveHeadingsThenOutOfData) {
  HeadlessSession session([](Runtime& rt) {
    rt.set_data_items(R"items("RAD.EXT.","  DRT(0)"," < DH >",)items");
    rt.set_screen_mode(12);
    int row = 1;
    for (int i = 0; i < 3; ++i) {
      rt.set_text_cursor(row++, 1);
      rt.print_unchecked(std::string("[").append(rt.read_next_data_item()).append("]"), kOpen);
    }
    rt.restore_data();
    rt.set_text_cursor(row++, 1);
    rt.print_unchecked(std::string("[").append(rt.read_next_data_item()).append("]"), kOpen);
    rt.read_next_data_item();
    rt.read_next_data_item();
    rt.read_next_data_item();  // kOutOfData
    // Out of data is reported at the statement's end, like every error here, giving box #4.
    rt.end_statement();
    for (;;) rt.poll_key();
  });
  ASSERT_TRUE(session.wait_idle());
  EXPECT_EQ(session.row_text(1).substr(0, 10), "[RAD.EXT.]");
  EXPECT_EQ(session.row_text(2).substr(0, 10), "[  DRT(0)]");
  EXPECT_EQ(session.row_text(3).substr(0, 9), "[ < DH >]");
  EXPECT_EQ(session.row_text(4).substr(0, 10), "[RAD.EXT.]");
  ASSERT_TRUE(session.box());
  EXPECT_EQ(session.box()->title, "Unhandled Error #4");
  session.answer(true);
}

}  // namespace
}  // namespace platform
