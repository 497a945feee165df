#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/menshell.h"
#include "core/winshellserver.h"

namespace vz {

// The program's main window: the MDI frame in which the list and form windows open, with the main
// menu and toolbar, the status bar with its clock, the program icon, the title and the painted
// background. Every command of the menu, the toolbar and the accelerators runs the shell's command
// of its name:
// - the commands of the core are methods of this class;
// - the subsystems built after the core add theirs with registerCommand() (the shell class is
//   shared; C++ cannot add methods to it from a later library);
// - a command without either names a window class (gui::WindowClasses) that opens with the shell
//   as owner.
// A menu item whose command has nothing behind it yet stays disabled, as do the openers whose
// window class is not registered yet; each lands enabled with the issue that builds it.
//
// Exit: the quit question, then every MDI child closes running its own closing steps (a refusal
// cancels the quit), then the menu goes, then the registered commands "LOGAUS" and "ABMELDUNG"
// run (the log-off with its backup offer), then the frame closes and the main loop ends.
class WinShell : public WinShellServer {
  Q_OBJECT
 public:
  explicit WinShell(QWidget* parent = nullptr);
  ~WinShell() override;

  // --- Commands of the later subsystems, by name (any case); an empty function removes one.
  using Command = std::function<void(WinShell& shell)>;
  static void registerCommand(const QString& name, Command command);
  static bool commandRegistered(QStringView name);
  bool runCommand(QStringView command) override;
  bool hasCommand(QStringView command) const override;
  // Whether a menu command can run: a method or registered command (an opener: its window class
  // registered), or a window class of that name.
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
  Q_INVOKABLE void ende();
  Q_INVOKABLE void fensterAllesSchliessen();
  Q_INVOKABLE bool closeChild();
  Q_INVOKABLE void putMenu();
  Q_INVOKABLE void shellWithTexturedBitmap2();
  bool queryClose() override;

  // --- Window openers.
  Q_INVOKABLE void etat();
  Q_INVOKABLE void journal();
  Q_INVOKABLE void lieferanten();
  Q_INVOKABLE void inventar();
  Q_INVOKABLE void ausdrucke();
  Q_INVOKABLE void kontoEdit();
  Q_INVOKABLE void systemInfo();
  Q_INVOKABLE void showPatches();
  Q_INVOKABLE void helpAboutDialog();
  Q_INVOKABLE void netzwerk();

  // --- Further commands.
  Q_INVOKABLE void info();
  Q_INVOKABLE void helpIndex();
  Q_INVOKABLE void helpRpReport();
  Q_INVOKABLE void qxHandbuch();
  Q_INVOKABLE void restoreOriginalFenster();
  Q_INVOKABLE void vuzire30Neu();
  Q_INVOKABLE void freierZugriff();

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
  // Creates a window of the class with the shell as owner; nullptr when the class is missing.
  QWidget* createWindow(const char* windowClass);
  // Shown maximised on a screen narrower than 1,024 pixels, else normally.
  void showByScreenRule(QWidget* window);
  void openYearWindow(QWidget* window);
  void yearWindowClosed();

  QPointer<MenShell> m_menShell;
  int m_yearWindows = 0;
};

}  // namespace vz
