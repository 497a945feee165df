#pragma once

#include <QString>
#include <QStringList>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

// The choice of the backup's target drive: the list shows the drives of the module list (the
// removable ones, or all when there are none); "alle Laufwerke anzeigen" lists every drive. After
// a backup or restore in this run the drive of the last backup is preselected.
class DlgKopierziel : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgKopierziel(QWidget* owner = nullptr);

  // The letter of the selected drive; empty when none is selected.
  QString zielDisk() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel();
  Q_INVOKABLE void pshAlle();
  void postInit() override;
  void listBoxClick(const gui::ControlEvent& event) override;

  // The drives the list is filled from (letters); set by getKopierziel before the dialog opens.
  static QStringList& moduleDriveList();

 private:
  void fill();
  gui::ListBox* m_drives;
};

// Lets the user choose the target drive: its letter, or empty (no drive, cancelled).
QString getKopierziel();

}  // namespace vz
