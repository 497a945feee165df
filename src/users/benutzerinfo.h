#pragma once

#include "controls/dlgwindow.h"

namespace vz {

namespace gui {
class FixedText;
class HelpDisplay;
}  // namespace gui

// The user information: the count of logged-on workstations in the data directory's QXuser.INI
// and each workstation's state, with buttons that correct the count by one within 1 to 5 (the
// repair for a workstation that ended without logging off). Every button works on the count in the
// file at that moment and writes at once.
class BenutzerInfo : public DlgWindow {
  Q_OBJECT
 public:
  explicit BenutzerInfo(QWidget* owner);

  gui::HelpDisplay* helpDisplay() const { return m_help; }

  Q_INVOKABLE void pshMinus();
  Q_INVOKABLE void pshPlus();
  Q_INVOKABLE void pshHelp();
  Q_INVOKABLE void pshClose() { endDialog(0); }

 private:
  void showCount(int n);

  gui::FixedText* m_anzahl;
  gui::HelpDisplay* m_help;
};

}  // namespace vz
