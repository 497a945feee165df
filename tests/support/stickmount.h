#pragma once

// A USB stick's file system, mounted for a test: an image in a temporary folder, through FUSE.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <ostream>
#include <string>

#include "support/testsupport.h"

namespace vz::test {

// A stick's file system: FAT and exFAT both refuse hard links and renameat2's RENAME_NOREPLACE, and
// find a name in any spelling (the table in support/fsfaults.h). Their FUSE drivers: fusefat mounts
// the image itself, exfat-fuse run by root wants a block device (a loop device over the image).
struct StickFs {
  const char* name;
  const char* mkfs;
  const char* driver;
  bool needsBlockDevice;
  bool mayAppendAtOffsets;  // fusefat appends a write meant for an offset on a handle that wrote
  const char* packages;
};
inline void PrintTo(const StickFs& fs, std::ostream* os) { *os << fs.name; }
inline const StickFs kFatStick{"FAT", "mkfs.vfat", "fusefat", false, true, "dosfstools and fusefat"};
inline const StickFs kExFatStick{"exFAT", "mkfs.exfat", "mount.exfat-fuse", true, false, "exfatprogs and exfat-fuse"};

// The stick mounted at a folder while the object lives; why() says what is missing where it
// cannot be.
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
    if (!runProgram(mkfs, {image}).ok) {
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
    m_mounted = runProgram(driver, args).ok;
    if (!m_mounted) m_why = std::string(fs.driver) + " failed";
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
  const std::string& why() const { return m_why; }

 private:
  QString m_dir;
  QString m_loop;
  bool m_mounted = false;
  std::string m_why;
};

}  // namespace vz::test
