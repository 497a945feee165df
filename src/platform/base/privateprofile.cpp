/*
 * Reads and writes INI files as a list of lines that keeps each line's original bytes and line
 * end, so serialize gives back untouched lines unchanged. Every read parses the whole file anew.
 * Every write goes through modify, which takes a SideLock on the lock file named by sideLockPath,
 * rereads the file under that lock, applies an edit to the parsed Document, and replaces the file
 * through AtomicFile only when the bytes changed. ProfileEdit works on that same Document inside
 * update, and ProfileLock holds the same side lock without editing. The lock timeout is one atomic
 * value shared by the whole process.
 */
#include "platform/base/privateprofile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/atomicfile.h"
#include "platform/base/codepage.h"
#include "platform/base/syserror.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"

namespace vz {
namespace {

// Process-wide; each SideLock reads it once, when it starts waiting.
std::atomic<int> g_lockTimeoutMs{10000};

// raw is what gets written back; name and value are decoded copies used only for matching and
// reading.
struct Line {
  enum class Kind { Blank, Comment, Section, Entry };
  QByteArray raw;  // the line's bytes without its line end
  QByteArray eol;  // "\r\n", "\n", "\r" or empty for a last line without one
  Kind kind = Kind::Blank;
  QString name;   // section name or key, trimmed
  QString value;  // entries: the value as read
};

struct Document {
  std::vector<Line> lines;
  // parse replaces this with the first line end it finds; a file with none keeps CRLF.
  QByteArray eol = "\r\n";  // line end for new lines
};

Line parseLine(QByteArray raw, QByteArray eol) {
  Line l;
  l.raw = std::move(raw);
  l.eol = std::move(eol);
  const QString text = decode(CodePage::Ansi, l.raw).trimmed();
  if (text.isEmpty()) {
    l.kind = Line::Kind::Blank;
  } else if (text.startsWith(QLatin1Char(';'))) {
    l.kind = Line::Kind::Comment;
  } else if (text.startsWith(QLatin1Char('['))) {
    l.kind = Line::Kind::Section;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // A header without "]" takes the rest of the line as its name.
    l.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
  } else {
    l.kind = Line::Kind::Entry;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // left(-1) is the whole text, so a line without "=" becomes an entry with an empty value.
    l.name = text.left(eq).trimmed();  // a line without "=" is a key without value
    if (eq >= 0) {
      l.value = text.mid(eq + 1).trimmed();
      // Quotes are stripped only when they stand at both ends; a lone `"` of length 1 is kept.
      if (l.value.size() >= 2 && l.value.startsWith(QLatin1Char('"')) && l.value.endsWith(QLatin1Char('"')))
        l.value = l.value.mid(1, l.value.size() - 2);
    }
  }
  return l;
}

Document parse(const QByteArray& bytes) {
  Document doc;
  bool eolSeen = false;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    qsizetype next = end;
    if (next < bytes.size() && bytes[next] == '\r') ++next;
    if (next < bytes.size() && bytes[next] == '\n') ++next;
    QByteArray eol = bytes.mid(end, next - end);
    if (!eolSeen && !eol.isEmpty()) {
      doc.eol = eol;
      eolSeen = true;
    }
    // Empty input yields no lines, and a final line without a line end keeps an empty eol.
    doc.lines.push_back(parseLine(bytes.mid(pos, end - pos), std::move(eol)));
    pos = next;
  }
  return doc;
}

QByteArray serialize(const Document& doc) {
  QByteArray out;
  for (const Line& l : doc.lines) out += l.raw + l.eol;
  return out;
}

bool same(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Calls f(index) for every entry line of the named section(s), in file order.
template <class F>
void forEachEntry(const Document& doc, QStringView section, F f) {
  bool inSection = false;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& l = doc.lines[i];
    if (l.kind == Line::Kind::Section)
      inSection = same(l.name, section);
    else if (inSection && l.kind == Line::Kind::Entry)
      f(i);
  }
}

Line makeLine(const Document& doc, const QString& text) { return parseLine(encode(CodePage::Ansi, text), doc.eol); }

void insertLine(Document& doc, size_t at, const QString& text) {
  // When the line before was a last line with no line end, it gets the document's line end so the
  // new line does not run into it.
  if (at > 0 && doc.lines[at - 1].eol.isEmpty()) doc.lines[at - 1].eol = doc.eol;
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), makeLine(doc, text));
}

