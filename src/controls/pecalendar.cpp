/*
 * Draws the month calendar and turns its keys, clicks and double-clicks into calls on
 * PeCalendarState, which holds the current date and answers each change with how much must be
 * repainted. Geometry comes from CalendarGeometry in coordinates inside the sunken frame, so
 * painting translates by m_inset and mouse positions subtract it. measureTitle() runs at every
 * paint and stores the month-name and year rectangles that the mouse hit test and the two editors
 * use afterwards. A confirmed date goes to the owner through CalendarOwner, and the owner is
 * always closed from a zero-delay timer.
 */
#include "controls/pecalendar.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>

#include "controls/qtkeys.h"
#include "platform/gui/window.h"

namespace vz {

namespace {
// CalRect's right and bottom are used as exclusive ends: width is right minus left.
QRect toRect(const CalRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Pads to two characters, so 5 becomes " 5" and 12 stays "12", keeping one- and two-digit days
// centred alike.
QString dayText(int day) { return QString::number(day).rightJustified(2, u' '); }
}  // namespace

// Always German names, whatever the system locale is.
QString calendarMonthName(int month) { return QLocale(QLocale::German).standaloneMonthName(month); }

// The calendar counts 1 Sunday to 7 Saturday: 1 maps to Qt's 7, and 3 (Tuesday) maps to 2.
QString calendarWeekdayName(int weekday) {
  // Qt counts 1 Monday … 7 Sunday.
  const int qtDay = weekday == 1 ? 7 : weekday - 1;
  return QLocale(QLocale::German).dayName(qtDay).left(3);
}

// A border or sunken style reserves two pixels on each side for the client edge drawn in expose();
// the first day of the week follows the system locale.
PeCalendar::PeCalendar(gui::Window* owner, int id) : gui::CustomControl(owner, id) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (hasStyle(gui::dlg::Border) || hasStyle(gui::dlg::Sunken)) m_inset = 2;
  m_state.setFirstDayOfTheWeek(firstDayOfTheWeekFromLocale(QLocale()));
}

// The old date is taken before the state changes so a partial redraw can repaint the cell that
// loses the highlight.
void PeCalendar::setCurrentDate(Date date) {
  const Date old = m_state.currentDate();
  redraw(m_state.setCurrentDate(date), old);
}

void PeCalendar::setFirstDayOfTheWeek(unsigned day) {
  m_state.setFirstDayOfTheWeek(day);
  update();
}

void PeCalendar::moveDays(int n) {
  const Date old = m_state.currentDate();
  redraw(m_state.moveDays(n), old);
}

void PeCalendar::moveMonths(int n) {
  const Date old = m_state.currentDate();
  redraw(m_state.moveMonths(n), old);
}

void PeCalendar::moveYears(int n) {
  const Date old = m_state.currentDate();
  redraw(m_state.moveYears(n), old);
}

// Columns and rows are 1-based. Example: a month whose 1st is in column 3; day 6 gives (6 + 3 − 2)
// / 7 + 1 = 2, the second row. A date of another month gives an empty rectangle.
QRect PeCalendar::cellRect(Date date) const {
  if (!m_state.inShownMonth(date)) return {};
  const int column = m_state.castDate2Column(date);
  const int row = (date.day() + m_state.castDate2Column(firstDayOfMonth(date)) - 2) / 7 + 1;
  return toRect(calendarGeometry().cellRect(row, column)).translated(m_inset, m_inset);
}

QPoint PeCalendar::dayCenter(Date date) const {
  const QRect r = cellRect(date);
  return r.isNull() ? QPoint() : r.center();
}

// How much to repaint is decided by the state, not here.
void PeCalendar::redraw(PeCalendarState::Redraw how, Date old) {
  switch (how) {
    case PeCalendarState::Redraw::None:
      return;
    case PeCalendarState::Redraw::Partial:
      // Only the cell that loses the highlight and the one that gets it.
      // (with the grid lines around them and the day text set 2 pixels lower).
      update(cellRect(old).adjusted(-1, -1, 2, 4));
      update(cellRect(m_state.currentDate()).adjusted(-1, -1, 2, 4));
      return;
    case PeCalendarState::Redraw::Full:
      update();
      return;
  }
}

// The year is padded to four characters for measuring, so the year's clickable width is that of a
// four-character field; QRect(QPoint, QPoint) keeps both corners inclusive.
void PeCalendar::measureTitle() {
  const CalendarGeometry g = calendarGeometry();
  const Date d = m_state.currentDate();
  const QFontMetrics fm(font());
  const QString name = calendarMonthName(d.month()) + u' ';
  const QString year = QString::number(d.year()).rightJustified(4, u' ');
  const QString title = name + year;
  const CalPoint origin = g.titleOrigin(fm.horizontalAdvance(title), fm.height());
  const CalRect monthName = g.monthNameRect(origin, fm.horizontalAdvance(name));
  m_monthName = QRect(QPoint(monthName.left, monthName.top), QPoint(monthName.right, monthName.bottom));
  const CalRect yearRect = g.yearRect(monthName, fm.horizontalAdvance(year));
  m_year = QRect(QPoint(yearRect.left, yearRect.top), QPoint(yearRect.right, yearRect.bottom));
}

// Painting order matters: face and frame first, then everything in geometry coordinates after the
// translate and clip, and the highlighted current date last so it lies over the grid.
void PeCalendar::expose(QPainter& p, const QRect&) {
  const CalendarGeometry g = calendarGeometry();
  const QPalette pal = palette();
  const QColor face = pal.color(QPalette::Button);
  const QColor grey(128, 128, 128);
  p.fillRect(rect(), face);
  if (m_inset > 0) {
    // The sunken client edge.
    p.setPen(grey);
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(1, 1, width() - 2, 1);
    p.drawLine(1, 1, 1, height() - 2);
    p.setPen(Qt::white);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.setPen(pal.color(QPalette::Midlight));
    p.drawLine(1, height() - 2, width() - 2, height() - 2);
    p.drawLine(width() - 2, 1, width() - 2, height() - 2);
    p.translate(m_inset, m_inset);
    p.setClipRect(QRect(0, 0, width() - 2 * m_inset, height() - 2 * m_inset));
  }

  // Header box: white on the left and top, grey on the right and bottom.
  const CalRect box = g.headerBox();
  p.setPen(Qt::white);
  p.drawLine(box.left, box.bottom, box.left, box.top);
  p.drawLine(box.left, box.top, box.right, box.top);
  p.setPen(grey);
  p.drawLine(box.right, box.top, box.right, box.bottom);
  p.drawLine(box.right, box.bottom, box.left, box.bottom);

  // Grid lines: white with a grey line below or to the right.
  for (int y : g.horizontalLines()) {
    p.setPen(Qt::white);
    p.drawLine(g.gridLeft(), y, g.gridRight(), y);
    p.setPen(grey);
    p.drawLine(g.gridLeft(), y + 1, g.gridRight(), y + 1);
  }
  for (int x : g.verticalLines()) {
    p.setPen(Qt::white);
    p.drawLine(x, g.gridTop(), x, g.gridBottom());
    p.setPen(grey);
    p.drawLine(x + 1, g.gridTop(), x + 1, g.gridBottom());
  }

  // Title band with the month's name and the year, centred over the whole control.
  measureTitle();
  const Date current = m_state.currentDate();
  p.fillRect(toRect(g.titleBand()), face);
  p.setFont(font());
  p.setPen(pal.color(QPalette::WindowText));
  const QString title = calendarMonthName(current.month()) + u' ' + QString::number(current.year());
  p.drawText(
      QRect(m_monthName.left(), m_monthName.top(), m_year.right() - m_monthName.left() + 1, m_monthName.height()),
      Qt::AlignLeft | Qt::AlignTop, title);

  // Weekday names, the weekend in red.
  for (const CalendarGeometry::WeekdayCell& c : g.weekdayRow(m_state.firstDayOfWeek())) {
    p.setPen(c.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    p.drawText(toRect(c.rect), Qt::AlignHCenter | Qt::AlignTop, calendarWeekdayName(c.weekday));
  }

  // Days of the shown month.
  for (const CalendarGeometry::DayCell& c : g.dayCells(current, m_state.firstDayOfWeek())) {
    // The current day is skipped here and drawn on the highlight at the end.
    if (c.day == current.day()) continue;
    p.setPen(QColor(0, 0, 0));
    p.drawText(toRect(c.textRect), Qt::AlignHCenter | Qt::AlignTop, dayText(c.day));
  }

  // Arrows.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  for (const auto& arrow : {g.leftArrow(), g.rightArrow()}) {
    const QPoint points[3] = {{arrow[0].x, arrow[0].y}, {arrow[1].x, arrow[1].y}, {arrow[2].x, arrow[2].y}};
    p.drawPolygon(points, 3);
  }
  // Antialiasing is switched off again so the highlight fill and its text stay pixel-aligned.
  p.setRenderHint(QPainter::Antialiasing, false);

  // The current date.
  const int row = m_state.currentRowNumber();
  const int column = m_state.currentColumnNumber();
  p.fillRect(toRect(g.highlightFill(row, column)), pal.color(QPalette::Highlight));
  p.setPen(pal.color(QPalette::HighlightedText));
  p.drawText(toRect(g.dayTextRect(row, column)), Qt::AlignHCenter | Qt::AlignTop, dayText(current.day()));
}

// Only Tab and Backtab are consumed here; every other event goes on to the normal handlers.
bool PeCalendar::dispatch(QEvent* e) {
  // Tab stays inside the calendar, as every other key.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return true;
  }
  return false;
}

