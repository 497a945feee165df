#pragma once

#include <QPointer>
#include <utility>

#include "controls/dateentry.h"
#include "controls/numentry.h"
#include "platform/db/fieldspec.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"

namespace vz {

class SleButton;

// The entry field for amounts, quantities, times and dates, bound to a FieldSpec.
//
// A number field (type 'N', or 'C' with a "99:99" picture) always shows the formatted value at
// the FieldSpec's full width, right-aligned; keys are turned into a new value by NumEntry.
// A date field (type 'D') shows "DD.MM.YYYY" or the blank mask: digits overwrite the mask, the
// date keys ("*", "t", "T", "m", "M", "j", "J", blank, keypad plus and minus) step the date, a
// double-click opens the month calendar. A half-typed or impossible date stays as typed (its
// value is the empty date) until the user completes it; saving refuses it (checkDateEntries).
// Text, value and modified mark always change together.
//
// Enter moves the focus to the next control, the arrows down and up to the next and previous
// one. The field is light yellow while it has the focus. A read-only field is a plain edit.
class RightSle : public gui::SingleLineEdit {
  Q_OBJECT
 public:
  RightSle(gui::Window* owner, int id);
  ~RightSle() override;

  void setFieldSpec(const db::FieldSpec& spec);
  const db::FieldSpec& fieldSpec() const { return m_spec; }
  bool isNumberField() const;
  bool isDateField() const { return m_spec.valType() == u'D'; }

  // Numbers as their number (a time field: its text), dates as dates.
  Value value() const override;
  void setValue(const Value& v) override;

  // The next key replaces the whole value (from creation, and after a double-click).
  bool replaceAll() const { return m_num.replaceAll(); }
  void setReplaceAll(bool on) { m_num.setReplaceAll(on); }
  bool negativePending() const { return m_num.negativePending(); }
  // Whether the last key, the calendar or the calculator changed the text.
  bool valueChanged() const { return m_valueChanged; }
  void setValueChanged(bool on) { m_valueChanged = on; }

  // Read by the calendar pop-up: its first placement at the field's left edge, and the first
  // day of the week (1 Sunday, 2 Monday, 0 another day; from the locale at creation).
  bool lAlignCalendarLeft() const { return m_alignCalendarLeft; }
  void setLAlignCalendarLeft(bool on) { m_alignCalendarLeft = on; }
  unsigned firstDayOfTheWeek() const { return m_firstDayOfTheWeek; }
  void setFirstDayOfTheWeek(unsigned day) { m_firstDayOfTheWeek = day; }
  // Where processEnter() moves the focus: 1 the next control, 2 the previous one, else nowhere.
  int nDirection() const { return m_direction; }
  void setNDirection(int direction) { m_direction = direction; }
  // Where the caret goes when the field gets the focus: 2 the first edit position (default), 3
  // the last edit position, 1 selects the text without trailing blanks, 4 behind it, 0 all.
  int focusSelect() const { return m_focusSelect; }
  void setFocusSelect(int mode) { m_focusSelect = mode; }

  // The companion button at the field's right end (date, calculator, folder, magnifier).
  SleButton* oButton() const;

  // Writable and enabled, or read-only and disabled, button included.
  void enable(bool on = true);
  void disable() { enable(false); }
  void setVisible(bool visible) override;

  // Moves the focus by nDirection(); 1 when it moved, else 0.
  int processEnter();
  // The value as digits with leading zeros, as wide as the text, without decimals.
  QString zeroPad() const;
  // A refused key: the default beep.
  virtual void invalidAction();

  // Numeric entry: one key on the field's text and caret.
  virtual void processNum(KeyEvent event);
  QString setField(QStringView candidate, int direction) const { return m_num.setField(candidate, direction); }
  // Opens the calculator on the field's number; a result that fits becomes the value.
  virtual void showCalc();
  // Opens the month calendar below (or above) the field; a chosen date becomes the value.
  virtual void showCalendar();
  // Keypad plus or minus: one day forward or back.
  void calKeyDown(int virtualKey);
  // A date field that holds a half-typed or impossible date.
  bool dateIncomplete() const;

 protected:
  bool dispatch(QEvent* event) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

  // A context menu of commands; its items reach menuCommand().
  void setContextMenu(gui::Menu* menu);
  gui::Menu* contextMenu() const { return m_contextMenu; }
  // The date field's "Heute" (7754) and "Kalender..." (7755).
  virtual void menuCommand(int id);

  // Puts a companion button with these bitmaps at the field's right end and narrows the field.
  void attachButton(const QString& upBitmap, const QString& downBitmap);
  void applyDateEdit(const DateEdit& edit);
  // Shows an entry's text with the caret at `caret`.
  void showEntryText(const QString& text, int caret);
  std::pair<int, int> selectionRange() const;

 private:
  bool numberKey(QKeyEvent* k);
  bool dateKey(QKeyEvent* k);
  void maskedDateKey(KeyEvent event);
  void placeCaret();

  db::FieldSpec m_spec;
  NumEntry m_num;
  SleDateEntry m_date;
  QPointer<SleButton> m_button;
  QPointer<gui::Menu> m_contextMenu;
  bool m_valueChanged = false;
  bool m_alignCalendarLeft = true;
  unsigned m_firstDayOfTheWeek = 0;
  int m_direction = 1;
  int m_focusSelect = 2;
};

// The caret for a character typed at position 0 of a field with a picture: when the character
// does not fit the picture's first place, the first edit position; else 0.
int testFirstCharX(QStringView picture, QChar typed);

// Whether a key is an editing shortcut that would put foreign text into a formatted field
// (paste, cut, undo, redo); copy and select-all stay allowed.
bool isBlockedEditShortcut(const QKeyEvent* k);

}  // namespace vz
