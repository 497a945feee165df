/*
 * Turns the MaintenanceUi factory calls into the program's dialogs. Each factory returns a small
 * adapter that forwards the maintenance code's calls to one concrete dialog, and dlgRestore2 shows
 * the list of adjusted tables modally. The busy box and the progress-bar box are built without an
 * owner. The progress dialog and the list take their owner from the function given at
 * construction, which may yield nullptr. processEvents lets a long maintenance loop keep its boxes
 * painted.
 */
#include "app/maintenanceboxes.h"

#include <QCoreApplication>
#include <QPointer>

#include "controls/dlganzeige.h"
#include "controls/dlgprogress.h"
#include "platform/gui/dialogwindow.h"
#include "controls/dlgrestore2.h"

namespace vz {
namespace {

// Holds its box by value, so the box lives and dies with the adapter the caller owns through the
// returned unique_ptr.
class ProgresWinBox : public ProgressWin {
 public:
  void setCaption(const QString& caption) override { m_box.setCaption(caption); }
  void show() override { m_box.show(); }
  void message(const QString& text) override { m_box.setMessage(text); }
  void percent(double value) override { m_box.setPercent(value); }
  // Closing passes 0 as the box's result.
  void endDialog() override { m_box.endDialog(0); }

 private:
  CallProgresWin m_box;
};

class AnzeigeBox : public BusyBox {
 public:
  void setCaption(const QString& caption) override { m_box.setCaption(caption); }
  void show() override { m_box.show(); }
  void anzeige(const QString& text) override { m_box.anzeige(text); }
  void endDialog() override { m_box.endDialog(0); }

 private:
  DlgAnzeige m_box;
};

// The dialog is a child of the main window, so it goes with the window should that close first.
class ProgressBox : public ProgressDialog {
 public:
  // The dialog is reached through a guarded pointer: should the owner window delete it first,
  // m_box turns null and every call below does nothing.
  explicit ProgressBox(QWidget* owner) : m_box(new DlgProgress(owner)) {}
  // Once the owner has destroyed the dialog, data() is null and this delete does nothing, so the
  // dialog is never deleted twice.
  ~ProgressBox() override { delete m_box.data(); }
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  void setCaption(const QString& caption) override {
    if (m_box) m_box->setCaption(caption);
  }
  void setCancel(bool enabled) override {
    if (m_box) m_box->setCancel(enabled);
  }
  void setCount(int count) override {
    if (m_box) m_box->setCount(count);
  }
  void show() override {
    if (!m_box) return;
    m_box->center();
    m_box->show();
  }
  // With the dialog gone, update reports true instead of asking the dialog.
  bool update(int n, const QString& text) override { return !m_box || m_box->update(n, text); }
  void endDialog() override {
    if (m_box) m_box->endDialog();
  }

 private:
  QPointer<DlgProgress> m_box;
};

}  // namespace

std::unique_ptr<ProgressWin> MaintenanceBoxes::callProgresWin() { return std::make_unique<ProgresWinBox>(); }

std::unique_ptr<BusyBox> MaintenanceBoxes::dlgAnzeige() { return std::make_unique<AnzeigeBox>(); }

std::unique_ptr<ProgressDialog> MaintenanceBoxes::dlgProgress() { return std::make_unique<ProgressBox>(mainWindow()); }

// Modal: this returns only after the user has closed the list, and the list is destroyed with this
// scope.
void MaintenanceBoxes::dlgRestore2(const QStringList& lines) {
  DlgRestore2 list(mainWindow(), lines);
  list.center();
  list.exec();
}

void MaintenanceBoxes::processEvents() { QCoreApplication::processEvents(); }

}  // namespace vz
