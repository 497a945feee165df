#pragma once

#include <QPointer>
#include <QRect>
#include <QSpinBox>

#include "controls/calendar.h"
#include "platform/gui/customcontrol.h"

namespace vz {

// What the month calendar needs of the window it sits in: a place for the confirmed date.
class CalendarOwner {
 public:
  virtual ~CalendarOwner() = default;
  virtual void setDSelected(Date date) = 0;
};

// The owner-drawn month calendar: a header with the month's name and the year between two
// arrows, a row of weekday names and the days of the current date's month, the current date
// highlighted. Arrows, Page Up/Down, Home and End move the current date; a click on an arrow
// moves a month, on the month's name opens a menu of the months, on the year a year editor
// (1752 to 2999, applied when the calendar is clicked again). Enter (on release) or a
// double-click on a day writes the current date into the owner's DSELECTED and closes the owner;
// Escape closes it without a date. The owner is closed after the running event, never inside it.
class PeCalendar : public gui::CustomControl {
  Q_OBJECT
 public:
  PeCalendar(gui::Window* owner, int id);

  Date currentDate() const { return m_state.currentDate(); }
  void setCurrentDate(Date date);
  unsigned firstDayOfWeek() const { return m_state.firstDayOfWeek(); }
  void setFirstDayOfTheWeek(unsigned day);
  int currentRowNumber() const { return m_state.currentRowNumber(); }
  int currentColumnNumber() const { return m_state.currentColumnNumber(); }

  void moveDays(int n);
  void moveMonths(int n);
  void moveYears(int n);
  void editMonth();
  void editYear();
  bool yearEditorOpen() const { return m_yearEditor; }

  // The calendar's drawing inside its sunken frame: coordinates of the geometry are taken from
  // the frame's inner corner (inset()).
  CalendarGeometry calendarGeometry() const { return CalendarGeometry(width() - 2 * m_inset, height() - 2 * m_inset); }
  int inset() const { return m_inset; }
  // The middle of a day's cell of the shown month, in the control's coordinates; a null point
  // for a day of another month.
  QPoint dayCenter(Date date) const;
  QRect monthNameRect() const { return m_monthName.translated(m_inset, m_inset); }
  QRect yearRect() const { return m_year.translated(m_inset, m_inset); }

 protected:
  void expose(QPainter& painter, const QRect& rect) override;
  bool keyDown(QKeyEvent* e) override;
  bool keyUp(QKeyEvent* e) override;
  void mouseButtonUp(QMouseEvent* e) override;
  void mouseButtonDoubleClick(QMouseEvent* e) override;
  void focusChange(bool gotFocus) override;
  bool dispatch(QEvent* e) override;

 private:
  void redraw(PeCalendarState::Redraw how, Date old);
  QRect cellRect(Date date) const;
  void confirm();
  void closeOwner();
  void closeYearEditor(bool apply);
  void measureTitle();

  PeCalendarState m_state;
  QRect m_monthName;
  QRect m_year;
  QPointer<QSpinBox> m_yearEditor;
  bool m_enterDown = false;
  int m_inset = 0;
};

// The names the calendar shows: German month names, and weekdays as the first three letters.
QString calendarMonthName(int month);
QString calendarWeekdayName(int weekday);  // 1 Sunday … 7 Saturday

}  // namespace vz
