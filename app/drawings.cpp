// The two pictures of the entry screens: the mirror blank in perspective and
// the Couder zone mask, drawn once with its colours hidden and saved.
#include <cmath>
#include <numbers>

#include "app/steps.h"
#include "platform/values/numbers.h"

namespace app {
namespace {

using platform::ArcOptions;
using platform::LineShape;
using platform::LineStyle;
using platform::Point;

constexpr std::int64_t kCouderBytes = std::int64_t{kCouderWords} * 4;

// Checkerboards of one attribute and 0: 7 (light grey) for the blank's side,
// 8 (dark grey) for its face.
constexpr std::string_view kSideTile{"\x55\x55\x55\x00\xAA\xAA\xAA\x00", 8};
constexpr std::string_view kFaceTile{"\x00\x00\x00\xAA\x00\x00\x00\x55", 8};

// The single-precision angle nearest to a whole turn.
constexpr float kWholeTurn = static_cast<float>(2 * std::numbers::pi);

void set_mirror_window(Runtime& rt) { rt.set_world_window(0, 430, 640, -50, true); }

}  // namespace

void prepare_couder_picture(Runtime& rt, ProgramState& s) {
  s.side_tile = kSideTile;
  rt.set_screen_mode(kGraphicsScreen);
  // Every attribute the drawing uses is black while it is drawn.
  rt.set_palette_entry(15, 0);
  rt.set_palette_entry(13, 0);
  // Twelve vertical stripes across the central zone, one attribute each: once
  // revealed, a ramp of greys in the left part of the sloping band, where no
  // fill reaches them.
  for (float k = 1; k <= 12; ++k) {
    rt.set_palette_entry(platform::round_to_integer(k), 0);
    rt.draw_line({267 + 4 * k, 150}, {271 + 4 * k, 250},
                 LineStyle{.colour = platform::round_to_integer(k), .shape = LineShape::filled_box});
  }
  // The mask's outline, a circle that fills the captured square; its short
  // grey arc is no border to the fills, so the right outer window stays open.
  rt.draw_ellipse_arc({320, 200}, 150, ArcOptions{.colour = 8, .start = 0.0f, .end = 0.34f});
  rt.draw_ellipse_arc({320, 200}, 150, ArcOptions{.start = 0.34f, .end = 0.0f});
  // The zone boundaries at radii 130, 100 and 60, one arc on the left and one
  // on the right for each.
  rt.draw_ellipse_arc({320, 200}, 130, ArcOptions{.start = 2.75f, .end = 3.53f});
  rt.draw_ellipse_arc({320, 200}, 130, ArcOptions{.start = 5.89f, .end = 0.39f});
  rt.draw_ellipse_arc({320, 200}, 100, ArcOptions{.start = 2.62f, .end = 3.66f});
  rt.draw_ellipse_arc({320, 200}, 100, ArcOptions{.start = 5.76f, .end = 0.52f});
  rt.draw_ellipse_arc({320, 200}, 60, ArcOptions{.start = 2.17f, .end = 4.1f});
  rt.draw_ellipse_arc({320, 200}, 60, ArcOptions{.start = 5.29f, .end = 0.94f});
  // The straight edges of the windows, at y = 150, 200 and 250: on the left
  // the outer window below the middle, the middle one above it, the inner one
  // below; on the right the other way round.
  rt.draw_line({180, 250}, {200, 250});
  rt.draw_line({460, 150}, {440, 150});
  rt.draw_line({200, 150}, {233, 150});
  rt.draw_line({440, 250}, {407, 250});
  rt.draw_line({233, 250}, {287, 250});
  rt.draw_line({407, 150}, {353, 150});
  rt.draw_line({170, 200}, {260, 200});
  rt.draw_line({470, 200}, {380, 200});
  // The sloping band across the central zone.
  rt.draw_line({260, 200}, {353, 250});
  rt.draw_line({287, 150}, {380, 200});
  // The mask above and below the middle, then the windows: the left outer
  // one lit, the middle ones shaded; the fill at (400, 190) runs through the
  // open right inner window and lights the whole upper half.
  rt.flood_fill({320, 100}, 13, 15);
  rt.flood_fill({320, 300}, 13, 15);
  rt.flood_fill({180, 210}, 12, 15);
  rt.flood_fill({210, 190}, 6, 15);
  rt.flood_fill({400, 190}, 12, 15);
  rt.flood_fill({420, 210}, 6, 15);
  // The band's right part, lit: a vertical stroke stops the fill at the
  // middle and is then drawn over in the fill's colour.
  rt.draw_line({320, 233}, {320, 168});
  rt.flood_fill({370, 210}, 12, 15);
  rt.draw_line({320, 233}, {320, 168}, LineStyle{.colour = 12});
  // The square the disc just fills, 301 by 301 pixels.
  rt.capture_rectangle({170, 50}, {470, 350}, platform::buffer_span(s.couder_picture.data(), kCouderBytes));
  rt.set_screen_mode(kTextScreen);
}

void draw_mirror_blank(Runtime& rt, ProgramState& s) {
  rt.set_screen_mode(kGraphicsScreen);
  rt.clear_screen();
  rt.set_text_colors(15);
  set_mirror_window(rt);
  // The upper face, its lower rim 30 units further down, and the two side
  // edges that join them.
  rt.draw_ellipse_arc({320, 200}, 150, ArcOptions{.aspect = 0.5f});
  rt.draw_ellipse_arc({320, 230}, 150, ArcOptions{.start = 3.141f, .end = kWholeTurn, .aspect = 0.5f});
  rt.draw_line({169, 200}, {169, 230});
  rt.draw_line({470, 200}, {470, 230});
  // The side light grey and the face dark grey, both in checkerboards.
  rt.flood_fill_tiled({320, 280}, s.side_tile, 15);
  rt.flood_fill_tiled({320, 200}, kFaceTile, 15);
  // The diameter across the face, in yellow.
  rt.draw_line({170, 200}, {469, 200}, LineStyle{.colour = 14});
  rt.set_text_colors(7);
}

void show_couder_picture(Runtime& rt, ProgramState& s) {
  set_mirror_window(rt);
  rt.set_palette_entry(1, 131586);  // 2, 2, 2 of 63
  rt.set_palette_entry(13, 2322);   // red 18, green 9: dark brown
  // Attributes 2 to 12 in steps of grey.
  for (float g = 1; g <= 6; g += 0.5f) {
    const double v = platform::floor_double(8.4 * static_cast<double>(g));
    rt.set_palette_entry(platform::round_to_integer(2 * g),
                         platform::round_to_integer(v + 256 * v + 65536 * v));
  }
  // The saved mask, on the cleared screen, at pixels (170, 50) to (470, 350).
  rt.draw_captured({170, 0}, platform::buffer_span(s.couder_picture.data(), kCouderBytes));
  rt.set_text_colors(9);
}

}  // namespace app
