#pragma once

#include "platform/gui/dialogwindow.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

// Standard printout or one of the user's own: ergebnis() 1 standard, 2 own, 0 no choice (the
// dialog closed by "&Abbruch", its frame or Escape, which end it with 2).
class DlgAusdruck : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgAusdruck(QWidget* owner) : DialogWindow(owner, u"DLGAUSDRUCK_VO") {
    gui::addHelpKey(this, QStringLiteral("Ausdruck_Art"));
  }
  int ergebnis() const { return m_ergebnis; }

  Q_INVOKABLE void pshStandard() {
    m_ergebnis = 1;
    endDialog(1);
  }
  Q_INVOKABLE void pshEigene() {
    m_ergebnis = 2;
    endDialog(1);
  }
  Q_INVOKABLE void pshCancel() {
    m_ergebnis = 0;
    endDialog(2);
  }

 private:
  int m_ergebnis = 0;
};

}  // namespace vz
