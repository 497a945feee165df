#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <iostream>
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
#include "support/fatstick.h"
#include "support/swapkill.h"

using namespace vz;

// An SMB server refuses a flush through a handle opened for reading, and a write into a range
// that another open of the file locks (a Windows server, Samba without Unix extensions; the Linux
// client checks it too). A file system may say a rename worked and lose the file. This test
// program only.
namespace {
bool& readOnlyFlushRefused() {
  static bool refused = false;
  return refused;
}
bool& mandatoryLocks() {
  static bool on = false;
  return on;
}
std::string& loseRenameTo() {
  static std::string end;
  return end;
}

// Whether a write through fd into [offset, offset + count) falls into a lock another open of the
// file holds (F_OFD_GETLK leaves out fd's own); offset < 0: at the end (O_APPEND).
bool lockedByAnother(int fd, size_t count, off_t offset) {
  if (!mandatoryLocks() || count == 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset < 0 ? st.st_size : offset;
  fl.l_len = off_t(count);
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}
}  // namespace

extern "C" {
int fsync(int fd) {
  static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  if (readOnlyFlushRefused() && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EACCES;
    return -1;
  }
  return next(fd);
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pwrite"));
  if (lockedByAnother(fd, count, offset)) {
    errno = EACCES;
    return -1;
  }
  return next(fd, buffer, count, offset);
}
ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
  if (mandatoryLocks()) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && lockedByAnother(fd, count, (::fcntl(fd, F_GETFL) & O_APPEND) ? -1 : at)) {
      errno = EACCES;
      return -1;
    }
  }
  return next(fd, buffer, count);
}
int rename(const char* from, const char* to) noexcept {
  static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
  const std::string target(to), &lose = loseRenameTo();
  if (!lose.empty() && target.size() >= lose.size() &&
      target.compare(target.size() - lose.size(), lose.size(), lose) == 0)
    return ::unlink(from);
  return next(from, to);
}
// Such a share is an SMB mount (where a folder flush refused counts as done).
int fstatfs(int fd, struct statfs* out) noexcept {
  static const auto next = reinterpret_cast<int (*)(int, struct statfs*)>(::dlsym(RTLD_NEXT, "fstatfs"));
  const int rc = next(fd, out);
  if (rc == 0 && readOnlyFlushRefused()) out->f_type = 0xFF534D42;
  return rc;
}
}

namespace {

// A stick's file system: FAT and exFAT both refuse hard links. Their FUSE drivers: fusefat mounts
// the image itself, exfat-fuse run by root wants a block device (a loop device over the image).
struct StickFs {
  const char* name;
  const char* mkfs;
  const char* driver;
  bool needsBlockDevice;
  bool mayAppendAtOffsets;  // a known driver fault: see writesInPlace()
  const char* packages;
};
void PrintTo(const StickFs& fs, std::ostream* os) { *os << fs.name; }
const StickFs kFat{"FAT", "mkfs.vfat", "fusefat", false, true, "dosfstools and fusefat"};
const StickFs kExFat{"exFAT", "mkfs.exfat", "mount.exfat-fuse", true, false, "exfatprogs and exfat-fuse"};

// A stick's file system (an image in a temporary folder, through FUSE) mounted at a folder while
// the object lives; why() says what is missing where it cannot be.
class StickMount {
 public:
  StickMount(const StickFs& fs, const QString& image, const QString& dir) : m_dir(dir) {
    const QString mkfs = QStandardPaths::findExecutable(QString::fromLatin1(fs.mkfs));
    const QString driver = QStandardPaths::findExecutable(QString::fromLatin1(fs.driver));
    const QString losetup = QStandardPaths::findExecutable(QStringLiteral("losetup"));
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
      m_why = "needs root and /dev/fuse to mount the stick";
      return;
    }
    if (mkfs.isEmpty() || driver.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty()) {
      m_why = std::string("needs ") + fs.mkfs + " and " + fs.driver + " (" + fs.packages + ", tools/packages.txt)";
      return;
    }
    if (fs.needsBlockDevice && (losetup.isEmpty() || !QFileInfo::exists(QStringLiteral("/dev/loop-control")))) {
      m_why = std::string("needs losetup and loop devices for ") + fs.driver;
      return;
    }
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(64 * 1024 * 1024)) {
      m_why = "cannot make the image";
      return;
    }
    file.close();
    QDir().mkpath(dir);
    if (!test::runProgram(mkfs, {image}).ok) {
      m_why = std::string(fs.mkfs) + " failed";
      return;
    }
    QString device = image;
    if (fs.needsBlockDevice) {
      const test::ProgramRun loop = test::runProgram(losetup, {QStringLiteral("-f"), QStringLiteral("--show"), image});
      m_loop = QString::fromLocal8Bit(loop.output).trimmed();
      if (!loop.ok || m_loop.isEmpty()) {
        m_why = "losetup failed";
        return;
      }
      device = m_loop;
    }
    QStringList args{device, dir};
    if (!fs.needsBlockDevice) args = QStringList{QStringLiteral("-o"), QStringLiteral("rw+")} + args;
    m_mounted = test::runProgram(driver, args).ok;
    if (!m_mounted) m_why = std::string(fs.driver) + " failed";
  }
  ~StickMount() {
    // A file still open keeps the mount busy: then it goes once that closes, and the loop device
    // (detached while busy) with it.
    if (m_mounted && !test::runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_dir}).ok)
      static_cast<void>(
          test::runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_dir}));
    if (!m_loop.isEmpty())
      static_cast<void>(test::runProgram(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop}));
  }
  StickMount(const StickMount&) = delete;
  StickMount& operator=(const StickMount&) = delete;

  bool ok() const { return m_mounted; }
  const std::string& why() const { return m_why; }

 private:
  QString m_dir;
  QString m_loop;
  bool m_mounted = false;
  std::string m_why;
};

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

}  // namespace

