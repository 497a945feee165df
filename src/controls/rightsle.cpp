/*
 * Single-line edit whose behaviour follows its field spec. Number fields (type N, or C with a
 * "99:99" picture) send their keys through the NumEntry m_num. Date fields use the SleDateEntry
 * m_date, the date-key helpers and a calendar pop-up. Other fields only get the first typed
 * character moved onto the picture's first edit position. dispatch() sorts key presses and double
 * clicks, returning true when it handled the event itself. Focus changes the background and places
 * the caret according to m_focusSelect. An optional side button follows the edit's enabled and
 * visible state, and showCalc() and showCalendar() feed their modal results back through the same
 * entry paths.
 */
#include "controls/rightsle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "controls/calendar.h"
#include "controls/dlgpecalendar.h"
#include "controls/editresources.h"
#include "controls/popupcalc.h"
#include "controls/qtkeys.h"
#include "controls/wmbitmapbutton.h"
#include "platform/base/picture.h"
#include "platform/gui/dialogkeys.h"
#include "platform/gui/images.h"
#include "platform/gui/textbox.h"
#include "platform/gui/window.h"

namespace vz {

namespace {
bool isDigitPlace(QChar c) { return c == u'9' || c == u'#'; }

// The picture's first edit position, counted from 0 (0 without one).
int firstEditPosition(QStringView picture) {
  // Edit positions are digit places and X, A, N, L, Y or ! in either case; the picture "(999)"
  // gives 1.
  for (qsizetype i = 0; i < picture.size(); ++i)
    if (isDigitPlace(picture[i]) || QStringView(u"XANLY!").contains(picture[i].toUpper())) return int(i);
  return 0;
}

// The last edit position before `end`.
int lastEditPosition(QStringView picture, int end) {
  // The scan goes back from end - 1: "99-99" with end 5 gives 4, and a picture without edit
  // positions returns end itself.
  for (qsizetype i = qMin<qsizetype>(end, picture.size()) - 1; i >= 0; --i)
    if (isDigitPlace(picture[i]) || QStringView(u"XANLY!").contains(picture[i].toUpper())) return int(i);
  return end;
}

int rtrimmedLength(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return int(n);
}

// Digit places also accept a sign and a blank, L and Y accept only T, F, Y, N and J in either
// case, and a literal picture character accepts only itself.
bool matchesTemplChar(QChar c, QChar templ) {
  switch (templ.toUpper().unicode()) {
    case u'9':
    case u'#':
      return c.isDigit() || c == u'-' || c == u'+' || c == u' ';
    case u'A':
      return c.isLetter();
    case u'N':
      return c.isLetterOrNumber();
    case u'L':
    case u'Y':
      return QStringView(u"TFYNJtfynj").contains(c);
    case u'X':
    case u'!':
      return true;
    default:
      return c == templ;
  }
}
}  // namespace

int testFirstCharX(QStringView picture, QChar typed) {
  // If the typed character fits the first picture position it stays at 0; otherwise it goes to the
  // first edit position, so "5" typed into "(999)" lands at 1.
  if (picture.isEmpty() || matchesTemplChar(typed, picture[0])) return 0;
  return firstEditPosition(picture);
}

bool isBlockedEditShortcut(const QKeyEvent* k) {
  // Number and date keys consume these shortcuts so that they cannot change the text behind the
  // entry objects.
  return k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Undo) ||
         k->matches(QKeySequence::Redo);
}

RightSle::RightSle(gui::Window* owner, int id)
    : gui::SingleLineEdit(owner, id),
      m_num(db::FieldSpec({}, u'N', 10, 0)),
      m_firstDayOfTheWeek(firstDayOfTheWeekFromLocale(QLocale())) {
  setBackground(QBrush(Qt::white));
}

// The side button is created with the parent widget as its parent, not this edit, so it is deleted
// here.
RightSle::~RightSle() { delete m_button.data(); }

SleButton* RightSle::oButton() const { return m_button; }

bool RightSle::isNumberField() const {
  const QChar t = m_spec.valType();
  return t == u'N' || (t == u'C' && m_spec.picture().contains(u"99:99"));
}

