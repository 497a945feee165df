#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/schooltree.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/guitest.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"
#include "support/fsfaults.h"
#include "support/swapkill.h"
#include "support/testsupport.h"
#include "users/datadirswitch.h"
#include "users/logtable.h"
#include "users/netz.h"
#include "users/workstation.h"

using namespace vz;

using test::faults::FolderRename;

namespace {

// Every file below a directory (hidden ones too) with its bytes, by relative path.
QMap<QString, QByteArray> snapshot(const QString& dir) {
  QMap<QString, QByteArray> files;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(QDir(dir).relativeFilePath(path), test::readFile(path));
  }
  return files;
}

struct Slot {
  QString user;
  bool loggedOff = false;
};

// The filled slots of a workstation log and the header's next slot.
QList<Slot> logSlots(const QString& table, int* next = nullptr) {
  QList<Slot> out;
  db::DbServer log(table, db::OpenOptions(db::ShareMode::Shared));
  EXPECT_TRUE(log.used()) << table.toStdString();
  if (!log.used()) return out;
  log.goTo(1);
  if (next) *next = log.fieldGet(u"STZEIT").toString().trimmed().toInt();
  for (std::uint32_t r = 2; r <= log.recCount(); ++r) {
    log.goTo(r);
    if (log.fieldGet(u"STZEIT").toString().trimmed().isEmpty()) continue;
    out << Slot{log.fieldGet(u"BENUTZER").toString().trimmed(), !log.fieldGet(u"EZEIT").toString().trimmed().isEmpty()};
  }
  log.close();
  return out;
}

class DataDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_cwd = QDir::currentPath();
    axitGlobal();
    ASSERT_TRUE(QDir().mkpath(settings()) && QDir().mkpath(oldData() + "Report/eigene") &&
                QDir().mkpath(oldData() + "Update"));
    for (const QString& name : QDir(test::fixture("school")).entryList({"*.DBF", "*.CDX"}, QDir::Files))
      ASSERT_TRUE(QFile::copy(test::fixture("school/") + name, oldData() + name));
    test::writeFile(oldData() + "Report/ETAT1_1.RPT", "report\n");
    test::writeFile(oldData() + "Report/eigene/Inventur2025.RPT", "own\n");
    test::writeFile(oldData() + "Update/version.inf", "[VERSIONINFO]\r\n");
    IniFile(settings() + "VUZIRE.INI").writeString("Setup", "Computername", "QX2").writeString("Setup", "Backup", "1");
    setGlobal(Symbol("CINIPFAD"), settings());
    setGlobal(Symbol("CDATPFAD"), oldData());
    setGlobal(Symbol("CREPPFAD"), oldData() + "Report/");
    setGlobal(Symbol("CUPDATEPFAD"), oldData() + "Update/");
    QDir::setCurrent(oldData());
    // The start's log-on of this workstation.
    writeNetzIni();
    IniFile(oldData() + "QXuser.INI").writeString("Netzbetrieb", "Netz", "1");
    zutritt("Anna", writeLogOn);
    anmeldung();
    m_ui.clear();
  }
  void TearDown() override {
    QDir::setCurrent(m_cwd);
    axitGlobal();
  }

  QString settings() const { return m_dir.path() + "/001/"; }
  QString oldData() const { return m_dir.path() + "/001/Daten/"; }
  QString stored() const { return IniFile(settings() + "VUZIRE.INI").getString("Setup", "Datenverzeichnis"); }
  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.text;
    return out;
  }
  // Runs "&OK" of the dialog with the two paths; the dialog's result (-1: still open).
  int ok(const QString& peer, const QString& server, DataDirSwitch::Copier copier = {}) {
    Netz d(nullptr);
    if (!peer.isNull()) d.page1()->setPfadNetz(peer);
    d.page2()->setPfadServer(server);
    d.setCopier(std::move(copier));
    return test::runModal(d, [&] { d.pshOk(); });
  }

  QTemporaryDir m_dir;
  QString m_cwd;
  ScriptedUiService m_ui;
  UiServiceGuard m_guard{&m_ui};
};

}  // namespace

