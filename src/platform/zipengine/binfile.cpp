/*
 * Wraps a POSIX file descriptor with whole-buffer reads and writes, 64-bit seeks and DOS date-time
 * stamps. Each open call first closes the current descriptor and records the path even when the
 * new open fails. Calls on a closed object report failure without touching any descriptor. The
 * free functions convert DOS stamps to and from Unix seconds in local time and read a file's stamp
 * by its path.
 */
#include "platform/zipengine/binfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/base/filesync.h"

namespace vz::zipengine {

// Takes over the other object's descriptor and leaves that object closed, so exactly one owner
// ever closes it.
BinFile& BinFile::operator=(BinFile&& o) noexcept {
  if (this != &o) {
    close();
    m_fd = o.m_fd;
    m_path = std::move(o.m_path);
    o.m_fd = -1;
  }
  return *this;
}

// O_CLOEXEC keeps the descriptor out of child processes; an open interrupted by a signal (EINTR)
// is retried.
static int openPath(const QString& path, int flags, mode_t mode = 0) {
  const QByteArray p = path.toLocal8Bit();
  int fd;
  do {
    fd = ::open(p.constData(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool BinFile::openRead(const QString& path) {
  close();
  m_fd = openPath(path, O_RDONLY);
  m_path = path;
  struct stat st;
  // A read-only open refuses anything but a regular file, such as a folder or a pipe, and also
  // refuses when fstat fails, by closing again.
  if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) close();
  return m_fd >= 0;
}

bool BinFile::openReadWrite(const QString& path) {
  close();
  m_fd = openPath(path, O_RDWR);
  m_path = path;
  return m_fd >= 0;
}

bool BinFile::create(const QString& path) {
  close();
  m_fd = openPath(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
  m_path = path;
  return m_fd >= 0;
}

void BinFile::adopt(int fd, const QString& path) {
  close();
  m_fd = fd;
  m_path = path;
}

// The descriptor is marked closed even when ::close fails, so it is never closed a second time.
bool BinFile::close() {
  if (m_fd < 0) return true;
  const int rc = ::close(m_fd);
  m_fd = -1;
  return rc == 0;
}

// Loops until `length` bytes arrive or the file ends, so a short count means end of file. An error
// discards whatever was already read and returns -1.
int64_t BinFile::read(void* buffer, int64_t length) {
  if (m_fd < 0 || length < 0) return -1;
  auto* p = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < length) {
    const ssize_t n = ::read(m_fd, p + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool BinFile::write(const void* buffer, int64_t length) {
  if (m_fd < 0 || length < 0) return false;
  const auto* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(m_fd, p + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure so the loop cannot spin forever.
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

int64_t BinFile::seek(int64_t offset, int whence) {
  if (m_fd < 0) return -1;
  // whence 1 maps to SEEK_CUR and 2 to SEEK_END; every other value is treated as SEEK_SET.
  const off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t BinFile::size() const {
  struct stat st;
  if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
  return st.st_size;
}

bool BinFile::sync() { return m_fd >= 0 && flushFile(m_fd); }

uint32_t BinFile::dosDateTime() const {
  struct stat st;
  if (m_fd < 0 || fstat(m_fd, &st) != 0) return 0;
  return unixToDosTime(st.st_mtime);
}

// Access time and modification time are both set to the same whole second.
bool BinFile::setDosDateTime(uint32_t dosDateTime) {
  const int64_t t = dosToUnixTime(dosDateTime);
  if (m_fd < 0 || t < 0) return false;
  struct timespec times[2];
  times[0].tv_sec = t;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return futimens(m_fd, times) == 0;
}

// The time word holds the hour in bits 11 and up, the minute in bits 5 to 10 and half the seconds
// in bits 0 to 4. For example, 26789 gives hour 13, minute 5 and second 10. tm_isdst -1 lets
// mktime decide daylight saving time.
int64_t dosToUnixTime(uint32_t dosDateTime) {
  const unsigned time = dosDateTime & 0xFFFF;
  const unsigned date = dosDateTime >> 16;
  struct tm tm = {};
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
  tm.tm_isdst = -1;
  // Out-of-range fields are refused instead of being normalised by mktime. A month field of 0
  // gives tm_mon -1, and a seconds field of 30 or 31 gives 60 or 62.
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
    return -1;
  const time_t t = mktime(&tm);
  return t == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

uint32_t unixToDosTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  // A month of 1 at bit 21 and a day of 1 at bit 16, with the year offset left at 0.
  if (tm.tm_year < 80) return (1u << 21) | (1u << 16);  // 1 January 1980
  const uint32_t date = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  // Seconds are halved, so 59 is stored as 29 and reads back as 58.
  const uint32_t time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  return (date << 16) | time;
}

// Returns 0 for a missing path or a folder, the same value dosDateTime() gives when the stamp is
// unknown.
uint32_t fileDosDateTime(const QString& path) {
  struct stat st;
  if (::stat(path.toLocal8Bit().constData(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return unixToDosTime(st.st_mtime);
}

}  // namespace vz::zipengine