// Every key but F1 is taken: Escape closes without a date, Enter only marks the press, and the
// rest goes to the state as a virtual key.
bool PeCalendar::keyDown(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      closeOwner();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Auto-repeat does not set the mark, so holding Enter confirms once, on release.
      if (!e->isAutoRepeat()) m_enterDown = true;
      return true;
    case Qt::Key_F1:
      return false;  // the window's help
    default:
      break;
  }
  const Date old = m_state.currentDate();
  redraw(m_state.keyDown(virtualKey(e)), old);
  return true;
}

// Enter is confirmed on release, and only if its press was seen by keyDown(); the mark is cleared
// in both cases.
bool PeCalendar::keyUp(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
    // Only an Enter pressed here: one that applied the year editor confirms nothing.
    if (m_enterDown) confirm();
    m_enterDown = false;
    return true;
  }
  return false;
}

// The focus is taken back first, and an open year editor is applied before the hit test, so
// clicking anywhere in the calendar keeps the typed year.
void PeCalendar::mouseButtonUp(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (m_yearEditor) closeYearEditor(true);
  const QPoint at = e->position().toPoint() - QPoint(m_inset, m_inset);
  const CalRect monthName{m_monthName.left(), m_monthName.top(), m_monthName.right(), m_monthName.bottom()};
  const CalRect year{m_year.left(), m_year.top(), m_year.right(), m_year.bottom()};
  // The month-name and year rectangles are those stored by the last paint.
  const CalendarGeometry::Hit hit = calendarGeometry().hitTest(at.x(), at.y(), monthName, year);
  switch (hit.kind) {
    case CalendarGeometry::Hit::PrevMonth:
      moveMonths(-1);
      break;
    case CalendarGeometry::Hit::NextMonth:
      moveMonths(1);
      break;
    case CalendarGeometry::Hit::MonthName:
      editMonth();
      break;
    case CalendarGeometry::Hit::Year:
      editYear();
      break;
    case CalendarGeometry::Hit::Day: {
      const Date old = m_state.currentDate();
      redraw(m_state.selectDay(hit.row, hit.column), old);
      break;
    }
    case CalendarGeometry::Hit::None:
      break;
  }
}