void setValue(Document& doc, const QString& section, const QString& key, const QString& value) {
  std::optional<size_t> header, lastEntry, existing;
  for (size_t i = 0; i < doc.lines.size() && !header; ++i)
    if (doc.lines[i].kind == Line::Kind::Section && same(doc.lines[i].name, section)) header = i;
  forEachEntry(doc, section, [&](size_t i) {
    // The first match across all same-named sections is the one changed, the same entry findValue
    // reads.
    if (!existing && same(doc.lines[i].name, key)) existing = i;
  });
  if (existing) {
    Line& l = doc.lines[*existing];
    const QByteArray eol = l.eol;
    // The line is rebuilt from the stored key spelling; makeLine sets doc.eol, so the line's own
    // end is put back after it.
    l = makeLine(doc, l.name + QLatin1Char('=') + value);
    l.eol = eol;
    return;
  }
  if (header) {
    // After the last entry of the section, so that comments and blank lines before the next
    // section stay with it.
    bool inFirst = false;
    // The header line itself sets inFirst, so the scan stops at the next section. For "[a] x=1
    // ;note [b]", the new key lands after "x=1" and before ";note".
    for (size_t i = *header; i < doc.lines.size(); ++i) {
      if (doc.lines[i].kind == Line::Kind::Section) {
        if (inFirst) break;
        inFirst = true;
      } else if (doc.lines[i].kind == Line::Kind::Entry) {
        lastEntry = i;
      }
    }
    insertLine(doc, (lastEntry ? *lastEntry : *header) + 1, key + QLatin1Char('=') + value);
    return;
  }
  // A blank line separates the new section unless the file is empty or already ends with a blank
  // line.
  if (!doc.lines.empty() && doc.lines.back().kind != Line::Kind::Blank) insertLine(doc, doc.lines.size(), QString());
  insertLine(doc, doc.lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
  insertLine(doc, doc.lines.size(), key + QLatin1Char('=') + value);
}

void removeEntry(Document& doc, const QString& section, const QString& key) {
  std::vector<size_t> doomed;
  forEachEntry(doc, section, [&](size_t i) {
    if (same(doc.lines[i].name, key)) doomed.push_back(i);
  });
  // Erasing from the back keeps the stored indices of earlier lines valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*it));
}

void removeSection(Document& doc, const QString& section) {
  std::vector<Line> kept;
  bool inSection = false;
  for (Line& l : doc.lines) {
    if (l.kind == Line::Kind::Section) inSection = same(l.name, section);
    // Lines before the first header are always kept; every same-named section goes, each up to the
    // next header.
    if (!inSection) kept.push_back(std::move(l));
  }
  doc.lines = std::move(kept);
}

// An advisory lock on the side file, held until destruction. Open-file-description locks, so that
// two writers in one process exclude each other like two processes do.
class SideLock {
 public:
  explicit SideLock(const QString& lockPath) {
    // O_CREAT makes the lock file on first use; O_CLOEXEC keeps child processes from inheriting
    // the descriptor.
    m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
      m_error = systemErrorText(errno);
      return;
    }
    const QDeadlineTimer deadline(PrivateProfile::lockTimeout());
    for (;;) {
      // Zero-initialised, so l_start and l_len are 0, which locks the whole file, and l_pid is 0
      // as open-file-description locks require.
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0) {
        m_locked = true;
        return;
      }
      // EAGAIN or EACCES means another holder, and EINTR is retried as well; any other error fails
      // at once without waiting.
      if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || deadline.hasExpired()) {
        m_error = errno == EAGAIN || errno == EACCES ? QStringLiteral("von einem anderen Arbeitsplatz gesperrt")
                                                     : systemErrorText(errno);
        return;
      }
      // Never sleep past the deadline: the caller's timeout is what the user waits at most.
      QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 5)));
    }
  }
  ~SideLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing the description releases the lock
  }
  SideLock(const SideLock&) = delete;
  SideLock& operator=(const SideLock&) = delete;
  bool locked() const { return m_locked; }
  const QString& error() const { return m_error; }

 private:
  int m_fd = -1;
  bool m_locked = false;
  QString m_error;
};

