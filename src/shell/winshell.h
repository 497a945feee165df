#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "shell/menshell.h"
#include "shell/winshellserver.h"

namespace vz {

// The program's main window: the MDI frame in which the list and form windows open, with the main
// menu and toolbar, the status bar with its clock, the program icon, the title and the painted
// background. Every command of the menu, the toolbar and the accelerators runs through the
// command registry (gui::commands()); the shell's own commands and openers are registered by
// shell::registerCommands(), the other subsystems' by theirs. A menu item whose command is not
// ready (planned, or an opener whose window class is not registered yet) stays disabled; each
// lands enabled with the issue that builds it.
//
// Exit: the quit question, then every MDI child closes running its own closing steps (a refusal
// cancels the quit), then the menu goes, then the registered commands "LOGAUS" and "ABMELDUNG"
// run (the log-off with its backup offer), then the frame closes and the main loop ends.
class WinShell : public WinShellServer {
  Q_OBJECT
 public:
  explicit WinShell(QWidget* parent = nullptr);
  ~WinShell() override;

  // Whether a menu command can run: its command in the registry is ready.
  bool commandAvailable(const QString& event) const;

  // --- The main menu. Start-up installs it after the log-on and then calls putMenu().
  MenShell* installMenu();
  MenShell* menShell() const { return m_menShell; }
  // Enables what may be enabled and disables the rest (after window classes or commands joined).
  void applyMenuRules();
  // Where putMenu() takes the active budget year (GETRECHNUNGSJAHR); unset: the store's
  // CRECHNUNGSJAHR.
  static void setRechnungsjahrSource(std::function<QString()> source);
  // Open budget and journal windows; the budget-year items are enabled only at 0.
  int yearWindows() const { return m_yearWindows; }

  // --- The frame.
  void ende();
  void fensterAllesSchliessen();
  bool closeChild();
  void putMenu();
  void shellWithTexturedBitmap2();
  bool queryClose() override;

  // --- How the shell's openers show their windows (after the registry created them).
  void showEtat(QWidget* window);
  void showJournal(QWidget* window);
  void showLieferanten(QWidget* window);
  void showInventar(QWidget* window);
  void showAusdrucke(QWidget* window);
  void showNetzwerk(QWidget* window);
  void systemInfo();
  void showPatches();
  void helpAboutDialog();

  // --- Further commands.
  void info();
  void helpIndex();
  void helpRpReport();
  void qxHandbuch();
  void restoreOriginalFenster();
  void vuzire30Neu();
  void freierZugriff();

  // The stock table "BESTAND.DBF": its file name as a whole, in any case ("ALTBESTAND.DBF" is not).
  static bool isBestandTable(const QString& path);

  // The text of the data statistics box (INFO) for the four record counts and the free space.
  static QString infoText(qint64 inventar, qint64 etat1, qint64 etat2, qint64 etat3, qint64 freeMegabytes,
                          const QString& drive);

 protected:
  void closeShell() override;

 private:
  bool itemAllowed(int id) const;
  bool closeMdiChildren();
  // Shown maximised on a screen narrower than 1,024 pixels, else normally.
  void showByScreenRule(QWidget* window);
  void openYearWindow(QWidget* window);
  void yearWindowClosed();

  QPointer<MenShell> m_menShell;
  int m_yearWindows = 0;
};

}  // namespace vz
