/*
 * Forces file and folder data to the disk with fsync and reports failure through false plus errno.
 * The helpers retry interrupted calls and close the program's own handles without clobbering the
 * errno of a failed flush. A read-only file handle is reopened for writing where /proc allows it.
 * A refused folder flush counts as done on the network and FUSE file systems listed below.
 */
#include "platform/base/filesync.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>

namespace vz {
namespace {

bool fsyncFd(int fd) {
  // A signal that interrupts fsync (EINTR) is not a failure, so the flush is tried again.
  while (::fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Closes a handle of our own without losing the errno a failed step left.
bool closeKeepingErrno(int fd, bool ok) {
  const int err = errno;
  const bool closed = ::close(fd) == 0;
  // When ok is true and close fails, errno is left as close set it.
  if (!ok) errno = err;
  return ok && closed;
}

// File systems on which a folder flush refused with EINVAL or EACCES is their normal answer.
bool foldersFlushThemselves(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  // Only the low 32 bits are compared, so a magic number that arrives sign-extended in the wider
  // f_type still matches.
  switch (static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL) {
    case 0x65735546UL:  // FUSE
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x517BUL:      // SMB
      return true;
    default:
      return false;
  }
}

}  // namespace

bool flushFile(int fd) {
  const int mode = ::fcntl(fd, F_GETFL);
  if (mode < 0) return false;
  if ((mode & O_ACCMODE) == O_RDONLY) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int writer = ::open(self.constData(), O_WRONLY | O_CLOEXEC);
    // If the reopen fails, the flush goes through the read-only handle as before.
    if (writer >= 0) return closeKeepingErrno(writer, fsyncFd(writer));
  }
  return fsyncFd(fd);
}

bool flushFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  int fd = ::open(native.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  // Only a refusal to write falls back to reading. A missing file or a link at the name fails at
  // once.
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  return closeKeepingErrno(fd, fsyncFd(fd));
}

bool flushFolder(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsyncFd(fd);
  if (!ok && (errno == EINVAL || errno == EACCES)) {
    // fstatfs may overwrite errno, so the fsync's reason is put back after it.
    const int err = errno;
    ok = foldersFlushThemselves(fd);
    errno = err;
  }
  return closeKeepingErrno(fd, ok);
}

}  // namespace vz
