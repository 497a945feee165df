#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vz {

// The small checks of the start: the school on the command line, the update installer, the
// desktop indexer, the free disk space and the writable data directory.

// True for a school number 1 to 5.
bool checkParameter(int n);

// The school chosen by the arguments after the program name: "/S:" followed by 1 to 5 ("/S:2",
// "/S:02", "/S:002"); no argument gives "001". Anything else is invalid: the school is "001" and
// the warning of invalidParameterText is due.
struct SchoolChoice {
  QString school = QStringLiteral("001");
  bool valid = true;
  QString parameter;  // what the warning quotes: the six characters from "/S:" on, else the arguments
};
SchoolChoice chooseSchool(const QStringList& arguments);
QString invalidParameterText(const QString& parameter);

// True when the update installer lies in the update directory (CUPDATEPFAD).
bool checkExe();

// The desktop indexer the program warns about does not exist here: always false.
bool checkMsIndex();

// True when a file can be created, written and removed in the directory; the probe file has a
// name of its own, so no file of the user's is touched.
bool checkQxPfad(const QString& path);

// Free bytes on the file system that holds the path (or its nearest existing parent); nullopt
// when that cannot be told.
using FreeSpaceSource = std::function<std::optional<qint64>(const QString& path)>;
std::optional<qint64> freeDiskSpace(const QString& path);

// The disk-space check of the start: below 30 MB a warning, then below 10 MB the notice that the
// program ends. False when the program must end. An unknown free space passes.
bool checkDiskSpace(const QString& path, const FreeSpaceSource& freeSpace, const QString& programName);

// Files of the data directory whose names differ only in case ("Etat2.dbf", "etat2.dbf"): the
// program cannot tell which one holds the data and must not pick one. True, after a message that
// names each group and asks the user to remove one of each, when such files exist. Each file is
// named with its size and time; one the program made itself says so and when.
bool refuseCaseClashes(const QString& dataDirectory);

// A swap job cut off in the data directory `dataDir` finished or undone before any table there
// opens, and told in the start's box; false when the directory still does not hold one whole set
// (the box said so and ends with `failureEnd`), so that nothing may work there. While another
// workstation's job or start holds the journal it waits, with a box the user may cancel.
bool finishCutOffSwapIn(const QString& dataDir, const QString& failureEnd);

// Notes in QXuser.INI of the table's directory that the program has just created the table
// empty (file name as spelled, date and time), so that a clash can say which file is its own.
void noteCreatedTable(const QString& path);
// The note's date and time ("15.12.2026 um 00:20") when the program created the file of exactly
// this spelling; empty without one.
QString createdTableNote(const QString& path);

}  // namespace vz
