#pragma once

#include <QString>

#include "controls/keyevent.h"
#include "platform/db/fieldspec.h"

namespace vz {

// The program's number settings (fixed at start-up).
inline constexpr QChar kDecimalSep = u',';
inline constexpr QChar kThousandsSep = u'.';

// The runtime's text-to-number conversion: leading blanks skipped, "-" gives the sign, ","
// separates the decimals, and reading stops at the first character that does not belong to the
// number (so "1.234,50" reads 1 and "abc" reads 0).
double numValue(QStringView text);

// Key logic of the right-aligned number field (a FieldSpec of type 'N', or of type 'C' with a
// "99:99" picture: a time typed as digits): the text always holds the FieldSpec's formatted value
// at full width; keys are turned into a new value which is formatted again, so the right end of
// the text stays put. The widget feeds every typed character and the key-downs of Backspace,
// Delete, Home, End, Left and Right to processNum(), then shows text() and the caret selStart();
// for Home, End, Left and Right it lets the edit move the caret on from there.
class NumEntry {
 public:
  explicit NumEntry(db::FieldSpec spec);

  const db::FieldSpec& spec() const { return m_spec; }
  // The decimals the entry works with: none when a picture has no decimal point.
  int entryDecimals() const;

  const QString& text() const { return m_text; }
  // Sets the text as the data binding gives it; flags stay as they are.
  void setText(const QString& text);
  // Sets the text from a value (formatted at full width).
  void setValue(double value);
  // The field's value: the number of its text (thousands separators ignored). A time field's
  // value is its text; this gives its digits as a number.
  double value() const;

  int selStart() const { return m_selStart; }
  int selEnd() const { return m_selEnd; }
  void setSelection(int start, int end);

  // The next key replaces the whole value; true from creation and after a double-click.
  bool replaceAll() const { return m_replaceAll; }
  void setReplaceAll(bool on) { m_replaceAll = on; }
  // A minus typed on a zero value waits for the next digit.
  bool negativePending() const { return m_negative; }

  bool modified() const { return m_modified; }
  void setModified(bool on) { m_modified = on; }
  // Whether the last processed key changed the text.
  bool valueChanged() const { return m_valueChanged; }

  // Handles one key; returns false when the key was refused (the widget beeps).
  bool processNum(KeyEvent event);

  // Formats a candidate string: thousands separators and ":" are removed first; direction 1 keeps
  // the sign, -1 changes it (not applied to a time with ":").
  QString setField(QStringView candidate, int direction) const;

  // Whether a number fits the field: rounded to its decimals, sign, digits and separator take no
  // more characters than its length.
  bool fits(double value) const;
  // Takes a number from outside (the calculator): refused when it does not fit; otherwise the
  // text, the value and the modified mark change together.
  bool takeNumber(double value);

 private:
  QString transform(double v) const;

  db::FieldSpec m_spec;
  QString m_text;
  int m_selStart = 0;
  int m_selEnd = 0;
  bool m_replaceAll = true;
  bool m_negative = false;
  bool m_modified = false;
  bool m_valueChanged = false;
};

}  // namespace vz
