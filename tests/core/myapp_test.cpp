#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "core/fileswap.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/myapp.h"
#include "core/programconstants.h"
#include "core/startchecks.h"
#include "platform/base/privateprofile.h"
#include "platform/base/uiservice.h"
#include "support/approot.h"
#include "support/swapkill.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

// Stand-ins for the windows and the users subsystem that record what the start asked of them.
class Start : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    setBrowserVersionSource([] { return QStringLiteral("9.11"); });
    h.showSplash = [this] { calls << "splash"; };
    h.installRuntime = [this] { calls << "runtime"; };
    h.showNotice = [this](const QString&, const QString&) { calls << "notice"; };
    h.showRefusal = [this](const QString& text) {
      calls << "refusal";
      refusal = text;
    };
    h.updateHandOver = [this] {
      calls << "update";
      return handOver;
    };
    h.raiseWindow = [this] { ++raised; };
    h.freeSpace = [this](const QString&) { return freeBytes; };
    h.createShell = [this] { calls << "shell"; };
    h.loadPassword = [this] {
      calls << "password";
      return password;
    };
    h.askNewPassword = [this](const QString&) -> std::optional<QString> {
      calls << "newPassword";
      return std::nullopt;
    };
    h.login = [this](const LoginRequest& r) -> std::optional<QString> {
      calls << "login";
      loginRequest = r;
      if (!loginAnswer) return std::nullopt;
      return *loginAnswer;
    };
    h.zutritt = [this](const QString& user) {
      calls << "zutritt " + user;
      return true;
    };
    h.anmeldung = [this] { calls << "anmeldung"; };
    h.getUserAnzahl = [this] { return userCount; };
    h.showShell = [this](bool maximized) { calls << (maximized ? "show maximized" : "show normal"); };
    h.fileCheck = [this] { calls << "fileCheck"; };
    h.checkJahr = [this] { calls << "checkJahr"; };
    h.installMenu = [this] { calls << "menu"; };
    h.checkUpdateStart = [this] { calls << "checkUpdate"; };
    h.getFeed = [this] { calls << "feed"; };
    h.runMainLoop = [this] {
      calls << "loop";
      inLoop = globalKeys();
      return inLoopAction ? inLoopAction() : 0;
    };
  }
  void TearDown() override {
    setBrowserVersionSource(nullptr);
    AppRoot::TearDown();
  }

  StartEnd run(QStringList args = {}) {
    args.prepend("vuzire");
    MyApp app(args, h);
    const StartEnd end = app.start();
    exitCode = app.exitCode();
    return end;
  }
  bool loopRan() const { return calls.contains("loop"); }
  QStringList captions() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.caption;
    return out;
  }
  // A first start, so that school "001" has its tree and settings.
  void firstStart() {
    ASSERT_EQ(run(), StartEnd::MainLoop);
    calls.clear();
    m_ui.clear();
  }
  // The first start; the data directory it worked in (empty when it did not reach the loop).
  QString firstStartData() {
    QString data;
    inLoopAction = [&] {
      data = globalText("CDATPFAD");
      return 0;
    };
    firstStart();
    inLoopAction = nullptr;
    return data;
  }
  // A restore of the files from staging ".neu/" cut off where the step hook throws before `step`
  // (a kill would strike there); the journal stays for the next start.
  static void cutOffRestore(const QString& data, const QList<SwapFile>& files, int step) {
    SwapPlan plan;
    plan.job = "Das Einlesen der Sicherheitskopie";
    plan.staging = ".neu";
    plan.safety = ".neu-alt";
    plan.keepAs = "Vor_Einlesen";
    plan.files = files;
    struct CutOff {};
    setSwapStepHook([step](int s) {
      if (s == step) throw CutOff{};
    });
    EXPECT_THROW(static_cast<void>(swapFiles(data, plan)), CutOff);
    setSwapStepHook({});
    EXPECT_TRUE(QFile::exists(data + kSwapJournal));
  }

  StartHooks h;
  QStringList calls;
  QString refusal;
  bool handOver = false;
  int raised = 0;
  std::optional<qint64> freeBytes = qint64(1) << 32;
  PasswordState password = PasswordState::Ready;
  std::optional<QString> loginAnswer = QStringLiteral("Anna");
  LoginRequest loginRequest;
  int userCount = 1;
  QStringList inLoop;
  std::function<int()> inLoopAction;
  int exitCode = -1;
};

}  // namespace