TEST_F(DataDir, ServerCopyMovesTheWorkstationIntoTheNewDirectory) {
  const QMap<QString, QByteArray> before = snapshot(oldData());
  const QString target = m_dir.path() + "/server/daten";
  ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/server"));

  EXPECT_EQ(ok(QString(), "  " + target + "/ "), 1);  // blanks and a trailing "/" are dropped
  EXPECT_EQ(texts(),
            QStringList({"Die Daten wurden in das neue Verzeichnis kopiert!", "Einstellungen wurden gespeichert!",
                         "Ab sofort benutzt VU-ZIRE das\r\nneue Datenverzeichnis:\r\n" + target + "/"}));

  const QString now = target + "/";
  EXPECT_EQ(stored(), now);
  EXPECT_EQ(globalText("CDATPFAD"), now);
  EXPECT_EQ(globalText("CREPPFAD"), now + "Report/");
  EXPECT_EQ(globalText("CUPDATEPFAD"), now + "Update/");
  EXPECT_EQ(QDir::currentPath() + "/", now);
  EXPECT_EQ(QDir(m_dir.path() + "/server").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"daten"});  // nothing of the build left beside it

  // Every file came along (the report folder with its sub-folder too), the tables byte for byte.
  const QMap<QString, QByteArray> copied = snapshot(now);
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (it.key().startsWith('.')) continue;
    ASSERT_TRUE(copied.contains(it.key())) << it.key().toStdString();
    const bool bookkeeping = it.key().contains("LOG") || it.key().endsWith(".INI");
    if (!bookkeeping) {
      EXPECT_EQ(copied[it.key()], it.value()) << it.key().toStdString();
    }
  }

  // The old directory: logged off, the run's slot closed.
  const IniFile oldUsers(oldData() + "QXuser.INI");
  EXPECT_EQ(oldUsers.getString("Benutzer", "QX2"), "ABgemeldet");
  EXPECT_EQ(oldUsers.getInt("Benutzer", "UserZahl"), 0);
  const QList<Slot> oldLog = logSlots(oldData() + "QX2LOG.DBF");
  ASSERT_EQ(oldLog.size(), 1);
  EXPECT_EQ(oldLog[0].user, "Anna");
  EXPECT_TRUE(oldLog[0].loggedOff);

  // The new one: logged on, the copied run closed and a new one open for the same user.
  const IniFile newUsers(now + "QXuser.INI");
  EXPECT_EQ(newUsers.getString("Benutzer", "QX2"), "ANgemeldet");
  EXPECT_EQ(newUsers.getInt("Benutzer", "UserZahl"), 1);
  int next = 0;
  const QList<Slot> newLog = logSlots(now + "QX2LOG.DBF", &next);
  ASSERT_EQ(newLog.size(), 2);
  EXPECT_TRUE(newLog[0].loggedOff);
  EXPECT_EQ(newLog[1].user, "Anna");
  EXPECT_FALSE(newLog[1].loggedOff);
  EXPECT_EQ(next, 4);

  // The exit's log-off now goes to the new directory.
  logAus();
  EXPECT_TRUE(logSlots(now + "QX2LOG.DBF")[1].loggedOff);
}

TEST_F(DataDir, PeerSwitchUsesARunningDirectory) {
  const QString peer = m_dir.path() + "/peer";
  ASSERT_TRUE(QDir().mkpath(peer));
  ASSERT_TRUE(QFile::copy(oldData() + "ETAT1.DBF", peer + "/Etat1.dbf"));

  EXPECT_EQ(ok(peer, QString()), 1);  // typed without the trailing "/": taken all the same
  EXPECT_EQ(texts(), QStringList({"Einstellungen wurden gespeichert!",
                                  "Ab sofort benutzt VU-ZIRE das\r\nneue Datenverzeichnis:\r\n" + peer + "/"}));
  EXPECT_EQ(stored(), peer + "/");
  EXPECT_EQ(globalText("CDATPFAD"), peer + "/");
  EXPECT_EQ(IniFile(oldData() + "QXuser.INI").getString("Benutzer", "QX2"), "ABgemeldet");
  EXPECT_TRUE(logSlots(oldData() + "QX2LOG.DBF")[0].loggedOff);
  EXPECT_EQ(IniFile(peer + "/QXuser.INI").getString("Benutzer", "QX2"), "ANgemeldet");
  EXPECT_EQ(IniFile(peer + "/QXuser.INI").getInt("Benutzer", "UserZahl"), 1);
  const QList<Slot> log = logSlots(peer + "/QX2LOG.DBF");
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log[0].user, "Anna");
}

