/*
 * Formats numbers and texts through xBase pictures and reads German number text back. Each entry
 * point first splits the picture with parse into upper-cased "@" function letters and a mask.
 * Number output rounds with roundHalfAway, fills integer digits right to left over the part before
 * the first ".", then fills decimals left to right after it. The Value overload dispatches by
 * type, and readNumber with a picture removes the mask's literal characters before handing the
 * text to the plain readNumber.
 */
#include "platform/base/picture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vz {
namespace {

struct Picture {
  QString functions;  // upper-cased letters after "@"
  QStringView mask;
  bool has(char f) const { return functions.contains(QLatin1Char(f)); }
};

// Only the first blank ends the function part: "@R 99:99" gives functions "R" and mask "99:99",
// and "@Z" with no blank gives functions "Z" and an empty mask.
Picture parse(QStringView picture) {
  Picture p;
  if (picture.startsWith(QLatin1Char('@'))) {
    const qsizetype blank = picture.indexOf(QLatin1Char(' '));
    // The length blank - 1 leaves out the "@" and stops before the blank.
    p.functions = picture.mid(1, blank < 0 ? -1 : blank - 1).toString().toUpper();
    p.mask = blank < 0 ? QStringView() : picture.mid(blank + 1);
  } else {
    p.mask = picture;
  }
  return p;
}

bool isDigitPlace(QChar c) { return c == QLatin1Char('9') || c == QLatin1Char('#'); }

bool isTextPlace(QChar c) {
  switch (c.unicode()) {
    case '9':
    case '#':
    case 'X':
    case 'x':
    case 'A':
    case 'a':
    case 'N':
    case 'n':
    case 'L':
    case 'l':
    case 'Y':
    case 'y':
    case '!':
      return true;
    default:
      return false;
  }
}

QString plainGerman(double number) {
  QString s = Value(number).display();
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  return s;
}

}  // namespace

double roundHalfAway(double number, int decimals) {
  if (!std::isfinite(number) || decimals < 0 || decimals > 15) return number;
  const double scale = std::pow(10.0, decimals);
  double x = number * scale;
  if (std::fabs(x) >= 1e15) return number;
  // A nudge of a few units in the last place: 1.005 is stored as 1.00499999… and must still round
  // up, as the amount a user typed.
  x += std::copysign(std::fabs(x) * 4 * DBL_EPSILON, x);
  return std::round(x) / scale;
}

QString transform(double number, QStringView picture) {
  const Picture p = parse(picture);
  const QStringView mask = p.mask;
  // With no mask there is no width, so "Z" turns zero into an empty text rather than blanks.
  if (mask.isEmpty()) return p.has('Z') && number == 0.0 ? QString() : plainGerman(number);

  const qsizetype dot = mask.indexOf(QLatin1Char('.'));
  const QStringView intMask = dot < 0 ? mask : mask.left(dot);
  const QStringView decMask = dot < 0 ? QStringView() : mask.mid(dot + 1);
  // Only digit places after the point count as decimals: "9,999.99" gives 2, and literal
  // characters there add none.
  int decimals = 0;
  for (QChar c : decMask)
    if (isDigitPlace(c)) ++decimals;
  bool intHasPlaces = false;
  for (QChar c : intMask)
    if (isDigitPlace(c)) intHasPlaces = true;

  if (!std::isfinite(number)) return QString(mask.size(), QLatin1Char('*'));
  const double rounded = roundHalfAway(number, decimals);
  // The zero test comes after rounding, so 0.004 through a two-decimal picture also shows as
  // blanks.
  if (p.has('Z') && rounded == 0.0) return QString(mask.size(), QLatin1Char(' '));
  const bool negative = rounded < 0.0;
  // Digits come from the absolute value; the sign is placed separately by the walk below.
  const QString digits = QString::number(std::fabs(rounded), 'f', decimals);
  const qsizetype point = digits.indexOf(QLatin1Char('.'));
  QString intDigits = point < 0 ? digits : digits.left(point);
  const QString decDigits = point < 0 ? QString() : digits.mid(point + 1);
  if (intDigits == QLatin1String("0") && !intHasPlaces) intDigits.clear();

  // Starting from blanks leaves every mask position left of the digits blank.
  QString out(mask.size(), QLatin1Char(' '));
  qsizetype left = intDigits.size();  // digits still to place, taken from the right
  bool minusPlaced = !negative;
  // Trace of 12.5 through "9,999,999.99": intDigits is "12". Index 8 gets "2" and index 7 gets
  // "1", then left is 0, so indices 0 to 6 stay blank and the result is "       12,50".
  for (qsizetype i = intMask.size() - 1; i >= 0; --i) {
    const QChar c = intMask[i];
    if (left > 0) {
      if (isDigitPlace(c))
        out[i] = intDigits[--left];
      else
        out[i] = c == QLatin1Char(',') ? QLatin1Char('.') : c;
    } else if (!minusPlaced) {
      out[i] = QLatin1Char('-');
      minusPlaced = true;
    }
  }
  // Digits left over, or no room for the minus, means overflow and a row of stars across the full
  // width.
  if (left > 0 || !minusPlaced) return QString(mask.size(), QLatin1Char('*'));

  if (dot >= 0) {
    // decDigits holds exactly `decimals` characters from QString::number, one for each digit
    // place, so next stays in range.
    out[dot] = QLatin1Char(',');
    qsizetype next = 0;
    for (qsizetype i = 0; i < decMask.size(); ++i) {
      const QChar c = decMask[i];
      out[dot + 1 + i] = isDigitPlace(c) ? decDigits[next++] : c;
    }
  }
  return out;
}

