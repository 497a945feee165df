#pragma once

#include <QLocale>
#include <QStringView>
#include <array>
#include <vector>

#include "platform/base/date.h"

namespace vz {

// Date helpers of the month calendar.
bool isLeapYear(int year);
// Makes ISLEAPYEAR(year) callable by name from stored expressions (once; later calls do nothing).
void registerCalendarFunctions();
Date firstDayOfMonth(Date d);
Date lastDayOfMonth(Date d);
// The date n days earlier.
Date dateDec(Date d, unsigned n);

// Command ids of the month menu: 3001 January … 3012 December.
inline constexpr unsigned kMonthMenuFirstId = 3001;
// Month 1..12 of a month-menu command id; 0 for any other id.
int getMonth(unsigned commandId);

// A rectangle in pixels of the control's client area, edges included.
struct CalRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CalRect&) const = default;
};
struct CalPoint {
  int x = 0, y = 0;
  bool operator==(const CalPoint&) const = default;
};
bool pointInside(const CalRect& r, int x, int y);

// Where the calendar pop-up of a date field opens (screen pixels): below the field, or above it
// when it would reach past the desktop's lower edge; its right edge 2 pixels left of the field's
// when it would reach past the desktop's right edge.
CalPoint calendarPopupOrigin(const CalRect& field, const CalRect& desktop, int width, int height);

// Weekday numbers of the calendar: 1 Sunday, 2 Monday … 7 Saturday.
int calendarWeekday(Date d);

// The first day of the week as the date fields keep it: 2 Monday, 1 Sunday, 0 any other day.
unsigned firstDayOfTheWeek(Qt::DayOfWeek first);
unsigned firstDayOfTheWeekFromLocale(const QLocale& locale = QLocale::system());

// Column 1..7 of a date in a grid whose first column is firstDay (1 Sunday, 2 Monday; any other
// value is taken as Monday).
int calendarColumn(Date d, unsigned firstDay);

// The years the year editor offers.
inline constexpr int kMinCalendarYear = 1752;
inline constexpr int kMaxCalendarYear = 2999;
int clampCalendarYear(int year);

// The month calendar's date keeping: a current date, the shown month (always the current date's),
// and the moves by day, week, month and year. Each change answers how much to repaint: a move
// within the shown month repaints the old and the new cell, any other the whole control.
class PeCalendarState {
 public:
  enum class Redraw { None, Partial, Full };

  explicit PeCalendarState(Date current = Date::today());

  Date currentDate() const { return m_current; }
  // An empty date is ignored.
  Redraw setCurrentDate(Date d);
  int shownYear() const { return m_current.year(); }
  int shownMonth() const { return m_current.month(); }

  unsigned firstDayOfWeek() const { return m_firstDay; }
  // 1 Sunday or 2 Monday; a week starting on any other day is shown Monday first.
  void setFirstDayOfTheWeek(unsigned day);

  int castDate2Column(Date d) const { return calendarColumn(d, m_firstDay); }
  // The date in a cell (row 1..6, column 1..7); it may lie outside the shown month.
  Date castRowCol2Date(int row, int column) const;
  int currentRowNumber() const;
  int currentColumnNumber() const { return castDate2Column(m_current); }
  bool inShownMonth(Date d) const;
  // The day in a cell of the shown month; empty for an empty cell.
  Date dayAt(int row, int column) const;

  Redraw moveDays(int n);
  // Inside the year a day 29 to 31 lands on the 28th; across the year end the day is kept.
  Redraw moveMonths(int n);
  // 29 February moves to 28 February of a year that is no leap year.
  Redraw moveYears(int n);

  // Arrows, Page Up/Down, Home and End.
  Redraw keyDown(int vkCode);
  // A month-menu command: that month of the same year.
  Redraw chooseMonth(unsigned commandId);
  // The year editor's text: its number, kept within 1752..2999; a text that is no number changes
  // nothing.
  Redraw applyYear(QStringView yearText);
  // A click on a day cell makes it current; a click on an empty cell does nothing.
  Redraw selectDay(int row, int column);

 private:
  Date m_current;
  unsigned m_firstDay = 2;
};

// Where the month calendar draws and what a click hits, as plain numbers. The header of 25 pixels
// holds the title between two arrows; the grid below has 7 columns and 7 rows (the weekday names
// and six weeks) and fills the control less up to 6 pixels on the right and 5 at the bottom.
class CalendarGeometry {
 public:
  static constexpr int kHeaderHeight = 25;

  CalendarGeometry(int width, int height);

  int ctlRight() const { return m_ctlRight; }
  int ctlBottom() const { return m_ctlBottom; }
  int gridLeft() const { return 0; }
  int gridTop() const { return kHeaderHeight; }
  int gridRight() const { return m_gridWidth; }
  int gridBottom() const { return kHeaderHeight + m_gridHeight; }
  int gridWidth() const { return m_gridWidth; }
  int gridHeight() const { return m_gridHeight; }
  int columnWidth() const { return m_gridWidth / 7; }
  // Seven rows in a height that is a multiple of 6: the remainder below belongs to no row.
  int rowHeight() const { return m_gridHeight / 7; }

  // Row 0 is the weekday row, 1..6 the weeks; columns 1..7.
  CalRect cellRect(int row, int column) const;
  // Where a day number is centred: the cell moved 2 pixels down.
  CalRect dayTextRect(int row, int column) const;
  // The highlighted day's fill: the cell less one pixel on every side.
  CalRect highlightFill(int row, int column) const;
  // The fill that removes the highlight: one pixel larger to the right and at the bottom.
  CalRect unhighlightFill(int row, int column) const;

  // The raised box behind the title, the title band, and where a title of cx × cy pixels starts.
  CalRect headerBox() const;
  CalRect titleBand() const;
  CalPoint titleOrigin(int cx, int cy) const;
  // The month name (with its trailing blank) and the year follow each other from the title origin.
  CalRect monthNameRect(CalPoint titleOrigin, int monthNameWidth) const;
  CalRect yearRect(const CalRect& monthName, int yearWidth) const;

  // Grid lines: a white line at each position and a grey one a pixel below or to the right.
  std::vector<int> horizontalLines() const;
  std::vector<int> verticalLines() const;

  std::array<CalPoint, 3> leftArrow() const;
  std::array<CalPoint, 3> rightArrow() const;

  struct WeekdayCell {
    CalRect rect;
    int weekday = 0;   // 1 Sunday … 7 Saturday
    bool red = false;  // the weekend
  };
  std::array<WeekdayCell, 7> weekdayRow(unsigned firstDay) const;

  struct DayCell {
    int day = 0;
    int row = 0;
    int column = 0;
    CalRect textRect;
  };
  // The days of d's month; cells of neighbouring months stay empty.
  std::vector<DayCell> dayCells(Date d, unsigned firstDay) const;

  struct Hit {
    enum Kind { None, PrevMonth, NextMonth, MonthName, Year, Day } kind = None;
    int row = 0;
    int column = 0;
  };
  // What a mouse release hits; for a double-click only day cells below the weekday row count.
  Hit hitTest(int x, int y, const CalRect& monthName, const CalRect& year, bool doubleClick = false) const;

 private:
  int m_ctlRight = 0;
  int m_ctlBottom = 0;
  int m_gridWidth = 0;
  int m_gridHeight = 0;
};

}  // namespace vz
