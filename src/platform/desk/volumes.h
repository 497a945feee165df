#pragma once

#include <QChar>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vz::desk {

// The "drives" of this desktop: the mounted volumes a user can write to, each under a letter that
// stays the same from run to run (kept in a small letter table), so that a stored letter finds
// its volume again. The user's home is always there, under the fixed letter C; the other volumes
// get D … Z in the order they are first seen. The letters A and B are never given.

// Kinds as the program counts them: 2 removable, 3 fixed, 4 network, 5 optical.
enum class DriveType { Unknown = 0, NoRoot = 1, Removable = 2, Fixed = 3, Network = 4, CdRom = 5, RamDisk = 6 };

struct Volume {
  QChar letter;
  QString root;   // the mount point (or the home), ending with "/"
  QString label;  // the volume's label, else the last part of its mount point
  DriveType type = DriveType::Unknown;
  QString key;  // what the letter table knows the volume by (UUID, label or device and mount point)
};

// Where the facts come from; tests point them at fixtures.
struct VolumeSources {
  QString mountInfo = QStringLiteral("/proc/self/mountinfo");
  QString sysBlock = QStringLiteral("/sys/class/block");
  QString byUuid = QStringLiteral("/dev/disk/by-uuid");
  QString home;        // empty: the user's home
  QString letterFile;  // the letter table; empty: letters by order, kept nowhere
  bool checkWritable = true;
};

// The volumes in letter order, the home first.
std::vector<Volume> listVolumes(const VolumeSources& sources);

// Volumes the program lists: the installed source, or listVolumes with the defaults and the
// letter table set below.
std::vector<Volume> volumes();
// Where volumes() keeps its letters (the program sets one file per machine).
void setLetterFile(const QString& file);
// Replaces how volumes() finds the volumes (tests, and the program to set the letter table);
// an empty function restores listVolumes with the default sources. Returns the one it replaced.
std::function<std::vector<Volume>()> setVolumeProvider(std::function<std::vector<Volume>()> provider);

// The volume with this letter (any case); nothing when no listed volume has it.
std::optional<Volume> volumeByLetter(QChar letter);

// Free bytes for an unprivileged user at the path (statvfs); nothing when it cannot be read.
std::optional<qint64> freeBytes(const QString& path);
// The file system's identity number, 0 when it cannot be read.
quint32 volumeSerial(const QString& path);

}  // namespace vz::desk
