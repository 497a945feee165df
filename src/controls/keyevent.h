#pragma once

#include <QChar>

namespace vz {

// Virtual-key codes that the entry logic tells apart. The codes of typed characters overlap
// them ("." is 46 like Delete), so every event says whether it is a key-down or a character.
namespace vk {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Prior = 33;  // Page Up
inline constexpr int Next = 34;   // Page Down
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int Add = 107;       // keypad plus
inline constexpr int Subtract = 109;  // keypad minus
}  // namespace vk

// One key as the field sees it: a key-down with its virtual-key code, or a typed character.
struct KeyEvent {
  int code = 0;
  bool typed = false;

  static constexpr KeyEvent keyDown(int vkCode) { return {vkCode, false}; }
  static KeyEvent character(QChar c) { return {c.unicode(), true}; }

  QChar ch() const { return QChar(static_cast<char16_t>(code)); }
  bool isKeyDown(int vkCode) const { return !typed && code == vkCode; }
  bool isChar(char c) const { return typed && code == static_cast<unsigned char>(c); }
  // Typed control characters (Ctrl+C, Escape, Enter …) are never entry keys.
  bool isControlChar() const { return typed && code < 32; }
};

}  // namespace vz
