#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <iostream>
#include <memory>
#include <string>

#include "../backuptest.h"
#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "backup/restore.h"
#include "budget/budgetyears.h"
#include "core/fileswap.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "shell/winshell.h"
#include "support/fsfaults.h"
#include "support/schoolstart.h"
#include "support/stickmount.h"
#include "support/swapkill.h"

using namespace vz;

// The shares and sticks of support/fsfaults.h: an SMB server that refuses a flush through a handle
// opened for reading and a write into a range another open of the file locks, a file system that
// says a rename worked and lost the file.
using namespace vz::test::faults;
using test::StickFs;
using test::StickMount;

namespace {

// Whether a write at an offset lands there on a handle that has written already. The FUSE FAT
// driver here appends such writes instead, so no table can be changed in place on it; the exFAT
// one writes in place.
bool writesInPlace(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir + "probe");
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  char back = 0;
  const bool ok = fd >= 0 && ::pwrite(fd, "aaaa", 4, 0) == 4 && ::pwrite(fd, "b", 1, 0) == 1 &&
                  ::pread(fd, &back, 1, 0) == 1 && back == 'b';
  if (fd >= 0) ::close(fd);
  ::unlink(path.constData());
  return ok;
}

// A backup onto the school's stick; the data archive.
QString backUp(const test::School& school) {
  WinShell shell;
  const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgKopierziel&>(dialog);
    return test::runModal(d, [&d] { d.pshOk(); });
  });
  EXPECT_TRUE(backupZip(shell));
  return school.slot() + "Daten/VUZire_Daten.zip";
}

// The data folder of the school before it moved onto a stick.
QString localFolder(const test::School& school) { return school.dir() + "lokal/"; }

// The school's data folder moved onto a stick of that kind, mounted in its place; a skip where
// no stick can be mounted here.
void moveOntoStick(const test::School& school, const StickFs& fs, std::unique_ptr<StickMount>& stick) {
  const QString local = localFolder(school);
  ASSERT_TRUE(QDir().rename(school.dataDir(), local));
  stick = std::make_unique<StickMount>(fs, school.dir() + "stick.img", school.dataDir());
  if (!stick->ok()) GTEST_SKIP() << stick->why();
  for (const QString& name : QDir(local).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QFile::copy(local + name, school.dataDir() + name)) << name.toStdString();
}

// The old files a restore puts into "Vor_Einlesen": those of the data folder `before` it that the
// backup holds too.
QMap<QString, QByteArray> replacedBy(const QMap<QString, QByteArray>& before,
                                     const QMap<QString, QByteArray>& backedUp) {
  QMap<QString, QByteArray> replaced;
  for (const QString& name : before.keys())
    if (backedUp.contains(name)) replaced.insert(name, before[name]);
  return replaced;
}

// A school, its boxes scripted, and a backup onto its stick: the archive and the files it holds.
struct BackedUpSchool {
  test::School school;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  QString archive = backUp(school);
  QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());
};

}  // namespace

// A small school keeps its data on a USB stick (FAT or exFAT: no hard links, no rename that
// refuses to replace), and a school's share may refuse a flush through a read-only handle: a
// restore and a year switch work there, and leave nothing of the program's behind.
class Fat : public testing::TestWithParam<StickFs> {};

