#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vz::zipengine {

// A file read and written by position with 64-bit offsets (a plain descriptor, no buffering of
// its own). Every call reports failure by its result; nothing throws.
class BinFile {
 public:
  BinFile() = default;
  ~BinFile() { close(); }
  BinFile(const BinFile&) = delete;
  BinFile& operator=(const BinFile&) = delete;
  BinFile(BinFile&& o) noexcept : m_fd(o.m_fd), m_path(std::move(o.m_path)) { o.m_fd = -1; }
  BinFile& operator=(BinFile&& o) noexcept;

  bool openRead(const QString& path);
  bool openReadWrite(const QString& path);
  // Creates or truncates the file (mode 0644 less the umask).
  bool create(const QString& path);
  // Takes over a descriptor (from mkstemp).
  void adopt(int fd, const QString& path);
  bool isOpen() const { return m_fd >= 0; }
  const QString& path() const { return m_path; }
  // Closes; false when the close reported an error (a late write failure).
  bool close();

  // Bytes read (fewer at the end), -1 on error.
  int64_t read(void* buffer, int64_t length);
  // True only when all bytes were written.
  bool write(const void* buffer, int64_t length);
  bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
  // Reads exactly `length` bytes at the current position; false on a short read.
  bool readExact(void* buffer, int64_t length) { return read(buffer, length) == length; }
  // Absolute position; -1 on error.
  int64_t seek(int64_t offset, int whence = 0);
  int64_t pos() { return seek(0, 1); }
  int64_t size() const;
  bool sync();
  int fd() const { return m_fd; }

  // DOS date (high word) and time (low word) of the last change, in local time; 0 when unknown.
  uint32_t dosDateTime() const;
  bool setDosDateTime(uint32_t dosDateTime);

 private:
  int m_fd = -1;
  QString m_path;
};

// Local time of a DOS stamp as seconds since the epoch; -1 when the stamp is no valid time.
int64_t dosToUnixTime(uint32_t dosDateTime);
uint32_t unixToDosTime(int64_t seconds);
uint32_t fileDosDateTime(const QString& path);

}  // namespace vz::zipengine
