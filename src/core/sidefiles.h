#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// The program's own files and folders in the data directory beside the school's data: locks,
// journals, staging and safety folders, files half-written under a temporary name. None of them
// is data of the school: a backup leaves them out, the table check never takes one for a table
// (and deletes nothing that is not one), tests comparing data directories pass them over.
//
// A writer of a new side file adds its name here (a constant it uses itself, or a pattern for
// names the platform layer builds), so every reader of the data directory agrees on it.

// The log-on locks of the workstations (one byte each, held while the process lives).
inline constexpr const char* kLogOnLockFile = ".qxuser.ini.logon";
// The journal of a swap of data files (also under temporary names ".swap-journal.XXXXXX" while
// it is written, and kSwapJournalAside plus a time once found damaged).
inline constexpr const char* kSwapJournal = ".swap-journal";
inline constexpr const char* kSwapJournalAside = ".swap-journal.defekt";
// A swap's staging folders ".swap-<tag>-XXXXXX/", their lock files ".swap-<tag>-XXXXXX.lck" and
// their safety folders ".swap-<tag>-XXXXXX.alt/".
inline constexpr const char* kSwapFolderPrefix = ".swap-";
// Files found at a live name after a cut-off swap, moved aside for the user to look at.
inline constexpr const char* kSwapSetAside = "Nach_Abbruch";
// Abandoned staging folders (the journal took their place), removed at start when no journal exists.
inline constexpr const char* kYearStaging = "~Jahreswechsel";
inline constexpr const char* kRestoreStagingPrefix = ".einlesen-";
// The copy of the data a restore replaced, kept for the user.
inline constexpr const char* kSafetyFolder = "Vor_Einlesen";

struct SideFilePattern {
  const char* pattern;  // wildcard pattern ("*" and "?"), compared without regard to case
  const char* what;     // who leaves it, for readers of the list
};

// Every pattern of the program's side files in the data directory.
const QList<SideFilePattern>& sideFilePatterns();

// Whether `name` (a file or folder name directly in the data directory, no path) is one of the
// program's side files.
bool isSideFile(const QString& name);

}  // namespace vz
