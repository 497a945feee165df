#pragma once

#include <QPointer>

#include "controls/pecalendar.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

class RightSle;

// The small modal dialog that pops up beside a date field with one month calendar: it opens on
// the field's date (today when the field holds none) with the field's first day of the week, and
// gives back the date the user confirms in dSelected() (empty when the user closed it otherwise).
class DlgPeCalendar : public gui::DialogWindow, public CalendarOwner {
  Q_OBJECT
 public:
  DlgPeCalendar(QWidget* owner, RightSle* dateSle);

  Date dSelected() const { return m_selected; }
  void setDSelected(Date date) override { m_selected = date; }
  RightSle* oDateSle() const { return m_dateSle; }
  PeCalendar* oCalendar() const { return m_calendar; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void takeOverField(RightSle* field);

  PeCalendar* m_calendar;
  Date m_selected;
  QPointer<RightSle> m_dateSle;
};

}  // namespace vz
