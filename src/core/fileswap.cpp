#include "core/fileswap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/base/atomicfile.h"
#include "platform/base/filesync.h"
#include "platform/base/pathresolver.h"
#include "platform/base/syserror.h"

namespace vz {
namespace {

std::function<void(int)>& stepHook() {
  static std::function<void(int)> hook;
  return hook;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool renameFile(const QString& from, const QString& to) {
  return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool present(const QString& path) { return QFileInfo(path).isFile(); }

QString withSlash(const QString& dir) {
  return dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString withoutSlash(QString dir) {
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  return dir;
}

// A name the journal may carry: relative, inside the data directory, one line.
bool sound(const QString& name, bool mayBeEmpty = false) {
  if (name.isEmpty()) return mayBeEmpty;
  if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\n')) ||
      name.contains(QLatin1Char('\r')))
    return false;
  for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part == QLatin1String("..") || part == QLatin1String(".")) return false;
  return true;
}

// Every lock of the swap is one byte far past any content, as the table layer's are: on a file
// system with mandatory byte locks (an SMB share) a lock refuses writes into its range through
// every other handle, and the marks go through handles of their own. A whole-file lock of an older
// run still conflicts with it, so both keep each other out.
constexpr off_t kLockByte = off_t(1) << 48;

bool lockFd(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockByte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the file open at fd is the one at the name (no link followed).
bool isAt(int fd, const QByteArray& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named);
}

// Removes the name only while it holds the file open at fd, so that a journal another job put
// there meanwhile stays. The check and the removal are two calls; in between only a holder of
// the lock on that file (which fd holds) may replace it, and none does.
bool removeIfOurs(int fd, const QByteArray& path) { return isAt(fd, path) && ::unlink(path.constData()) == 0; }

bool isLink(const QString& path) {
  struct stat st {};
  return ::lstat(native(withoutSlash(path)).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether no process holds the lock of the file (and so no job owns it); false when it cannot
// be opened. A link at the name is no job's lock (it is never opened through).
bool lockIsFree(const QString& path) {
  if (isLink(path)) return true;
  const int fd = ::open(native(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = lockFd(fd);
  ::close(fd);
  return free;
}

bool removeAt(int parent, const char* name, int depth);

// Empties the folder open at fd and closes fd. Each folder below is opened from its parent's handle
// with O_NOFOLLOW, so one swapped for a link meanwhile is removed as a link, never emptied.
bool emptyFolder(int fd, int depth) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  QList<QByteArray> names;  // read whole first: removing while reading may pass entries over
  while (const dirent* d = ::readdir(dir))
    if (::strcmp(d->d_name, ".") != 0 && ::strcmp(d->d_name, "..") != 0) names << QByteArray(d->d_name);
  bool ok = true;
  for (const QByteArray& name : std::as_const(names)) ok = removeAt(::dirfd(dir), name.constData(), depth + 1) && ok;
  ::closedir(dir);
  return ok;
}

// Removes the entry of the folder open at parent: a file or a link as such, a folder emptied
// through its own handle first.
bool removeAt(int parent, const char* name, int depth) {
  struct stat st {};
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
  if (depth > 32) return false;  // no folder of the program's is that deep
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    // Swapped for a link or a file since it was looked at: that goes as it is.
    return (errno == ELOOP || errno == ENOTDIR) && (::unlinkat(parent, name, 0) == 0 || errno == ENOENT);
  }
  emptyFolder(fd, depth);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Removes one of the program's folders below the data directory (`name` relative to it). The
// data folder is shared: a link at that name goes as a link, a name that reaches through a link
// is left, and nothing inside is followed.
bool removeTree(const QString& dataDir, const QString& name) {
  const QStringList parts = withoutSlash(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return false;
  // The data directory itself may be reached through a link (a mount point): that one is followed.
  int dir = ::open(native(withoutSlash(dataDir)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const int next = ::openat(dir, native(parts[i]).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(dir);
    if (next < 0) return err == ENOENT;
    dir = next;
  }
  const QByteArray last = native(parts.last());
  struct stat st {};
  bool ok = false;
  if (::fstatat(dir, last.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    ok = errno == ENOENT;
  else if (S_ISLNK(st.st_mode))
    ok = ::unlinkat(dir, last.constData(), 0) == 0;
  else if (S_ISDIR(st.st_mode))
    ok = removeAt(dir, last.constData(), 0);
  ::close(dir);
  return ok;
}

struct SwapEntry {
  QString live;    // the live file's name as found (empty: there was none)
  QString target;  // the new file's name
  QString source;  // the new file in the staging folder (empty: none)
  QString safety;  // where the live file goes
};

// The journal's state is its first byte: S while files move, D (done) once the new set is whole
// and synced, U (undone) once the old set is back and synced. Only D and U allow removing files.
struct Journal {
  char state = 'S';
  QString job, staging, safety, keepAs;
  QList<SwapEntry> entries;
  QStringList asides;    // files an undo set aside (appended after the end line, each before its move)
  bool keeping = false;  // the safety copy moves into keepAs (appended once the older copy is gone)
};

const QByteArray kMagic = " vuzire swap 1";

QByteArray encode(const Journal& j) {
  QByteArray out = QByteArray(1, j.state) + kMagic + '\n';
  const auto line = [&out](const QStringList& fields) { out += fields.join(QLatin1Char('\t')).toUtf8() + '\n'; };
  line({QStringLiteral("job"), j.job});
  line({QStringLiteral("staging"), j.staging});
  line({QStringLiteral("safety"), j.safety});
  line({QStringLiteral("keep"), j.keepAs});
  for (const SwapEntry& e : j.entries) line({QStringLiteral("file"), e.live, e.target, e.source, e.safety});
  out += "end\n";
  // Room for the notes that may follow, made with the journal and written over in place: a FUSE
  // FAT driver refuses a write that begins at a file's end. One "keeping" and, for each live
  // file, two set-aside names (an undo run again after new files came); no line break in it, so
  // that what is not yet written over is no note.
  qsizetype room = 16;
  const qsizetype aside = qsizetype(sizeof "aside\t" + std::strlen(kSwapSetAside) + sizeof "/.99\n");
  for (const SwapEntry& e : j.entries)
    if (!e.live.isEmpty()) room += 2 * (aside + e.live.toUtf8().size());
  out += QByteArray(room, ' ');
  return out;
}

std::optional<Journal> decode(const QByteArray& bytes) {
  const QList<QByteArray> lines = bytes.split('\n');
  if (lines.size() < 6 || lines[0].size() != kMagic.size() + 1 || lines[0].mid(1) != kMagic) return std::nullopt;
  Journal j;
  j.state = lines[0][0];
  if (j.state != 'S' && j.state != 'D' && j.state != 'U') return std::nullopt;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i] == "end") {
      if (!sound(j.staging, true) || !sound(j.safety) || !sound(j.keepAs, true)) return std::nullopt;
      // Notes of an undo follow; one cut off while being appended is left out.
      for (qsizetype k = i + 1; k + 1 < lines.size(); ++k) {
        const QStringList f = QString::fromUtf8(lines[k]).split(QLatin1Char('\t'));
        if (lines[k] == "keeping") j.keeping = true;
        if (f.size() == 2 && f[0] == QLatin1String("aside") && sound(f[1]) &&
            f[1].startsWith(QLatin1String(kSwapSetAside) + QLatin1Char('/')))
          j.asides << f[1];
      }
      return j;
    }
    const QStringList f = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
    const QString& key = f.first();
    if (f.size() == 2 && key == QLatin1String("job")) {
      j.job = f[1];
    } else if (f.size() == 2 && key == QLatin1String("staging")) {
      j.staging = f[1];
    } else if (f.size() == 2 && key == QLatin1String("safety")) {
      j.safety = f[1];
    } else if (f.size() == 2 && key == QLatin1String("keep")) {
      j.keepAs = f[1];
    } else if (f.size() == 5 && key == QLatin1String("file")) {
      const SwapEntry e{f[1], f[2], f[3], f[4]};
      if (!sound(e.live, true) || !sound(e.target) || !sound(e.source, true) || !sound(e.safety, e.live.isEmpty()))
        return std::nullopt;
      j.entries << e;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // no end line: not written whole
}

// The journal's file, locked for as long as this object lives: a start on another workstation
// leaves a job alone that is still running, and a second job finds the journal taken. Its lock
// counts only while the locked file is the one at the name, and the job removes the name only
// while it holds its own journal.
class JournalFile {
 public:
  enum class Made { Ok, Taken, Failed };
  enum class Open { Ok, Busy, Gone, Failed };

  ~JournalFile() {
    if (m_fd >= 0) ::close(m_fd);
  }

  // Written whole under a unique temporary name, synced, then put at its name only where no
  // journal is: a job never replaces another's journal. link(2) does that; where the file system
  // has no hard links (FAT, some NAS and FUSE shares) rename(2) without replacing does, and where
  // that is missing too, the name is first claimed by an exclusive create whose lock is taken
  // before the whole journal is renamed over it (a start that finds the claim empty and free
  // drops it). Then it is read back by its name.
  Made create(const QString& dataDir, const QByteArray& content) {
    if (m_fd >= 0) ::close(m_fd);  // an earlier attempt's
    m_fd = -1;
    m_errno = 0;
    m_path = native(dataDir + QLatin1String(kSwapJournal));
    QByteArray temp = m_path + ".XXXXXX";
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) return failed(errno);
    ::fchmod(m_fd, 0666 & ~currentUmask());
    if (!lockFd(m_fd)) return failed(errno, temp);
    qsizetype written = 0;
    while (written < content.size()) {
      const ssize_t n = ::write(m_fd, content.constData() + written, size_t(content.size() - written));
      if (n <= 0) return failed(n < 0 ? errno : ENOSPC, temp);
      written += n;
    }
    if (!flushFile(m_fd)) return failed(errno, temp);
    const Made placed = place(temp, m_path);
    if (placed != Made::Ok) return placed;
    // The journal at its name is the one written, read through a handle of that name: a FUSE file
    // system that works by names writes through the old handle to the old name, and one may drop
    // writes. One that is not ours is left alone.
    if (!isAt(m_fd, m_path)) return failed(EIO);
    if (!landed(0, content)) {
      removeIfOurs(m_fd, m_path);
      AtomicFile::syncDirectory(dataDir);
      return failed(EIO);
    }
    // A journal that may not last names a job that moved no file: it goes again.
    if (!AtomicFile::syncDirectory(dataDir)) {
      const int err = errno;
      removeIfOurs(m_fd, m_path);
      AtomicFile::syncDirectory(dataDir);
      return failed(err);
    }
    return Made::Ok;
  }

  // Whether a refused or failed create met no journal but a claim (an empty file at the name, or
  // none any more): a start that looks at a claim holds it for a moment, and a job's claim is
  // replaced by its journal at once. Then the create is worth another try.
  bool metAClaim() const {
    if (m_errno != 0 && m_errno != EIO && m_errno != EAGAIN && m_errno != EACCES && m_errno != EBUSY &&
        m_errno != ENOENT && m_errno != ESTALE)
      return false;
    struct stat st {};
    if (::lstat(m_path.constData(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_size == 0;
  }

  // Why create failed (Made::Failed), in German.
  QString why(const QString& dataDir) const {
    const QString dir = QDir::toNativeSeparators(dataDir);
    switch (m_errno) {
      case ENOLCK:
      case ENOSYS:
      case EOPNOTSUPP:
      case EINVAL:
        return QStringLiteral(
                   "Das Dateisystem des Datenverzeichnisses %1 bietet keine Dateisperren (oder keinen Weg, eine "
                   "Datei nur dann anzulegen, wenn es sie noch nicht gibt). Ein Austausch von Dateien ist dort "
                   "nicht sicher möglich.")
            .arg(dir);
      case ENOSPC:
      case EDQUOT:
        return QStringLiteral("Im Datenverzeichnis %1 ist kein Platz mehr frei.").arg(dir);
      case EACCES:
      case EPERM:
      case EROFS:
        return QStringLiteral("Im Datenverzeichnis %1 kann nicht geschrieben werden.").arg(dir);
      default:
        return QStringLiteral("Im Datenverzeichnis %1 lässt sich die Datei %2 nicht anlegen (%3).")
            .arg(dir, QLatin1String(kSwapJournal), systemErrorText(m_errno));
    }
  }

  // The file at the name, locked. A start may open a job's claim just before the job renames its
  // whole journal over it and lets the claim go: a lock counts only while its file is still the
  // one at the name, else the start looks again.
  Open openExisting(const QString& path) {
    m_path = native(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
      m_fd = ::open(m_path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (m_fd < 0) return errno == ENOENT ? Open::Gone : Open::Failed;
      if (!lockFd(m_fd)) return errno == EAGAIN || errno == EACCES ? Open::Busy : Open::Failed;
      if (isAt(m_fd, m_path)) return Open::Ok;
      ::close(m_fd);
      m_fd = -1;
    }
    return Open::Busy;  // the name keeps changing hands: jobs are placing journals
  }

  QByteArray readAll() const {
    QByteArray bytes;
    char buffer[4096];
    ::lseek(m_fd, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0 || bytes.size() > (1 << 20)) break;  // a journal is small; more is not ours
      bytes.append(buffer, n);
    }
    return bytes;
  }

  bool empty() const {
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 && st.st_size == 0;
  }

  // A line after the end line, synced and read back before the step it announces.
  bool append(const QByteArray& line) { return writeAt(line, -1); }

  // One byte in place, synced and read back: the mark cannot be half written, and one that did not
  // land is no mark.
  bool mark(char state) { return writeAt(QByteArray(1, state), 0); }

  // The name goes only while it holds this journal.
  void removeName() { removeIfOurs(m_fd, m_path); }

  // Why the last mark or note did not land, in German.
  QString writeError() const { return m_writeWhy; }

 private:
  // Each write goes through a handle of its own, opened by the name (a FUSE FAT driver drops a
  // second write through one handle and says it wrote), and is read back through another.
  // A note goes after the last complete line, into the room the journal was made with; only a
  // journal without room left (or one of an older run) grows.
  bool writeAt(const QByteArray& bytes, off_t at /* < 0: after the last line */) {
    m_errno = 0;
    m_writeWhy.clear();
    if (at < 0) {
      bool ours = false;
      const QByteArray now = readByName(&ours);
      const qsizetype lineEnd = now.lastIndexOf('\n');
      if (m_errno != 0) return failedWrite(systemErrorText(m_errno));
      if (!ours) return failedWrite(replaced());
      if (lineEnd < 0) return failedWrite(QStringLiteral("sie liest sich leer oder unvollständig"));
      at = off_t(lineEnd + 1);
    }
    const int fd = ::open(m_path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failedWrite(systemErrorText(errno));
    struct stat named {
    }, held{};
    if (::fstat(fd, &named) != 0 || ::fstat(m_fd, &held) != 0 || !sameFile(named, held)) {
      ::close(fd);
      return failedWrite(replaced());
    }
    const ssize_t n = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at);
    int err = n == bytes.size() ? 0 : n < 0 ? errno : ENOSPC;
    if (err == 0 && !flushFile(fd)) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return failedWrite(systemErrorText(err));
    if (!landed(at, bytes)) return failedWrite(QStringLiteral("das Geschriebene lässt sich nicht zurücklesen"));
    return true;
  }

  bool failedWrite(const QString& why) {
    m_writeWhy = why;
    return false;
  }
  static QString replaced() { return QStringLiteral("die Datei wurde durch eine andere ersetzt"); }

  // The journal at the name, read through a freshly opened handle; `ours` says whether that is
  // still this journal (else nothing is read). A failed open or read leaves its errno in m_errno.
  QByteArray readByName(bool* ours) {
    const int fd = ::open(m_path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      m_errno = errno;
      return {};
    }
    struct stat named {
    }, held{};
    QByteArray bytes;
    *ours = ::fstat(fd, &named) == 0 && ::fstat(m_fd, &held) == 0 && sameFile(named, held);
    if (*ours) {
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) m_errno = errno;
        if (n <= 0 || bytes.size() > (1 << 20)) break;
        bytes.append(buffer, n);
      }
    }
    ::close(fd);
    return bytes;
  }

  // Whether the bytes are in the journal at the name, read through a freshly opened handle.
  bool landed(off_t at, const QByteArray& bytes) const {
    const int fd = ::open(m_path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat named {
    }, held{};
    QByteArray back(bytes.size(), '\0');
    const bool ok = ::fstat(fd, &named) == 0 && ::fstat(m_fd, &held) == 0 && sameFile(named, held) &&
                    ::pread(fd, back.data(), size_t(back.size()), at) == back.size() && back == bytes;
    ::close(fd);
    return ok;
  }

  static mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
  }

  static bool noHardLinks(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP || err == EMLINK; }

  Made failed(int err, const QByteArray& temp = {}) {
    m_errno = err;
    if (!temp.isEmpty()) ::unlink(temp.constData());
    return Made::Failed;
  }

  static Made taken(const QByteArray& temp) {
    ::unlink(temp.constData());
    return Made::Taken;
  }

  Made place(const QByteArray& temp, const QByteArray& path) {
    if (::link(temp.constData(), path.constData()) == 0) {
      ::unlink(temp.constData());
      return Made::Ok;
    }
    if (errno == EEXIST) return taken(temp);
    if (!noHardLinks(errno)) return failed(errno, temp);
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0) return Made::Ok;
    if (errno == EEXIST) return taken(temp);
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failed(errno, temp);
    const int claim = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (claim < 0) return errno == EEXIST ? taken(temp) : failed(errno, temp);
    // Held before anyone else looks, and still the file at the name (a start may have dropped the
    // empty claim in between): then no other job can take the name until this one drops it.
    if (!lockFd(claim)) {
      const int err = errno;
      const bool looked = err == EAGAIN || err == EACCES;  // a start holds it, and drops it
      if (!looked) removeIfOurs(claim, path);
      ::close(claim);
      return looked ? taken(temp) : failed(err, temp);
    }
    if (!isAt(claim, path)) {
      ::close(claim);
      return taken(temp);
    }
    if (::rename(temp.constData(), path.constData()) != 0) {
      const int err = errno;
      removeIfOurs(claim, path);
      ::close(claim);
      return failed(err, temp);
    }
    ::close(claim);
    return Made::Ok;
  }

  int m_errno = 0;
  QString m_writeWhy;  // why the last mark or note did not land
  int m_fd = -1;       // holds the lock (the job's: the handle the journal was written through)
  QByteArray m_path;
};

class Steps {
 public:
  void operator()() {
    if (stepHook()) stepHook()(m_next);
    ++m_next;
  }

 private:
  int m_next = 0;
};

// Every folder a rename of the job touched, synced; false when one of them fails.
bool syncFolders(const QString& dataDir, const Journal& j) {
  bool ok = AtomicFile::syncDirectory(dataDir);
  for (const QString& folder : {j.staging, j.safety, QString::fromLatin1(kSwapSetAside) + QLatin1Char('/')})
    if (!folder.isEmpty() && QFileInfo(dataDir + folder).isDir())
      ok = AtomicFile::syncDirectory(dataDir + folder) && ok;
  return ok;
}

// A file that appeared at a live name after the cut goes into kSwapSetAside under a free name;
// the name relative to the data directory, empty when it could not go.
// Its name goes into the journal first, so that an undo cut off right after the move still
// names the file when it runs again.
QString setAside(const QString& dataDir, const QString& path, JournalFile& journal) {
  const QString folder = QLatin1String(kSwapSetAside) + QLatin1Char('/');
  if (isLink(dataDir + folder) || !QDir().mkpath(dataDir + folder)) return {};
  const QString name = QFileInfo(path).fileName();
  for (int n = 0; n < 100; ++n) {
    const QString candidate = folder + (n == 0 ? name : name + QStringLiteral(".%1").arg(n));
    if (QFileInfo::exists(dataDir + candidate) || isLink(dataDir + candidate)) continue;
    if (!journal.append("aside\t" + candidate.toUtf8() + '\n')) return {};
    return renameFile(path, dataDir + candidate) ? candidate : QString();
  }
  return {};
}

struct Undone {
  QStringList left;      // live names that could not be put back
  QStringList restored;  // live names put back
  QStringList setAside;  // files found at a live name, now in kSwapSetAside
  bool tidied = false;   // the job's folders were gone: a tidying ran, nothing was moved
};

bool folderThere(const QString& path) { return !isLink(path) && QFileInfo(path).isDir(); }

// Puts the live files back by renames only, so that it can be cut off and run again: nothing is
// removed before the journal says undone, so a new file whose source is gone from the staging
// folder was placed by the job and returns there, and a file at a live name while the live file
// still lies in the safety folder appeared after the cut and is set aside.
// That reading holds only while the job's folders are as it made them before its journal: a
// tidying removes the safety folder first and the staging folder after it, and only after a done
// or undone mark. With either gone, a mark that was read back did not last; the tidying ran on a
// whole set, and a live file is never taken for a placed one: nothing moves.
Undone undo(const QString& dataDir, const Journal& j, JournalFile& journal, Steps& step) {
  Undone u;
  if (!folderThere(dataDir + j.safety) || (!j.staging.isEmpty() && !folderThere(dataDir + j.staging))) {
    u.tidied = true;
    return u;
  }
  for (auto it = j.entries.crbegin(); it != j.entries.crend(); ++it) {
    const SwapEntry& e = *it;
    if (!e.source.isEmpty() && !present(dataDir + e.source) && present(dataDir + e.target)) {
      step();
      QDir().mkpath(QFileInfo(dataDir + e.source).path());
      if (!renameFile(dataDir + e.target, dataDir + e.source)) {
        u.left << (e.live.isEmpty() ? e.target : e.live);
        continue;
      }
    }
    if (e.live.isEmpty() || !present(dataDir + e.safety)) continue;
    const QString now = resolvePath(dataDir + e.live);
    if (present(now)) {
      step();
      const QString aside = setAside(dataDir, now, journal);
      if (aside.isEmpty()) {
        u.left << e.live;
        continue;
      }
      u.setAside << aside;
    }
    step();
    if (renameFile(dataDir + e.safety, dataDir + e.live))
      u.restored << e.live;
    else
      u.left << e.live;
  }
  return u;
}

// The tidying once the journal says undone: the safety and staging folders go.
void tidyUndone(const QString& dataDir, const Journal& j, Steps& step) {
  step();
  removeTree(dataDir, j.safety);
  step();
  if (!j.staging.isEmpty()) removeTree(dataDir, j.staging);
  AtomicFile::syncDirectory(dataDir);
}

struct Kept {
  QString folder;       // the safety folder, when old files stayed there
  QString why;          // why they stayed (German, the system's reason)
  QStringList missing;  // old files that are in neither folder
};

// The safety copy becomes keepAs file by file, each checked to have arrived: on some FUSE drivers
// the rename of a folder with files says it worked and the files are gone. The older copy of that
// name goes first, once: the journal notes "keeping" (read back) before the first file moves, and
// a run that finds the note leaves keepAs and moves the rest.
Kept keepSafetyCopy(const QString& dataDir, const Journal& j, JournalFile& journal, Steps& step) {
  Kept kept;
  const QString safety = dataDir + j.safety, keep = withSlash(dataDir + j.keepAs);
  const QString keepName = QDir::toNativeSeparators(withoutSlash(keep));
  const auto stays = [&](const QString& why) {
    kept.folder = safety;
    kept.why = why;
    return kept;
  };
  const auto made = [&] {
    if (::mkdir(native(withoutSlash(keep)).constData(), 0777) != 0 && errno != EEXIST) return systemErrorText(errno);
    return folderThere(keep) ? QString() : QStringLiteral("an seinem Platz liegt eine Datei oder ein Link");
  };
  if (folderThere(safety)) {
    if (!j.keeping) {
      const QFileInfo older(withoutSlash(keep));
      if (older.exists() && !older.isDir() && !older.isSymLink())
        return stays(
            QStringLiteral("Der Ordner %1 lässt sich nicht anlegen (an seinem Platz liegt eine Datei).").arg(keepName));
      if (!removeTree(dataDir, j.keepAs))
        return stays(QStringLiteral("Der alte Ordner %1 lässt sich nicht entfernen (%2).")
                         .arg(keepName, systemErrorText(errno)));
      if (const QString why = made(); !why.isEmpty())
        return stays(QStringLiteral("Der Ordner %1 lässt sich nicht anlegen (%2).").arg(keepName, why));
      if (!journal.append("keeping\n"))
        return stays(QStringLiteral("Das Verschieben in den Ordner %1 lässt sich in der Datei %2 nicht vermerken (%3).")
                         .arg(keepName, QLatin1String(kSwapJournal), journal.writeError()));
    } else if (const QString why = made(); !why.isEmpty()) {
      return stays(QStringLiteral("Der Ordner %1 lässt sich nicht anlegen (%2).").arg(keepName, why));
    }
    for (const QString& name : QDir(safety).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      step();
      if (!renameFile(safety + name, keep + name) && kept.why.isEmpty())
        kept.why = QStringLiteral("Die Datei %1 lässt sich nicht in den Ordner %2 verschieben (%3).")
                       .arg(name, keepName, systemErrorText(errno));
    }
    QDir().rmdir(safety);  // only when empty
  }
  for (const SwapEntry& e : j.entries) {
    if (e.live.isEmpty()) continue;
    const QString name = QFileInfo(e.safety).fileName();
    struct stat st {};
    if (::lstat(native(keep + name).constData(), &st) == 0) continue;
    if (::lstat(native(safety + name).constData(), &st) == 0)
      kept.folder = safety;
    else
      kept.missing << name;
  }
  if (kept.folder.isEmpty()) kept.why.clear();
  return kept;
}

// The tidying once the journal says done: the safety folder kept or removed, the staging folder
// gone. A safety copy that cannot take its name stays where it is; its folder is returned.
Kept finish(const QString& dataDir, const Journal& j, JournalFile& journal, Steps& step) {
  Kept kept;
  step();
  const QString safety = dataDir + j.safety;
  if (!j.keepAs.isEmpty())
    kept = keepSafetyCopy(dataDir, j, journal, step);
  else if (QFileInfo(safety).isDir())
    removeTree(dataDir, j.safety);
  step();
  if (!j.staging.isEmpty()) removeTree(dataDir, j.staging);
  AtomicFile::syncDirectory(dataDir);
  return kept;
}

void dropJournal(const QString& dataDir, JournalFile& journal) {
  journal.removeName();
  AtomicFile::syncDirectory(dataDir);
}

// What the user must know of the kept copy of the old files, in German; empty when it is whole
// where it belongs.
QString keptNote(const QString& dataDir, const Journal& j, const Kept& kept) {
  QString note;
  if (!kept.folder.isEmpty())
    note += QStringLiteral("\r\n") + (kept.why.isEmpty() ? QString() : kept.why + QLatin1Char(' ')) +
            QStringLiteral("Die bisherigen Dateien liegen im Ordner %1.").arg(QDir::toNativeSeparators(kept.folder));
  if (!kept.missing.isEmpty())
    note += QStringLiteral("\r\nDie Kopie der bisherigen Daten im Ordner %1 ist unvollständig; es fehlen: %2.")
                .arg(QDir::toNativeSeparators(dataDir + j.keepAs), kept.missing.join(QStringLiteral(", ")));
  return note;
}

QString setAsideNote(const QString& dataDir, const QStringList& names) {
  if (names.isEmpty()) return {};
  QStringList files;
  for (const QString& name : names) files << QFileInfo(name).fileName();
  return QStringLiteral("\r\nSeit der Unterbrechung angelegt und beiseitegelegt: %1 (im Ordner %2).")
      .arg(files.join(QStringLiteral(", ")), QDir::toNativeSeparators(dataDir + QLatin1String(kSwapSetAside)));
}

// Staging folders no job holds any more (their lock is free and no journal names them), and
// journals whose writing was cut off, go; a safety folder only when empty, as it may hold the
// only copy of old files (one a job could not remove while its old tables were open, as on NFS,
// goes here once empty). Called only when no journal is there. A link at one of these names goes
// as a link; nothing behind it is touched.
void tidyLeftovers(const QString& dataDir) {
  const QDir dir(dataDir);
  const QString prefix = QLatin1String(kSwapFolderPrefix);
  const QString journalTemp = QLatin1String(kSwapJournal) + QLatin1Char('.');
  const QString safetySuffix = QStringLiteral(".alt");
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QString path = dataDir + name;
    if (name.startsWith(journalTemp) && name.size() == journalTemp.size() + 6 &&
        !name.startsWith(QLatin1String(kSwapJournalAside))) {
      if (isLink(path) || (QFileInfo(path).isFile() && lockIsFree(path))) QFile::remove(path);
    } else if (name.startsWith(prefix) && name.endsWith(QLatin1String(".lck")) && !name.startsWith(journalTemp)) {
      // A link there is no job's lock: it goes as a link, with the folder it would hold.
      const int fd = isLink(path) ? -1 : ::open(native(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 && !isLink(path)) continue;
      if (fd < 0 || lockFd(fd)) {
        removeTree(dataDir, name.chopped(4));
        QDir().rmdir(path.chopped(4) + safetySuffix);
        QFile::remove(path);
      }
      if (fd >= 0) ::close(fd);
    } else if (name.startsWith(prefix) && name.endsWith(safetySuffix) && !isLink(path)) {
      const QString lock = path.chopped(safetySuffix.size()) + QStringLiteral(".lck");
      if (!QFileInfo::exists(lock) || lockIsFree(lock)) QDir().rmdir(path);  // only when empty
    } else if ((name.startsWith(QLatin1String(kRestoreStagingPrefix)) || name == QLatin1String(kYearStaging)) &&
               (isLink(path) || QFileInfo(path).isDir())) {
      // Abandoned staging folders, which the journal has replaced.
      removeTree(dataDir, name);
    }
  }
}

// Safety folders that still hold files: the old data of a job of unknown state.
QStringList safetyCopies(const QString& dataDir) {
  QStringList out;
  const QDir dir(dataDir);
  for (const QString& name : dir.entryList({QLatin1String(kSwapFolderPrefix) + QStringLiteral("*.alt")},
                                           QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
    if (!QDir(dataDir + name).entryList(QDir::Files | QDir::Hidden).isEmpty())
      out << QDir::toNativeSeparators(dataDir + name);
  return out;
}

}  // namespace

void setSwapStepHook(std::function<void(int step)> hook) { stepHook() = std::move(hook); }

SwapStaging::SwapStaging(const QString& dataDir, const char* tag) : m_dataDir(withSlash(dataDir)) {
  // The lock file first: a folder of this name is then never without an owner the tidying sees.
  const QString base = m_dataDir + QLatin1String(kSwapFolderPrefix) + QLatin1String(tag) + QStringLiteral("-XXXXXX");
  // Until this job locks it, a start's tidying may take the new lock file for a dead job's and
  // remove it (or hold its lock for a moment): then another name is taken.
  for (int attempt = 0; attempt < 20 && m_lock.isEmpty(); ++attempt) {
    QByteArray lock = native(base + QStringLiteral(".lck"));
    const int fd = ::mkostemps(lock.data(), 4, O_CLOEXEC);
    if (fd < 0) return;
    if (lockFd(fd) && isAt(fd, lock)) {
      m_fd = fd;
      m_lock = QFile::decodeName(lock);
    } else {
      ::close(fd);
    }
  }
  if (m_lock.isEmpty()) return;
  const QString folder = m_lock.chopped(4);
  if (::mkdir(native(folder).constData(), 0777) != 0) return;
  m_path = folder + QLatin1Char('/');
  m_relative = m_path.mid(m_dataDir.size());
}

SwapStaging::~SwapStaging() {
  if (!m_handedOver && !m_path.isEmpty()) removeTree(m_dataDir, m_relative);
  if (!m_lock.isEmpty()) QFile::remove(m_lock);
  if (m_fd >= 0) ::close(m_fd);
}

QString SwapStaging::safety() const { return withoutSlash(m_relative) + QStringLiteral(".alt/"); }

SwapOutcome swapFiles(const QString& dataDirIn, const SwapPlan& plan) {
  SwapOutcome out;
  const QString dataDir = withSlash(dataDirIn);
  const QString cannotWrite = QStringLiteral("Im Datenverzeichnis %1 kann nicht geschrieben werden.").arg(dataDir);
  Journal j;
  j.job = plan.job;
  j.staging = withSlash(plan.staging);
  j.safety = withSlash(plan.safety);
  j.keepAs = plan.keepAs;
  // Until the journal names it, the staging folder handed over is this job's alone: a refusal
  // removes it (with the safety folder, when made here and still empty).
  struct Refusal {
    const QString& dataDir;
    const Journal& j;
    bool madeSafety = false, journalled = false;
    ~Refusal() {
      if (journalled) return;
      if (madeSafety) QDir().rmdir(dataDir + j.safety);
      if (!j.staging.isEmpty() && sound(j.staging)) removeTree(dataDir, j.staging);
    }
  } refusal{dataDir, j};
  if (!sound(j.safety) || !sound(j.staging, true) || !sound(j.keepAs, true) ||
      (!j.staging.isEmpty() && (j.safety.startsWith(j.staging) || j.staging.startsWith(j.safety)))) {
    out.error = QStringLiteral("Der Sicherheitsordner %1 ist nicht zulässig.").arg(j.safety);
    return out;
  }
  QSet<QString> liveNames, targetNames;
  for (const SwapFile& f : plan.files) {
    if (!sound(f.target) || f.target.contains(QLatin1Char('/')) || !sound(f.source, true) ||
        (!f.source.isEmpty() && !present(dataDir + f.source))) {
      out.error = QStringLiteral("Der Dateiname %1 ist nicht zulässig.").arg(f.target);
      return out;
    }
    SwapEntry e{QString(), f.target, f.source, QString()};
    const QString live = resolvePath(dataDir + f.target);
    if (present(live)) {
      e.live = QFileInfo(live).fileName();
      e.safety = j.safety + e.live;
    } else if (f.source.isEmpty()) {
      continue;
    }
    const QString key = (e.live.isEmpty() ? f.target : e.live).toLower();
    if (liveNames.contains(key) || targetNames.contains(f.target.toLower())) {
      out.error = QStringLiteral("Die Datei %1 ist doppelt vorhanden.").arg(f.target);
      return out;
    }
    liveNames.insert(key);
    targetNames.insert(f.target.toLower());
    j.entries << e;
  }

  Steps step;
  step();
  // Every new byte and every new name lasts before the journal may name them: after a power cut
  // the rollback must find each new file whole where the journal says it is.
  QSet<QString> folders;
  for (const SwapEntry& e : std::as_const(j.entries)) {
    if (e.source.isEmpty()) continue;
    if (!flushFile(dataDir + e.source)) {
      out.error = QStringLiteral("Die neue Datei %1 lässt sich nicht sicher speichern.").arg(e.target);
      return out;
    }
    folders.insert(QFileInfo(dataDir + e.source).path());
  }
  for (const QString& folder : std::as_const(folders))
    if (!AtomicFile::syncDirectory(folder)) {
      out.error = cannotWrite;
      return out;
    }
  refusal.madeSafety = !QFileInfo(dataDir + j.safety).isDir();
  if (isLink(dataDir + j.safety) || !QDir().mkpath(dataDir + j.safety)) {
    out.error = cannotWrite;
    return out;
  }
  JournalFile journal;
  // A claim someone holds for a moment (a start looking at it, another job about to put its
  // journal there) is waited for, a while.
  const QByteArray content = encode(j);
  JournalFile::Made made = journal.create(dataDir, content);
  for (int attempt = 0; attempt < 60 && made != JournalFile::Made::Ok && journal.metAClaim(); ++attempt) {
    QThread::msleep(50);
    made = journal.create(dataDir, content);
  }
  refusal.journalled = made == JournalFile::Made::Ok;
  if (made != JournalFile::Made::Ok) {
    out.error = made == JournalFile::Made::Taken
                    ? QStringLiteral(
                          "Im Datenverzeichnis %1 läuft gerade ein anderer Austausch von Dateien, oder ein "
                          "unterbrochener ist noch nicht abgeschlossen (Datei %2).\r\nBitte versuchen Sie es "
                          "später noch einmal oder starten Sie VU-ZIRE neu.")
                          .arg(dataDir, QLatin1String(kSwapJournal))
                    : journal.why(dataDir);
    return out;
  }
  const auto fail = [&](const QString& what) {
    const Undone u = undo(dataDir, j, journal, step);
    const bool synced = syncFolders(dataDir, j);
    out.error = QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(what);
    if (u.tidied) {  // the job's folders went from under it: nothing is moved on a guess
      for (const SwapEntry& e : std::as_const(j.entries)) out.left << (e.live.isEmpty() ? e.target : e.live);
      out.error += QStringLiteral(
          "\r\nDer Ordner der neuen oder der bisherigen Dateien ist verschwunden; es wurde nichts "
          "zurückgelegt. Bitte prüfen Sie die Daten.");
      return out;
    }
    if (!u.left.isEmpty()) {
      out.left = u.left;
      out.keptIn = QDir::toNativeSeparators(dataDir + j.safety);
      out.error += QStringLiteral(
                       "\r\nNicht zurückgelegt: %1. Die bisherigen Dateien liegen im Ordner %2; beim nächsten "
                       "Start wird es erneut versucht.")
                       .arg(u.left.join(QStringLiteral(", ")), out.keptIn);
      return out;
    }
    out.error += setAsideNote(dataDir, u.setAside);
    // Without the undone mark nothing may go: the next start puts back what is still out, if
    // anything, and tidies.
    step();
    if (!synced || !journal.mark('U')) return out;
    tidyUndone(dataDir, j, step);
    step();
    dropJournal(dataDir, journal);
    return out;
  };
  for (const SwapEntry& e : std::as_const(j.entries)) {
    if (!e.live.isEmpty()) {
      step();
      if (!renameFile(dataDir + e.live, dataDir + e.safety)) return fail(e.live);
    }
    if (!e.source.isEmpty()) {
      step();
      if ((plan.beforePlacing && !plan.beforePlacing(e.target)) || !renameFile(dataDir + e.source, dataDir + e.target))
        return fail(e.target);
    }
  }
  if (!syncFolders(dataDir, j)) return fail(QLatin1String(kSwapJournal));
  step();
  if (!journal.mark('D')) {
    // A mark that did not read back may still have landed: the journal says S again before the
    // undo, or else everything stays for the next start, which reads whichever mark is there.
    if (journal.mark('S')) return fail(QLatin1String(kSwapJournal));
    out.left << QLatin1String(kSwapJournal);
    out.error = QStringLiteral(
                    "Die Datei %1 lässt sich nicht beschreiben. Beim nächsten Start von VU-ZIRE wird der Austausch "
                    "abgeschlossen oder rückgängig gemacht.")
                    .arg(QLatin1String(kSwapJournal));
    return out;
  }
  const Kept kept = finish(dataDir, j, journal, step);
  step();
  dropJournal(dataDir, journal);
  out.ok = true;
  out.keptMissing = kept.missing;
  if (!kept.folder.isEmpty()) out.keptIn = QDir::toNativeSeparators(kept.folder);
  out.error = keptNote(dataDir, j, kept);
  if (out.error.startsWith(QLatin1String("\r\n"))) out.error.remove(0, 2);
  return out;
}

SwapRecovery recoverSwap(const QString& dataDirIn) {
  SwapRecovery r;
  const QString dataDir = withSlash(dataDirIn);
  const QString path = dataDir + QLatin1String(kSwapJournal);
  // A link at the journal's name is no journal of the program's (it is never opened through): it
  // counts as one that cannot be read.
  const bool link = isLink(path);
  if (!link && !QFileInfo::exists(path)) {
    tidyLeftovers(dataDir);
    return r;
  }
  JournalFile journal;
  const JournalFile::Open opened = link ? JournalFile::Open::Ok : journal.openExisting(path);
  if (opened == JournalFile::Open::Busy) {  // the job runs, or another start recovers it
    r.busy = true;
    return r;
  }
  if (opened == JournalFile::Open::Gone) {  // its job went through meanwhile
    tidyLeftovers(dataDir);
    return r;
  }
  if (!link && opened == JournalFile::Open::Ok && journal.empty()) {
    // A name claimed by a job that died before its journal was in place: no file moved under it.
    // Safety folders that still hold files are older jobs' and stay as they are; each is named.
    dropJournal(dataDir, journal);
    tidyLeftovers(dataDir);
    const QStringList older = safetyCopies(dataDir);
    if (!older.isEmpty()) {
      r.found = true;
      r.text =
          QStringLiteral(
              "Im Datenverzeichnis %1 lag die leere Datei %2 eines Austauschs von Dateien, der abgebrochen "
              "wurde, bevor er eine Datei verschoben hatte; sie ist entfernt worden. Es gelten die Daten im "
              "Datenverzeichnis.\r\nDateien früherer Austausche liegen noch im Ordner %3; bitte prüfen "
              "Sie, ob sie noch gebraucht werden.")
              .arg(QDir::toNativeSeparators(dataDir), QLatin1String(kSwapJournal), older.join(QStringLiteral(", ")));
    }
    return r;
  }
  r.found = true;
  if (opened != JournalFile::Open::Ok) {
    r.ok = false;
    r.text = QStringLiteral(
                 "Im Datenverzeichnis %1 liegt die Datei %2 eines unterbrochenen Austauschs von Dateien, die "
                 "nicht geöffnet werden kann.\r\nBitte prüfen Sie die Rechte im Datenverzeichnis.")
                 .arg(QDir::toNativeSeparators(dataDir), QLatin1String(kSwapJournal));
    return r;
  }
  const std::optional<Journal> j = link ? std::nullopt : decode(journal.readAll());
  if (!j) {
    // Of unknown content: while a safety folder holds old files, data may be in doubt and the
    // journal stays for whoever checks; otherwise it is moved aside and the start goes on.
    r.ok = false;
    const QStringList doubt = safetyCopies(dataDir);
    const QString intro =
        QStringLiteral(
            "Im Datenverzeichnis %1 liegt die Datei %2 eines unterbrochenen Austauschs von Dateien, die "
            "nicht gelesen werden kann.\r\n")
            .arg(QDir::toNativeSeparators(dataDir), QLatin1String(kSwapJournal));
    if (!doubt.isEmpty()) {
      r.text = intro + QStringLiteral(
                           "Bisherige Dateien liegen noch im Ordner %1.\r\nBitte prüfen Sie, ob diese oder die Dateien "
                           "im Datenverzeichnis gelten sollen, legen Sie die geltenden an ihren Platz und entfernen "
                           "Sie danach die Datei %2.")
                           .arg(doubt.join(QStringLiteral(", ")), QLatin1String(kSwapJournal));
      return r;
    }
    const QString aside = QLatin1String(kSwapJournalAside) + QLatin1Char('-') +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!renameFile(path, dataDir + aside)) {
      r.text = intro + QStringLiteral("Sie lässt sich nicht umbenennen; bitte entfernen Sie sie.");
      return r;
    }
    AtomicFile::syncDirectory(dataDir);
    r.ok = true;
    r.damaged = true;
    r.text = intro + QStringLiteral(
                         "Sie liegt jetzt unter dem Namen %1. Kein Sicherheitsordner hält bisherige Dateien; bitte "
                         "prüfen Sie dennoch, ob die zuletzt eingelesenen oder gewechselten Daten vollständig "
                         "sind.")
                         .arg(aside);
    return r;
  }
  const QString job = j->job.isEmpty() ? QStringLiteral("Ein Austausch von Dateien") : j->job;
  Steps step;
  // The note that the safety copy moves into keepAs follows the done mark: with it, the job was
  // done even where that mark did not last.
  if (j->state == 'D' || j->keeping) {
    const Kept kept = finish(dataDir, *j, journal, step);
    step();
    dropJournal(dataDir, journal);
    r.text = job +
             QStringLiteral(
                 " wurde unterbrochen, war aber schon vollständig und ist jetzt abgeschlossen "
                 "worden. Es gelten die neuen Daten.") +
             keptNote(dataDir, *j, kept);
    tidyLeftovers(dataDir);
    return r;
  }
  QStringList restored, asideNames;
  bool unmarked = false;
  if (j->state == 'S') {
    const Undone u = undo(dataDir, *j, journal, step);
    if (u.tidied) {
      // The job was tidied after a done or an undone mark that did not last: one set is whole at
      // the names, which one cannot be told. Nothing moves; old files still in a safety folder stay.
      step();
      dropJournal(dataDir, journal);
      if (!QFileInfo::exists(path)) tidyLeftovers(dataDir);
      r.text = job + QStringLiteral(
                         " wurde unterbrochen, nachdem er schon aufgeräumt war; ob danach die neuen oder die "
                         "bisherigen Daten galten, ist nicht vermerkt. Es wurde nichts verändert.\r\nBitte prüfen "
                         "Sie, ob die zuletzt eingelesenen oder gewechselten Daten gelten.");
      const QStringList doubt = safetyCopies(dataDir);
      if (!doubt.isEmpty())
        r.text += QStringLiteral("\r\nBisherige Dateien liegen im Ordner %1.").arg(doubt.join(QStringLiteral(", ")));
      return r;
    }
    const bool synced = syncFolders(dataDir, *j);
    if (!u.left.isEmpty()) {
      r.ok = false;
      const QString safety = dataDir + j->safety;
      r.text = job + QStringLiteral(
                         " wurde unterbrochen und konnte nicht vollständig rückgängig gemacht werden.\r\n"
                         "Nicht zurückgelegt: %1\r\nDie bisherigen Dateien liegen im Ordner %2.")
                         .arg(u.left.join(QStringLiteral(", ")),
                              QDir::toNativeSeparators(QFileInfo(safety).isDir() ? safety : dataDir));
      return r;
    }
    restored = u.restored;
    asideNames = u.setAside;
    step();
    if (synced && journal.mark('U')) {
      tidyUndone(dataDir, *j, step);
      step();
      dropJournal(dataDir, journal);
    } else {
      unmarked = true;
    }
  } else {
    tidyUndone(dataDir, *j, step);
    step();
    dropJournal(dataDir, journal);
  }
  r.text = job + QStringLiteral(
                     " wurde unterbrochen und ist rückgängig gemacht worden; es gelten die bisherigen "
                     "Daten.");
  if (j->state == 'S')
    r.text += restored.isEmpty() ? QStringLiteral("\r\nEs war noch keine Datei ersetzt.")
                                 : QStringLiteral("\r\nZurückgelegt: ") + restored.join(QStringLiteral(", "));
  // Every file the undo set aside, also by a run of it cut off before (its journal names them).
  for (const QString& name : std::as_const(j->asides))
    if (present(dataDir + name) && !asideNames.contains(name)) asideNames << name;
  r.text += setAsideNote(dataDir, asideNames);
  if (unmarked)
    r.text += QStringLiteral("\r\nDer Abschluss ließ sich nicht vermerken; beim nächsten Start wird aufgeräumt.");
  if (!QFileInfo::exists(path)) tidyLeftovers(dataDir);
  return r;
}

bool waitWhileSwapRuns(const QString& dataDirIn, const std::function<bool()>& stillWaiting) {
  const QByteArray path = native(withSlash(dataDirIn) + QLatin1String(kSwapJournal));
  // The lock frees when the job ends, however it ends; the holder's file may be gone by then. A
  // lock had on a file no longer at the name (a claim the job's journal replaced) is looked at again.
  for (int look = 0; look < 100; ++look) {
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;  // gone: the job is through
    bool waited = true;
    while (!lockFd(fd)) {
      if (errno != EAGAIN && errno != EACCES) break;
      if (stillWaiting && !stillWaiting()) {
        waited = false;
        break;
      }
      QThread::msleep(100);
    }
    const bool current = !waited || isAt(fd, path) || ::access(path.constData(), F_OK) != 0;
    ::close(fd);
    if (current) return waited;
  }
  return true;
}

}  // namespace vz
