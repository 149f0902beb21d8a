// What a key of the window means: a key for the program's key ring, or one
// of the keys the layer acts on itself.
#pragma once

#include "platform/runtime/keyboard.h"

namespace platform::desktop {

enum class KeyAction { none, key, toggle_full_screen, end, pause };

struct KeyOutcome {
  KeyAction action = KeyAction::none;
  Key key{};
};

// A key with a character, as the window reports it (Ctrl with a letter
// already 1-26, Delete as 127).
KeyOutcome character_key(unsigned char character, bool alt, bool ctrl);
// A key without a character: one of the window library's special key codes.
KeyOutcome special_key(int glut_key, bool alt);

}  // namespace platform::desktop
