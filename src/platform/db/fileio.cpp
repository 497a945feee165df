/*
 * Loops pread and pwrite until the whole range is moved, retrying after EINTR and continuing after
 * short transfers.
 */
#include "platform/db/fileio.h"

#include <unistd.h>

#include <cerrno>

namespace vz::db {

ssize_t preadFull(int fd, void* buf, std::size_t len, off_t off) {
  auto* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd, p + done, len - done, off + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // Zero from pread means end of file, so the count so far is returned short.
    if (n == 0) break;
    done += std::size_t(n);
  }
  return ssize_t(done);
}

bool pwriteFull(int fd, const void* buf, std::size_t len, off_t off) {
  const auto* p = static_cast<const char*>(buf);
  while (len > 0) {
    const ssize_t n = ::pwrite(fd, p, len, off);
    if (n < 0 && errno == EINTR) continue;
    // A pwrite that returns 0 counts as a failure, so the loop cannot spin without progress.
    if (n <= 0) return false;
    p += n;
    len -= std::size_t(n);
    off += n;
  }
  return true;
}

}  // namespace vz::db
