#pragma once

// The file systems schools keep their data on, played in this process: a test program that links
// vz_testfaults has its file-system calls (rename, link, fsync, fstatfs, fcntl locks, writes,
// opens, stat) go through the stand-ins of fsfaults.cpp. They also count the opens below a folder
// (OpenCount), for the tests and the bench program that measure what the file resolver costs.
// Each switch of FileSystem is one behaviour of a driver; all at their defaults, every call goes
// straight to the C library.
//
// What the drivers do: fusefat 0.1a and exfat-fuse 1.3.0 measured on an image, the SMB server as
// the share tests play it (a Windows server, Samba without Unix extensions; "-": not played), a
// local disk (ext4, tmpfs):
//
// | call                              | fusefat (FAT)       | exfat-fuse  | SMB share | local disk |
// |-----------------------------------|---------------------|-------------|-----------|------------|
// | link(2)                           | EPERM               | EPERM       | -         | works      |
// | renameat2(RENAME_NOREPLACE)       | EINVAL              | EINVAL      | -         | works      |
// | rename over an existing file      | replaces            | replaces    | -         | replaces   |
// | rename of a folder with files     | says yes; new name  | works       | -         | works      |
// |                                   | empty, files gone   |             |           |            |
// | fsync on a folder                 | 0 (other FUSE       | 0           | EACCES or | 0          |
// |                                   | drivers: EINVAL)    |             | EINVAL    |            |
// | fsync through a read-only handle  | 0                   | 0           | EACCES    | 0          |
// | write into a range another open   | written             | written     | EACCES    | written    |
// |   of the file locks               |                     |             |           |            |
// | pwrite at an offset through a     | appended at the end | in place    | -         | in place   |
// |   handle that has written         | instead             |             |           |            |
// | pwrite inside the file, a fresh   | in place            | in place    | -         | in place   |
// |   handle                          |                     |             |           |            |
// | a write that begins at the end of | EPERM               | works       | -         | works      |
// |   a file shorter than a cluster,  |                     |             |           |            |
// |   an ftruncate that grows a file  |                     |             |           |            |
// | a write from inside a file past   | works               | works       | -         | works      |
// |   its end, into a new empty file  |                     |             |           |            |
// | another spelling of a name        | finds the file      | finds it    | finds it  | not found  |
// | F_OFD_SETLK                       | works               | works       | -         | works      |
// | a file's or folder's times (stat) | two-second steps,   | whole       | -         | nano-      |
// |                                   | change = modified   | seconds     |           | seconds    |
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace vz::test::faults {

// How a rename(2) or renameat2(2) of a folder that holds anything ends. fusefat answers success,
// and the new name is an empty folder while the files stay at the old name or are gone (fusefat
// 0.1a here: gone, and the old name with them).
enum class FolderRename { Real, FilesLeftBehind, FilesLost };

// statfs's f_type of the shares modelled.
constexpr long kExt4 = 0xEF53, kTmpfs = 0x01021994, kNfs = 0x6969;
constexpr long kFuse = 0x65735546, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kSmb = 0x517B;

struct FileSystem {
  bool hardLinks = true;          // false: link(2) fails with EPERM (FAT, exFAT, some NAS shares)
  bool renameNoReplace = true;    // false: renameat2 with flags fails with EINVAL (FUSE FAT, exFAT)
  bool locks = true;              // false: F_OFD_SETLK fails with ENOLCK
  bool readOnlyFlush = true;      // false: fsync through a read-only handle (a folder's too) fails
                                  // with EACCES, and statfs says SMB2 (an SMB server)
  bool mandatoryLocks = false;    // a write into a range another open of the file locks: EACCES
                                  // (a Windows server, Samba without Unix extensions)
  bool dropSecondWrites = false;  // every second positioned write through one handle of the swap
                                  // journal is lost (fusefat's writes at an offset do not land)
  bool dropMarks = false;         // no positioned write after its creation lands in the journal
  FolderRename folderRename = FolderRename::Real;
  bool refuseGrowing = false;    // a write that makes the swap journal longer: EPERM (fusefat)
  bool refuseNotes = false;      // every write of more than a byte into the placed journal: EIO
  std::string loseRenameTo{};    // a rename to a path ending so says it worked, the file is gone
  std::string refuseRenameTo{};  // a rename to a path ending so: EACCES
  std::string refuseMkdirOf{};   // a mkdir of a path ending so: EACCES
  int folderFlushError = 0;      // the answer to a folder flush (0: the real one)
  int fileFlushError = 0;        // the answer to any file flush (0: the real one)
  long type = 0;                 // statfs's f_type (0: the real one, or SMB2 as above)
  std::string caseBlind{};       // below this folder every spelling of a name reaches the file
                                 // (stat64, statx, access; empty: nowhere)
  std::string coarseTimes{};     // below this folder stat and stat64 give the times in FAT's
                                 // two-second steps (the change time as the modification time;
                                 // empty: nowhere)
};

// The one model in force; tests set it and put the default back.
FileSystem& fileSystem();

// A FUSE FAT stick as the swap tests play it, and an SMB share that refuses a flush through a
// read-only handle and enforces byte locks.
FileSystem fuseFatStick();
FileSystem smbShare();

// The model set while it lives, the default afterwards.
struct FileSystemGuard {
  explicit FileSystemGuard(const FileSystem& fs) { fileSystem() = fs; }
  ~FileSystemGuard() { fileSystem() = FileSystem{}; }
  FileSystemGuard(const FileSystemGuard&) = delete;
  FileSystemGuard& operator=(const FileSystemGuard&) = delete;
};

// ---- A record of the calls that order the writes of a job, while recording() is on: each
// fsync with the file's path, each rename, link, unlink, rmdir, and a one-byte write at offset 0
// as "mark" with the byte in `to`.
struct Call {
  std::string op, path, to;
};
std::mutex& callMutex();
std::vector<Call>& calls();
bool& recording();
// Called before a rename ("rename", the target), a lock taken ("lock") and an openat ("openat"),
// so that a test can stop a process between two calls; empty: none.
std::function<void(const char* op, const std::string& path)>& callHook();
// Whether a path ends in `end` (never for an empty `end`).
bool endsWith(const std::string& s, const std::string& end);

// ---- While it lives, every open of a file below `dir` (and the folder itself) is checked: each
// name on the way must be spelt as its folder holds it; strays() are the opens that were not.
class OpenWatch {
 public:
  explicit OpenWatch(const QString& dir);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  QStringList strays() const;
};

// ---- While it lives, the opens of files (not of folders: those are listings) at a path given
// below `dir` are counted; a path relative to a folder handle or the working folder is not.
class OpenCount {
 public:
  explicit OpenCount(const QString& dir);
  ~OpenCount();
  OpenCount(const OpenCount&) = delete;
  OpenCount& operator=(const OpenCount&) = delete;
  long count() const;
};

}  // namespace vz::test::faults
