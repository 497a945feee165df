/*
 * Fills the command registry for the main window with three groups: menu commands that open a
 * window class, commands bound to WinShell methods, and factories for named dialog windows. An
 * opener pairs a command name with the class to create and, where one is given, a WinShell method
 * that shows the new window. The other commands call their method on the shell directly.
 */
#include "shell/shellcommands.h"

#include "shell/dlgabbruch.h"
#include "shell/dlgerror.h"
#include "shell/dlghinweis.h"
#include "shell/dlgmsi.h"
#include "shell/dlgschrift.h"
#include "shell/dlgshowpatches.h"
#include "shell/dlgsysinfo.h"
#include "shell/dtwfreebrowser.h"
#include "shell/splashscreen.h"
#include "shell/wdlgabout.h"
#include "shell/winshell.h"
#include "platform/gui/commandregistry.h"

namespace vz::shell {

namespace {

// Wraps a WinShell show method so the registry can call it with any ShellWindow. When the shell is
// of type Shell, the method places the window; otherwise the window is opened the plain way. The
// member pointer is copied into the lambda, so the returned function does not refer back to this
// call.
template <class Shell>
gui::CommandRegistry::Show shownBy(void (Shell::*method)(QWidget*)) {
  return [method](gui::ShellWindow& shell, QWidget* window) {
    if (auto* s = dynamic_cast<Shell*>(&shell))
      (s->*method)(window);
    else
      shell.openWindow(window);
  };
}

}  // namespace

void registerCommands(gui::CommandRegistry& r) {
  // Openers: ready once the window class is registered.
  r.addOpener(QStringLiteral("ETAT"), QStringLiteral("DTAETAT"), shownBy(&WinShell::showEtat));
  r.addOpener(QStringLiteral("JOURNAL"), QStringLiteral("DTAJOURNAL"), shownBy(&WinShell::showJournal));
  r.addOpener(QStringLiteral("LIEFERANTEN"), QStringLiteral("DTALIEFERANT"), shownBy(&WinShell::showLieferanten));
  r.addOpener(QStringLiteral("INVENTAR"), QStringLiteral("DTAINVENTAR"), shownBy(&WinShell::showInventar));
  r.addOpener(QStringLiteral("AUSDRUCKE"), QStringLiteral("DTAAUSDRUCKE"), shownBy(&WinShell::showAusdrucke));
  // KONTOEDIT, SETUP and BENUTZERINFO are registered here without a show function.
  r.addOpener(QStringLiteral("KONTOEDIT"), QStringLiteral("DLGEDITKONTO"));
  r.addOpener(QStringLiteral("NETZ"), QStringLiteral("NETZ"), shownBy(&WinShell::showNetzwerk));
  r.addOpener(QStringLiteral("SETUP"), QStringLiteral("SETUP"));
  r.addOpener(QStringLiteral("BENUTZERINFO"), QStringLiteral("BENUTZERINFO"));

  r.add(QStringLiteral("ENDE"), &WinShell::ende);
  r.add(QStringLiteral("INFO"), &WinShell::info);
  r.add(QStringLiteral("HELPINDEX"), &WinShell::helpIndex);
  r.add(QStringLiteral("HELPRPREPORT"), &WinShell::helpRpReport);
  r.add(QStringLiteral("QXHANDBUCH"), &WinShell::qxHandbuch);
  r.add(QStringLiteral("RESTOREORIGINALFENSTER"), &WinShell::restoreOriginalFenster);
  r.add(QStringLiteral("FREIERZUGRIFF"), &WinShell::freierZugriff);
  // VUZIRE30NEU and FENSTERALLESSCHLIESSEN have no row in the menu table; they are reached by name
  // alone.
  r.add(QStringLiteral("VUZIRE30NEU"), &WinShell::vuzire30Neu);
  r.add(QStringLiteral("FENSTERALLESSCHLIESSEN"), &WinShell::fensterAllesSchliessen);
  r.add(QStringLiteral("SYSTEMINFO"), &WinShell::systemInfo);
  r.add(QStringLiteral("SHOWPATCHES"), &WinShell::showPatches);
  r.add(QStringLiteral("HELPABOUTDIALOG"), &WinShell::helpAboutDialog);

  // Each factory takes the owner and builds the window with empty texts and fixed numbers as
  // constructor arguments.
  r.addWindow(QStringLiteral("dlgAbbruch_vo"), [](QWidget* o) { return new DlgAbbruch(o, QString()); });
  r.addWindow(QStringLiteral("dlgError_vo"),
              [](QWidget* o) { return new DlgError(o, QString(), {}, QString(), 1, 1, 1); });
  r.addWindow(QStringLiteral("dlgHinweis_vo"), [](QWidget* o) { return new DlgHinweis(o, QString()); });
  r.addWindow(QStringLiteral("dlgMSI"), [](QWidget* o) { return new DlgMsi(o); });
  r.addWindow(QStringLiteral("dlgSchrift"), [](QWidget* o) { return new DlgSchrift(o); });
  r.addWindow(QStringLiteral("dlgShowPatches_vo"), [](QWidget* o) { return new DlgShowPatches(o); });
  r.addWindow(QStringLiteral("DLGSYSINFO_VO"), [](QWidget* o) { return new DlgSysInfo(o); });
  r.addWindow(QStringLiteral("DTWFREEBROWSER_VO"), [](QWidget* o) { return new DtwFreeBrowser(o); });
  r.addWindow(QStringLiteral("SplashScreen"), [](QWidget* o) { return new SplashScreen(o); });
  r.addWindow(QStringLiteral("wdlgAbout_GEN"), [](QWidget* o) { return new WdlgAbout(o); });
}

}  // namespace vz::shell