TEST_F(Start, FreshStartRunsEveryStepInOrder) {
  std::map<QString, QString> store;
  inLoopAction = [&] {
    for (const char* key : {"CINIPFAD", "CDATPFAD", "CREPPFAD", "CUPDATEPFAD", "QXTITEL", "CNS", "IEVERSION"})
      store[key] = getGlobal(Symbol(key)).display();
    return 7;
  };
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(calls, QStringList({"splash", "runtime", "notice", "update", "shell", "password", "login", "zutritt Anna",
                                "anmeldung", "show maximized", "fileCheck", "checkJahr", "menu", "loop"}));
  EXPECT_TRUE(m_ui.messages().empty());
  EXPECT_EQ(loginRequest.caption, "VU-ZIRE starten");
  EXPECT_EQ(loginRequest.school, "Schule 001");

  const QString s = root() + "001/";
  EXPECT_EQ(store["CINIPFAD"], s);
  EXPECT_EQ(store["CDATPFAD"], s + "Daten/");
  EXPECT_EQ(store["CREPPFAD"], s + "Daten/Report/");
  EXPECT_EQ(store["CUPDATEPFAD"], s + "Daten/UPDATE/");
  EXPECT_EQ(store["QXTITEL"], "VU-ZIRE 4.1.006   Schule 001");
  EXPECT_EQ(store["IEVERSION"], "9");
  EXPECT_TRUE(globalKeys().isEmpty());  // released after the loop
  EXPECT_TRUE(inLoop.contains("GLUPDATERAUS") && inLoop.contains("ISBACKUP") && inLoop.contains("ETATOPEN"));

  // Both settings files with every key, the one first written by the tree included.
  const IniFile vuzire(s + "VUZIRE.INI");
  const std::map<QString, QString> expected = {
      {"Setup/Zusatztitel", "Schule 001"},
      {"Programm/Name", "VU-Zire"},
      {"Setup/Maximized", "1"},
      {"Setup/Backup", "1"},
      {"Setup/Datenverzeichnis", s + "Daten/"},
      {"Setup/Computername", "QX1"},
      {"Sicherheitskopie/Datum", ""},
      {"Sicherheitskopie/Uhrzeit", ""},
  };
  int keys = 0;
  for (const QString& section : PrivateProfile(vuzire.fullPath()).sectionNames())
    for (const QString& key : vuzire.getSection(section)) {
      ++keys;
      ASSERT_TRUE(expected.count(section + "/" + key)) << (section + "/" + key).toStdString();
      EXPECT_EQ(vuzire.getString(section, key), expected.at(section + "/" + key)) << key.toStdString();
    }
  EXPECT_EQ(keys, int(expected.size()));
  const QByteArray qxuser = test::readFile(s + "Daten/QXuser.INI");
  EXPECT_EQ(
      qxuser,
      "[Programm]\r\nName=VU-Zire\r\n\r\n[Benutzer]\r\nUserZahl=0\r\nQX1=ABgemeldet\r\nQX2=ABgemeldet\r\n"
      "QX3=ABgemeldet\r\nQX4=ABgemeldet\r\nQX5=ABgemeldet\r\nZugang=Ja\r\n\r\n[Inventar]\r\nNummerLaenge=0\r\n\r\n"
      "[Netzbetrieb]\r\nNetz=1\r\n");
  for (const char* dir : {"Daten", "Daten/Report", "Daten/Update"}) EXPECT_TRUE(QFileInfo(root() + dir).isDir());

  // A key deleted later is written again; the others keep their values.
  IniFile(s + "VUZIRE.INI").deleteEntry("Setup", "Backup").writeString("Setup", "Maximized", "0");
  IniFile(s + "Daten/QXuser.INI").deleteEntry("Netzbetrieb", "Netz").writeString("Benutzer", "UserZahl", "2");
  calls.clear();
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_FALSE(calls.contains("notice"));
  EXPECT_TRUE(calls.contains("show normal"));
  EXPECT_EQ(IniFile(s + "VUZIRE.INI").getString("Setup", "Backup"), "1");
  EXPECT_EQ(IniFile(s + "Daten/QXuser.INI").getString("Netzbetrieb", "Netz"), "1");
  EXPECT_EQ(IniFile(s + "Daten/QXuser.INI").getString("Benutzer", "UserZahl"), "2");
}