void RightSle::setFieldSpec(const db::FieldSpec& spec) {
  // The replace-all flag and the old value are taken under the old spec before it is replaced.
  const bool fresh = m_num.replaceAll();
  const Value old = isNumberField() ? value() : Value();
  m_spec = spec;
  if (isNumberField()) {
    m_num = NumEntry(spec);
    m_num.setReplaceAll(fresh);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An old number wins; otherwise the text is parsed, and 0 is used when it holds none.
    const double v = old.isNumber() ? old.toNumber() : readNumber(text()).value_or(0.0);
    QLineEdit::setText(spec.valType() == u'N' ? spec.transform(v) : spec.transform(old.isNil() ? Value(v) : old));
  } else if (isDateField()) {
    setMaxLength(10);
    // A date text that is not complete is replaced by the empty date mask.
    if (!isCompleteDateText(text())) QLineEdit::setText(QString::fromLatin1(kEmptyDateText));
  }
}

Value RightSle::value() const {
  if (isNumberField()) return m_spec.val(text());
  if (isDateField()) return ctod(text());
  return gui::SingleLineEdit::value();
}

void RightSle::setValue(const Value& v) {
  if (isNumberField()) {
    QLineEdit::setText(m_spec.transform(v));
  } else if (isDateField()) {
    const QString t = v.isDate() ? dtoc(v.toDate()) : v.toString();
    QLineEdit::setText(isCompleteDateText(t) ? t : QString::fromLatin1(kEmptyDateText));
  } else {
    gui::SingleLineEdit::setValue(v);
  }
}

void RightSle::enable(bool on) {
  QLineEdit::setReadOnly(!on);
  if (m_button) m_button->setEnabled(on);
  setEnabled(on);
}

void RightSle::setVisible(bool visible) {
  if (m_button) m_button->setVisible(visible);
  gui::SingleLineEdit::setVisible(visible);
}

void RightSle::changeEvent(QEvent* e) {
  gui::SingleLineEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange && m_button) m_button->setEnabled(isEnabled());
}

int RightSle::processEnter() {
  // Direction 1 moves focus forward and 2 backward, returning 1; any other direction returns 0 and
  // moves nothing.
  if (m_direction != 1 && m_direction != 2) return 0;
  focusNextPrevChild(m_direction == 1);
  return 1;
}

QString RightSle::zeroPad() const {
  const Value v = value();
  const double n = v.isString() ? numValue(v.toString()) : v.toNumber();
  // The value is rounded to a whole number and zero-padded to the text's width, sign first: -42 in
  // a 6-wide text gives "-00042".
  const long long whole = std::llround(n);
  const QString digits = QString::number(std::llabs(whole));
  const int width = int(text().size());
  if (whole < 0) return u'-' + digits.rightJustified(qMax(width - 1, 0), u'0');
  return digits.rightJustified(width, u'0');
}

void RightSle::invalidAction() { QApplication::beep(); }

std::pair<int, int> RightSle::selectionRange() const {
  if (hasSelectedText()) return {selectionStart(), selectionEnd()};
  return {cursorPosition(), cursorPosition()};
}

// The text is set only when it differs, but the caret is always placed.
void RightSle::showEntryText(const QString& t, int caret) {
  if (t != text()) QLineEdit::setText(t);
  setCursorPosition(caret);
}

// The entry gets the current text and selection, decides on the key, and the edit then shows its
// text and caret; a refused key beeps.
void RightSle::processNum(KeyEvent ev) {
  m_num.setText(text());
  const auto [start, end] = selectionRange();
  m_num.setSelection(start, end);
  const bool accepted = m_num.processNum(ev);
  showEntryText(m_num.text(), m_num.selStart());
  m_valueChanged = m_num.valueChanged();
  setModified(m_num.modified());
  if (!accepted) invalidAction();
}

void RightSle::applyDateEdit(const DateEdit& e) {
  if (e.refused) invalidAction();
  if (!e.modified) return;
  const int caret = cursorPosition();
  QLineEdit::setText(e.text);
  // The caret keeps its place, limited to the new length.
  setCursorPosition(qMin(caret, int(e.text.size())));
  setModified(true);
  m_valueChanged = true;
}

void RightSle::calKeyDown(int virtualKey) {
  if (virtualKey == vk::Add) applyDateEdit(applyDateKey(text(), DateKey::KeypadPlus));
  if (virtualKey == vk::Subtract) applyDateEdit(applyDateKey(text(), DateKey::KeypadMinus));
}

void RightSle::maskedDateKey(KeyEvent ev) {
  m_date.setText(text());
  const auto [start, end] = selectionRange();
  m_date.setSelection(start, end);
  const QString before = m_date.text();
  const SleDateEntry::Result r = m_date.dispatch(ev);
  showEntryText(m_date.text(), m_date.selStart());
  // The field counts as modified only when the date text really changed.
  if (m_date.text() != before) {
    setModified(true);
    m_valueChanged = true;
  }
  if (r.rejectedDate) invalidAction();
}

