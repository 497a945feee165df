#pragma once

#include <QStringList>

#include "controls/dlgwindow.h"

namespace vz::gui {
class ListBox;
}

namespace vz {

// The year list of the year commands ("Rechnungsjahr löschen"; the switch sets its own caption):
// the inactive years in ascending order. A click on a year or "&OK" ends it with 1; moving the
// selection with the keys only selects.
class DlgKillJahr : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgKillJahr(QWidget* owner);

  // The selected year; empty when none is selected or the list is empty.
  QString jahr() const;
  // The inactive years of "Jahr.dbf" in record order.
  static QStringList getJahr();

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  void listBoxClick(const gui::ControlEvent& event) override;

 private:
  gui::ListBox* m_list;
};

}  // namespace vz
