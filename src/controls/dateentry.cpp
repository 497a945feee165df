/*
 * Date field key logic on the ten-character text "DD.MM.YYYY". The free functions map a key event
 * to a DateKey and apply it to a whole text as a DateEdit. SleDateEntry holds the text, selection
 * and modified mark and edits them character by character. Both paths step dates through
 * stepped(), which parses with ctod, writes with dtoc, and moves months and years with
 * date_AddMonth.
 */
#include "controls/dateentry.h"

#include <algorithm>

#include "controls/asciidigit.h"

namespace vz {

namespace {

const QString& blankMask() {
  // Built once on first use; every caller shares the same string.
  static const QString mask = QString::fromLatin1(kEmptyDateText);
  return mask;
}

DateEdit edited(QStringView oldText, QString newText) {
  DateEdit e;
  // Modified compares texts, not dates, so rewriting the same date gives false.
  e.modified = newText != oldText;
  e.value = ctod(newText);
  e.text = std::move(newText);
  return e;
}

// The text of a date step on the text's date; the empty date's result decides what an empty or
// invalid text gives (nullopt: unchanged).
std::optional<QString> stepped(QStringView text, QChar key, Date today) {
  const Date d = ctod(text);
  switch (key.unicode()) {
    case u'*':
      return dtoc(today);
    case u' ':
      return blankMask();
    case u'T':
    case u'+':
      // Day steps on a text that is no date give nullopt, which leaves the text unchanged.
      if (d.isEmpty()) return std::nullopt;
      return dtoc(d.addDays(1));
    case u't':
    case u'-':
      if (d.isEmpty()) return std::nullopt;
      return dtoc(d.addDays(-1));
    case u'M':
      return dtoc(date_AddMonth(d, 1));
    case u'm':
      return dtoc(date_AddMonth(d, -1));
    case u'J':
      return dtoc(date_AddMonth(d, 12));
    case u'j':
      return dtoc(date_AddMonth(d, -12));
    default:
      return std::nullopt;
  }
}

}  // namespace

Date date_AddMonth(Date d, int months) {
  if (d.isEmpty()) return Date();
  // Months are counted from year 0. For 15.01.2024 and -1: total = 24288 - 1 = 24287, year = 2023,
  // month = 12, giving 15.12.2023. (total - 11) / 12 floors a negative total. For 31.01.2024 and
  // +1 the day is cut to min(31, 29).
  const long total = static_cast<long>(d.year()) * 12 + (d.month() - 1) + months;
  const long year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12) + 1;
  if (year < 1 || year > 9999) return Date();
  const int y = static_cast<int>(year);
  return Date::fromYmd(y, month, std::min(d.day(), Date::daysInMonth(y, month)));
}

bool isIncompleteDateText(QStringView text) { return !dateEntryProblem(text).isNone(); }

std::optional<DateKey> dateKeyOf(KeyEvent ev) {
  // Key-downs that are not typed characters only count for the keypad plus and minus keys.
  if (!ev.typed) {
    if (ev.code == vk::Add) return DateKey::KeypadPlus;
    if (ev.code == vk::Subtract) return DateKey::KeypadMinus;
    return std::nullopt;
  }
  switch (ev.code) {
    case u'*':
      return DateKey::Today;
    case u't':
      return DateKey::DayBack;
    case u'T':
      return DateKey::DayForward;
    case u'M':
      return DateKey::MonthForward;
    case u'm':
      return DateKey::MonthBack;
    case u'J':
      return DateKey::YearForward;
    case u'j':
      return DateKey::YearBack;
    case u' ':
      return DateKey::Clear;
    case u'+':
      return DateKey::Plus;
    case u'-':
      return DateKey::Minus;
    default:
      return std::nullopt;
  }
}

DateEdit applyDateKey(QStringView text, DateKey key, Date today) {
  const bool isDate = !ctod(text).isEmpty();
  QChar step;
  switch (key) {
    case DateKey::Today:
      step = u'*';
      break;
    case DateKey::DayBack:
      step = u't';
      break;
    case DateKey::DayForward:
      step = u'T';
      break;
    case DateKey::MonthForward:
      step = u'M';
      break;
    case DateKey::MonthBack:
      step = u'm';
      break;
    case DateKey::YearForward:
      step = u'J';
      break;
    case DateKey::YearBack:
      step = u'j';
      break;
    case DateKey::Clear:
      step = u' ';
      break;
    case DateKey::KeypadPlus:
      step = u'T';
      break;
    case DateKey::KeypadMinus:
      step = u't';
      break;
    case DateKey::Plus:
    case DateKey::Minus: {
      DateEdit e = edited(text, text.toString());
      e.refused = !isDate;
      return e;
    }
  }
  // Keypad steps on a text that is no date beep. The typed t and T keys only leave such a text
  // unchanged.
  if ((key == DateKey::KeypadPlus || key == DateKey::KeypadMinus) && !isDate) {
    DateEdit e = edited(text, text.toString());
    e.refused = true;
    return e;
  }
  const auto newText = stepped(text, step, today);
  // A step that gives nullopt keeps the text, so modified stays false.
  return edited(text, newText ? *newText : text.toString());
}

