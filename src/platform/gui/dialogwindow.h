#pragma once

#include <QDialog>
#include <functional>

#include "platform/gui/window.h"

namespace vz::gui {

class DialogWindow;

// How exec() runs a modal dialog: normally its own event loop; a test installs a runner that
// answers the dialog (as ScriptedUiService answers the message boxes), so that no test waits on a
// real modal window. A runner may call exec() of the dialog it got for the real loop.
using DialogRunner = std::function<int(DialogWindow& dialog)>;
// Installs a runner and returns the previous one; an empty runner restores the event loop.
DialogRunner setDialogRunner(DialogRunner runner);

// Installs a runner for the lifetime of the guard.
class DialogRunnerGuard {
 public:
  explicit DialogRunnerGuard(DialogRunner runner) : m_previous(setDialogRunner(std::move(runner))) {}
  ~DialogRunnerGuard() { setDialogRunner(std::move(m_previous)); }
  DialogRunnerGuard(const DialogRunnerGuard&) = delete;
  DialogRunnerGuard& operator=(const DialogRunnerGuard&) = delete;

 private:
  DialogRunner m_previous;
};

// A dialog built from its template. Modal dialogs run with exec(), which returns the result;
// modeless ones are shown with show(). Results as the program expects them: 1 OK, 2 cancel.
// Escape and the frame's close box end it with 2 (after queryClose()), never with OK.
class DialogWindow : public QDialog, public Window {
  Q_OBJECT
 public:
  DialogWindow(QWidget* owner, QStringView templateName, bool modal = true);
  // On a template that is not registered (one built by code); it must outlive the dialog.
  DialogWindow(QWidget* owner, const DialogTemplate& tmpl, bool modal = true);

  // Runs the dialog modally (or through the installed runner) and returns its result.
  int exec() override;
  void endDialog(int result);
  bool isModalDialog() const { return m_modal; }
  // Puts the dialog in the middle of its screen.
  void center();

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QDialog::event(e); }
  void setVisible(bool visible) override;
  void reject() override;
  void accept() override { endDialog(1); }
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void init();
  bool m_modal;
};

}  // namespace vz::gui
