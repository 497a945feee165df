/*
 * Translates Qt key events into Windows-style virtual-key codes and into the character each key
 * types, so entry logic written for those codes sees Qt input the same way. Keypad keys are
 * checked first, because Qt gives them the same key values as the main keys plus a modifier. Keys
 * without a code map to 0.
 */
#include "controls/qtkeys.h"

#include <QKeyEvent>

namespace vz {

int virtualKey(const QKeyEvent* e) {
  const int k = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (keypad) {
    // Keypad digits give 96..105, keypad "*" gives 106, and keypad point and comma both give 110.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
    switch (k) {
      case Qt::Key_Asterisk:
        return 106;
      case Qt::Key_Plus:
        return vk::Add;
      case Qt::Key_Minus:
        return vk::Subtract;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return 110;
      case Qt::Key_Slash:
        return 111;
      default:
        break;
    }
  }
  // Qt's letter, digit and F-key values are consecutive, so offsets work: Key_C gives 67 and F5
  // gives 116.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return 48 + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::Return;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Escape:
      return vk::Escape;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return vk::Prior;
    case Qt::Key_PageDown:
      return vk::Next;
    case Qt::Key_End:
      return vk::End;
    case Qt::Key_Home:
      return vk::Home;
    case Qt::Key_Left:
      return vk::Left;
    case Qt::Key_Up:
      return vk::Up;
    case Qt::Key_Right:
      return vk::Right;
    case Qt::Key_Down:
      return vk::Down;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return vk::Delete;
    case Qt::Key_Menu:
      return 93;
    default:
      return 0;
  }
}

KeyPress keyPressOf(const QKeyEvent* e) {
  KeyPress p{KeyEvent::keyDown(virtualKey(e)), std::nullopt};
  if (e->key() == Qt::Key_Backspace) {
    p.typed = KeyEvent::character(QChar(8));
  } else if (e->key() != Qt::Key_Delete && !e->text().isEmpty()) {
    p.typed = KeyEvent::character(e->text().at(0));
  }
  return p;
}

}  // namespace vz