// A double-click only confirms on a cell that holds a day of the shown month; the day is selected
// first so its date is the one confirmed.
void PeCalendar::mouseButtonDoubleClick(QMouseEvent* e) {
  const QPoint at = e->position().toPoint() - QPoint(m_inset, m_inset);
  const CalendarGeometry::Hit hit = calendarGeometry().hitTest(at.x(), at.y(), {}, {}, true);
  if (hit.kind != CalendarGeometry::Hit::Day || m_state.dayAt(hit.row, hit.column).isEmpty()) return;
  const Date old = m_state.currentDate();
  redraw(m_state.selectDay(hit.row, hit.column), old);
  confirm();
}

// An owner that is not a CalendarOwner is still closed, just without a date.
void PeCalendar::confirm() {
  if (auto* o = dynamic_cast<CalendarOwner*>(owner())) o->setDSelected(m_state.currentDate());
  closeOwner();
}

// Without an owner or its widget nothing happens.
void PeCalendar::closeOwner() {
  QWidget* w = owner() ? owner()->widget() : nullptr;
  if (!w) return;
  // After this event: the owner's closing destroys nothing under the running handler.
  QTimer::singleShot(0, w, [w] { w->close(); });
}

// The menu opens under the month name; dismissing it returns null and leaves the date unchanged.
// Item data carries the menu id for each month.
void PeCalendar::editMonth() {
  QMenu menu(this);
  for (int m = 1; m <= 12; ++m) menu.addAction(calendarMonthName(m))->setData(int(kMonthMenuFirstId) + m - 1);
  const QAction* chosen =
      menu.exec(mapToGlobal(QPoint(m_monthName.left(), m_monthName.bottom()) + QPoint(m_inset, m_inset)));
  if (!chosen) return;
  const Date old = m_state.currentDate();
  redraw(m_state.chooseMonth(chosen->data().toUInt()), old);
}

