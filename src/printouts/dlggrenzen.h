#pragma once

#include <QDate>

#include "platform/gui/dialogwindow.h"

namespace vz {

class DateSle;

// A range of two dates that limits a printout: "Von:" empty and "Bis:" today when it opens. OK
// needs both dates, each valid, the first not after the second (the same day passes); it ends
// with 1. "&Abbruch", the frame and Escape end it with 2.
class DlgGrenzen : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgGrenzen(QWidget* owner);

  QDate von() const;
  QDate bis() const;
  DateSle* sleVon() const { return m_von; }
  DateSle* sleBis() const { return m_bis; }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  DateSle* m_von;
  DateSle* m_bis;
};

}  // namespace vz
