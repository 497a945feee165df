#pragma once

#include <sys/types.h>

#include <cstdint>

// Byte-range locks of the table files. Every lock is an open-file-description lock
// (F_OFD_SETLK): it belongs to one open() of the file, so two servers in one process conflict
// exactly as two processes do, closing one server never drops another's locks, and the kernel
// frees them when a process dies. The locked bytes lie far beyond any table's data, so they
// never block reading or writing the file itself. Scheme (README.md of this folder):
//
//   kOpenSlot    one byte: shared open = read lock, exclusive open = write lock
//   kHeaderSlot  one byte: write lock while a record is appended or the header is written
//   kIndexSlot   one byte: read lock while an index of the table is read, write lock while one
//                is changed
//   kRecordBase + n  one byte per record n (write lock = record lock)
//   kRecordBase + 1 … + 2^32 - 1: the file lock (write lock over every record byte)
namespace vz::db::locks {

inline constexpr off_t kRecordBase = off_t(1) << 48;
inline constexpr off_t kOpenSlot = kRecordBase - 1;
inline constexpr off_t kHeaderSlot = kRecordBase - 2;
inline constexpr off_t kIndexSlot = kRecordBase - 3;
inline constexpr off_t kFileLockStart = kRecordBase + 1;
inline constexpr off_t kFileLockLength = (off_t(1) << 32) - 1;

enum class Kind { Read, Write, Unlock };
enum class Result { Ok, Busy, Failed };

// One attempt; Busy when another open file description holds a conflicting lock.
Result set(int fd, Kind kind, off_t start, off_t length);
// Retries a busy lock until timeoutMs has passed (for locks that others hold only briefly).
Result setWaiting(int fd, Kind kind, off_t start, off_t length, int timeoutMs);
// Tells whether a lock of this kind could be taken right now, without taking it.
Result probe(int fd, Kind kind, off_t start, off_t length);

inline off_t recordOffset(std::uint32_t recno) { return kRecordBase + off_t(recno); }

}  // namespace vz::db::locks
