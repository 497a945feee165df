#pragma once

#include "controls/dlgwindow.h"

namespace vz::gui {
class ListBox;
}

namespace vz::inventory {

// The subject picker "Fachwahl": the defined-subjects list (getDefFaecher() fills it first), the
// given subject preselected, else the first line. Keys and clicks only move the selection (typing
// searches by code), so that no key takes a subject by the way; Enter, a double click or "&OK"
// ends it with 1, "&Abbruch" with 2; auswahl() is the chosen 5-character code with its blanks.
class DlgFachWahl : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgFachWahl(QWidget* owner, const QString& preselect = {});

  QString auswahl() const { return m_auswahl; }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  void listBoxClick(const gui::ControlEvent& event) override;

 private:
  gui::ListBox* m_list;
  QString m_auswahl;
};

}  // namespace vz::inventory