DateEdit takeDate(QStringView text, Date chosen) {
  return edited(text, chosen.isEmpty() ? text.toString() : dtoc(chosen));
}

// ---------------------------------------------------------------------------------------------

SleDateEntry::SleDateEntry() : m_text(blankMask()) {}

void SleDateEntry::setText(QStringView text) {
  // Input longer than ten characters is cut, and blank input becomes the mask. The stored
  // selection is clamped again, since it may lie beyond the new text.
  QString t = text.left(10).toString();
  if (t.trimmed().isEmpty()) t = blankMask();
  m_text = t.leftJustified(10, u' ');
  setSelection(m_selStart, m_selEnd);
}

void SleDateEntry::setSelection(int start, int end) {
  m_selStart = std::clamp(start, 0, 10);
  m_selEnd = std::clamp(end, 0, 10);
}

void SleDateEntry::setWorkText(const QString& text) {
  // Only ever sets the mark. Clearing it is left to setModified.
  if (text != m_text) m_modified = true;
  m_text = text;
}

bool SleDateEntry::handles(KeyEvent ev) { return ev.typed || ev.code == vk::Delete || ev.code == vk::Back; }

SleDateEntry::Result SleDateEntry::dispatch(KeyEvent ev, Date today) {
  if (!handles(ev)) return {};
  // The selection is normalised so start is its left end whatever direction it was made in.
  int start = std::min(m_selStart, m_selEnd);
  const int end = std::max(m_selStart, m_selEnd);
  const bool isDelete = ev.isKeyDown(vk::Delete);
  const bool isBack = ev.code == vk::Back;
  const QChar key = ev.typed ? ev.ch() : QChar();
  const bool digit = isAsciiDigit(key) && start < 10;
  const bool dateKey = ev.typed && QStringView(u"+-jJmMtT* ").contains(key);
  // On "1 " with the caret at 1, a point gives "01" and the caret lands at 3. At 2 or 5 the caret
  // steps over the point. Anywhere else the key is swallowed without change.
  if (ev.typed && (key == u'.' || key == u',') && start == end) {
    // A point ends the day or month typed so far: "1." stands for "01.".
    QString work = m_text;
    if ((start == 1 || start == 4) && isAsciiDigit(work[start - 1])) {
      work[start] = work[start - 1];
      work[start - 1] = u'0';
      ++start;
    }
    if (start == 2 || start == 5) {
      setWorkText(work);
      m_selStart = m_selEnd = start + 1;
    }
    return {true, false};
  }
  // Any other typed character is swallowed, so the edit never sees it.
  if (!digit && !isDelete && !isBack && !dateKey) return {true, false};

  const QString& mask = blankMask();
  QString work = m_text;
  // A digit typed over a selection first blanks that range back to the mask, points included.
  if (start != end && digit) work.replace(start, end - start, mask.mid(start, end - start));

  if (isDelete || isBack) {
    if (start == end) {
      if (isBack) {
        // Backspace just after a point skips the point, then blanks the digit before it and moves
        // the caret there.
        if (start > 0 && work[start - 1] == u'.') --start;
        if (start > 0) {
          work[start - 1] = u' ';
          --start;
        }
      } else {
        // Everything behind the caret moves one digit to the left across the points.
        QString digits = work;
        // The removed character plus the appended blank shift the digits left. For example,
        // "12.03.2024" with the caret at 0 gives "20.32.024 ". A Delete with a selection changes
        // no text and only collapses the caret to the selection start.
        digits.remove(start, 1);
        digits += u' ';
        digits.remove(u'.');
        digits = digits.left(8);
        work = digits.left(2) + u'.' + digits.mid(2, 2) + u'.' + digits.mid(4, 4);
      }
    }
    setWorkText(work);
    m_selStart = m_selEnd = start;
    return {true, false};
  }

  if (dateKey) {
    // A date key steps the whole text, whatever the selection. The caret goes to the selection
    // start.
    if (const auto newText = stepped(work, key, today)) setWorkText(*newText);
    m_selStart = m_selEnd = std::min(start, 10);
    return {true, false};
  }

  // A digit overwrites the position under the caret; a caret on a point writes behind it.
  if (mask[start] == u'.') ++start;
  // The caret is moved past any point it sits on before the digit is written, since the mask has a
  // point there.
  work[start] = key;
  while (start + 1 < 10 && mask[start + 1] != u' ') ++start;
  // After the digit, the caret skips following non-blank mask positions. A digit at 1 moves the
  // caret to 3, and one at 9 moves it to 10.
  setWorkText(work);
  m_selStart = m_selEnd = std::min(start + 1, 10);
  // Only a fully typed text can be rejected. For example, "31.02.2024" is rejected, but a
  // half-typed text is not.
  const bool rejected = m_text.trimmed().size() == 10 && ctod(m_text).isEmpty();
  return {true, rejected};
}

}  // namespace vz
