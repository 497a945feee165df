#pragma once

#include <QPointer>
#include <functional>

#include "app/maintenanceboxes.h"
#include "core/errorhandler.h"
#include "core/myapp.h"
#include "platform/db/dbsettings.h"
#include "platform/gui/shellwindow.h"

namespace vz {

class SplashScreen;

// The start as the program runs it: the windows and dialogs of the start, the users subsystem
// (password, login, workstation log-on with its log table), the budget-year check and the main
// loop, given to MyApp as its hooks. Owns the splash and the main window. Modal dialogs run
// through DialogWindow::exec(), so tests answer them without a real modal window.
class GuiStart {
 public:
  GuiStart();
  ~GuiStart();
  GuiStart(const GuiStart&) = delete;
  GuiStart& operator=(const GuiStart&) = delete;

  StartHooks hooks();

  gui::ShellWindow* shell() const { return m_shell; }
  SplashScreen* splash() const;

  // The splash's pause and life (2 s and 3 s).
  void setSplashTimes(int pauseMs, int lifeMs);
  // Runs in place of the application's event loop (tests).
  void setMainLoop(std::function<int()> loop) { m_mainLoop = std::move(loop); }

  // The notice file of the product root, written from the copy the program ships when missing.
  static void installNotice(const QString& file);

 private:
  void raiseWindow();
  int mainLoop();

  QPointer<gui::ShellWindow> m_shell;
  // The table maintenance shows its boxes for as long as the program runs.
  MaintenanceBoxes m_boxes{[this]() -> QWidget* { return m_shell.data(); }};
  MaintenanceUiGuard m_boxesGuard{&m_boxes};
  QPointer<QWidget> m_splash;
  int m_splashPause;
  int m_splashLife;
  std::function<int()> m_mainLoop;
  bool m_quitOnLastWindow = true;
  bool m_runtimeInstalled = false;
  ErrorCallback m_previousCallback;
  db::ErrorHandler m_previousDbHandler;
};

}  // namespace vz
