/*
 * Tests the calendar's date helpers, the PeCalendarState navigation model, the CalendarGeometry
 * layout and hit testing, and the popup placement, all as plain values without a widget.
 * PeCalendarState holds the current date, the shown month and the first weekday. Each move returns
 * a Redraw level: Full when the shown month changes, Partial when only the selected day moves
 * within the month, and None when nothing changes. CalendarGeometry derives every rectangle from
 * the client size, and the state's row and column arithmetic is checked against the cells the
 * geometry lays out. ISLEAPYEAR is registered with the expression engine, so parsed expressions
 * can call it.
 */
#include <gtest/gtest.h>

#include "controls/calendar.h"
#include "controls/keyevent.h"
#include "platform/db/expression.h"

using namespace vz;
using namespace Qt::StringLiterals;

namespace {
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }
using Redraw = PeCalendarState::Redraw;
}  // namespace

TEST(Calendar, DateHelpers) {
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_EQ(lastDayOfMonth(ymd(2014, 12, 5)), ymd(2014, 12, 31));
  EXPECT_EQ(lastDayOfMonth(ymd(2016, 2, 1)), ymd(2016, 2, 29));
  EXPECT_EQ(firstDayOfMonth(ymd(2016, 2, 17)), ymd(2016, 2, 1));
  EXPECT_EQ(dateDec(ymd(2015, 3, 1), 1), ymd(2015, 2, 28));
  // The month is taken from the id's last two digits: 3001 gives 1 and 3012 gives 12, while 3013
  // is out of range and gives 0. chooseMonth(3003) below uses the same ids.
  EXPECT_EQ(getMonth(3001), 1);
  EXPECT_EQ(getMonth(3012), 12);
  EXPECT_EQ(getMonth(3013), 0);
  // The right edge counts as inside: x = 5 on a rectangle ending at 5 hits, and x = 6 does not.
  EXPECT_TRUE(pointInside({1, 1, 5, 5}, 5, 1));
  EXPECT_FALSE(pointInside({1, 1, 5, 5}, 6, 1));
  // Qt weekdays map to a numbering where Sunday is 1 and Monday is 2; Saturday gives 0, which
  // setFirstDayOfTheWeek later treats as Monday first.
  EXPECT_EQ(firstDayOfTheWeek(Qt::Monday), 2u);
  EXPECT_EQ(firstDayOfTheWeek(Qt::Sunday), 1u);
  EXPECT_EQ(firstDayOfTheWeek(Qt::Saturday), 0u);
  EXPECT_EQ(firstDayOfTheWeekFromLocale(QLocale(QLocale::German, QLocale::Germany)), 2u);
}

// Stored expressions (index keys, filters, reports) may call ISLEAPYEAR by name.
TEST(Calendar, IsLeapYearInStoredExpressions) {
  // Registration runs before any parse so that the function name is known. The cases show that the
  // name is not case-sensitive and that its argument may be an expression.
  registerCalendarFunctions();
  const db::MapContext none;
  const struct {
    const char* text;
    bool leap;
  } cases[] = {{"ISLEAPYEAR(2000)", true},
               {"isleapyear(1900)", false},
               {"ISLEAPYEAR(2024)", true},
               {"ISLEAPYEAR(2023)", false},
               {"ISLEAPYEAR(1996+4)", true}};
  // Each text is evaluated against an empty context, because no case refers to a field.
  for (const auto& c : cases) {
    const db::Expression e = db::Expression::parse(QString::fromLatin1(c.text));
    ASSERT_TRUE(e.isValid()) << c.text;
    EXPECT_EQ(e.evaluate(none).toLogic(), c.leap) << c.text;
  }
}

