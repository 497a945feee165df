/*
 * Runs the pop-up calculator: press() and typeChar() turn buttons and keystrokes into display
 * edits or into operator characters for doOperation(). doOperation() is a two-state machine over
 * operand1, operand2 and result, with state 1 before an operator and state 2 while one is pending.
 * Each display change goes through setDisplay(), which puts the caret at the end and calls
 * editChange() to keep the text a number. stringToFloat() and floatToString() read and write
 * numbers, and both move the shared decimal count m_decimals. m_error is set by a zero divisor or
 * a non-finite result; it makes the display read as 0 and doOperation() ignore operators until
 * autoClear() starts a new entry.
 */
#include "controls/popupcalcengine.h"

#include <algorithm>
#include <cmath>

#include "controls/asciidigit.h"

namespace vz {

namespace {

// The number a display text denotes: leading blanks, an optional "-" (also in front of padding
// blanks), digits and at most one "."; anything else ends the number.
double parseNumber(QStringView text) {
  // Blanks are skipped both before and after the sign, so "-   5.00", as the +/- button makes it,
  // reads as -5.
  qsizetype i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && text[i] == u' ') ++i;
  };
  skipBlanks();
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
    skipBlanks();
  }
  QString digits;
  while (i < text.size() && isAsciiDigit(text[i])) digits += text[i++];
  if (i < text.size() && text[i] == u'.') {
    digits += text[i++];
    while (i < text.size() && isAsciiDigit(text[i])) digits += text[i++];
  }
  const double v = digits.toDouble();
  // A minus in front of zero gives plain 0, not -0.
  return negative && v != 0 ? -v : v;
}

}  // namespace

PopupCalcEngine::PopupCalcEngine(std::optional<double> initial, int fieldDecimals) {
  // The count starts within 2..15: a field with 0 decimals starts at 2, one with 20 at 15.
  m_decimals = std::max(2, std::min(fieldDecimals, 15));
  setUp(initial);
}

void PopupCalcEngine::setUp(std::optional<double> initial) {
  m_operand1 = m_operand2 = m_result = 0;
  // The start display is "0.00" right-aligned in 15 characters. With pendingOp "+" and operand1 0,
  // a first "=" yields the display's own number.
  setDisplay(QString::number(m_result, 'f', 2).rightJustified(15, u' '));
  m_pendingOp = u'+';
  m_memory = 0;
  m_memoryLabel.clear();
  m_entryStarted = false;
  m_state = 1;
  m_error = false;
  if (initial) show(*initial);
}

void PopupCalcEngine::setSelection(int start, int end) {
  const int n = static_cast<int>(m_display.size());
  m_selStart = std::clamp(start, 0, n);
  m_selEnd = std::clamp(end, 0, n);
}

void PopupCalcEngine::setDisplay(const QString& text) {
  const bool changed = text != m_display;
  m_display = text;
  // Any new text puts the caret at the end before editChange corrects it.
  m_selStart = m_selEnd = static_cast<int>(m_display.size());
  if (changed) editChange();
}

void PopupCalcEngine::autoClear() {
  // Only the first key of an entry clears the display, and that also drops an error, so a digit
  // after "Error" starts afresh.
  if (m_entryStarted) return;
  setDisplay(QString());
  m_entryStarted = true;
  m_error = false;
}

// Keeps the display a number while it is typed: of two points the first goes, a leading point
// gets a zero, and a leading double zero loses one.
void PopupCalcEngine::editChange() {
  // One fix can expose another, so the rules repeat until none applies: "0007" loses one zero per
  // round until it is "07".
  for (;;) {
    if (m_display.count(u'.') > 1) {
      // Of two points the first goes and the caret lands at its old index plus one: "1.2.3"
      // becomes "12.3" with the caret at 2.
      const int p = static_cast<int>(m_display.indexOf(u'.')) + 1;
      if (!m_display.startsWith(u'.')) {
        m_display.remove(p - 1, 1);
        m_selStart = m_selEnd = p;
      } else {
        m_display.remove(0, 1);
        m_selStart = m_selEnd = std::max(m_selEnd - 1, 0);
      }
      continue;
    }
    if (m_display.startsWith(u'.')) {
      // A leading point gets a zero, and doOperation moves the caret to the end: "." becomes "0.".
      m_display.prepend(u'0');
      doOperation(QChar());
      continue;
    }
    if (m_display.startsWith(u"00")) {
      m_display.remove(0, 1);
      m_selStart = m_selEnd = std::max(m_selEnd - 1, 0);
      continue;
    }
    break;
  }
  setSelection(m_selStart, m_selEnd);
}

