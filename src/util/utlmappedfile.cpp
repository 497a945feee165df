/*
 * Serves a whole file read-only from one shared mmap, with m_offset as the only cursor over it.
 * open first closes any earlier file, then maps the new one and resets the cursor; close releases
 * the mapping before the descriptor. Every read copies from m_view + m_offset and advances by what
 * remaining() allows, rechecking the file's length on each call. The positioning methods move only
 * m_offset and never touch the mapping.
 */
#include "util/utlmappedfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/base/codepage.h"

namespace vz {

UtlMappedFile::~UtlMappedFile() { close(); }

int UtlMappedFile::open(quint32) {
  close();
  if (m_path.isEmpty()) return -1;
  const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    noteOsError(errno);
    return -1;
  }
  struct stat st {};
  // An empty file is refused along with a failed fstat, since a mapping of zero bytes cannot be
  // made.
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    noteOsError(errno);
    ::close(fd);
    return -1;
  }
  void* view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    noteOsError(errno);
    ::close(fd);
    return -1;
  }
  m_handle = fd;
  m_view = static_cast<const char*>(view);
  m_mapSize = st.st_size;
  m_offset = 0;
  return -1;
}

int UtlMappedFile::create(quint32) {
  setError(kErrWriteProtect);
  return -1;
}

int UtlMappedFile::close() {
  int err = 0;
  if (m_view) {
    ::munmap(const_cast<char*>(m_view), static_cast<size_t>(m_mapSize));
    m_view = nullptr;
  }
  if (m_handle >= 0) {
    if (::close(m_handle) != 0) err = errno;
    m_handle = -1;
  }
  m_mapSize = m_offset = 0;
  noteOsError(err);
  return updateError();
}

int UtlMappedFile::commit() {
  setError(kErrWriteProtect);
  return kErrWriteProtect;
}

qint64 UtlMappedFile::remaining() const {
  // A file cut short by another program would fault on the pages past its new end.
  struct stat st {};
  qint64 end = m_mapSize;
  // With a 100-byte mapping, a file now 60 bytes long and the offset at 50, 10 bytes remain; at
  // offset 70, none remain.
  if (::fstat(m_handle, &st) == 0) end = std::min<qint64>(end, st.st_size);
  return std::max<qint64>(end - m_offset, 0);
}

qint64 UtlMappedFile::readBlock(void* memory, qint64 count) {
  if (!isOpen()) {
    setError(kErrClosed);
    return 0;
  }
  if (count <= 0) return 0;
  const qint64 n = std::min(count, remaining());
  if (memory && n > 0) {
    std::memcpy(memory, m_view + m_offset, static_cast<size_t>(n));
    m_offset += n;
  }
  setError(0);
  return n;
}

QByteArray UtlMappedFile::readStr(qint64 count) {
  QByteArray data;
  read(data, count);
  return data;
}

qint64 UtlMappedFile::read(QByteArray& buffer, std::optional<qint64> count) {
  if (!isOpen()) {
    setError(kErrClosed);
    return 0;
  }
  // Without a count this reads as much as the buffer already holds, or 2,048 bytes into an empty
  // buffer; the buffer is replaced, not appended to.
  const qint64 wanted = std::max<qint64>(count.value_or(buffer.isEmpty() ? 2048 : buffer.size()), 0);
  const qint64 n = std::min(wanted, remaining());
  buffer = QByteArray(m_view + m_offset, n);
  m_offset += n;
  setError(0);
  return n;
}

qint64 UtlMappedFile::readText(QByteArray& buffer, qint64 count) {
  const qint64 n = read(buffer, count);
  if (n > 0 && !ansi()) buffer = toAnsi(decode(CodePage::Oem, buffer));
  return n;
}

QByteArray UtlMappedFile::readLine(qint64 maximum) {
  QByteArray line;
  if (!isOpen()) {
    setError(kErrClosed);
    return line;
  }
  if (maximum <= 0) return line;
  qint64 avail = remaining();
  qint64 used = 0;
  bool heldCr = false;
  // A CR is held back until the next byte arrives. If that byte is LF the line ends and both are
  // consumed; otherwise both go into the line. "ab\r\ncd" gives "ab" and then "cd"; "a\rb" gives
  // "a\rb".
  while (used < maximum && avail > 0) {
    const char c = m_view[m_offset++];
    --avail;
    ++used;
    if (heldCr) {
      heldCr = false;
      if (c == '\n') {
        setError(0);
        return line;
      }
      line.append('\r');
      line.append(c);
      continue;
    }
    if (c == '\r')
      heldCr = true;
    else
      line.append(c);
  }
  // A CR at the end of the file is dropped; one at the end of the maximum is read again next time.
  if (heldCr && avail > 0) --m_offset;
  setError(0);
  return line;
}

qint64 UtlMappedFile::tell() {
  if (!isOpen()) setError(kErrClosed);
  return m_offset;
}

qint64 UtlMappedFile::setPosition(qint64 position) {
  if (!isOpen()) {
    setError(kErrClosed);
    return m_offset;
  }
  if (position >= 0 && position <= m_mapSize) m_offset = position;
  return m_offset;
}

qint64 UtlMappedFile::goTop() {
  if (!isOpen()) setError(kErrClosed);
  m_offset = 0;
  return m_offset;
}

void UtlMappedFile::rewind() {
  goTop();
  setError(isOpen() ? 0 : kErrClosed);
}

qint64 UtlMappedFile::goBottom() {
  if (!isOpen()) {
    setError(kErrClosed);
    return m_offset;
  }
  // open refuses empty files, so while a file is open the last byte is at 0 or above.
  m_offset = m_mapSize - 1;
  return m_offset;
}

qint64 UtlMappedFile::goTo(qint64 position) {
  if (!isOpen()) {
    setError(kErrClosed);
    return m_offset;
  }
  if (position >= 0 && position <= m_mapSize - 1) m_offset = position;
  return m_offset;
}

qint64 UtlMappedFile::seek(qint64 offset, int origin) {
  if (!isOpen()) {
    setError(kErrClosed);
    return m_offset;
  }
  if (origin == 0)
    rewind();
  else if (origin == 2)
    goBottom();
  // A forward move stops at the end: with 100 bytes, the offset at 90 and seek(50, 1), the offset
  // becomes 100. Origin 2 starts from the last byte, so seek(0, 2) gives 99.
  offset = std::min(offset, m_mapSize - m_offset);
  // A move before the start stays at the start.
  setPosition(std::max<qint64>(m_offset + offset, 0));
  setError(0);
  return m_offset;
}

bool UtlMappedFile::eof() {
  if (!isOpen()) {
    setError(kErrClosed);
    return true;
  }
  return m_offset >= m_mapSize;
}

}  // namespace vz
