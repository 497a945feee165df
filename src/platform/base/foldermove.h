#pragma once

#include <QString>

namespace vz {

// Puts a folder at a new name and checks that its files arrived. Some file systems answer the
// rename of a non-empty folder with success and lose its files (a FUSE FAT driver does): where
// the program promises to keep files it compares every name and size below the folder before and
// after, and moves a file still left at its old place over by itself.
enum class FolderMove {
  Done,        // every file is at the new name
  NotMoved,    // the rename failed: nothing moved
  Incomplete,  // the folder is at the new name without some of its files
};

// `noReplace`: an existing `to` is never replaced (*targetExists then tells, and nothing moves).
// `why` gets the reason in German: the system's words, or the files that are missing.
FolderMove moveFolderKeepingFiles(const QString& from, const QString& to, bool noReplace, QString* why,
                                  bool* targetExists = nullptr);

}  // namespace vz
