#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

#include "platform/gui/helpdisplay.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"

class QTimer;

namespace vz::gui {

class FormWindow;

// The program's frame: menu bar, toolbar, status bar and the MDI area in which the data windows
// open. Menu commands, toolbar buttons and accelerators reach dispatchCommand().
class ShellWindow : public QMainWindow, public Window {
  Q_OBJECT
 public:
  explicit ShellWindow(QWidget* parent = nullptr);
  ~ShellWindow() override;

  QMdiArea* mdiArea() const { return m_area; }
  // The nearest shell of a widget (itself or one of its parents); nullptr when there is none.
  static ShellWindow* of(QWidget* w);

  // The shell's menu with its toolbar and accelerators; nullptr removes it. While an MDI child
  // with a menu of its own is active, that menu shows instead.
  void setMenu(Menu* menu);
  Menu* menu() const { return m_menu; }
  void updateMenu();

  void enableStatusBar(bool on = true);
  // A clock in the status bar, kept up to date every second.
  void displayTime(bool on = true);
  QString clockText() const { return m_clock ? m_clock->text() : QString(); }

  // The shell's help display (owned by the shell).
  void setHelpDisplay(HelpDisplay* help);
  HelpDisplay* helpDisplay() const { return m_help; }

  // Shows a window created by name: an MDI child normally, a modal dialog with its own loop
  // (deleted when it ends), anything else as a window of its own.
  void openWindow(QWidget* window);
  QList<FormWindow*> childWindows() const;
  FormWindow* activeChild() const;
  // Asks every MDI child to close (each may refuse); true when none is left.
  bool closeChildren();

  // Runs a command of the program's command registry with this shell; false when it is not ready.
  // A window the command creates gets `owner` (default: the shell).
  bool runCommand(QStringView command, QWidget* owner = nullptr);
  bool hasCommand(QStringView command) const;
  QString helpTopic() const override { return QStringLiteral("hauptfenster"); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QMainWindow::event(e); }
  QWidget* paintSurface() const override { return m_area->viewport(); }
  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QMdiArea* m_area;
  QPointer<Menu> m_menu;
  QPointer<Menu> m_shown;
  QList<QAction*> m_shownAccelerators;
  QPointer<QToolBar> m_shownToolBar;
  QLabel* m_clock = nullptr;
  QTimer* m_clockTimer = nullptr;
  QPointer<HelpDisplay> m_help;
};

// The command of a menu item, toolbar button or accelerator, started at `source` (the window
// whose menu it is): an MDI child with a menu of its own first gets its method of the command's
// name, then the command registry runs it with the shell; a window class it opens gets `source`
// as owner. False when neither answers.
bool dispatchCommand(Window* source, QStringView command);

}  // namespace vz::gui
