#pragma once

#include <QString>

#include "controls/keyevent.h"

namespace vz {

// Key logic of the numeric edit field: its text is sign, at most intLen integer digits and, once a
// comma has been typed, the comma and at most `decimals` decimals; thousands points are only
// display. The widget hands it every typed character and the Delete (and Backspace) key-down; keys
// it does not handle go to the standard edit field.
class SleNumEntry {
 public:
  struct Result {
    bool handled = false;  // the field took the key (the edit must not see it)
    bool refused = false;  // the field beeps
  };

  // Total length (comma and decimals included) and decimals; until then the field takes no digit.
  bool setLen(int total = 10, int decimals = 0);
  int totalLen() const { return m_totalLen; }
  int intLen() const { return m_intLen; }
  int decimals() const { return m_decimals; }

  const QString& text() const { return m_text; }
  void setText(const QString& text);
  // The last built text without its comma.
  const QString& buffer() const { return m_buffer; }
  bool setBuffer(const QString& text);

  int selStart() const { return m_selStart; }
  int selEnd() const { return m_selEnd; }
  void setSelection(int start, int end);

  // Display position → digit position (toDigits) or digit position → display position, counting
  // the thousands points of the shown text.
  int setPos(int position, int reference, bool toDigits = false) const;

  static bool handles(KeyEvent event);
  Result dispatch(KeyEvent event);

 private:
  QString m_text;
  QString m_buffer;
  int m_selStart = 0;
  int m_selEnd = 0;
  int m_totalLen = 0;
  int m_intLen = 0;
  int m_decimals = 0;
};

}  // namespace vz
