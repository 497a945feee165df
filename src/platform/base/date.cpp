/*
 * Date stores a Julian day number, so adding days and comparing are plain integer operations, and
 * the calendar fields are computed from that number on demand by split. fromYmd checks a day and
 * converts it the other way. The text forms dtoc (DD.MM.YYYY) and dtos (YYYYMMDD), and their
 * readers ctod and stod, go through these two conversions, and any invalid input ends as the empty
 * date 0.
 */
#include "platform/base/date.h"

#include <QDate>

namespace vz {

// 1900 is not a leap year, 2000 is.
bool Date::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Date::daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool Date::isValidYmd(int y, int m, int d) {
  // Years are limited to 1–9999, so dtoc and dtos always write exactly four year digits.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

Date Date::fromYmd(int y, int m, int d) {
  if (!isValidYmd(y, m, d)) return Date();
  // Gregorian calendar to Julian day number (Fliegel & Van Flandern).
  const int a = (14 - m) / 12;
  const int yy = y + 4800 - a;
  const int mm = m + 12 * a - 3;
  return fromJulian(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

Date Date::today() {
  const QDate q = QDate::currentDate();
  return fromYmd(q.year(), q.month(), q.day());
}

namespace {
struct Ymd {
  int y, m, d;
};
Ymd split(std::int32_t jd) {
  // The inverse of fromYmd: 2451545 gives b=67, c=36465, d=99, e=306, m=10, which is 1.1.2000
  // again.
  const int a = jd + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}
}  // namespace

int Date::year() const { return isEmpty() ? 0 : split(m_jd).y; }
int Date::month() const { return isEmpty() ? 0 : split(m_jd).m; }
int Date::day() const { return isEmpty() ? 0 : split(m_jd).d; }
// Julian day 0 mod 7 is a Monday, so 2451545 % 7 = 5 gives 6, a Saturday, for 1.1.2000.
int Date::dayOfWeek() const { return isEmpty() ? 0 : (m_jd % 7) + 1; }

QString dtoc(Date d) {
  if (d.isEmpty()) return QString::fromLatin1(kEmptyDateText);
  return QStringLiteral("%1.%2.%3")
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString dtos(Date d) {
  if (d.isEmpty()) return QString(8, QLatin1Char(' '));
  return QStringLiteral("%1%2%3")
      .arg(d.year(), 4, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'));
}

namespace {
// Parses up to `maxDigits` digits starting at pos; -1 when there are none.
int number(QStringView t, qsizetype& pos, int maxDigits) {
  while (pos < t.size() && t[pos] == QLatin1Char(' ')) ++pos;
  int value = 0, n = 0;
  while (pos < t.size() && n < maxDigits && t[pos].isDigit()) {
    const char16_t c = t[pos].unicode();
    // isDigit also accepts decimal digits outside ASCII; those are read through digitValue.
    value = value * 10 + (c <= u'9' ? c - u'0' : t[pos].digitValue());
    ++pos;
    ++n;
  }
  return n == 0 ? -1 : value;
}
bool separator(QStringView t, qsizetype& pos) {
  if (pos < t.size() && (t[pos] == QLatin1Char('.') || t[pos] == QLatin1Char('/') || t[pos] == QLatin1Char('-'))) {
    ++pos;
    return true;
  }
  return false;
}
}  // namespace

Date ctod(QStringView text) {
  qsizetype pos = 0;
  const int d = number(text, pos, 2);
  // Day and month take at most two digits each, and each must be followed by '.', '/' or '-', so
  // "5.3.24" and "05-03-2024" both read.
  if (d < 0 || !separator(text, pos)) return Date();
  const int m = number(text, pos, 2);
  if (m < 0 || !separator(text, pos)) return Date();
  const qsizetype start = pos;
  int y = number(text, pos, 4);
  if (y < 0) return Date();
  while (pos < text.size() && text[pos] == QLatin1Char(' ')) ++pos;
  // Anything but blanks after the year makes the whole text invalid.
  if (pos != text.size()) return Date();
  // A year of at most two characters is widened: "24" gives 2024 and "50" gives 1950, while "0024"
  // stays year 24.
  if (pos - start <= 2 && y < 100) y += y < 50 ? 2000 : 1900;
  return Date::fromYmd(y, m, d);
}

Date stod(QStringView text) {
  // dtos's eight blanks pass this length check but fail toInt, so they give the empty date as
  // well.
  if (text.size() < 8) return Date();
  bool oky = false, okm = false, okd = false;
  const int y = text.mid(0, 4).toInt(&oky);
  const int m = text.mid(4, 2).toInt(&okm);
  const int d = text.mid(6, 2).toInt(&okd);
  if (!oky || !okm || !okd) return Date();
  return Date::fromYmd(y, m, d);
}

}  // namespace vz
