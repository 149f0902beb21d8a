// The program's flow as its user meets it: the title page, the order of the
// steps, the key dropped after a reduction, and the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scripted_keys.h"
#include "tests/session_fixture.h"

namespace {

using testing_support::ProgramSession;
using testing_support::prompt;
using testing_support::trimmed;
using testing_support::type_worked_example;

struct TitleRow {
  int row;
  int colour;
  std::string text;
};

TEST(TitlePage, StandsRowByRowInItsColours) {
  ProgramSession p;
  ASSERT_TRUE(p.session().wait_idle());
  EXPECT_EQ(p.session().mode(), platform::ScreenMode::text);
  const TitleRow rows[] = {
      {3, 10, "     P R O G R A M M A"},
      {5, 7,
       "     per il controllo, in fase di \xAE"
       "figuring\xAF o a lavoro ultimato,"},
      {6, 7, "     di specchi concavi obiettivi,"},
      {7, 7, "     sferici, ellittici, parabolici e iperbolici,"},
      {8, 7, "     secondo il metodo di Foucault."},
      {10, 7, "     Questo programma deve essere usato con apparecchi di Foucault"},
      {11, 7, "     con \xAEstella\xAF solidale alla lamina di taglio"},
      {12, 7, "     e schermi di Couder fino a 10 zone."},
      {14, 7, "     Esso indica la precisione dello specchio per Lambda=5600 \x8F,"},
      {15, 7, "     sia sul vetro che sul fronte d'onda."},
      {17, 7, "     Il valore minimo sul vetro deve essere Lambda/8,"},
      {18, 7, "     corrispondente a Lambda/4 sul fronte d'onda."},
  };
  for (const TitleRow& r : rows) {
    EXPECT_EQ(trimmed(p.row(r.row)), r.text) << "row " << r.row;
    EXPECT_EQ(p.session().cell(r.row, 6)->foreground, r.colour) << "row " << r.row;
  }
  for (const int blank : {1, 2, 4, 9, 13, 16, 19, 20, 23, 24, 25})
    EXPECT_EQ(trimmed(p.row(blank)), "") << blank;
  // The credit lines: yellow, from columns 13 and 18.
  EXPECT_EQ(p.row(21).substr(0, 12), std::string(12, ' '));
  EXPECT_NE(p.row(21)[12], ' ');
  EXPECT_EQ(p.session().cell(21, 13)->foreground, 14);
  EXPECT_EQ(p.row(22).substr(0, 17), std::string(17, ' '));
  EXPECT_NE(p.row(22)[17], ' ');
  EXPECT_EQ(p.session().cell(22, 18)->foreground, 14);
}

TEST(TitlePage, AnyKeyLeavesItForTheDiameterQuestion) {
  for (const platform::Key key : {platform::Key{'x', 0}, platform::Key{0, platform::scan::kF1}}) {
    ProgramSession p;
    ASSERT_TRUE(p.session().wait_idle());
    p.session().press(key);
    ASSERT_TRUE(p.session().wait_idle());
    EXPECT_EQ(p.session().mode(), platform::ScreenMode::graphics);
    EXPECT_EQ(prompt(p.row(25)), "      Diametro specchio = mm. ?");
  }
}

TEST(TitlePage, AKeyTypedWhilePrintingLeavesAtOnceAndGoesNoFurther) {
  ProgramSession p;
  p.session().type("7");  // typed at once, while the title page is printed
  ASSERT_TRUE(p.session().wait_idle());
  EXPECT_EQ(prompt(p.row(25)), "      Diametro specchio = mm. ?") << "the 7 did not reach the question";
}

TEST(Flow, FirstPassReachesTheMenuAndAKeyTypedDuringTheComputationIsDropped) {
  // Enter ends the magnification and the keys after it are typed ahead. A
  // wrong key at the menu brings the message on row 17 and a tone: the first
  // key typed ahead is dropped after the reduction and brings neither; a
  // second one selects at once.
  struct Case {
    std::string ahead;
    bool menu_waits;
  };
  for (const Case& c : {Case{"9", true}, Case{"91", false}}) {
    SCOPED_TRACE(c.ahead);
    ProgramSession p;
    type_worked_example(p);
    ASSERT_TRUE(prompt(p.row(25)).ends_with("Aumento scala Y ="));
    p.session().take_tones();
    // The program is held at its next statement while the keys go into the
    // ring, so that all of them wait there before the computation, however
    // the threads happen to run; the key that ends the hold goes no further.
    platform::Runtime& rt = p.session().runtime();
    rt.request_pause();
    for (const char key : "\r" + c.ahead)
      ASSERT_TRUE(rt.keys().push(platform::Key{static_cast<std::uint8_t>(key), 0}));
    p.type("p");
    EXPECT_TRUE(p.session().take_tones().empty()) << "no wrong-key tone";
    if (c.menu_waits) {
      EXPECT_EQ(p.row(3).substr(33, 15), "Men\x97 Principale");
      EXPECT_EQ(trimmed(p.row(17)), "") << "no wrong-key message";
      p.type("1");
    }
    EXPECT_NE(p.row(2).find("RAD.EXT."), std::string::npos) << "choice 1 shows the table";
    // A digit typed right after the key that leaves the table reaches the menu.
    p.type("x5");
    EXPECT_EQ(p.row(30).substr(0, 25), "Press any key to continue");
    p.type("k");
    EXPECT_TRUE(p.session().wait_ended());
  }
}

TEST(Flow, TheReductionsResultsReachTheMenu) {
  ProgramSession p;
  type_worked_example(p);
  p.answer("");
  // Inside the menu's frames, whose sides run through columns 13 and 67.
  EXPECT_EQ(p.row(3).substr(33, 15), "Men\x97 Principale");
  EXPECT_EQ(p.row(21).substr(20, 35), " Diametro dello specchio ....   200");
  EXPECT_EQ(p.row(23).substr(20, 35), " Raggio di curvatura ........  2400");
  EXPECT_EQ(p.row(24).substr(20, 35), " Relazione focale ...........   f/6");
  EXPECT_EQ(p.row(26).substr(20, 35), " Numero di zone .............     4");
}

TEST(Flow, TheCoefficientLineShowsTheSignOfATypedZero) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"-0.0", " -0"}, Case{"-.0", " -0"}, Case{"-0", "  0"}, Case{"0.0", "  0"}}) {
    SCOPED_TRACE(c.typed);
    ProgramSession p;
    ASSERT_TRUE(p.session().wait_idle());
    p.type(" ");
    std::vector<std::string> answers = testing_support::kWorkedExampleAnswers;
    answers[3] = c.typed;  // b
    for (const std::string& answer : answers) p.answer(answer);
    p.answer("");
    EXPECT_EQ(p.row(25).substr(20, 35), std::string(" Coefficiente deformazione ..   ") + c.shown);
  }
}