bool RightSle::dateIncomplete() const { return isDateField() && isIncompleteDateText(text()); }

bool RightSle::numberKey(QKeyEvent* k) {
  // Backspace and Delete are handled by the entry alone. Navigation keys go to the entry so it can
  // follow the caret, and are then left to the edit.
  switch (k->key()) {
    case Qt::Key_Backspace:
      processNum(KeyEvent::keyDown(vk::Back));
      return true;
    case Qt::Key_Delete:
      processNum(KeyEvent::keyDown(vk::Delete));
      return true;
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
      // The edit then moves the caret on from where the entry put it.
      processNum(KeyEvent::keyDown(virtualKey(k)));
      return false;
    default:
      break;
  }
  const KeyPress p = keyPressOf(k);
  if (!p.typed) return false;
  // Other control characters go to the edit, except the blocked clipboard and undo shortcuts.
  if (p.typed->isControlChar()) return isBlockedEditShortcut(k);
  processNum(*p.typed);
  return true;
}

bool RightSle::dateKey(QKeyEvent* k) {
  const int code = virtualKey(k);
  if (code == vk::Add || code == vk::Subtract) {
    calKeyDown(code);
    return true;
  }
  if (k->key() == Qt::Key_Delete) {
    maskedDateKey(KeyEvent::keyDown(vk::Delete));
    return true;
  }
  if (k->key() == Qt::Key_Backspace) {
    // Backspace reaches the date entry as character 8, while Delete goes as a key-down.
    maskedDateKey(KeyEvent::character(QChar(vk::Back)));
    return true;
  }
  const KeyPress p = keyPressOf(k);
  if (!p.typed) return false;
  if (p.typed->isControlChar()) return isBlockedEditShortcut(k);
  // A character that dateKeyOf maps to a date key changes the date as a whole.
  if (const auto key = dateKeyOf(*p.typed)) {
    applyDateEdit(applyDateKey(text(), *key));
    return true;
  }
  // Digits, and the point that ends a day or month ("1." gives "01.").
  const QChar c = p.typed->ch();
  if (c.isDigit() || c == u'.' || c == u',') maskedDateKey(*p.typed);
  // Nothing else is typed into a date.
  return true;
}

