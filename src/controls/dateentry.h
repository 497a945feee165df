#pragma once

#include <QString>
#include <optional>

#include "controls/keyevent.h"
#include "core/datefunctions.h"
#include "platform/base/date.h"

namespace vz {

// A date moved by a number of months (negative goes back). The day is kept, or becomes the last
// day of the target month when that month is shorter (31.01. + 1 gives 28.02. or 29.02.). The
// empty date stays empty.
Date date_AddMonth(Date d, int months);

// Neither a complete date nor empty (the blank mask): a half-typed or impossible date. A date
// field keeps it as typed; saving refuses it (checkDateEntries). isCompleteDateText is in
// core/datefunctions.h.
bool isIncompleteDateText(QStringView text);

// The result of a date key, the calendar or leaving a date field: text, value and modified mark
// always change together, so that the data transfer writes what the field shows.
struct DateEdit {
  QString text;
  Date value;
  bool modified = false;  // the text changed
  bool refused = false;   // the key does nothing here: the field beeps
};

// The date keys of the date entry field.
enum class DateKey {
  Today,         // "*"
  DayBack,       // "t"
  DayForward,    // "T"
  MonthForward,  // "M"
  MonthBack,     // "m"
  YearForward,   // "J"
  YearBack,      // "j"
  Clear,         // blank
  Plus,          // "+" typed on the main keyboard: steps nothing
  Minus,         // "-" typed on the main keyboard
  KeypadPlus,    // one day forward
  KeypadMinus,   // one day back
};

// The date key of a typed character (case-sensitive) or of a keypad plus/minus key-down; none for
// any other key, which the edit handles itself.
std::optional<DateKey> dateKeyOf(KeyEvent event);

// A date key applied to the field's text. On a text that is no date the day steps change nothing,
// the month and year steps clear the field, and "+"/"-" beep.
DateEdit applyDateKey(QStringView text, DateKey key, Date today = Date::today());

// A date chosen in the calendar (or the "Today" command); an empty choice changes nothing.
DateEdit takeDate(QStringView text, Date chosen);

// Key logic of the masked date field: ten characters "DD.MM.YYYY", blank mask "  .  .    ";
// digits overwrite position by position and jump over the points; the date keys step the date.
// The widget hands it every typed character and the Delete (and Backspace) key-down.
class SleDateEntry {
 public:
  struct Result {
    bool handled = false;       // the field took the key (the edit must not see it)
    bool rejectedDate = false;  // a completed text is no date: say "Bitte korrektes Datum eingeben !"
  };

  SleDateEntry();

  const QString& text() const { return m_text; }
  // Sets the text as the data binding gives it, as ten characters.
  void setText(QStringView text);
  Date value() const { return ctod(m_text); }

  int selStart() const { return m_selStart; }
  int selEnd() const { return m_selEnd; }
  void setSelection(int start, int end);

  bool modified() const { return m_modified; }
  void setModified(bool on) { m_modified = on; }

  static bool handles(KeyEvent event);
  Result dispatch(KeyEvent event, Date today = Date::today());

 private:
  void setWorkText(const QString& text);

  QString m_text;
  int m_selStart = 0;
  int m_selEnd = 0;
  bool m_modified = false;
};

}  // namespace vz
