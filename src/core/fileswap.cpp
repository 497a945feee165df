#include "core/fileswap.h"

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

bool lockFd(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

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

// Removes one of the program's folders below the data directory (`name` relative to it). The
// data folder is shared: a link at that name goes as a link, a name that reaches through a
// link is left, and nothing inside is followed (removeRecursively removes links as files).
bool removeTree(const QString& dataDir, const QString& name) {
  QString path = dataDir;
  const QStringList parts = withoutSlash(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    path += (i ? QStringLiteral("/") : QString()) + parts[i];
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) return i == parts.size() - 1 && ::unlink(native(path).constData()) == 0;
    if (!S_ISDIR(st.st_mode)) return false;
  }
  return parts.isEmpty() ? false : QDir(path).removeRecursively();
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
  QStringList asides;  // files an undo set aside (appended after the end line, each before its move)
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
// leaves a job alone that is still running, and a second job finds the journal taken.
class JournalFile {
 public:
  enum class Made { Ok, Taken, Failed };
  enum class Open { Ok, Busy, Failed };

  ~JournalFile() {
    if (m_writeFd >= 0 && m_writeFd != m_fd) ::close(m_writeFd);
    if (m_fd >= 0) ::close(m_fd);
  }

  // Written whole under a unique temporary name, synced, then put at its name only where no
  // journal is: a job never replaces another's journal. link(2) does that; where the file system
  // has no hard links (FAT, some NAS and FUSE shares) rename(2) without replacing does, and where
  // that is missing too, the name is first claimed by an exclusive create whose lock is taken
  // before the whole journal is renamed over it (a start that finds the claim empty and free
  // drops it, see emptyClaim).
  Made create(const QString& dataDir, const QByteArray& content) {
    const QString path = dataDir + QLatin1String(kSwapJournal);
    QByteArray temp = native(path + QStringLiteral(".XXXXXX"));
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
    const Made placed = place(temp, native(path));
    if (placed != Made::Ok) return placed;
    // Marks go through a handle opened by the journal's name, while the one it was written
    // through keeps the lock: a FUSE file system that works by names (FAT through FUSE) writes
    // through the old handle to the old name.
    m_writeFd = ::open(native(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat held {};
    struct stat named {};
    if (m_writeFd < 0 || ::fstat(m_fd, &held) != 0 || ::fstat(m_writeFd, &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
      const int err = m_writeFd < 0 ? errno : EIO;
      ::unlink(native(path).constData());
      AtomicFile::syncDirectory(dataDir);
      return failed(err);
    }
    // A journal that may not last names a job that moved no file: it goes again.
    if (!AtomicFile::syncDirectory(dataDir)) {
      const int err = errno;
      ::unlink(native(path).constData());
      AtomicFile::syncDirectory(dataDir);
      return failed(err);
    }
    return Made::Ok;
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

  Open openExisting(const QString& path) {
    m_fd = m_writeFd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) return Open::Failed;
    if (lockFd(m_fd)) return Open::Ok;
    return errno == EAGAIN || errno == EACCES ? Open::Busy : Open::Failed;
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

  // A line after the end line, synced before the step it announces.
  bool append(const QByteArray& line) {
    struct stat st {};
    if (::fstat(m_writeFd, &st) != 0) return false;
    return ::pwrite(m_writeFd, line.constData(), size_t(line.size()), st.st_size) == line.size() &&
           flushFile(m_writeFd);
  }

  // One byte in place, synced: the mark cannot be half written.
  bool mark(char state) { return ::pwrite(m_writeFd, &state, 1, 0) == 1 && flushFile(m_writeFd); }

 private:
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
      if (!looked) ::unlink(path.constData());
      ::close(claim);
      return looked ? taken(temp) : failed(err, temp);
    }
    struct stat mine {
    }, there{};
    if (::fstat(claim, &mine) != 0 || ::lstat(path.constData(), &there) != 0 || mine.st_dev != there.st_dev ||
        mine.st_ino != there.st_ino) {
      ::close(claim);
      return taken(temp);
    }
    if (::rename(temp.constData(), path.constData()) != 0) {
      const int err = errno;
      ::unlink(path.constData());
      ::close(claim);
      return failed(err, temp);
    }
    ::close(claim);
    return Made::Ok;
  }

  int m_errno = 0;
  int m_fd = -1;       // written through, and holds the lock
  int m_writeFd = -1;  // the marks (the same handle for a journal found at start)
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
};

// Puts the live files back by renames only, so that it can be cut off and run again: nothing is
// removed before the journal says undone, so a new file whose source is gone from the staging
// folder was placed by the job and returns there, and a file at a live name while the live file
// still lies in the safety folder appeared after the cut and is set aside.
Undone undo(const QString& dataDir, const Journal& j, JournalFile& journal, Steps& step) {
  Undone u;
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

// The tidying once the journal says done: the safety folder kept or removed, the staging folder
// gone. A safety copy that cannot take its name stays where it is; its folder is returned.
QString finish(const QString& dataDir, const Journal& j, Steps& step) {
  QString kept;
  step();
  const QString safety = dataDir + j.safety;
  if (QFileInfo(safety).isDir()) {
    if (j.keepAs.isEmpty()) {
      removeTree(dataDir, j.safety);
    } else {
      removeTree(dataDir, j.keepAs);
      if (!renameFile(withoutSlash(safety), dataDir + j.keepAs)) kept = safety;
    }
  }
  step();
  if (!j.staging.isEmpty()) removeTree(dataDir, j.staging);
  AtomicFile::syncDirectory(dataDir);
  return kept;
}

void dropJournal(const QString& dataDir) {
  QFile::remove(dataDir + QLatin1String(kSwapJournal));
  AtomicFile::syncDirectory(dataDir);
}

QString keptNote(const QString& kept) {
  return kept.isEmpty()
             ? QString()
             : QStringLiteral("\r\nDie bisherigen Dateien liegen im Ordner %1.").arg(QDir::toNativeSeparators(kept));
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
  QByteArray lock = native(base + QStringLiteral(".lck"));
  m_fd = ::mkostemps(lock.data(), 4, O_CLOEXEC);
  if (m_fd < 0) return;
  m_lock = QFile::decodeName(lock);
  const QString folder = m_lock.chopped(4);
  if (!lockFd(m_fd) || ::mkdir(native(folder).constData(), 0777) != 0) return;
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
  const JournalFile::Made made = journal.create(dataDir, encode(j));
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
    dropJournal(dataDir);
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
  if (!journal.mark('D')) return fail(QLatin1String(kSwapJournal));
  const QString kept = finish(dataDir, j, step);
  step();
  dropJournal(dataDir);
  out.ok = true;
  if (!kept.isEmpty()) {
    out.keptIn = QDir::toNativeSeparators(kept);
    out.error = QStringLiteral("Der Ordner %1 lässt sich nicht anlegen; die bisherigen Dateien liegen im Ordner %2.")
                    .arg(QDir::toNativeSeparators(dataDir + j.keepAs), out.keptIn);
  }
  return out;
}

SwapRecovery recoverSwap(const QString& dataDirIn) {
  SwapRecovery r;
  const QString dataDir = withSlash(dataDirIn);
  const QString path = dataDir + QLatin1String(kSwapJournal);
  if (!QFileInfo::exists(path)) {
    tidyLeftovers(dataDir);
    return r;
  }
  JournalFile journal;
  const JournalFile::Open opened = journal.openExisting(path);
  if (opened == JournalFile::Open::Busy) {  // the job runs, or another start recovers it
    r.busy = true;
    return r;
  }
  if (journal.empty() && safetyCopies(dataDir).isEmpty()) {
    // A name claimed by a job that died before its journal was in place: no file moved.
    dropJournal(dataDir);
    tidyLeftovers(dataDir);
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
  const std::optional<Journal> j = decode(journal.readAll());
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
  if (j->state == 'D') {
    const QString kept = finish(dataDir, *j, step);
    step();
    dropJournal(dataDir);
    r.text = job +
             QStringLiteral(
                 " wurde unterbrochen, war aber schon vollständig und ist jetzt abgeschlossen "
                 "worden. Es gelten die neuen Daten.") +
             keptNote(kept);
    tidyLeftovers(dataDir);
    return r;
  }
  QStringList restored, asideNames;
  if (j->state == 'S') {
    const Undone u = undo(dataDir, *j, journal, step);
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
      dropJournal(dataDir);
    }
  } else {
    tidyUndone(dataDir, *j, step);
    step();
    dropJournal(dataDir);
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
  if (!QFileInfo::exists(path)) tidyLeftovers(dataDir);
  return r;
}

bool waitWhileSwapRuns(const QString& dataDirIn, const std::function<bool()>& stillWaiting) {
  const QString path = withSlash(dataDirIn) + QLatin1String(kSwapJournal);
  const int fd = ::open(native(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;  // gone: the job is through
  // The lock frees when the job ends, however it ends; the holder's file may be gone by then.
  bool waited = true;
  while (!lockFd(fd)) {
    if (errno != EAGAIN && errno != EACCES) break;
    if (stillWaiting && !stillWaiting()) {
      waited = false;
      break;
    }
    QThread::msleep(100);
  }
  ::close(fd);
  return waited;
}

}  // namespace vz