TEST_F(Start, SchoolParameter) {
  EXPECT_EQ(run({"/S:02"}), StartEnd::MainLoop);
  EXPECT_TRUE(m_ui.messages().empty());
  EXPECT_TRUE(QFileInfo(root() + "001/Daten").isDir());
  EXPECT_TRUE(QFileInfo(root() + "002/Daten/Report").isDir());
  EXPECT_EQ(loginRequest.school, "Schule 002");

  m_ui.clear();
  EXPECT_EQ(run({"/s:2"}), StartEnd::MainLoop);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].caption, "Hinweis");
  EXPECT_EQ(m_ui.messages()[0].icon, MsgIcon::Exclamation);
  EXPECT_TRUE(m_ui.messages()[0].text.contains("/s:2"));
  EXPECT_EQ(loginRequest.school, "Schule 001");
}

TEST_F(Start, NetworkDataDirectoryIsRefusedBeforeAnythingTouchesIt) {
  firstStart();
  for (const char* path : {"\\\\server\\share\\Daten\\", "//server/share/Daten/", "smb://server/Daten/"}) {
    SCOPED_TRACE(path);
    IniFile(root() + "001/VUZIRE.INI").writeString("Setup", "Datenverzeichnis", path);
    calls.clear();
    const QString cwd = QDir::currentPath();
    const QStringList cwdBefore = QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(run(), StartEnd::NetworkPath);
    EXPECT_EQ(calls, QStringList({"splash", "runtime", "refusal"}));
    EXPECT_TRUE(refusal.startsWith("VU-ZIRE hat festgestellt, dass als Datenpfad\r\nein UNC-Pfad angegeben ist.\r\n"));
    EXPECT_TRUE(refusal.endsWith(QString("Eingestellter Datenpfad: ") + path + "\r\n\r\nVU-ZIRE muss beendet werden."));
    EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), cwdBefore);
  }
}

