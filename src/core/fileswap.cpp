#include "core/fileswap.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>

#include "platform/base/atomicfile.h"
#include "platform/base/pathresolver.h"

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

struct SwapEntry {
  QString live;    // the live file's name as found (empty: there was none)
  QString target;  // the new file's name
  QString source;  // the new file in the staging folder (empty: none)
  QString safety;  // where the live file goes
};

struct Journal {
  bool done = false;
  QString job, staging, safety, keepAs;
  QList<SwapEntry> entries;
};

const QByteArray kMagic = " vuzire swap 1";

QByteArray encode(const Journal& j) {
  QByteArray out = (j.done ? "D" : "S") + kMagic + '\n';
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
  if (lines[0][0] != 'S' && lines[0][0] != 'D') return std::nullopt;
  Journal j;
  j.done = lines[0][0] == 'D';
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i] == "end") {
      if (!sound(j.staging, true) || !sound(j.safety) || !sound(j.keepAs, true)) return std::nullopt;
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
// leaves a job alone that is still running.
class JournalFile {
 public:
  enum class Open { Ok, Busy, Failed };

  ~JournalFile() {
    if (m_fd >= 0) ::close(m_fd);
  }

  // Written under a temporary name, synced, then given its name: the journal is whole or absent.
  bool create(const QString& path, const QByteArray& content) {
    const QString temp = path + QStringLiteral(".new");
    m_fd = ::open(native(temp).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0 || !lock()) return false;
    qsizetype written = 0;
    while (written < content.size()) {
      const ssize_t n = ::write(m_fd, content.constData() + written, size_t(content.size() - written));
      if (n <= 0) break;
      written += n;
    }
    if (written != content.size() || ::fsync(m_fd) != 0 || !renameFile(temp, path)) {
      QFile::remove(temp);
      return false;
    }
    return AtomicFile::syncDirectory(QFileInfo(path).path());
  }

  Open openExisting(const QString& path) {
    m_fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) return Open::Failed;
    if (lock()) return Open::Ok;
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

  // One byte in place: the mark cannot be half written.
  bool markDone() { return ::pwrite(m_fd, "D", 1, 0) == 1 && ::fsync(m_fd) == 0; }

 private:
  bool lock() {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(m_fd, F_OFD_SETLK, &fl) == 0;
  }

  int m_fd = -1;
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

void syncFolders(const QString& dataDir, const Journal& j) {
  AtomicFile::syncDirectory(dataDir);
  if (!j.staging.isEmpty() && QFileInfo(dataDir + j.staging).isDir()) AtomicFile::syncDirectory(dataDir + j.staging);
  if (QFileInfo(dataDir + j.safety).isDir()) AtomicFile::syncDirectory(dataDir + j.safety);
}

void removeTree(const QString& dir) {
  if (QFileInfo(dir).isDir()) QDir(dir).removeRecursively();
}

// Puts the live files back as the disk shows them: a new file whose source is gone was placed
// and returns to the staging folder, a live file in the safety folder returns to its name. The
// names that could not go back; `restored` gets the live files put back.
QStringList undo(const QString& dataDir, const Journal& j, QStringList* restored) {
  QStringList left;
  for (auto it = j.entries.crbegin(); it != j.entries.crend(); ++it) {
    const SwapEntry& e = *it;
    if (!e.source.isEmpty() && !present(dataDir + e.source) && present(dataDir + e.target) &&
        !renameFile(dataDir + e.target, dataDir + e.source)) {
      left << e.target;
      continue;
    }
    if (e.live.isEmpty() || !present(dataDir + e.safety)) continue;
    if (present(dataDir + e.live) || !renameFile(dataDir + e.safety, dataDir + e.live))
      left << e.live;
    else if (restored)
      *restored << e.live;
  }
  syncFolders(dataDir, j);
  return left;
}

// The tidying after the marks says done: the safety folder kept or removed, the staging folder
// gone.
void finish(const QString& dataDir, const Journal& j, Steps& step) {
  step();
  const QString safety = dataDir + j.safety;
  if (QFileInfo(safety).isDir()) {
    if (j.keepAs.isEmpty()) {
      removeTree(safety);
    } else {
      removeTree(dataDir + j.keepAs);
      QString from = safety;
      if (from.endsWith(QLatin1Char('/'))) from.chop(1);
      if (!renameFile(from, dataDir + j.keepAs)) removeTree(safety);
    }
  }
  step();
  if (!j.staging.isEmpty()) removeTree(dataDir + j.staging);
  AtomicFile::syncDirectory(dataDir);
}

void dropJournal(const QString& dataDir) {
  QFile::remove(dataDir + QLatin1String(kSwapJournal));
  AtomicFile::syncDirectory(dataDir);
}

}  // namespace

void setSwapStepHook(std::function<void(int step)> hook) { stepHook() = std::move(hook); }

SwapOutcome swapFiles(const QString& dataDirIn, const SwapPlan& plan) {
  SwapOutcome out;
  const QString dataDir = withSlash(dataDirIn);
  Journal j;
  j.job = plan.job;
  j.staging = withSlash(plan.staging);
  j.safety = withSlash(plan.safety);
  j.keepAs = plan.keepAs;
  QSet<QString> safetyNames;
  for (const SwapFile& f : plan.files) {
    if (!sound(f.target) || f.target.contains(QLatin1Char('/')) || !sound(f.source, true)) {
      out.error = QStringLiteral("Der Dateiname %1 ist nicht zulässig.").arg(f.target);
      return out;
    }
    SwapEntry e{QString(), f.target, f.source, QString()};
    const QString live = resolvePath(dataDir + f.target);
    if (present(live)) {
      e.live = QFileInfo(live).fileName();
      e.safety = j.safety + e.live;
      if (safetyNames.contains(e.live.toLower())) {
        out.error = QStringLiteral("Die Datei %1 ist doppelt vorhanden.").arg(f.target);
        return out;
      }
      safetyNames.insert(e.live.toLower());
    } else if (f.source.isEmpty()) {
      continue;
    }
    j.entries << e;
  }
  if (!sound(j.safety) || !sound(j.staging, true) || !sound(j.keepAs, true) || !QDir().mkpath(dataDir + j.safety)) {
    out.error = QStringLiteral("Im Datenverzeichnis %1 kann nicht geschrieben werden.").arg(dataDir);
    return out;
  }

  Steps step;
  step();
  JournalFile journal;
  if (!journal.create(dataDir + QLatin1String(kSwapJournal), encode(j))) {
    out.error = QStringLiteral("Im Datenverzeichnis %1 kann nicht geschrieben werden.").arg(dataDir);
    return out;
  }
  const auto fail = [&](const QString& what) {
    const QStringList left = undo(dataDir, j, nullptr);
    out.error = QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(what);
    if (!left.isEmpty()) {
      out.error += QStringLiteral(
                       "\r\nNicht zurückgelegt: %1 (im Ordner %2). Beim nächsten Start wird es erneut "
                       "versucht.")
                       .arg(left.join(QStringLiteral(", ")), j.safety);
      return out;
    }
    removeTree(dataDir + j.safety);
    if (!j.staging.isEmpty()) removeTree(dataDir + j.staging);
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
  syncFolders(dataDir, j);
  step();
  if (!journal.markDone()) return fail(QLatin1String(kSwapJournal));
  finish(dataDir, j, step);
  step();
  dropJournal(dataDir);
  out.ok = true;
  return out;
}

SwapRecovery recoverSwap(const QString& dataDirIn) {
  SwapRecovery r;
  const QString dataDir = withSlash(dataDirIn);
  const QString path = dataDir + QLatin1String(kSwapJournal);
  if (!QFileInfo::exists(path)) return r;
  JournalFile journal;
  const JournalFile::Open opened = journal.openExisting(path);
  if (opened == JournalFile::Open::Busy) return r;  // the job runs on another workstation
  r.found = true;
  const std::optional<Journal> j = opened == JournalFile::Open::Ok ? decode(journal.readAll()) : std::nullopt;
  if (!j) {
    r.ok = false;
    r.text = QStringLiteral(
                 "Im Datenverzeichnis %1 liegt die Datei %2 eines unterbrochenen Austauschs von Dateien, die "
                 "nicht gelesen werden kann.\r\nBitte prüfen Sie die Daten, bevor Sie weiterarbeiten.")
                 .arg(dataDir, QLatin1String(kSwapJournal));
    return r;
  }
  const QString job = j->job.isEmpty() ? QStringLiteral("Ein Austausch von Dateien") : j->job;
  if (j->done) {
    Steps step;
    finish(dataDir, *j, step);
    dropJournal(dataDir);
    r.text = job + QStringLiteral(
                       " wurde unterbrochen, war aber schon vollständig und ist jetzt abgeschlossen "
                       "worden. Es gelten die neuen Daten.");
    return r;
  }
  QStringList restored;
  const QStringList left = undo(dataDir, *j, &restored);
  if (!left.isEmpty()) {
    r.ok = false;
    r.text = job + QStringLiteral(
                       " wurde unterbrochen und konnte nicht vollständig rückgängig gemacht werden.\r\n"
                       "Nicht zurückgelegt: %1\r\nDie bisherigen Dateien liegen im Ordner %2.")
                       .arg(left.join(QStringLiteral(", ")), dataDir + j->safety);
    return r;
  }
  removeTree(dataDir + j->safety);
  if (!j->staging.isEmpty()) removeTree(dataDir + j->staging);
  dropJournal(dataDir);
  r.text = job + QStringLiteral(
                     " wurde unterbrochen und ist rückgängig gemacht worden; es gelten die bisherigen "
                     "Daten.\r\n");
  r.text += restored.isEmpty() ? QStringLiteral("Es war noch keine Datei ersetzt.")
                               : QStringLiteral("Zurückgelegt: ") + restored.join(QStringLiteral(", "));
  return r;
}

}  // namespace vz
