/*
 * Reads and writes one INI file through a PrivateProfile held for the object's lifetime. Reads go
 * through readRaw, which gives nullopt for a missing key so that the defaults apply; getString and
 * getSection cap and trim the values. Every write, delete and section removal passes its outcome
 * through done, so m_failed reflects only the most recent of them.
 */
#include "util/utlinifile.h"

#include <limits>

#include "platform/base/paths.h"

namespace vz {
namespace {

constexpr qsizetype kMaxValue = 2047;

QString withoutTrailingBlanks(QString s) {
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

}  // namespace

UtlIniFile::UtlIniFile(const QString& path) : m_profile(path) {}

QString UtlIniFile::fileName() const {
  const QString& p = m_profile.path();
  // Cuts off as many leading characters as fileDirectory reports for the path, leaving what
  // follows the directory.
  return p.mid(fileDirectory(p).size());
}

std::optional<QString> UtlIniFile::readRaw(const QString& section, const QString& key) const {
  return m_profile.readString(section, key);
}

QString UtlIniFile::getString(const QString& section, const QString& key, const QString& defaultValue) const {
  // The cap comes before the trim: a missing key with the default " " gives "", and a
  // 3,000-character value keeps its first 2,047 characters less any trailing blanks.
  return withoutTrailingBlanks(readRaw(section, key).value_or(defaultValue).left(kMaxValue));
}

std::int32_t UtlIniFile::getInt(const QString& section, const QString& key, std::int32_t defaultValue) const {
  const std::optional<QString> raw = readRaw(section, key);
  if (!raw) return defaultValue;
  // One optional sign, then digits up to the first other character: "-42px" gives -42, " 7" gives
  // 0 because blanks are not skipped, and "" gives 0. The magnitude stops at 2,147,483,647, so
  // "-99999999999" gives -2,147,483,647.
  qsizetype i = 0;
  bool negative = false;
  if (i < raw->size() && ((*raw)[i] == QLatin1Char('-') || (*raw)[i] == QLatin1Char('+')))
    negative = (*raw)[i++] == QLatin1Char('-');
  long long n = 0;
  for (; i < raw->size() && (*raw)[i] >= QLatin1Char('0') && (*raw)[i] <= QLatin1Char('9'); ++i)
    n = std::min<long long>(n * 10 + ((*raw)[i].unicode() - '0'), std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(negative ? -n : n);
}

QStringList UtlIniFile::getSections() const { return m_profile.sectionNames(); }

QStringList UtlIniFile::getEntries(const QString& section) const { return m_profile.keyNames(section); }

QList<QPair<QString, QString>> UtlIniFile::getSection(const QString& section) const {
  QList<QPair<QString, QString>> pairs;
  for (const QString& key : getEntries(section)) pairs.append({key, getString(section, key)});
  return pairs;
}

UtlIniFile& UtlIniFile::done(bool ok) {
  m_failed = !ok;
  return *this;
}

UtlIniFile& UtlIniFile::writeString(const QString& section, const QString& key, const QString& value) {
  return done(m_profile.writeString(section, key, value));
}

UtlIniFile& UtlIniFile::setString(const QString& section, const QString& key, const QString& value) {
  return writeString(section, key, value);
}

UtlIniFile& UtlIniFile::writeInt(const QString& section, const QString& key, long long value) {
  return writeString(section, key, QString::number(value));
}

UtlIniFile& UtlIniFile::setInt(const QString& section, const QString& key, long long value) {
  return writeInt(section, key, value);
}

UtlIniFile& UtlIniFile::deleteEntry(const QString& section, const QString& key) {
  return done(m_profile.deleteEntry(section, key));
}

UtlIniFile& UtlIniFile::deleteSection(const QString& section) { return done(m_profile.deleteSection(section)); }

}  // namespace vz
