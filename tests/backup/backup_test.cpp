#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

#include "app/mainwindow.h"
#include "backup/backup.h"
#include "backup/commands.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "backup/restore.h"
#include "backup/tablesnapshot.h"
#include "budget/budgetyears.h"
#include "backuptest.h"
#include "support/schoolstart.h"
#include "support/swapkill.h"
#include "support/zipbuilder.h"
#include "shell/winshell.h"
#include "core/schooldata.h"
#include "data/filecheck.h"
#include "data/tables.h"
#include "platform/base/privateprofile.h"
#include "data/reorganisation.h"
#include "platform/db/dbserver.h"
#include "platform/db/filelocks.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/guitest.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/textbox.h"
#include "platform/zipengine/folderzip.h"

using namespace vz;
using test::School;

namespace {

QStringList texts(const ScriptedUiService& ui) {
  QStringList out;
  for (const MessageRequest& m : ui.messages()) out << m.text;
  return out;
}

// Chooses the preselected target drive.
int chooseTarget(gui::DialogWindow& dialog) {
  auto& d = dynamic_cast<DlgKopierziel&>(dialog);
  return test::runModal(d, [&d] { d.pshOk(); });
}

// Picks a drive and a weekday in the restore dialog and presses "Weiter".
gui::DialogRunner chooseSlot(const char* letter, int day) {
  return [=](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgRestore&>(dialog);
    return test::runModal(d, [&d, letter, day] {
      static const char* names[] = {"RBDMONTAG",  "RBDDIENSTAG", "RBDMITTWOCH", "RBDDONNERSTAG",
                                    "RBDFREITAG", "RBDSAMSTAG",  "RBDSONNTAG",  "RBDEIGEN"};
      test::restoreFrom(d, letter, QString::fromLatin1(names[day - 1]));
    });
  };
}

QMap<QString, QList<QByteArray>> allTables(const QString& dir) {
  QMap<QString, QList<QByteArray>> tables;
  for (const QString& name : QDir(dir).entryList({"*.dbf", "*.DBF"}, QDir::Files))
    tables[name] = test::tableRecords(dir + name);
  return tables;
}

class Backup : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::commands().add("FILECHECK", [this](gui::ShellWindow&) {
      ran << "FILECHECK";
      fileCheck();
    });
    gui::commands().add("REORGANISATION", [this](gui::ShellWindow&) { ran << "REORGANISATION"; });
  }
  void TearDown() override {
    gui::commands().remove("FILECHECK");
    gui::commands().remove("REORGANISATION");
  }
  bool backupNow(WinShell& shell) {
    const gui::DialogRunnerGuard runner(chooseTarget);
    return backupZip(shell);
  }

  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  QStringList ran;
};

}  // namespace

TEST_F(Backup, WritesTheWeekdaySlotStampsInfoFileAndSettings) {
  School school;
  WinShell shell;
  const auto before = test::folderBytes(school.dataDir());
  ASSERT_TRUE(backupNow(shell)) << texts(ui).join("|").toStdString();
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), before), QStringList());

  const QString slot = school.slot();
  EXPECT_EQ(test::readFile(slot + "__BACKUP.QXKE"), "13.12.202614:05:09E4.1.006");
  EXPECT_EQ(test::readFile(slot + "Daten/Stand.txt"), "13.12.2026_14:05:09");
  EXPECT_EQ(test::readFile(slot + "Report/Stand.txt"), "13.12.2026_14:05:09");
  EXPECT_EQ(school.setting("Datum"), "13.12.2026");
  EXPECT_EQ(school.setting("Uhrzeit"), "14:05:09");
  EXPECT_EQ(school.setting("Laufwerk"), "E");
  EXPECT_TRUE(IniFile(school.iniFile()).getSection("Sicherheitskopie").contains("Schuljahr"));

  // Both archives pass the independent test; the data archive holds the data folder's own files.
  for (const char* archive : {"Daten/VUZire_Daten.zip", "Report/VUZire_Report.zip"})
    EXPECT_TRUE(test::runProgram("unzip", {"-tq", slot + archive}).ok) << archive;
  std::vector<zip::ArchiveEntry> entries;
  ASSERT_TRUE(zip::testArchive(slot + "Daten/VUZire_Daten.zip", QString(), &entries).ok());
  QStringList names;
  for (const auto& e : entries) names << e.name;
  QStringList expected = QDir(school.dataDir()).entryList(QDir::Files);
  names.sort();
  expected.sort();
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(names.contains("version.inf"));
  EXPECT_FALSE(names.contains(".qxuser.ini.lck"));
  EXPECT_EQ(texts(ui), QStringList({"Verzeichnis QX-BACKUPS und die notwendigen Unterverzeichnisse werden angelegt!",
                                    "Sicherheitskopie wurde angelegt!\r\nLaufwerk STICK (" + school.stick() +
                                        ")\r\nOrdner " + school.slot()}));

  // The next backup on a Monday fills another slot; the Sunday slot stays.
  ui.clear();
  school.now = school.now.addDays(1);
  ASSERT_TRUE(backupNow(shell));
  EXPECT_EQ(test::readFile(school.slot("Montag") + "__BACKUP.QXKE"), "14.12.202614:05:09E4.1.006");
  EXPECT_EQ(test::readFile(slot + "__BACKUP.QXKE"), "13.12.202614:05:09E4.1.006");
  EXPECT_EQ(texts(ui).size(), 1);  // the folder exists now: no note about it

  // A week later the Sunday slot is written anew.
  school.now = school.now.addDays(6);
  IniFile(school.dataDir() + "QXuser.INI").writeString("Inventar", "NummerLaenge", "6");
  ASSERT_TRUE(backupNow(shell));
  EXPECT_EQ(test::readFile(slot + "__BACKUP.QXKE"), "20.12.202614:05:09E4.1.006");
  EXPECT_EQ(test::readFile(slot + "Daten/Stand.txt"), "20.12.2026_14:05:09");
  QTemporaryDir back;
  ASSERT_TRUE(zip::folderUnzip(slot + "Daten/VUZire_Daten.zip", back.path(), QString()).ok());
  EXPECT_EQ(IniFile(back.path() + "/QXuser.INI").getString("Inventar", "NummerLaenge"), "6");
}