QString transform(QStringView text, QStringView picture) {
  const Picture p = parse(picture);
  const bool upperAll = p.has('!');
  if (p.mask.isEmpty()) return upperAll ? text.toString().toUpper() : text.toString();

  QString out;
  out.reserve(p.mask.size());
  const bool insert = p.has('R');
  qsizetype next = 0;
  for (qsizetype i = 0; i < p.mask.size(); ++i) {
    const QChar c = p.mask[i];
    if (isTextPlace(c)) {
      // With "R", text is taken only at places, in order, and literals are inserted between them.
      // Without it, position i of the text belongs to position i of the mask, so "1234" through
      // "99:99" gives "12:4 " instead of "12:34".
      const qsizetype from = insert ? next++ : i;
      // Missing text becomes blanks and text past the mask width is dropped.
      QChar ch = from < text.size() ? text[from] : QLatin1Char(' ');
      if (upperAll || c == QLatin1Char('!')) ch = ch.toUpper();
      out += ch;
    } else {
      out += c;
    }
  }
  return out;
}

QString transform(const Value& value, QStringView picture) {
  switch (value.type()) {
    case Value::Type::Number:
      return transform(value.toNumber(), picture);
    case Value::Type::String:
      return transform(QStringView(value.toString()), picture);
    case Value::Type::Symbol:
      return transform(QStringView(value.toSymbol().name), picture);
    case Value::Type::Date:
      return dtoc(value.toDate());
    case Value::Type::Logic:
      return value.toLogic() ? QStringLiteral("T") : QStringLiteral("F");
    case Value::Type::Nil:
      // Nil fills the mask width with blanks; with an empty mask that gives an empty text.
      return QString(parse(picture).mask.size(), QLatin1Char(' '));
    case Value::Type::Object:
      return {};
  }
  return {};
}

std::optional<double> readNumber(QStringView text) {
  const QStringView t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
  QString plain;
  // Integer part: thousands separators only in whole groups of three ("12.5" is no number, so a
  // decimal point typed the English way is refused instead of read as 125).
  int group = 0, groups = 0;
  for (; i < t.size() && t[i] != QLatin1Char(','); ++i) {
    const QChar c = t[i];
    // Only ASCII digits count; digits from other scripts make the text no number.
    if (c.isDigit() && c.unicode() < 128) {
      plain += c;
      ++group;
    } else if (c == QLatin1Char('.')) {
      if (group == 0 || (groups == 0 ? group > 3 : group != 3)) return std::nullopt;
      ++groups;
      group = 0;
    } else {
      return std::nullopt;
    }
  }
  if (groups > 0 && group != 3) return std::nullopt;
  // After the decimal comma only ASCII digits may follow; a thousands "." there is refused.
  if (i < t.size()) {  // decimal comma
    plain += QLatin1Char('.');
    for (++i; i < t.size(); ++i) {
      if (!t[i].isDigit() || t[i].unicode() >= 128) return std::nullopt;
      plain += t[i];
    }
  }
  // A sign or comma with no digit ("-", ",") is refused; ",5" reads as 0.5.
  if (!std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isDigit(); })) return std::nullopt;
  bool ok = false;
  const double v = plain.toDouble(&ok);
  if (!ok) return std::nullopt;
  return negative ? -v : v;
}

std::optional<double> readNumber(QStringView text, QStringView picture) {
  const QStringView mask = parse(picture).mask;
  QString kept;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i < mask.size()) {
      const QChar c = mask[i];
      // A character is dropped only where it equals the mask's literal at the same position. Digit
      // places and separators are always kept, so "12:34" through "99:99" becomes "1234".
      if (!isDigitPlace(c) && c != QLatin1Char(',') && c != QLatin1Char('.') && text[i] == c) continue;
    }
    kept += text[i];
  }
  return readNumber(kept);
}

}  // namespace vz