TEST_P(Fat, ARestoreAndAYearSwitchWorkOnAStick) {
  const StickFs& fs = GetParam();
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "a flush refused through a read-only handle, mandatory byte locks" : fs.name);
    BackedUpSchool s;

    // The data folder moves onto the stick.
    std::unique_ptr<StickMount> stick;
    ASSERT_NO_FATAL_FAILURE(moveOntoStick(s.school, fs, stick));
    if (IsSkipped()) return;
    ASSERT_TRUE(QFile::remove(s.school.dataDir() + "INV_ART.DBF"));

    fileSystem() = refused ? smbShare() : FileSystem{};
    const QMap<QString, QByteArray> before = test::liveFiles(s.school.dataDir());
    const RestoreOutcome restored = restoreArchive(s.archive, s.school.dataDir(), QString());
    EXPECT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_FALSE(restored.keptIncomplete) << restored.note.toStdString();
    // Every old file the restore replaced is kept (the FAT driver's folder rename loses them).
    EXPECT_EQ(test::liveFiles(s.school.dataDir() + "Vor_Einlesen/"), replacedBy(before, s.backedUp));
    QMap<QString, QByteArray> now = test::liveFiles(s.school.dataDir()), expected = s.backedUp;
    now.remove("QXuser.INI");  // the restore keeps the live log-on sections
    expected.remove("QXuser.INI");
    EXPECT_EQ(now.keys(), expected.keys());
    EXPECT_TRUE(now == expected);

    // The year switch builds its tables and indexes in place, which needs a driver that writes
    // where it is told to: only the FAT one here does not.
    const bool inPlace = writesInPlace(s.school.dataDir());
    EXPECT_TRUE(inPlace || fs.mayAppendAtOffsets);
    if (inPlace || !fs.mayAppendAtOffsets) {
      QString why;
      EXPECT_TRUE(jahre::jahrWechseln(s.school.dataDir(), "2025", "2024", &why)) << why.toStdString();
      EXPECT_EQ(getRechnungsJahr(), "2024");
    } else {
      std::cerr << "[   NOTE   ] the FUSE FAT driver appends writes meant for an offset: no year switch there\n";
    }
    fileSystem() = {};

    EXPECT_FALSE(recoverSwap(s.school.dataDir()).found);
    EXPECT_EQ(test::hiddenEntries(s.school.dataDir()), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Sticks, Fat, testing::Values(test::kFatStick, test::kExFatStick),
                         [](const testing::TestParamInfo<StickFs>& info) { return std::string(info.param.name); });

// A FAT32 stick with clusters of 4 KiB (as sticks have), whose FUSE driver refuses a write that
// begins at the end of a file shorter than a cluster: the restore's old files reach Vor_Einlesen,
// its box has no word of a folder that could not be made, and nothing hidden stays.
TEST(FatStick, TheRestoresOldFilesReachTheKeptCopy) {
  BackedUpSchool s;
  std::unique_ptr<StickMount> stick;
  ASSERT_NO_FATAL_FAILURE(moveOntoStick(s.school, test::kFat32Stick, stick));
  if (IsSkipped()) return;
  test::writeFile(s.school.dataDir() + "ETAT1.DBF", test::readFile(localFolder(s.school) + "ETAT1.DBF") + "geändert");
  const QMap<QString, QByteArray> before = test::liveFiles(s.school.dataDir());

  const RestoreOutcome restored = restoreArchive(s.archive, s.school.dataDir(), QString());
  ASSERT_TRUE(restored.ok) << restored.error.toStdString();
  EXPECT_TRUE(restored.note.isEmpty()) << restored.note.toStdString();
  EXPECT_TRUE(restored.keptIn.isEmpty()) << restored.keptIn.toStdString();
  EXPECT_EQ(test::liveFiles(s.school.dataDir() + "Vor_Einlesen/"), replacedBy(before, s.backedUp));
  EXPECT_EQ(test::readFile(s.school.dataDir() + "ETAT1.DBF"), s.backedUp["ETAT1.DBF"]);
  EXPECT_FALSE(recoverSwap(s.school.dataDir()).found);
  EXPECT_EQ(test::hiddenEntries(s.school.dataDir()), QStringList());
  EXPECT_TRUE(stick->mounted());
}

// Anyone may write into the shared data folder: links there under the names of the program's
// folders point at another user's files. A start (its tidying) and a restore (its removal of an
// older "Vor_Einlesen") remove such a link as a link and leave the files behind it alone.
TEST(SharedFolder, LinksOutOfTheDataFolderSurviveAStartAndARestore) {
  BackedUpSchool s;
  const QString outside = s.school.dir() + "fremd/", data = s.school.dataDir();
  QMap<QString, QByteArray> victims;
  for (const char* name : {"~Jahreswechsel", ".einlesen-x", ".swap-jahr-AAAAAA", "Vor_Einlesen"}) {
    QDir().mkpath(outside + name);
    const QString file = QString(name) + "/Arbeit.txt";
    victims.insert(file, QByteArray("fremde Arbeit in ") + name);
    test::writeFile(outside + file, victims[file]);
    ASSERT_TRUE(QFile::link(outside + name, data + name));
  }
  victims.insert("Sperre.txt", "fremde Sperre");
  test::writeFile(outside + "Sperre.txt", victims["Sperre.txt"]);
  ASSERT_TRUE(QFile::link(outside + "Sperre.txt", data + ".swap-jahr-AAAAAA.lck"));
  const auto outsideFiles = [&] {
    QMap<QString, QByteArray> now;
    for (const QString& name : victims.keys()) now.insert(name, test::readFile(outside + name));
    return now;
  };

  EXPECT_FALSE(recoverSwap(data).found);  // the start's check, before the log-on
  EXPECT_EQ(outsideFiles(), victims);
  fileSystem().mandatoryLocks = true;  // and the share enforces byte locks
  const RestoreOutcome restored = restoreArchive(s.archive, data, QString());
  EXPECT_TRUE(restored.ok) << restored.error.toStdString();
  EXPECT_EQ(outsideFiles(), victims);
  EXPECT_FALSE(QFileInfo(data + "Vor_Einlesen").isSymLink());
  EXPECT_TRUE(QFile::exists(data + "Vor_Einlesen/ETAT2.DBF"));
  EXPECT_EQ(test::hiddenEntries(data), QStringList());

  // A year switch on a share that refuses a flush through a read-only handle.
  fileSystem().readOnlyFlush = false;
  QString why;
  EXPECT_TRUE(jahre::jahrWechseln(data, "2025", "2024", &why)) << why.toStdString();
  fileSystem() = {};
  EXPECT_EQ(getRechnungsJahr(), "2024");
  EXPECT_EQ(outsideFiles(), victims);
  EXPECT_EQ(test::hiddenEntries(data), QStringList());
}

