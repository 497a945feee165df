#pragma once

// A USB stick with FAT32 for tests: an image made with mkfs.fat, mounted through the FUSE FAT
// driver (fusefat) at a folder while the object lives. That driver refuses a write that begins
// at the end of a file shorter than a cluster (EPERM), has no hard links and no rename that
// refuses to replace.
// Where it cannot be mounted (no root, no /dev/fuse, the tools missing), ok() is false and why()
// says what is missing, for a GTEST_SKIP.

#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "support/testsupport.h"

namespace vz::test {

class FatStick {
 public:
  // `image` is made (300 MiB, sparse: FAT32 with 4 KiB clusters, as on a real stick, so that a
  // small file's end lies inside its cluster); `dir` is made if missing and must be empty (the
  // driver mounts on an empty folder only).
  FatStick(const QString& image, const QString& dir) : m_dir(dir) {
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
      m_why = "needs root and /dev/fuse to mount a FAT32 stick through FUSE";
      return;
    }
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin", "/usr/bin"});
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (mkfs.isEmpty() || driver.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty()) {
      m_why = "needs mkfs.fat, fusefat and fusermount (dosfstools and fusefat, tools/packages.txt)";
      return;
    }
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(300 * 1024 * 1024)) {
      m_why = "cannot make the image";
      return;
    }
    file.close();
    QDir().mkpath(dir);
    if (!runProgram(mkfs, {QStringLiteral("-F"), QStringLiteral("32"), image}).ok) {
      m_why = "mkfs.fat -F 32 failed";
      return;
    }
    // The driver goes on in the background and prints as it works: its output goes nowhere, not
    // into a pipe that closes when the starting process ends (that would end the driver).
    QProcess mount;
    mount.setStandardOutputFile(QProcess::nullDevice());
    mount.setStandardErrorFile(QProcess::nullDevice());
    mount.start(driver, {QStringLiteral("-o"), QStringLiteral("rw+"), image, dir});
    const bool started =
        mount.waitForFinished(60000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    struct statfs fs {};
    m_mounted = started && ::statfs(QFile::encodeName(dir).constData(), &fs) == 0 && fs.f_type == 0x65735546;
    if (started && !m_mounted)
      static_cast<void>(runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), dir}));
    if (!m_mounted) m_why = "fusefat failed to mount the image";
  }
  // Whether the folder is still the stick (a FUSE mount).
  bool mounted() const {
    struct statfs fs {};
    return m_mounted && ::statfs(QFile::encodeName(m_dir).constData(), &fs) == 0 && fs.f_type == 0x65735546;
  }

  ~FatStick() {
    // A file still open keeps the mount busy: then it goes once that closes.
    if (m_mounted && !runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_dir}).ok)
      static_cast<void>(runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_dir}));
  }
  FatStick(const FatStick&) = delete;
  FatStick& operator=(const FatStick&) = delete;

  bool ok() const { return m_mounted; }
  const std::string& why() const { return m_why; }

 private:
  QString m_dir;
  bool m_mounted = false;
  std::string m_why;
};

}  // namespace vz::test