bool validName(const QString& s, QChar forbidden) {
  // Line breaks are refused because a name holding them would become several lines.
  return !s.isEmpty() && !s.contains(forbidden) && !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
}

struct CleanEntry {
  QString section, key, value;
};

// The names trimmed and the value on one line; nullopt for names that would change the layout.
std::optional<CleanEntry> cleanEntry(const QString& section, const QString& key, const QString& value) {
  // The value is not trimmed here; parseLine trims it when the file is read back.
  CleanEntry e{section.trimmed(), key.trimmed(), value};
  if (!validName(e.section, QLatin1Char(']')) || !validName(e.key, QLatin1Char('=')) ||
      e.key.startsWith(QLatin1Char('[')) || e.key.startsWith(QLatin1Char(';')))
    return std::nullopt;
  // CRLF is replaced first so that it becomes one blank, not two.
  e.value.replace(QLatin1String("\r\n"), QLatin1String(" "));
  e.value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  e.value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return e;
}

std::optional<QString> findValue(const Document& doc, QStringView section, QStringView key) {
  std::optional<QString> result;
  const QStringView k = key.trimmed();
  forEachEntry(doc, section.trimmed(), [&](size_t i) {
    if (!result && same(doc.lines[i].name, k)) result = doc.lines[i].value;
  });
  return result;
}

}  // namespace

// Wraps Document so the header can name it without showing the line structure.
struct ProfileDocument {
  Document& doc;
};

std::optional<QString> ProfileEdit::readString(QStringView section, QStringView key) const {
  return findValue(m_doc.doc, section, key);
}

bool ProfileEdit::writeString(const QString& section, const QString& key, const QString& value) {
  const std::optional<CleanEntry> e = cleanEntry(section, key, value);
  if (!e) return false;
  setValue(m_doc.doc, e->section, e->key, e->value);
  return true;
}

void ProfileEdit::deleteEntry(const QString& section, const QString& key) {
  removeEntry(m_doc.doc, section.trimmed(), key.trimmed());
}

int profileInt(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  long long n = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    n = n * 10 + (text[i].unicode() - '0');
    // Saturates at INT_MAX, so "-99999999999" gives -INT_MAX. Leading blanks are not skipped, and
    // "12abc" gives 12.
    if (n > std::numeric_limits<int>::max()) n = std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -n : n);
}

PrivateProfile::PrivateProfile(QString path) : m_path(std::move(path)) {}

int PrivateProfile::lockTimeout() { return g_lockTimeoutMs.load(); }
void PrivateProfile::setLockTimeout(int ms) { g_lockTimeoutMs.store(ms); }

// Resolved on each call, so a file created later under another case is found.
QString PrivateProfile::resolvedPath() const { return resolvePath(m_path); }
bool PrivateProfile::exists() const { return QFileInfo(resolvedPath()).isFile(); }

// A missing file and one that cannot be opened both give found false; modify tells them apart with
// QFileInfo::exists.
QByteArray PrivateProfile::readBytes(bool* found) const {
  QFile f(resolvedPath());
  *found = f.open(QIODevice::ReadOnly);
  return *found ? f.readAll() : QByteArray();
}

std::optional<QString> PrivateProfile::readString(QStringView section, QStringView key) const {
  bool found = false;
  const QByteArray bytes = readBytes(&found);
  if (!found) return std::nullopt;
  return findValue(parse(bytes), section, key);
}

QStringList PrivateProfile::sectionNames() const {
  bool found = false;
  // A missing file parses to no lines, so the list is empty.
  const Document doc = parse(readBytes(&found));
  QStringList names;
  for (const Line& l : doc.lines)
    if (l.kind == Line::Kind::Section && !names.contains(l.name, Qt::CaseInsensitive)) names << l.name;
  return names;
}

QStringList PrivateProfile::keyNames(QStringView section) const {
  bool found = false;
  const Document doc = parse(readBytes(&found));
  QStringList names;
  forEachEntry(doc, section.trimmed(), [&](size_t i) {
    if (!names.contains(doc.lines[i].name, Qt::CaseInsensitive)) names << doc.lines[i].name;
  });
  return names;
}

