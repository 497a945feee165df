/*
 * Connects a FieldBinding to a form window and to a dialog, so each one writes pending control
 * changes before it navigates, closes or ends with 1, and shows a message box when the record lock
 * cannot be taken. The binding is built with the window as both its Window and its parent. use()
 * hands it the server and binds the controls that exist at that moment. The dialog turns off
 * writing on focus change, so its changes wait for done(1).
 */
#include "platform/gui/datawindow.h"

#include <QCloseEvent>

#include "platform/gui/textbox.h"

namespace vz::gui {

namespace {
void lockBox() {
  TextBox(QStringLiteral("Hinweis"), QStringLiteral("Eintrag im Moment nicht möglich!"), MsgButtons::Ok,
          MsgIcon::Information)
      .show();
}
}  // namespace

DataWindow::DataWindow(QWidget* owner, QStringView templateName)
    : FormWindow(owner, templateName), m_binding(this, this) {
  // lockFailed is virtual, so a subclass's override is what runs when writeTo cannot lock the
  // record.
  m_binding.setLockFailedHandler([this] { lockFailed(); });
}

void DataWindow::use(db::DbServer* server) { m_binding.use(server); }

void DataWindow::lockFailed() { lockBox(); }

// Each navigation stops early when there is no server or pending changes could not be written; the
// server moves only after both checks pass.
bool DataWindow::skipNext() { return server() && gather() && server()->skip(1); }
bool DataWindow::skipPrevious() { return server() && gather() && server()->skip(-1); }
bool DataWindow::goTop() { return server() && gather() && server()->goTop(); }
bool DataWindow::goBottom() { return server() && gather() && server()->goBottom(); }

void DataWindow::closeEvent(QCloseEvent* e) {
  // gather() already returns true when nothing changed, so this only asks when there were changes
  // and writing them failed.
  if (m_binding.isModified() && !m_binding.gather()) {
    const MsgAnswer a = TextBox(QStringLiteral("Abfrage"),
                                QStringLiteral("Die Änderungen konnten nicht gespeichert werden.\r\n\r\n"
                                               "Fenster trotzdem schließen? Die Änderungen gehen dann verloren."),
                                MsgButtons::YesNo, MsgIcon::Question)
                            .show();
    if (a != MsgAnswer::Yes) {
      e->ignore();
      return;
    }
    // The controls go back to the stored record before the base close runs.
    m_binding.discard();
  }
  FormWindow::closeEvent(e);
}

DataDialog::DataDialog(QWidget* owner, QStringView templateName, bool modal)
    : DialogWindow(owner, templateName, modal), m_binding(this, this) {
  m_binding.setWriteOnFocusChange(false);
  m_binding.setLockFailedHandler([this] { lockFailed(); });
}

void DataDialog::use(db::DbServer* server) { m_binding.use(server); }

void DataDialog::lockFailed() { lockBox(); }

void DataDialog::done(int result) {
  // When result 1 cannot be written, the base done() is not called and the dialog stays open; any
  // other result drops the changes and reloads the record before ending.
  if (result == 1 && !m_binding.gather()) return;
  if (result != 1) m_binding.discard();
  DialogWindow::done(result);
}

}  // namespace vz::gui
