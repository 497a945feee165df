#pragma once

#include <sys/types.h>

#include <cstddef>

// pread/pwrite for the table, memo and index files: both go on after a short transfer and
// after EINTR, so a caller sees either the whole transfer or a failure with errno set.
namespace vz::db {

// Reads up to len bytes at off: the number read (less only at the end of the file), -1 on an
// error.
ssize_t preadFull(int fd, void* buf, std::size_t len, off_t off);

// Reads exactly len bytes at off; false on an error or when the file ends first.
inline bool preadExact(int fd, void* buf, std::size_t len, off_t off) {
  return preadFull(fd, buf, len, off) == static_cast<ssize_t>(len);
}

// Writes all len bytes at off; false on an error.
bool pwriteFull(int fd, const void* buf, std::size_t len, off_t off);

}  // namespace vz::db
