/*
 * Parses the update's version.inf and filelist.inf and checks downloaded files and versions
 * against them. readLines turns either file into lines decoded from the ANSI code page.
 * readUpdateInfo fills the offered and minimum versions and the readme text, and readFileList
 * fills the name and size pairs and their total. checkFiles and checkVersion compare these with
 * the disk and with the installed version, and every failure is reported through addProtokoll.
 */
#include "update/updateinfo.h"

#include <QFile>
#include <QFileInfo>

#include "core/programconstants.h"
#include "platform/base/codepage.h"

namespace vz {
namespace {

// The file's lines without their line ends (CR LF or LF alone), each cut to `maxLength`.
bool readLines(const QString& path, int maxLength, QStringList* lines) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  QList<QByteArray> raw = data.split('\n');
  // A final line end leaves an empty last piece, which is dropped so that it does not become an
  // empty line.
  if (!raw.isEmpty() && raw.last().isEmpty()) raw.removeLast();
  for (QByteArray line : raw) {
    if (line.endsWith('\r')) line.chop(1);
    // The length cut is made in bytes, before decoding.
    lines->append(fromAnsi(line.left(maxLength)));
  }
  return true;
}

QString valueAfterEquals(const QString& line) {
  const qsizetype at = line.indexOf(QLatin1Char('='));
  return at < 0 ? line : line.mid(at + 1);
}

}  // namespace

bool isPlainFileName(const QString& name) {
  // Names that start with a dot are refused, which also rules out "." and "..".
  if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.'))) return false;
  for (const QChar c : name) {
    const bool ok = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                    c == QLatin1Char('+');
    // The second test keeps only ASCII, since isLetterOrNumber also accepts non-ASCII letters and
    // digits; so "a/b" and "ä.txt" both fail.
    if (!ok || c.unicode() > 0x7e) return false;
  }
  return !name.endsWith(QLatin1String(".part"));
}

quint32 sizeValue(const QString& text) {
  const QString t = text.trimmed();
  quint32 n = 0;
  for (const QChar c : t) {
    // Reading stops at the first character that is not an ASCII digit: " 12kB" gives 12, and an
    // empty or non-numeric text gives 0.
    if (!c.isDigit() || c.unicode() > '9') break;
    n = n * 10u + quint32(c.unicode() - '0');
  }
  return n;
}

UpdateInfo::UpdateInfo(Protokoll owner) : m_owner(std::move(owner)) {}

bool UpdateInfo::readUpdateInfo(const QString& path) {
  m_aktVersion.clear();
  m_needVersion.clear();
  m_versionReadme.clear();
  QStringList lines;
  if (!QFileInfo(path).isFile() || !readLines(path, 4096, &lines)) {
    addProtokoll(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gefunden."));
    return false;
  }
  // An empty file is accepted, with all fields left empty.
  if (lines.isEmpty()) return true;
  if (!lines.first().trimmed().toUpper().startsWith(QLatin1String("[VERSIONINFO]"))) {
    addProtokoll(QStringLiteral("Keine Versionsinformationen gefunden."));
    return false;
  }
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // Keys are matched on their first 11 characters, ignoring case: "ThisVersion=1.2.3" sets the
    // offered version to "1.2.3", and every other line joins the readme.
    const QString head = line.left(11).toUpper();
    if (head == QLatin1String("THISVERSION"))
      m_aktVersion = valueAfterEquals(line);
    else if (head == QLatin1String("MINREQUIRED"))
      m_needVersion = valueAfterEquals(line);
    else
      m_versionReadme += line + QStringLiteral("\r\n");
  }
  return true;
}

bool UpdateInfo::readFileList(const QString& path) {
  m_fileCount = 0;
  m_totalFileSize = 0;
  m_files.clear();
  QStringList lines;
  if (!QFileInfo(path).isFile() || !readLines(path, 2048, &lines)) {
    addProtokoll(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gefunden."));
    return false;
  }
  std::vector<std::pair<QString, QString>> files;
  quint32 total = 0;
  for (const QString& line : lines) {
    const QStringList parts = string2Array(line, QStringLiteral(";"));
    // Lines that do not split into exactly two parts are skipped without a message.
    if (parts.size() != 2) continue;
    if (!isPlainFileName(parts[0])) {
      addProtokoll(QStringLiteral("Die Dateiliste enthält den unzulässigen Dateinamen \"") + parts[0] +
                   QStringLiteral("\"."));
      // One bad name rejects the whole list, and the fields stay as cleared above.
      return false;
    }
    files.emplace_back(parts[0], parts[1]);
    total += sizeValue(parts[1]);
  }
  m_files = std::move(files);
  m_fileCount = quint32(m_files.size());
  m_totalFileSize = total;
  return true;
}

bool UpdateInfo::checkFiles(const QString& folder) const {
  for (const auto& [name, size] : m_files) {
    const QFileInfo info(folder + name);
    if (!info.isFile()) {
      addProtokoll(QStringLiteral("Datei ") + name + QStringLiteral(" nicht gefunden."));
      return false;
    }
    // The listed size text is read as a number, so a file must match it to the byte.
    if (info.size() != qint64(sizeValue(size))) {
      addProtokoll(QStringLiteral("Datei ") + name + QStringLiteral(" hat nicht die korrekte Größe."));
      return false;
    }
  }
  return true;
}

bool UpdateInfo::checkVersion(const QString& installed) const {
  const QStringList offered = string2Array(m_aktVersion, QStringLiteral("."));
  const QStringList current = string2Array(installed, QStringLiteral("."));
  // A missing part counts as 0.
  const auto part = [](const QStringList& v, int i) { return i < v.size() ? int(sizeValue(v[i])) : 0; };
  // Versions are compared only within the same first part: an offered 1.3 against an installed
  // 1.2.9 is newer, but 2.0 against 1.9 is not.
  if (part(offered, 0) != part(current, 0)) return false;
  if (part(offered, 1) != part(current, 1)) return part(offered, 1) > part(current, 1);
  return part(offered, 2) > part(current, 2);
}

}  // namespace vz