// What the program itself keeps in the data folder (a workstation's log-on locks, a journal,
// staging and safety folders, half-written files) is no data: the backup leaves it out and
// succeeds. The archive can be read by whoever can read the tables (another workstation's user).
TEST_F(Backup, SideFilesStayOutAndTheArchiveIsReadableAsTheTables) {
  School school;
  WinShell shell;
  const QString data = school.dataDir();
  QStringList schoolFiles = QDir(data).entryList(QDir::Files);
  for (const char* name : {".qxuser.ini.logon", ".swap-journal.new", ".ETAT2.DBF.pack-4711", "~Etat1.neu.dbf",
                           "~Etat1.alt.dbf", ".QXuser.INI.0badf00d.tmp"})
    test::writeFile(data + name, "side");
  for (const char* folder : {"~Jahreswechsel", ".einlesen-abc123", "Vor_Einlesen"}) {
    QDir().mkpath(data + folder);
    test::writeFile(data + folder + "/ETAT1.DBF", "old");
  }
  for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QFile::setPermissions(
        data + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther));
  ASSERT_TRUE(QFile::setPermissions(data + "QXuser.INI",
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));

  ASSERT_TRUE(backupNow(shell)) << texts(ui).join("|").toStdString();
  const QString archive = school.slot() + "Daten/VUZire_Daten.zip";
  std::vector<zip::ArchiveEntry> entries;
  ASSERT_TRUE(zip::testArchive(archive, QString(), &entries).ok());
  QStringList names;
  for (const auto& e : entries) names << e.name;
  names.sort();
  schoolFiles.sort();
  EXPECT_EQ(names, schoolFiles);
  // Read and write as every file of it allows: the group's, nobody else's (QXuser.INI is closed to others).
  EXPECT_EQ(QFile::permissions(archive) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TEST_F(Backup, RefusalsAndEmptyFoldersWriteNothing) {
  struct Case {
    const char* name;
    int etatOpen;
    bool data;
    QStringList messages;
  };
  const Case cases[] = {
      {"one budget window",
       1,
       true,
       {"Bei geöffnetem Etat-Fenster ist das Anlegen einer Sicherung nicht möglich. Bitte schließen Sie zuerst das "
        "Fenster."}},
      {"two budget windows",
       2,
       true,
       {"Bei geöffneten Etat-Fenstern ist das Anlegen einer Sicherung nicht möglich. Bitte schließen Sie zuerst die "
        "Fenster."}},
      {"nothing to save",
       0,
       false,
       {"Es sind keine Daten zum Sichern vorhanden!", "Es sind keine Reports zum Sichern vorhanden!",
        "Es wurde keine Sicherheitskopie angelegt, da keine Dateien vorhanden sind."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    School school(c.data);
    setGlobal(Symbol("ETATOPEN"), c.etatOpen);
    WinShell shell;
    ui.clear();
    EXPECT_FALSE(backupNow(shell));
    EXPECT_EQ(texts(ui), c.messages);
    EXPECT_FALSE(QFile::exists(school.slot() + "__BACKUP.QXKE"));
    EXPECT_EQ(school.setting("Datum"), "");
  }
}

TEST_F(Backup, ReportsMissingGiveANoteAndTheDataAreStillSaved) {
  School school;
  QDir(school.reportDir()).removeRecursively();
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  EXPECT_TRUE(texts(ui).contains("Es sind keine Reports zum Sichern vorhanden!"));
  EXPECT_TRUE(QFile::exists(school.slot() + "Daten/VUZire_Daten.zip"));
  EXPECT_FALSE(QFile::exists(school.slot() + "Report"));
  EXPECT_EQ(school.setting("Laufwerk"), "E");
}

TEST_F(Backup, CancelledTargetChoiceEndsSilentlyAfterItsOwnNote) {
  School school;
  WinShell shell;
  const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgKopierziel&>(dialog);
    return test::runModal(d, [&d] { d.pshCancel(); });
  });
  EXPECT_FALSE(backupZip(shell));
  EXPECT_EQ(texts(ui), QStringList({"Vorgang durch Anwender abgebrochen."}));
  EXPECT_FALSE(QDir(school.stick() + "QX-Backups").exists());
}

TEST_F(Backup, TooLittleSpaceIsReportedAndKeepsTheSlotAsItWas) {
  School school;
  test::SmallDisk disk(school.stick(), 64);
  if (!disk.ok()) GTEST_SKIP() << "tmpfs cannot be mounted here";
  WinShell shell;
  EXPECT_FALSE(backupNow(shell));
  EXPECT_TRUE(texts(ui).contains("Nicht genügend Platz auf Laufwerk STICK (" + school.stick() + ") vorhanden!"));
  EXPECT_FALSE(QFile::exists(school.slot() + "__BACKUP.QXKE"));
  EXPECT_FALSE(QFile::exists(school.slot() + "Daten/Stand.txt"));
  EXPECT_EQ(school.setting("Datum"), "");
}

// From the machine's mount table: the target list offers the drives a user takes a backup to
// (a stick under /media even when the kernel calls it fixed, an NFS export, a Windows share), not
// the system disk nor the home folder; "alle Laufwerke anzeigen" adds those two.
TEST_F(Backup, TargetListOffersMediaAndNetworkDrivesFromTheMountTable) {
  School school;
  QTemporaryDir dir;
  const QString d = dir.path();
  test::writeFile(d + "/mountinfo",
                  "21 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
                  "22 21 0:5 / /proc rw - proc proc rw\n"
                  "23 21 8:2 / /home rw - ext4 /dev/sda3 rw\n"
                  "24 21 8:17 / /media/lehrer/SICHERUNG rw - exfat /dev/sdb1 rw\n"
                  "25 21 0:40 / /mnt/server rw - nfs4 srv:/export rw\n"
                  "26 21 0:41 / /srv/schule rw - cifs //nas/schule rw\n"
                  "27 21 8:33 / /run/media/lehrer/KARTE rw - vfat /dev/sdc1 rw\n");
  desk::VolumeSources src;
  src.mountInfo = d + "/mountinfo";
  src.sysBlock = d + "/block";
  src.byUuid = d + "/uuid";
  src.home = school.home();
  src.checkWritable = false;
  desk::setVolumeProvider([src] { return desk::listVolumes(src); });
  QStringList shown, all;
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& dialog) {
    auto& dlg = dynamic_cast<DlgKopierziel&>(dialog);
    return test::runModal(dlg, [&] {
      auto* list = dlg.control<gui::ListBox>(u"LSTDRIVES");
      for (int i = 0; i < list->itemCount(); ++i) shown << list->itemText(i);
      dlg.pshAlle();
      for (int i = 0; i < list->itemCount(); ++i) all << list->itemText(i);
      list->selectItem(0);
      dlg.pshOk();
    });
  });
  getKopierziel();
  EXPECT_EQ(shown, QStringList({"KARTE (/run/media/lehrer/KARTE/)", "schule (/srv/schule/)", "server (/mnt/server/)",
                                "SICHERUNG (/media/lehrer/SICHERUNG/)"}));
  EXPECT_TRUE(all.contains("/ (/)"));
  EXPECT_TRUE(all.contains("Home-Ordner (" + school.home() + ")"));
  EXPECT_EQ(all.size(), shown.size() + 3);  // and /home
}

