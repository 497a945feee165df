#pragma once

#include <QString>

namespace vz {

// The one way the program flushes to the disk. Each answers false with errno saying why.
//
// A file is flushed through a handle opened for writing: an SMB server may refuse (or skip) a
// flush through a read-only one. flushFile(fd) opens a read-only handle's file again for writing
// when it may; flushFile(path) opens the file for writing (never creating it, never through a
// link at its name) and falls back to reading only for a file that may not be written.
bool flushFile(int fd);
bool flushFile(const QString& path);

// Flushes a folder's entries (new, renamed or removed names). A folder opens for reading only:
// where the file system has no flush for folders (EINVAL) or the server refuses one through that
// handle (EACCES), as FUSE and SMB mounts answer, it keeps names by itself and the flush counts as
// done. On any other file system that answer is a failure like any other.
bool flushFolder(const QString& path);

}  // namespace vz
