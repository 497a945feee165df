/*
 * Places template-built windows either in the shell's MDI area or as plain widgets. init() builds
 * the controls and, for an owner that leads to a shell (unless the template is a page), wraps the
 * form in an MdiFrame. The frame records the last restored geometry and holds back a restored
 * window state until its first show. showWindow() and endWindow() act on the frame when there is
 * one, otherwise on the form itself. Closing in either case passes through queryClose().
 */
#include "platform/gui/formwindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>

#include "platform/gui/menu.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"

namespace vz::gui {

MdiFrame::MdiFrame(QWidget* form) {
  setWidget(form);
  // Closing the frame destroys it, and with it the form it holds.
  setAttribute(Qt::WA_DeleteOnClose);
}

void MdiFrame::setVisible(bool visible) {
  // A state asked for by the one who shows the window wins over a restored placement's.
  const bool stateAsked = windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
  // Post-initialisation runs before the frame first becomes visible, so the form is complete when
  // seen.
  if (visible)
    if (auto* w = dynamic_cast<Window*>(widget())) w->ensurePostInit();
  QMdiSubWindow::setVisible(visible);
  if (visible && m_pending) {
    const Qt::WindowStates state = *m_pending;
    // Cleared before showMaximized()/showMinimized(), which call setVisible() again; otherwise the
    // pending state would be applied a second time.
    m_pending.reset();
    if (stateAsked) return;
    if (state & Qt::WindowMaximized)
      showMaximized();
    else if (state & Qt::WindowMinimized)
      showMinimized();
  }
}

void MdiFrame::moveEvent(QMoveEvent* e) {
  QMdiSubWindow::moveEvent(e);
  // Only a restored frame updates m_normal, so while maximised or minimised it keeps the last
  // restored rectangle for saving the placement.
  if (!isMaximized() && !isMinimized()) m_normal = geometry();
}

void MdiFrame::resizeEvent(QResizeEvent* e) {
  QMdiSubWindow::resizeEvent(e);
  if (!isMaximized() && !isMinimized()) m_normal = geometry();
}

namespace {
bool isPageTemplate(const Window& w) { return w.dialogTemplate() && (w.dialogTemplate()->style & dlg::Page); }

ShellWindow* shellFor(QWidget* owner) {
  if (auto* s = qobject_cast<ShellWindow*>(owner)) return s;
  // An MDI child as owner yields its shell, so the new window becomes a sibling child; a page or
  // top-level FormWindow yields nullptr.
  if (auto* f = qobject_cast<FormWindow*>(owner); f && f->frame()) return f->shell();
  return nullptr;
}
}  // namespace

FormWindow::FormWindow(QWidget* owner, QStringView templateName) : QWidget(owner), Window(this, owner, templateName) {
  init();
}

FormWindow::FormWindow(QWidget* owner, const DialogTemplate& tmpl) : QWidget(owner), Window(this, owner, &tmpl) {
  init();
}

void FormWindow::init() {
  if (designSize().isValid()) resize(designSize());
  buildControls();
  // A page template never gets a frame, even when its owner leads to a shell.
  ShellWindow* shell = isPageTemplate(*this) ? nullptr : shellFor(owner());
  if (shell) {
    m_frame = new MdiFrame(this);
    shell->mdiArea()->addSubWindow(m_frame);
    // Sizes the frame around the form's sizeHint(), which is the design size when one is set.
    m_frame->adjustSize();
  }
}

ShellWindow* FormWindow::shell() const {
  if (!m_frame) return nullptr;
  // Walks up from the frame's parent, because the frame need not sit directly under the shell.
  for (QWidget* w = m_frame->parentWidget(); w; w = w->parentWidget())
    if (auto* s = qobject_cast<ShellWindow*>(w)) return s;
  return nullptr;
}

QSize FormWindow::sizeHint() const { return designSize().isValid() ? designSize() : QWidget::sizeHint(); }

void FormWindow::showWindow(ShowState state) {
  QWidget* w = m_frame ? static_cast<QWidget*>(m_frame) : this;
  switch (state) {
    case ShowState::Normal:
      if (m_frame && !m_frame->isVisible()) {
        // show() rather than showNormal() lets MdiFrame::setVisible apply a pending restored
        // state.
        m_frame->show();  // keeps a state a restored placement gave
        break;
      }
      w->showNormal();
      break;
    case ShowState::Maximized:
      w->showMaximized();
      break;
    case ShowState::Minimized:
      w->showMinimized();
      break;
  }
}

void FormWindow::endWindow(bool queued) {
  QWidget* w = m_frame ? static_cast<QWidget*>(m_frame) : this;
  // Queued, the close and its queryClose() run only after the current handler has returned.
  if (queued)
    QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
  else
    w->close();
}

void FormWindow::setSystemMenu(bool on) {
  if (!m_frame) return;
  Qt::WindowFlags flags = Qt::SubWindow;
  // With CustomizeWindowHint and only the title hint, the title bar keeps no close, minimise or
  // maximise boxes.
  if (!on) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const bool visible = m_frame->isVisible();
  m_frame->setWindowFlags(flags);
  // Changing window flags hides a widget, so a frame that was visible is shown again.
  if (visible) m_frame->show();
}

void FormWindow::setMenu(Menu* menu) {
  m_menu = menu;
  if (menu) {
    // A menu without a parent becomes the window's child and is deleted with it; m_menu being a
    // QPointer reads null after that.
    if (!menu->parent()) menu->setParent(this);
    menu->setOwner(this);
  }
  if (ShellWindow* s = shell()) s->updateMenu();
}

void FormWindow::setVisible(bool visible) {
  // The frame runs postInit() before it shows; a page or top-level window when it is shown.
  QWidget::setVisible(visible);
  // Showing the form inside a hidden frame shows the frame as well.
  if (visible && m_frame && !m_frame->isVisible()) m_frame->show();
}

bool FormWindow::event(QEvent* e) {
  // Pages and top-level windows have no frame to run post-init, so it happens on their Show event.
  if (e->type() == QEvent::Show) ensurePostInit();
  // A true from preDispatch() consumes the event, and QWidget never sees it.
  return preDispatch(e) || QWidget::event(e);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // Ignoring the close keeps the window, and its frame, open.
  if (queryClose())
    e->accept();
  else
    e->ignore();
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Controls are laid out again for every new client size.
  layoutControls(size());
}

void FormWindow::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  expose(painter, e->rect());
}

}  // namespace vz::gui