TEST_F(Backup, TargetDialogPreselectsTheLastDriveAndOffersAllDrives) {
  School school;
  // A mount folder far wider than the list, whatever the machine's paths.
  const QString longRoot =
      "/srv/schulserver/freigaben/verwaltung/haushalt-und-inventar/" + QString(120, u'x') + "/ende/";
  desk::setVolumeProvider([&school, longRoot] {
    return std::vector<desk::Volume>{
        {'C', school.home(), "Home-Ordner", desk::DriveType::Fixed, "HOME"},
        {'E', school.stick(), "STICK", desk::DriveType::Removable, "E"},
        {'F', school.dir(), "DATEN", desk::DriveType::Fixed, "F"},
        {'G', longRoot, "ARCHIV", desk::DriveType::Fixed, "G"},
    };
  });
  auto listed = [](DlgKopierziel& d) {
    QStringList out;
    auto* list = d.control<gui::ListBox>(u"LSTDRIVES");
    for (int i = 0; i < list->itemCount(); ++i) out << list->itemValue(i).toString();
    return out;
  };
  QString chosen;
  QStringList shown;
  QStringList cutOff;   // entries that run out of the list or do not show whole as their tooltip
  bool elided = false;  // an entry wider than the list was seen
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgKopierziel&>(dialog);
    return test::runModal(d, [&] {
      shown = listed(d);
      chosen = d.zielDisk();
      auto* list = d.control<gui::ListBox>(u"LSTDRIVES");
      for (int i = 0; i < list->itemCount(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        if (r.left() < 0 || r.right() >= list->viewport()->width() || list->item(i)->toolTip() != list->itemText(i))
          cutOff << list->itemText(i);
        if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > list->viewport()->width()) elided = true;
      }
      EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
      d.pshOk();
    });
  });
  // Removable drives only; the first is preselected.
  EXPECT_EQ(getKopierziel(), "E");
  EXPECT_EQ(shown, QStringList({"E"}));
  // After a backup in this run: the last drive, from all drives when it is no removable one.
  setGlobal(Symbol("ISBACKUP"), true);
  IniFile(school.iniFile()).writeString("Sicherheitskopie", "Laufwerk", "F");
  EXPECT_EQ(getKopierziel(), "F");
  shown.sort();
  EXPECT_EQ(shown, QStringList({"C", "E", "F", "G"}));
  EXPECT_EQ(cutOff, QStringList());
  EXPECT_TRUE(elided);
  // A drive that is gone: all drives, none selected, so "Auswählen" gives nothing.
  IniFile(school.iniFile()).writeString("Sicherheitskopie", "Laufwerk", "Q");
  EXPECT_EQ(getKopierziel(), "");
  EXPECT_EQ(chosen, "");

  // Without removable drives the list holds all; without any drive there is no dialog.
  setGlobal(Symbol("ISBACKUP"), false);
  desk::setVolumeProvider([&school] {
    return std::vector<desk::Volume>{{'C', school.home(), "Home-Ordner", desk::DriveType::Fixed, "HOME"}};
  });
  EXPECT_EQ(getKopierziel(), "C");
  EXPECT_EQ(shown, QStringList({"C"}));
  desk::setVolumeProvider([] { return std::vector<desk::Volume>{}; });
  shown.clear();
  EXPECT_EQ(getKopierziel(), "");
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(ui.messages().back().caption, "Wichtiger Hinweis");
}

// ---- restore

TEST_F(Backup, RoundTripRestoresEveryTableRecordByRecord) {
  School school;
  WinShell shell;
  const auto atBackup = allTables(school.dataDir());
  ASSERT_GE(atBackup.size(), 10);
  ASSERT_TRUE(backupNow(shell));

  // Work after the backup: a booking changed, two deleted, one added; a table gone; the log-on
  // state of the shared settings changed.
  {
    db::DbServer bookings(school.dataDir() + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
    ASSERT_TRUE(bookings.used());
    bookings.goTop();
    ASSERT_TRUE(bookings.rLock());
    EXPECT_TRUE(bookings.fieldPut(u"LEISTUNG", QString("GEAENDERT")));
    bookings.skip();
    ASSERT_TRUE(bookings.rLock());
    EXPECT_TRUE(bookings.deleteRecord());
    bookings.skip(5);
    ASSERT_TRUE(bookings.rLock());
    EXPECT_TRUE(bookings.deleteRecord());
    ASSERT_TRUE(bookings.append());
    EXPECT_TRUE(bookings.fieldPut(u"LEISTUNG", QString("NEU")));
    bookings.unlock();
  }
  ASSERT_TRUE(QFile::remove(school.dataDir() + "INV_ART.DBF"));
  // QX2 runs meanwhile: its byte of the log-on lock file is held (an OFD lock of another open
  // description, as another process holds it), so its mark is no dead one.
  const int qx2 =
      ::open(QFile::encodeName(school.dataDir() + ".qxuser.ini.logon").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(qx2, 0);
  ASSERT_EQ(db::locks::set(qx2, db::locks::Kind::Read, 2, 1), db::locks::Result::Ok);
  IniFile(school.dataDir() + "QXuser.INI").writeString("Benutzer", "QX2", "ANgemeldet");
  IniFile(school.dataDir() + "QXuser.INI").writeString("Netzbetrieb", "Netz", "1");
  IniFile(school.dataDir() + "QXuser.INI").writeString("Inventar", "NummerLaenge", "7");
  ASSERT_NE(allTables(school.dataDir()), atBackup);

  ui.clear();
  ui.answer(MsgAnswer::Yes);  // "Wollen Sie die gewählte Sicherung tatsächlich einlesen"
  // The check and the reorganisation as the menu runs them, each with its own "in order" box.
  gui::commands().add("FILECHECK", [this](gui::ShellWindow&) {
    ran << "FILECHECK";
    fileCheck(true);
  });
  gui::commands().add("REORGANISATION", [this](gui::ShellWindow&) {
    ran << "REORGANISATION";
    reorganisation(1);
  });
  {
    const gui::DialogRunnerGuard runner(chooseSlot("E", 7));
    ASSERT_TRUE(restoreZip(shell)) << texts(ui).join("|").toStdString();
  }
  EXPECT_EQ(ui.messages()[0].caption, "Abfrage");
  EXPECT_EQ(ui.messages()[0].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(ui.messages()[0].defaultButton, MsgAnswer::Cancel);
  // One box tells the outcome, not three in a row.
  EXPECT_EQ(texts(ui).mid(1), QStringList{"Sicherheitskopie wurde eingelesen."});
  EXPECT_EQ(ran, QStringList({"FILECHECK", "REORGANISATION"}));

  // The reorganisation packs: records marked deleted at the backup are gone, the rest are equal.
  const auto live = [](QMap<QString, QList<QByteArray>> tables) {
    for (auto& records : tables) records.removeIf([](const QByteArray& r) { return r.startsWith('*'); });
    return tables;
  };
  const auto restored = live(allTables(school.dataDir()));
  const auto expected = live(atBackup);
  ASSERT_EQ(restored.keys(), atBackup.keys());
  for (const QString& table : atBackup.keys()) {
    SCOPED_TRACE(table.toStdString());
    ASSERT_EQ(restored[table].size(), expected[table].size());
    for (int r = 0; r < expected[table].size(); ++r)
      ASSERT_EQ(restored[table][r].toHex().toStdString(), expected[table][r].toHex().toStdString())
          << "record " << r + 1;
  }
  // Who is logged on now stays; the rest of the shared settings comes from the backup.
  const IniFile shared(school.dataDir() + "QXuser.INI");
  EXPECT_EQ(shared.getString("Benutzer", "QX2"), "ANgemeldet");
  EXPECT_EQ(shared.getString("Netzbetrieb", "Netz"), "1");
  EXPECT_EQ(shared.getString("Inventar", "NummerLaenge"), "5");
  // The state before the restore is kept; no staging folder is left behind.
  EXPECT_TRUE(QFile::exists(school.dataDir() + "Vor_Einlesen/ETAT2.DBF"));
  for (const QString& name : QDir(school.dataDir()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
  EXPECT_TRUE(QFile::exists(school.dataDir() + "Update/version.inf"));
  ::close(qx2);
}

// A workstation that logs on while a restore replaces QXuser.INI waits for it: its mark is
// written after the swap, into the new file, never into the one that goes.
TEST_F(Backup, ALogOnDuringTheRestoreIsNotLost) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  const QString archive = school.slot() + "Daten/VUZire_Daten.zip";
  const QString live = school.dataDir() + "QXuser.INI";
  const int timeout = PrivateProfile::lockTimeout();
  PrivateProfile::setLockTimeout(100);
  bool loggedOnMeanwhile = false;
  RestoreHooks hooks;
  hooks.beforeSwap = [&](const QString&) {
    if (!loggedOnMeanwhile) loggedOnMeanwhile = PrivateProfile(live).writeString("Benutzer", "QX2", "ANgemeldet");
    return true;
  };
  const RestoreOutcome out = restoreArchive(archive, school.dataDir(), QString(), hooks);
  PrivateProfile::setLockTimeout(timeout);
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_FALSE(loggedOnMeanwhile);
  EXPECT_TRUE(!loggedOnMeanwhile || IniFile(live).getString("Benutzer", "QX2") == "ANgemeldet");
}

TEST_F(Backup, ARestoreThatFailsLeavesTheLiveDataByteForByte) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  const QString archive = school.slot() + "Daten/VUZire_Daten.zip";
  const auto live = test::folderBytes(school.dataDir());

  // A swap that fails at the fourth file is undone.
  int swapped = 0;
  RestoreHooks hooks;
  hooks.beforeSwap = [&swapped](const QString&) { return ++swapped < 4; };
  const RestoreOutcome halfWay = restoreArchive(archive, school.dataDir(), QString(), hooks);
  EXPECT_FALSE(halfWay.ok);
  EXPECT_EQ(swapped, 4);
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());

  // An entry with a bad checksum is found before anything changes.
  QByteArray bytes = test::readFile(archive);
  const int at = int(bytes.indexOf("ETAT2.DBF")) + 200;  // inside the entry's data
  bytes[at] = char(bytes[at] ^ 0x5a);
  const QString damaged = school.dir() + "damaged.zip";
  test::writeFile(damaged, bytes);
  const RestoreOutcome bad = restoreArchive(damaged, school.dataDir(), QString());
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());

  // Through the command: the message says what failed and that the data are unchanged.
  test::writeFile(archive, bytes);
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  const gui::DialogRunnerGuard runner(chooseSlot("E", 7));
  EXPECT_FALSE(restoreZip(shell));
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().caption, "Fehler");
  EXPECT_TRUE(ui.messages().back().text.endsWith("Die Daten sind unverändert."));
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
}

