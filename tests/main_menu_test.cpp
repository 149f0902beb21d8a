// The main menu as the user sees and hears it on the graphics screen: the
// choices, the general data of the worked example, the wrong keys with their
// message and tone, wide values, and the centred texts.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/steps.h"
#include "platform/headless/session.h"
#include "tests/fixture.h"
#include "tests/session_fixture.h"

namespace app {
namespace {

using platform::HeadlessSession;
using platform::Key;
using platform::Runtime;

using testing_support::Adjust;
using testing_support::answer_every_box;
using testing_support::kInf;
using testing_support::run_step;
using testing_support::same_frames;
using testing_support::text_at;
using testing_support::tones;
using testing_support::worked_example;

// A row of the general data: the frame's sides cross columns 13 and 67.
std::string general_data_row(const std::string& line) {
  // Builds the expected 80-column row: the line starts at column 21, and columns 13 and 67 read
  // '?' where the frame's sides cross the row.
  std::string row = std::string(20, ' ') + line;
  row.resize(80, ' ');
  row[12] = row[66] = '?';
  return row;
}

// Runs run_main_menu once on the worked example's state in a headless session; choice is atomic
// because the program thread writes it and the test thread reads it after wait_ended.
struct MenuRun {
  ProgramState state = worked_example();
  std::atomic<float> choice{0};
  std::unique_ptr<HeadlessSession> session;

