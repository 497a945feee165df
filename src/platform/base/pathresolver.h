#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vz {

// The one case-insensitive file resolver. Files in the data, report and settings directories
// were named on Windows, where "ETAT1.DBF", "Etat1.dbf" and "etat1.DBF" are one file; every file
// access there goes through resolvePath, so that each file is opened, listed and copied under one
// name: the one its folder holds.
//
// Each component of the path is looked up in its folder's listing, also when the given spelling
// exists: a file system that ignores case (exFAT, FAT, SMB) finds every spelling, and a FUSE driver
// there keeps a cache per spelling, so two spellings of one file would be two files to the kernel.
// An exact entry wins, else the first entry (in name order) that equals it without regard to case.
// From the first component that has no match on, the given spelling is kept, so a file created
// under the result gets the name the caller asked for. A trailing "/" is kept; "." and ".." are
// taken as they are. No cache: each lookup reads the folders on the way (another workstation may
// rename a file at any time).
QString resolvePath(const QString& path);

// True when the path, resolved as above, names an existing file or directory.
bool pathExists(const QString& path);

// The entries of a directory whose names equal each other without regard to case, each group in
// name order ("Etat2.dbf", "etat2.dbf"). The resolver would take the first of each: a caller that
// must not guess refuses while any group remains.
QList<QStringList> caseClashes(const QString& directory);

}  // namespace vz
