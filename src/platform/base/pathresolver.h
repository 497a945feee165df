#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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
// taken as they are.
//
// On a share every listing is a round trip, so a lookup reads as little as it can:
// - the folders above a program folder (see setProgramFolder) are read once, when it is set;
// - below it, a folder's listing is kept with the folder's identity and times from one stat and
//   used again while they are unchanged and old enough to be trusted (pathresolver.cpp says when);
//   a name the kept listing does not hold is looked up in a fresh listing.
QString resolvePath(const QString& path);

// As resolvePath, reading every folder below a program folder afresh: for a file that is not
// where a kept listing said it was (another workstation renamed it a moment ago).
QString resolvePathAfresh(const QString& path);

// True when the path, resolved as above, names an existing file or directory.
bool pathExists(const QString& path);

// The entries of a directory whose names equal each other without regard to case, each group in
// name order ("Etat2.dbf", "etat2.dbf"). The resolver would take the first of each: a caller that
// must not guess refuses while any group remains.
QList<QStringList> caseClashes(const QString& directory);

// Names one of the program's folders (the data, settings, report, update or program folder) under
// a role; an empty folder drops the role. The folder's own path is resolved here, from "/", and
// lookups below it start from that spelling. A folder that does not exist yet is resolved again
// by the lookups below it until it does.
void setProgramFolder(const QString& role, const QString& folder);

// For measuring: called with every folder the resolver lists (nothing while empty).
void setListingHook(std::function<void(const QString& folder)> hook);

}  // namespace vz
