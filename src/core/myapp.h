#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/schooltree.h"
#include "core/startchecks.h"

namespace vz {

class InstanceGuard;

// The state of the stored program password when the start looks for it.
enum class PasswordState {
  Missing,  // none stored yet: the first start sets one
  Ready,    // loaded into CWP
  Damaged,  // a stored password that cannot be checked
};

// What the login dialog is given.
struct LoginRequest {
  QString caption;  // program name + " starten"
  QString school;   // CNS
  QString place;    // CSO
  // Called with the entered user name and password; true when they are accepted.
  std::function<bool(const QString& user, const QString& password)> check;
};

// What the start asks of the parts that live elsewhere: windows and dialogs, the users
// subsystem, the table check and budget year, the update and news checks, the main loop. An unset
// hook skips its step, except the ones that guard the start: without a password store or a login
// dialog the start ends at the login.
struct StartHooks {
  // Splash window (shown for a moment, closes itself).
  std::function<void()> showSplash;
  // Error handler and report language.
  std::function<void()> installRuntime;
  // After the older layout moved into school "001": the notice with the given file.
  NoticeHook showNotice;
  // The red refusal dialog that ends the program ("VU-ZIRE beenden").
  std::function<void(const QString& text)> showRefusal;
  // Update hand-over: true when the installer was started and the program must end.
  std::function<bool()> updateHandOver;
  // A later start of this school asks for the window: bring the login or main window forward.
  std::function<void()> raiseWindow;
  // The desktop-indexer warning.
  std::function<void()> showIndexerWarning;
  // Free bytes for the disk-space check; unset measures the data directory's file system.
  FreeSpaceSource freeSpace;
  // The main window, created hidden.
  std::function<void()> createShell;

  // The stored password: loads it into CWP when there is one.
  std::function<PasswordState()> loadPassword;
  // First start: the dialog for a new password (it applies the rules for a new password); nullopt
  // when cancelled.
  std::function<std::optional<QString>(const QString& caption)> askNewPassword;
  // Stores the first password; false with a German reason when that failed.
  std::function<bool(const QString& password, QString* error)> storeFirstPassword;
  // The check behind the login dialog.
  std::function<bool(const QString& user, const QString& password)> checkPassword;
  // The login dialog: the user name when accepted, nullopt when cancelled or failed three times.
  std::function<std::optional<QString>(const LoginRequest& request)> login;

  // Workstation log-on with the user name (false: its name runs elsewhere and the start ends),
  // then the count raised; the count read fresh.
  std::function<bool(const QString& user)> zutritt;
  std::function<void()> anmeldung;
  std::function<int()> getUserAnzahl;

  // The main window shown (maximised or normal).
  std::function<void(bool maximized)> showShell;
  // Table check and active budget year, run when this is the only logged-on workstation.
  std::function<void()> fileCheck;
  std::function<void()> checkJahr;
  // Whether the log-on met a run that ended without logging off, or a bookings window left its
  // account's totals unwritten (`totalsPending`); then the accounts' totals are made to agree with
  // their bookings (also when other workstations keep the check from running), told as after an
  // unclean end when it was one.
  std::function<bool()> lastEndUnclean;
  std::function<bool()> totalsPending;
  std::function<void(bool afterUncleanEnd)> mendTotals;
  // Main menu and toolbar, then the budget year in the menu captions.
  std::function<void()> installMenu;
  std::function<void()> checkUpdateStart;
  std::function<void()> getFeed;
  // Runs until the main window closes; its result is the program's exit code.
  std::function<int()> runMainLoop;
};

// How a start ended.
enum class StartEnd {
  MainLoop,         // the main loop ran and returned
  TreeFailed,       // the school's directory tree could not be laid out
  NetworkPath,      // data directory in a network form
  UpdateHandOver,   // the update installer takes over
  SecondInstance,   // the school runs already; it was brought to the front
  DiskFull,         // below 10 MB free
  NameClash,        // data files whose names differ only in case; the user removes one first
  PasswordTrouble,  // no password could be stored or the stored one cannot be checked
  LoginRefused,     // login cancelled or failed three times
  AccessClosed,     // access gate cancelled
  SwapUnfinished,   // a swap of data files cut off earlier could not be finished or undone
  NameInUse,        // a running workstation uses this workstation's name
};

// The application object: runs the start sequence for the school chosen on the command line, then
// the main loop, then releases the global store. Each step is a method of its own, in the order
// the start runs them; a step that returns false ends the start.
class MyApp {
 public:
  // `arguments` as the process got them (the program first).
  MyApp(QStringList arguments, StartHooks hooks);
  ~MyApp();
  MyApp(const MyApp&) = delete;
  MyApp& operator=(const MyApp&) = delete;

  StartEnd start();
  // The program's exit code after start(): the main loop's, 0 for a deliberate early end, 1 when
  // the start could not go on.
  int exitCode() const { return m_exitCode; }

  void initialize();          // splash
  void setupRuntime();        // German locale, error handler
  void resetFlags();          // GLUPDATERAUS, ISBACKUP
  void chooseSchool();        // command line, warning for an invalid parameter
  bool layOutTree();          // older layout into "001", first use of "002" to "005"
  void setPaths();            // CINIPFAD, CPRGPFAD, CDATPFAD, CREPPFAD, CUPDATEPFAD
  bool refuseNetworkPath();   // before anything touches the data directory
  void prepareSettings();     // data directory as current directory, tree, constants, files
  void useDataDirectory();    // [Setup] Datenverzeichnis once more; CUPDATEPFAD
  bool updateHandOver();      // the waiting update installer takes over
  bool noOtherInstance();     // one start per school
  void checkIndexer();        // desktop indexer warning
  bool checkDiskSpace();      // below 30 MB warn, below 10 MB end
  void checkDataDirectory();  // writable data directory, warning only
  bool finishCutOffSwap();    // a restore or year switch cut off: finished or undone, said so
  void createShell();         // main window, hidden
  // First start: the password is set; then the stored one is loaded. nullopt: the start goes on.
  std::optional<StartEnd> ensurePassword();
  bool login();          // login dialog
  bool accessGate();     // [Benutzer] Zugang of the settings directory's QXuser.INI
  bool logOn();          // workstation log-on; false when the name runs elsewhere
  void showShell();      // maximised per [Setup] Maximized
  void checkData();      // only workstation: table check, budget year; totals after an unclean end
  void installMenu();    // menu and toolbar
  void updateAndNews();  // [Setup] CheckUpdate, CheckRSS
  int mainLoop();        // until the main window closes; then the store is released

  const QString& school() const { return m_school; }
  const QString& userName() const { return m_user; }
  InstanceGuard* instanceGuard() const { return m_guard.get(); }

 private:
  // Before the splash: true when the school of the command line runs already (it was asked to
  // come to the front, or told that it hangs); else its lock is held from here on.
  bool otherStartRuns();
  bool noOtherInstance(const QString& settingsDirectory, const QString& school);
  QString loginTitle() const;
  void refuseLogin();
  QString settingsFile(const QString& name) const;

  QStringList m_arguments;
  StartHooks m_hooks;
  QString m_school = QStringLiteral("001");
  QString m_user;
  std::unique_ptr<InstanceGuard> m_guard;
  int m_exitCode = 0;
};

}  // namespace vz