TEST_F(Backup, ARestoreOntoAFullDiskLeavesTheLiveDataByteForByte) {
  School school(false);
  test::SmallDisk disk(school.dataDir(), 2048);
  if (!disk.ok()) GTEST_SKIP() << "tmpfs cannot be mounted here";
  QDir().mkpath(school.reportDir());
  QDir().mkpath(school.dataDir() + "Update");
  school.fillData(school.dataDir());
  WinShell shell;
  ASSERT_TRUE(backupNow(shell)) << texts(ui).join("|").toStdString();
  const auto live = test::folderBytes(school.dataDir());
  const RestoreOutcome out = restoreArchive(school.slot() + "Daten/VUZire_Daten.zip", school.dataDir(), QString());
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.error.contains("kann nicht geschrieben werden")) << out.error.toStdString();
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
  EXPECT_EQ(QDir(school.dataDir()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"Report", "Update"}));
}

TEST_F(Backup, RestoreIsRefusedWhileOthersWorkOrWindowsAreOpen) {
  School school;
  WinShell shell;
  IniFile(school.dataDir() + "QXuser.INI").writeString("Benutzer", "UserZahl", "2");
  EXPECT_FALSE(restoreZip(shell));
  EXPECT_EQ(texts(ui),
            QStringList({"Es sind noch andere Anwender aktiv.\r\nEinlesen einer Sicherung im Moment nicht möglich!"}));

  IniFile(school.dataDir() + "QXuser.INI").writeString("Benutzer", "UserZahl", "1");
  ui.clear();
  shell.mdiArea()->addSubWindow(new QWidget)->show();
  EXPECT_FALSE(restoreZip(shell));
  EXPECT_EQ(texts(ui), QStringList({"Bei geöffneten Fenstern ist das Einlesen einer Sicherung nicht möglich. Bitte "
                                    "schließen Sie zuerst alle Fenster."}));
  qDeleteAll(shell.mdiArea()->subWindowList());

  // A table held open elsewhere stops the restore before anything is unpacked.
  ASSERT_TRUE(backupNow(shell));
  const auto live = test::folderBytes(school.dataDir());
  db::DbServer other(school.dataDir() + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(other.used());
  const RestoreOutcome out = restoreArchive(school.slot() + "Daten/VUZire_Daten.zip", school.dataDir(), QString());
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.error.startsWith("Datenbanken sind im Moment geöffnet!"));
  EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
}

TEST_F(Backup, EncryptedArchivesAskForThePasswordWhenTheSettingDoesNotOpenThem) {
  if (!zip::encryptionAvailable()) GTEST_SKIP() << "libzip without encryption";
  School school;
  IniFile(school.dataDir() + "QXuser.INI").writeString("Sicherheitskopie", "Kennwort", "Geheim7");
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  EXPECT_TRUE(zip::archiveEncrypted(school.slot() + "Daten/VUZire_Daten.zip"));
  EXPECT_TRUE(zip::archiveEncrypted(school.slot() + "Report/VUZire_Report.zip"));

  // Another machine without the setting: asked, a wrong answer asks again.
  IniFile(school.dataDir() + "QXuser.INI").writeString("Sicherheitskopie", "Kennwort", "");
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  ui.answerPassword(QString("falsch"));
  ui.answerPassword(QString("Geheim7"));
  {
    const gui::DialogRunnerGuard runner(chooseSlot("E", 7));
    EXPECT_TRUE(restoreZip(shell)) << texts(ui).join("|").toStdString();
  }
  int asked = 0;
  for (const UiRequest& r : ui.requests()) asked += r.kind == UiRequest::Kind::Password;
  EXPECT_EQ(asked, 2);
  // The restored shared settings carry the school's password again.
  EXPECT_EQ(IniFile(school.dataDir() + "QXuser.INI").getString("Sicherheitskopie", "Kennwort"), "Geheim7");

  // Cancelling the question restores nothing.
  IniFile(school.dataDir() + "QXuser.INI").writeString("Sicherheitskopie", "Kennwort", "");
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  const gui::DialogRunnerGuard runner(chooseSlot("E", 7));
  EXPECT_FALSE(restoreZip(shell));
  EXPECT_EQ(texts(ui).last(), "Es wird nichts eingelesen.");
}