bool RightSle::dispatch(QEvent* e) {
  if (isReadOnly()) return false;
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (gui::enterInDialogField(this)) return true;
          // When the dialog does not take Enter, focus moves on after the event is finished, and
          // only if this edit still has focus.
          QTimer::singleShot(0, this, [this] {
            if (hasFocus()) focusNextPrevChild(true);
          });
          return true;
        case Qt::Key_Down:
        case Qt::Key_Up: {
          const bool next = k->key() == Qt::Key_Down;
          // Up and Down move focus the same way, but the edit still receives the key.
          QTimer::singleShot(0, this, [this, next] {
            if (hasFocus()) focusNextPrevChild(next);
          });
          return false;
        }
        default:
          break;
      }
      if (isDateField()) return dateKey(k);
      if (isNumberField()) return numberKey(k);
      const KeyPress p = keyPressOf(k);
      // In other fields, a first character typed at position 0 with no selection is moved to where
      // it fits the picture.
      if (p.typed && !p.typed->isControlChar() && !hasSelectedText() && cursorPosition() == 0)
        setCursorPosition(testFirstCharX(picture(), p.typed->ch()));
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (isDateField()) {
        showCalendar();
        return true;
      }
      if (isNumberField()) {
        setFocus(Qt::MouseFocusReason);
        selectAll();
        // Replace-all makes the next key replace the whole selected number.
        m_num.setReplaceAll(true);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void RightSle::placeCaret() {
  const int length = int(text().size());
  // m_focusSelect 2 puts the caret on the first edit position, 3 on the last, 1 selects the text
  // without trailing blanks, 4 puts the caret after that text, 0 selects all, and other values
  // keep the edit's own placing.
  switch (m_focusSelect) {
    case 2: {
      const int p = qMin(firstEditPosition(picture()), length);
      setCursorPosition(p);
      break;
    }
    case 3:
      setCursorPosition(qMin(lastEditPosition(picture(), length), length));
      break;
    case 1:
      setSelection(0, rtrimmedLength(text()));
      break;
    case 4:
      setCursorPosition(rtrimmedLength(text()));
      break;
    case 0:
      selectAll();
      break;
    default:
      break;
  }
}

void RightSle::focusInEvent(QFocusEvent* e) {
  gui::SingleLineEdit::focusInEvent(e);
  setBackground(QBrush(rightSleFocusColor()));
  // After the edit's own placing (a click puts the caret where it hit).
  QTimer::singleShot(0, this, [this] {
    if (hasFocus()) placeCaret();
  });
}

void RightSle::focusOutEvent(QFocusEvent* e) {
  gui::SingleLineEdit::focusOutEvent(e);
  setBackground(QBrush(Qt::white));
}

void RightSle::setContextMenu(gui::Menu* menu) {
  // The old menu's connections to this edit are dropped before the new menu is connected.
  if (m_contextMenu) disconnect(m_contextMenu, nullptr, this, nullptr);
  m_contextMenu = menu;
  if (menu) connect(menu, &gui::Menu::commandTriggered, this, [this](int id) { menuCommand(id); });
}

void RightSle::contextMenuEvent(QContextMenuEvent* e) {
  if (!m_contextMenu) {
    gui::SingleLineEdit::contextMenuEvent(e);
    return;
  }
  const QList<QAction*> bar = m_contextMenu->barActions();
  // A bar whose only action holds a submenu shows that submenu directly; otherwise the bar's
  // actions fill a temporary popup.
  if (bar.size() == 1 && bar.first()->menu()) {
    bar.first()->menu()->exec(e->globalPos());
  } else {
    QMenu popup;
    popup.addActions(bar);
    popup.exec(e->globalPos());
  }
  e->accept();
}

void RightSle::menuCommand(int id) {
  // Menu commands act only on editable date fields: 7755 opens the calendar and 7754 takes today's
  // date.
  if (isReadOnly() || !isDateField()) return;
  if (id == 7755) showCalendar();
  if (id == 7754) applyDateEdit(takeDate(text(), Date::today()));
}

void RightSle::attachButton(const QString& upBitmap, const QString& downBitmap) {
  registerControlImages();
  const QRect g = geometry();
  delete m_button.data();
  // The 30-wide button starts 28 pixels before the edit's old right edge; the edit then shrinks by
  // 30, leaving 2 pixels between them.
  m_button = new SleButton(parentWidget(), QRect(g.x() + g.width() - 28, g.y(), 30, g.height() + 1), this);
  m_button->setBitmaps(gui::bitmap(upBitmap), gui::bitmap(downBitmap));
  m_button->setEnabled(isEnabled());
  m_button->setVisible(isVisibleTo(parentWidget()));
  resize(g.width() - 30, g.height());
}

void RightSle::showCalendar() {
  QWidget* ownerWidget = owner() ? owner()->widget() : window();
  DlgPeCalendar calendar(ownerWidget, this);
  const QRect r(mapToGlobal(QPoint(0, 0)), size());
  const QScreen* s = screen();
  const QRect d = s ? s->geometry() : QRect(0, 0, 1024, 768);
  const QSize size = calendar.frameGeometry().size();
  // Both rectangles are passed with exclusive right and bottom edges, hence the + 1, and the
  // screen falls back to 1024×768 when none is known.
  const CalPoint p =
      calendarPopupOrigin({r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                          {d.left(), d.top(), d.right() + 1, d.bottom() + 1}, size.width(), size.height());
  calendar.move(p.x, p.y);
  calendar.exec();
  // The calendar's selected date goes through takeDate and applyDateEdit like a typed date.
  applyDateEdit(takeDate(text(), calendar.dSelected()));
  setFocus(Qt::OtherFocusReason);
}

void RightSle::showCalc() {
  QWidget* ownerWidget = owner() ? owner()->widget() : window();
  std::optional<double> initial;
  // Only N fields pass their number, so "99:99" fields open the calculator without one.
  if (m_spec.valType() == u'N') initial = value().toNumber();
  PopupCalc calc(ownerWidget, initial, m_num.entryDecimals());
  calc.exec();
  if (const auto result = calc.exportValue()) {
    m_num.setText(text());
    // A result the entry refuses beeps and is shown in a warning box, written with the entry's
    // decimals and a decimal comma.
    if (m_num.takeNumber(*result)) {
      showEntryText(m_num.text(), qMin(cursorPosition(), int(m_num.text().size())));
      setModified(true);
      m_valueChanged = m_num.valueChanged();
    } else {
      invalidAction();
      gui::warningBox(QStringLiteral("Hinweis"),
                      QStringLiteral("Das Ergebnis %1 passt nicht in dieses Feld.")
                          .arg(QString::number(*result, 'f', qMax(m_num.entryDecimals(), 0)).replace(u'.', u',')));
    }
  }
  setFocus(Qt::OtherFocusReason);
}

}  // namespace vz
