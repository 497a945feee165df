/*
 * Wraps fcntl open-file-description locks. request builds the flock for a kind and byte range, set
 * makes one non-blocking attempt, setWaiting repeats set with growing pauses, and probe asks
 * without taking a lock.
 */
#include "platform/db/filelocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace vz::db::locks {

namespace {
struct flock request(Kind kind, off_t start, off_t length) {
  struct flock fl = {};
  fl.l_type = kind == Kind::Read ? F_RDLCK : (kind == Kind::Write ? F_WRLCK : F_UNLCK);
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  return fl;
}
}  // namespace

Result set(int fd, Kind kind, off_t start, off_t length) {
  struct flock fl = request(kind, start, length);
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return Result::Ok;
    if (errno == EINTR) continue;
    // EAGAIN and EACCES mean a conflicting lock is held; any other errno is a real failure.
    return (errno == EAGAIN || errno == EACCES) ? Result::Busy : Result::Failed;
  }
}

Result setWaiting(int fd, Kind kind, off_t start, off_t length, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  Result r = set(fd, kind, start, length);
  if (r != Result::Busy) return r;  // the usual case asks no clock
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The pause doubles while below 1000 µs: 20, 40 … 640, then 1280 µs, where it stays.
  auto pause = std::chrono::microseconds(20);
  // With a timeout of 0 or less the deadline has already passed, so only the first attempt is made
  // and Busy is returned.
  while (r == Result::Busy && Clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::microseconds(1000)) pause *= 2;
    r = set(fd, kind, start, length);
  }
  return r;
}

Result probe(int fd, Kind kind, off_t start, off_t length) {
  struct flock fl = request(kind, start, length);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return Result::Failed;
  // F_OFD_GETLK sets l_type to F_UNLCK when nothing conflicts; otherwise it describes the
  // conflicting lock.
  return fl.l_type == F_UNLCK ? Result::Ok : Result::Busy;
}

}  // namespace vz::db::locks
