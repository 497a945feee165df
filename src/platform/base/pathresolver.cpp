#include "platform/base/pathresolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <ctime>

namespace vz {
namespace {

QString join(const QString& dir, const QString& name) {
  if (dir.isEmpty()) return name;
  return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

enum class Lookup { Found, None, Unreadable, Gone };

// What one stat tells about a folder: which folder it is and when its entries last changed.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{}, changed{};
  bool operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

// One reading of a folder: every entry, and for each case-folded name the entry that answers it.
struct Listing {
  Stamp stamp;
  bool trusted = false;
  QSet<QString> exact;
  QHash<QString, QString> folded;
};

// When a listing may be used again. A folder's times change with every entry made, removed or
// renamed in it, but only to the file system's step: two seconds on FAT, whole seconds on some
// shares, 10 ms on exFAT, a clock tick on a local disk. A change in the same step as the reading
// would leave the times as they were, so a listing is used again only when it was read a step
// (and a margin) after the folder's last change; until then every lookup lists the folder again.
// Times with a part below 10 ms show a fine step; any other are taken as two seconds. On a share
// the times come from the server's clock: one more than a second behind ours defeats this for a
// coarse step (for a fine one a change still moves the times).
constexpr qint64 kSettledCoarseNs = 3'000'000'000;
constexpr qint64 kSettledFineNs = 100'000'000;
// More folders than this are not kept: the program works in a handful.
constexpr qsizetype kMaxListings = 256;

struct ProgramFolder {
  QString given;     // as set, cleaned, without a trailing "/"
  QString resolved;  // the spelling on disk; empty until the folder exists
};

struct State {
  QMutex mutex;
  QHash<QString, Listing> listings;
  QHash<QString, ProgramFolder> folders;
  std::function<void(const QString&)> hook;
};

State& state() {
  static State s;
  return s;
}

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool lookupIn(const Listing& l, const QString& name, QString& found) {
  if (l.exact.contains(name)) {
    found = name;
    return true;
  }
  const auto it = l.folded.constFind(name.toCaseFolded());
  if (it == l.folded.constEnd()) return false;
  found = *it;
  return true;
}

// The entry of `dir` spelt exactly `name` if there is one, else the first (in name order) that
// equals it without regard to case. Asking whether the given spelling exists would not do: a file
// system that ignores case (exFAT, FAT, SMB) says yes to every spelling, and some of them then keep
// one cache per spelling of the same file.
//
// A kept listing answers when one stat shows the same folder with the same times and the listing
// was read after those times had settled (see kSettledCoarseNs). A name it does not hold is looked up in
// a fresh listing: another workstation may have just made it, and where the client keeps a
// folder's times for a moment (a share's attribute cache) the stat would not show it yet. A name
// it holds that another workstation renamed in that moment is found by the caller that fails to
// open it (resolvePathAfresh); on a share that ignores case the old spelling still reaches it.
Lookup findEntry(const QString& dir, const QString& name, QString& found, bool afresh) {
  found.clear();
  const QByteArray encoded = QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct stat st {};
  if (::stat(encoded.constData(), &st) != 0) return Lookup::Gone;
  if (!S_ISDIR(st.st_mode)) return Lookup::Unreadable;
  Stamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.modified = st.st_mtim;
  stamp.changed = st.st_ctim;

  State& s = state();
  const QMutexLocker lock(&s.mutex);
  if (!afresh) {
    const auto kept = s.listings.constFind(dir);
    if (kept != s.listings.constEnd() && kept->trusted && kept->stamp == stamp && lookupIn(*kept, name, found))
      return Lookup::Found;
  }

  DIR* d = ::opendir(encoded.constData());
  if (!d) return Lookup::Unreadable;
  if (s.hook) s.hook(dir);
  Listing l;
  l.stamp = stamp;
  const bool coarse = st.st_mtim.tv_nsec % 10'000'000 == 0;
  l.trusted = nanoseconds(now) - std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)) >=
              (coarse ? kSettledCoarseNs : kSettledFineNs);
  while (const dirent* e = ::readdir(d)) {
    const QString entry = QFile::decodeName(e->d_name);
    l.exact.insert(entry);
    const QString key = entry.toCaseFolded();
    const auto it = l.folded.find(key);
    if (it == l.folded.end())
      l.folded.insert(key, entry);
    else if (entry < *it)
      *it = entry;
  }
  ::closedir(d);
  const bool hit = lookupIn(l, name, found);
  if (s.listings.size() >= kMaxListings) s.listings.clear();
  s.listings.insert(dir, std::move(l));
  return hit ? Lookup::Found : Lookup::None;
}

// Walks `parts` down from `current`, which exists as it is spelt; false when it does not.
bool walk(QString& current, const QStringList& parts, bool afresh) {
  bool missing = false;
  for (const QString& part : parts) {
    if (missing || part == QLatin1String(".") || part == QLatin1String("..")) {
      current = join(current, part);
      continue;
    }
    QString found;
    const Lookup lookup = findEntry(current, part, found, afresh);
    if (lookup == Lookup::Gone && &part == &parts.first()) return false;
    if (lookup == Lookup::Found) {
      current = join(current, found);
      continue;
    }
    // A folder that may be passed but not read, or an entry the reading missed: the given
    // spelling stands as long as it exists.
    current = join(current, part);
    if (!QFileInfo::exists(current)) missing = true;
  }
  return true;
}

// The whole path from its root, without the program folders.
QString walkFromRoot(const QString& path, bool afresh) {
  QString prefix;
  if (path.startsWith(QLatin1String("//")))
    prefix = QStringLiteral("//");
  else if (path.startsWith(QLatin1Char('/')))
    prefix = QStringLiteral("/");
  QString current = prefix;
  walk(current, path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts), afresh);
  return current;
}