double PopupCalcEngine::stringToFloat(QStringView text) {
  if (m_error) return 0;
  const qsizetype dot = text.indexOf(u'.');
  // Typed decimals only raise the count: "3.14159" lifts 2 to 5.
  if (dot >= 0) m_decimals = std::max(m_decimals, static_cast<int>(text.size() - dot - 1));
  return parseNumber(text);
}

void PopupCalcEngine::adjustDecimals(double x) {
  struct Rule {
    bool below;
    double magnitude;
    int decimals;  // condition: below it (below rules) or above it (above rules); also the new value
  };
  static constexpr Rule kRules[] = {
      {true, 0.000001, 7}, {true, 0.00001, 6}, {true, 0.0001, 5}, {true, 0.001, 4}, {true, 0.01, 3},
      {true, 0.1, 2},      {true, 1, 1},       {false, 1e9, 0},   {false, 1e8, 1},  {false, 1e7, 2},
      {false, 1e6, 3},     {false, 1e5, 4},    {false, 1e4, 5},   {false, 1000, 6},
  };
  // The first rule that applies wins, and magnitudes from 1 to 1000 change nothing. 0.0005 with 2
  // decimals meets 0.001 first and gets 4. 5000 with 8 decimals meets 1000 and drops to 6. 0 is
  // below every limit, so it raises the count to 7 unless the count is higher.
  const double a = std::fabs(x);
  for (const Rule& r : kRules) {
    if (r.below && a < r.magnitude) {
      // Below 1 the count is only raised from 0.
      const bool applies = r.decimals == 1 ? m_decimals == 0 : m_decimals < r.decimals;
      if (applies) {
        m_decimals = r.decimals;
        break;
      }
    } else if (!r.below && a > r.magnitude && m_decimals > r.decimals) {
      m_decimals = r.decimals;
      break;
    }
  }
}

QString PopupCalcEngine::numberText(double x) {
  adjustDecimals(x);
  // Writing 0 for x == 0 keeps "-0.00" off the display.
  QString s = QString::number(x == 0 ? 0.0 : x, 'f', m_decimals);
  const qsizetype dot = s.indexOf(u'.');
  if (dot >= 0) {
    while (s.endsWith(u"00")) s.chop(1);
    m_decimals = static_cast<int>(s.size() - dot - 1);
  }
  return s;
}

QString PopupCalcEngine::floatToString(double x) {
  if (m_error) {
    // Even "Error" adjusts the count, with a non-finite value taken as 0. The reset entry and
    // state let the next digit replace "Error".
    adjustDecimals(std::isfinite(x) ? x : 0);
    m_entryStarted = false;
    m_state = 1;
    return QStringLiteral("Error");
  }
  return numberText(x);
}

double PopupCalcEngine::myDiv(double a, double b) {
  if (b == 0) {
    m_error = true;
    return 0;
  }
  return a / b;
}

double PopupCalcEngine::pending() {
  switch (m_pendingOp.unicode()) {
    case u'%':
      // Percent takes operand1 percent of operand2: 200 % 10 gives 10 × 2 = 20.
      return m_operand2 * (m_operand1 / 100);
    case u'^':
      return std::pow(m_operand1, m_operand2);
    case u'-':
      return m_operand1 - m_operand2;
    case u'*':
      return m_operand1 * m_operand2;
    case u'/':
      return myDiv(m_operand1, m_operand2);
    default:
      return m_operand1 + m_operand2;
  }
}

void PopupCalcEngine::show(double x) {
  // No real result (root of a negative number, overflow) counts as an error like a zero divisor.
  if (!std::isfinite(x)) m_error = true;
  setDisplay(floatToString(x));
}

void PopupCalcEngine::doOperation(QChar op) {
  // In the error state, and for a null character, only the caret moves.
  if (!m_error && !op.isNull()) {
    const QChar c = op;
    // The lambda reads the display at each call, so after show() it returns the shown result.
    const auto value = [this] { return stringToFloat(m_display); };
    if (c == u'C' || c == u'c') {
      setUp(std::nullopt);
    } else if (c == u'S' || c == u'I') {
      double& operand = m_state == 1 ? m_operand1 : m_operand2;
      operand = value();
      m_result = c == u'S' ? std::sqrt(operand) : myDiv(1, operand);
      show(m_result);
      m_entryStarted = false;
    } else if (m_state == 1 && QStringView(u"^%*+/-").contains(c)) {
      m_state = 2;
      m_entryStarted = false;
      m_pendingOp = c;
      m_operand1 = value();
    } else if (c == u'=') {
      m_operand2 = value();
      m_result = pending();
      show(m_result);
      // In state 1 the shown result becomes operand1. After 2+3=5, another "=" shows 2+5 = 7 and
      // the next shows 7+7 = 14.
      if (m_state == 1) m_operand1 = value();
      m_entryStarted = false;
      m_state = 1;
    } else if (m_state == 2 && QStringView(u"+/-*").contains(c)) {
      m_operand2 = value();
      m_result = pending();
      show(m_result);
      m_operand1 = value();
      m_entryStarted = false;
      m_pendingOp = c;
    } else if (m_state == 2 && c == u'%') {
      // A percent in state 2 makes the second number a share of the first: 200 + 10 % sets
      // operand2 to 20 and shows 220.
      m_operand2 = m_operand1 / 100 * value();
      m_result = pending();
      show(m_result);
      m_entryStarted = false;
      m_state = 1;
    }
  }
  m_selStart = m_selEnd = static_cast<int>(m_display.size());
}

