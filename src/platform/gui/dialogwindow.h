#pragma once

#include <QDialog>

#include "platform/gui/window.h"

namespace vz::gui {

// A dialog built from its template. Modal dialogs run with exec(), which returns the result;
// modeless ones are shown with show(). Results as the program expects them: 1 OK, 2 cancel.
// Escape and the frame's close box end it with 2 (after queryClose()), never with OK.
class DialogWindow : public QDialog, public Window {
  Q_OBJECT
 public:
  DialogWindow(QWidget* owner, QStringView templateName, bool modal = true);
  // On a template that is not registered (one built by code); it must outlive the dialog.
  DialogWindow(QWidget* owner, const DialogTemplate& tmpl, bool modal = true);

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
