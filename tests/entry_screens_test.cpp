// The entry screens: the mirror blank, the parameters with their checks, the
// zone-count suggestion, the proposed radii, the readings over the Couder
// mask, and the magnification rules.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/session_fixture.h"

namespace {

using app::ProgramState;
using platform::Runtime;
using testing_support::framed;
using testing_support::prompt;
using testing_support::StepSession;
using testing_support::trimmed;

// Runs the Couder picture's preparation before the parameter entry, so the entry screens are drawn
// over the same picture as in the program; the session then waits at the diameter prompt.
void parameters_only(Runtime& rt, ProgramState& s) {
  app::prepare_couder_picture(rt, s);
  app::enter_mirror_parameters(rt, s);
}

TEST(MirrorBlank, YellowDiameterThenDottedWithRays) {
  StepSession p(parameters_only);
  ASSERT_TRUE(p.session().wait_idle());
  auto px = [&](int x, int y) { return p.session().pixel(x, y); };
  // Before any diameter is accepted, row 249 from x 170 to 468 holds the solid colour 14 diameter.
  for (int x = 170; x <= 468; ++x) ASSERT_EQ(px(x, 249), 14) << x;
  EXPECT_EQ(px(469, 249), 15) << "the face's outline goes on to pixel 470";
  EXPECT_EQ(px(470, 249), 15);
  EXPECT_EQ(prompt(p.row(25)), "      Diametro specchio = mm. ?");
  p.type("200\r");
  // Once 200 is accepted the same span is dotted: odd x in colour 8 and even x in colour 0, so x
  // 171 reads 8 and x 170 reads 0.
  for (int x = 170; x <= 468; ++x) ASSERT_EQ(px(x, 249), x % 2 ? 8 : 0) << x;
  // The rays rise from just above the diameter's ends to the top edge.
  int ray = 0;
  // Counting colour 14 over the whole band of columns 160 to 479 above row 245 checks how many ray
  // pixels are set without depending on where each ray lies.
  for (int y = 0; y < 245; ++y)
    for (int x = 160; x < 480; ++x) ray += px(x, y) == 14;
  EXPECT_EQ(ray, 2 * 122) << "two dotted rays of 245 pixels (rows 244 to 0), every second one set";
  EXPECT_EQ(prompt(p.row(25)), "      Distanza focale = mm. ?");
}

TEST(Parameters, OutOfBoundsValuesBringTheirMessageOnRow27) {
  StepSession p(parameters_only);
  ASSERT_TRUE(p.session().wait_idle());
  const std::string diameter_message = "      ( Deve essere fra 50 e 1000 )";
  // Each of these is refused with the diameter's range message and the same prompt asked again:
  // 49.99 and 1000.01 fall just outside 50 to 1000, and an empty entry is refused as well.
  for (const char* bad : {"49.99", "1000.01", ""}) {
    p.type(std::string(bad) + "\r");
    EXPECT_EQ(trimmed(p.row(27)), diameter_message) << bad;
    EXPECT_EQ(prompt(p.row(25)), "      Diametro specchio = mm. ?");
  }
  // 1000 itself passes, so the upper bound is inclusive; the focal length then refuses 999 and an
  // empty entry with its own range of 1000 to 100000.
  p.type("1000\r");
  EXPECT_EQ(trimmed(p.row(27)), "") << "erased once a diameter passes";
  p.type("999\r");
  EXPECT_EQ(trimmed(p.row(27)), "      ( Deve essere fra  1000 e 100000 )");
  p.type("\r");
  EXPECT_EQ(trimmed(p.row(27)), "      ( Deve essere fra  1000 e 100000 )");
  p.type("1000\r");
  EXPECT_EQ(p.state().focal_length, 1000);
  // D = F = 1000: the suggestion 15.85 shows as 16 above "(Max. 10 zone)".
  EXPECT_EQ(framed(p.row(8)), "      Numero di zone consigliato");
  EXPECT_EQ(framed(p.row(10)), "      per specchio di 1000 mm.");
  EXPECT_EQ(framed(p.row(12)), "      aperto a f/ 1  =  16");
  EXPECT_EQ(framed(p.row(15)), "                        (Max. 10 zone)");
  EXPECT_EQ(framed(p.row(20)), "        (per accettare questo valore premere ENTER )");
  EXPECT_EQ(prompt(p.row(25)), "      Quante zone desidera ?");
  // Enter alone takes the suggestion, but capped: the screen shows 16 and the stored count is 10.
  p.type("\r");
  EXPECT_EQ(p.state().zone_count, 10);
  EXPECT_EQ(framed(p.row(5)), "         COEFFICIENTI DI DEFORMAZIONE");
  EXPECT_EQ(framed(p.row(12)), "         ELLISSE        -1 < b  <  0");
  EXPECT_EQ(prompt(p.row(25)), "      Coeff. di deformazione (b) ?");
  // An empty entry leaves the deformation coefficient at 0.
  p.type("\r");
  EXPECT_EQ(p.state().deformation_coefficient, 0);
}

// A case types a diameter and focal length, checks the focal ratio row, then answers the zone
// prompt with each entry in typed; the earlier entries are expected to leave the prompt asked
// again.
struct ZoneCountCase {
  float diameter, focal_length;
  std::string focal_ratio_row;
  std::vector<std::string> typed;  // the last one is taken
  float zone_count;
};

TEST(Parameters, ZoneCountScreenAndTypedCounts) {
  // Typed counts round half to even (2.5 gives 2, 3.5 gives 4, 8.5 gives 8, 9.5 gives 10) and 25
  // is capped at 10; 1.99 and -3 leave the prompt standing until 10.4 is taken as 10. An empty
  // entry takes the suggestion on row 12, e.g. 4 for 200 mm at f/5.
  const ZoneCountCase cases[] = {
      {200, 1000, "      aperto a f/ 5  =  4", {"2.5"}, 2},
      {200, 1000, "      aperto a f/ 5  =  4", {"3.5"}, 4},
      {200, 1000, "      aperto a f/ 5  =  4", {"8.5"}, 8},
      {200, 1000, "      aperto a f/ 5  =  4", {"9.5"}, 10},
      {200, 1000, "      aperto a f/ 5  =  4", {"25"}, 10},
      {200, 1000, "      aperto a f/ 5  =  4", {"1.99", "-3", "10.4"}, 10},
      {200, 1000, "      aperto a f/ 5  =  4", {""}, 4},
      {150, 1000, "      aperto a f/ 6.66  =  3", {""}, 3},
      {50, 5000, "      aperto a f/ 100  =  2", {""}, 2},
  };
  // Every case runs in a session of its own, starting again at the diameter prompt.
  for (const ZoneCountCase& c : cases) {
    StepSession p(parameters_only);
    ASSERT_TRUE(p.session().wait_idle());
    p.type(platform::number_to_text(c.diameter) + "\r" + platform::number_to_text(c.focal_length) + "\r");
    EXPECT_EQ(framed(p.row(12)), c.focal_ratio_row) << c.diameter << " " << c.focal_length;
    for (const std::string& t : c.typed) {
      EXPECT_EQ(prompt(p.row(25)), "      Quante zone desidera ?");
      p.type(t + "\r");
    }
    EXPECT_EQ(p.state().zone_count, c.zone_count) << c.typed.back();
  }
}

// proposals holds the expected proposed outer radius of each zone in mm; a 0 leaves that zone
// unchecked.
struct RadiiCase {
  float diameter;
  int zones;
  std::vector<int> proposals;
};

// The prompt row, 25 or 28 by the mode, is blanked in columns 1 to 79 and
// the cursor put at its column 1; column 80 and the rows around stay.
TEST(PromptLine, BlanksColumnsOneTo79OfItsRowAndLeavesColumn80) {
  struct Case {
    float mode;
    int row;
  };
  // Mode 0 clears row 25 and mode -1 row 28; rows 24 to 29 are first filled with x so any cell
  // touched outside the prompt row's columns 1 to 79 shows.
  for (const Case& c : {Case{0, 25}, Case{-1, 28}}) {
    SCOPED_TRACE(c.mode);
    StepSession p([&](Runtime& rt, ProgramState&) {
      rt.set_screen_mode(12);
      for (int r = 24; r <= 29; ++r) {
        rt.set_text_cursor(r, 1);
        rt.print_unchecked(std::string(80, 'x'), platform::kOpen);
      }
      app::clear_prompt_line(rt, c.mode);
      // The ? printed after clearing lands in column 1, showing where the cursor was left.
      rt.print_unchecked("?", platform::kOpen);
    });
    ASSERT_TRUE(p.session().wait_idle());
    const std::string full(80, 'x');
    for (int r = 24; r <= 29; ++r)
      EXPECT_EQ(p.row(r), r == c.row ? "?" + std::string(78, ' ') + "x" : full) << "row " << r;
  }
}

TEST(Radii, ProposalsAreListedAndTakenByEmptyEntries) {
  // The last proposal is half the diameter: 100 for 200 mm and 500 for 1000 mm; for 201 mm the
  // outer zone's 100.5 is shown and stored as 101. The 426.7 mm case checks only zone 4.
  const RadiiCase cases[] = {
      {200, 5, {38, 58, 74, 87, 100}},
      {1000, 10, {126, 190, 243, 289, 330, 368, 404, 437, 469, 500}},
      {426.7f, 7, {0, 0, 0, 153, 0, 0, 0}},
      {201, 3, {0, 0, 101}},
  };
  for (const RadiiCase& c : cases) {
    StepSession p([&](Runtime& rt, ProgramState& s) {
      rt.set_screen_mode(12);
      s.mirror_diameter = c.diameter;
      s.zone_count = static_cast<float>(c.zones);
      app::radii_screen(rt, s);
    });
    ASSERT_TRUE(p.session().wait_idle());
    EXPECT_EQ(framed(p.row(5)), "              Raggi esterni consigliati:");
    // Zone i is listed on row 7 + i, e.g. zone 1 on row 8 and zone 10 on row 17.
    for (int i = 1; i <= c.zones; ++i) {
      const std::string row = p.row(7 + i);
      if (c.proposals[i - 1] == 0) continue;
      char expected[80];
      std::snprintf(expected, sizeof expected, "              Zona %2d:  mm.%3d", i, c.proposals[i - 1]);
      EXPECT_EQ(framed(row), expected);
    }
    EXPECT_EQ(framed(p.row(20)),
              "    ( Per introdurre questi valori digitare " + std::to_string(c.zones) + " volte ENTER )");
    // Each Enter alone takes that zone's proposal and moves the prompt on to the next zone.
    for (int i = 1; i <= c.zones; ++i) {
      const std::string question = "      Raggio ext. zona  " + std::to_string(i) + " = mm. ?";
      EXPECT_EQ(prompt(p.row(25)), question);
      p.type("\r");
    }
    for (int i = 1; i <= c.zones; ++i) {
      if (c.proposals[i - 1] == 0) continue;
      EXPECT_EQ(app::zone_table(p.state(), i, app::outer_radius), c.proposals[i - 1])
          << c.diameter << " " << i;
    }
  }
}

TEST(Radii, TypedRadiiAreStoredAsTyped) {
  StepSession p([](Runtime& rt, ProgramState& s) {
    rt.set_screen_mode(12);
    s.mirror_diameter = 200;
    s.zone_count = 3;
    app::radii_screen(rt, s);
  });
  ASSERT_TRUE(p.session().wait_idle());
  // 37.25 keeps its fraction and -5 is stored although negative; only the 0 is replaced, by zone
  // 2's proposal.
  p.type("37.25\r0\r-5\r");
  EXPECT_EQ(app::zone_table(p.state(), 1, app::outer_radius), 37.25f);
  EXPECT_EQ(app::zone_table(p.state(), 2, app::outer_radius), 78) << "0 takes the proposal";
  EXPECT_EQ(app::zone_table(p.state(), 3, app::outer_radius), -5);
}

TEST(Readings, PromptBelowTheRevealedMask) {
  StepSession p([](Runtime& rt, ProgramState& s) {
    app::prepare_couder_picture(rt, s);
    rt.set_screen_mode(12);
    s.zone_count = 3;
    app::readings_screen(rt, s);
  });
  ASSERT_TRUE(p.session().wait_idle());
  auto& h = p.session();
  // Palette entries set for the mask, checked by their RGB values; entry 9 is also the colour of
  // the prompt text on row 25.
  EXPECT_EQ(h.palette(1), 0x080808u);
  EXPECT_EQ(h.palette(13), 0x492400u);
  EXPECT_EQ(h.palette(12), 0xCBCBCBu);
  EXPECT_EQ(h.palette(9), 0x969696u);
  EXPECT_EQ(h.pixel(320, 100), 12) << "upper half light grey";
  EXPECT_EQ(h.pixel(320, 300), 13) << "lower half brown";
  EXPECT_EQ(h.pixel(185, 215), 12) << "left outer window lit";
  EXPECT_EQ(h.pixel(455, 185), 0) << "right outer window black";
  EXPECT_EQ(h.pixel(240, 215), 0) << "left inner window black";
  int edge = 0;
  // The right outer window's edge is checked by count, more than 30 colour 8 pixels in a 17 by 50
  // block, rather than at exact positions.
  for (int y = 150; y < 200; ++y)
    for (int x = 455; x < 472; ++x) edge += h.pixel(x, y) == 8;
  EXPECT_GT(edge, 30) << "the right outer window's grey edge";
  EXPECT_EQ(prompt(p.row(25)), "      DRO1 zona  1 = mm. ?");
  EXPECT_EQ(h.cell(25, 7)->foreground, 9);
  // Enter alone stores 0 for zone 2, and a negative reading is kept as typed.
  p.type("0.5\r\r-1.25\r");
  EXPECT_EQ(app::zone_table(p.state(), 1, app::observed_reading), 0.5f);
  EXPECT_EQ(app::zone_table(p.state(), 2, app::observed_reading), 0);
  EXPECT_EQ(app::zone_table(p.state(), 3, app::observed_reading), -1.25f);
}

TEST(Magnification, EmptyFirstGivesOneLaterEmptyOrZeroKeeps) {
  StepSession p([](Runtime& rt, ProgramState& s) {
    rt.set_screen_mode(12);
    // Calling the prompt in an endless loop keeps asking, so each step's Enter is followed by a
    // fresh prompt and the stored scale can be read in between.
    for (;;) app::scale_prompt(rt, s);
  });
  ASSERT_TRUE(p.session().wait_idle());
  EXPECT_EQ(prompt(p.row(25)), " Aumento scala Y =");
  struct Step {
    const char* typed;
    float y_scale;
  };
  // The first empty entry gives 1; later an empty entry or 0 keeps the previous 2.5, and -1 is
  // taken as it stands.
  for (const Step& s : {Step{"", 1}, Step{"2.5", 2.5f}, Step{"", 2.5f}, Step{"0", 2.5f}, Step{"-1", -1}}) {
    p.type(std::string(s.typed) + "\r");
    EXPECT_EQ(p.state().y_scale, s.y_scale) << s.typed;
    EXPECT_EQ(prompt(p.row(25)), " Aumento scala Y =");
  }
}

TEST(Magnification, CalcoliInCorsoStandsOnThePromptRow) {
  StepSession p([](Runtime& rt, ProgramState& s) {
    rt.set_screen_mode(12);
    // With prompt_row_mode -1 the prompt stands on row 28, not 25.
    s.prompt_row_mode = -1;
    app::scale_prompt(rt, s);
  });
  ASSERT_TRUE(p.session().wait_idle());
  EXPECT_EQ(prompt(p.row(28)), " Aumento scala Y =");
  // After Enter the prompt row is overwritten with the busy message in colour 14.
  p.type("\r");
  EXPECT_EQ(prompt(p.row(28)), "Calcoli in corso...");
  EXPECT_EQ(p.session().cell(28, 1)->foreground, 14);
}

}  // namespace