TEST(Flow, AfterAGraphChoiceThreeAsksOnRow28AndChoiceFourOnRow25) {
  ProgramSession p;
  type_worked_example(p);
  p.answer("");
  p.type("2");  // the graph
  p.type(" ");  // leaves it for the magnification on row 28
  EXPECT_TRUE(prompt(p.row(28)).ends_with("Aumento scala Y ="));
  p.answer("");  // reduce again, then the menu
  p.type("3");   // new readings
  EXPECT_EQ(prompt(p.row(28)), "      DRO1 zona  1 = mm. ?");
  for (int i = 0; i < 4; ++i) p.answer("");
  EXPECT_TRUE(prompt(p.row(28)).ends_with("Aumento scala Y ="));
  p.answer("");
  p.type("4");  // new parameters: questions back on row 25
  EXPECT_EQ(prompt(p.row(25)), "      Diametro specchio = mm. ?");
}

TEST(Flow, EndRequestWhileAQuestionWaitsEndsTheProgram) {
  ProgramSession p;
  ASSERT_TRUE(p.session().wait_idle());
  p.type(" ");
  p.session().runtime().request_end();
  EXPECT_TRUE(p.session().wait_ended());
}

// Where the program rests when no key waits: at its own key waits until a key
// comes, in an entry and at the end message for their polls, and briefly
// only at the key drop after each reduction.
TEST(Flow, EveryWaitRestsUntilAKeyAndOnlyTheKeyDropPollsBriefly) {
  auto keys = std::make_unique<testing_support::ScriptedKeys>(1);
  keys->add(" 200\r1200\r4\r-1\r44\r66\r84\r100\r0\r.37\r.75\r1.16\r1\r");
  keys->add("1 2 \r5k");  // table, graph, magnification, end
  keys->runtime.run_program(app::main_flow);
  const auto count = [&](int ms) { return std::ranges::count(keys->sleeps, ms); };
  EXPECT_EQ(count(platform::rest_ms::kPollKey), 2) << "the two key drops";
  EXPECT_EQ(count(platform::rest_ms::kUntilNews), 4) << "title page, table, menu, graph";
  EXPECT_EQ(count(platform::rest_ms::kEndMessage), 1);
  EXPECT_EQ(count(platform::rest_ms::kEntry) + count(platform::rest_ms::kPollKey) +
                count(platform::rest_ms::kUntilNews) + count(platform::rest_ms::kEndMessage),
            static_cast<std::ptrdiff_t>(keys->sleeps.size()))
      << "no other rest or sleep";
  EXPECT_TRUE(keys->script.empty());
}

}  // namespace
