/*
 * Tests how window key events become the program's keys. character_key and special_key give a
 * KeyOutcome whose action says whether a key goes to the program, with a character code, or with
 * character 0 and a scan code, or whether the window layer acts on it itself (full screen, end) or
 * drops it.
 */
#include "platform/desktop/keys.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

namespace platform::desktop {
namespace {

TEST(Keys, CharactersGoToTheProgramWithTheirCodes) {
  struct Case {
    unsigned char character;
    bool alt, ctrl;
    KeyAction action;
    std::uint8_t code, scan;
  };
  // Ctrl with the letter 'z' still becomes code 26, like the control character itself; byte 127
  // goes as Delete's scan code with character 0; Alt with Enter stays with the layer while Alt
  // with a letter passes through.
  const Case cases[] = {
      {'7', false, false, KeyAction::key, '7', 0},
      {13, false, false, KeyAction::key, 13, 0},  // Enter
      {8, false, false, KeyAction::key, 8, 0},    // Backspace
      {9, false, false, KeyAction::key, 9, 0},    // Tab
      {27, false, false, KeyAction::key, 27, 0},  // Esc
      {1, false, true, KeyAction::key, 1, 0},     // Ctrl+A as the window reports it
      {'z', false, true, KeyAction::key, 26, 0},  // Ctrl+Z where it comes as the letter
      {127, false, false, KeyAction::key, 0, scan::kDelete},
      {13, true, false, KeyAction::toggle_full_screen, 0, 0},  // Alt+Enter
      {'x', true, false, KeyAction::key, 'x', 0},
  };
  for (const Case& c : cases) {
    const KeyOutcome out = character_key(c.character, c.alt, c.ctrl);
    EXPECT_EQ(out.action, c.action) << int(c.character);
    if (c.action == KeyAction::key) {
      EXPECT_EQ(out.key.character, c.code) << int(c.character);
      EXPECT_EQ(out.key.scan_code, c.scan) << int(c.character);
    }
  }
}

TEST(Keys, SpecialKeysGoToTheProgramAsScanCodes) {
  struct Case {
    int key;
    std::uint8_t scan;
  };
  // F1 to F10 run 59 to 68, while F11 and F12 jump to 133 and 134.
  const Case cases[] = {
      {GLUT_KEY_F1, 59},
      {GLUT_KEY_F4, 62},
      {GLUT_KEY_F10, 68},
      {GLUT_KEY_F11, 133},
      {GLUT_KEY_F12, 134},
      {GLUT_KEY_UP, scan::kUp},
      {GLUT_KEY_DOWN, scan::kDown},
      {GLUT_KEY_LEFT, scan::kLeft},
      {GLUT_KEY_RIGHT, scan::kRight},
      {GLUT_KEY_HOME, scan::kHome},
      {GLUT_KEY_END, scan::kEnd},
      {GLUT_KEY_PAGE_UP, scan::kPageUp},
      {GLUT_KEY_PAGE_DOWN, scan::kPageDown},
      {GLUT_KEY_INSERT, scan::kInsert},
      {GLUT_KEY_DELETE, scan::kDelete},
  };
  for (const Case& c : cases) {
    const KeyOutcome out = special_key(c.key, false);
    EXPECT_EQ(out.action, KeyAction::key) << c.key;
    EXPECT_EQ(out.key.character, 0) << c.key;
    EXPECT_EQ(out.key.scan_code, c.scan) << c.key;
  }
}

// Alt ends the program only with F4; a shift or control key pressed alone gives no outcome at all.
TEST(Keys, TheLayerKeepsAltF4AndIgnoresModifierKeys) {
  EXPECT_EQ(special_key(GLUT_KEY_F4, true).action, KeyAction::end);
  EXPECT_EQ(special_key(GLUT_KEY_F5, true).action, KeyAction::key);
  EXPECT_EQ(special_key(GLUT_KEY_SHIFT_L, false).action, KeyAction::none);
  EXPECT_EQ(special_key(GLUT_KEY_CTRL_R, false).action, KeyAction::none);
}

}  // namespace
}  // namespace platform::desktop