void PopupCalcEngine::memoryChanged() {
  // A memory back at 0 is cleared, which also removes its label.
  if (m_memory == 0) {
    press(Button::MemClear);
    return;
  }
  // The memory shows its number even while the display shows "Error".
  m_memoryLabel = QStringLiteral("M=") + (QString(10, u' ') + numberText(m_memory)).right(15);
  doOperation(QChar());
}

void PopupCalcEngine::press(Button b) {
  const int index = static_cast<int>(b);
  // B0..B9 and Dot come first in Button, so a digit button's index is its digit.
  if (b <= Button::Dot) {
    autoClear();
    // Buttons append at the end whatever the caret or selection, unlike typed characters.
    setDisplay(m_display + (b == Button::Dot ? QChar(u'.') : QChar(u'0' + index)));
    doOperation(QChar());
    return;
  }
  switch (b) {
    case Button::Plus:
      return doOperation(u'+');
    case Button::Minus:
      return doOperation(u'-');
    case Button::Times:
      return doOperation(u'*');
    case Button::Divide:
      return doOperation(u'/');
    case Button::Equals:
      return doOperation(u'=');
    case Button::Power:
      return doOperation(u'^');
    case Button::Percent:
      return doOperation(u'%');
    case Button::SquareRoot:
      return doOperation(u'S');
    case Button::Invert:
      return doOperation(u'I');
    case Button::PlusMinus: {
      // The sign toggles after the leading blanks, and an added "-" goes in front of them.
      if (m_display.isEmpty()) return;
      QString t = m_display;
      qsizetype first = 0;
      while (first < t.size() && t[first] == u' ') ++first;
      if (first < t.size() && t[first] == u'-')
        t.remove(first, 1);
      else
        t.prepend(u'-');
      setDisplay(t);
      return doOperation(QChar());
    }
    case Button::ClearEntry:
      setDisplay(QStringLiteral("0.0"));
      m_entryStarted = false;
      return;
    case Button::Clear:
      return setUp(std::nullopt);
    case Button::MemRecall:
      // Recall shows the label without "M=", keeping its padding blanks.
      if (m_memory != 0) setDisplay(m_memoryLabel.mid(2));
      return doOperation(QChar());
    case Button::MemPlus:
      m_memory += stringToFloat(m_display);
      return memoryChanged();
    case Button::MemMinus:
      m_memory -= stringToFloat(m_display);
      return memoryChanged();
    case Button::MemTimes:
      m_memory *= stringToFloat(m_display);
      return memoryChanged();
    case Button::MemClear:
      m_memory = 0;
      m_memoryLabel.clear();
      return doOperation(QChar());
    default:
      return;
  }
}

PopupCalcEngine::KeyOutcome PopupCalcEngine::typeChar(QChar c) {
  if (c == u'\r') {
    doOperation(u'=');
    return KeyOutcome::Handled;
  }
  if (c == QChar(27)) return KeyOutcome::Quit;
  if (c == u'\b' || isAsciiDigit(c) || c == u'.') {
    autoClear();
    QString t = m_display;
    int start = std::min(m_selStart, m_selEnd);
    const int end = std::max(m_selStart, m_selEnd);
    // A selection is replaced by the character, or deleted for Backspace; Backspace at position 0
    // changes nothing.
    if (start != end) {
      t.remove(start, end - start);
      if (c != u'\b') t.insert(start++, c);
    } else if (c == u'\b') {
      if (start > 0) t.remove(--start, 1);
    } else {
      t.insert(start++, c);
    }
    // This works like setDisplay, but the caret stays at the edit point for editChange.
    const bool changed = t != m_display;
    m_display = t;
    m_selStart = m_selEnd = start;
    if (changed) editChange();
    return KeyOutcome::Handled;
  }
  if (QStringView(u"cC+*-/=").contains(c)) {
    doOperation(c);
    return KeyOutcome::Handled;
  }
  return KeyOutcome::Ignored;
}

std::optional<double> PopupCalcEngine::result() const {
  // A blank or error display, or a text that reads as a non-finite number, gives no result.
  if (m_error || m_display.trimmed().isEmpty()) return std::nullopt;
  const double v = parseNumber(m_display);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace vz
