#include "controls/numentry.h"

#include <algorithm>
#include <cmath>

#include "controls/asciidigit.h"

namespace vz {

namespace {

QString zeros(int n) { return n > 0 ? QString(n, u'0') : QString(); }

QString trimLeft(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return s.mid(i);
}

// 1-based position of the decimal separator, 0 when there is none (the xBase AT()).
int sepAt(const QString& text) { return static_cast<int>(text.indexOf(kDecimalSep)) + 1; }

// "1234,5": rounded half away from zero on the decimal digits (3.755 gives 3.76 although its
// binary value lies a hair below), and no minus on a value that rounds to zero.
QString fixedText(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = QString::number(v * scale, 'g', 15).toDouble();
  QString s = QString::number(std::round(scaled) / scale, 'f', decimals);
  if (s.startsWith(u'-')) {
    bool allZero = true;
    for (qsizetype i = 1; i < s.size(); ++i)
      if (isAsciiDigit(s[i]) && s[i] != u'0') allZero = false;
    if (allZero) s.remove(0, 1);
  }
  s.replace(u'.', kDecimalSep);
  return s;
}

}  // namespace

double numValue(QStringView t) {
  qsizetype i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  if (i < t.size() && t[i] == u'-') {
    negative = true;
    ++i;
  }
  QString digits;
  while (i < t.size() && isAsciiDigit(t[i])) digits += t[i++];
  if (i < t.size() && t[i] == kDecimalSep) {
    digits += u'.';
    ++i;
    while (i < t.size() && isAsciiDigit(t[i])) digits += t[i++];
  }
  const double v = digits.isEmpty() || digits == u"." ? 0.0 : digits.toDouble();
  if (v == 0.0) return 0.0;
  return negative ? -v : v;
}

NumEntry::NumEntry(db::FieldSpec spec) : m_spec(std::move(spec)) { m_text = transform(0); }

int NumEntry::entryDecimals() const {
  if (!m_spec.picture().isEmpty() && !m_spec.picture().contains(u'.')) return 0;
  return m_spec.decimals();
}

QString NumEntry::transform(double v) const { return m_spec.transform(Value(v)); }

void NumEntry::setText(const QString& text) {
  m_text = text;
  setSelection(m_selStart, m_selEnd);
}

void NumEntry::setValue(double value) { setText(transform(value)); }

double NumEntry::value() const {
  QString t = m_text;
  t.remove(kThousandsSep);
  if (m_spec.valType() == u'C') t.remove(u':');
  return numValue(t);
}

void NumEntry::setSelection(int start, int end) {
  const int n = static_cast<int>(m_text.size());
  m_selStart = std::clamp(start, 0, n);
  m_selEnd = std::clamp(end, 0, n);
}

QString NumEntry::setField(QStringView candidate, int direction) const {
  QString s = candidate.toString();
  if (s.contains(kThousandsSep)) {
    s.remove(kThousandsSep);
    return transform(numValue(s) * direction);
  }
  if (s.contains(u':')) {
    s.remove(u':');
    return transform(numValue(s));
  }
  return transform(numValue(s) * direction);
}

bool NumEntry::fits(double value) const {
  if (!std::isfinite(value)) return false;
  return fixedText(value, entryDecimals()).size() <= m_spec.length() && !transform(value).contains(u'*');
}

bool NumEntry::takeNumber(double value) {
  if (!fits(value)) return false;
  const QString old = m_text;
  m_text = transform(value);
  m_valueChanged = m_text != old;
  m_modified = true;
  m_replaceAll = false;
  setSelection(m_selStart, m_selStart);
  return true;
}

bool NumEntry::processNum(KeyEvent ev) {
  // Clipboard shortcuts, Escape and the like are left to the edit: they neither replace the value
  // nor remove a selection.
  if (ev.isControlChar()) return true;

  const int code = ev.code;
  const QChar key = ev.ch();
  int start = std::min(m_selStart, m_selEnd);
  const int finish = std::max(m_selStart, m_selEnd);
  const QString old = m_text;
  const int length = static_cast<int>(old.size());
  QString text = m_text;
  int pos = start;
  int dec = m_spec.decimals();
  bool inFraction = false;
  bool consumed = false;
  bool accepted = true;
  // The text is a selection removal that has not been formatted again.
  bool raw = false;

  const auto finishKey = [&] {
    if (raw) text = setField(text, 1);
    if (!inFraction && dec > 0 && pos >= sepAt(text) - 1) pos = sepAt(text) - 1;
    m_text = text;
    m_valueChanged = text != old;
    m_modified = true;
    pos = std::clamp(pos, 0, static_cast<int>(text.size()));
    m_selStart = m_selEnd = pos;
    return accepted;
  };

  // Decimals, and whether the caret stands right of the separator.
  if (dec > 0) {
    if (!m_spec.picture().isEmpty() && !m_spec.picture().contains(u'.'))
      dec = 0;
    else
      inFraction = sepAt(text) < start + 1;
  }

  // A selection is removed, or counts as the whole text.
  if (start != finish && !m_replaceAll) {
    if (start == 0 && finish == text.size()) {
      m_replaceAll = true;
    } else {
      text.remove(start, finish - start);
      pos = finish;
      raw = true;
    }
    if (code == vk::Delete || code == vk::Back) {
      start += 1;
      consumed = true;
    } else if (ev.typed) {
      consumed = true;
    }
  }

  // Navigation collapses a selection: the caret goes just before the separator.
  if ((code == vk::End || code == vk::Home || code == vk::Left || code == vk::Right || code == vk::Return ||
       code == vk::Tab) &&
      (m_replaceAll || start != finish)) {
    text = old;
    raw = false;
    m_replaceAll = false;
    start = pos = dec > 0 ? sepAt(text) - 1 : finish;
  }

  // Integer part and fraction.
  QString intPart;
  QString frac;
  int place = 0;
  if (dec > 0) {
    const qsizetype s = text.indexOf(kDecimalSep);
    if (s < 0 || text.isEmpty()) {
      intPart = QStringLiteral("0");
      frac = QStringLiteral("0");
    } else {
      intPart = text.left(s);
      frac = text.mid(s + 1);
    }
    if (inFraction) place = start - static_cast<int>(intPart.size());
  } else {
    intPart = text;
  }

  // The first key of a fresh field replaces the value.
  if (m_replaceAll) {
    bool ok = true;
    if (key == u'.' || key == u',') {
      if (inFraction) {
        ok = false;  // a second separator in the fraction changes nothing
      } else {
        inFraction = true;
        intPart = QStringLiteral("0");
        frac = zeros(dec);
        pos += 1;
      }
    } else if (key == u'-') {
      m_negative = true;
      intPart = QStringLiteral("0");
      frac = zeros(dec);
    } else {
      intPart = QString(key);
      frac = zeros(dec);
    }
    if (ok) {
      text = setField(intPart + kDecimalSep + frac, 1);
      raw = false;
      m_replaceAll = false;
      if (dec > 0)
        pos = inFraction ? sepAt(text) : sepAt(text) - 1;
      else
        pos = static_cast<int>(text.size());
    }
    return finishKey();
  }

  // Backspace and Delete.
  if ((code == vk::Back || code == vk::Delete) && !ev.typed) {
    if (!consumed) {
      if (inFraction) {
        place -= 1;
        if (place <= 1)
          frac.remove(std::max(place, 1) - 1, 1);
        else
          frac = frac.left(place - 1) + frac.mid(place) + zeros(dec - 1);
        pos -= 1;
      } else if (code == vk::Back) {
        if (start > 0) intPart.remove(start - 1, 1);
      } else {
        intPart.remove(start, 1);
        pos += 1;
      }
      if (m_spec.valType() == u'N') {
        text = setField(intPart + kDecimalSep + frac.left(dec), 1);
        if (numValue(text) == 0) start = pos = dec > 0 ? sepAt(text) - 1 : static_cast<int>(text.size());
      } else {
        text = setField(intPart, 1);
      }
      raw = false;
    }
    return finishKey();
  }

  // End and Home only tell where the caret is; the edit moves it.
  if (code == vk::End) {
    if (dec > 0) inFraction = true;
    return finishKey();
  }
  if (code == vk::Home) {
    inFraction = false;
    return finishKey();
  }
  if (code == vk::Left || code == vk::Right) return finishKey();

  const QString fracD = frac.left(dec);

  // Minus: negates a value, or waits for the next digit on zero.
  if (key == u'-' && !text.contains(u'-')) {
    const QString intT = trimLeft(intPart);
    if (numValue(intT) == 0 && numValue(frac) == 0) {
      m_negative = true;
    } else if (dec > 0) {
      if ((intT + kDecimalSep + fracD).size() >= length) {
        accepted = false;
      } else {
        text = setField(intPart + kDecimalSep + fracD, -1);
        raw = false;
      }
    } else if (intT.size() >= length) {
      accepted = false;
    } else {
      text = setField(intPart, -1);
      raw = false;
    }
    return finishKey();
  }

  // Plus makes a negative value positive.
  if (key == u'+' && text.contains(u'-')) {
    text = setField(intPart + kDecimalSep + fracD, -1);
    raw = false;
    return finishKey();
  }

  if (key == u',' || key == u'.') {
    if (!inFraction && dec > 0) {
      pos = sepAt(text);
      inFraction = true;
    }
    return finishKey();
  }

  if (!isAsciiDigit(key)) return finishKey();

  const int direction = m_negative ? -1 : 1;
  if (inFraction) {
    // The digit goes in at the caret's decimal place; later decimals fall off.
    if (place == 1)
      frac = key + frac;
    else
      frac = frac.left(place - 1) + key;
    text = setField(intPart + kDecimalSep + frac.left(dec), direction);
    m_negative = false;
    raw = false;
    if (!consumed) pos += 1;
    return finishKey();
  }

  // Integer digit. A caret among the leading blanks inserts just before the first digit.
  const auto charAt = [&](int place1) {
    const int i = place1 <= 0 ? 0 : place1 - 1;
    return i < intPart.size() ? intPart[i] : QChar();
  };
  if (charAt(start) == u' ') {
    while ((charAt(start) == u' ' || charAt(start) == u'-') && start < intPart.size()) ++start;
    start -= 1;
    pos = start;
  }
  const QString intT = trimLeft(intPart);
  const bool zero = numValue(intPart) == 0;
  const auto insertDigit = [&] {
    if (zero) {
      intPart = QString(key);
      pos = start + 1;
    } else {
      intPart.insert(start, key);
    }
  };
  QString candidate;
  if (dec > 0) {
    if ((intT + kDecimalSep + fracD).size() < length || zero)
      insertDigit();
    else
      accepted = false;
    candidate = (intPart + kDecimalSep + fracD).right(length);
  } else {
    if (m_spec.valType() == u'C' && intT.size() < length)
      intPart.insert(start, key);
    else if (intT.size() < length || zero)
      insertDigit();
    else
      accepted = false;
    candidate = intPart.right(length);
  }
  text = setField(candidate, direction);
  m_negative = false;
  raw = false;
  return finishKey();
}

}  // namespace vz
