#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/desk/volumes.h"

namespace vz {

// The drives a backup can go to: the mounted volumes a user can write to (platform/desk/volumes.h),
// each known by its stable letter. A "drive" argument is any text whose first character is the
// letter ("E", "E:"); the letter is what VUZIRE.INI [Sicherheitskopie] Laufwerk and the slot
// info file keep, the user sees the volume's name and folder.

struct DriveEntry {
  QString letter;  // one upper-case letter
  desk::DriveType type = desk::DriveType::Unknown;
};

// Every listed drive, in letter order; `rootsOnly` leaves the type unknown.
std::vector<DriveEntry> driveList(bool rootsOnly);
// The letters of the removable drives, in letter order.
QStringList getRemovableDisks();
// The letters of all drives, in letter order.
QStringList getAllDisks();
// The drives a user takes a backup to: removable and network drives, and whatever is mounted
// under /media, /mnt or /run/media (a stick the kernel calls fixed, a share mounted by hand);
// not the system's own disk nor the home folder. In letter order.
QStringList getTargetDisks();

// The folder of the drive, ending with "/"; empty when no drive has the letter.
QString driveRoot(const QString& drive);
// What the user sees of a drive: its name, and its folder when `withFolder`.
QString driveText(const QString& drive, bool withFolder = false);
// A stored drive letter for a message: the drive's name and folder while it is there, else the
// letter marked as not connected ("E (nicht angeschlossen)"); "?" for no letter.
QString storedDriveText(const QString& drive);

// True when the drive is listed and its folder can be read.
bool isDiskReady(const QString& drive);
// True when ready; `label` gets the volume's name.
bool getDiskLabel(const QString& drive, QString& label);
// True when ready; `serial` gets the file system's number (0 when not ready).
bool getDiskSerial(const QString& drive, quint32& serial);
// True when a file can be created in the drive's folder; the test file is removed again.
bool isDiskWritable(const QString& drive);
// Makes a new empty file "<first three characters of prefix><random>.TMP" in the directory (the
// system's temporary folder when empty); its full name goes to `name`.
bool createTempFile(QString& name, const QString& prefix, const QString& directory);
// True when the folder's file system has at least `needed` free bytes.
bool hasFreeSpace(const QString& root, qint64 needed);

}  // namespace vz
