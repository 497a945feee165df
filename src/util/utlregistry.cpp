/*
 * Wraps one registry key, a root plus a subkey path, over backend(), with sections as paths below
 * that key. Each read and write records its outcome in m_lastError, and a read of a missing value
 * writes the default back unless m_readOnly is set. Copies recurse over child keys through cloned
 * targets, and moves delete a source only after its copy compares equal. Export writes REGEDIT4
 * text that parseExport reads back; saveKey, restoreKey and replaceKey use this text as a key's
 * backup.
 */
#include "util/utlregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/codepage.h"
#include "util/utlfilebin.h"

namespace vz {

namespace rerr = desk::regerror;

namespace {

bool samePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Two upper-case hex digits: 10 gives "0A" and 255 gives "FF".
QString hexByte(quint8 b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// The only roots setUseKey accepts and the only ones useKeyString can name.
const struct {
  desk::RegRoot root;
  const char* name;
} kRoots[] = {{desk::kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},
              {desk::kHkeyCurrentUser, "HKEY_CURRENT_USER"},
              {desk::kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"},
              {desk::kHkeyUsers, "HKEY_USERS"}};

}  // namespace

// Slashes become backslashes, and exactly one backslash separates the parts: ("A/B", "C") gives
// "A\B\C", while ("A\", "\C") and ("A", "\C") both give "A\C". An empty path gives the name as it
// is.
QString utlJoinKeyPath(const QString& pathIn, const QString& nameIn) {
  QString path = pathIn;
  QString name = nameIn;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  name.replace(QLatin1Char('/'), QLatin1Char('\\'));
  QString joined;
  if (path.isEmpty())
    joined = name;
  else if (path.endsWith(QLatin1Char('\\')))
    joined = path + (name.startsWith(QLatin1Char('\\')) ? name.mid(1) : name);
  else
    joined = path + (name.startsWith(QLatin1Char('\\')) ? name : QLatin1Char('\\') + name);
  // A trailing backslash is dropped unless it follows a colon, so "X:\" keeps it and "A\B\"
  // becomes "A\B".
  if (joined.endsWith(QLatin1Char('\\')) && !(joined.size() >= 2 && joined[joined.size() - 2] == QLatin1Char(':')))
    joined.chop(1);
  return joined;
}

// m_time packs the hours from bit 11 up, the minutes in bits 5 to 10 and the seconds halved in
// bits 0 to 4. For example, 27439 is 13 << 11 plus 25 << 5 plus 15, giving "13:25:30".
QString UtlRegKeyInfo::lastWriteTime() const {
  return QStringLiteral("%1:%2:%3")
      .arg(m_time >> 11, 2, 10, QLatin1Char('0'))
      .arg(m_time >> 5 & 63, 2, 10, QLatin1Char('0'))
      .arg((m_time & 31) * 2, 2, 10, QLatin1Char('0'));
}

Date UtlRegKeyInfo::lastWriteDate() const {
  if (m_date == 0) return {};
  // The year counts from 1980 in bits 9 and up, the month sits in bits 5 to 8 and the day in bits
  // 0 to 4; a stored 0 gives a default Date.
  return Date::fromYmd((m_date >> 9) + 1980, m_date >> 5 & 15, m_date & 31);
}

UtlRegistry::UtlRegistry(const QString& subKey, desk::RegRoot root) : m_root(desk::kHkeyLocalMachine) {
  setSubKey(subKey);
  setUseKey(root);
}

QString UtlRegistry::setSubKey(const QString& subKey) {
  // Surrounding blanks and a single leading backslash are removed: " \Software\App " becomes
  // "Software\App".
  QString s = subKey.trimmed();
  if (s.startsWith(QLatin1Char('\\'))) s.remove(0, 1);
  m_subKey = s;
  return m_subKey;
}

desk::RegRoot UtlRegistry::setUseKey(desk::RegRoot root) {
  for (const auto& r : kRoots)
    if (r.root == root) m_root = root;
  return m_root;
}

QString UtlRegistry::useKeyString() const {
  for (const auto& r : kRoots)
    if (r.root == m_root) return QString::fromLatin1(r.name);
  return {};
}

QString UtlRegistry::buildSubKey(const QString& section) const {
  return section.isEmpty() ? m_subKey : m_subKey + QLatin1Char('\\') + section;
}

// An empty name keeps the key. Otherwise the name is trimmed, loses one leading backslash, is
// appended, and the result goes through setSubKey again.
QString UtlRegistry::moveDownTo(const QString& sub) {
  if (!sub.isEmpty()) {
    QString s = sub.trimmed();
    if (s.startsWith(QLatin1Char('\\'))) s.remove(0, 1);
    setSubKey(m_subKey + QLatin1Char('\\') + s);
  }
  return m_subKey;
}

// Asking for more levels than keyLevel() reports changes nothing. For each level, a two-character
// drive prefix such as "C:" and a trailing backslash are dropped, then the path is cut at its last
// backslash. So "A\B\C" moved up 2 gives "A", and a path without a backslash becomes empty.
QString UtlRegistry::moveUpTo(int levels) {
  if (levels > keyLevel()) return m_subKey;
  for (int i = 0; i < levels; ++i) {
    QString s = m_subKey;
    if (s.size() >= 2 && s[1] == QLatin1Char(':')) s.remove(0, 2);
    if (s.endsWith(QLatin1Char('\\'))) s.chop(1);
    const qsizetype cut = s.lastIndexOf(QLatin1Char('\\'));
    m_subKey = cut < 0 ? QString() : s.left(cut);
  }
  return m_subKey;
}

UtlRegistry UtlRegistry::cloneSelf() const {
  UtlRegistry copy(m_subKey, m_root);
  copy.m_type = m_type;
  return copy;
}

UtlRegistry UtlRegistry::createSubKeyObject(const QString& section) const {
  UtlRegistry copy = cloneSelf();
  copy.setSubKey(buildSubKey(section));
  return copy;
}

// Counts the direct subkeys and values, finds the longest subkey name and value name in
// characters, and the largest value in bytes. A value the backend no longer returns adds nothing
// to the data maximum.
std::optional<UtlRegKeyInfo> UtlRegistry::keyInfo() const {
  const QString path = m_subKey;
  if (!backend().keyExists(m_root, path)) {
    m_lastError = rerr::kFileNotFound;
    return std::nullopt;
  }
  const QStringList keys = backend().subKeys(m_root, path);
  const QStringList values = backend().valueNames(m_root, path);
  quint32 maxKey = 0, maxName = 0, maxData = 0;
  for (const QString& k : keys) maxKey = std::max<quint32>(maxKey, static_cast<quint32>(k.size()));
  for (const QString& v : values) {
    maxName = std::max<quint32>(maxName, static_cast<quint32>(v.size()));
    if (const auto value = backend().value(m_root, path, v))
      maxData = std::max<quint32>(maxData, static_cast<quint32>(value->bytes().size()));
  }
  m_lastError = rerr::kSuccess;
  return UtlRegKeyInfo(static_cast<quint32>(keys.size()), maxKey, static_cast<quint32>(values.size()), maxName,
                       maxData);
}

// ---------------------------------------------------------------------------------------------
// Reading

std::optional<desk::RegValue> UtlRegistry::readValue(const QString& section, const QString& entry) const {
  // A missing key and a missing value both record kFileNotFound, so the error does not tell them
  // apart.
  const QString path = buildSubKey(section);
  if (!backend().keyExists(m_root, path)) {
    m_lastError = rerr::kFileNotFound;
    return std::nullopt;
  }
  auto v = backend().value(m_root, path, entry);
  m_lastError = v ? rerr::kSuccess : rerr::kFileNotFound;
  return v;
}

quint32 UtlRegistry::getDataType(const QString& section, const QString& entry) const {
  const auto v = readValue(section, entry);
  return v ? v->typeNumber() : 0;
}

qint64 UtlRegistry::getDataSize(const QString& section, const QString& entry) const {
  const auto v = readValue(section, entry);
  return v ? v->bytes().size() : 0;
}

// At most size bytes are copied, but the full data size is returned, so a result above size shows
// that the buffer was too short. A missing value returns size itself and leaves the buffer alone.
qint64 UtlRegistry::getData(const QString& section, const QString& entry, void* buffer, qint64 size) const {
  const auto v = readValue(section, entry);
  if (!v) return size;
  const QByteArray data = v->bytes();
  if (buffer && size > 0)
    std::memcpy(buffer, data.constData(), static_cast<size_t>(std::min<qint64>(size, data.size())));
  return data.size();
}

bool UtlRegistry::keyExist(const QString& section) const {
  const bool exists = backend().keyExists(m_root, buildSubKey(section));
  m_lastError = exists ? rerr::kSuccess : rerr::kFileNotFound;
  return exists;
}

bool UtlRegistry::entryExist(const QString& section, const QString& entry) const {
  return readValue(section, entry).has_value();
}

// Types 4 and 5 come back as their decimal number, types 0 to 3 and 6 to 8 as their bytes less the
// last one, and any other type as "". Trailing blanks are cut in every case, defaults included.
QString UtlRegistry::getString(const QString& section, const QString& entry, const QString& defaultValue) const {
  QString text;
  const auto v = readValue(section, entry);
  if (v) {
    const quint32 t = v->typeNumber();
    if (t == 4 || t == 5) {
      text = QString::number(getInt(section, entry));
    } else if (t <= 3 || (t >= 6 && t <= 8)) {
      QByteArray data = v->bytes();
      data.chop(1);
      text = fromAnsi(data);
    }
  } else {
    // Writing through the cast means that even a const read can store a value and change
    // m_lastError when the object is not read-only.
    if (!m_readOnly) const_cast<UtlRegistry*>(this)->writeString(section, entry, defaultValue);
    text = defaultValue;
  }
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}

qint64 UtlRegistry::getInt(const QString& section, const QString& entry, qint64 defaultValue) const {
  const auto v = readValue(section, entry);
  if (!v) {
    if (!m_readOnly) const_cast<UtlRegistry*>(this)->writeInt(section, entry, defaultValue);
    return defaultValue;
  }
  const quint32 t = v->typeNumber();
  // An existing value of another type gives 0, not the default; a number stored in fewer than 4
  // bytes gives the default.
  if (t != 4 && t != 5) return 0;
  const QByteArray data = v->bytes();
  if (data.size() < 4) return defaultValue;  // nothing is read beyond the stored bytes
  quint32 n = 0;
  // Type 4 is read low byte first and type 5 high byte first: bytes 01 00 00 00 give 1 as type 4
  // and 16777216 as type 5. The result is unsigned, so a stored -1 reads back as 4294967295.
  for (int i = 0; i < 4; ++i) {
    const quint8 b = static_cast<quint8>(data[t == 4 ? 3 - i : i]);
    n = n << 8 | b;
  }
  return n;
}

QStringList UtlRegistry::getStringArray(const QString& section, const QString& entry,
                                        const QStringList& defaultValue) const {
  const auto v = readValue(section, entry);
  if (!v) {
    if (!m_readOnly) const_cast<UtlRegistry*>(this)->writeStringArray(section, entry, defaultValue);
    return defaultValue;
  }
  QStringList result;
  if (v->typeNumber() != 7) return result;
  // The pieces end at the first empty one, which is the double terminator: "a\0b\0\0" gives a and
  // b, and an empty string inside the list ends it early.
  for (const QByteArray& piece : v->bytes().split('\0')) {
    if (piece.isEmpty()) break;
    result.append(fromAnsi(piece));
  }
  return result;
}

QStringList UtlRegistry::getEntries(const QString& section) const {
  m_lastError = rerr::kSuccess;
  return backend().valueNames(m_root, buildSubKey(section));
}

QStringList UtlRegistry::getSections(const QString& section) const {
  m_lastError = rerr::kSuccess;
  return backend().subKeys(m_root, buildSubKey(section));
}

QList<UtlRegistry::SectionEntry> UtlRegistry::getSection(const QString& section) const {
  QList<SectionEntry> entries;
  for (const QString& name : getEntries(section)) {
    const quint32 t = getDataType(section, name);
    if (t == 4 || t == 5)
      entries.append({name, Value(static_cast<double>(getInt(section, name))), t});
    else if (t <= 3 || (t >= 6 && t <= 8))
      entries.append({name, Value(getString(section, name)), t});
  }
  return entries;
}

// ---------------------------------------------------------------------------------------------
// Writing and deleting

UtlRegistry& UtlRegistry::putData(const QString& section, const QString& entry, const void* data, qint64 size,
                                  quint32 type) {
  // createKey is called first, and any error it records stops the write. A null data pointer
  // stores an empty value of the given type.
  const QString path = buildSubKey(section);
  m_lastError = backend().createKey(m_root, path);
  if (m_lastError != rerr::kSuccess) return *this;
  const QByteArray bytes(static_cast<const char*>(data), data ? static_cast<qsizetype>(std::max<qint64>(size, 0)) : 0);
  m_lastError = backend().setValue(m_root, path, entry, desk::RegValue::fromBytes(type, bytes));
  return *this;
}

UtlRegistry& UtlRegistry::writeString(const QString& section, const QString& entry, const QString& value) {
  // Values are cut to 2,048 characters, converted to ANSI and stored as type 1 with a terminating
  // NUL, which the readers drop again.
  const QByteArray bytes = toAnsi(value.left(2048)) + '\0';
  return putData(section, entry, bytes.constData(), bytes.size(), 1);
}

UtlRegistry& UtlRegistry::writeInt(const QString& section, const QString& entry, qint64 value) {
  const quint32 n = static_cast<quint32>(value);
  // Stored low byte first as type 4: 258 gives 02 01 00 00, and values wider than 32 bits keep
  // only their low 32 bits.
  const char bytes[4] = {char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24 & 0xFF)};
  return putData(section, entry, bytes, 4, 4);
}

// Each string gets its NUL and a non-empty list gets one more: {"a", "b"} gives "a\0b\0\0", and an
// empty list gives zero bytes.
UtlRegistry& UtlRegistry::writeStringArray(const QString& section, const QString& entry, const QStringList& values) {
  QByteArray bytes;
  for (const QString& s : values) bytes += toAnsi(s) + '\0';
  if (!values.isEmpty()) bytes += '\0';
  return putData(section, entry, bytes.constData(), bytes.size(), 7);
}

bool UtlRegistry::deleteEntry(const QString& section, const QString& entry) {
  m_lastError = backend().deleteValue(m_root, buildSubKey(section), entry);
  return m_lastError == rerr::kSuccess;
}

// Every entry is tried, but the result reflects only the last deletion.
bool UtlRegistry::deleteEntries(const QString& section) {
  for (const QString& name : getEntries(section)) deleteEntry(section, name);
  return m_lastError == rerr::kSuccess;
}

bool UtlRegistry::deleteSection(const QString& section) {
  // An empty path stands for a whole root: deleting it would wipe every key below the root.
  if (buildSubKey(section).isEmpty()) {
    m_lastError = rerr::kAccessDenied;
    return false;
  }
  // Children are removed first, depth first, so each key is empty when deleteOneSection removes
  // it. The result is the error of the last deletion, which is that of the section itself.
  for (const QString& name : getSections(section)) deleteSection(utlJoinKeyPath(section, name));
  deleteOneSection(section);
  return m_lastError == rerr::kSuccess;
}

UtlRegistry& UtlRegistry::deleteOneSection(const QString& section) {
  const QString path = buildSubKey(section);
  m_lastError = path.isEmpty() ? rerr::kAccessDenied : backend().deleteKey(m_root, path);
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Copying and moving

bool UtlRegistry::copyRefused(const QString& section, const UtlRegistry& target) const {
  // The same path is refused whatever the roots are; across different roots anything else is
  // allowed. Within one root, a whole root as the source is refused, and so is a target below the
  // source. For example, source "A\B" refuses "A\B\C" but allows "A\BC", because the prefix must
  // end in a backslash.
  const QString source = buildSubKey(section);
  if (samePath(source, target.subKey())) return true;
  // A copy into its own subtree would copy what it has just written, without end.
  if (target.useKey() != m_root) return false;
  return source.isEmpty() || target.subKey().startsWith(source + QLatin1Char('\\'), Qt::CaseInsensitive);
}

bool UtlRegistry::copyEntry(const QString& section, const UtlRegistry& target, const QString& entry) {
  if (copyRefused(section, target)) return false;
  const auto v = readValue(section, entry);
  if (!v) return false;
  const QByteArray data = v->bytes();
  // The target is const, so a clone does the write, into the target's own key rather than into a
  // section of it. The write's error is not checked here; moveEntry compares the result
  // afterwards.
  UtlRegistry t = target.cloneSelf();
  t.putData({}, entry, data.constData(), data.size(), v->typeNumber());
  return true;
}

bool UtlRegistry::copyEntries(const QString& section, const UtlRegistry& target) {
  if (copyRefused(section, target) || !keyExist(section)) return false;
  for (const QString& name : getEntries(section))
    if (!copyEntry(section, target, name)) return false;
  return true;
}

bool UtlRegistry::copySections(const QString& section, const UtlRegistry& target) {
  if (copyRefused(section, target) || !keyExist(section)) return false;
  for (const QString& name : getSections(section)) {
    UtlRegistry clone = target.cloneSelf();
    clone.moveDownTo(name);
    // The key itself is made even when it holds no values, so that empty keys travel too.
    backend().createKey(clone.useKey(), clone.subKey());
    const QString path = utlJoinKeyPath(section, name);
    // A child that no longer exists, or one that holds no values, does not stop the copy; a failed
    // value copy stops it only when values were there to copy.
    if (!copyEntries(path, clone) && keyExist(path) && !getEntries(path).isEmpty()) return false;
    if (!copySections(path, clone)) return false;
  }
  return true;
}

bool UtlRegistry::copySection(const QString& section, const UtlRegistry& target) {
  if (copyRefused(section, target) || !keyExist(section)) return false;
  backend().createKey(target.useKey(), target.subKey());
  // The result of the values' copy is not used; only the subkeys' copy decides the return value.
  copyEntries(section, target);
  return copySections(section, target);
}

// Checks one way only: every source value must exist in the target with the same type and bytes,
// and extra values in the target do not matter.
bool UtlRegistry::sameValues(const QString& path, const UtlRegistry& target, const QString& targetPath) const {
  for (const QString& name : backend().valueNames(m_root, path)) {
    const auto a = backend().value(m_root, path, name);
    const auto b = backend().value(target.useKey(), targetPath, name);
    if (!a || !b || a->typeNumber() != b->typeNumber() || a->bytes() != b->bytes()) return false;
  }
  return true;
}

// Applies the same test recursively: each source subkey must exist under the same name in the
// target and match there.
bool UtlRegistry::sameTree(const QString& path, const UtlRegistry& target, const QString& targetPath) const {
  if (!backend().keyExists(target.useKey(), targetPath) || !sameValues(path, target, targetPath)) return false;
  for (const QString& name : backend().subKeys(m_root, path))
    if (!sameTree(utlJoinKeyPath(path, name), target, utlJoinKeyPath(targetPath, name))) return false;
  return true;
}

bool UtlRegistry::moveEntry(const QString& section, const UtlRegistry& target, const QString& entry) {
  // The source entry is deleted only after the target's value reads back with the same type and
  // bytes.
  if (!copyEntry(section, target, entry)) return false;
  const auto a = readValue(section, entry);
  const auto b = backend().value(target.useKey(), target.subKey(), entry);
  if (!a || !b || a->typeNumber() != b->typeNumber() || a->bytes() != b->bytes()) return false;
  return deleteEntry(section, entry);
}

bool UtlRegistry::moveEntries(const QString& section, const UtlRegistry& target) {
  if (!copyEntries(section, target) || !sameValues(buildSubKey(section), target, target.subKey())) return false;
  return deleteEntries(section);
}

bool UtlRegistry::moveSection(const QString& section, const UtlRegistry& target) {
  if (!copySection(section, target) || !sameTree(buildSubKey(section), target, target.subKey())) return false;
  return deleteSection(section);
}

UtlRegistry& UtlRegistry::moveSections(const QString& section, const UtlRegistry& target) {
  // The names are taken before copying. Each child is deleted only if its subtree compares equal
  // in the target, so a child that did not copy intact stays at the source; a failed copy deletes
  // nothing.
  const QStringList names = getSections(section);
  if (!copySections(section, target)) return *this;
  for (const QString& name : names) {
    const QString path = utlJoinKeyPath(section, name);
    if (sameTree(buildSubKey(path), target, utlJoinKeyPath(target.subKey(), name))) deleteSection(path);
  }
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Export

QByteArray UtlRegistry::exportEntryToString(const QString& section, const QString& entry) const {
  const auto v = readValue(section, entry);
  if (!v) return {};
  QString line;
  // The default value is written as @, and other names are quoted with their inner quotes escaped.
  if (entry.isEmpty()) {
    line = QStringLiteral("@");
  } else {
    QString name = entry;
    name.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    line = QLatin1Char('"') + name + QLatin1Char('"');
  }
  const QByteArray data = v->bytes();
  const quint32 t = v->typeNumber();
  auto hexBytes = [&data] {
    QStringList parts;
    for (char c : data) parts.append(hexByte(static_cast<quint8>(c)));
    return parts.join(QLatin1Char(','));
  };
  // Type 1 drops its terminating NUL, then doubles each backslash and puts a backslash before each
  // quote.
  if (t == 1) {
    QString text = fromAnsi(data.left(std::max<qsizetype>(data.size() - 1, 0)));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    line += QStringLiteral("=\"") + text + QLatin1Char('"');
  } else if (t == 4) {
    quint32 n = 0;
    // Takes up to four bytes, low byte first, as eight upper-case hex digits: 02 01 00 00 gives
    // dword:00000102.
    for (qsizetype i = std::min<qsizetype>(data.size(), 4) - 1; i >= 0; --i) n = n << 8 | static_cast<quint8>(data[i]);
    line += QStringLiteral("=dword:") + QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
  } else if (t == 3) {
    line += QStringLiteral("=hex:") + hexBytes();
  } else {
    line += QStringLiteral("=hex(%1):").arg(t) + hexBytes();
  }
  return toAnsi(line);
}

bool UtlRegistry::exportSectionToFile(const QString& section, UtlFileBin& file) {
  file.writeLine(
      toAnsi(QLatin1Char('[') + useKeyString() + QLatin1Char('\\') + buildSubKey(section) + QLatin1Char(']')));
  for (const QString& name : getEntries(section)) file.writeLine(exportEntryToString(section, name));
  file.writeLine({});
  return file.errorCode() == 0;
}

bool UtlRegistry::exportToFile(const QString& section, UtlFileBin& file) {
  if (!keyExist(section)) return false;
  bool openedHere = false;
  // Only the outermost call opens the file and writes the REGEDIT4 header. The recursive calls
  // receive it open and append their keys, and only the caller that opened the file closes it.
  if (!file.isOpen()) {
    if (file.create() < 0) return false;
    openedHere = true;
    file.writeLine("REGEDIT4\r\n");
  }
  bool ok = exportSectionToFile(section, file);
  if (ok) {
    for (const QString& name : getSections(section)) {
      if (!exportToFile(utlJoinKeyPath(section, name), file)) {
        ok = false;
        break;
      }
    }
  }
  if (openedHere) ok = file.close() == 0 && ok;
  return ok;
}

bool UtlRegistry::exportToFile(const QString& section, const QString& fileName) {
  if (!keyExist(section)) return false;
  // Written under a passing name beside the target and put in place when complete, so that a
  // failed export leaves an earlier file of that name as it was.
  QString tempName;
  {
    QTemporaryFile temp(fileName + QStringLiteral(".XXXXXX"));
    if (!temp.open()) return false;
    // The name is kept after the QTemporaryFile closes at the end of this block, so that
    // UtlFileBin can open it again.
    temp.setAutoRemove(false);
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    tempName = temp.fileName();
  }
  UtlFileBin file(tempName);
  if (file.create() < 0) {
    QFile::remove(tempName);
    return false;
  }
  file.writeLine("REGEDIT4\r\n");
  bool ok = file.errorCode() == 0 && exportToFile(section, file);
  ok = ok && file.commit() == 0;
  ok = file.close() == 0 && ok;
  // The rename happens only after commit and close succeeded; on POSIX it replaces an existing
  // file of that name in one step.
  ok = ok && ::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(fileName).constData()) == 0;
  if (!ok) QFile::remove(tempName);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Hive files

namespace {

struct ParsedKey {
  QString relativePath;
  std::vector<std::pair<QString, desk::RegValue>> values;
};

// Parses comma-separated hex bytes, with blanks allowed around each: "0A, ff" gives 0A FF, and an
// empty text gives no bytes. An empty part, or one above FF, fails the whole value.
std::optional<QByteArray> parseHex(QStringView text) {
  QByteArray bytes;
  if (text.isEmpty()) return bytes;
  for (QStringView part : text.split(QLatin1Char(','))) {
    bool ok = false;
    const uint b = part.trimmed().toUInt(&ok, 16);
    if (!ok || b > 255) return std::nullopt;
    bytes.append(static_cast<char>(b));
  }
  return bytes;
}

// Reads an export of this class back; nullopt on anything it did not write.
std::optional<std::vector<ParsedKey>> parseExport(const QByteArray& content) {
  QString text = fromAnsi(content);
  // Lines are split on CR LF as the export writes them; empty lines, including the one after the
  // header, are skipped below.
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (lines.isEmpty() || lines.first() != QLatin1String("REGEDIT4")) return std::nullopt;
  std::vector<ParsedKey> keys;
  QString basePath;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.isEmpty()) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // The root name up to the first backslash is dropped. The first header sets the base path,
      // and later headers must begin with it: with base "Soft\App", the header "...\Soft\App\Sub"
      // gives the relative path "Sub".
      QString full = line.mid(1, line.size() - 2);
      const qsizetype slash = full.indexOf(QLatin1Char('\\'));
      full = slash < 0 ? QString() : full.mid(slash + 1);
      if (keys.empty()) basePath = full;
      if (!samePath(full.left(basePath.size()), basePath)) return std::nullopt;
      QString rel = full.mid(basePath.size());
      if (rel.startsWith(QLatin1Char('\\'))) rel.remove(0, 1);
      keys.push_back({rel, {}});
      continue;
    }
    if (keys.empty()) return std::nullopt;
    QString name;
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
      pos = 1;
    } else if (line.startsWith(QLatin1Char('"'))) {
      pos = 1;
      // In a quoted name only a backslash before a quote is unescaped; an @ line stands for the
      // default value and leaves the name empty.
      while (pos < line.size() && line[pos] != QLatin1Char('"')) {
        if (line[pos] == QLatin1Char('\\') && pos + 1 < line.size() && line[pos + 1] == QLatin1Char('"')) ++pos;
        name += line[pos++];
      }
      ++pos;
    } else {
      return std::nullopt;
    }
    if (pos >= line.size() || line[pos] != QLatin1Char('=')) return std::nullopt;
    const QStringView data = QStringView(line).mid(pos + 1);
    desk::RegValue value;
    if (data.startsWith(QLatin1Char('"')) && data.endsWith(QLatin1Char('"')) && data.size() >= 2) {
      QString s;
      for (qsizetype k = 1; k < data.size() - 1; ++k) {
        // Inside a quoted string a backslash keeps the next character as it is, which undoes the
        // export's escapes. The text is stored as type 1 with a terminating NUL, as writeString
        // stores it.
        if (data[k] == QLatin1Char('\\') && k + 1 < data.size() - 1) ++k;
        s += data[k];
      }
      value = desk::RegValue::fromBytes(1, toAnsi(s) + '\0');
    } else if (data.startsWith(QLatin1String("dword:"))) {
      bool ok = false;
      const quint32 n = data.mid(6).toUInt(&ok, 16);
      if (!ok) return std::nullopt;
      const char raw[4] = {char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24 & 0xFF)};
      value = desk::RegValue::fromBytes(4, QByteArray(raw, 4));
    } else if (data.startsWith(QLatin1String("hex:"))) {
      const auto bytes = parseHex(data.mid(4));
      if (!bytes) return std::nullopt;
      value = desk::RegValue::fromBytes(3, *bytes);
    } else if (data.startsWith(QLatin1String("hex("))) {
      const qsizetype close = data.indexOf(QLatin1String("):"));
      bool ok = false;
      // The type number between "hex(" and "):" is read as decimal; a missing "):" or a non-number
      // rejects the line.
      const quint32 type = close < 0 ? 0 : data.mid(4, close - 4).toUInt(&ok);
      const auto bytes = ok ? parseHex(data.mid(close + 2)) : std::nullopt;
      if (!bytes) return std::nullopt;
      value = desk::RegValue::fromBytes(type, *bytes);
    } else {
      return std::nullopt;
    }
    keys.back().values.emplace_back(name, value);
  }
  if (keys.empty()) return std::nullopt;
  return keys;
}

}  // namespace

