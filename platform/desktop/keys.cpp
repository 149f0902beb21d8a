/*
 * Turns freeglut's key callbacks into outcomes: keys with a character pass their character
 * through, keys without one become a scan code, and Alt+Enter and Alt+F4 become actions the layer
 * handles itself.
 */
#include "platform/desktop/keys.h"

#include <GL/freeglut.h>

namespace platform::desktop {

KeyOutcome character_key(unsigned char character, bool alt, bool ctrl) {
  // Alt+Enter (13) toggles full screen and never reaches the program.
  if (alt && character == 13) return {KeyAction::toggle_full_screen, {}};
  // Delete arrives as 127 and goes to the program as its scan code with no character.
  if (character == 127) return {KeyAction::key, Key{0, scan::kDelete}};
  // Masking maps either case of a letter to 1-26, e.g. 'c' (0x63) and 'C' (0x43) both give 3.
  if (ctrl && ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')))
    character &= 0x1F;
  return {KeyAction::key, Key{character, 0}};
}

KeyOutcome special_key(int glut_key, bool alt) {
  if (glut_key >= GLUT_KEY_F1 && glut_key <= GLUT_KEY_F12) {
    // Alt+F4 ends the process instead of giving the program F4.
    if (alt && glut_key == GLUT_KEY_F4) return {KeyAction::end, {}};
    const int n = glut_key - GLUT_KEY_F1;  // 0 for F1
    // F1 to F10 follow kF1 in order, e.g. F3 gives n = 2 and kF1 + 2; F11 and F12 take their own
    // codes.
    const std::uint8_t code = n < 10    ? static_cast<std::uint8_t>(scan::kF1 + n)
                              : n == 10 ? scan::kF11
                                        : scan::kF12;
    return {KeyAction::key, Key{0, code}};
  }
  std::uint8_t code = 0;
  switch (glut_key) {
    case GLUT_KEY_LEFT:
      code = scan::kLeft;
      break;
    case GLUT_KEY_UP:
      code = scan::kUp;
      break;
    case GLUT_KEY_RIGHT:
      code = scan::kRight;
      break;
    case GLUT_KEY_DOWN:
      code = scan::kDown;
      break;
    case GLUT_KEY_PAGE_UP:
      code = scan::kPageUp;
      break;
    case GLUT_KEY_PAGE_DOWN:
      code = scan::kPageDown;
      break;
    case GLUT_KEY_HOME:
      code = scan::kHome;
      break;
    case GLUT_KEY_END:
      code = scan::kEnd;
      break;
    case GLUT_KEY_INSERT:
      code = scan::kInsert;
      break;
    case GLUT_KEY_DELETE:
      code = scan::kDelete;
      break;
    default:
      // Any other special key yields the default outcome, action none, which the caller ignores.
      return {};
  }
  return {KeyAction::key, Key{0, code}};
}

}  // namespace platform::desktop