TEST_F(Start, EarlyEndsNeverReachTheMainLoop) {
  firstStart();
  const qint64 mb = 1024 * 1024;

  handOver = true;
  EXPECT_EQ(run(), StartEnd::UpdateHandOver);
  EXPECT_EQ(calls.last(), "update");
  EXPECT_FALSE(loopRan());
  handOver = false;

  calls.clear();
  freeBytes = 5 * mb;
  EXPECT_EQ(run(), StartEnd::DiskFull);
  EXPECT_EQ(captions(), QStringList({"WARNUNG", "Hinweis"}));
  EXPECT_FALSE(calls.contains("shell"));
  EXPECT_FALSE(calls.contains("login"));
  EXPECT_FALSE(loopRan());

  calls.clear();
  m_ui.clear();
  freeBytes = 25 * mb;
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(captions(), QStringList({"WARNUNG"}));
  freeBytes = 100 * mb;

  calls.clear();
  m_ui.clear();
  loginAnswer.reset();
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].caption, "Passwort-Eingabe");
  EXPECT_EQ(m_ui.messages()[0].text, "Abbruch durch Anwender,\r\noder falsches Passwort!\r\n\r\nVU-ZIRE wird beendet!");
  EXPECT_EQ(calls.last(), "login");
  EXPECT_FALSE(loopRan());
  EXPECT_TRUE(globalKeys().isEmpty());
  loginAnswer = QStringLiteral("Anna");

  calls.clear();
  m_ui.clear();
  password = PasswordState::Missing;  // the first-password dialog is cancelled
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  EXPECT_EQ(calls.mid(calls.indexOf("password")), QStringList({"password", "newPassword"}));
  EXPECT_EQ(captions(), QStringList({"Passwort-Eingabe"}));
  EXPECT_FALSE(loopRan());

  calls.clear();
  m_ui.clear();
  password = PasswordState::Damaged;
  EXPECT_EQ(run(), StartEnd::PasswordTrouble);
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(calls.contains("login"));
  EXPECT_FALSE(loopRan());
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].icon, MsgIcon::Stop);

  calls.clear();
  m_ui.clear();
  h.login = nullptr;  // no login dialog: no start
  password = PasswordState::Ready;
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  EXPECT_FALSE(loopRan());
}

TEST_F(Start, AccessGateOfTheSettingsDirectory) {
  firstStart();
  const QString gate = root() + "001/QXuser.INI";
  IniFile(gate).writeString("Benutzer", "Zugang", "Nein");
  m_ui.answer(MsgAnswer::Retry);
  m_ui.answer(MsgAnswer::Cancel);
  EXPECT_EQ(run(), StartEnd::AccessClosed);
  EXPECT_EQ(captions(), QStringList({"Programm-Start", "Programm-Start", "VU-ZIRE"}));
  EXPECT_EQ(m_ui.messages()[0].buttons, MsgButtons::RetryCancel);
  EXPECT_EQ(m_ui.messages()[2].text, "Programm wird nun beendet.");
  EXPECT_FALSE(calls.contains("zutritt Anna"));
  EXPECT_FALSE(loopRan());

  // Retry after the gate was opened goes on.
  calls.clear();
  m_ui.clear();
  m_ui.onMessage = [&](const MessageRequest&) { IniFile(gate).writeString("Benutzer", "Zugang", "Ja"); };
  m_ui.answer(MsgAnswer::Retry);
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(captions(), QStringList({"Programm-Start"}));
  m_ui.onMessage = nullptr;

  // The same key in the data directory's QXuser.INI does not close the gate.
  m_ui.clear();
  IniFile(root() + "001/Daten/QXuser.INI").writeString("Benutzer", "Zugang", "Nein");
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Start, ChecksThatDependOnTheWorkstationsAndSettings) {
  firstStart();
  userCount = 2;
  IniFile ini(root() + "001/VUZIRE.INI");
  ini.writeString("Setup", "checkUpdate", "1").writeString("Setup", "CheckRSS", "1");
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_FALSE(calls.contains("fileCheck"));
  EXPECT_FALSE(calls.contains("checkJahr"));
  EXPECT_TRUE(calls.contains("checkUpdate"));
  EXPECT_TRUE(calls.contains("feed"));

  // The news need no browser: they show in the program's own window.
  calls.clear();
  m_ui.clear();
  setBrowserVersionSource([] { return QString(); });
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(calls.contains("feed"));
  EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Start, TreeThatCannotBeLaidOutEndsTheStart) {
  ASSERT_TRUE(QDir().mkpath(appData() + "/QUILLMAR"));
  test::writeFile(appData() + "/QUILLMAR/VUZire", "kein Verzeichnis");
  EXPECT_EQ(run(), StartEnd::TreeFailed);
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(captions(), QStringList({"Fehler"}));
  EXPECT_EQ(calls, QStringList({"splash", "runtime"}));
}

