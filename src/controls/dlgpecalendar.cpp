#include "controls/dlgpecalendar.h"

#include "controls/rightsle.h"

namespace vz {

DlgPeCalendar::DlgPeCalendar(QWidget* owner, RightSle* dateSle)
    : gui::DialogWindow(owner, u"dlgPECalendar"), m_calendar(new PeCalendar(this, 100)) {
  setCaption(QStringLiteral("Kalender"));
  takeOverField(dateSle);
}

void DlgPeCalendar::takeOverField(RightSle* field) {
  m_dateSle = field;
  if (!field) return;
  const Date d = ctod(field->text());
  // First placement: the dialog's upper-left corner on the field's lower-left corner (lower-right
  // when the field says so); the field moves it to its final place.
  const QPoint corner =
      field->lAlignCalendarLeft() ? QPoint(0, field->height()) : QPoint(field->width(), field->height());
  move(field->mapToGlobal(corner));
  m_calendar->setCurrentDate(d.isEmpty() ? Date::today() : d);
  m_calendar->setFirstDayOfTheWeek(field->firstDayOfTheWeek());
}

void DlgPeCalendar::showEvent(QShowEvent* e) {
  gui::DialogWindow::showEvent(e);
  m_calendar->setFocus(Qt::OtherFocusReason);
}

}  // namespace vz