TEST_F(Backup, OwnFolderRestoresTheArchiveItChecked) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  // A copy of the data archive in a folder of another name: that very file is restored.
  const QString own = school.dir() + "Kopie/";
  QDir().mkpath(own);
  QFile::copy(school.slot() + "Daten/VUZire_Daten.zip", own + "VUZire_Daten.zip");
  QFile::remove(school.slot() + "Daten/VUZire_Daten.zip");
  QFile::remove(school.dataDir() + "JAHR.DBF");

  struct Case {
    QString folder;
    bool restored;
    QString last;
  };
  const Case cases[] = {
      {"//server/share/", false,
       "Ausgewählter Pfad:\r\n//server/share/\r\nNetzwerkpfade werden nicht unterstützt!\r\nDer Vorgang wird "
       "abgebrochen!"},
      {school.slot(), false, "Im gewählten Ordner liegt keine Sicherheitskopie von VU-ZIRE (VUZire_Daten.zip)."},
      {own, true, "Sicherheitskopie wurde eingelesen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    ui.clear();
    ui.answerFiles({c.folder});
    const gui::DialogRunnerGuard runner(chooseSlot("E", 8));
    EXPECT_EQ(restoreZip(shell), c.restored);
    EXPECT_EQ(texts(ui).last(), c.last);
  }
  EXPECT_TRUE(QFile::exists(school.dataDir() + "JAHR.DBF"));
}

// A table that is a link is backed up with its target's bytes; the restore puts a plain file in
// its place and keeps the link with the old files, and the closing box says so for each.
TEST_F(Backup, ARestoreOverALinkedTableNamesItAndWhereTheLinkWent) {
  School school;
  WinShell shell;
  const QString elsewhere = school.dir() + "Anderswo/";
  QDir().mkpath(elsewhere);
  for (const QString name : {"ETAT2.DBF", "INV_RAUM.DBF"}) {
    ASSERT_TRUE(QFile::rename(school.dataDir() + name, elsewhere + name));
    ASSERT_TRUE(QFile::link(elsewhere + name, school.dataDir() + name));
  }
  const QByteArray target = test::readFile(elsewhere + "ETAT2.DBF");
  ASSERT_TRUE(backupNow(shell));

  ui.clear();
  ui.answer(MsgAnswer::Yes);
  {
    const gui::DialogRunnerGuard runner(chooseSlot("E", 7));
    ASSERT_TRUE(restoreZip(shell)) << texts(ui).join("|").toStdString();
  }
  const QString kept = school.dataDir() + "Vor_Einlesen/";
  const QString box = texts(ui).at(1);
  EXPECT_TRUE(box.startsWith("Sicherheitskopie wurde eingelesen.\r\n")) << box.toStdString();
  for (const QString name : {"ETAT2.DBF", "INV_RAUM.DBF"}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(box.contains(QString("Die Datei %1 war ein Link auf %2; sie ist jetzt eine eigene Datei im "
                                     "Datenverzeichnis, der Link liegt in %3.")
                                 .arg(name, elsewhere + name, kept + name)))
        << box.toStdString();
    EXPECT_FALSE(QFileInfo(school.dataDir() + name).isSymLink());
    EXPECT_TRUE(QFileInfo(school.dataDir() + name).isFile());
    EXPECT_EQ(QFileInfo(kept + name).symLinkTarget(), elsewhere + name);
  }
  // Only the linked tables are named; the link's target is left as it was.
  EXPECT_EQ(box.count("war ein Link"), 2);
  EXPECT_EQ(test::readFile(elsewhere + "ETAT2.DBF"), target);
}

TEST_F(Backup, RestoreDialogShowsTheSlotsOfTheChosenDrive) {
  School school;
  QDir().mkpath(school.slot("Montag"));
  test::writeFile(school.slot("Montag") + "__BACKUP.QXKE", "13.12.202614:05:09E4.1.006");
  IniFile(school.iniFile()).writeString("Sicherheitskopie", "Datum", "13.12.2026");
  IniFile(school.iniFile()).writeString("Sicherheitskopie", "Laufwerk", "E");

  DlgRestore d;
  EXPECT_EQ(d.control(u"TXTDATUM")->text(), "13.12.2026");
  EXPECT_EQ(d.control(u"TXTLAUFWERK")->text(), "STICK");
  // It opens on the drive of the last backup, with its slots listed.
  EXPECT_EQ(d.laufwerk(), "E");
  EXPECT_EQ(d.control(u"TXTTAG1")->text(), "13.12.2026  /  14:05:09");
  EXPECT_EQ(d.control(u"TXTTAG2")->text(), "--  /  --");
  EXPECT_TRUE(d.control(u"RBDMONTAG")->asWidget()->isEnabled());
  EXPECT_FALSE(d.control(u"RBDDIENSTAG")->asWidget()->isEnabled());
  auto* combo = d.control<gui::ComboBox>(u"CMBDRIVES");
  auto select = [&](const char* letter) {
    for (int i = 0; i < combo->itemCount(); ++i)
      if (combo->itemValue(i).toString() == QLatin1String(letter)) combo->selectItem(i);
    gui::ControlEvent e;
    e.control = combo;
    d.listBoxSelect(e);
  };
  // The closed box shows the beginning of the chosen drive's text (its name, not the end of its
  // folder), and the last backup's drive is not cut.
  d.show();
  QApplication::processEvents();
  ASSERT_NE(combo->lineEdit(), nullptr);
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
  select("C");
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
  auto* last = static_cast<QLabel*>(d.control(u"TXTLAUFWERK")->asWidget());
  for (const char* shown : {"Home-Ordner", "SICHERUNG"})
    EXPECT_LE(last->fontMetrics().horizontalAdvance(QString::fromLatin1(shown)), last->contentsRect().width()) << shown;
  select("E");
  d.hide();

  // "Weiter" without a day, then without a drive.
  d.pshOk();
  combo->selectItem(-1);
  d.pshOk();
  EXPECT_EQ(texts(ui), QStringList({"Es wurde kein Tag zum Einlesen gewählt.", "Bitte ein Laufwerk auswählen!"}));

  // A pressed weekday stays when the drive is chosen (again) and has the slot; it goes when the
  // drive lacks it.
  d.control<gui::RadioButton>(u"RBDMONTAG")->setChecked(true);
  select("E");
  EXPECT_EQ(d.tag(), "1");
  select("C");
  EXPECT_EQ(d.tag(), "");
  EXPECT_EQ(d.control(u"TXTTAG1")->text(), "--  /  --");

  // No keeps the dialog open with its choice; Cancel ends it with 2.
  select("E");
  d.control<gui::RadioButton>(u"RBDMONTAG")->setChecked(true);
  ui.clear();
  ui.answer(MsgAnswer::No);
  d.pshOk();
  EXPECT_EQ(d.result(), 0);
  EXPECT_EQ(d.tag(), "1");
  // The question names the backup, says what happens to the data now in use, and is a question.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Question);
  EXPECT_EQ(ui.messages()[0].defaultButton, MsgAnswer::Cancel);
  EXPECT_EQ(ui.messages()[0].text,
            "Wollen Sie die gewählte Sicherung tatsächlich einlesen?\r\n\r\nMontag:  13.12.2026  /  14:05:09\r\n\r\n"
            "Die jetzigen Daten werden dabei durch die Daten der Sicherung ersetzt.");
  ui.answer(MsgAnswer::Cancel);
  d.pshOk();
  EXPECT_EQ(d.result(), 2);
}