// The expectations show that a day past 28 is not always kept: 30 April plus one month lands on 28
// May, and 31 January lands on 28 February even in 2016. Steps that cross a year keep the 31st.
// Years clamp 29 February to the 28th only in a common year (2017), not in 2020.
TEST(Calendar, MonthAndYearSteps) {
  struct Case {
    Date from;
    char op;  // 'M' months, 'Y' years, 'K' key, 'C' month menu
    int n;
    Date expect;
    Redraw redraw;
  } cases[] = {
      {ymd(2016, 1, 31), 'M', 1, ymd(2016, 2, 28), Redraw::Full},  // also in a leap year
      {ymd(2015, 1, 31), 'M', 1, ymd(2015, 2, 28), Redraw::Full},
      {ymd(2015, 4, 30), 'M', 1, ymd(2015, 5, 28), Redraw::Full},
      {ymd(2015, 3, 15), 'M', 1, ymd(2015, 4, 15), Redraw::Full},
      {ymd(2014, 12, 31), 'M', 1, ymd(2015, 1, 31), Redraw::Full},
      {ymd(2015, 1, 31), 'M', -1, ymd(2014, 12, 31), Redraw::Full},
      {ymd(2015, 1, 30), 'C', 3003, ymd(2015, 3, 28), Redraw::Full},
      {ymd(2016, 2, 29), 'Y', 1, ymd(2017, 2, 28), Redraw::Full},
      {ymd(2016, 2, 29), 'Y', 4, ymd(2020, 2, 29), Redraw::Full},
      {ymd(2016, 2, 17), 'K', vk::Home, ymd(2016, 2, 1), Redraw::Partial},
      {ymd(2016, 2, 17), 'K', vk::End, ymd(2016, 2, 29), Redraw::Partial},
      {ymd(2015, 2, 10), 'K', vk::End, ymd(2015, 2, 28), Redraw::Partial},
      {ymd(2015, 1, 31), 'K', vk::Right, ymd(2015, 2, 1), Redraw::Full},
      {ymd(2015, 2, 3), 'K', vk::Up, ymd(2015, 1, 27), Redraw::Full},
      {ymd(2015, 2, 3), 'K', vk::Down, ymd(2015, 2, 10), Redraw::Partial},
      {ymd(2015, 2, 3), 'K', vk::Next, ymd(2015, 3, 3), Redraw::Full},
      {ymd(2015, 2, 3), 'K', vk::Return, ymd(2015, 2, 3), Redraw::None},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh state, and shownMonth must follow the current date after every
    // kind of move.
    PeCalendarState s(c.from);
    Redraw r = Redraw::None;
    switch (c.op) {
      case 'M':
        r = s.moveMonths(c.n);
        break;
      case 'Y':
        r = s.moveYears(c.n);
        break;
      case 'K':
        r = s.keyDown(c.n);
        break;
      case 'C':
        r = s.chooseMonth(static_cast<unsigned>(c.n));
        break;
    }
    EXPECT_EQ(s.currentDate(), c.expect) << dtoc(c.from).toStdString() << " " << c.op << c.n;
    EXPECT_EQ(r, c.redraw) << dtoc(c.from).toStdString() << " " << c.op << c.n;
    EXPECT_EQ(s.shownMonth(), c.expect.month());
  }
}

// The year text is trimmed, parsed and clamped into 1752..2999, keeping month and day (29 February
// becomes the 28th in 2017). Text without a number, or an empty text, changes nothing and returns
// None.
TEST(Calendar, YearEditorStaysWithinItsRange) {
  PeCalendarState s(ymd(2016, 2, 29));
  EXPECT_EQ(s.applyYear(u"2017"), Redraw::Full);
  EXPECT_EQ(s.currentDate(), ymd(2017, 2, 28));
  s.applyYear(u"1200");
  EXPECT_EQ(s.currentDate().year(), 1752);
  s.applyYear(u" 99999 ");
  EXPECT_EQ(s.currentDate().year(), 2999);
  EXPECT_EQ(s.applyYear(u"abc"), Redraw::None);
  EXPECT_EQ(s.applyYear(u""), Redraw::None);
  EXPECT_EQ(s.currentDate().year(), 2999);
  EXPECT_EQ(clampCalendarYear(3000), 2999);
}

