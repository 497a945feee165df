/*
 * Tests the older backup formats and their restores: version-3 weekday folders on a drive,
 * diskette sets (one zip cut into numbered slices across folders standing in for diskettes), and
 * the import of 1.8 data, along with their helpers, the command registration and the Diskette
 * checks. A ScriptedUiService answers message boxes and folder choosers from queues filled
 * beforehand and records every message shown. DialogRunner guards either answer the weekday
 * chooser or let the restore window run its own loop. The fixture replaces FILECHECK,
 * REORGANISATION and JAHRSETZEN with commands that add their names to `ran`, so each test sees
 * which follow-up steps a restore started. Successful restores are compared record by record with
 * a snapshot taken at backup time; refused or failed ones are compared byte for byte with the data
 * folder as it was before.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "backup/backup.h"
#include "backup/backupwnd.h"
#include "backup/commands.h"
#include "backup/diskette.h"
#include "backup/drives.h"
#include "backup/oldbackup.h"
#include "backup/restorewnd.h"
#include "backuptest.h"
#include "shell/menshell.h"
#include "shell/winshell.h"
#include "data/filecheck.h"
#include "platform/db/dbserver.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/helpdisplay.h"
#include "platform/zipengine/folderzip.h"

using namespace vz;
using test::School;

namespace {

QStringList messageTexts(const ScriptedUiService& ui) {
  QStringList out;
  // Only the texts, in the order shown; captions and buttons stay in ui.messages().
  for (const MessageRequest& m : ui.messages()) out << m.text;
  return out;
}

QMap<QString, QList<QByteArray>> tablesOf(const QString& dir) {
  QMap<QString, QList<QByteArray>> tables;
  // QDir name filters match regardless of case unless told otherwise, so mixed-case names are
  // found; keys are upper-cased so that folders with different spellings compare.
  for (const QString& name : QDir(dir).entryList({"*.dbf"}, QDir::Files))
    tables[name.toUpper()] = test::tableRecords(dir + name);
  return tables;
}

// Stops at the first difference and names the table (via the trace) and the record counted from 1.
void expectSameRecords(const QMap<QString, QList<QByteArray>>& got, const QMap<QString, QList<QByteArray>>& want) {
  ASSERT_EQ(got.keys(), want.keys());
  for (const QString& table : want.keys()) {
    SCOPED_TRACE(table.toStdString());
    ASSERT_EQ(got[table].size(), want[table].size());
    for (int r = 0; r < want[table].size(); ++r) ASSERT_EQ(got[table][r], want[table][r]) << "record " << r + 1;
  }
}

// Answers the weekday chooser with the given days, one a showing.
gui::DialogRunner pickDays(QList<int> days) {
  // The shared queue lets every copy of the runner take from the same list.
  auto left = std::make_shared<QList<int>>(std::move(days));
  return [left](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgTag&>(dialog);
    EXPECT_EQ(d.windowTitle(), "Backup-Info");
    EXPECT_EQ(d.control(u"TXTANZEIGE")->text(), "Bitte gewünschter Tag auswählen:");
    // Days are numbered from Monday: 1 is Montag, 2 Dienstag, 7 Sonntag. Once the list is used up
    // the chooser gets 0, which the tests treat as cancelling.
    return left->isEmpty() ? 0 : left->takeFirst();
  };
}

// Runs the restore window's own loop (it ends itself).
int runWindow(gui::DialogWindow& dialog) { return dialog.exec(); }

// Each test gets its own scripted UI and a record of the follow-up commands run.
class OldBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    // FILECHECK still runs the real fileCheck after recording its name; the other two only record
    // theirs.
    gui::commands().add("FILECHECK", [this](gui::ShellWindow&) {
      ran << "FILECHECK";
      fileCheck();
    });
    gui::commands().add("REORGANISATION", [this](gui::ShellWindow&) { ran << "REORGANISATION"; });
    gui::commands().add("JAHRSETZEN", [this](gui::ShellWindow&) { ran << "JAHRSETZEN"; });
  }
  void TearDown() override {
    for (const char* c : {"FILECHECK", "REORGANISATION", "JAHRSETZEN"}) gui::commands().remove(c);
  }

  // Work after a backup: a booking changed, a table gone.
  static void workOn(const School& school) {
    // Opens the bookings shared and locks the first record, the way the program would change it
    // while others may be using the table.
    db::DbServer bookings(school.dataDir() + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
    ASSERT_TRUE(bookings.used());
    bookings.goTop();
    ASSERT_TRUE(bookings.rLock());
    EXPECT_TRUE(bookings.fieldPut(u"LEISTUNG", QString("GEAENDERT")));
    bookings.unlock();
    bookings.close();
    // After this a restore has to undo a changed field and also bring back a table that is gone.
    ASSERT_TRUE(QFile::remove(school.dataDir() + "INV_ART.DBF"));
  }

  // ui comes before guard, so the guard is destroyed first and the service is never uninstalled
  // after it is gone.
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  QStringList ran;
};

// ---- version-3 weekday folders

TEST_F(OldBackup, WeekdayFolderRestoresEveryRecordThroughTheStaging) {
  // The slot is filled by copying the live data, so its tables are the state "at backup"; the info
  // file and the later settings then make it look older than the last registered backup.
  School school;
  WinShell shell;
  // A Tuesday backup of version 3 on the stick, folder names in another case.
  const QString slot = school.stick() + "qx-backups/VUZIRE/Dienstag.QXK/";
  QDir().mkpath(slot);
  for (const QString& name : QDir(school.dataDir()).entryList(QDir::Files))
    QFile::copy(school.dataDir() + name, slot + name);
  // The info file holds a ten-character date, an eight-character time and the drive letter.
  test::writeFile(slot + "__BACKUP.QXK", "08.12.202610:11:12E");  // 19 bytes: the 20th is a blank
  const auto atBackup = tablesOf(slot);
  workOn(school);
  IniFile(school.iniFile()).writeString("Sicherheitskopie", "Datum", "13.12.2026");
  IniFile(school.iniFile()).writeString("Sicherheitskopie", "Uhrzeit", "14:05:09");
  // A second sign-in added after the backup; the live user file's sign-ins must survive the
  // restore.
  IniFile(school.dataDir() + "QXuser.INI").writeString("Benutzer", "QX2", "ANgemeldet");

  // Answers are taken in order: Ok closes the notice that Monday has no backup, and Yes confirms
  // reading in Tuesday's.
  ui.answer(MsgAnswer::Ok);   // no Monday backup
  ui.answer(MsgAnswer::Yes);  // read it in
  {
    // Day 1 finds no Monday folder; day 2 picks the Tuesday one.
    const gui::DialogRunnerGuard runner(pickDays({1, 2}));
    ASSERT_TRUE(restoreZipVers3(shell, "E")) << messageTexts(ui).join("|").toStdString();
  }
  // Exactly three messages: the Monday notice, the question, and the success.
  ASSERT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(ui.messages()[0].text,
            "Kein Montag-Backup von VU-ZIRE\r\nauf Laufwerk " + driveText("E", true) + " vorhanden!");
  EXPECT_EQ(ui.messages()[1].caption, "Abfrage");
  EXPECT_EQ(ui.messages()[1].defaultButton, MsgAnswer::No);
  EXPECT_EQ(ui.messages()[1].text,
            "Diese Sicherheitskopie ist vom:\r\n08.12.2026  -  10:11:12\r\n(Dienstag)\r\n\r\n"
            "Letzte registrierte Sicherheitskopie:\r\n13.12.2026  -  14:05:09\r\n(Sonntag)\r\nLaufwerk STICK (" +
                school.stick() + ")\r\n\r\nDiese Sicherheitskopie tatsächlich einlesen?");
  EXPECT_EQ(ui.messages()[2].text, "Restore erfolgreich beendet!");
  // A restore runs JAHRSETZEN and then REORGANISATION, but not FILECHECK.
  EXPECT_EQ(ran, QStringList({"JAHRSETZEN", "REORGANISATION"}));

  expectSameRecords(tablesOf(school.dataDir()), atBackup);
  EXPECT_EQ(test::readFile(school.dataDir() + "__BACKUP.QXK"), "08.12.202610:11:12E");
  EXPECT_EQ(IniFile(school.dataDir() + "QXuser.INI").getString("Benutzer", "QX2"), "ANgemeldet");
  // The tables that were replaced are kept in Vor_Einlesen.
  EXPECT_TRUE(QFile::exists(school.dataDir() + "Vor_Einlesen/ETAT2.DBF"));
}

// Each refusal must leave the data folder as it was and start no follow-up command.
TEST_F(OldBackup, WeekdayRestoreRefusalsAndTheWayToTheDisketteSet) {
  School school;
  WinShell shell;
  const auto live = test::folderBytes(school.dataDir());

  // Other workstations: nothing is read.
  IniFile(school.dataDir() + "QXuser.INI").writeString("Benutzer", "UserZahl", "2");
  // With two users signed in the restore stops at once, with one message.
  restoreVers3(shell);
  EXPECT_EQ(messageTexts(ui), QStringList({"Es sind noch andere Anwender aktiv.\r\nRestore im Moment nicht möglich!"}));
  IniFile(school.dataDir() + "QXuser.INI").writeString("Benutzer", "UserZahl", "1");

  // A folder without its info file counts as absent; "Abbruch" ends without a word.
  ui.clear();
  // Montag.QXK has a table but no __BACKUP.QXK, so it does not count as a backup.
  QDir().mkpath(school.stick() + "QX-Backups/VUZire/Montag.QXK");
  QFile::copy(school.dataDir() + "ETAT1.DBF", school.stick() + "QX-Backups/VUZire/Montag.QXK/ETAT1.DBF");
  {
    // Day 1 gets the absence notice, then the exhausted list answers 0 and the restore ends
    // without another message.
    const gui::DialogRunnerGuard runner(pickDays({1}));
    EXPECT_FALSE(restoreZipVers3(shell, "E"));
  }
  EXPECT_EQ(messageTexts(ui).size(), 1);
  EXPECT_TRUE(messageTexts(ui).first().startsWith("Kein Montag-Backup"));

  // Diskette "ja" in the program's settings goes to the diskette set without a drive choice.
  ui.clear();
  // With Diskette=ja the restore goes straight to choosing the diskette folder. No folder is
  // queued, so it ends there after marking ISBACKUP.
  IniFile(school.dir() + "VUZIRE.INI").writeString("Sicherheitskopie", "Diskette", "ja");
  restoreVers3(shell);
  ASSERT_EQ(ui.requests().size(), 1u);
  EXPECT_EQ(ui.requests()[0].kind, UiRequest::Kind::File);
  EXPECT_EQ(ui.requests()[0].file.caption, "Ordner der Sicherheitsdiskette wählen");
  EXPECT_TRUE(getGlobal(Symbol("ISBACKUP")).toLogic());
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
}

// The school's clock stands on a Sunday, so the backup goes to the Sonntag folder.
TEST_F(OldBackup, WeekdayFolderWrittenAndReadBack) {
  School school;  // a Sunday
  WinShell shell;
  const auto atBackup = tablesOf(school.dataDir());
  // A foreign file on the stick must not disturb the backup.
  test::writeFile(school.stick() + "anderes.txt", "x");
  // The first backup creates three folder levels and says so for each.
  ASSERT_TRUE(backupZipVers3(shell, "E")) << messageTexts(ui).join("|").toStdString();
  EXPECT_EQ(messageTexts(ui),
            QStringList({"Verzeichnis QX-BACKUPS wird angelegt!", "Verzeichnis QX-BACKUPS/VUZIRE wird angelegt!",
                         "Verzeichnis SONNTAG.QXK wird angelegt!",
                         "Backup erfolgreich beendet!\r\nLaufwerk " + driveText("E", true)}));
  const QString slot = school.stick() + "QX-Backups/VUZire/Sonntag.QXK/";
  // Info file: date, time and drive letter, with no trailing blank.
  EXPECT_EQ(test::readFile(slot + "__BACKUP.QXK"), "13.12.202614:05:09E");
  const IniFile v3(school.dir() + "VUZIRE.INI");
  EXPECT_EQ(v3.getString("Sicherheitskopie", "Datum"), "13.12.2026");
  EXPECT_EQ(v3.getString("Sicherheitskopie", "Laufwerk"), "E");
  expectSameRecords(tablesOf(slot), atBackup);
  EXPECT_TRUE(
      QDir(school.stick() + "QX-Backups/VUZire").entryList(QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot) ==
      QStringList({"Sonntag.QXK"}));

  // A week later: the folder's files are replaced, others stay; no more folder notes.
  test::writeFile(slot + "ALT.TXT", "bleibt");
  workOn(school);
  const auto atSecond = tablesOf(school.dataDir());
  // A week later the same weekday folder is reused; since the folders already exist, only the
  // success message is shown.
  school.now = school.now.addDays(7);
  ui.clear();
  ASSERT_TRUE(backupZipVers3(shell, "E"));
  EXPECT_EQ(messageTexts(ui).size(), 1);
  // Files that are not part of the data are left in the folder.
  EXPECT_EQ(test::readFile(slot + "ALT.TXT"), "bleibt");
  EXPECT_EQ(test::readFile(slot + "__BACKUP.QXK"), "20.12.202614:05:09E");

  // Read back over other work, then the display of what the drive holds.
  IniFile(school.dataDir() + "QXuser.INI").writeString("Inventar", "NummerLaenge", "8");
  // The Yes confirms the restore question for day 7.
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  {
    const gui::DialogRunnerGuard runner(pickDays({7}));
    ASSERT_TRUE(restoreZipVers3(shell, "E"));
  }
  // The table gone since the first backup is still in the folder and comes back with the rest.
  auto want = atSecond;
  // The second backup did not remove INV_ART.DBF from the folder, so the restore brings back the
  // copy from the first backup.
  want["INV_ART.DBF"] = atBackup["INV_ART.DBF"];
  expectSameRecords(tablesOf(school.dataDir()), want);
  ui.clear();
  {
    const gui::DialogRunnerGuard runner(pickDays({7}));
    // Shows the chosen day's backup next to the last registered one; both are the second backup
    // here.
    backupDatumZip(shell, "E");
  }
  ASSERT_EQ(messageTexts(ui).size(), 1);
  EXPECT_EQ(messageTexts(ui).first(),
            "Diese Sicherheitskopie ist vom:\r\n20.12.2026  -  14:05:09\r\n(Sonntag)\r\nLaufwerk STICK (" +
                school.stick() +
                ")\r\n\r\nLetzte registrierte Sicherheitskopie:\r\n20.12.2026  -  14:05:09\r\n"
                "(Sonntag)\r\nLaufwerk STICK (" +
                school.stick() + ")");
  // G is in no volume list, so it is shown as not connected.
  EXPECT_EQ(storedDriveText("G"), "G (nicht angeschlossen)");
}

TEST(OldBackupInfo, ShortInfoFileLeavesBlanks) {
  QTemporaryDir dir;
  // Eighteen characters, one short: the letter falls outside and is returned as a blank.
  test::writeFile(dir.path() + "/i", "08.12.202610:11:12");
  const V3Info info = readV3Info(dir.path() + "/i");
  EXPECT_EQ(info.date, "08.12.2026");
  EXPECT_EQ(info.time, "10:11:12");
  EXPECT_EQ(info.letter, " ");
  // A missing file gives a date of ten blanks.
  EXPECT_EQ(readV3Info(dir.path() + "/none").date, "          ");
}

// ---- diskette sets

struct DisketteSet {
  // Path of the whole archive before it was cut into slices.
  QString archive;
  QStringList folders;
  qint64 total = 0;
};

// The school's data zipped and cut into three diskettes (folders), named in mixed case.
DisketteSet makeSet(const School& school) {
  // The slice size is a third plus one, so three slices always cover the archive: 3000 bytes give
  // 1001, 1001 and 998.
  DisketteSet set;
  set.archive = school.dir() + "set.zip";
  EXPECT_TRUE(zip::folderZip(school.dataDir(), set.archive, QString()).ok());
  const QByteArray bytes = test::readFile(set.archive);
  set.total = bytes.size();
  const qint64 slice = bytes.size() / 3 + 1;
  for (int k = 1; k <= 3; ++k) {
    const QString folder = school.dir() + QString("disk%1/").arg(k);
    QDir().mkpath(folder);
    set.folders << folder;
    // The second slice has a lower-case name to check that slices are found regardless of case.
    const QString name = k == 2 ? "qxk_20261208.002" : QString("QXK_20261208.%1").arg(k, 3, 10, QChar('0'));
    test::writeFile(folder + name, bytes.mid((k - 1) * slice, slice));
  }
  // An empty marker file on the first diskette carries the archive's total size in its name.
  test::writeFile(set.folders[0] + QString("disk1_%1_.001").arg(set.total), "");
  return set;
}

TEST_F(OldBackup, DisketteSetOfThreeVolumesRestoresEveryRecord) {
  // A temporary folder of this test's own, so that other tests' files do not count.
  QTemporaryDir tmp;
  // TMPDIR points into this test's own folder, so the temp file check at the end sees only files
  // from this restore.
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmp.path().toLocal8Bit());
  // The scope guard restores the variable even when an ASSERT ends the test early.
  const auto restoreTmp = qScopeGuard([&] {
    if (oldTmp.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", oldTmp);
  });
  School school;
  WinShell shell;
  const auto atBackup = tablesOf(school.dataDir());
  const DisketteSet set = makeSet(school);
  workOn(school);
  ASSERT_NE(tablesOf(school.dataDir()), atBackup);

  // One folder is queued for each diskette, in order.
  for (const QString& f : set.folders) ui.answerFiles({f});
  // The restore window runs its own loop, so the dialog runner just executes it.
  const gui::DialogRunnerGuard runner(runWindow);
  ASSERT_EQ(restoreDisk(shell), 1) << messageTexts(ui).join("|").toStdString();
  const QStringList said = messageTexts(ui);
  // Five messages: backup info, the question, two prompts to insert a diskette, and the success.
  ASSERT_EQ(said.size(), 5) << said.join("|").toStdString();
  EXPECT_EQ(ui.messages()[0].caption, "Backup-Info");
  EXPECT_EQ(said[1], "Diese Sicherheitskopie vom \r\n08.12.2026 (=DIENSTAG) einlesen?");
  // Each prompt names the folder of the diskette before it, where the next one is to be inserted.
  EXPECT_EQ(said[2], "Diskette #2\r\nin Laufwerk " + set.folders[0] + " einlegen.");
  EXPECT_EQ(said[3], "Diskette #3\r\nin Laufwerk " + set.folders[1] + " einlegen.");
  EXPECT_EQ(said[4], "Restore erfolgreich beendet!");
  EXPECT_EQ(ran, QStringList({"JAHRSETZEN", "REORGANISATION"}));
  expectSameRecords(tablesOf(school.dataDir()), atBackup);
  // No temporary file is left behind.
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Utl*.TMP"}, QDir::Files).isEmpty());
}

TEST_F(OldBackup, ABadDisketteLeavesTheLiveDataByteForByte) {
  // Each case spoils one thing in a fresh set and expects a result code and the last message.
  struct Case {
    const char* what;
    std::function<void(DisketteSet&)> spoil;
    int result;
    const char* text;
  };
  // Codes: -5 for damaged data, -3 for a marker size that disagrees with the slices or is not a
  // number, -2 for a slice that cannot be opened.
  const std::vector<Case> cases = {
      {"a byte of the second volume changed",
       [](DisketteSet& s) {
         const QString f = s.folders[1] + "qxk_20261208.002";
         QByteArray b = test::readFile(f);
         b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a);
         test::writeFile(f, b);
       },
       -5, "Fehler während der Dekomprimierung."},
      {"the marker names fewer bytes than the volumes hold",
       [](DisketteSet& s) {
         // The marker claims 1000 bytes while the slices hold the whole archive.
         QFile::rename(s.folders[0] + QString("disk1_%1_.001").arg(s.total), s.folders[0] + "Disk1_1000_.001");
       },
       -3, "Fehler beim Lesen der Quelldatei."},
      {"a marker that is no number",
       [](DisketteSet& s) {
         QFile::rename(s.folders[0] + QString("disk1_%1_.001").arg(s.total), s.folders[0] + "Disk1_12x4_.001");
       },
       -3, "Fehler beim Lesen der Quelldatei."},
      {"the third diskette given for the second", [](DisketteSet& s) { s.folders[1] = s.folders[2]; }, -2,
       "Kann Quelldatei nicht öffnen."},
  };
  // Each case gets a fresh School, so one case's failure cannot carry over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    School school;
    WinShell shell;
    DisketteSet set = makeSet(school);
    c.spoil(set);
    // The snapshot is taken after spoiling, so only changes made by the restore count.
    const auto live = test::folderBytes(school.dataDir());
    ui.clear();
    ran.clear();
    for (const QString& f : set.folders) ui.answerFiles({f});
    const gui::DialogRunnerGuard runner(runWindow);
    // No spoiled set may reach the data folder or start a follow-up command.
    EXPECT_EQ(restoreDisk(shell), c.result);
    EXPECT_EQ(messageTexts(ui).last(), c.text);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
  }
}

// Each way of stopping returns 0 and ends with "Abbruch" or with a diskette message.
TEST_F(OldBackup, DeclinedQuestionOrMissingDisketteEndsWithAbbruch) {
  School school;
  WinShell shell;
  const DisketteSet set = makeSet(school);
  const auto live = test::folderBytes(school.dataDir());
  const gui::DialogRunnerGuard runner(runWindow);

  // No to the question.
  ui.answerFiles({set.folders[0]});
  // Ok closes the backup info and No declines the question.
  ui.answer(MsgAnswer::Ok);  // Backup-Info
  ui.answer(MsgAnswer::No);
  EXPECT_EQ(restoreDisk(shell), 0);
  EXPECT_EQ(messageTexts(ui).last(), "Abbruch");

  // No folder for the second diskette.
  ui.clear();
  // Only the first folder is queued, so the chooser for diskette 2 gets none.
  ui.answerFiles({set.folders[0]});
  EXPECT_EQ(restoreDisk(shell), 0);
  EXPECT_EQ(messageTexts(ui).last(), "Abbruch");
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());

  // A folder without the set: the wrong diskette, then no other.
  ui.clear();
  // The stick folder holds no slices, so it counts as the wrong diskette, and no other folder
  // follows.
  ui.answerFiles({school.stick()});
  EXPECT_EQ(restoreDisk(shell), 0);
  EXPECT_TRUE(messageTexts(ui).contains("Auf der Diskette befindet sich kein Backup von VU-ZIRE!"));
  EXPECT_TRUE(messageTexts(ui).contains("Falsche Diskette!\r\nBitte Diskette wechseln."));
}

// Writes a set through BackupWnd and reads it back with restoreDisk, so both sides agree on slice
// names and the marker.
TEST_F(OldBackup, DisketteSetWrittenOverThreeDiskettesReadsBack) {
  School school;
  WinShell shell;
  const auto atBackup = tablesOf(school.dataDir());
  QStringList folders;
  for (int k = 1; k <= 3; ++k) {
    folders << school.dir() + QString("Disk%1/").arg(k);
    QDir().mkpath(folders.last());
  }
  // A file of someone else stays; the slices of an older set go.
  test::writeFile(folders[1] + "Brief.txt", "bleibt");
  // A slice of an older set, named like the new one but with a different name stem, is expected to
  // be removed.
  test::writeFile(folders[1] + "QXK_20200101.002", "alt");
  {
    // The window's fields are set directly, skipping its dialog.
    BackupWnd wnd(&shell);
    wnd.folder = school.dataDir();
    wnd.drive = folders[0];
    wnd.target = "QXK_20261213";
    qint64 archiveSize = 0;
    // Free space is a third of the temp archive plus one, read on the first call, so the archive
    // splits into three slices: 3000 bytes give room for 1001 per diskette.
    wnd.freeSpaceProbe = [&](const QString&) {
      if (archiveSize == 0) archiveSize = QFileInfo(wnd.tempFile).size();
      return archiveSize / 3 + 1;
    };
    // The first diskette offered again for the second is refused.
    ui.answerFiles({folders[0]});
    // The first folder is queued twice: it is refused for diskette 2 with "Bitte Diskette
    // wechseln", then the second folder is taken.
    ui.answerFiles({folders[1]});
    ui.answerFiles({folders[2]});
    const gui::DialogRunnerGuard runner(runWindow);
    ASSERT_EQ(wnd.showBackup(), 1) << messageTexts(ui).join("|").toStdString();
    EXPECT_EQ(messageTexts(ui),
              QStringList({"Diskette #2\r\nin Laufwerk " + folders[0] + " einlegen.", "Bitte Diskette wechseln.",
                           "Diskette #3\r\nin Laufwerk " + folders[1] + " einlegen."}));
    // The temporary archive is removed after writing.
    EXPECT_FALSE(QFile::exists(wnd.tempFile));
    EXPECT_TRUE(QFile::exists(folders[0] + QString("Disk1_%1_.001").arg(archiveSize)));
  }
  // The foreign file stays and the old slice is gone.
  EXPECT_EQ(QDir(folders[1]).entryList(QDir::Files), QStringList({"Brief.txt", "QXK_20261213.002"}));
  EXPECT_EQ(QDir(folders[2]).entryList(QDir::Files), QStringList({"QXK_20261213.003"}));

  // Changes the data so that the restore has something to undo.
  workOn(school);
  ui.clear();
  for (const QString& f : folders) ui.answerFiles({f});
  const gui::DialogRunnerGuard runner(runWindow);
  ASSERT_EQ(restoreDisk(shell), 1) << messageTexts(ui).join("|").toStdString();
  expectSameRecords(tablesOf(school.dataDir()), atBackup);
}

TEST(OldBackupHelpers, PercentFindAndCancel) {
  EXPECT_EQ(percentOf(0, 0), 0);
  EXPECT_EQ(percentOf(50, 200), 25);
  // Both values scaled keep the ratio: 3 of 4 gives 75.
  EXPECT_EQ(percentOf(3000000000LL, 4000000000LL), 75);  // scaled down, no overflow
  QTemporaryDir dir;
  test::writeFile(dir.path() + "/qxk_20261208.001", "x");
  test::writeFile(dir.path() + "/Other.001", "x");
  // The pattern matches regardless of case; the file starting with another name does not match.
  EXPECT_EQ(findFiles(dir.path(), "QXK*.001"), QStringList({"qxk_20261208.001"}));
  QString name;
  // Only a name is produced; the file itself is not created.
  ASSERT_TRUE(makeTempFileName(name, "Utl"));
  EXPECT_FALSE(QFile::exists(name));

  // "Abbruch" outside a phase closes the window as cancelled, never as a success.
  RestoreWnd wnd;
  // Cancelling before any phase ends the window with 0.
  wnd.cancelPb();
  EXPECT_EQ(wnd.result(), 0);
}

// ---- the 1.8 data

// The school's data as release 1.8 kept them: keys "1234-Bezeichnung", the subjects' description
// in Text, names in mixed case under VUZire/Daten of the first drive.
QString make18(const School& school, bool withRaum = true) {
  // The tables are copied under mixed-case names into home/vuzire/DATEN/, where the import looks
  // first.
  const QString from = school.dataDir();
  const QString to = school.home() + "vuzire/DATEN/";
  QDir().mkpath(to);
  // ETAT1, ETAT2, ETAT3, INVENTAR, INV_RAUM and INV_FACH; withRaum false leaves INV_RAUM out.
  const QMap<QString, QString> names{{"ETAT1.DBF", "Etat1.dbf"},       {"ETAT2.DBF", "etat2.DBF"},
                                     {"ETAT3.DBF", "Etat3.dbf"},       {"INVENTAR.DBF", "Inventar.dbf"},
                                     {"INV_RAUM.DBF", "inv_raum.dbf"}, {"INV_FACH.DBF", "Inv_Fach.dbf"}};
  for (auto it = names.begin(); it != names.end(); ++it)
    if (withRaum || it.key() != "INV_RAUM.DBF") {
      EXPECT_TRUE(QFile::copy(from + it.key(), to + it.value()));
    }
  for (const char* table : {"Etat1.dbf", "etat2.DBF"}) {
    db::DbServer t(to + table, db::OpenOptions(db::ShareMode::Exclusive));
    EXPECT_TRUE(t.used());
    // Deleted records are converted too, so the import must handle them.
    t.setDeletedHidden(false);
    for (t.goTop(); !t.eof(); t.skip()) {
      const QString key = t.fieldGet(u"KONTO").toString();
      // Current keys hold four characters, twelve blanks and the description from position 16.
      // "1234" + 12 blanks + "Lehrmittel" becomes "1234-Lehrmittel".
      EXPECT_TRUE(t.fieldPut(u"KONTO", key.left(4) + "-" + key.mid(16)));
    }
    t.close();
  }
  const QString fach = to + "Inv_Fach.dbf";
  {
    db::DbServer cur(from + "INV_FACH.DBF", db::OpenOptions(db::ShareMode::Shared, true));
    // The 1.8 structure keeps the description in TEXT where the current one has BEZEICHN.
    db::DbStructure old{db::FieldDef("FACH", 'C', 5), db::FieldDef("LAST_NUM", 'C', 20),
                        db::FieldDef("NR_LAENGE", 'N', 2), db::FieldDef("TEXT", 'C', 25)};
    EXPECT_TRUE(db::DbServer::create(fach, old));
    db::DbServer t(fach, db::OpenOptions(db::ShareMode::Exclusive));
    for (cur.goTop(); !cur.eof(); cur.skip()) {
      EXPECT_TRUE(t.append());
      for (const char* f : {"FACH", "LAST_NUM", "NR_LAENGE"})
        EXPECT_TRUE(t.fieldPut(QString(f), cur.fieldGet(QString(f))));
      EXPECT_TRUE(t.fieldPut(u"TEXT", cur.fieldGet(u"BEZEICHN")));
    }
    t.close();
  }
  // The indexes are removed, so the import has to build new ones.
  for (const QString& cdx : QDir(to).entryList({"*.cdx"}, QDir::Files)) QFile::remove(to + cdx);
  return to;
}

// Checks that every record comes over with its key brought back to the current form, indexes
// rebuilt and the replaced files kept.
TEST_F(OldBackup, Import18TakesOverEveryRecordWithItsKeysAndIndexes) {
  School school;
  WinShell shell;
  const auto original = tablesOf(school.dataDir());
  // make18 writes nothing into the live data folder, so the live tables differ from the 1.8 copy
  // only after workOn.
  make18(school);
  // The live data before the import differ from what comes in.
  workOn(school);
  // A live setting that the import is expected to bring back to 5.
  IniFile(school.dataDir() + "QXuser.INI").writeString("Inventar", "NummerLaenge", "9");

  // Answers in order: Yes, Ok for the notice about the found folder, Yes.
  for (MsgAnswer a : {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes}) ui.answer(a);
  ASSERT_TRUE(restore2(shell)) << messageTexts(ui).join("|").toStdString();
  EXPECT_TRUE(messageTexts(ui)[1].startsWith("Es wurden VU-Zire-Daten im Verzeichnis\r\n"));
  EXPECT_EQ(messageTexts(ui).last(), "Die Übernahme der Daten aus VU-ZIRE 1.8x ist beendet.");
  // The import runs only FILECHECK.
  EXPECT_EQ(ran, QStringList({"FILECHECK"}));

  // Every record comes over; the accounts' keys (KONTO C27, the first field) in the current form:
  // the four characters of the 1.8 position, twelve blanks, the description (deleted records too).
  const auto now = tablesOf(school.dataDir());
  // INV_FACH is checked by field below, because its structure differed in 1.8.
  for (const char* table : {"ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF", "INVENTAR.DBF", "INV_RAUM.DBF"}) {
    SCOPED_TRACE(table);
    const bool keyed = QString(table).startsWith("ETAT1") || QString(table).startsWith("ETAT2");
    ASSERT_EQ(now[table].size(), original[table].size());
    for (int r = 0; r < original[table].size(); ++r) {
      QByteArray want = original[table][r];
      // Byte 0 is the deletion flag, so KONTO starts at byte 1: the flag and four position
      // characters are kept, the next twelve bytes are blanks, and the rest follows unchanged.
      if (keyed) want = want.left(5) + QByteArray(12, ' ') + want.mid(17);
      ASSERT_EQ(now[table][r], want) << "record " << r + 1;
    }
  }
  // The subjects have their description in Bezeichn again.
  {
    // Compares field values with the fixture, since the rebuilt table need not match byte for
    // byte.
    db::DbServer cur(school.dataDir() + "INV_FACH.DBF", db::OpenOptions(db::ShareMode::Shared, true));
    db::DbServer was(test::fixture("school/INV_FACH.DBF"), db::OpenOptions(db::ShareMode::Shared, true));
    ASSERT_TRUE(cur.used() && was.used());
    int n = 0;
    for (was.goTop(), cur.goTop(); !was.eof(); was.skip(), cur.skip(), ++n)
      for (const char* f : {"FACH", "BEZEICHN", "LAST_NUM", "NR_LAENGE"})
        ASSERT_EQ(cur.fieldGet(QString(f)), was.fieldGet(QString(f))) << f << " record " << n + 1;
    EXPECT_TRUE(cur.eof());
    // The fixture holds 18 subjects.
    EXPECT_EQ(n, 18);
  }
  EXPECT_EQ(IniFile(school.dataDir() + "QXuser.INI").getString("Inventar", "NummerLaenge"), "5");
  // The import leaves user QX4 marked as signed off.
  EXPECT_EQ(IniFile(school.dataDir() + "QXuser.INI").getString("Benutzer", "QX4"), "ABgemeldet");
  // Fresh indexes; the replaced tables and their old indexes are kept.
  for (const char* cdx : {"ETAT1.CDX", "ETAT2.CDX", "ETAT3.CDX", "INVENTAR.CDX", "INV_RAUM.CDX", "INV_FACH.CDX"}) {
    // Each table has a new index in the data folder and its old one in Vor_Einlesen.
    EXPECT_TRUE(QFile::exists(school.dataDir() + cdx)) << cdx;
    EXPECT_TRUE(QFile::exists(school.dataDir() + "Vor_Einlesen/" + cdx)) << cdx;
  }
  // No temporary table is left behind.
  EXPECT_FALSE(QFile::exists(school.dataDir() + "IN_FACH.DBF"));
  db::DbServer accounts(school.dataDir() + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared, true));
  ASSERT_TRUE(accounts.used());
  // The first order counts every record, deleted ones included, so its key count equals the record
  // count.
  EXPECT_EQ(accounts.orderInfo(db::OrderInfoKind::KeyCount, Value(1.0)).toNumber(),
            double(original["ETAT1.DBF"].size()));
}

// Without INV_RAUM the import must refuse before touching any table.
TEST_F(OldBackup, Import18WithATableMissingChangesNothing) {
  School school;
  WinShell shell;
  // withRaum false leaves out only the room table.
  make18(school, false);
  const auto live = test::folderBytes(school.dataDir());
  for (MsgAnswer a : {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes}) ui.answer(a);
  EXPECT_FALSE(restore2(shell));
  const QStringList said = messageTexts(ui);
  ASSERT_GE(said.size(), 2);
  EXPECT_EQ(said[said.size() - 2], "Datei INV_RAUM.DBF fehlt!");
  EXPECT_TRUE(said.last().startsWith("Es konnten nicht alle Dateien übernommen werden."));
  EXPECT_TRUE(ran.isEmpty());
  // Only the log-off marks of the shared settings were written.
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList({"QXuser.INI"}));
}

// A table that cannot be opened in the staging folder ends the import with the live tables
// untouched.
TEST_F(OldBackup, Import18WithATableThatDoesNotOpenChangesNothing) {
  School school;
  WinShell shell;
  // An inventory table that cannot be read is refused in the staging folder, before the swap.
  const QString source = make18(school);
  // A few header bytes and nothing more, so the table cannot be opened.
  test::writeFile(source + "Inventar.dbf", QByteArray("\x03\x7d\x01\x01", 4));
  const auto live = test::folderBytes(school.dataDir());
  for (MsgAnswer a : {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes}) ui.answer(a);
  EXPECT_FALSE(restore2(shell));
  EXPECT_TRUE(ran.isEmpty());
  const QString last = messageTexts(ui).last();
  EXPECT_TRUE(last.contains("INVENTAR.DBF")) << last.toStdString();
  EXPECT_TRUE(last.contains("nicht lesbar")) << last.toStdString();
  EXPECT_TRUE(last.contains("Die Daten sind unverändert.")) << last.toStdString();
  EXPECT_FALSE(messageTexts(ui).contains("Die Übernahme der Daten aus VU-ZIRE 1.8x ist beendet."));
  // Only the log-off marks of the shared settings were written; no safety copy was needed.
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList({"QXuser.INI"}));
  // Since the swap never happened, nothing was moved to Vor_Einlesen.
  EXPECT_FALSE(QFile::exists(school.dataDir() + "Vor_Einlesen/INVENTAR.DBF"));
}

// When the standard 1.8 folder is missing, the import asks for a folder and checks that it holds
// 1.8 data.
TEST_F(OldBackup, Import18AsksForTheFolderWhenTheStandardOneIsMissing) {
  School school;
  WinShell shell;
  const QString from = make18(school);
  const QString elsewhere = school.dir() + "Alt18";
  // Moving the folder leaves the standard path empty.
  ASSERT_TRUE(QDir().rename(from, elsewhere));
  const auto live = test::folderBytes(school.dataDir());
  // No folder chosen.
  ui.answer(MsgAnswer::Yes);
  // Only Yes is queued and no folder, so the folder chooser gets nothing.
  EXPECT_FALSE(restore2(shell));
  EXPECT_EQ(messageTexts(ui).last(), "Abbruch wegen fehlender Pfadangabe!");
  // A folder without 1.8 data.
  ui.clear();
  // The stick has no 1.8 data; the message names the folder without its trailing slash.
  ui.answerFiles({school.stick()});
  ui.answer(MsgAnswer::Yes);
  EXPECT_FALSE(restore2(shell));
  EXPECT_TRUE(messageTexts(ui).last().startsWith("Im angegebenen Verzeichnis \r\n" + school.stick().chopped(1)));
  // The right one.
  ui.clear();
  ui.answerFiles({elsewhere});
  for (MsgAnswer a : {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes}) ui.answer(a);
  EXPECT_TRUE(restore2(shell)) << messageTexts(ui).join("|").toStdString();
  // Only the right folder changes the live data.
  EXPECT_NE(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
}

// Keys in the 1.8 form, four characters then '-' or a blank, are widened to the current layout;
// any other key is kept as it is.
TEST(OldBackupKonto, OnlyKeysOfTheOldFormAreConverted) {
  const struct {
    const char* key;
    const char* want;
  } cases[] = {
      {"1234-Lehrmittel", "1234            Lehrmittel"},
      {"1234 Lehrmittel", "1234            Lehrmittel"},
      {"1234", "1234           "},
      {"1234-", "1234            "},
      {"1234            Lehrmittel", "1234            Lehrmittel"},  // already current
      {"123456789       Sport", "123456789       Sport"},
      {"1234-Eine sehr lange Bezeichnung", "1234            Eine sehr l"},  // cut at the field's end
  };
  // Each key is cut or padded to the field's 27 characters, as a table field would hold it.
  for (const auto& c : cases) {
    const QString key = QString(c.key).leftJustified(27, ' ', true);
    // "1234-Eine sehr lange Bezeichnung" gives 4 characters, 12 blanks and 11 characters, 27 in
    // all.
    EXPECT_EQ(convertKonto18(key, 27), QString(c.want).leftJustified(27, ' ')) << c.key;
  }
}

TEST_F(OldBackup, CommandsAndHelpPages) {
  School school;
  registerBackupCommands(gui::commands());
  WinShell shell;
  MenShell* menu = shell.installMenu();
  // The menu item for the old backups is enabled once its commands are registered.
  EXPECT_TRUE(menu->action(25460)->isEnabled());
  // The registered commands are removed here, so the fixture's TearDown only needs to remove its
  // own three.
  for (const char* name :
       {"BACKUP", "BACKUP_ZIP", "RESTORE", "RESTORE_ZIP", "RESTORE_VERS3", "RESTORE_DISK", "RESTORE2"})
    gui::commands().remove(QString::fromLatin1(name));
  gui::HelpDisplay::setHelpDirectory(VZ_SOURCE_DIR "/help");
  const gui::HelpDisplay help("vuzire.chm");
  // The 1.8x import has no menu item, so no page: a page describes only what a user can reach.
  for (const char* topic : {"Version3"}) {
    // Version3 must resolve to version3.html, and the index page must link to it.
    const QUrl page = help.resolve(topic);
    EXPECT_TRUE(page.toLocalFile().endsWith(QString(topic).toLower() + ".html")) << page.toString().toStdString();
    EXPECT_TRUE(test::readFile(VZ_SOURCE_DIR "/help/index.html").contains(QString(topic).toLower().toUtf8() + ".html"));
  }
  // Resets the help folder for later tests.
  gui::HelpDisplay::setHelpDirectory({});
}

}  // namespace

namespace {

// Diskette checks the folder, what files exist and space, then copies data files, asking before it
// replaces any.
TEST_F(OldBackup, DisketteChecksWaitAskAndCopy) {
  School school;
  const QString floppy = school.dir() + "floppy/";
  // No diskette: two requests, then the last word.
  {
    // No folder exists: the prompt is shown twice, then access is reported as not possible.
    Diskette d("", floppy);
    EXPECT_FALSE(d.disketteOk());
    const QString prompt = "Bitte die Diskette bzw. den USB-Stick mit dem Ordner\r\n" + floppy + "\r\neinlegen";
    EXPECT_EQ(messageTexts(ui), QStringList({prompt, prompt, "Zugriff auf Diskette NICHT möglich !"}));
  }
  QDir().mkpath(floppy);
  ui.clear();
  // In write mode an existing folder passes without messages.
  Diskette d("write", floppy);
  EXPECT_TRUE(d.disketteOk());
  EXPECT_TRUE(messageTexts(ui).isEmpty());
  // The check leaves no file of its own in the folder.
  EXPECT_FALSE(QFile::exists(floppy + "1112"));

  // An empty list counts as all files present; a list naming ETAT1.DBF, which is not yet in the
  // folder, does not.
  d.vorhanden({});
  EXPECT_TRUE(d.dateienDa());
  d.vorhanden({"ETAT1.DBF"});
  EXPECT_FALSE(d.dateienDa());
  // The space check passes even with a file that does not exist.
  d.platz({"ETAT1.DBF", "FEHLT.DBF"});
  EXPECT_TRUE(d.platzOk());

  // The first existing file asks once; Yes replaces it and every later one.
  test::writeFile(floppy + "ETAT1.DBF", "alt");
  // Two files already exist, but only the first one triggers a question.
  test::writeFile(floppy + "ETAT2.DBF", "alt");
  ui.answer(MsgAnswer::Yes);
  // Yes to the one warning replaces ETAT1 and ETAT2, and ETAT3 is copied as new.
  d.speichern({"ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF"});
  EXPECT_TRUE(d.erfolg());
  EXPECT_EQ(messageTexts(ui).size(), 1);
  EXPECT_EQ(ui.messages()[0].caption, "Warnung");
  for (const char* f : {"ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF"})
    EXPECT_EQ(test::readFile(floppy + f), test::readFile(school.dataDir() + f)) << f;
  // No leaves the rest uncopied.
  ui.clear();
  ui.answer(MsgAnswer::No);
  // No to the question about ETAT1 stops the copy: JAHR.DBF is not written and erfolg is false.
  d.speichern({"ETAT1.DBF", "JAHR.DBF"});
  EXPECT_FALSE(d.erfolg());
  EXPECT_FALSE(QFile::exists(floppy + "JAHR.DBF"));
}

}  // namespace