// While one start of school "001" runs, a second start of "001" brings it forward and ends
// silently, and school "002" starts beside it.
TEST_F(Start, OneRunningStartPerSchool) {
  std::optional<StartEnd> second, other;
  QStringList secondCalls;
  bool nested = false;
  inLoopAction = [&] {
    if (nested) return 0;
    nested = true;
    calls.clear();
    second = run();
    secondCalls = calls;
    const QDeadlineTimer deadline(120000);
    while (raised == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    other = run({"/S:2"});
    return 0;
  };
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(second, StartEnd::SecondInstance);
  EXPECT_EQ(secondCalls, QStringList());  // ended before the splash
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(other, StartEnd::MainLoop);
  EXPECT_TRUE(m_ui.messages().empty());
}

// Two data files whose names differ only in case: the start names both, asks for one to go and
// ends before any window or table; a later check of the menu refuses the same way.
TEST_F(Start, CaseClashInTheDataDirectoryEndsTheStart) {
  firstStart();
  const QString data = root() + "001/Daten/";
  test::writeFile(data + "Etat2.dbf", "a");
  test::writeFile(data + "etat2.dbf", "b");
  EXPECT_EQ(run(), StartEnd::NameClash);
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(calls.contains("shell") || calls.contains("login") || calls.contains("anmeldung"));
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_TRUE(m_ui.messages()[0].text.contains("    Etat2.dbf  (1 Bytes")) << m_ui.messages()[0].text.toStdString();
  EXPECT_TRUE(m_ui.messages()[0].text.contains("    etat2.dbf  (1 Bytes")) << m_ui.messages()[0].text.toStdString();
  EXPECT_TRUE(refuseCaseClashes(data));

  ASSERT_TRUE(QFile::remove(data + "etat2.dbf"));
  EXPECT_FALSE(refuseCaseClashes(data));
  calls.clear();
  EXPECT_EQ(run(), StartEnd::MainLoop);
}

// A school folder that exists before the first start gets one settings file, spelled as always,
// and the title keeps the school; a title the user set stays.
TEST_F(Start, PreexistingSchoolFolderKeepsOneSettingsFileAndTheTitle) {
  QString title;
  inLoopAction = [&] {
    title = getGlobal(Symbol("QXTITEL")).toString();
    return 0;
  };
  for (const char* school : {"001", "002"}) {
    SCOPED_TRACE(school);
    const QString s = root() + school + "/";
    ASSERT_TRUE(QDir().mkpath(s));
    EXPECT_EQ(run(QString(school) == "001" ? QStringList() : QStringList({"/S:2"})), StartEnd::MainLoop);
    EXPECT_TRUE(title.endsWith(QStringLiteral("Schule ") + school)) << title.toStdString();
    const QStringList inis = QDir(s).entryList({"*.ini", "*.INI"}, QDir::Files);
    EXPECT_EQ(inis, QStringList({"VUZIRE.INI"}));
  }
  IniFile(root() + "002/VUZIRE.INI").writeString("Setup", "Zusatztitel", "Grundschule Nord");
  EXPECT_EQ(run({"/S:2"}), StartEnd::MainLoop);
  EXPECT_EQ(IniFile(root() + "002/VUZIRE.INI").getString("Setup", "Zusatztitel"), "Grundschule Nord");
}

// A swap of data files cut off (here: the step hook throws where a kill would strike) is undone
// before anything opens a table, and the box says what was put back; a journal that cannot be
// read ends the start instead of working on data of unknown state.
TEST_F(Start, ASwapCutOffIsUndoneBeforeTheDataAreUsed) {
  const QString data = firstStartData();
  ASSERT_FALSE(data.isEmpty());
  test::writeFile(data + "Etat1.dbf", "alt");
  QDir().mkpath(data + ".neu");
  test::writeFile(data + ".neu/ETAT1.DBF", "neu");
  test::writeFile(data + ".neu/Etat3.dbf", "neu3");
  // The first file is in place, the second not yet.
  cutOffRestore(data, {{"ETAT1.DBF", ".neu/ETAT1.DBF"}, {"Etat3.dbf", ".neu/Etat3.dbf"}}, 3);
  EXPECT_EQ(test::readFile(data + "ETAT1.DBF"), "neu");

  EXPECT_EQ(run(), StartEnd::MainLoop);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages().front().caption, "Hinweis");
  EXPECT_EQ(m_ui.messages().front().text,
            "Das Einlesen der Sicherheitskopie wurde unterbrochen und ist rückgängig gemacht worden; es gelten die "
            "bisherigen Daten.\r\nZurückgelegt: Etat1.dbf");
  EXPECT_EQ(QDir(data).entryList({"etat*"}, QDir::Files), QStringList({"Etat1.dbf"}));
  EXPECT_EQ(test::readFile(data + "Etat1.dbf"), "alt");
  EXPECT_EQ(QDir(data)
                .entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .filter(QRegularExpression("^(?!.*\\.lck$)")),
            QStringList());
  EXPECT_FALSE(QFileInfo::exists(data + "Vor_Einlesen"));

  // A journal that is not whole is moved aside and named in a "Fehler" box; no safety folder
  // holds old files, so the start goes on.
  test::writeFile(data + kSwapJournal, "S vuzire swap 1\njob\tX\n");
  calls.clear();
  m_ui.clear();
  EXPECT_EQ(run(), StartEnd::MainLoop);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages().front().caption, "Fehler");
  EXPECT_TRUE(m_ui.messages().front().text.contains(kSwapJournalAside)) << m_ui.messages().front().text.toStdString();
  EXPECT_FALSE(QFile::exists(data + kSwapJournal));

  // While a safety folder holds old files, the start ends before the shell, the check and the
  // tables, and the journal stays.
  QDir().mkpath(data + ".swap-x-1.alt");
  test::writeFile(data + ".swap-x-1.alt/ETAT1.DBF", "alt");
  test::writeFile(data + kSwapJournal, "S vuzire swap 1\njob\tX\n");
  calls.clear();
  m_ui.clear();
  EXPECT_EQ(run(), StartEnd::SwapUnfinished);
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(calls.contains("shell"));
  EXPECT_FALSE(calls.contains("fileCheck"));
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages().front().caption, "Fehler");
  EXPECT_TRUE(m_ui.messages().front().text.contains(kSwapJournal));
  EXPECT_TRUE(QFile::exists(data + kSwapJournal));
}

