#pragma once

#include <QString>
#include <functional>

namespace vz {

// The school directory tree: one product root below the machine-wide application data folder,
// one settings directory per school ("001" to "005") with its data tree below it.
//
//   <root>/QUILLMAR/VUZire/                  product root (the notice file; the old settings files)
//   <root>/QUILLMAR/VUZire/Daten/            data of the older single-school layout
//   <root>/QUILLMAR/VUZire/<school>/         settings directory (CINIPFAD): VUZIRE.INI …
//   <root>/QUILLMAR/VUZire/<school>/Daten/   default data directory (CDATPFAD), with Report/, Update/

// The folder number of the machine-wide application data folder.
inline constexpr int kCsidlCommonAppData = 35;

// The folder for a folder number, without a trailing "/": the machine-wide application data
// folder for kCsidlCommonAppData (created with `create`), an empty text for any other number.
QString getSpecialFolder(int folder, bool create = false);

// Copies under a temporary name, renames into place and reads the result back (the copy keeps
// the original's modification time); on any failure nothing is left under the target name and
// `error` says what failed.
bool copyFileVerified(const QString& from, const QString& to, QString* error);

// The product root, ending with "/".
QString productRoot();
// A school's settings directory, ending with "/".
QString schoolSettingsDirectory(const QString& school);
// The school of this run: the name of its settings directory (CINIPFAD) when that is "001" …
// "005", else "001".
QString currentSchool();

// The directory of the program file, ending with "/".
QString sysInfo_GetExePath();

// True for a data directory given in a network form that the program does not support: "\\" or
// "//" at the start, or an "smb:" address. A mounted network file system is an ordinary path.
bool isNetworkPath(const QString& path);

// Result of a step that lays out a school's tree.
struct TreeResult {
  enum class Outcome { NotNeeded, Done, Failed };
  Outcome outcome = Outcome::NotNeeded;
  QString error;  // German text for the user when the step failed
};

// Moves the older single-school layout into school "001", once: runs when school "001" has no
// settings directory yet, also where there is nothing to move. The new tree is built beside the
// product root and put in place with one rename after every copy was read back, so a failed copy
// leaves the older layout as it was and the next start tries again. Only then are the two old
// settings files in the product root renamed ("VUZire_alt.ini", "ZEBO_PC_alt.ini") and the
// notice shown through `showNotice` (with the notice file's path and the school's data directory,
// where a school's tables are copied in).
using NoticeHook = std::function<void(const QString& noticeFile, const QString& dataDirectory)>;
TreeResult check001(const NoticeHook& showNotice = {});

// Lays out school "002" to "005" on its first use: the tree, a copy of school "001"'s report
// definitions, and VUZIRE.INI with [Setup] Zusatztitel and Datenverzeichnis. Built and put in
// place like check001.
TreeResult schuleAnlegen(const QString& school);

// Stores the data, report and update directories (CDATPFAD, CREPPFAD, CUPDATEPFAD) of the school
// whose settings directory is in CINIPFAD: VUZIRE.INI [Setup] Datenverzeichnis when set, else the
// school's default data directory.
void pfade(const QString& school);

// Called by pfade() with the school's report directory (CREPPFAD) once it is stored: the
// printouts put their shipped report definitions there where they are missing.
void setReportDirectoryHook(std::function<void(const QString& reportDirectory)> hook);

// Creates the directories of the older layout below the product root when they are missing.
bool verzeichnis();

// Creates, where missing, the directory tree of the family's sister product below the common
// application data folder: "QUILLMAR/QX/" with the school's directory (school "001" and in it
// "01" when mode is 0, else `school`), its "QX_TEMP" and its "QXDaten" with the sub-directories of
// that product. Nothing in the program calls it; true like verzeichnis().
bool verzeichnisVista(int mode, const QString& school);

// Copies as the desktop's file copy does, each file under a temporary name and renamed into place
// once it reads back equal to its source. `from` is a file, a directory (copied with all it
// holds), or a directory with a wildcard name ("dir/*.*": the plain files of that directory, no
// sub-directories); the target directory is created when missing. True when everything found was
// copied (a wildcard that matches nothing copies nothing and succeeds); `error` says what failed.
//
// shCopyDir gives a file that exists in the target a new name ("name (2).ext"); copyDir2 replaces
// it.
bool shCopyDir(const QString& from, const QString& to, QString* error = nullptr);
bool copyDir2(const QString& from, const QString& to, QString* error = nullptr);

}  // namespace vz