// A small school keeps its data on a USB stick (FAT or exFAT: no hard links, no rename that
// refuses to replace), and a school's share may refuse a flush through a read-only handle: a
// restore and a year switch work there, and leave nothing of the program's behind.
class Fat : public testing::TestWithParam<StickFs> {};

TEST_P(Fat, ARestoreAndAYearSwitchWorkOnAStick) {
  const StickFs& fs = GetParam();
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "a flush refused through a read-only handle, mandatory byte locks" : fs.name);
    test::School school;
    ScriptedUiService ui;
    const UiServiceGuard guard(&ui);
    const QString archive = backUp(school);
    const QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());

    // The data folder moves onto the stick.
    const QString local = school.dir() + "lokal/";
    ASSERT_TRUE(QDir().rename(school.dataDir(), local));
    const StickMount stick(fs, school.dir() + "stick.img", school.dataDir());
    if (!stick.ok()) GTEST_SKIP() << stick.why();
    for (const QString& name : QDir(local).entryList(QDir::Files | QDir::Hidden))
      ASSERT_TRUE(QFile::copy(local + name, school.dataDir() + name)) << name.toStdString();
    ASSERT_TRUE(QFile::remove(school.dataDir() + "INV_ART.DBF"));

    readOnlyFlushRefused() = mandatoryLocks() = refused;
    const QMap<QString, QByteArray> before = test::liveFiles(school.dataDir());
    const RestoreOutcome restored = restoreArchive(archive, school.dataDir(), QString());
    EXPECT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_FALSE(restored.keptIncomplete) << restored.note.toStdString();
    // Every old file the restore replaced is kept (the FAT driver's folder rename loses them).
    QMap<QString, QByteArray> replaced;
    for (const QString& name : before.keys())
      if (backedUp.contains(name)) replaced.insert(name, before[name]);
    EXPECT_EQ(test::liveFiles(school.dataDir() + "Vor_Einlesen/"), replaced);
    QMap<QString, QByteArray> now = test::liveFiles(school.dataDir()), expected = backedUp;
    now.remove("QXuser.INI");  // the restore keeps the live log-on sections
    expected.remove("QXuser.INI");
    EXPECT_EQ(now.keys(), expected.keys());
    EXPECT_TRUE(now == expected);

    // The year switch builds its tables and indexes in place, which needs a driver that writes
    // where it is told to: only the FAT one here does not.
    const bool inPlace = writesInPlace(school.dataDir());
    EXPECT_TRUE(inPlace || fs.mayAppendAtOffsets);
    if (inPlace || !fs.mayAppendAtOffsets) {
      QString why;
      EXPECT_TRUE(jahre::jahrWechseln(school.dataDir(), "2025", "2024", &why)) << why.toStdString();
      EXPECT_EQ(getRechnungsJahr(), "2024");
    } else {
      std::cerr << "[   NOTE   ] the FUSE FAT driver appends writes meant for an offset: no year switch there\n";
    }
    readOnlyFlushRefused() = mandatoryLocks() = false;

    EXPECT_FALSE(recoverSwap(school.dataDir()).found);
    EXPECT_EQ(test::hiddenEntries(school.dataDir()), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Sticks, Fat, testing::Values(kFat, kExFat),
                         [](const testing::TestParamInfo<StickFs>& info) { return std::string(info.param.name); });

