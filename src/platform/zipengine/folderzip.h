#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vz::zip {

// Folder archives: one zip archive holds the regular files that lie directly in one folder
// (subfolders, links and the INI lock files ".*.lck" stay out). An archive is written under a
// temporary name beside its final one, read back entry by entry with every CRC checked, synced
// and only then renamed over the old archive, so a failed run leaves the old archive as it was.
// With a password every entry is encrypted with AES-256; an empty password writes plain entries.
// Extraction takes plain file names only (no folders, no paths, no "..", no links, no names
// that differ only in case) and checks each entry's CRC before the file gets its name.

struct ZipOutcome {
  enum class Code {
    Ok,
    SourceError,    // a file to be zipped cannot be read
    WriteError,     // the archive cannot be written (disk full, no rights …)
    TestFailed,     // the written archive does not read back as written
    OpenError,      // the archive is missing or no zip archive
    BadEntry,       // an entry that is no plain file name of a folder archive
    CrcError,       // an entry's data do not match its checksum
    NeedsPassword,  // encrypted entries and no password given
    WrongPassword,
    TargetError,  // the target folder cannot take a file
    Unsupported,  // this build of the zip library cannot encrypt
  };
  Code code = Code::Ok;
  QString detail;  // the file or entry concerned, or the library's message
  int files = 0;   // entries written, tested or extracted
  bool ok() const { return code == Code::Ok; }
  // A German sentence for a message box.
  QString text() const;
};

struct ArchiveEntry {
  qint64 index = 0;  // its place in the archive's directory
  QString name;
  qint64 size = 0;
  quint32 crc = 0;
  bool encrypted = false;
};

// One file of an archive to be written: its name in the archive and where its bytes are.
struct EntrySource {
  QString name;
  QString path;
};

// Fraction 0..1 of the work done.
using Progress = std::function<void(double fraction)>;
// The entries a caller wants by name; the others are passed over: neither checked nor read.
using EntryFilter = std::function<bool(const QString& name)>;

// The zip library's error (its code and the system's errno, when it has one) as German text.
QString zipLibraryErrorText(int zipCode, int systemCode);

// ".name.lck": the lock files beside the settings files.
bool isLockFileName(const QString& name);
// A plain file name as a folder archive holds it.
bool safeEntryName(const QString& name);
// The regular files directly in the folder, lock files and the names `leaveOut` is true for
// (the caller's own side files) left out, sorted by name.
QStringList folderFiles(const QString& folder, const std::function<bool(const QString& name)>& leaveOut = {});
// Whether archives can be encrypted here.
bool encryptionAvailable();

ZipOutcome zipFiles(const std::vector<EntrySource>& files, const QString& archive, const QString& password,
                    const Progress& progress = {});
ZipOutcome folderZip(const QString& folder, const QString& archive, const QString& password,
                     const Progress& progress = {});

// Reads the directory and checks every name (with `only`, of the entries it wants); no entry's
// data are read.
ZipOutcome listArchive(const QString& archive, std::vector<ArchiveEntry>* entries, const EntryFilter& only = {});
// Reads the directory, checks every name and reads every entry back, checking its CRC; with
// `only`, just the entries it wants.
ZipOutcome testArchive(const QString& archive, const QString& password, std::vector<ArchiveEntry>* entries = nullptr,
                       const EntryFilter& only = {});
// Whether any entry is encrypted; false for an archive that cannot be opened.
bool archiveEncrypted(const QString& archive);

// Extracts every entry into the folder (created when missing), replacing files of the same
// name. Each file is written under a temporary name, its CRC checked and synced before it is
// renamed; on a failure the entries extracted so far stay and the outcome names the failure.
// With `only`, just the entries it wants are extracted.
ZipOutcome folderUnzip(const QString& archive, const QString& folder, const QString& password,
                       const Progress& progress = {}, const EntryFilter& only = {});

}  // namespace vz::zip