namespace {

// One lock name for every spelling of the file name, so that all writers meet on it.
QString sideLockPath(const QString& path) {
  // For "/d/Setup.INI" the lock is ".setup.ini.lck" in the resolved "/d/". Lower-casing the name
  // and resolving the directory make every spelling meet on the same lock.
  const QString name = fileBaseName(path) + fileExtension(path);
  QString dir = fileDirectory(path);
  if (!dir.isEmpty()) dir = resolvePath(dir);
  return resolvePath(dir + QLatin1Char('.') + name.toLower() + QStringLiteral(".lck"));
}

}  // namespace

struct ProfileLock::Held {
  explicit Held(const QString& path) : lock(sideLockPath(path)) {}
  SideLock lock;
};

ProfileLock::ProfileLock(const QString& path) : m_held(std::make_unique<Held>(path)) {}
ProfileLock::~ProfileLock() = default;
bool ProfileLock::locked() const { return m_held->lock.locked(); }
const QString& ProfileLock::errorString() const { return m_held->lock.error(); }

template <class Edit>
bool PrivateProfile::modify(Edit edit) {
  m_error.clear();
  // The lock is held until modify returns, which covers the reread and the replace.
  const SideLock lock(sideLockPath(m_path));
  if (!lock.locked()) {
    m_error = QStringLiteral("Die Einstellungsdatei %1 kann nicht gesperrt werden: %2").arg(m_path, lock.error());
    return false;
  }
  // Read under the lock: another workstation may have changed the file since our last look.
  const QString target = resolvedPath();
  bool found = false;
  const QByteArray before = readBytes(&found);
  // A file that exists but cannot be read is reported rather than overwritten with a new one.
  if (!found && QFileInfo::exists(target)) {
    m_error = QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden.").arg(target);
    return false;
  }
  Document doc = parse(before);
  // An edit that returns false means nothing to write, which still counts as success.
  if (!edit(doc, found)) return true;
  const QByteArray after = serialize(doc);
  // Identical bytes skip the replace; a missing file always gets written once the edit has
  // accepted it.
  if (found && after == before) return true;

  QString why;
  if (!AtomicFile::replace(target, after, &why)) {
    m_error = QStringLiteral("Die Einstellungsdatei %1 kann nicht geschrieben werden.\n%2").arg(target, why);
    return false;
  }
  return true;
}

bool PrivateProfile::writeString(const QString& section, const QString& key, const QString& value) {
  const std::optional<CleanEntry> e = cleanEntry(section, key, value);
  if (!e) {
    m_error = QStringLiteral("Ungültiger Abschnitt oder Schlüssel: [%1] %2").arg(section, key);
    return false;
  }
  // e is captured by reference; this is safe to do because modify calls the edit before it
  // returns.
  return modify([&](Document& doc, bool) {
    setValue(doc, e->section, e->key, e->value);
    return true;
  });
}

bool PrivateProfile::update(const std::function<bool(ProfileEdit&)>& change) {
  return modify([&](Document& doc, bool found) {
    ProfileDocument wrapped{doc};
    ProfileEdit edit(wrapped, found);
    // A change that leaves a missing file empty creates nothing.
    return change(edit) && (found || !doc.lines.empty());
  });
}

bool PrivateProfile::deleteEntry(const QString& section, const QString& key) {
  m_error.clear();
  if (!readString(section, key)) return true;  // nothing to remove: no lock, no write
  return modify([&](Document& doc, bool found) {
    // The file disappeared between the check and the lock, so there is nothing to remove.
    if (!found) return false;
    removeEntry(doc, section.trimmed(), key.trimmed());
    return true;
  });
}

bool PrivateProfile::deleteSection(const QString& section) {
  m_error.clear();
  // The name is compared trimmed and without regard to case, the same way removeSection matches
  // it.
  if (!sectionNames().contains(section.trimmed(), Qt::CaseInsensitive)) return true;
  return modify([&](Document& doc, bool found) {
    if (!found) return false;
    removeSection(doc, section.trimmed());
    return true;
  });
}

}  // namespace vz
