/*
 * GuiStart supplies the windowed side of program start as a StartHooks set of callbacks. These
 * show the splash, notices and refusals, create, show and raise the main window, log in, install
 * the menu and run the main loop. The constructor turns off quitting on the last closed window.
 * mainLoop turns it back on just before the loop. The destructor restores the value saved at
 * construction and, only if installRuntime ran, the previous error callback and database handler.
 * Most hooks capture this, so the GuiStart object must outlive every call to them.
 */
#include "app/guistart.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "app/mainwindow.h"
#include "budget/budgetyears.h"
#include "core/crashlog.h"
#include "platform/gui/dialogwindow.h"
#include "shell/dlgerror.h"
#include "shell/winshell.h"
#include "shell/dlgabbruch.h"
#include "shell/dlghinweis.h"
#include "shell/dlgmsi.h"
#include "shell/splashscreen.h"
#include "data/filecheck.h"
#include "data/kontosummen.h"
#include "platform/gui/shellwindow.h"
#include "printouts/printoutcommands.h"
#include "users/dlgpasswort.h"
#include "update/updatehandover.h"
#include "users/dlgpwneu.h"
#include "users/logtable.h"
#include "users/userhooks.h"

namespace vz {
namespace {

// Every start dialog is centred before its modal run; the login treats a result of 1 as accepted.
int runCentred(gui::DialogWindow& dialog) {
  dialog.center();
  return dialog.exec();
}

}  // namespace

GuiStart::GuiStart() : m_splashPause(SplashScreen::kPauseMs), m_splashLife(SplashScreen::kLifeMs) {
  // Until the main loop runs, the dialogs of the start come and go without ending the program.
  m_quitOnLastWindow = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
}

GuiStart::~GuiStart() {
  // Deleting a null pointer does nothing, so a splash or shell that is already gone costs nothing
  // here.
  delete m_splash.data();
  delete m_shell.data();
  QApplication::setQuitOnLastWindowClosed(m_quitOnLastWindow);
  // The saved handlers are filled only by installRuntime, so they are put back only when that hook
  // actually ran.
  if (m_runtimeInstalled) {
    setErrorCallback(std::move(m_previousCallback));
    db::setErrorHandler(std::move(m_previousDbHandler));
    setErrorDialog({});
    setBeepFunction({});
  }
}

// Returns null when the stored object is not a SplashScreen.
SplashScreen* GuiStart::splash() const { return qobject_cast<SplashScreen*>(m_splash.data()); }

void GuiStart::setSplashTimes(int pauseMs, int lifeMs) {
  m_splashPause = pauseMs;
  m_splashLife = lifeMs;
}

void GuiStart::installNotice(const QString& file) {
  // A notice file that already exists is left untouched. Otherwise the shipped resource with the
  // same file name is copied in, and the file gets owner read and write plus read for group and
  // others.
  if (QFileInfo::exists(file)) return;
  const QString shipped = QStringLiteral(":/vz/texts/") + QFileInfo(file).fileName();
  if (QFile::exists(shipped)) QFile::copy(shipped, file);
  QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
}

StartHooks GuiStart::hooks() {
  // Before the paths are set: the report directory gets the shipped definitions it lacks.
  installReportDirectoryHook();
  StartHooks h;
  h.showSplash = [this] {
    // The splash is stored before it is shown, so the destructor can delete it even if the start
    // ends early.
    auto* splash = new SplashScreen;
    m_splash = splash;
    splash->showSplash(m_splashPause, m_splashLife);
  };
  h.installRuntime = [this] {
    // The current handlers are saved before installProgramErrorHandler replaces them, so the
    // destructor can restore exactly what was there before.
    m_previousDbHandler = db::errorHandler();
    m_previousCallback = installProgramErrorHandler();
    installCrashLog();
    m_runtimeInstalled = true;
    db::setExclusiveDefault(false);
    db::setDeletedHidden(true);
  };
  h.showNotice = [](const QString& file, const QString& dataDirectory) {
    installNotice(file);
    DlgHinweis notice(nullptr, file, dataDirectory);
    runCentred(notice);
  };
  h.showRefusal = [](const QString& text) {
    DlgAbbruch refusal(nullptr, text);
    runCentred(refusal);
  };
  h.showIndexerWarning = [] {
    DlgMsi warning(nullptr);
    runCentred(warning);
  };
  h.raiseWindow = [this] { raiseWindow(); };
  h.updateHandOver = [] { return updateHandOver(); };
  h.createShell = [this] { m_shell = createMainWindow(); };
  // The shell is the dialog's parent; it is null if createShell has not run yet.
  h.askNewPassword = [this](const QString& caption) { return askFirstPassword(m_shell, caption); };
  // A cancelled login yields nullopt; an accepted one yields the user name the dialog returns.
  h.login = [this](const LoginRequest& request) -> std::optional<QString> {
    DlgPasswort login(m_shell);
    login.setCaption(request.caption);
    login.setCheck(request.check);
    if (runCentred(login) != 1) return std::nullopt;
    return login.benutzer();
  };
  h.showShell = [this](bool maximized) {
    // Showing, installing the menu and running commands all do nothing while no main window
    // exists.
    if (!m_shell) return;
    if (maximized)
      m_shell->showMaximized();
    else
      m_shell->show();
  };
  h.fileCheck = [] { fileCheck(); };
  h.checkJahr = [] { checkJahr(); };
  h.totalsPending = [] { return summenOffen(dataDirectory()).has_value(); };
  h.mendTotals = [](bool afterUncleanEnd) { kontoSummenNachAbbruch(dataDirectory(), afterUncleanEnd); };
  h.installMenu = [this] {
    if (!m_shell) return;
    m_shell->setMenu(createMainMenu(*m_shell));
    if (auto* shell = qobject_cast<WinShell*>(m_shell.data())) shell->putMenu();
  };
  h.checkUpdateStart = [this] {
    if (m_shell) m_shell->runCommand(u"CHECKUPDATESTART");
  };
  h.getFeed = [this] {
    if (m_shell) m_shell->runCommand(u"GETFEED");
  };
  h.runMainLoop = [this] { return mainLoop(); };
  addUserHooks(h, writeLogOn);
  return h;
}

void GuiStart::raiseWindow() {
  // A later start of the school: the dialog the start waits on (the login), else the main window.
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = m_shell;
  // A missing or hidden target is left alone. Otherwise a minimized window is restored first,
  // because raising it alone would not bring it into view.
  if (!w || !w->isVisible()) return;
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
  QApplication::beep();
}

int GuiStart::mainLoop() {
  // From here on, closing the last window ends the program. A loop function set in m_mainLoop runs
  // instead of the application's own event loop.
  QApplication::setQuitOnLastWindowClosed(true);
  if (m_mainLoop) return m_mainLoop();
  return QApplication::exec();
}

}  // namespace vz