// A FAT32 stick with clusters of 4 KiB (as sticks have), whose FUSE driver refuses a write that
// begins at the end of a file shorter than a cluster: the restore's old files reach Vor_Einlesen,
// its box has no word of a folder that could not be made, and nothing hidden stays.
TEST(FatStick, TheRestoresOldFilesReachTheKeptCopy) {
  test::School school;
  ScriptedUiService ui;
  const UiServiceGuard guard(&ui);
  const QString archive = backUp(school);
  const QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());
  const QString local = school.dir() + "lokal/";
  ASSERT_TRUE(QDir().rename(school.dataDir(), local));
  const test::FatStick stick(school.dir() + "stick.img", school.dataDir());
  if (!stick.ok()) GTEST_SKIP() << stick.why();
  for (const QString& name : QDir(local).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QFile::copy(local + name, school.dataDir() + name)) << name.toStdString();
  test::writeFile(school.dataDir() + "ETAT1.DBF", test::readFile(local + "ETAT1.DBF") + "geändert");
  const QMap<QString, QByteArray> before = test::liveFiles(school.dataDir());

  const RestoreOutcome restored = restoreArchive(archive, school.dataDir(), QString());
  ASSERT_TRUE(restored.ok) << restored.error.toStdString();
  EXPECT_TRUE(restored.note.isEmpty()) << restored.note.toStdString();
  EXPECT_TRUE(restored.keptIn.isEmpty()) << restored.keptIn.toStdString();
  QMap<QString, QByteArray> replaced;
  for (const QString& name : before.keys())
    if (backedUp.contains(name)) replaced.insert(name, before[name]);
  EXPECT_EQ(test::liveFiles(school.dataDir() + "Vor_Einlesen/"), replaced);
  EXPECT_EQ(test::readFile(school.dataDir() + "ETAT1.DBF"), backedUp["ETAT1.DBF"]);
  EXPECT_FALSE(recoverSwap(school.dataDir()).found);
  EXPECT_EQ(test::hiddenEntries(school.dataDir()), QStringList());
  EXPECT_TRUE(stick.mounted());
}

// Anyone may write into the shared data folder: links there under the names of the program's
// folders point at another user's files. A start (its tidying) and a restore (its removal of an
// older "Vor_Einlesen") remove such a link as a link and leave the files behind it alone.
TEST(SharedFolder, LinksOutOfTheDataFolderSurviveAStartAndARestore) {
  test::School school;
  ScriptedUiService ui;
  const UiServiceGuard guard(&ui);
  const QString archive = backUp(school);
  const QString outside = school.dir() + "fremd/", data = school.dataDir();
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
  mandatoryLocks() = true;  // and the share enforces byte locks
  const RestoreOutcome restored = restoreArchive(archive, data, QString());
  EXPECT_TRUE(restored.ok) << restored.error.toStdString();
  EXPECT_EQ(outsideFiles(), victims);
  EXPECT_FALSE(QFileInfo(data + "Vor_Einlesen").isSymLink());
  EXPECT_TRUE(QFile::exists(data + "Vor_Einlesen/ETAT2.DBF"));
  EXPECT_EQ(test::hiddenEntries(data), QStringList());

  // A year switch on a share that refuses a flush through a read-only handle.
  readOnlyFlushRefused() = true;
  QString why;
  EXPECT_TRUE(jahre::jahrWechseln(data, "2025", "2024", &why)) << why.toStdString();
  readOnlyFlushRefused() = mandatoryLocks() = false;
  EXPECT_EQ(getRechnungsJahr(), "2024");
  EXPECT_EQ(outsideFiles(), victims);
  EXPECT_EQ(test::hiddenEntries(data), QStringList());
}

