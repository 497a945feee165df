/*
 * Maps a drive argument (any text whose first character is the letter) onto a desk volume and
 * answers questions about it: which drives exist, their names and folders, whether one is ready or
 * writable, its serial and free space. volumeOf is the one lookup every per-drive function goes
 * through. Readiness rests on getDiskLabel, so isDiskReady and getDiskSerial follow its rule, and
 * isDiskWritable builds on driveRoot and createTempFile.
 */
#include "backup/drives.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vz {

namespace {

// Blank or empty text gives no volume, so every caller treats it as "no such drive"; otherwise the
// first character after trimming goes to volumeByLetter as it is, without upper-casing.
std::optional<desk::Volume> volumeOf(const QString& drive) {
  const QString t = drive.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return desk::volumeByLetter(t[0]);
}

}  // namespace

std::vector<DriveEntry> driveList(bool rootsOnly) {
  std::vector<DriveEntry> list;
  for (const desk::Volume& v : desk::volumes())
    list.push_back({QString(v.letter), rootsOnly ? desk::DriveType::Unknown : v.type});
  return list;
}

QStringList getRemovableDisks() {
  QStringList letters;
  for (const DriveEntry& d : driveList(false))
    if (d.type == desk::DriveType::Removable) letters.append(d.letter);
  return letters;
}

QStringList getAllDisks() {
  QStringList letters;
  for (const DriveEntry& d : driveList(true)) letters.append(d.letter);
  return letters;
}

QStringList getTargetDisks() {
  static const char* const mediaFolders[] = {"/media/", "/mnt/", "/run/media/"};
  QStringList letters;
  for (const desk::Volume& v : desk::volumes()) {
    // Removable and network volumes are picked by their type; the folder test below can add others
    // of any type.
    bool pick = v.type == desk::DriveType::Removable || v.type == desk::DriveType::Network;
    for (const char* folder : mediaFolders)
      if (v.root.startsWith(QLatin1String(folder)) && v.root.size() > int(qstrlen(folder))) pick = true;
    if (pick) letters.append(QString(v.letter));
  }
  return letters;
}

QString driveRoot(const QString& drive) {
  const std::optional<desk::Volume> v = volumeOf(drive);
  return v ? v->root : QString();
}

QString driveText(const QString& drive, bool withFolder) {
  const std::optional<desk::Volume> v = volumeOf(drive);
  // An unknown drive shows as its first character upper-cased, e.g. "e:" gives "E".
  if (!v) return drive.left(1).toUpper();
  if (!withFolder) return v->label;
  return v->label + QStringLiteral(" (") + v->root + QLatin1Char(')');
}

QString storedDriveText(const QString& drive) {
  const QString letter = drive.trimmed().left(1).toUpper();
  if (letter.isEmpty()) return QStringLiteral("?");
  if (volumeOf(letter)) return driveText(letter, true);
  return letter + QStringLiteral(" (nicht angeschlossen)");
}

bool getDiskLabel(const QString& drive, QString& label) {
  const std::optional<desk::Volume> v = volumeOf(drive);
  // Ready means listed, its root is a directory and freeBytes yields a value; a failed free-space
  // query counts as not ready even when the folder is there.
  if (!v || !QFileInfo(v->root).isDir() || !desk::freeBytes(v->root)) return false;
  label = v->label;
  return true;
}

bool isDiskReady(const QString& drive) {
  QString label;
  return getDiskLabel(drive, label);
}

bool getDiskSerial(const QString& drive, quint32& serial) {
  serial = 0;
  if (!isDiskReady(drive)) return false;
  serial = desk::volumeSerial(driveRoot(drive));
  return true;
}

bool createTempFile(QString& name, const QString& prefix, const QString& directory) {
  QString dir = directory.isEmpty() ? QDir::tempPath() : directory;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  QByteArray pattern = QFile::encodeName(dir + prefix.left(3) + QStringLiteral("XXXXXX.TMP"));
  // A suffix length of 4 keeps ".TMP" fixed while mkstemps replaces the six X before it in place,
  // so the pattern then holds the real name.
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) return false;
  ::close(fd);
  name = QFile::decodeName(pattern);
  return true;
}

bool isDiskWritable(const QString& drive) {
  const QString root = driveRoot(drive);
  QString name;
  // A drive without a root fails before any file is made.
  if (root.isEmpty() || !createTempFile(name, QStringLiteral("Utl"), root)) return false;
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;  // the file made above stays
  f.close();
  // The result is whether the test file could be removed again.
  return QFile::remove(name);
}

bool hasFreeSpace(const QString& root, qint64 needed) {
  const std::optional<qint64> free = desk::freeBytes(root);
  // An unknown amount of free space counts as not enough.
  return free && *free >= needed;
}

}  // namespace vz
