#pragma once

// A USB stick's file system, mounted for a test: an image in a temporary folder, through FUSE.
#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <ostream>
#include <string>

#include "support/testsupport.h"

namespace vz::test {

// A stick's file system and its FUSE driver, as measured here (the whole table in
// support/fsfaults.h). FAT and exFAT both refuse hard links and renameat2's RENAME_NOREPLACE, and
// find a name in any spelling. fusefat 0.1a mounts the image itself; it appends a write meant for
// an offset on a handle that has written, and refuses a write that begins at the end of a file
// shorter than a cluster (EPERM). exfat-fuse 1.3.0 run by root wants a block device (a loop device
// over the image) and writes in place.
struct StickFs {
  const char* name;
  const char* mkfs;
  QStringList mkfsArgs;  // before the image
  int imageMiB;          // a sparse image
  const char* driver;
  bool needsBlockDevice;
  bool mayAppendAtOffsets;  // fusefat appends a write meant for an offset on a handle that wrote
  const char* packages;
};
inline void PrintTo(const StickFs& fs, std::ostream* os) { *os << fs.name; }
// FAT as mkfs makes it for a small stick.
inline const StickFs kFatStick{"FAT", "mkfs.vfat", {}, 64, "fusefat", false, true, "dosfstools and fusefat"};
// FAT32 with 4 KiB clusters, as on a real stick, so that a small file's end lies inside its cluster.
inline const StickFs kFat32Stick{"FAT32",
                                 "mkfs.fat",
                                 {QStringLiteral("-F"), QStringLiteral("32")},
                                 300,
                                 "fusefat",
                                 false,
                                 true,
                                 "dosfstools and fusefat"};
inline const StickFs kExFatStick{
    "exFAT", "mkfs.exfat", {}, 64, "mount.exfat-fuse", true, false, "exfatprogs and exfat-fuse"};

// The stick mounted at a folder while the object lives (`dir` is made if missing and must be
// empty: the drivers mount on an empty folder only). Where it cannot be (no root, no /dev/fuse,
// the tools missing), ok() is false and why() says what is missing, for a GTEST_SKIP.
class StickMount {
 public:
  StickMount(const StickFs& fs, const QString& image, const QString& dir) : m_dir(dir) {
    const QString mkfs = tool(fs.mkfs), driver = tool(fs.driver), losetup = tool("losetup");
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
      m_why = std::string("needs root and /dev/fuse to mount the ") + fs.name + " stick through FUSE";
      return;
    }
    if (mkfs.isEmpty() || driver.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty()) {
      m_why = std::string("needs ") + fs.mkfs + ", " + fs.driver + " and fusermount (" + fs.packages +
              ", tools/packages.txt)";
      return;
    }
    if (fs.needsBlockDevice && (losetup.isEmpty() || !QFileInfo::exists(QStringLiteral("/dev/loop-control")))) {
      m_why = std::string("needs losetup and loop devices for ") + fs.driver;
      return;
    }
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(fs.imageMiB) * 1024 * 1024)) {
      m_why = "cannot make the image";
      return;
    }
    file.close();
    QDir().mkpath(dir);
    if (!runProgram(mkfs, fs.mkfsArgs + QStringList{image}).ok) {
      m_why = std::string(fs.mkfs) + " failed";
      return;
    }
    QString device = image;
    if (fs.needsBlockDevice) {
      const ProgramRun loop = runProgram(losetup, {QStringLiteral("-f"), QStringLiteral("--show"), image});
      m_loop = QString::fromLocal8Bit(loop.output).trimmed();
      if (!loop.ok || m_loop.isEmpty()) {
        m_why = "losetup failed";
        return;
      }
      device = m_loop;
    }
    QStringList args{device, dir};
    if (!fs.needsBlockDevice) args = QStringList{QStringLiteral("-o"), QStringLiteral("rw+")} + args;
    // The driver goes on in the background and prints as it works: its output goes nowhere, not
    // into a pipe that closes when the starting process ends (that would end the driver).
    QProcess mount;
    mount.setStandardOutputFile(QProcess::nullDevice());
    mount.setStandardErrorFile(QProcess::nullDevice());
    mount.start(driver, args);
    const bool started =
        mount.waitForFinished(60000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    m_mounted = started && onFuse();
    if (started && !m_mounted)
      static_cast<void>(runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), dir}));
    if (!m_mounted) m_why = std::string(fs.driver) + " failed to mount the image";
  }
  ~StickMount() {
    // A file still open keeps the mount busy: then it goes once that closes, and the loop device
    // (detached while busy) with it.
    if (m_mounted && !runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_dir}).ok)
      static_cast<void>(runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_dir}));
    if (!m_loop.isEmpty()) static_cast<void>(runProgram(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop}));
  }
  StickMount(const StickMount&) = delete;
  StickMount& operator=(const StickMount&) = delete;

  bool ok() const { return m_mounted; }
  // Whether the folder is still the stick (a FUSE mount).
  bool mounted() const { return m_mounted && onFuse(); }
  const std::string& why() const { return m_why; }

 private:
  static QString tool(const char* name) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return found.isEmpty() ? QStandardPaths::findExecutable(QString::fromLatin1(name), {"/usr/sbin", "/sbin"}) : found;
  }
  bool onFuse() const {
    struct statfs fs {};
    return ::statfs(QFile::encodeName(m_dir).constData(), &fs) == 0 && fs.f_type == 0x65735546;
  }

  QString m_dir;
  QString m_loop;
  bool m_mounted = false;
  std::string m_why;
};

}  // namespace vz::test