TEST_F(Backup, CommandsAreOnTheMenuAndTheBackupRunsWithTheMenuOff) {
  School school;
  registerBackupCommands(gui::commands());
  WinShell shell;
  MenShell* menu = shell.installMenu();
  for (int id : {25453, 25454}) EXPECT_TRUE(menu->action(id)->isEnabled()) << id;
  bool offDuring = false;
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& dialog) {
    offDuring = !menu->action(25453)->isEnabled();
    return chooseTarget(dialog);
  });
  shell.runCommand(u"BACKUP");
  EXPECT_TRUE(offDuring);
  EXPECT_TRUE(menu->action(25453)->isEnabled());
  EXPECT_TRUE(getGlobal(Symbol("ISBACKUP")).toLogic());
  EXPECT_TRUE(QFile::exists(school.slot() + "__BACKUP.QXKE"));
  for (const char* name : {"BACKUP", "BACKUP_ZIP", "RESTORE", "RESTORE_ZIP"})
    gui::commands().remove(QString::fromLatin1(name));
}

// ---- whole records while another process books

TEST(SwapChild, Restore) {
  const QString dir = qEnvironmentVariable("VZ_SWAP_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs as the child of ARestoreCutOffAtAnyStepIsFinishedOrUndoneAtTheNextStart";
  test::stopAtTheStepOfTheEnvironment();
  const RestoreOutcome out = restoreArchive(qEnvironmentVariable("VZ_SWAP_ARCHIVE"), dir, QString());
  EXPECT_TRUE(out.ok) << out.error.toStdString();  // reached only when the child goes on
}

TEST_F(Backup, ARestoreCutOffAtAnyStepIsFinishedOrUndoneAtTheNextStart) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  const QString archive = school.slot() + "Daten/VUZire_Daten.zip";
  // Work after the backup: a booking changed, a table gone.
  {
    db::DbServer bookings(school.dataDir() + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
    ASSERT_TRUE(bookings.used());
    bookings.goTop();
    ASSERT_TRUE(bookings.rLock());
    ASSERT_TRUE(bookings.fieldPut(u"LEISTUNG", QString("GEAENDERT")));
    bookings.unlock();
  }
  ASSERT_TRUE(QFile::remove(school.dataDir() + "INV_ART.DBF"));
  const QByteArray changed = test::tableRecords(school.dataDir() + "ETAT2.DBF").first();
  test::killAtEveryStep(
      school.dataDir(), [&] { return restoreArchive(archive, school.dataDir(), QString()).ok; }, "SwapChild.Restore",
      {{"VZ_SWAP_DIR", school.dataDir()}, {"VZ_SWAP_ARCHIVE", archive}},
      [&](bool restored) {
        EXPECT_EQ(test::tableRecords(school.dataDir() + "ETAT2.DBF").first() == changed, !restored);
        EXPECT_EQ(QFile::exists(school.dataDir() + "INV_ART.DBF"), restored);
      });
}

// A restore stopped inside its swap (a child) and a year switch beside it: the switch is refused
// while the restore holds the tables, and the data end as the restore leaves them.
TEST_F(Backup, ARestoreBesideAYearSwitchEndsInOneConsistentSet) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  const QString archive = school.slot() + "Daten/VUZire_Daten.zip";
  QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());
  backedUp.remove("QXuser.INI");  // the restore keeps the live log-on sections
  ASSERT_TRUE(QFile::remove(school.dataDir() + "INV_ART.DBF"));
  const QString go = school.dir() + "weiter";
  auto child = test::startChildTest(
      "SwapChild.Restore",
      {{"VZ_SWAP_DIR", school.dataDir()}, {"VZ_SWAP_ARCHIVE", archive}, {"VZ_SWAP_STEP", "1"}, {"VZ_SWAP_RESUME", go}});
  ASSERT_TRUE(test::waitForOutput(*child, "stopped"));
  QString why;
  EXPECT_FALSE(jahre::jahrWechseln(school.dataDir(), "2025", "2024", &why));
  EXPECT_FALSE(why.isEmpty());
  test::writeFile(go, "");
  ASSERT_TRUE(child->waitForFinished(120000));
  EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();

  EXPECT_FALSE(recoverSwap(school.dataDir()).found);
  QMap<QString, QByteArray> now = test::liveFiles(school.dataDir());
  now.remove("QXuser.INI");
  EXPECT_EQ(now, backedUp);
  EXPECT_EQ(jahre::inaktiveJahre(school.dataDir()), QStringList({"2024"}));
  EXPECT_EQ(test::hiddenEntries(school.dataDir()), QStringList());
}

// A restore whose undo cannot put a table back keeps the staging and the safety folder, and the
// box names the folder that holds the old table; the next start puts it back.
TEST_F(Backup, AFailedUndoKeepsItsFilesAndSaysWhere) {
  School school;
  const QString data = school.dataDir();
  const QByteArray etat3 = test::readFile(data + "ETAT3.DBF");
  RestoreHooks hooks;
  hooks.beforeSwap = [&](const QString& name) {
    if (name != "ETAT2.DBF") return true;
    // ETAT3.DBF was placed; a folder takes its name, so the old table cannot return.
    EXPECT_TRUE(QFile::remove(data + "ETAT3.DBF"));
    EXPECT_TRUE(QDir().mkdir(data + "ETAT3.DBF"));
    return false;
  };
  const RestoreOutcome out = restoreThroughStaging(
      data,
      [&](const QString& staging, QStringList& names, QString&) {
        // Tables that open: a restore admits nothing else.
        EXPECT_TRUE(QFile::copy(data + "ETAT3.DBF", staging + "ETAT3.DBF"));
        EXPECT_TRUE(QFile::copy(data + "ETAT2.DBF", staging + "ETAT2.DBF"));
        names = {"ETAT3.DBF", "ETAT2.DBF"};
        return true;
      },
      hooks);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.left, QStringList({"ETAT3.DBF"}));
  EXPECT_TRUE(out.error.contains(out.keptIn)) << out.error.toStdString();
  EXPECT_EQ(out.unchangedLine(), QString());
  ASSERT_TRUE(QFileInfo(out.keptIn).isDir()) << out.keptIn.toStdString();
  EXPECT_EQ(test::readFile(out.keptIn + "/ETAT3.DBF"), etat3);

  ASSERT_TRUE(QDir().rmdir(data + "ETAT3.DBF"));
  const SwapRecovery r = recoverSwap(data);
  EXPECT_TRUE(r.ok) << r.text.toStdString();
  EXPECT_EQ(test::readFile(data + "ETAT3.DBF"), etat3);
  EXPECT_FALSE(QFile::exists(data + "zweite.txt"));
  EXPECT_EQ(test::hiddenEntries(data), QStringList());
}

