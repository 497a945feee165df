/*
 * Computes the month calendar's dates and pixel layout as plain values, without drawing anything.
 * PeCalendarState keeps the current date and turns keys, menu commands, year text and cell clicks
 * into moves. Each move answers how much must be repainted. CalendarGeometry derives every
 * rectangle, line and hit from the control size alone. Both classes place dates through
 * calendarColumn, so a date's state column matches its drawn cell when both use the same first
 * weekday.
 */
#include "controls/calendar.h"

#include <algorithm>
#include <mutex>
#include <span>

#include "controls/keyevent.h"
#include "platform/db/expression.h"

namespace vz {

bool isLeapYear(int year) { return Date::isLeapYear(year); }

void registerCalendarFunctions() {
  static std::once_flag once;
  // call_once makes repeated registration a no-op; the argument is converted to a number and
  // truncated to int before the test.
  std::call_once(once, [] {
    db::registerFunction(
        QStringLiteral("ISLEAPYEAR"),
        [](std::span<const Value> a) { return Value(isLeapYear(static_cast<int>(a[0].toNumber()))); }, 1, 1);
  });
}

Date firstDayOfMonth(Date d) { return d.isEmpty() ? Date() : Date::fromYmd(d.year(), d.month(), 1); }

Date lastDayOfMonth(Date d) {
  if (d.isEmpty()) return Date();
  const int y = d.month() == 12 ? d.year() + 1 : d.year();
  const int m = d.month() == 12 ? 1 : d.month() + 1;
  // Takes the first of the following month less one day, and December rolls into January. For
  // example, February 2024 gives 1 March 2024 less one day, which is 29 February.
  return dateDec(Date::fromYmd(y, m, 1), 1);
}

Date dateDec(Date d, unsigned n) { return d.addDays(-static_cast<int>(n)); }

int getMonth(unsigned commandId) {
  return commandId >= kMonthMenuFirstId && commandId < kMonthMenuFirstId + 12
             ? static_cast<int>(commandId - kMonthMenuFirstId) + 1
             : 0;
}

bool pointInside(const CalRect& r, int x, int y) { return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom; }

CalPoint calendarPopupOrigin(const CalRect& field, const CalRect& desktop, int width, int height) {
  const int below = field.bottom + 2;
  const int above = field.top - 2;
  const int right = field.right - 2;
  const int fieldHeight = field.bottom - field.top;
  // The test adds the pop-up height to the field's top less 2. For example, with a field from 500
  // to 520, height 200 and desktop bottom 768, 698 fits and y becomes 522. With a field top of
  // 600, 798 does not fit, so y becomes 398.
  int y = above + height > desktop.bottom ? above - height : field.top + 2 + fieldHeight;
  // When neither side fits, the pop-up ends fieldHeight + 2 pixels above the desktop bottom.
  if (above - height < desktop.top && below + height > desktop.bottom) y = desktop.bottom - 2 - fieldHeight - height;
  const int x = right + width > desktop.right ? right - width : field.left + 2;
  return {x, y};
}

int calendarWeekday(Date d) { return d.isEmpty() ? 0 : d.dayOfWeek() % 7 + 1; }

unsigned firstDayOfTheWeek(Qt::DayOfWeek first) {
  if (first == Qt::Monday) return 2;
  if (first == Qt::Sunday) return 1;
  return 0;
}

unsigned firstDayOfTheWeekFromLocale(const QLocale& locale) { return firstDayOfTheWeek(locale.firstDayOfWeek()); }

int calendarColumn(Date d, unsigned firstDay) {
  const int first = firstDay == 1 ? 1 : 2;
  // Subtracts the first column's weekday. With Monday first, a Sunday (1) gives 0 and wraps to
  // column 7, while a Monday (2) gives column 1.
  int column = calendarWeekday(d) - (first - 1);
  if (column <= 0) column += 7;
  return column;
}

int clampCalendarYear(int year) { return std::clamp(year, kMinCalendarYear, kMaxCalendarYear); }

// ---------------------------------------------------------------------------------------------

PeCalendarState::PeCalendarState(Date current) : m_current(current.isEmpty() ? Date::today() : current) {}

void PeCalendarState::setFirstDayOfTheWeek(unsigned day) { m_firstDay = day == 1 ? 1 : 2; }

PeCalendarState::Redraw PeCalendarState::setCurrentDate(Date d) {
  if (d.isEmpty() || d == m_current) return Redraw::None;
  const bool sameMonth = d.year() == m_current.year() && d.month() == m_current.month();
  m_current = d;
  return sameMonth ? Redraw::Partial : Redraw::Full;
}

Date PeCalendarState::castRowCol2Date(int row, int column) const {
  const Date first = firstDayOfMonth(m_current);
  // Take Monday first and a month whose 1st is a Wednesday, in column 3. Row 1 column 1 is two
  // days before the 1st, and row 2 column 1 is the 6th.
  return first.addDays(7 * (row - 1) + (column - castDate2Column(first)));
}

int PeCalendarState::currentRowNumber() const {
  // The same layout inverted: with the 1st in column 3, day 6 gives (6 + 3 - 2) / 7 + 1 = 2.
  return (m_current.day() + castDate2Column(firstDayOfMonth(m_current)) - 2) / 7 + 1;
}

bool PeCalendarState::inShownMonth(Date d) const {
  return !d.isEmpty() && d >= firstDayOfMonth(m_current) && d <= lastDayOfMonth(m_current);
}

Date PeCalendarState::dayAt(int row, int column) const {
  if (row < 1 || row > 6 || column < 1 || column > 7) return Date();
  const Date d = castRowCol2Date(row, column);
  // Cells before the 1st or after the last day hold dates of neighbouring months and come back
  // empty.
  return inShownMonth(d) ? d : Date();
}

PeCalendarState::Redraw PeCalendarState::moveDays(int n) {
  const Date d = m_current.addDays(n);
  // An empty result from addDays leaves the date unchanged; the month test runs against the old
  // current date, before it is replaced.
  if (d.isEmpty()) return Redraw::None;
  const bool inMonth = inShownMonth(d);
  m_current = d;
  return inMonth ? Redraw::Partial : Redraw::Full;
}

PeCalendarState::Redraw PeCalendarState::moveMonths(int n) {
  const int y = m_current.year();
  const int d = m_current.day();
  const int total = y * 12 + (m_current.month() - 1) + n;
  // Counts months from year 0 and divides with flooring, so negative totals still give a month
  // from 1 to 12. For example, January 2024 minus one gives total 24287, year 2023 and month 12.
  const int ty = total >= 0 ? total / 12 : (total - 11) / 12;
  const int tm = total - ty * 12 + 1;
  Date target;
  if (ty == y) {
    // For example, 31 March minus one month gives 28 February. 31 December 2023 plus two months
    // tries 31 February 2024 and falls back to 29 February.
    target = Date::fromYmd(ty, tm, std::min(d, 28));
  } else {
    target = Date::fromYmd(ty, tm, d);
    if (target.isEmpty()) target = Date::fromYmd(ty, tm, Date::daysInMonth(ty, tm));
  }
  if (target.isEmpty()) return Redraw::None;  // outside the calendar's years
  m_current = target;
  return Redraw::Full;
}

PeCalendarState::Redraw PeCalendarState::moveYears(int n) {
  const int ty = m_current.year() + n;
  const int m = m_current.month();
  const int d = m_current.day();
  const Date target = !isLeapYear(ty) && m == 2 && d == 29 ? Date::fromYmd(ty, 2, 28) : Date::fromYmd(ty, m, d);
  if (target.isEmpty()) return Redraw::None;
  m_current = target;
  return Redraw::Full;
}

PeCalendarState::Redraw PeCalendarState::keyDown(int vkCode) {
  switch (vkCode) {
    case vk::Right:
      return moveDays(1);
    case vk::Left:
      return moveDays(-1);
    case vk::Up:
      return moveDays(-7);
    case vk::Down:
      return moveDays(7);
    case vk::Prior:
      return moveMonths(-1);
    case vk::Next:
      return moveMonths(1);
    case vk::Home:
      return moveDays(1 - m_current.day());
    case vk::End:
      return moveDays(lastDayOfMonth(m_current).day() - m_current.day());
    default:
      return Redraw::None;
  }
}

PeCalendarState::Redraw PeCalendarState::chooseMonth(unsigned commandId) {
  const int month = getMonth(commandId);
  // Moves by the difference of month numbers, so the year stays the same.
  return month == 0 ? Redraw::None : moveMonths(month - m_current.month());
}

PeCalendarState::Redraw PeCalendarState::applyYear(QStringView yearText) {
  const QStringView t = yearText.trimmed();
  qsizetype n = 0;
  while (n < t.size() && n < 9 && t[n].isDigit()) ++n;
  if (n == 0) return Redraw::None;
  const int year = clampCalendarYear(t.left(n).toInt());
  return year == m_current.year() ? Redraw::None : moveYears(year - m_current.year());
}

PeCalendarState::Redraw PeCalendarState::selectDay(int row, int column) {
  const Date d = dayAt(row, column);
  return d.isEmpty() ? Redraw::None : setCurrentDate(d);
}

// ---------------------------------------------------------------------------------------------

CalendarGeometry::CalendarGeometry(int width, int height)
    : m_ctlRight(std::max(width, 0)),
      m_ctlBottom(std::max(height, 0)),
      m_gridWidth(m_ctlRight / 7 * 7),
      m_gridHeight(std::max(m_ctlBottom - kHeaderHeight, 0) / 6 * 6) {}

CalRect CalendarGeometry::cellRect(int row, int column) const {
  // For example, a 200 × 200 control has a 196 × 174 grid with columns of 28 and rows of 24
  // pixels. A cell's right edge is the next cell's left.
  const int left = gridLeft() + (column - 1) * columnWidth();
  const int top = gridTop() + row * rowHeight();
  return {left, top, left + columnWidth(), top + rowHeight()};
}

CalRect CalendarGeometry::dayTextRect(int row, int column) const {
  CalRect r = cellRect(row, column);
  r.top += 2;
  r.bottom += 2;
  return r;
}

CalRect CalendarGeometry::highlightFill(int row, int column) const {
  const CalRect r = cellRect(row, column);
  return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

CalRect CalendarGeometry::unhighlightFill(int row, int column) const {
  const CalRect r = cellRect(row, column);
  return {r.left + 1, r.top + 1, r.right, r.bottom};
}

// Ends one pixel above the grid; the title band ends two pixels above it and spans the full
// control width.
CalRect CalendarGeometry::headerBox() const { return {0, 0, gridRight(), gridTop() - 1}; }

CalRect CalendarGeometry::titleBand() const { return {0, 0, m_ctlRight, kHeaderHeight - 2}; }

CalPoint CalendarGeometry::titleOrigin(int cx, int cy) const {
  const CalRect t = titleBand();
  // Centres the title. For example, a 200-pixel control and a 120 × 16 title give x = 100 - 60 =
  // 40 and y = 23 / 2 - 8 = 3.
  return {(t.right - t.left) / 2 - cx / 2, (t.bottom - t.top) / 2 - cy / 2};
}

CalRect CalendarGeometry::monthNameRect(CalPoint origin, int monthNameWidth) const {
  const CalRect t = titleBand();
  const int left = t.left + origin.x;
  return {left, t.top + origin.y, left + monthNameWidth, t.bottom};
}

CalRect CalendarGeometry::yearRect(const CalRect& monthName, int yearWidth) const {
  return {monthName.right, monthName.top, monthName.right + yearWidth, monthName.bottom};
}

// The bottoms of the weekday row and of weeks 1 to 5.
std::vector<int> CalendarGeometry::horizontalLines() const {
  std::vector<int> ys;
  for (int i = 1; i <= 6; ++i) ys.push_back(gridTop() + i * rowHeight());
  return ys;
}

std::vector<int> CalendarGeometry::verticalLines() const {
  std::vector<int> xs;
  for (int i = 1; i <= 6; ++i) xs.push_back(gridLeft() + i * columnWidth());
  return xs;
}

std::array<CalPoint, 3> CalendarGeometry::leftArrow() const { return {{{10, 13}, {14, 9}, {14, 17}}}; }

std::array<CalPoint, 3> CalendarGeometry::rightArrow() const {
  const int r = gridRight();
  return {{{r - 10, 13}, {r - 14, 9}, {r - 14, 17}}};
}

std::array<CalendarGeometry::WeekdayCell, 7> CalendarGeometry::weekdayRow(unsigned firstDay) const {
  const int first = firstDay == 1 ? 1 : 2;
  std::array<WeekdayCell, 7> row;
  for (int i = 0; i < 7; ++i) {
    const int left = gridLeft() + i * m_gridWidth / 7;
    const int top = gridTop() + 1;
    row[i].rect = {left, top, left + columnWidth(), top + rowHeight()};
    row[i].weekday = (first - 1 + i) % 7 + 1;
    // Sunday first colours the first and last columns; Monday first colours the last two.
    row[i].red = first == 1 ? (i == 0 || i == 6) : (i == 5 || i == 6);
  }
  return row;
}

std::vector<CalendarGeometry::DayCell> CalendarGeometry::dayCells(Date d, unsigned firstDay) const {
  std::vector<DayCell> cells;
  if (d.isEmpty()) return cells;
  const Date first = firstDayOfMonth(d);
  const int days = Date::daysInMonth(d.year(), d.month());
  int row = 1;
  // Wraps to column 1 of the next row after column 7. So a 31-day month whose 1st is in column 7
  // reaches row 6.
  int column = calendarColumn(first, firstDay);
  for (int day = 1; day <= days; ++day) {
    cells.push_back({day, row, column, dayTextRect(row, column)});
    if (column == 7) {
      column = 1;
      ++row;
    } else {
      ++column;
    }
  }
  return cells;
}

CalendarGeometry::Hit CalendarGeometry::hitTest(int x, int y, const CalRect& monthName, const CalRect& year,
                                                bool doubleClick) const {
  // The header runs to y 25 inclusive. There, double-clicks hit nothing, and a 20-pixel strip at
  // each end is tested before the month name and year.
  if (y <= kHeaderHeight) {
    if (doubleClick) return {};
    if (x < 20) return {Hit::PrevMonth};
    if (x > gridRight() - 20) return {Hit::NextMonth};
    if (pointInside(monthName, x, y)) return {Hit::MonthName};
    if (pointInside(year, x, y)) return {Hit::Year};
    return {};
  }
  // A zero row height or column width would divide by zero below.
  if (x < 0 || rowHeight() <= 0 || columnWidth() <= 0) return {};
  if (doubleClick && y <= kHeaderHeight + rowHeight()) return {};
  // Row 0, the weekday row, is rejected, and so is column 8 or more, which lies in the margin to
  // the right. For example, with rows of 24 and columns of 28, x 60 and y 80 give row 2 and column
  // 3.
  const int row = (y - kHeaderHeight) / rowHeight();
  const int column = x / columnWidth() + 1;
  if (row < 1 || row > 6 || column > 7) return {};
  return {Hit::Day, row, column};
}

}  // namespace vz