// A restore cut off while QXuser.INI was out of place: the start puts it back before it writes
// anything in the data directory; a fresh one that an earlier start wrote meanwhile is set aside
// and named, and the start goes on.
TEST_F(Start, ARestoreCutOffAtTheSettingsFileStartsAgain) {
  const QString data = firstStartData();
  ASSERT_FALSE(data.isEmpty());
  for (const bool freshWritten : {false, true}) {
    SCOPED_TRACE(freshWritten);
    const QByteArray old = "[Benutzer]\r\nMerkmal=alt\r\n";
    test::writeFile(data + "QXuser.INI", old);
    QDir().mkpath(data + ".neu");
    test::writeFile(data + ".neu/QXuser.INI", "[Benutzer]\r\nQX1=Aus\r\n");
    // The live file in the safety folder, the new one not yet placed.
    cutOffRestore(data, {{"QXuser.INI", ".neu/QXuser.INI"}}, 2);
    ASSERT_FALSE(QFile::exists(data + "QXuser.INI"));
    if (freshWritten) test::writeFile(data + "QXuser.INI", "[Benutzer]\r\nfrisch=1\r\n");

    m_ui.clear();
    EXPECT_EQ(run(), StartEnd::MainLoop);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages().front().caption, "Hinweis");
    const QString text = m_ui.messages().front().text;
    EXPECT_TRUE(text.contains("Zurückgelegt: QXuser.INI")) << text.toStdString();
    EXPECT_EQ(text.contains(QDir::toNativeSeparators(data + kSwapSetAside)), freshWritten) << text.toStdString();
    EXPECT_TRUE(test::readFile(data + "QXuser.INI").contains("Merkmal=alt"));  // the start adds what is missing
    EXPECT_EQ(QFile::exists(data + kSwapSetAside + QString("/QXuser.INI")), freshWritten);
    EXPECT_FALSE(QFile::exists(data + kSwapJournal));
  }
}