TEST(BackupChild, AppendsBookings) {
  const QString dir = qEnvironmentVariable("VZ_APPEND_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs as the second process of WholeRecordsWhileAnotherProcessBooks";
  db::DbServer bookings(dir + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(bookings.used());
  std::printf("ready\n");
  std::fflush(stdout);
  for (int n = 1; n <= 150; ++n) {
    while (!bookings.append()) QThread::usleep(200);
    EXPECT_TRUE(bookings.fieldPut(u"KONTO", QString("APPEND")));
    EXPECT_TRUE(bookings.fieldPut(u"LEISTUNG", QString("BUCHUNG %1").arg(n, 5, 10, QChar('0'))));
    EXPECT_TRUE(bookings.fieldPut(u"BETRAG", double(n)));
    bookings.unlock();
    QThread::usleep(300);
  }
  std::printf("done\n");
  std::fflush(stdout);
}

TEST(BackupSnapshot, WholeRecordsWhileAnotherProcessBooks) {
  School school;
  const QString data = school.dataDir();
  const auto original = test::tableRecords(data + "ETAT2.DBF");
  auto child = test::startChildTest("BackupChild.AppendsBookings", {{"VZ_APPEND_DIR", data}});
  ASSERT_TRUE(test::waitForOutput(*child, "ready"));
  // At least 20 snapshots, and on until one holds bookings of the child: on a busy machine the
  // child may not have booked yet when the first ones are taken (once it is done, every one does).
  int snapshots = 0, grown = 0;
  const QDeadlineTimer deadline(300000);
  while ((snapshots < 20 || grown == 0) && !deadline.hasExpired()) {
    QTemporaryDir copy;
    const TableSnapshot s = snapshotFolder(data, copy.path());
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    ++snapshots;
    const QByteArray file = test::readFile(copy.path() + "/ETAT2.DBF");
    const test::DbfHeader h = test::dbfHeader(file);
    ASSERT_GE(file.size(), h.headerLength + qint64(h.recordCount) * h.recordLength);
    const auto records = test::tableRecords(copy.path() + "/ETAT2.DBF");
    ASSERT_GE(records.size(), original.size());
    for (int r = 0; r < original.size(); ++r) ASSERT_EQ(records[r], original[r]);
    for (int r = int(original.size()); r < records.size(); ++r) {
      // KONTO at 1, LEISTUNG at 1 + 27 + 16, BETRAG at 64: every added booking is complete.
      const QByteArray rec = records[r];
      const int n = r - int(original.size()) + 1;
      ASSERT_EQ(rec.mid(1, 6), "APPEND") << "record " << r + 1;
      ASSERT_EQ(rec.mid(44, 13), QString("BUCHUNG %1").arg(n, 5, 10, QChar('0')).toLatin1()) << "record " << r + 1;
      ASSERT_EQ(rec.mid(64, 10).trimmed().toDouble(), double(n)) << "record " << r + 1;
    }
    if (records.size() > original.size()) ++grown;
    // The copied index holds a key for every copied record.
    db::DbServer copied(copy.path() + "/ETAT2.DBF", db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(copied.used());
    EXPECT_EQ(copied.orderInfo(db::OrderInfoKind::KeyCount, Value(1.0)).toNumber(), double(h.recordCount));
    QThread::msleep(5);
  }
  child->waitForFinished(300000);
  EXPECT_GT(grown, 0);
}

TEST(BackupHelp, BothDialogsHaveTheirPage) {
  gui::HelpDisplay::setHelpDirectory(VZ_SOURCE_DIR "/help");
  const gui::HelpDisplay help("vuzire.chm");
  for (const char* topic : {"Sicherheitskopie", "Einlesen"}) {
    const QUrl page = help.resolve(topic);
    EXPECT_TRUE(page.toLocalFile().endsWith(QString(topic).toLower() + ".html")) << page.toString().toStdString();
    EXPECT_TRUE(test::readFile(VZ_SOURCE_DIR "/help/index.html").contains(QString(topic).toLower().toUtf8() + ".html"));
  }
  gui::HelpDisplay::setHelpDirectory({});
}

TEST_F(Backup, TheLastLogOffOffersTheBackupWhichRunsWithoutAMenu) {
  School school;
  IniFile(school.iniFile()).writeString("Setup", "Backup", "1");
  WinShell* shell = createMainWindow();
  shell->installMenu();
  ASSERT_NE(shell->menu(), nullptr);
  gui::Menu* menuDuring = shell->menu();
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& dialog) {
    menuDuring = shell->menu();
    return chooseTarget(dialog);
  });
  ui.answer(MsgAnswer::Yes);  // "Programm wirklich beenden?"
  ui.answer(MsgAnswer::Yes);  // "Wollen Sie eine Sicherheitskopie anlegen?"
  shell->close();
  EXPECT_EQ(texts(ui).value(1), "Wollen Sie eine Sicherheitskopie anlegen?\r\nTipp: empfehlenswert!");
  EXPECT_EQ(menuDuring, nullptr);
  EXPECT_EQ(shell->menu(), nullptr);
  EXPECT_TRUE(QFile::exists(school.slot() + "Daten/VUZire_Daten.zip"));
  EXPECT_EQ(school.setting("Laufwerk"), "E");
  delete shell;
  for (const char* name : {"BACKUP", "BACKUP_ZIP", "RESTORE", "RESTORE_ZIP", "LOGAUS", "ABMELDUNG", "NEUPASSWORT"})
    gui::commands().remove(QString::fromLatin1(name));
}

// What comes out of a backup archive must be the program's own and must open: a table that is
// no table (right CRC, 11 bytes) or an index that is no index refuses the restore with its
// reason before the live data change; entries of other names ("Vor_Einlesen", a user's note)
// stay out, so the safety copy keeps its folder.
TEST_F(Backup, ARestoreTakesOnlyTheProgramsOwnFilesAndOnlyTablesThatOpen) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell));
  const QString archive = school.slot() + "Daten/VUZire_Daten.zip";
  const QString unpacked = school.dir() + "unpacked/";
  ASSERT_TRUE(zip::folderUnzip(archive, unpacked, QString()).ok());
  const QMap<QString, QByteArray> original = test::folderBytes(unpacked);
  const auto live = test::folderBytes(school.dataDir());
  auto archiveWith = [&](const QMap<QString, QByteArray>& files) {
    QDir(unpacked).removeRecursively();
    QDir().mkpath(unpacked);
    for (auto it = files.begin(); it != files.end(); ++it) test::writeFile(unpacked + it.key(), it.value());
    const QString made = school.dir() + "changed.zip";
    QFile::remove(made);
    EXPECT_TRUE(zip::folderZip(unpacked, made, QString()).ok());
    return made;
  };
  const struct {
    const char* file;
    QByteArray bytes;
    const char* reason;
  } broken[] = {
      {"ETAT1.DBF", "kein Tisch!", "Die Tabelle ETAT1.DBF der Sicherheitskopie ist nicht lesbar: "},
      {"ETAT2.CDX", QByteArray(1024, '\x7f'), "Der Index ETAT2.CDX der Sicherheitskopie ist nicht lesbar: "},
  };
  for (const auto& b : broken) {
    SCOPED_TRACE(b.file);
    QMap<QString, QByteArray> files = original;
    ASSERT_TRUE(files.contains(b.file));
    files[b.file] = b.bytes;
    const RestoreOutcome out = restoreArchive(archiveWith(files), school.dataDir(), QString());
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.startsWith(QString::fromUtf8(b.reason))) << out.error.toStdString();
    EXPECT_EQ(test::changedFiles(test::folderBytes(school.dataDir()), live), QStringList());
    EXPECT_FALSE(QFileInfo::exists(school.dataDir() + "Vor_Einlesen"));
  }

  QMap<QString, QByteArray> files = original;
  files["Vor_Einlesen"] = "ein Name, der den Ordner verdrängen will";
  files["notiz.txt"] = "fremd";
  const QString withOthers = archiveWith(files);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const RestoreOutcome out = restoreArchive(withOthers, school.dataDir(), QString());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_TRUE(QFileInfo(school.dataDir() + "Vor_Einlesen").isDir());
    EXPECT_TRUE(QFile::exists(school.dataDir() + "Vor_Einlesen/ETAT2.DBF"));
    EXPECT_FALSE(QFile::exists(school.dataDir() + "notiz.txt"));
  }

  // Another program's files zipped along, one of them hidden and one damaged: neither is read,
  // neither stops the restore.
  test::ZipBuilder foreign;
  for (auto it = original.begin(); it != original.end(); ++it) foreign.add(it.key().toUtf8(), it.value());
  foreign.add(".directory", "[Dolphin]\nViewMode=1\n").add("Urlaub.mp4", QByteArray(1 << 20, 'v'));
  QByteArray bytes = foreign.build();
  const qsizetype movie = bytes.lastIndexOf(QByteArray(1 << 19, 'v'));
  ASSERT_GT(movie, 0);
  bytes[movie + 100] = 'X';
  test::writeFile(school.dir() + "fremd.zip", bytes);
  ASSERT_FALSE(zip::testArchive(school.dir() + "fremd.zip", QString()).ok());
  const RestoreOutcome out = restoreArchive(school.dir() + "fremd.zip", school.dataDir(), QString());
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_FALSE(QFile::exists(school.dataDir() + ".directory"));
  EXPECT_FALSE(QFile::exists(school.dataDir() + "Urlaub.mp4"));
}

