/*
 * Maps the mounted file systems to drive letters. The home folder is always C. Other volumes come
 * from the mount table, filtered by file system type, system mount point and writability, and
 * keyed by file system UUID or by device and mount point. Letters D to Z are kept per key in a
 * letter table file so they stay stable between runs; new keys take the first letter not yet in
 * the table. volumes() uses an installed provider when there is one and the real system sources
 * otherwise. The free-space and serial helpers call statvfs directly.
 */
#include "platform/desk/volumes.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <map>
#include <utility>

namespace vz::desk {

namespace {

constexpr QChar kHomeLetter = QLatin1Char('C');

struct Mount {
  QString device;
  QString point;
  QString type;
  bool readOnly = false;
};

// "\040" and friends of the mount table.
QString unescape(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    // A backslash followed by three octal digits becomes one character ("\040" is a space);
    // anything else keeps the backslash as it is.
    if (s[i] == QLatin1Char('\\') && i + 3 < s.size()) {
      bool ok = false;
      const int code = s.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += QChar(code);
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<Mount> readMounts(const QString& file) {
  std::vector<Mount> mounts;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return mounts;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    // id parent major:minor root mount-point options [optional…] - type source super-options
    const QStringList parts = line.split(QLatin1Char(' '));
    // The "-" separator's position varies with the number of optional fields, so it must come
    // after the six fixed fields and be followed by both a type and a source.
    const int dash = int(parts.indexOf(QStringLiteral("-")));
    if (parts.size() < 6 || dash < 6 || dash + 2 >= parts.size()) continue;
    if (parts[3] != QLatin1String("/")) continue;  // a bind mount of a folder: its volume is listed already
    Mount m;
    m.point = unescape(parts[4]);
    // Read-only only when "ro" is one of the mount options.
    m.readOnly = parts[5].split(QLatin1Char(',')).contains(QStringLiteral("ro"));
    m.type = parts[dash + 1];
    m.device = unescape(parts[dash + 2]);
    mounts.push_back(m);
  }
  return mounts;
}

bool networkType(const QString& t) {
  static const QStringList types{"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p"};
  return types.contains(t);
}

bool volumeType(const QString& t) {
  static const QStringList types{"ext2",  "ext3",    "ext4", "xfs",     "btrfs", "vfat",    "msdos", "exfat",    "ntfs",
                                 "ntfs3", "fuseblk", "f2fs", "hfsplus", "udf",   "iso9660", "jfs",   "reiserfs", "zfs"};
  return types.contains(t) || networkType(t);
}

bool systemPoint(const QString& point) {
  static const QStringList prefixes{"/proc", "/sys", "/dev", "/boot", "/snap", "/var/lib", "/efi"};
  // Everything under /run is hidden except removable media under /run/media.
  if (point.startsWith(QLatin1String("/run/")) && !point.startsWith(QLatin1String("/run/media/"))) return true;
  for (const QString& p : prefixes)
    if (point == p || point.startsWith(p + QLatin1Char('/'))) return true;
  return false;
}

QString readLine(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll()).trimmed();
}

// Removable when the kernel says so or the disk hangs on USB.
DriveType blockType(const QString& device, const QString& sysBlock) {
  // Devices outside /dev, such as network sources, count as fixed.
  if (!device.startsWith(QLatin1String("/dev/"))) return DriveType::Fixed;
  // Symlinked device names are resolved to the kernel name; if they cannot be resolved the given
  // name is used.
  const QString name =
      QFileInfo(QFileInfo(device).canonicalFilePath().isEmpty() ? device : QFileInfo(device).canonicalFilePath())
          .fileName();
  // "sr" devices are optical drives.
  if (name.startsWith(QLatin1String("sr"))) return DriveType::CdRom;
  QString node = QFileInfo(sysBlock + QLatin1Char('/') + name).canonicalFilePath();
  if (node.isEmpty()) return DriveType::Fixed;
  // A partition's sysfs node has a "partition" file; moving to its parent disk (sda1 to sda)
  // reaches the disk's removable flag.
  if (QFileInfo::exists(node + QStringLiteral("/partition"))) node = QFileInfo(node).path();
  // A canonical sysfs path through a USB controller means the disk hangs on USB.
  if (readLine(node + QStringLiteral("/removable")) == QLatin1String("1") || node.contains(QLatin1String("/usb")))
    return DriveType::Removable;
  return DriveType::Fixed;
}

QHash<QString, QString> uuids(const QString& byUuid) {
  QHash<QString, QString> map;  // device → UUID
  for (const QFileInfo& link : QDir(byUuid).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
    map.insert(link.canonicalFilePath(), link.fileName());
  return map;
}

QString withSlash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

// The letter table: one "letter=key" line each.
std::map<QChar, QString> readLetters(const QString& file) {
  std::map<QChar, QString> letters;
  QFile f(file);
  if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return letters;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString t = line.trimmed();
    // Only D to Z with a non-empty key are read: "E=UUID=1234" maps E to "UUID=1234"; C and other
    // letters are ignored.
    if (t.size() > 2 && t[1] == QLatin1Char('=') && t[0] >= QLatin1Char('D') && t[0] <= QLatin1Char('Z'))
      letters[t[0]] = t.mid(2);
  }
  return letters;
}

void writeLetters(const QString& file, const std::map<QChar, QString>& letters) {
  if (file.isEmpty()) return;
  QDir().mkpath(QFileInfo(file).path());
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return;
  QByteArray text;
  for (const auto& [letter, key] : letters) text += QString(letter).toUtf8() + '=' + key.toUtf8() + '\n';
  out.write(text);
  out.commit();  // a table that cannot be kept only costs stable letters, never data
}

// When set, this replaces the system scan in volumes().
std::function<std::vector<Volume>()>& provider() {
  static std::function<std::vector<Volume>()> p;
  return p;
}

}  // namespace

std::vector<Volume> listVolumes(const VolumeSources& sources) {
  std::vector<Volume> list;
  // A trailing slash is added so the home root matches the other roots' form.
  const QString home = withSlash(sources.home.isEmpty() ? QDir::homePath() : sources.home);
  list.push_back({kHomeLetter, home, QStringLiteral("Home-Ordner"), DriveType::Fixed, QStringLiteral("HOME")});

  const QHash<QString, QString> uuidOf = uuids(sources.byUuid);
  std::map<QString, Volume> byPoint;  // a later mount over the same point hides the earlier one
  for (const Mount& m : readMounts(sources.mountInfo)) {
    // An excluded mount erases any earlier entry at the same point, so it hides the volume it
    // covers.
    if (!volumeType(m.type) || systemPoint(m.point)) {
      byPoint.erase(m.point);
      continue;
    }
    // Read-only mounts are excluded, and so are unwritable ones when sources ask for the access
    // check.
    if (m.readOnly || (sources.checkWritable && ::access(QFile::encodeName(m.point).constData(), W_OK) != 0)) {
      byPoint.erase(m.point);
      continue;
    }
    Volume v;
    v.root = withSlash(m.point);
    // The label is the last component of the mount point, and "/" for the root.
    v.label = m.point == QLatin1String("/") ? QStringLiteral("/") : QFileInfo(m.point).fileName();
    v.type = networkType(m.type) ? DriveType::Network
             : (m.type == QLatin1String("iso9660") || m.type == QLatin1String("udf"))
                 ? DriveType::CdRom
                 : blockType(m.device, sources.sysBlock);
    const QString canonical = QFileInfo(m.device).canonicalFilePath();
    const QString uuid = uuidOf.value(canonical.isEmpty() ? m.device : canonical);
    // The key is "UUID=" plus the UUID when one is known, otherwise "device@point", which changes
    // whenever the mount point does.
    v.key = uuid.isEmpty() ? m.device + QLatin1Char('@') + m.point : QStringLiteral("UUID=") + uuid;
    byPoint[m.point] = v;
  }

  std::map<QChar, QString> letters = readLetters(sources.letterFile);
  bool changed = false;
  std::vector<Volume> found;
  // The map is sorted by mount point, so new letters are handed out in mount point order.
  for (auto& [point, v] : byPoint) found.push_back(v);
  for (Volume& v : found) {
    // If several letters hold the same key, the highest one wins because the table is iterated in
    // ascending order.
    for (const auto& [letter, key] : letters)
      if (key == v.key) v.letter = letter;
    if (!v.letter.isNull()) continue;
    // A letter counts as free only when the table has no entry for it at all, so letters of absent
    // volumes stay reserved; with D to Z all taken, the volume gets no letter and is left out.
    for (char c = 'D'; c <= 'Z'; ++c)
      if (!letters.count(QLatin1Char(c))) {
        v.letter = QLatin1Char(c);
        letters[v.letter] = v.key;
        changed = true;
        break;
      }
  }
  // The table is rewritten only when a new letter was assigned.
  if (changed) writeLetters(sources.letterFile, letters);
  for (const Volume& v : found)
    if (!v.letter.isNull()) list.push_back(v);
  // Sorting by letter puts the home folder C first.
  std::sort(list.begin(), list.end(), [](const Volume& a, const Volume& b) { return a.letter < b.letter; });
  return list;
}

QString& letterFile() {
  static QString file;
  return file;
}

std::vector<Volume> volumes() {
  if (provider()) return provider()();
  VolumeSources sources;
  sources.letterFile = letterFile();
  return listVolumes(sources);
}

void setLetterFile(const QString& file) { letterFile() = file; }

std::function<std::vector<Volume>()> setVolumeProvider(std::function<std::vector<Volume>()> p) {
  return std::exchange(provider(), std::move(p));
}

std::optional<Volume> volumeByLetter(QChar letter) {
  for (const Volume& v : volumes())
    if (v.letter == letter.toUpper()) return v;
  return std::nullopt;
}

std::optional<qint64> freeBytes(const QString& path) {
  struct statvfs s {};
  if (::statvfs(QFile::encodeName(path).constData(), &s) != 0) return std::nullopt;
  // Blocks available to unprivileged users times fragment size: 1000 blocks of 4096 bytes give
  // 4096000.
  return qint64(s.f_bavail) * qint64(s.f_frsize);
}

quint32 volumeSerial(const QString& path) {
  struct statvfs s {};
  // 0 when statvfs fails; otherwise the file system id, cast to 32 bits.
  if (::statvfs(QFile::encodeName(path).constData(), &s) != 0) return 0;
  return quint32(s.f_fsid);
}

}  // namespace vz::desk