// At most one year editor exists at a time.
void PeCalendar::editYear() {
  if (m_yearEditor) return;
  auto* box = new QSpinBox(this);
  box->setRange(kMinCalendarYear, kMaxCalendarYear);
  box->setValue(m_state.currentDate().year());
  box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  box->setAlignment(Qt::AlignLeft);
  // At least as wide as the year text, and wide enough for five digits plus room for the spin
  // arrows; the left edge is pulled back so the box stays inside the control.
  const int w = qMax(m_year.width() + 1, box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 24);
  const int h = qMax(m_year.height(), box->sizeHint().height());
  box->setGeometry(qMin(m_year.left() + m_inset, width() - w), m_year.top() + m_inset, w, h);
  // Enter in the box applies the year, Escape closes it without; neither reaches the dialog.
  struct Keys : QObject {
    PeCalendar* calendar;
    explicit Keys(PeCalendar* c) : QObject(c), calendar(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::KeyPress) return false;
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        const bool apply = key != Qt::Key_Escape;
        // Closing is deferred so the box is not deleted inside its own key event. Because Enter is
        // swallowed here, keyDown() never sees it and keyUp() confirms nothing.
        QTimer::singleShot(0, calendar, [c = calendar, apply] { c->closeYearEditor(apply); });
        return true;
      }
      return false;
    }
  };
  box->installEventFilter(new Keys(this));
  m_yearEditor = box;
  box->show();
  box->setFocus(Qt::OtherFocusReason);
  box->selectAll();
}

// m_yearEditor is cleared before anything else, so a focus change caused by hiding the box cannot
// close it a second time.
void PeCalendar::closeYearEditor(bool apply) {
  if (!m_yearEditor) return;
  QSpinBox* box = m_yearEditor;
  m_yearEditor = nullptr;
  if (apply) {
    const Date old = m_state.currentDate();
    // The state reads the box's text without prefix or suffix.
    redraw(m_state.applyYear(box->cleanText()), old);
  }
  box->hide();
  box->deleteLater();
  // Hiding the box may have moved the focus away; it returns to the calendar.
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

// The editor closes when the calendar gets the focus back, which the click handler also does.
void PeCalendar::focusChange(bool gotFocus) {
  // Coming back from the year editor applies the year.
  if (gotFocus && m_yearEditor) closeYearEditor(true);
}

}  // namespace vz
