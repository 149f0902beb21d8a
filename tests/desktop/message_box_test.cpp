/*
 * Tests the box shown for an error or an alert. BoxView lays out title, text lines and buttons as
 * 8 x 16 glyph cells in pixels of its own, placed on the character grid near the screen's centre,
 * and turns keys and clicks into an answer. BoxHandOver passes a box from the program thread,
 * which asks and polls, to the main thread, which takes and answers it; an end request makes the
 * ask give no.
 */
#include "platform/desktop/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "platform/screens/glyphs.h"

namespace platform::desktop {
namespace {

// Reads the box's pixels back as text, one character per 8 x 16 cell.
std::vector<std::string> read_back(const BoxView& box) {
  // The loop runs downward and each assignment overwrites, so a glyph shared by two codes keeps
  // the lower code.
  std::map<Glyph, char> codes;
  for (int c = 126; c >= 32; --c) codes[glyphs_8x16()[c]] = static_cast<char>(c);
  std::vector<std::string> rows;
  const int w = box.width();
  for (int top = 0; top < box.height(); top += 16) {
    std::string row;
    for (int left = 0; left < w; left += 8) {
      // A cell's top-left pixel is taken as its background, and each pixel unlike it sets a bit,
      // the leftmost pixel in the top bit as in the glyph rows.
      const std::uint32_t background = box.pixels()[top * w + left];
      Glyph bits{};
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          if (box.pixels()[(top + y) * w + left + x] != background) bits[y] |= 0x80 >> x;
      const auto found = codes.find(bits);
      // A cell that matches no glyph reads as '?', so a wrong drawing shows in the compared rows.
      row += found == codes.end() ? '?' : found->second;
    }
    rows.push_back(row);
  }
  return rows;
}

const BoxContent kError{"Unhandled Error #5", "Line: 42 (in main module)\nIllegal function call\nContinue?",
                        true};

TEST(BoxView, ShowsTitleTextAndButtonsCentredOnTheGrid) {
  for (const int screen_height : {400, 480}) {
    const BoxView box(kError, screen_height);
    const auto rows = read_back(box);
    // The title sits on row 0 one cell in, the three text lines on rows 2 to 4 two cells in, and
    // the buttons on row 6.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].find("Unhandled Error #5"), 1u);
    EXPECT_EQ(rows[2].find("Line: 42 (in main module)"), 2u);
    EXPECT_EQ(rows[3].find("Illegal function call"), 2u);
    EXPECT_EQ(rows[4].find("Continue?"), 2u);
    EXPECT_NE(rows[6].find("Yes"), std::string::npos);
    EXPECT_GT(rows[6].find("No"), rows[6].find("Yes"));
    EXPECT_EQ(box.left() % 8, 0);
    EXPECT_EQ(box.top() % 16, 0);
    // A centred box gives twice its left edge plus its width equal to 640 within one cell; the top
    // is checked the same way against the screen height within one row.
    EXPECT_LE(std::abs(box.left() * 2 + box.width() - 640), 8);
    EXPECT_LE(std::abs(box.top() * 2 + box.height() - screen_height), 16);
  }
  // A box without a question has a single OK button, on row 4 because its text has one line.
  const auto ok = read_back(BoxView({"Alert", "Missing GL version", false}, 400));
  EXPECT_NE(ok[4].find("OK"), std::string::npos);
  EXPECT_EQ(ok[4].find("Yes"), std::string::npos);
}

TEST(BoxView, KeepsALongLineOnTheScreen) {
  // 200 characters at 8 pixels each are wider than the 640-pixel screen, so the box must be held
  // within it.
  const BoxView box({"T", std::string(200, 'x'), false}, 400);
  EXPECT_GE(box.left(), 0);
  EXPECT_LE(box.left() + box.width(), 640);
}

TEST(BoxView, KeysAnswer) {
  const BoxView yes_no(kError, 400), ok({"Alert", "text", false}, 400);
  struct Case {
    unsigned char key;
    BoxAnswer yes_no, ok;
  };
  // Enter is yes for both boxes; y and n answer only the question, o only the OK box, and Esc is
  // no for a question but nothing for OK.
  const Case cases[] = {
      {'y', BoxAnswer::yes, BoxAnswer::none},  {'Y', BoxAnswer::yes, BoxAnswer::none},
      {13, BoxAnswer::yes, BoxAnswer::yes},    {'n', BoxAnswer::no, BoxAnswer::none},
      {'N', BoxAnswer::no, BoxAnswer::none},   {27, BoxAnswer::no, BoxAnswer::none},
      {'o', BoxAnswer::none, BoxAnswer::yes},  {'O', BoxAnswer::none, BoxAnswer::yes},
      {'5', BoxAnswer::none, BoxAnswer::none}, {' ', BoxAnswer::none, BoxAnswer::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yes_no.key(c.key), c.yes_no) << int(c.key);
    EXPECT_EQ(ok.key(c.key), c.ok) << int(c.key);
  }
}

TEST(BoxView, ClicksOnTheButtonsAnswer) {
  const BoxView box(kError, 480);
  const auto rows = read_back(box);
  // The middle of button row 6, 16 pixels a row, and the middle of each button's first letter, 8
  // pixels a cell.
  const int y = box.top() + 6 * 16 + 8;
  const int yes_x = box.left() + static_cast<int>(rows[6].find("Yes")) * 8 + 4;
  const int no_x = box.left() + static_cast<int>(rows[6].find("No")) * 8 + 4;
  EXPECT_EQ(box.click(yes_x, y), BoxAnswer::yes);
  EXPECT_EQ(box.click(no_x, y), BoxAnswer::no);
  EXPECT_EQ(box.click(yes_x, y - 16), BoxAnswer::none) << "the row above the buttons";
  EXPECT_EQ(box.click(box.left() + 1, y), BoxAnswer::none) << "beside the buttons";
  EXPECT_EQ(box.click(0, 0), BoxAnswer::none) << "outside the box";
}

// The program thread asks; a stand-in for the main thread takes and answers.
class HandOver : public ::testing::Test {
 protected:
  // result starts opposite to the expected answer, so an ask that never assigned it fails the
  // comparison.
  bool ask_on_thread(bool answer, bool give_up) {
    std::atomic<bool> result{!answer}, returned{false};
    std::atomic<int> waits{0};
    std::thread program([&] {
      result = boxes.ask(
          kError, [&] { return end_requested.load(); },
          [&](int) {
            ++waits;
            std::this_thread::yield();
          });
      returned = true;
    });
    std::optional<BoxContent> taken;
    while (!(taken = boxes.take())) std::this_thread::yield();
    EXPECT_EQ(taken->title, kError.title);
    EXPECT_EQ(taken->text, kError.text);
    EXPECT_TRUE(boxes.still_asked());
    const int waited = waits.load();
    while (waits.load() < waited + 3 && !returned.load()) std::this_thread::yield();
    EXPECT_FALSE(returned.load()) << "returned before an answer";
    // With give_up only the end request can make ask return, and an answer given after that must
    // change nothing.
    if (give_up) {
      end_requested = true;
      program.join();
      EXPECT_FALSE(boxes.still_asked());
      boxes.answer(true);  // too late: ignored
    } else {
      boxes.answer(answer);
      program.join();
    }
    return result;
  }

  BoxHandOver boxes;
  std::atomic<bool> end_requested{false};
};

TEST_F(HandOver, TheMainThreadsAnswerReturnsToTheAsker) {
  EXPECT_TRUE(ask_on_thread(true, false));
  EXPECT_FALSE(ask_on_thread(false, false));
  EXPECT_TRUE(ask_on_thread(true, false)) << "a third box after two answers";
}

TEST_F(HandOver, AnEndRequestAnswersNo) {
  EXPECT_FALSE(ask_on_thread(true, true));
  end_requested = false;
  EXPECT_TRUE(ask_on_thread(true, false)) << "the next box is shown again";
}

// With the end already requested, ask gives no at once and take then finds no box.
TEST_F(HandOver, ABoxNotYetTakenIsWithdrawnOnAnEndRequest) {
  end_requested = true;
  EXPECT_FALSE(boxes.ask(
      kError, [&] { return end_requested.load(); }, [](int) {}));
  EXPECT_FALSE(boxes.take().has_value());
}

}  // namespace
}  // namespace platform::desktop
