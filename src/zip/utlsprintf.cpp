/*
 * Expands a printf-like format in one pass: backslash escapes are resolved, each % directive takes
 * the next value in order, and valueText and valueInt turn values into text or integers, while
 * utlSprintfNumber also reads width and precision digits out of the format.
 */
#include "zip/utlsprintf.h"

#include <cmath>

namespace vz {

// Keeps leading digits and one sign, stopping at the first other character: " 12ab" gives 12, and
// "abc" gives 0 because toLongLong yields 0 for text that is no number.
long long utlSprintfNumber(const QString& text) {
  const QString t = text.trimmed();
  QString taken;
  bool sign = false;
  for (QChar c : t) {
    if (c.isDigit()) {
      taken += c;
    } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !sign) {
      sign = true;
      taken += c;
    } else {
      break;
    }
  }
  return taken.toLongLong();
}

// Whole numbers under 1e15 in size print without a fraction, so 3.0 becomes "3".
static QString valueText(const Value& v) {
  if (v.isNumber()) {
    const double d = v.toNumber();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<long long>(d));
  }
  return v.toString();
}

static long long valueInt(const Value& v) {
  if (v.isNumber()) return static_cast<long long>(v.toNumber());
  if (v.isLogic()) return v.toLogic() ? 1 : 0;
  return utlSprintfNumber(v.toString());
}

QString utlSprintf(const QString& format, const std::vector<Value>& values) {
  if (values.empty()) return format;
  QString out;
  size_t next = 0;
  const int n = static_cast<int>(format.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = format[i];
    // An unknown escape keeps its backslash, "\a" yields nothing, and a lone backslash at the very
    // end is copied as it is.
    if (c == QLatin1Char('\\') && i + 1 < n) {
      const QChar e = format[++i];
      switch (e.unicode()) {
        case 'a':
          break;
        case 'b':
          out += QChar(8);
          break;
        case 'f':
          out += QChar(12);
          break;
        case 'n':
          out += QStringLiteral("\r\n");
          break;
        case 'r':
          out += QChar(13);
          break;
        case 't':
          out += QChar(9);
          break;
        case 'v':
          out += QChar(11);
          break;
        case '\\':
        case '\'':
        case '"':
        case '?':
          out += e;
          break;
        default:
          out += QLatin1Char('\\');
          out += e;
      }
      continue;
    }
    if (c != QLatin1Char('%') || i + 1 >= n) {
      out += c;
      continue;
    }
    ++i;
    if (format[i] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      continue;
    }
    bool left = false, alt = false, isLong = false;
    QChar pad = QLatin1Char(' ');
    int width = 0, precision = -1;
    if (i < n && format[i] == QLatin1Char('-')) left = true, ++i;
    if (i < n && format[i] == QLatin1Char('#')) alt = true, ++i;
    // The "0" is not skipped: the digit loop below reads it as part of the width, "05" giving 5.
    if (i < n && format[i] == QLatin1Char('0')) pad = QLatin1Char('0');
    if (i < n && format[i].isDigit()) {
      width = static_cast<int>(utlSprintfNumber(format.mid(i)));
      while (i < n && format[i].isDigit()) ++i;
    }
    if (i < n && format[i] == QLatin1Char('.')) {
      ++i;
      precision = static_cast<int>(utlSprintfNumber(format.mid(i)));
      while (i < n && format[i].isDigit()) ++i;
    }
    if (i < n && format[i] == QLatin1Char('l')) isLong = true, ++i;
    if (i >= n) break;
    const QChar conv = format[i];
    // Every directive uses up one value slot, even one with an unknown letter; without a value the
    // text stays empty but is still padded to the width.
    const Value v = next < values.size() ? values[next] : Value();
    const bool have = next < values.size();
    ++next;
    QString text;
    bool numeric = false;
    if (have) {
      switch (conv.unicode()) {
        case 'c':
          text = valueText(v).left(1);
          break;
        case 's':
          text = valueText(v);
          break;
        case 'd':
        case 'i': {
          long long x = valueInt(v);
          // Without "l" the integer wraps to 16 bits: 70000 prints as 4464 and 40000 as -25536.
          if (!isLong) x = static_cast<int16_t>(static_cast<uint16_t>(x));
          text = QString::number(x);
          numeric = true;
          break;
        }
        case 'u': {
          const long long x = valueInt(v);
          text = isLong ? QString::number(static_cast<uint32_t>(x)) : QString::number(static_cast<int32_t>(x));
          numeric = true;
          break;
        }
        case 'x':
        case 'X': {
          // Hex takes the low 32 bits; "0x" is added before the case change, so %#X of 31 gives
          // "0X1F".
          text = QString::number(static_cast<uint32_t>(valueInt(v)), 16);
          if (alt) text.prepend(QStringLiteral("0x"));
          if (conv == QLatin1Char('X')) text = text.toUpper();
          break;
        }
        default:
          break;
      }
    }
    // On d, i and u the precision adds zeros after the sign, %.4d of -7 giving "-0007"; on every
    // other conversion a positive precision cuts the text.
    if (numeric && precision >= 0) {
      const bool neg = text.startsWith(QLatin1Char('-'));
      QString digits = neg ? text.mid(1) : text;
      if (digits.size() < precision) digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
      text = neg ? QLatin1Char('-') + digits : digits;
    } else if (precision > 0 && precision < text.size()) {
      text.truncate(precision);
    }
    if (width > text.size()) {
      const QString fill(width - text.size(), left ? QLatin1Char(' ') : pad);
      text = left ? text + fill : fill + text;
    }
    out += text;
  }
  return out;
}

}  // namespace vz
