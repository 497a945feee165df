/*
 * Builds a QDialog from a template: it maps the template's style bits to Qt window flags and a
 * size, builds the controls, then installs the dialog-key filter. exec() goes through the
 * process-wide runner when one is installed. g_answering marks the dialog a runner is handling, so
 * that dialog's own exec() call reaches QDialog's real loop. Escape and the close box go through
 * reject(), which ends with 2 only when queryClose() agrees.
 */
#include "platform/gui/dialogwindow.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/gui/dialogkeys.h"

namespace vz::gui {

namespace {
DialogRunner& installedRunner() {
  static DialogRunner runner;
  return runner;
}
// The dialog a runner is answering: its own exec() runs the real loop.
DialogWindow* g_answering = nullptr;
}  // namespace

DialogRunner setDialogRunner(DialogRunner runner) {
  DialogRunner previous = std::move(installedRunner());
  installedRunner() = std::move(runner);
  return previous;
}

int DialogWindow::exec() {
  // The runner is copied, so it stays alive even if it installs a different runner while it runs.
  const DialogRunner runner = installedRunner();
  if (!runner || g_answering == this) return QDialog::exec();
  // The outer dialog is saved and put back by Restore's destructor, so runners can nest and the
  // state comes back even if the runner throws.
  DialogWindow* const outer = g_answering;
  g_answering = this;
  struct Restore {
    DialogWindow* outer;
    ~Restore() { g_answering = outer; }
  } restore{outer};
  return runner(*this);
}

DialogWindow::DialogWindow(QWidget* owner, QStringView templateName, bool modal)
    : QDialog(owner), Window(this, owner, templateName), m_modal(modal) {
  init();
}

DialogWindow::DialogWindow(QWidget* owner, const DialogTemplate& tmpl, bool modal)
    : QDialog(owner), Window(this, owner, &tmpl), m_modal(modal) {
  init();
}

void DialogWindow::init() {
  setModal(m_modal);
  const Styles s = dialogTemplate() ? dialogTemplate()->style : 0;
  // CustomizeWindowHint turns off the default decorations, so only the hints added below appear;
  // for example, NoSysMenu alone gives a title bar without a close box.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (!(s & dlg::NoCaption)) flags |= Qt::WindowTitleHint;
  if (!(s & dlg::NoSysMenu)) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (s & dlg::MinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (s & dlg::MaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (s & dlg::NoCaption) flags |= Qt::FramelessWindowHint;
  setWindowFlags(flags);
  // Without Resizable the design size is fixed; an invalid design size leaves the size to Qt.
  if (designSize().isValid()) {
    if (s & dlg::Resizable)
      resize(designSize());
    else
      setFixedSize(designSize());
  }
  buildControls();
  watchDialogKeys(this);
}

void DialogWindow::endDialog(int result) { done(result); }

void DialogWindow::center() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.x() + (area.width() - frameGeometry().width()) / 2,
       area.y() + (area.height() - frameGeometry().height()) / 2);
}

void DialogWindow::setVisible(bool visible) {
  // ensurePostInit is called on each show request, before QDialog shows the window.
  if (visible) ensurePostInit();
  QDialog::setVisible(visible);
}

void DialogWindow::reject() {
  // Escape, and the close box through closeEvent: the cancel result, if the dialog agrees.
  if (queryClose()) done(2);
}

void DialogWindow::closeEvent(QCloseEvent* e) {
  // A dialog that is already hidden (already ended) closes without asking again.
  if (!isVisible()) {
    e->accept();
    return;
  }
  reject();
  // If queryClose refused, reject left the dialog visible, so the close is ignored and the window
  // stays.
  if (isVisible()) e->ignore();
}

void DialogWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Controls are laid out against the new size after the base handler has run.
  layoutControls(size());
}

void DialogWindow::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter painter(this);
  // expose paints over what QDialog drew, limited to the damaged rectangle.
  expose(painter, e->rect());
}

}  // namespace vz::gui
