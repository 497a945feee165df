/*
 * Turns one key into the numeric field's next text and caret: dispatch() removes the selection or
 * the character at the caret, inserts a digit or the comma, then rebuilds sign, integer digits and
 * decimals to the lengths setLen() gave. The caller loads the field's text and selection with
 * setText() and setSelection() first, and reads text() and selStart() back afterwards. setPos()
 * maps between shown positions and digit positions by counting the points in that text.
 */
#include "controls/slenumentry.h"

#include <algorithm>

#include "controls/asciidigit.h"

namespace vz {

namespace {
int pointsIn(QStringView s) { return static_cast<int>(s.count(u'.')); }
}  // namespace

bool SleNumEntry::setLen(int total, int decimals) {
  m_totalLen = std::max(total, 0);
  m_decimals = std::max(decimals, 0);
  // With decimals the comma takes one place, so setLen(10, 2) gives 7 integer digits; without
  // decimals every place is an integer digit.
  m_intLen = std::max(m_decimals != 0 ? m_totalLen - (m_decimals + 1) : m_totalLen, 0);
  return true;
}

void SleNumEntry::setText(const QString& text) {
  m_text = text;
  // The kept selection is clamped again to the new text's length.
  setSelection(m_selStart, m_selEnd);
}

bool SleNumEntry::setBuffer(const QString& text) {
  m_buffer = text;
  m_buffer.remove(u',');
  return true;
}

void SleNumEntry::setSelection(int start, int end) {
  const int n = static_cast<int>(m_text.size());
  m_selStart = std::clamp(start, 0, n);
  m_selEnd = std::clamp(end, 0, n);
}

int SleNumEntry::setPos(int position, int reference, bool toDigits) const {
  if (toDigits) return position - pointsIn(QStringView(m_text).left(std::max(position, 0)));
  return position + pointsIn(QStringView(m_text).left(std::max(reference + 1, 0)));
}

bool SleNumEntry::handles(KeyEvent ev) { return ev.typed || ev.code == vk::Delete || ev.code == vk::Back; }

SleNumEntry::Result SleNumEntry::dispatch(KeyEvent ev) {
  if (!handles(ev)) return {};
  const bool isDelete = ev.isKeyDown(vk::Delete);
  const bool isBack = ev.code == vk::Back;
  const QChar key = ev.typed ? ev.ch() : QChar();
  const bool separator = (key == u'.' || key == u',') && m_decimals != 0;
  const bool entersDigits = (isAsciiDigit(key) || separator) && !isDelete;

  // Only keys the field takes remove a selection; anything else leaves text and selection alone.
  if (!isDelete && !isBack && key != u' ' && !entersDigits) return {true, false};

  int start = std::min(m_selStart, m_selEnd);
  const int end = std::max(m_selStart, m_selEnd);
  QString work = m_text;
  if (start != end) {
    work.remove(start, end - start);
  } else if (isDelete || isBack) {
    // Delete removes the character behind the caret and Backspace the one before it; at the
    // matching end of the text nothing is removed.
    const int at = isDelete ? start + 1 : start;
    if (at > 0 && at <= work.size()) {
      work.remove(at - 1, 1);
      start = at - 1;
    }
  }
  int digitPos = setPos(start, 0, true);

  bool intoIntegerPart = false;
  if (key == u' ') {
    work.clear();
    digitPos = 0;
    start = 0;
  } else if (entersDigits) {
    const QChar c = key == u'.' ? QChar(u',') : key;
    // A digit typed in front of the minus sign goes behind it.
    if (digitPos == 0 && work.startsWith(u'-')) {
      ++start;
      ++digitPos;
    }
    if (c != u',' || !work.contains(u',')) {
      intoIntegerPart = c != u',' && (work.indexOf(u',') < 0 || start <= work.indexOf(u','));
      work.insert(start, c);
      ++digitPos;
    }
    if (c == u',') {
      // Typing a comma, even when one already exists, puts the caret right behind the existing
      // comma.
      start = static_cast<int>(work.indexOf(u',')) + 1;
      digitPos = setPos(start, 0, true);
    }
  }

  // Rebuild: sign, integer digits, and the comma with its decimals once there is one.
  QString sign;
  if (work.startsWith(u'-')) {
    sign = QStringLiteral("-");
    work.remove(0, 1);
  }
  const qsizetype comma = work.indexOf(u',');
  QString digits = comma >= 0 ? work.left(comma) : work;
  // Points in the integer part are dropped, so a shown "1.234" counts as four digits.
  digits.remove(u'.');
  // A digit that no longer fits the integer part is refused instead of pushing the last one out.
  if (intoIntegerPart && digits.size() > m_intLen) return {true, true};
  QString rebuilt = sign + digits.left(m_intLen);
  // Decimals beyond the field's count are cut: with 2 decimals, "12,53" with a 4 typed at its end
  // becomes "12,53" again, and the key is not refused.
  if (comma >= 0) rebuilt += u',' + work.mid(comma + 1).left(m_decimals);

  setBuffer(rebuilt);
  m_text = rebuilt;
  // The caret goes to its digit position in the rebuilt text, clamped to the text's end.
  const int caret = std::clamp(setPos(digitPos, start, false), 0, static_cast<int>(m_text.size()));
  m_selStart = m_selEnd = caret;
  return {true, false};
}

}  // namespace vz