// A restore cut off in the other directory after the accounts table went aside: the switch
// undoes it there before anything looks at the tables, says so as the start does, and then
// moves this workstation there.
TEST_F(DataDir, PeerSwitchFinishesAJobCutOffThereFirst) {
  const QString peer = m_dir.path() + "/peer/";
  ASSERT_TRUE(QDir().mkpath(peer + ".swap-t-1"));
  for (const char* table : {"ETAT1.DBF", "ETAT2.DBF"}) ASSERT_TRUE(QFile::copy(oldData() + table, peer + table));
  test::writeFile(peer + ".swap-t-1/ETAT1.DBF", "neu1");
  test::writeFile(peer + ".swap-t-1/ETAT2.DBF", "neu2");
  const QMap<QString, QByteArray> before = test::liveFiles(peer);
  SwapPlan plan;
  plan.job = "Das Einlesen der Sicherheitskopie";
  plan.staging = ".swap-t-1/";
  plan.safety = ".swap-t-1.alt/";
  plan.files = {{"ETAT1.DBF", ".swap-t-1/ETAT1.DBF"}, {"ETAT2.DBF", ".swap-t-1/ETAT2.DBF"}};
  bool cut = false;
  test::copyTree(peer, m_dir.path() + "/pristine/");
  for (int step = 1; step < 40 && !cut; ++step) {
    test::copyTree(m_dir.path() + "/pristine/", peer);
    ASSERT_TRUE(test::killedAtStep(step, [&] { static_cast<void>(swapFiles(peer, plan)); }));
    cut = !QFileInfo::exists(peer + "ETAT1.DBF");
  }
  ASSERT_TRUE(cut);

  EXPECT_EQ(ok(peer, QString()), 1);
  ASSERT_EQ(texts().size(), 3);
  EXPECT_TRUE(
      texts()[0].startsWith("Das Einlesen der Sicherheitskopie wurde unterbrochen und ist rückgängig gemacht "
                            "worden; es gelten die bisherigen Daten."))
      << texts()[0].toStdString();
  EXPECT_EQ(m_ui.messages()[0].caption, "Hinweis");
  EXPECT_EQ(texts()[1], "Einstellungen wurden gespeichert!");
  EXPECT_EQ(test::liveFiles(peer).value("ETAT1.DBF"), before.value("ETAT1.DBF"));
  EXPECT_EQ(test::liveFiles(peer).value("ETAT2.DBF"), before.value("ETAT2.DBF"));
  EXPECT_EQ(test::hiddenEntries(peer), QStringList());
  EXPECT_EQ(stored(), peer);
  EXPECT_EQ(IniFile(peer + "QXuser.INI").getString("Benutzer", "QX2"), "ANgemeldet");
}

TEST_F(DataDir, WithBothPathsTheNewServerDirectoryIsStoredAndUsed) {
  const QString peer = m_dir.path() + "/peer/";
  ASSERT_TRUE(QDir().mkpath(peer));
  ASSERT_TRUE(QFile::copy(oldData() + "ETAT1.DBF", peer + "ETAT1.DBF"));
  const QString target = m_dir.path() + "/neu";
  EXPECT_EQ(ok(peer, target), 1);
  EXPECT_EQ(stored(), target + "/");
  EXPECT_EQ(globalText("CDATPFAD"), target + "/");
  EXPECT_FALSE(QFile::exists(peer + "QXuser.INI"));  // nobody logged on there
}