// The restore command's box says plain success only when the old data are kept whole: an old
// table lost on its way into "Vor_Einlesen" is named, and the box is no plain information.
TEST(SharedFolder, TheRestoreBoxSaysWhenTheKeptCopyIsIncomplete) {
  test::School school;
  ScriptedUiService ui;
  const UiServiceGuard guard(&ui);
  const QString archive = backUp(school);
  const QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());
  gui::commands().add("FILECHECK", [](gui::ShellWindow&) {});
  gui::commands().add("REORGANISATION", [](gui::ShellWindow&) {});
  WinShell shell;
  ui.clear();
  ui.answer(MsgAnswer::Yes);  // "Wollen Sie die gewählte Sicherung tatsächlich einlesen"
  loseRenameTo() = "/Vor_Einlesen/ETAT2.DBF";
  bool restored = false;
  {
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgRestore&>(dialog);
      return test::runModal(d, [&d] {
        auto* combo = d.control<gui::ComboBox>(u"CMBDRIVES");
        for (int i = 0; i < combo->itemCount(); ++i)
          if (combo->itemValue(i).toString() == QLatin1String("E")) combo->selectItem(i);
        gui::ControlEvent e;
        e.control = combo;
        d.listBoxSelect(e);
        d.control<gui::RadioButton>(u"RBDSONNTAG")->setChecked(true);
        d.pshOk();
      });
    });
    restored = restoreZip(shell);
  }
  loseRenameTo().clear();
  gui::commands().remove("FILECHECK");
  gui::commands().remove("REORGANISATION");
  ASSERT_TRUE(restored);
  ASSERT_FALSE(ui.messages().empty());
  const MessageRequest box = ui.messages().back();  // a copy: messages() hands out a temporary list
  EXPECT_TRUE(box.text.startsWith("Sicherheitskopie wurde eingelesen.")) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("unvollständig")) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("ETAT2.DBF")) << box.text.toStdString();
  EXPECT_NE(box.icon, MsgIcon::Information);
  EXPECT_TRUE(QFile::exists(school.dataDir() + "Vor_Einlesen/ETAT1.DBF"));
  EXPECT_FALSE(QFile::exists(school.dataDir() + "Vor_Einlesen/ETAT2.DBF"));
  EXPECT_EQ(test::liveFiles(school.dataDir()).keys(), backedUp.keys());
  EXPECT_EQ(test::hiddenEntries(school.dataDir()), QStringList());
}

// A backup onto a share that refuses a flush through a read-only handle: the archive is flushed
// through a writing one, the backup says it worked, and a restore from it brings back every table
// as it was backed up.
TEST(SharedFolder, ABackupToAShareThatRefusesReadOnlyFlushesReadsBack) {
  test::School school;
  ScriptedUiService ui;
  const UiServiceGuard guard(&ui);
  const QMap<QString, QByteArray> backedUp = test::liveFiles(school.dataDir());
  readOnlyFlushRefused() = true;
  const QString archive = backUp(school);
  for (const MessageRequest& m : ui.messages())
    EXPECT_FALSE(m.text.contains("kann nicht geschrieben werden")) << m.text.toStdString();
  ASSERT_TRUE(QFileInfo(archive).isFile());

  test::writeFile(school.dataDir() + "ETAT2.DBF", "kaputt");
  const RestoreOutcome restored = restoreArchive(archive, school.dataDir(), QString());
  readOnlyFlushRefused() = false;
  EXPECT_TRUE(restored.ok) << restored.error.toStdString();
  QMap<QString, QByteArray> now = test::liveFiles(school.dataDir()), expected = backedUp;
  now.remove("QXuser.INI");  // the restore keeps the live log-on sections
  expected.remove("QXuser.INI");
  EXPECT_TRUE(now == expected) << test::changedFiles(now, expected).join(' ').toStdString();
  EXPECT_EQ(test::hiddenEntries(school.dataDir()), QStringList());
}