// The restore command's box says plain success only when the old data are kept whole: an old
// table lost on its way into "Vor_Einlesen" is named, and the box is no plain information.
TEST(SharedFolder, TheRestoreBoxSaysWhenTheKeptCopyIsIncomplete) {
  BackedUpSchool s;
  gui::commands().add("FILECHECK", [](gui::ShellWindow&) {});
  gui::commands().add("REORGANISATION", [](gui::ShellWindow&) {});
  WinShell shell;
  s.ui.clear();
  s.ui.answer(MsgAnswer::Yes);  // "Wollen Sie die gewählte Sicherung tatsächlich einlesen"
  fileSystem().loseRenameTo = "/Vor_Einlesen/ETAT2.DBF";
  bool restored = false;
  {
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgRestore&>(dialog);
      return test::runModal(d, [&d] { test::restoreFrom(d, "E", QStringLiteral("RBDSONNTAG")); });
    });
    restored = restoreZip(shell);
  }
  fileSystem() = {};
  gui::commands().remove("FILECHECK");
  gui::commands().remove("REORGANISATION");
  ASSERT_TRUE(restored);
  ASSERT_FALSE(s.ui.messages().empty());
  const MessageRequest box = s.ui.messages().back();  // a copy: messages() hands out a temporary list
  EXPECT_TRUE(box.text.startsWith("Sicherheitskopie wurde eingelesen.")) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("unvollständig")) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("ETAT2.DBF")) << box.text.toStdString();
  EXPECT_NE(box.icon, MsgIcon::Information);
  EXPECT_TRUE(QFile::exists(s.school.dataDir() + "Vor_Einlesen/ETAT1.DBF"));
  EXPECT_FALSE(QFile::exists(s.school.dataDir() + "Vor_Einlesen/ETAT2.DBF"));
  EXPECT_EQ(test::liveFiles(s.school.dataDir()).keys(), s.backedUp.keys());
  EXPECT_EQ(test::hiddenEntries(s.school.dataDir()), QStringList());
}

// A backup onto a share that refuses a flush through a read-only handle: the archive is flushed
// through a writing one, the backup says it worked, and a restore from it brings back every table
// as it was backed up.
TEST(SharedFolder, ABackupToAShareThatRefusesReadOnlyFlushesReadsBack) {
  test::School school;
  ScriptedUiService ui;
  const UiServiceGuard guard(&ui);
  const QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());
  fileSystem().readOnlyFlush = false;
  const QString archive = backUp(school);
  for (const MessageRequest& m : ui.messages())
    EXPECT_FALSE(m.text.contains("kann nicht geschrieben werden")) << m.text.toStdString();
  ASSERT_TRUE(QFileInfo(archive).isFile());

  test::writeFile(school.dataDir() + "ETAT2.DBF", "kaputt");
  const RestoreOutcome restored = restoreArchive(archive, school.dataDir(), QString());
  fileSystem() = {};
  EXPECT_TRUE(restored.ok) << restored.error.toStdString();
  QMap<QString, QByteArray> now = test::liveFiles(school.dataDir()), expected = backedUp;
  now.remove("QXuser.INI");  // the restore keeps the live log-on sections
  expected.remove("QXuser.INI");
  EXPECT_TRUE(now == expected) << test::changedFiles(now, expected).join(' ').toStdString();
  EXPECT_EQ(test::hiddenEntries(school.dataDir()), QStringList());
}