// A recovery run by another start (a child, held inside its undo) while this one starts: this
// start waits with a box until the other is through, looks again and finds one whole set; it
// never opens the half-swapped one.
TEST(SwapChild, Recover) {
  const QString dir = qEnvironmentVariable("VZ_SWAP_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs as the child of TwoStartsDuringOneRecoveryFindOneSet";
  test::stopAtTheStepOfTheEnvironment();
  const SwapRecovery r = recoverSwap(dir);
  EXPECT_TRUE(r.found && r.ok) << r.text.toStdString();
}

TEST_F(Start, TwoStartsDuringOneRecoveryFindOneSet) {
  const QString data = firstStartData();
  ASSERT_FALSE(data.isEmpty());
  test::writeFile(data + "Etat1.dbf", "alt1");
  test::writeFile(data + "ETAT2.DBF", "alt2");
  QDir().mkpath(data + ".neu");
  test::writeFile(data + ".neu/ETAT1.DBF", "neu1");
  test::writeFile(data + ".neu/ETAT2.DBF", "neu2");
  // Both new files in place, the done mark not yet written.
  cutOffRestore(data, {{"ETAT1.DBF", ".neu/ETAT1.DBF"}, {"ETAT2.DBF", ".neu/ETAT2.DBF"}}, 5);
  ASSERT_EQ(test::readFile(data + "ETAT2.DBF"), "neu2");

  // The other start stops after putting back one table: the set is half swapped.
  QTemporaryDir go;
  const QString resume = go.path() + "/weiter";
  auto other = test::startChildTest("SwapChild.Recover",
                                    {{"VZ_SWAP_DIR", data}, {"VZ_SWAP_STEP", "2"}, {"VZ_SWAP_RESUME", resume}});
  ASSERT_TRUE(test::waitForOutput(*other, "stopped"));
  ASSERT_EQ(test::readFile(data + "ETAT2.DBF"), "alt2");
  ASSERT_EQ(test::readFile(data + "ETAT1.DBF"), "neu1");

  // The waiting box lets the other go on.
  class Waiting : public ScriptedUiService {
   public:
    explicit Waiting(QString resume) : m_resume(std::move(resume)) {}
    std::unique_ptr<Progress> progress(const ProgressRequest& request) override {
      test::writeFile(m_resume, "");
      return ScriptedUiService::progress(request);
    }

   private:
    QString m_resume;
  } waiting(resume);
  StartEnd end;
  QStringList seen;
  {
    const UiServiceGuard guard(&waiting);
    calls.clear();
    h.fileCheck = [&] {
      calls << "fileCheck";
      seen << test::readFile(data + "Etat1.dbf") + test::readFile(data + "ETAT2.DBF");
    };
    end = run();
  }
  EXPECT_EQ(end, StartEnd::MainLoop);
  ASSERT_TRUE(other->waitForFinished(120000));
  EXPECT_EQ(other->exitCode(), 0) << other->readAll().toStdString();
  ASSERT_FALSE(waiting.progressLog().isEmpty());
  EXPECT_TRUE(waiting.progressLog().join("\n").contains("anderer Arbeitsplatz"))
      << waiting.progressLog().join("\n").toStdString();
  EXPECT_EQ(seen, QStringList({"alt1alt2"}));
  EXPECT_FALSE(QFile::exists(data + kSwapJournal));
}