TEST_F(DataDir, RefusedWhileAnotherWorkstationIsLoggedOn) {
  // QX3 runs in a process of its own.
  QProcess qx3;
  qx3.start(QStringLiteral(VZ_USERS_HELPER), {"workstation", settings(), oldData(), "QX3"});
  ASSERT_TRUE(qx3.waitForStarted(60000));
  qx3.write("on\n");
  ASSERT_TRUE(test::waitForOutput(qx3, "ok"));
  ASSERT_EQ(IniFile(oldData() + "QXuser.INI").getInt("Benutzer", "UserZahl"), 2);
  const QMap<QString, QByteArray> before = snapshot(m_dir.path());
  const QString target = m_dir.path() + "/neu";

  EXPECT_EQ(ok(QString(), target), -1);  // the dialog stays open
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].contains("weitere Arbeitsplätze angemeldet sind (weitere Arbeitsplätze: 1)"));
  EXPECT_EQ(snapshot(m_dir.path()), before);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(globalText("CDATPFAD"), oldData());

  // A window open in the main window refuses the change as well.
  qx3.write("off\nquit\n");
  ASSERT_TRUE(qx3.waitForFinished(60000));
  m_ui.clear();
  ASSERT_EQ(IniFile(oldData() + "QXuser.INI").getInt("Benutzer", "UserZahl"), 1);
  gui::ShellWindow shell;
  auto* child = new gui::FormWindow(&shell);
  shell.openWindow(child);
  {
    Netz d(&shell);
    d.page2()->setPfadServer(target);
    EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), -1);
  }
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].contains("solange\r\nFenster geöffnet sind"));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(DataDirSwitch([] { return false; }).mayLeave());
}

TEST_F(DataDir, AFailedCopyLeavesEverythingAsItWas) {
  const QMap<QString, QByteArray> before = snapshot(m_dir.path());
  const QString vuzire = test::readFile(settings() + "VUZIRE.INI");
  const QString target = m_dir.path() + "/neu";
  // The copy breaks off at one table (as a full disk or a file that reads back wrong would).
  int copied = 0;
  const DataDirSwitch::Copier failing = [&](const QString& from, const QString& to, QString* error) {
    if (from.endsWith("ETAT3.DBF")) {
      *error = "Die Kopie " + to + " weicht vom Original ab";
      return false;
    }
    ++copied;
    return copyFileVerified(from, to, error);
  };

  EXPECT_EQ(ok(QString(), target, failing), 1);  // the peer path is unchanged: the dialog closes
  EXPECT_GT(copied, 0);
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith("Die Daten konnten nicht vollständig kopiert werden:\r\n\r\nDie Kopie "));
  EXPECT_TRUE(texts()[0].contains("Es wurde nichts gespeichert"));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(snapshot(m_dir.path()), before);  // no half-built directory, logs and settings as they were
  EXPECT_EQ(QString(test::readFile(settings() + "VUZIRE.INI")), vuzire);
  EXPECT_EQ(globalText("CDATPFAD"), oldData());
  EXPECT_EQ(QDir::currentPath() + "/", oldData());
}

// On a file system whose folder rename reports success and loses the files (a FUSE FAT driver),
// the copy is checked at its new name: files left at the old name go over one by one and the
// switch goes on; files that are gone keep the old directory in use, and the box says which.
class DataDirRename : public DataDir, public testing::WithParamInterface<FolderRename> {};

