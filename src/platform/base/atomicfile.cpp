/*
 * Implements AtomicFile with POSIX calls. open creates a uniquely named temporary beside the
 * target, write loops until every byte is out, and commit (through finish) flushes, closes and
 * renames the temporary over the target, then syncs the directory. Every failure goes through
 * fail, which builds the German message and calls cancel, so the descriptor is closed and the
 * temporary unlinked; the destructor calls cancel as well. replace and adopt wrap this sequence
 * for a byte array and for a temporary that another writer has already built.
 */
#include "platform/base/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "platform/base/filesync.h"
#include "platform/base/syserror.h"
namespace vz {
namespace {

QString directoryOf(const QString& path) {
  const QString dir = QFileInfo(path).absolutePath();
  // A path with an empty directory part falls back to the current directory, so the temporary and
  // the sync still have a place.
  return dir.isEmpty() ? QStringLiteral(".") : dir;
}

}  // namespace

AtomicFile::AtomicFile(QString target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile() { cancel(); }

bool AtomicFile::fail(const QString& what, int err) {
  m_error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden (%2: %3). Die bisherige Datei bleibt erhalten.")
                .arg(QDir::toNativeSeparators(m_target), what, systemErrorText(err));
  cancel();
  return false;
}

void AtomicFile::cancel() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temp.isEmpty()) ::unlink(QFile::encodeName(m_temp).constData());
  m_temp.clear();
}

bool AtomicFile::open() {
  // Opening again first drops any temporary left from an earlier open.
  cancel();
  m_error.clear();
  const QString dir = directoryOf(m_target);
  const QString name = QFileInfo(m_target).fileName();
  // O_EXCL makes creation fail with EEXIST on a name clash, so up to 100 random names of the form
  // ".INV.DBF.3fa9c01e.tmp" are tried; any other error stops at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString temp =
        dir +
        QStringLiteral("/.%1.%2.tmp").arg(name).arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temp = temp;
      break;
    }
    if (errno != EEXIST) return fail(QStringLiteral("Anlegen der Zwischendatei"), errno);
  }
  // When all 100 names were taken, EEXIST is reported.
  if (m_fd < 0) return fail(QStringLiteral("Anlegen der Zwischendatei"), EEXIST);
  struct stat st {};
  // A replaced file keeps the old file's permission bits; when there is no target yet, the 0666
  // given to open (less the umask) stays.
  if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) ::fchmod(m_fd, st.st_mode & 07777);
  return true;
}

bool AtomicFile::write(const char* data, qsizetype size) {
  if (m_fd < 0) {
    if (m_error.isEmpty()) m_error = QStringLiteral("Die Datei %1 ist nicht zum Schreiben geöffnet.").arg(m_target);
    return false;
  }
  while (size > 0) {
    const ssize_t n = ::write(m_fd, data, size_t(size));
    // A write interrupted by a signal is retried, and a short write moves on and loops for the
    // rest.
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero bytes is reported as a full disk (ENOSPC).
    if (n <= 0) return fail(QStringLiteral("Schreiben"), n < 0 ? errno : ENOSPC);
    data += n;
    size -= n;
  }
  return true;
}

bool AtomicFile::finish() {
  if (!flushFile(m_fd)) return fail(QStringLiteral("Sichern auf den Datenträger"), errno);
  // m_fd is cleared before the close, so cancel, called from fail, does not close the descriptor a
  // second time but still unlinks the temporary.
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) return fail(QStringLiteral("Schließen"), errno);
  if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
    return fail(QStringLiteral("Umbenennen"), errno);
  // Once the rename is done, clearing m_temp keeps cancel and the destructor from unlinking the
  // file that now bears the target's name.
  m_temp.clear();
  syncDirectory(directoryOf(m_target));
  return true;
}

bool AtomicFile::commit() {
  if (m_fd < 0) {
    if (m_error.isEmpty()) m_error = QStringLiteral("Die Datei %1 ist nicht zum Schreiben geöffnet.").arg(m_target);
    return false;
  }
  return finish();
}

bool AtomicFile::replace(const QString& target, const QByteArray& bytes, QString* error) {
  AtomicFile out(target);
  // Evaluation stops at the first step that fails; that step's fail has already removed the
  // temporary.
  const bool ok = out.open() && out.write(bytes) && out.commit();
  if (!ok && error) *error = out.errorString();
  return ok;
}

bool AtomicFile::adopt(const QString& temporary, const QString& target, QString* error) {
  AtomicFile out(target);
  // The temporary is taken over as this object's own file, so a failed open or finish unlinks it.
  out.m_temp = temporary;
  out.m_fd = ::open(QFile::encodeName(temporary).constData(), O_RDWR | O_CLOEXEC);
  if (out.m_fd < 0) {
    // errno is saved before fail runs, because building the message and unlinking could change it.
    const int err = errno;
    out.fail(QStringLiteral("Öffnen der Zwischendatei"), err);
  } else if (out.finish()) {
    return true;
  }
  if (error) *error = out.errorString();
  return false;
}

bool AtomicFile::syncDirectory(const QString& directory) { return flushFolder(directory); }

}  // namespace vz
