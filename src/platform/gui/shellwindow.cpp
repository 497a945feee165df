/*
 * Keeps the MDI area as the central widget and swaps the menu bar, the window-level accelerator
 * actions and the toolbar to match the active child. A child's own menu wins over the shell's, and
 * updateMenu() reruns on every subwindow activation. openWindow() picks how a window created by
 * name is shown: a modal loop, a modeless window deleted on close, or an MDI child.
 * dispatchCommand() tries a method of the source widget first, then the shell's command registry.
 * After Qt paints the area, the shell's expose() draws on top.
 */
#include "platform/gui/shellwindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include "platform/gui/commandregistry.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/menu.h"

namespace vz::gui {

namespace {
// The MDI area lets the shell paint over its background (expose()).
class ShellArea : public QMdiArea {
 public:
  explicit ShellArea(ShellWindow* shell) : QMdiArea(shell), m_shell(shell) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    QMdiArea::paintEvent(e);
    QPainter painter(viewport());
    // Drawn after QMdiArea's own painting, so the shell's picture lies over the area's background,
    // clipped to the exposed rectangle.
    static_cast<Window*>(m_shell)->expose(painter, e->rect());
  }

 private:
  ShellWindow* m_shell;
};
}  // namespace

ShellWindow::ShellWindow(QWidget* parent)
    : QMainWindow(parent), Window(this, nullptr, nullptr), m_area(new ShellArea(this)) {
  setCentralWidget(m_area);
  // Activation also fires with no subwindow when the last child goes, so the shell's own menu
  // comes back.
  connect(m_area, &QMdiArea::subWindowActivated, this, [this] { updateMenu(); });
}

ShellWindow::~ShellWindow() {
  // The MDI area reports its children's going while the frame is already half gone.
  m_area->disconnect(this);
}

ShellWindow* ShellWindow::of(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* s = qobject_cast<ShellWindow*>(w)) return s;
  return nullptr;
}

void ShellWindow::setMenu(Menu* menu) {
  m_menu = menu;
  if (menu) {
    // A menu without a parent is parented to the shell, so it is deleted with it; a menu that
    // already has a parent keeps that parent.
    if (!menu->parent()) menu->setParent(this);
    menu->setOwner(this);
  }
  // Clearing m_shown makes updateMenu() rebuild even when the same menu is set again.
  m_shown = nullptr;
  updateMenu();
}

void ShellWindow::updateMenu() {
  Menu* wanted = m_menu;
  if (FormWindow* child = activeChild(); child && child->menu()) wanted = child->menu();
  // Skips the rebuild when the wanted menu already shows; with no menu wanted it still clears a
  // bar that has actions left, for example after setMenu(nullptr).
  if (wanted == m_shown && (wanted || menuBar()->actions().isEmpty())) return;
  menuBar()->clear();
  // Accelerators are actions of the frame itself, so their shortcuts work without a menu entry.
  // They are taken away before the next menu's are added, so two menus' shortcuts never stand side
  // by side.
  for (QAction* a : std::as_const(m_shownAccelerators)) removeAction(a);
  m_shownAccelerators.clear();
  if (m_shownToolBar) {
    removeToolBar(m_shownToolBar);
    // Only hidden, not deleted, since the toolbar belongs to its Menu and shows again when that
    // menu is wanted.
    m_shownToolBar->hide();
  }
  m_shownToolBar = nullptr;
  m_shown = wanted;
  if (!wanted) return;
  menuBar()->addActions(wanted->barActions());
  m_shownAccelerators = wanted->acceleratorActions();
  addActions(m_shownAccelerators);
  if (QToolBar* bar = wanted->toolBar()) {
    addToolBar(bar);
    bar->show();
    m_shownToolBar = bar;
  }
}

void ShellWindow::enableStatusBar(bool on) { statusBar()->setVisible(on); }

void ShellWindow::displayTime(bool on) {
  if (!on) {
    // The timer goes first, so no timeout can reach a deleted label.
    delete m_clockTimer;
    m_clockTimer = nullptr;
    delete m_clock;
    m_clock = nullptr;
    return;
  }
  // Already on: a second call adds no second clock.
  if (m_clock) return;
  m_clock = new QLabel(this);
  statusBar()->addPermanentWidget(m_clock);
  m_clockTimer = new QTimer(this);
  auto tick = [this] { m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); };
  connect(m_clockTimer, &QTimer::timeout, this, tick);
  // First tick at once, so the label is not empty for the first second.
  tick();
  m_clockTimer->start(1000);
}

void ShellWindow::setHelpDisplay(HelpDisplay* help) {
  // The previous display is deleted unless it is the one being set again; m_help is a QPointer, so
  // a display deleted elsewhere reads as null here.
  if (m_help && m_help != help) delete m_help.data();
  m_help = help;
  if (help) help->setParent(this);
}

void ShellWindow::openWindow(QWidget* window) {
  if (!window) return;
  if (auto* dialog = qobject_cast<DialogWindow*>(window)) {
    if (dialog->isModalDialog()) {
      // The dialog may delete itself while exec() runs; the QPointer is then null and the delete
      // does nothing.
      QPointer<DialogWindow> guard(dialog);
      dialog->exec();
      delete guard.data();
    } else {
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->show();
    }
    return;
  }
  if (auto* form = qobject_cast<FormWindow*>(window)) {
    // Only a form without frame() is marked delete-on-close; showWindow() decides where it
    // appears.
    if (!form->frame()) form->setAttribute(Qt::WA_DeleteOnClose);
    form->showWindow();
    return;
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

QList<FormWindow*> ShellWindow::childWindows() const {
  QList<FormWindow*> out;
  for (QMdiSubWindow* s : m_area->subWindowList())
    if (auto* f = qobject_cast<FormWindow*>(s->widget())) out.append(f);
  return out;
}

FormWindow* ShellWindow::activeChild() const {
  QMdiSubWindow* s = m_area->activeSubWindow();
  return s ? qobject_cast<FormWindow*>(s->widget()) : nullptr;
}

bool ShellWindow::closeChildren() {
  // Any child may refuse to close, so success is judged by what is left afterwards rather than by
  // close()'s return.
  for (QMdiSubWindow* s : m_area->subWindowList()) s->close();
  return m_area->subWindowList().isEmpty();
}

bool ShellWindow::runCommand(QStringView command, QWidget* owner) { return commands().run(command, *this, owner); }

bool ShellWindow::hasCommand(QStringView command) const { return commands().isReady(command); }

void ShellWindow::setVisible(bool visible) {
  // Controls are built and postInit() runs before the frame first shows; ensurePostInit() does
  // this only once.
  if (visible) ensurePostInit();
  QMainWindow::setVisible(visible);
}

void ShellWindow::closeEvent(QCloseEvent* e) {
  if (queryClose())
    e->accept();
  else
    e->ignore();
}

bool dispatchCommand(Window* source, QStringView command) {
  if (!source || command.isEmpty()) return false;
  ShellWindow* shell = ShellWindow::of(source->widget());
  // The shell itself does not go through invokeByName; its commands go straight to the registry.
  // Any other window first gets a method named after the command.
  if (shell != source->widget() && invokeByName(source->widget(), command)) return true;
  if (shell && shell->runCommand(command, source->widget())) return true;
  // Neither route answered; the warning and the false result let the caller see a command that
  // reaches nothing.
  qWarning("the command %s reaches nothing", qPrintable(command.toString()));
  return false;
}

}  // namespace vz::gui