TEST_P(DataDirRename, AFolderRenameThatLosesFilesIsCaught) {
  const bool lost = GetParam() == FolderRename::FilesLost;
  const QString server = m_dir.path() + "/server", target = server + "/daten";
  ASSERT_TRUE(QDir().mkpath(server));
  const QMap<QString, QByteArray> before = snapshot(m_dir.path()), data = snapshot(oldData());
  const QString vuzire = test::readFile(settings() + "VUZIRE.INI");
  {
    const test::faults::FileSystemGuard guard({.folderRename = GetParam()});
    EXPECT_EQ(ok(QString(), target), 1);
  }
  EXPECT_EQ(QDir(server).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            lost ? QStringList() : QStringList{"daten"});  // nothing of the build left beside it
  if (!lost) {
    EXPECT_EQ(texts().value(0), "Die Daten wurden in das neue Verzeichnis kopiert!");
    EXPECT_EQ(globalText("CDATPFAD"), target + "/");
    const QMap<QString, QByteArray> copied = snapshot(target);
    for (auto it = data.begin(); it != data.end(); ++it)
      if (!it.key().startsWith('.')) {
        EXPECT_TRUE(copied.contains(it.key())) << it.key().toStdString();
      }
    EXPECT_EQ(copied["ETAT1.DBF"], data["ETAT1.DBF"]);
    EXPECT_EQ(copied["Report/eigene/Inventur2025.RPT"], data["Report/eigene/Inventur2025.RPT"]);
    return;
  }
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith("Die Daten konnten nicht vollständig kopiert werden:")) << texts()[0].toStdString();
  EXPECT_TRUE(texts()[0].contains("fehlen")) << texts()[0].toStdString();
  EXPECT_TRUE(texts()[0].contains("Es wurde nichts gespeichert"));
  EXPECT_EQ(snapshot(m_dir.path()), before);  // settings and logs as they were
  EXPECT_EQ(QString(test::readFile(settings() + "VUZIRE.INI")), vuzire);
  EXPECT_EQ(globalText("CDATPFAD"), oldData());
  EXPECT_EQ(QDir::currentPath() + "/", oldData());
}

INSTANTIATE_TEST_SUITE_P(Faults, DataDirRename, testing::Values(FolderRename::FilesLeftBehind, FolderRename::FilesLost),
                         [](const testing::TestParamInfo<FolderRename>& info) {
                           return std::string(info.param == FolderRename::FilesLost ? "FilesLost" : "FilesLeftBehind");
                         });

TEST_F(DataDir, ServerPathsThatAreRefused) {
  ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/da"));
  test::writeFile(m_dir.path() + "/datei", "x");
  struct Case {
    QString server;
    QString text;
  } cases[] = {
      {"H:\\DATEN", "Laufwerk H: nicht vorhanden!"},
      {"daten", "Der Pfad daten ist unvollständig.\r\nBitte den ganzen Pfad angeben, der mit / beginnt"},
      {m_dir.path() + "/da",
       "Verzeichnis kann nicht angelegt werden,\r\nda es bereits existiert!\r\nDeshalb wurden auch "
       "keine Daten kopiert!"},
      {m_dir.path() + "/fehlt/neu", "Verzeichnis konnte nicht angelegt werden!"},
      {m_dir.path() + "/datei/neu", "Verzeichnis konnte nicht angelegt werden!"},
      {oldData() + "Kopie", "Verzeichnis konnte nicht angelegt werden!"},  // inside the data it would copy
      {"\\\\server\\daten", "Dies wird nicht unterstützt!"},
      {"smb://server/daten", "Dies wird nicht unterstützt!"},
  };
  const QMap<QString, QByteArray> before = snapshot(m_dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server.toStdString());
    m_ui.clear();
    EXPECT_EQ(ok(QString(), c.server), 1);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].contains(c.text)) << texts()[0].toStdString();
    EXPECT_EQ(snapshot(m_dir.path()), before);
    EXPECT_EQ(globalText("CDATPFAD"), oldData());
  }
}

TEST_F(DataDir, PeerPathsThatAreRefused) {
  ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/leer"));
  struct Case {
    QString peer;
    QString text;
  } cases[] = {
      {m_dir.path() + "/leer/", "Damit die Eingabe für das Datenverzeichnis übernommen"},
      {"relativ/", "VU-ZIRE kann auf den gewünschten Datenpfad\r\n\r\nrelativ/\r\n\r\nnicht zugreifen!"},
      {m_dir.path() + "/fehlt/", "nicht zugreifen!"},
      {"\\\\server\\daten\\", "Dies wird nicht unterstützt!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer.toStdString());
    m_ui.clear();
    EXPECT_EQ(ok(c.peer, QString()), -1);  // a changed peer path that was not taken keeps it open
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].contains(c.text)) << texts()[0].toStdString();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(globalText("CDATPFAD"), oldData());
  }
  EXPECT_EQ(IniFile(oldData() + "QXuser.INI").getString("Benutzer", "QX2"), "ANgemeldet");
}

