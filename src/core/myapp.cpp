/*
 * Runs the program's start as a fixed chain of steps in start(), each reading and writing named
 * values in the global store (CDATPFAD, CINIPFAD, QXPRGNAME and others) and handing every window,
 * dialog and subsystem to a StartHooks callback. The order carries meaning: the instance lock is
 * tried before the splash, the data path must be final before the swap check, the password and
 * login come after the hidden main window exists, and the store is released by axitGlobal after a
 * refused login or the main loop. m_guard keeps the school's lock for the object's lifetime.
 */
#include "core/myapp.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include "core/crashlog.h"
#include "core/fileswap.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/instanceguard.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "core/programconstants.h"
#include "core/schooltree.h"
#include "core/startchecks.h"
#include "core/qxuserini.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/base/uiservice.h"

namespace vz {
namespace {

// Writes a global under a Latin-1 key name, replacing its value through setGlobal.
void store(const char* key, Value value) { setGlobal(Symbol(QLatin1String(key)), std::move(value)); }

// Calls a hook only when it is set, so an empty std::function skips the step instead of throwing
// std::bad_function_call.
template <class Hook, class... Args>
void run(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

// The program's change history where the change-history dialog reads it; an update brings a
// newer one, which stays.
void installChangeHistory(const QString& updateDirectory) {
  // Copies the shipped text only when the resource exists, the update directory exists and holds
  // no copy yet. A copy already there, such as a newer one from an update, is never overwritten. A
  // copy error is ignored.
  const QString shipped = QStringLiteral(":/vz/texts/BitteLesen.txt");
  const QString dir = resolvePath(checkPath(updateDirectory));
  if (!QFile::exists(shipped) || !directoryExists(dir) || pathExists(dir + QStringLiteral("BitteLesen.txt"))) return;
  QString error;
  copyFileVerified(shipped, dir + QStringLiteral("BitteLesen.txt"), &error);
}

}  // namespace

MyApp::MyApp(QStringList arguments, StartHooks hooks) : m_arguments(std::move(arguments)), m_hooks(std::move(hooks)) {}

MyApp::~MyApp() = default;

StartEnd MyApp::start() {
  // Reset so a second call to start() does not keep the last code. The ends that set 1 are
  // TreeFailed, SwapUnfinished, NameClash, PasswordTrouble and NameInUse. The other early ends
  // leave 0.
  m_exitCode = 0;
  // A school that runs already is only brought to the front: checked before the splash, so that
  // a second start ends at once.
  if (otherStartRuns()) return StartEnd::SecondInstance;
  initialize();
  setupRuntime();
  resetFlags();
  chooseSchool();
  if (!layOutTree()) {
    m_exitCode = 1;
    return StartEnd::TreeFailed;
  }
  setPaths();
  if (refuseNetworkPath()) return StartEnd::NetworkPath;
  // Before anything in the data directory is written (QXuser.INI among the first).
  if (!finishCutOffSwap()) {
    m_exitCode = 1;
    return StartEnd::SwapUnfinished;
  }
  prepareSettings();
  useDataDirectory();
  // False only when the hand-over hook is set and reports that the installer took over; the exit
  // code stays 0.
  if (!updateHandOver()) return StartEnd::UpdateHandOver;
  // Returns at once when otherStartRuns already took the lock; otherwise the lock is taken here,
  // now that CINIPFAD is set.
  if (!noOtherInstance()) return StartEnd::SecondInstance;
  checkIndexer();
  if (!checkDiskSpace()) return StartEnd::DiskFull;
  checkDataDirectory();
  // Checked after the disk-space and access checks, with the final CDATPFAD from useDataDirectory.
  if (refuseCaseClashes(globalText("CDATPFAD"))) {
    m_exitCode = 1;
    return StartEnd::NameClash;
  }
  createShell();
  // nullopt lets the start go on. LoginRefused ends with 0, while PasswordTrouble ends with 1.
  if (const std::optional<StartEnd> end = ensurePassword()) {
    if (*end == StartEnd::PasswordTrouble) m_exitCode = 1;
    return *end;
  }
  if (!login()) return StartEnd::LoginRefused;
  if (!accessGate()) return StartEnd::AccessClosed;
  if (!logOn()) {
    m_exitCode = 1;
    return StartEnd::NameInUse;
  }
  showShell();
  checkData();
  installMenu();
  updateAndNews();
  // The main loop's code becomes the exit code; mainLoop has already released the store.
  m_exitCode = mainLoop();
  return StartEnd::MainLoop;
}

void MyApp::initialize() { run(m_hooks.showSplash); }

void MyApp::setupRuntime() {
  // German texts, dates "DD.MM.YYYY", decimal comma and thousands dot.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  run(m_hooks.installRuntime);
}

void MyApp::resetFlags() {
  // Both flags start false on every start.
  store("GLUPDATERAUS", false);
  store("ISBACKUP", false);
}

void MyApp::chooseSchool() {
  // mid(1) drops the program path, so only the real parameters are parsed. The school is taken
  // from the choice even when the parameter was invalid; the warning only tells of it.
  const SchoolChoice choice = vz::chooseSchool(m_arguments.mid(1));
  if (!choice.valid) utlMessageAlert(invalidParameterText(choice.parameter), QStringLiteral("Hinweis"));
  m_school = choice.school;
}

bool MyApp::layOutTree() {
  // check001 runs for every start, also for other schools. For any school but "001", its result is
  // replaced by schuleAnlegen's, so only a failure of either step reaches the stop box.
  TreeResult result = check001(m_hooks.showNotice);
  if (result.outcome != TreeResult::Outcome::Failed && m_school != QLatin1String("001"))
    result = schuleAnlegen(m_school);
  if (result.outcome != TreeResult::Outcome::Failed) return true;
  utlMessageStop(QStringLiteral("Die Verzeichnisse der Schule ") + m_school +
                     QStringLiteral(" konnten nicht angelegt werden:\r\n\r\n") + result.error +
                     QStringLiteral("\r\n\r\nDie vorhandenen Daten bleiben unverändert.\r\nVU-ZIRE wird beendet."),
                 QStringLiteral("Fehler"));
  return false;
}

void MyApp::setPaths() {
  // CINIPFAD is set before pfade, which receives only the school.
  addGlobal(Symbol(QStringLiteral("CINIPFAD")), schoolSettingsDirectory(m_school));
  addGlobal(Symbol(QStringLiteral("CPRGPFAD")), checkPath(sysInfo_GetExePath()));
  pfade(m_school);
}

bool MyApp::refuseNetworkPath() {
  // The text shows the raw [Setup] Datenverzeichnis entry instead of CDATPFAD, so the user sees
  // the path as typed.
  if (!isNetworkPath(globalText("CDATPFAD"))) return false;
  // Shown as the settings hold it (a Windows form keeps its backslashes).
  const QString data = IniFile(settingsFile(QStringLiteral("VUZIRE.INI")))
                           .getString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"))
                           .trimmed();
  run(m_hooks.showRefusal,
      QStringLiteral("VU-ZIRE hat festgestellt, dass als Datenpfad\r\nein UNC-Pfad angegeben ist.\r\n"
                     "Dies wird nicht unterstützt!\r\n\r\nEingestellter Datenpfad: ") +
          data + QStringLiteral("\r\n\r\nVU-ZIRE muss beendet werden."));
  // True ends the start with NetworkPath and exit code 0.
  return true;
}

void MyApp::prepareSettings() {
  // The data directory becomes the current directory before the tree, constants and files are
  // prepared, so relative paths in those steps resolve there.
  QDir::setCurrent(resolvePath(globalText("CDATPFAD")));
  verzeichnis();
  generateGlobals(true);
  iniDatei();
  checkIe();
}

void MyApp::useDataDirectory() {
  // An empty or missing entry keeps the CDATPFAD from setPaths. A non-empty one replaces it and
  // the current directory. CUPDATEPFAD is then plain concatenation, for example "D:/VZ/" gives
  // "D:/VZ/UPDATE/".
  const QString value = IniFile(settingsFile(QStringLiteral("VUZIRE.INI")))
                            .getString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"))
                            .trimmed();
  if (!value.isEmpty()) {
    store("CDATPFAD", checkPath(value));
    QDir::setCurrent(resolvePath(checkPath(value)));
  }
  addGlobal(Symbol(QStringLiteral("CUPDATEPFAD")), globalText("CDATPFAD") + QStringLiteral("UPDATE/"));
  installChangeHistory(globalText("CUPDATEPFAD"));
  // Armed only once the data and update paths are final.
  armCrashLog();
}

// True when the hook is unset or returns false. False, which ends the start, only when the hook
// returns true.
bool MyApp::updateHandOver() { return !(m_hooks.updateHandOver && m_hooks.updateHandOver()); }

bool MyApp::otherStartRuns() {
  // The command line is parsed again here because this runs before chooseSchool. An invalid
  // parameter returns false so that chooseSchool can show its warning.
  const SchoolChoice choice = vz::chooseSchool(m_arguments.mid(1));
  if (!choice.valid) return false;  // the start tells of the parameter first
  const QString settings = schoolSettingsDirectory(choice.school);
  // A school without a settings directory is a first use, so its tree is laid out later and
  // noOtherInstance() takes the lock then.
  if (!directoryExists(settings)) return false;
  return !noOtherInstance(settings, choice.school);
}

bool MyApp::noOtherInstance() {
  // m_guard stays set only after an Alone outcome, because every other outcome resets it.
  if (m_guard) return true;  // taken before the splash
  return noOtherInstance(globalText("CINIPFAD"), m_school);
}

bool MyApp::noOtherInstance(const QString& settingsDirectory, const QString& school) {
  // Each call creates a new guard. The raise handler is set before acquire, so a guard that ends
  // up Alone already carries it.
  m_guard = std::make_unique<InstanceGuard>();
  m_guard->setRaiseHandler(m_hooks.raiseWindow);
  switch (m_guard->acquire(settingsDirectory, school)) {
    case InstanceGuard::Outcome::Alone:
      return true;
    case InstanceGuard::Outcome::Raised:
      // Raised needs no message: the running start comes to the front and this one ends.
      break;
    case InstanceGuard::Outcome::Unreachable:
      // The other start cannot be brought forward (it hangs, or runs in another session).
      utlMessageInfo(QStringLiteral("VU-ZIRE läuft für Schule ") + school +
                         QStringLiteral(" bereits, reagiert aber nicht.\r\n"
                                        "Bitte beenden Sie zuerst das laufende Programm."),
                     QStringLiteral("Hinweis"));
      break;
  }
  // Dropping the guard here leaves m_guard null, so the next noOtherInstance() call acquires again
  // instead of returning true.
  m_guard.reset();
  return false;
}

void MyApp::checkIndexer() {
  // The warning hook runs only when checkMsIndex reports the indexer; the start goes on either
  // way.
  if (checkMsIndex()) run(m_hooks.showIndexerWarning);
}

bool MyApp::checkDiskSpace() {
  // Passes the freeSpace hook through unchanged, and the program name for the messages.
  return vz::checkDiskSpace(globalText("CDATPFAD"), m_hooks.freeSpace, globalText("QXPRGNAME"));
}

void MyApp::checkDataDirectory() {
  const QString data = checkPath(globalText("CDATPFAD"));
  // An inaccessible path only warns; the start continues to the password step, where the user can
  // end it.
  if (checkQxPfad(data)) return;
  utlMessageAlert(QStringLiteral("VU-ZIRE kann auf den gewünschten Datenpfad\r\n\r\n") + data +
                      QStringLiteral("\r\n\r\nnicht zugreifen! Bitte überprüfen Sie, ob Sie uneingeschränkte\r\n"
                                     "Rechte für den Zugriff auf dieses Verzeichnis haben.\r\n\r\n"
                                     "Ohne Zugriff auf dieses Verzeichnis kann VU-ZIRE\r\n"
                                     "nicht korrekt arbeiten und es werden Fehlermeldungen\r\n"
                                     "auftauchen. Sorgen Sie also bitte für den Zugriff auf\r\n"
                                     "dieses Verzeichnis oder beenden Sie das Programm sofort\r\n"
                                     "im nächsten Schritt bei der Passworteingabe!"),
                  QStringLiteral("WARNUNG!"));
}

// Runs in start() before prepareSettings, so nothing opens tables from a half-swapped set.
bool MyApp::finishCutOffSwap() {
  // Before any table opens: the data directory must hold one whole set of files.
  return finishCutOffSwapIn(checkPath(globalText("CDATPFAD")),
                            QLatin1String(kProgramName) + QStringLiteral(" wird beendet!"));
}

void MyApp::createShell() { run(m_hooks.createShell); }

std::optional<StartEnd> MyApp::ensurePassword() {
  const QString program = globalText("QXPRGNAME");
  // An unset load hook counts as Damaged and ends with the stop box. So the reload further down is
  // reached only when the hook is set.
  PasswordState state = m_hooks.loadPassword ? m_hooks.loadPassword() : PasswordState::Damaged;
  if (state == PasswordState::Missing) {
    // An unset dialog hook counts as a cancel. The start then ends like a refused login.
    const std::optional<QString> first = m_hooks.askNewPassword ? m_hooks.askNewPassword(loginTitle()) : std::nullopt;
    if (!first) {
      refuseLogin();
      return StartEnd::LoginRefused;
    }
    QString error;
    // An unset store hook fails with an empty reason in the box.
    if (!m_hooks.storeFirstPassword || !m_hooks.storeFirstPassword(*first, &error)) {
      utlMessageInfo(QStringLiteral("Datei kann nicht angelegt werden: ") + error, QStringLiteral("Hinweis"));
      return StartEnd::PasswordTrouble;
    }
    // The password just stored is loaded again. A result other than Ready still ends at the stop
    // box below.
    state = m_hooks.loadPassword();
  }
  if (state == PasswordState::Ready) return std::nullopt;
  utlMessageStop(QStringLiteral("Das gespeicherte Passwort im Datenverzeichnis\r\n") + globalText("CDATPFAD") +
                     QStringLiteral("\r\nist beschädigt und kann nicht geprüft werden.\r\n\r\n") + program +
                     QStringLiteral(" wird beendet!"),
                 QStringLiteral("Passwort-Eingabe"));
  return StartEnd::PasswordTrouble;
}

bool MyApp::login() {
  std::optional<QString> user;
  if (m_hooks.login) {
    LoginRequest request;
    request.caption = loginTitle();
    request.school = globalText("CNS");
    request.place = globalText("CSO");
    // The lambda holds its own copy of checkPassword. When that hook is unset, every entry is
    // rejected.
    request.check = [check = m_hooks.checkPassword](const QString& name, const QString& password) {
      return check && check(name, password);
    };
    // Without a login hook user stays nullopt, so the start is refused.
    user = m_hooks.login(request);
  }
  if (user) {
    m_user = *user;
    return true;
  }
  // refuseLogin also releases the global store, so nothing after a refused login may read globals.
  refuseLogin();
  return false;
}

void MyApp::refuseLogin() {
  utlMessageInfo(QStringLiteral("Abbruch durch Anwender,\r\noder falsches Passwort!\r\n\r\n") +
                     globalText("QXPRGNAME") + QStringLiteral(" wird beendet!"),
                 QStringLiteral("Passwort-Eingabe"));
  axitGlobal();
}

bool MyApp::accessGate() {
  const IniFile gate(qxuser::path(globalText("CINIPFAD")));
  // Loops while Zugang reads exactly "Nein"; any other value, or none, opens the gate. Retry tests
  // again, and every other answer ends the start.
  while (gate.getString(qxuser::kBenutzer, qxuser::kZugang) == QLatin1String("Nein")) {
    MessageRequest box;
    box.icon = MsgIcon::Exclamation;
    box.buttons = MsgButtons::RetryCancel;
    box.caption = QStringLiteral("Programm-Start");
    box.text = QStringLiteral(
        "Zugang zu VU-ZIRE im Moment nicht möglich!\r\nUrsache: Daten werden gerade gelesen / geschrieben!\r\n\r\n"
        "TIPP: Über Hilfsprogramm QXKUser Zugang wieder\r\nherstellen, falls angegebene Ursache nicht zutrifft!");
    if (messageBox(box) == MsgAnswer::Retry) continue;
    utlMessageInfo(QStringLiteral("Programm wird nun beendet."), QStringLiteral("VU-ZIRE"));
    return false;
  }
  return true;
}

bool MyApp::logOn() {
  // An unset zutritt hook lets the log-on pass. anmeldung runs only after a passed log-on.
  if (m_hooks.zutritt && !m_hooks.zutritt(m_user)) return false;
  run(m_hooks.anmeldung);
  return true;
}

void MyApp::showShell() {
  // Only the value 1 maximises; a missing key or any other number shows the window normal.
  const bool maximized = IniFile(settingsFile(QStringLiteral("VUZIRE.INI")))
                             .getInt(QStringLiteral("Setup"), QStringLiteral("Maximized")) == 1;
  run(m_hooks.showShell, maximized);
}

void MyApp::checkData() {
  // The table check and budget year run only when the count hook is set and reports exactly one
  // workstation.
  const bool alone = m_hooks.getUserAnzahl && m_hooks.getUserAnzahl() == 1;
  if (alone) run(m_hooks.fileCheck);
  // A run cut off between a booking and its account's totals, or totals a bookings window could
  // not write; after the check this finds nothing left to mend.
  const bool unclean = m_hooks.lastEndUnclean && m_hooks.lastEndUnclean();
  // Totals are mended after an unclean end or when totals are pending, whether or not this is the
  // only workstation. Only the unclean case is passed on, and the mend runs after fileCheck and
  // before checkJahr.
  if (unclean || (m_hooks.totalsPending && m_hooks.totalsPending())) run(m_hooks.mendTotals, unclean);
  if (alone) run(m_hooks.checkJahr);
}

void MyApp::installMenu() { run(m_hooks.installMenu); }

void MyApp::updateAndNews() {
  const IniFile ini(settingsFile(QStringLiteral("VUZIRE.INI")));
  // Each check runs only for the value 1 in [Setup].
  if (ini.getInt(QStringLiteral("Setup"), QStringLiteral("CheckUpdate")) == 1) run(m_hooks.checkUpdateStart);
  // The news show in the program's own window, so no browser is asked for.
  if (ini.getInt(QStringLiteral("Setup"), QStringLiteral("CheckRSS")) == 1) run(m_hooks.getFeed);
}

int MyApp::mainLoop() {
  // Without a main-loop hook the code is 0. The store is released after the loop in both cases.
  const int code = m_hooks.runMainLoop ? m_hooks.runMainLoop() : 0;
  axitGlobal();
  return code;
}

// The program name from QXPRGNAME followed by " starten".
QString MyApp::loginTitle() const { return globalText("QXPRGNAME") + QStringLiteral(" starten"); }

// No separator is added, so CINIPFAD must end with one.
QString MyApp::settingsFile(const QString& name) const { return globalText("CINIPFAD") + name; }

}  // namespace vz