bool startsWithFolder(const QString& path, const QString& folder) {
  return !folder.isEmpty() && path.startsWith(folder) &&
         (path.size() == folder.size() || path.at(folder.size()) == QLatin1Char('/'));
}

// The program folder the path lies in (the longest, as given or as resolved): its role and the
// length of the path's part that names it; an empty role when there is none.
QString programFolderOf(const QString& path, qsizetype& length) {
  State& s = state();
  const QMutexLocker lock(&s.mutex);
  QString role;
  length = 0;
  for (auto it = s.folders.constBegin(); it != s.folders.constEnd(); ++it)
    for (const QString& spelling : {it->given, it->resolved})
      if (spelling.size() > length && startsWithFolder(path, spelling)) {
        role = it.key();
        length = spelling.size();
      }
  return role;
}

// The program folder's spelling on disk, resolved from "/" when it is not known yet (or `again`);
// empty while the folder does not exist.
QString settledFolder(const QString& role, bool again) {
  State& s = state();
  ProgramFolder folder;
  {
    const QMutexLocker lock(&s.mutex);
    folder = s.folders.value(role);
  }
  if (!folder.resolved.isEmpty() && !again) return folder.resolved;
  const QString resolved = walkFromRoot(folder.given, false);
  const bool exists = QFileInfo(resolved).isDir();
  const QMutexLocker lock(&s.mutex);
  auto it = s.folders.find(role);
  if (it != s.folders.end() && it->given == folder.given) it->resolved = exists ? resolved : QString();
  return exists ? resolved : QString();
}

QString resolve(const QString& path, bool afresh) {
  if (path.isEmpty()) return path;
  const bool trailing = path.endsWith(QLatin1Char('/'));
  QString current;
  qsizetype length = 0;
  const QString role = programFolderOf(path, length);
  const QStringList below = path.mid(length).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  bool walked = false;
  for (const bool again : {false, true}) {
    current = role.isEmpty() ? QString() : settledFolder(role, again);
    if (current.isEmpty()) break;
    // A folder gone from where it was (moved or renamed meanwhile) is looked for from "/" again.
    walked = walk(current, below, afresh);
    if (walked) break;
  }
  if (!walked) current = walkFromRoot(path, afresh);
  if (trailing && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
  return current;
}

}  // namespace

QString resolvePath(const QString& path) { return resolve(path, false); }

QString resolvePathAfresh(const QString& path) { return resolve(path, true); }

bool pathExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(resolvePath(path)); }

void setProgramFolder(const QString& role, const QString& folder) {
  State& s = state();
  QString given = folder.trimmed();
  if (given.isEmpty() || !given.startsWith(QLatin1Char('/'))) {
    const QMutexLocker lock(&s.mutex);
    s.folders.remove(role);
    return;
  }
  given = QDir::cleanPath(given);
  if (given == QLatin1String("/")) given.clear();  // the root has nothing above it
  {
    const QMutexLocker lock(&s.mutex);
    if (given.isEmpty()) {
      s.folders.remove(role);
      return;
    }
    if (s.folders.value(role).given == given) return;
    s.folders.insert(role, ProgramFolder{given, QString()});
  }
  static_cast<void>(settledFolder(role, false));
}

void setListingHook(std::function<void(const QString& folder)> hook) {
  State& s = state();
  const QMutexLocker lock(&s.mutex);
  s.hook = std::move(hook);
}

QList<QStringList> caseClashes(const QString& directory) {
  const QStringList entries =
      QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QList<QStringList> groups;
  QHash<QString, qsizetype> byKey;
  for (const QString& e : entries) {
    const QString key = e.toCaseFolded();
    const auto it = byKey.constFind(key);
    if (it == byKey.constEnd()) {
      byKey.insert(key, groups.size());
      groups.append(QStringList{e});
    } else {
      groups[*it].append(e);
    }
  }
  QList<QStringList> clashes;
  for (const QStringList& g : groups)
    if (g.size() > 1) clashes.append(g);
  return clashes;
}

}  // namespace vz