TEST_F(DataDir, OkWithoutChangesAndCancelStoreNothing) {
  const QMap<QString, QByteArray> before = snapshot(m_dir.path());
  {
    Netz d(nullptr);
    EXPECT_EQ(d.page1()->pfadNetz(), oldData());  // the directory in use when none is set
    EXPECT_TRUE(d.page2()->pfadServer().isEmpty());
    EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), 1);
    EXPECT_TRUE(texts().isEmpty());
  }
  {
    Netz d(nullptr);
    d.page1()->setPfadNetz(m_dir.path());
    EXPECT_EQ(test::runModal(d, [&] { d.pshCancel(); }), 2);
    EXPECT_EQ(texts(), QStringList{"Es wurden keine Einstellungen gespeichert!"});
  }
  EXPECT_EQ(snapshot(m_dir.path()), before);

  // The folder pickers: the peer path gets its "/", the server path none; cancelling empties them.
  Netz d(nullptr);
  m_ui.answerFiles({m_dir.path() + "/"});
  m_ui.answerFiles({m_dir.path() + "/"});
  m_ui.answerFiles({});
  d.page1()->pshPfad();
  d.page2()->pshPfadServer();
  EXPECT_EQ(d.page1()->pfadNetz(), m_dir.path() + "/");
  EXPECT_EQ(d.page2()->pfadServer(), m_dir.path());
  d.page1()->pshPfad();
  EXPECT_TRUE(d.page1()->pfadNetz().isEmpty());
  d.pshHilfe();
  EXPECT_TRUE(d.helpDisplay()->shownPage().toString().endsWith("netzwerk.html"));
  d.helpDisplay()->close();
}

// The move to a new server directory takes the school's data and nothing else of the data
// directory: a linked table comes along as the file it points to; a link to nothing stops the
// copy, naming the file.
TEST_F(DataDir, ServerCopyTakesTheSchoolsDataOnly) {
  for (const char* name : {".directory", ".~lock.Etat.xlsx#", "Notizen.txt"}) test::writeFile(oldData() + name, "x");
  const QString elsewhere = m_dir.path() + "/anderswo/";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QFile::rename(oldData() + "ETAT3.DBF", elsewhere + "ETAT3.DBF"));
  ASSERT_TRUE(QFile::link(elsewhere + "ETAT3.DBF", oldData() + "ETAT3.DBF"));

  ASSERT_TRUE(QFile::link(elsewhere + "fehlt.dbf", oldData() + "2023_1.DBF"));
  EXPECT_EQ(ok(QString(), m_dir.path() + "/erst"), 1);
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].contains("2023_1.DBF")) << texts()[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/erst"));

  ASSERT_TRUE(QFile::remove(oldData() + "2023_1.DBF"));
  m_ui.clear();
  const QString now = m_dir.path() + "/neu/";
  EXPECT_EQ(ok(QString(), now), 1);
  EXPECT_EQ(texts().value(0), "Die Daten wurden in das neue Verzeichnis kopiert!");
  for (const char* name : {".directory", ".~lock.Etat.xlsx#", "Notizen.txt"})
    EXPECT_FALSE(QFileInfo::exists(now + name)) << name;
  EXPECT_FALSE(QFileInfo(now + "ETAT3.DBF").isSymLink());
  EXPECT_EQ(test::readFile(now + "ETAT3.DBF"), test::readFile(elsewhere + "ETAT3.DBF"));
  EXPECT_TRUE(QFileInfo::exists(now + "ETAT2.CDX"));
}
