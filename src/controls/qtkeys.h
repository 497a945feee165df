#pragma once

#include <optional>

#include "controls/keyevent.h"

class QKeyEvent;

namespace vz {

// The Windows virtual-key code of a Qt key (letters 65..90, digits 48..57, keypad 96..111,
// F1..F12 112..123, the navigation keys of vk::); 0 for a key without one.
int virtualKey(const QKeyEvent* event);

// What a key press means to the entry logic: its key-down, and the character it types (none for
// keys that type nothing, such as the arrows). Backspace types character 8, as on Windows.
struct KeyPress {
  KeyEvent down;
  std::optional<KeyEvent> typed;
};
KeyPress keyPressOf(const QKeyEvent* event);

}  // namespace vz