// Each school keeps its weekday slots: school 001 in the place every version knows, another
// school in a folder of its own. A slot names its school; one written before that counts as
// school 001's. Another school's slot is read in only after a question that names both schools.
TEST_F(Backup, EachSchoolKeepsItsOwnSlotsAndARestoreAsksForAnotherSchools) {
  School school;
  WinShell shell;
  ASSERT_TRUE(backupNow(shell)) << texts(ui).join("|").toStdString();
  const QString slot1 = school.slot();
  EXPECT_EQ(test::readFile(slot1 + "__SCHULE.QXKE"), "001");
  EXPECT_EQ(slotSchool(slot1), "001");
  const QByteArray archive1 = test::readFile(slot1 + "Daten/VUZire_Daten.zip");

  // School 002 on the same computer, data of its own, the same drive and weekday.
  const QString settings2 = school.dir() + "002/";
  const QString data2 = settings2 + "Daten/";
  QDir().mkpath(data2 + "Report");
  for (const char* name : {"ETAT1.DBF", "ETAT1.CDX", "JAHR.DBF", "JAHR.CDX"})
    QFile::copy(school.dataDir() + name, data2 + name);
  QFile::copy(school.iniFile(), settings2 + "VUZIRE.ini");  // the last backup went to E
  test::storeText("CINIPFAD", settings2);
  test::storeText("CDATPFAD", data2);
  test::storeText("CREPPFAD", data2 + "Report/");
  ASSERT_TRUE(backupNow(shell)) << texts(ui).join("|").toStdString();
  const QString slot2 = school.stick() + "QX-Backups/VU-Zire/Schule002/Sonntag.QXKE/";
  EXPECT_EQ(slotFolder(school.stick(), 7), slot2);
  EXPECT_EQ(test::readFile(slot2 + "__SCHULE.QXKE"), "002");
  EXPECT_EQ(test::readFile(slot2 + "__BACKUP.QXKE"), "13.12.202614:05:09E4.1.006");
  EXPECT_EQ(test::readFile(slot1 + "Daten/VUZire_Daten.zip"), archive1);

  // Still school 002: school 001's slot, written before slots named their school, as an own folder.
  QFile::remove(slot1 + "__SCHULE.QXKE");
  EXPECT_EQ(slotSchool(slot1), "001");
  EXPECT_EQ(slotSchool(school.dir()), "");
  for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    ui.clear();
    ui.answerFiles({slot1 + "Daten"});
    ui.answer(answer);
    const gui::DialogRunnerGuard runner(chooseSlot("E", 8));
    EXPECT_EQ(restoreZip(shell), answer == MsgAnswer::Yes);
    ASSERT_FALSE(ui.messages().empty());
    const MessageRequest question = ui.messages()[0];
    EXPECT_EQ(question.text,
              "Die gewählte Sicherheitskopie gehört zur Schule 001.\r\nVU-ZIRE läuft jetzt für die Schule 002.\r\n\r\n"
              "Sollen die Daten der Schule 001 trotzdem eingelesen werden? Die jetzigen Daten der Schule 002 werden "
              "dabei ersetzt.");
    EXPECT_EQ(question.defaultButton, MsgAnswer::No);
    EXPECT_EQ(QFile::exists(data2 + "INVENTAR.DBF"), answer == MsgAnswer::Yes) << texts(ui).join("|").toStdString();
  }

  // School 001 reads its old slot without a question beyond the usual one.
  test::storeText("CINIPFAD", school.dir());
  test::storeText("CDATPFAD", school.dataDir());
  test::storeText("CREPPFAD", school.reportDir());
  QFile::remove(school.dataDir() + "JAHR.DBF");
  ui.clear();
  ui.answer(MsgAnswer::Yes);
  const gui::DialogRunnerGuard runner(chooseSlot("E", 7));
  EXPECT_TRUE(restoreZip(shell)) << texts(ui).join("|").toStdString();
  EXPECT_TRUE(QFile::exists(school.dataDir() + "JAHR.DBF"));
  for (const QString& text : texts(ui)) EXPECT_FALSE(text.contains("Schule")) << text.toStdString();
}

// The one list of the school's data names every table the program checks and opens.
TEST(BackupFiles, EveryCheckedTableIsSchoolData) {
  for (const CheckedTable& t : checkedTables()) {
    EXPECT_TRUE(isSchoolTableFile(t.name)) << t.name.toStdString();
    EXPECT_TRUE(isSchoolDataFile(QFileInfo(t.name).completeBaseName() + ".cdx")) << t.name.toStdString();
  }
}