  explicit MenuRun(Adjust adjust = {}) {
    session = run_step(
        state, [this](Runtime& rt, ProgramState& s) { choice = run_main_menu(rt, s); }, adjust);
  }
};

TEST(MainMenu, ShowsTheChoicesAndTheGeneralDataOfTheWorkedExample) {
  MenuRun menu;
  HeadlessSession& session = *menu.session;
  ASSERT_TRUE(session.wait_idle());
  // The worked example opens no box before the menu waits.
  ASSERT_FALSE(session.box());

  struct Line {
    int row, column;
    std::string text;
    int colour;
  };
  const Line lines[] = {
      {3, 34, "Men\x97 Principale", 11},
      {5, 30, "1 - Risultati numerici", 10},
      {6, 30, "2 - Grafico", 10},
      {7, 30, "3 - Nuova lettura dati", 10},
      {8, 30, "4 - Parametri iniziali", 10},
      {9, 30, "5 - Esci", 10},
      {13, 25, "(Digitare numero corrispondente)", 11},
      {19, 33, "DATI GENERALI", 14},
  };
  // Each line is checked for its text, its colour, and a blank cell just before it, which pins the
  // column where the text starts.
  for (const Line& line : lines) {
    EXPECT_EQ(text_at(session, line.row, line.column, static_cast<int>(line.text.size())), line.text)
        << "row " << line.row;
    EXPECT_EQ(session.cell(line.row, line.column)->foreground, line.colour) << "row " << line.row;
    EXPECT_EQ(text_at(session, line.row, line.column - 1, 1), " ") << "row " << line.row;
  }
  const std::string data[] = {
      " Diametro dello specchio ....   200", " Distanza focale ............  1200",
      " Raggio di curvatura ........  2400", " Relazione focale ...........   f/6",
      " Coefficiente deformazione ..    -1", " Numero di zone .............     4",
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(session.row_text(21 + i), general_data_row(data[i])) << "row " << 21 + i;
    // The data's text is colour 7, set apart from its yellow heading in colour 14.
    EXPECT_EQ(session.cell(21 + i, 22)->foreground, 7);
  }
  EXPECT_EQ(session.row_text(17), std::string(80, ' ')) << "no message before a wrong key";

  // The two light-green frames, in pixels.
  for (const auto& [x, y] : {std::pair{100, 10},
                             {530, 10},
                             {530, 180},
                             {100, 180},
                             {315, 10},
                             {100, 95},
                             {100, 275},
                             {530, 445},
                             {315, 445},
                             {530, 360}}) {
    // Corners and side midpoints of the two frames, both between x 100 and 530, one spanning y 10
    // to 180 and the other 275 to 445.
    EXPECT_EQ(session.pixel(x, y), 10) << x << "," << y;
  }
  // The pixels just left of the top frame's corner and just right of the lower frame's corner stay
  // colour 0, so the frames end exactly there.
  EXPECT_EQ(session.pixel(99, 10), 0);
  EXPECT_EQ(session.pixel(531, 445), 0);

  session.type("2");
  ASSERT_TRUE(session.wait_ended());
  // A right key ends the step with its number and queues no tone.
  EXPECT_EQ(menu.choice.load(), 2.0f);
  EXPECT_TRUE(session.take_tones().empty());
}

TEST(MainMenu, EachRightKeyReturnsItsNumberAtOnce) {
  for (const char key : std::string("12345")) {
    MenuRun menu;
    ASSERT_TRUE(menu.session->wait_idle());
    menu.session->type(std::string(1, key));
    ASSERT_TRUE(menu.session->wait_ended());
    EXPECT_EQ(menu.choice.load(), static_cast<float>(key - '0'));
    EXPECT_EQ(menu.session->row_text(17), std::string(80, ' '));
    EXPECT_TRUE(menu.session->take_tones().empty());
  }
}

// Wrong keys include digits outside 1 to 5, letters, blank, Enter (13), Escape (27) and extended
// keys with character 0; each must leave the menu waiting with the 42-character message on row 17
// in colour 12 and exactly one 500 Hz, 4-tick tone, after which a 4 is still accepted.
TEST(MainMenu, EveryWrongKeyShowsTheMessageAndQueuesOneTone) {
  const Key wrong_keys[] = {{'0', 0},
                            {'6', 0},
                            {'7', 0},
                            {'8', 0},
                            {'9', 0},
                            {'a', 0},
                            {'Z', 0},
                            {' ', 0},
                            {13, 0},
                            {27, 0},
                            {0, platform::scan::kUp},
                            {0, platform::scan::kLeft},
                            {0, platform::scan::kF1}};
  const std::string message = "(Deve essere un numero compreso fra 1 e 5)";
  for (const Key key : wrong_keys) {
    MenuRun menu;
    HeadlessSession& session = *menu.session;
    ASSERT_TRUE(session.wait_idle());
    session.press(key);
    ASSERT_TRUE(session.wait_idle());
    EXPECT_FALSE(session.ended());
    EXPECT_EQ(text_at(session, 17, 20, 42), message) << int(key.character) << "/" << int(key.scan_code);
    EXPECT_EQ(session.cell(17, 20)->foreground, 12);
    EXPECT_TRUE(same_frames(session.take_tones(), tones({{500, 4}})));
    session.type("4");
    ASSERT_TRUE(session.wait_ended());
    EXPECT_EQ(menu.choice.load(), 4.0f);
  }
}

TEST(MainMenu, WrongKeysInARowQueueOneToneEach) {
  MenuRun menu;
  HeadlessSession& session = *menu.session;
  ASSERT_TRUE(session.wait_idle());
  session.type("09x");
  session.press(Key{0, platform::scan::kDown});
  ASSERT_TRUE(session.wait_idle());
  // Four wrong keys give four separate tones queued back to back rather than one, while row 17
  // still shows the single message.
  EXPECT_TRUE(same_frames(session.take_tones(), tones({{500, 4}, {500, 4}, {500, 4}, {500, 4}})));
  EXPECT_EQ(text_at(session, 17, 20, 42), "(Deve essere un numero compreso fra 1 e 5)");
  session.type("5");
  ASSERT_TRUE(session.wait_ended());
  EXPECT_EQ(menu.choice.load(), 5.0f);
}

TEST(MainMenu, FocalRatioAndWideValues) {
  struct Case {
    float diameter, focal_length;
    std::string ratio_line, radius_line;
  };
  // The ratio is focal length over diameter with at most one decimal: 1250/200 = 6.25 shows f/6.3,
  // and 1234/100 = 12.34 shows f/12.3, one column wider; a radius of 100000 overflows five digits
  // and is shown with a leading %.
  const Case cases[] = {
      {200, 1000, " Relazione focale ...........   f/5", " Raggio di curvatura ........  2000"},
      {200, 1250, " Relazione focale ........... f/6.3", " Raggio di curvatura ........  2500"},
      {100, 1234, " Relazione focale ........... f/12.3", " Raggio di curvatura ........  2468"},
      {1000, 50000, " Relazione focale ...........  f/50", " Raggio di curvatura ........ %100000"},
  };
  for (const Case& c : cases) {
    MenuRun menu([&c](ProgramState& s) {
      s.mirror_diameter = c.diameter;
      s.focal_length = c.focal_length;
      // The radius is set to twice the focal length, matching the worked example's 1200 and 2400,
      // since each field is set on its own here.
      s.curvature_radius = c.focal_length + c.focal_length;
    });
    ASSERT_TRUE(menu.session->wait_idle());
    EXPECT_EQ(menu.session->row_text(24), general_data_row(c.ratio_line));
    EXPECT_EQ(menu.session->row_text(23), general_data_row(c.radius_line));
    menu.session->type("1");
    ASSERT_TRUE(menu.session->wait_ended());
  }
}

TEST(MainMenu, InfiniteCoefficientLeavesItsLineEmptyAfterTheErrorBox) {
  // An infinite coefficient brings one error box, which answer_every_box closes; the coefficient
  // line then prints nothing, so the zones line moves up to row 25 and row 26 holds only the
  // frame's sides.
  MenuRun menu([](ProgramState& s) { s.deformation_coefficient = -kInf; });
  HeadlessSession& session = *menu.session;
  EXPECT_EQ(answer_every_box(session), 1);
  EXPECT_EQ(session.row_text(24), general_data_row(" Relazione focale ...........   f/6"));
  EXPECT_EQ(session.row_text(25), general_data_row(" Numero di zone .............     4"));
  EXPECT_EQ(session.row_text(26), general_data_row(""));
  session.type("3");
  ASSERT_TRUE(session.wait_ended());
  EXPECT_EQ(menu.choice.load(), 3.0f);
}

TEST(MainMenu, PrintCenteredRoundsTheHalfLengthToEven) {
  struct Case {
    std::string text;
    int column;
  };
  // Each text's expected start column; the 42 y's span the same columns as the wrong-key message,
  // which starts at column 20.
  const Case cases[] = {
      {"abc", 40}, {"abcd", 39}, {"abcde", 38}, {std::string(15, 'x'), 34}, {std::string(42, 'y'), 20}};
  for (const Case& c : cases) {
    HeadlessSession session([&c](Runtime& rt) {
      rt.set_screen_mode(12);
      print_centered(rt, 4.5f, c.text);  // row 4.5 rounds to 4
      rt.print({"|"}, platform::kOpen);
      // Polling forever keeps the program at key polls so the session can find it idle.
      for (;;) rt.poll_key();
    });
    ASSERT_TRUE(session.wait_idle());
    // A blank before the text and the bar printed right after it pin both ends of the centred
    // text.
    EXPECT_EQ(text_at(session, 4, c.column - 1, static_cast<int>(c.text.size()) + 2), " " + c.text + "|")
        << c.text;
  }
}

}  // namespace
}  // namespace app