bool UtlRegistry::saveKey(const QString& fileName) {
  // Any file of that name is removed first. A failure that left m_lastError at success is reported
  // as access denied.
  QFile::remove(fileName);
  const bool ok = exportToFile({}, fileName);
  if (!ok && m_lastError == rerr::kSuccess) m_lastError = rerr::kAccessDenied;
  return ok;
}

bool UtlRegistry::restoreKey(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    m_lastError = rerr::kFileNotFound;
    return false;
  }
  const auto keys = parseExport(file.readAll());
  if (!keys) {
    m_lastError = 1009;  // the registry's "database is corrupt"
    return false;
  }
  // The file was read whole before anything of the key is changed.
  if (!m_subKey.isEmpty()) {
    // Clearing is skipped when the object stands for a whole root. Otherwise every child key and
    // value is removed before the file's keys are written back. The first key or value that fails
    // to write stops the restore partway.
    for (const QString& name : getSections()) deleteSection(name);
    deleteEntries({});
  }
  m_lastError = backend().createKey(m_root, m_subKey);
  for (const ParsedKey& key : *keys) {
    const QString path = key.relativePath.isEmpty() ? m_subKey : utlJoinKeyPath(m_subKey, key.relativePath);
    m_lastError = backend().createKey(m_root, path);
    if (m_lastError != rerr::kSuccess) return false;
    for (const auto& [name, value] : key.values) {
      m_lastError = backend().setValue(m_root, path, name, value);
      if (m_lastError != rerr::kSuccess) return false;
    }
  }
  return true;
}

bool UtlRegistry::replaceKey(const QString& newFile, const QString& oldFileIn) {
  QString oldFile = oldFileIn;
  // Without an old file name the backup goes to a temporary file, which QTemporaryFile removes
  // when replaceKey returns.
  QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/UtlXXXXXX"));
  if (oldFile.isEmpty()) {
    if (!temp.open()) return false;
    oldFile = temp.fileName();
    temp.close();
  }
  // The new file is checked before the backup is written, so a missing new file leaves the key
  // unchanged.
  if (!QFile::exists(newFile)) {
    m_lastError = rerr::kFileNotFound;
    return false;
  }
  if (!saveKey(oldFile)) return false;
  return restoreKey(newFile);
}

}  // namespace vz