// Rows and columns start at 1. March 2015, Monday first: the 1st is a Sunday in column 7, days 2
// to 29 fill rows 2 to 5, and the 30th and 31st end in row 6, column 2.
TEST(Calendar, DayPlacementForBothWeekStarts) {
  const CalendarGeometry g(250, 160);
  struct Case {
    Date month;
    unsigned firstDay;
    int firstColumn;
    int lastRow, lastColumn;
  } cases[] = {
      {ymd(2014, 9, 1), 2, 1, 5, 2},  // a Monday stands first with Monday first
      {ymd(2015, 3, 1), 2, 7, 6, 2},  // March 2015 needs six rows
      {ymd(2015, 2, 1), 2, 7, 5, 6},  // the 1st alone in row 1, row 6 empty
      {ymd(2014, 9, 1), 1, 2, 5, 3},  // Sunday first: Monday is column 2
      {ymd(2015, 2, 1), 1, 1, 4, 7},  // exactly four rows
  };
  for (const auto& c : cases) {
    // There is one cell per day of the month and none for days of neighbouring months.
    const auto cells = g.dayCells(c.month, c.firstDay);
    ASSERT_EQ(static_cast<int>(cells.size()), Date::daysInMonth(c.month.year(), c.month.month()));
    EXPECT_EQ(cells.front().row, 1);
    EXPECT_EQ(cells.front().column, c.firstColumn) << dtoc(c.month).toStdString();
    EXPECT_EQ(cells.back().row, c.lastRow) << dtoc(c.month).toStdString();
    EXPECT_EQ(cells.back().column, c.lastColumn) << dtoc(c.month).toStdString();
    // The state's arithmetic agrees with the painted cells for every day.
    PeCalendarState s(c.month);
    s.setFirstDayOfTheWeek(c.firstDay);
    for (const auto& cell : cells) {
      const Date d = ymd(c.month.year(), c.month.month(), cell.day);
      s.setCurrentDate(d);
      EXPECT_EQ(s.currentRowNumber(), cell.row);
      EXPECT_EQ(s.currentColumnNumber(), cell.column);
      // Both lookups invert the placement, so any painted cell maps back to its own date.
      EXPECT_EQ(s.castRowCol2Date(cell.row, cell.column), d);
      EXPECT_EQ(s.dayAt(cell.row, cell.column), d);
    }
  }
  PeCalendarState feb(ymd(2015, 2, 10));
  EXPECT_TRUE(feb.dayAt(1, 1).isEmpty());  // Monday first: January's days are not shown
  // A click on an empty cell selects nothing. Row 2, column 3 is Wednesday 4 February (Monday 2
  // sits in column 1), and only cells are repainted.
  EXPECT_EQ(feb.selectDay(1, 1), Redraw::None);
  EXPECT_EQ(feb.selectDay(2, 3), Redraw::Partial);
  EXPECT_EQ(feb.currentDate(), ymd(2015, 2, 4));
}

// Header cells run left to right with their weekday numbers, and Saturday (7) and Sunday (1) are
// red. With Monday first, Sunday moves to index 6 and Saturday sits at index 5.
TEST(Calendar, WeekdayRowAndColours) {
  const CalendarGeometry g(250, 160);
  const auto monday = g.weekdayRow(2);
  const auto sunday = g.weekdayRow(1);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(monday[i].weekday, i == 6 ? 1 : i + 2);
    EXPECT_EQ(monday[i].red, i >= 5);
    EXPECT_EQ(sunday[i].weekday, i + 1);
    EXPECT_EQ(sunday[i].red, i == 0 || i == 6);
  }
  // The header's second cell spans x 35..70, one column width, and y 26..44.
  EXPECT_EQ(monday[1].rect, (CalRect{35, 26, 70, 44}));
  // A week starting on another day is shown Monday first.
  PeCalendarState s(ymd(2014, 9, 1));
  s.setFirstDayOfTheWeek(0);
  EXPECT_EQ(s.firstDayOfWeek(), 2u);
  EXPECT_EQ(s.currentColumnNumber(), 1);
}

