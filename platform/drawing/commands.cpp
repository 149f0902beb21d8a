// Turtle command texts: a pen walks the screen in pixel units, from the
// graphics cursor, drawing the segments between where it stands and where
// each command sends it.
//
// The pen's position is kept in double precision and only rounded to pixels
// (a half to the even one) for each segment it draws, so a long walk of
// fractional steps does not drift. Letters read in either case; blanks, tabs
// and semicolons between commands are passed over.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/drawing/graphics.h"
#include "platform/drawing/pixels.h"

namespace platform::graphics {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a command text from left to right.
class CommandReader {
 public:
  explicit CommandReader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  char next() { return text_[pos_++]; }
  void skip_blanks() {
    while (!done() && is_blank(text_[pos_])) ++pos_;
  }
  bool take(char c) {
    if (done() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // The number after a command letter: blanks and tabs inside it skipped, an
  // optional sign, digits with at most one point. A sign or point without a
  // digit makes it malformed.
  struct Number {
    bool present = false;
    bool malformed = false;
    bool sign = false;
    double value = 0;
  };
  Number number() {
    Number n;
    std::string chars;
    skip_blanks();
    if (!done() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      n.sign = true;
      if (text_[pos_] == '-') chars += '-';
      ++pos_;
    }
    bool digit = false, point = false, whole_part = false;
    while (!done()) {
      const char c = text_[pos_];
      if (is_blank(c)) {
        ++pos_;
      } else if (is_digit(c)) {
        if (!point && c != '0') whole_part = true;
        digit = true;
        chars += c;
        ++pos_;
      } else if (c == '.' && !point) {
        point = true;
        chars += c;
        ++pos_;
      } else {
        break;
      }
    }
    if (!digit) {
      n.malformed = n.sign || point;
      return n;
    }
    n.present = true;
    const auto result = std::from_chars(chars.data(), chars.data() + chars.size(), n.value);
    if (result.ec == std::errc::result_out_of_range) {
      // Too many digits for a double: too large when it has a whole part,
      // else too small.
      const double magnitude = whole_part ? HUGE_VAL : 0.0;
      n.value = chars[0] == '-' ? -magnitude : magnitude;
    }
    return n;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// 1. Start the pen at the graphics cursor's pixel position (before rounding)
//    and in the drawing colour.
// 2. Read the next letter; pass over blanks, tabs and semicolons.
// 3. B and N are prefixes: B makes the next move not draw, N brings the pen
//    back to where it was after the next move. Each lasts one move.
// 4. C sets the colour (and the drawing colour) to its whole number, modulo
//    16. It needs a number that is finite and whole.
// 5. M x,y moves to (x, y), or by (x, y) when x has a sign. Both numbers and
//    the comma are needed.
// 6. U, D, L, R, E, F, G, H move by their number (1 when it is left out)
//    along their direction: up, down, left, right and the four diagonals.
// 7. A move draws the segment from the pen to its end unless B came before,
//    and only when both ends round to 32-bit pixels; then the pen stays or
//    moves (N) and the prefixes are cleared.
// 8. Any other letter or a malformed number raises kIllegalFunctionCall and stops the
//    text there: what was drawn stays, and so does a colour that C set, but
//    the graphics cursor does not move.
// 9. At the end of the text the graphics cursor takes the pen's position,
//    mapped back to user coordinates.
void draw_commands(Screen& screen, std::string_view commands) {
  if (!require_graphics(screen)) return;
  GraphicsState& g = screen.graphics_state();
  Changes out(screen.picture());
  CommandReader in(commands);
  double pen_x = g.pixel_x(g.cursor_x);
  double pen_y = g.pixel_y(g.cursor_y);
  int colour = low_bits(g.drawing_colour);
  bool no_draw = false, come_back = false;

  const auto fail = [] { raise_runtime_error(kIllegalFunctionCall); };
  const auto move_to = [&](double x, double y) {
    if (!no_draw) {
      const auto x0 = round_even_32(pen_x), y0 = round_even_32(pen_y);
      const auto x1 = round_even_32(x), y1 = round_even_32(y);
      if (x0 && y0 && x1 && y1) draw_segment(out, *x0, *y0, *x1, *y1, colour, 0xFFFF);
    }
    if (!come_back) {
      pen_x = x;
      pen_y = y;
    }
    no_draw = come_back = false;
  };

  while (!in.done()) {
    const char letter = in.next();
    if (is_blank(letter) || letter == ';') continue;
    int step_x = 0, step_y = 0;
    switch (letter) {
      case 'B':
      case 'b':
        no_draw = true;
        continue;
      case 'N':
      case 'n':
        come_back = true;
        continue;
      case 'C':
      case 'c': {
        const auto n = in.number();
        if (!n.present || !std::isfinite(n.value) || n.value != std::floor(n.value)) return fail();
        double low = std::fmod(n.value, 16.0);
        if (low < 0) low += 16;
        colour = static_cast<int>(low);
        g.drawing_colour = colour;
        continue;
      }
      case 'M':
      case 'm': {
        const auto x = in.number();
        if (!x.present || !in.take(',')) return fail();
        const auto y = in.number();
        if (!y.present) return fail();
        if (x.sign) {
          move_to(pen_x + x.value, pen_y + y.value);
        } else {
          move_to(x.value, y.value);
        }
        continue;
      }
      case 'U':
      case 'u':
        step_y = -1;
        break;
      case 'D':
      case 'd':
        step_y = 1;
        break;
      case 'L':
      case 'l':
        step_x = -1;
        break;
      case 'R':
      case 'r':
        step_x = 1;
        break;
      case 'E':
      case 'e':
        step_x = 1, step_y = -1;
        break;
      case 'F':
      case 'f':
        step_x = 1, step_y = 1;
        break;
      case 'G':
      case 'g':
        step_x = -1, step_y = 1;
        break;
      case 'H':
      case 'h':
        step_x = -1, step_y = -1;
        break;
      default:
        return fail();
    }
    const auto n = in.number();
    if (n.malformed) return fail();
    const double units = n.present ? n.value : 1.0;
    move_to(pen_x + step_x * units, pen_y + step_y * units);
  }
  g.cursor_x = g.user_x(static_cast<float>(pen_x));
  g.cursor_y = g.user_y(static_cast<float>(pen_y));
}

}  // namespace platform::graphics
