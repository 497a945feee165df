#pragma once

#include <QString>
#include <compare>
#include <cstdint>

namespace vz {

// A calendar date as its Julian day number; 0 is the empty date ("  .  .    ").
class Date {
 public:
  constexpr Date() = default;
  static Date fromJulian(std::int32_t jd) {
    Date d;
    d.m_jd = jd;
    return d;
  }
  // An impossible day (31.02.) gives the empty date.
  static Date fromYmd(int year, int month, int day);
  static Date today();

  bool isEmpty() const { return m_jd == 0; }
  std::int32_t julian() const { return m_jd; }
  int year() const;
  int month() const;
  int day() const;
  // 1 = Monday … 7 = Sunday.
  int dayOfWeek() const;

  Date addDays(int n) const { return isEmpty() ? Date() : fromJulian(m_jd + n); }
  int daysTo(Date other) const { return other.m_jd - m_jd; }

  auto operator<=>(const Date&) const = default;

  static bool isValidYmd(int year, int month, int day);
  static int daysInMonth(int year, int month);
  static bool isLeapYear(int year);

 private:
  std::int32_t m_jd = 0;
};

inline constexpr const char* kEmptyDateText = "  .  .    ";

// "DD.MM.YYYY"; the empty date gives "  .  .    ".
QString dtoc(Date d);
// "YYYYMMDD"; the empty date gives eight blanks.
QString dtos(Date d);
// Reads "DD.MM.YYYY" (two-digit years are taken as 19xx/20xx by the usual epoch 1950–2049);
// anything blank or invalid gives the empty date.
Date ctod(QStringView text);
// Reads "YYYYMMDD"; blank or invalid gives the empty date.
Date stod(QStringView text);

}  // namespace vz