// For a 250 x 160 client, the 245-pixel grid splits into seven columns of 35. Day rows are 18 high
// and start at y 43, so horizontal lines fall every 18 pixels from 43.
TEST(Calendar, GeometryNumbers) {
  const CalendarGeometry g(250, 160);
  EXPECT_EQ(g.gridWidth(), 245);
  EXPECT_EQ(g.gridHeight(), 132);
  EXPECT_EQ(g.columnWidth(), 35);
  EXPECT_EQ(g.rowHeight(), 18);
  EXPECT_EQ(g.gridBottom(), 157);
  EXPECT_EQ(g.cellRect(1, 1), (CalRect{0, 43, 35, 61}));
  EXPECT_EQ(g.dayTextRect(6, 7), (CalRect{210, 135, 245, 153}));
  EXPECT_EQ(g.highlightFill(1, 2), (CalRect{36, 44, 69, 60}));
  // Both fills are inside cellRect(1, 2) = {35, 43, 70, 61}: the highlight is inset by one pixel
  // on every side, and the unhighlight only on the left and the top.
  EXPECT_EQ(g.unhighlightFill(1, 2), (CalRect{36, 44, 70, 61}));
  EXPECT_EQ(g.headerBox(), (CalRect{0, 0, 245, 24}));
  EXPECT_EQ(g.titleBand(), (CalRect{0, 0, 250, 23}));
  EXPECT_EQ(g.titleOrigin(101, 16), (CalPoint{75, 3}));
  const CalRect month = g.monthNameRect(g.titleOrigin(101, 16), 60);
  // The month name starts at the title origin and has the given width of 60; it reaches down to
  // the title band's bottom, 23. The year box follows it directly with a width of 30.
  EXPECT_EQ(month, (CalRect{75, 3, 135, 23}));
  EXPECT_EQ(g.yearRect(month, 30), (CalRect{135, 3, 165, 23}));
  EXPECT_EQ(g.horizontalLines(), (std::vector<int>{43, 61, 79, 97, 115, 133}));
  EXPECT_EQ(g.verticalLines(), (std::vector<int>{35, 70, 105, 140, 175, 210}));
  EXPECT_EQ(g.rightArrow()[0], (CalPoint{235, 13}));
  EXPECT_EQ(g.leftArrow()[1], (CalPoint{14, 9}));
}

TEST(Calendar, HitTests) {
  const CalendarGeometry g(250, 160);
  const CalRect month{75, 3, 135, 23};
  const CalRect year{135, 3, 165, 23};
  using Hit = CalendarGeometry::Hit;
  // Double-clicks on the arrows hit nothing. At y = 43, the grid's top line, a single click hits
  // row 1 but a double-click does not. Points at x = 246, past the 245-pixel grid, and at y = 159
  // hit nothing.
  struct Case {
    int x, y;
    bool doubleClick;
    Hit::Kind kind;
    int row, column;
  } cases[] = {
      {10, 10, false, Hit::PrevMonth, 0, 0},  {230, 10, false, Hit::NextMonth, 0, 0},
      {100, 10, false, Hit::MonthName, 0, 0}, {150, 10, false, Hit::Year, 0, 0},
      {180, 10, false, Hit::None, 0, 0},      {10, 10, true, Hit::None, 0, 0},
      {40, 30, false, Hit::None, 0, 0},  // the weekday row
      {40, 50, false, Hit::Day, 1, 2},        {40, 50, true, Hit::Day, 1, 2},
      {40, 43, false, Hit::Day, 1, 2},        {40, 43, true, Hit::None, 0, 0},
      {246, 50, false, Hit::None, 0, 0},  // right of the grid
      {40, 159, false, Hit::None, 0, 0},  // below the last row
  };
  for (const auto& c : cases) {
    const Hit h = g.hitTest(c.x, c.y, month, year, c.doubleClick);
    EXPECT_EQ(h.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(h.column, c.column) << c.x << "," << c.y;
  }
}

TEST(Calendar, PopupPlacementBesideTheField) {
  // Worked numbers: below the field gives x = 100 + 2 and y = 120 + 2; above it, 700 - 160 - 2 =
  // 538; at the right edge, 1000 - 260 - 2 = 738.
  const CalRect desktop{0, 0, 1024, 768};
  // Room below: 2 pixels under the field, starting 2 pixels right of its left edge.
  EXPECT_EQ(calendarPopupOrigin({100, 100, 200, 120}, desktop, 260, 160), (CalPoint{102, 122}));
  // Near the lower edge: above the field.
  EXPECT_EQ(calendarPopupOrigin({100, 700, 200, 720}, desktop, 260, 160), (CalPoint{102, 538}));
  // Near the right edge: right edges aligned (2 pixels in).
  EXPECT_EQ(calendarPopupOrigin({900, 100, 1000, 120}, desktop, 260, 160), (CalPoint{738, 122}));
  // Fits neither above nor below: pinned to the desktop's lower edge.
  EXPECT_EQ(calendarPopupOrigin({100, 100, 200, 120}, CalRect{0, 0, 1024, 250}, 260, 160), (CalPoint{102, 68}));
}
