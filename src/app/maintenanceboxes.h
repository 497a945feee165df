#pragma once

#include <QWidget>
#include <functional>

#include "data/maintenanceui.h"

namespace vz {

// The boxes of the table maintenance as the program shows them: the progress-bar box
// CallProgresWin and the busy box DlgAnzeige without owner, the progress dialog DlgProgress and
// the list of adjusted tables DlgRestore2 over the main window, centred. The list runs through
// DialogWindow::exec(), so tests answer it.
class MaintenanceBoxes : public MaintenanceUi {
 public:
  // `mainWindow` gives the owner of the progress dialog and the list (may give nullptr).
  explicit MaintenanceBoxes(std::function<QWidget*()> mainWindow = {}) : m_mainWindow(std::move(mainWindow)) {}

  std::unique_ptr<ProgressWin> callProgresWin() override;
  std::unique_ptr<BusyBox> dlgAnzeige() override;
  std::unique_ptr<ProgressDialog> dlgProgress() override;
  void dlgRestore2(const QStringList& lines) override;
  void processEvents() override;

 private:
  QWidget* mainWindow() const { return m_mainWindow ? m_mainWindow() : nullptr; }
  std::function<QWidget*()> m_mainWindow;
};

}  // namespace vz
