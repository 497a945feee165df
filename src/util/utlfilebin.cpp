/*
 * Gives byte-level access to one file by path over a POSIX descriptor: reads, writes, seeks, locks
 * and DOS-style timestamps. Each call notes its errno in m_osError, and updateError turns that
 * into the code in m_error that errString describes; calls on a closed file set kErrClosed
 * instead. open and create close any earlier handle first, and the cached size is refreshed after
 * opening and after each write. Text calls convert between the OEM code page and ANSI while the
 * shared s_ansi flag is off.
 */
#include "util/utlfilebin.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/filesync.h"
#include "platform/base/syserror.h"

namespace vz {

namespace {

// One flag for the whole process: setAnsi changes text conversion for every UtlFileBin.
bool s_ansi = true;

// The operating system's error numbers as the codes the callers compare against.
int codeOfErrno(int err) {
  // Several errno values share a code: EACCES, EPERM and EISDIR all read as access denied.
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return UtlFileBin::kErrFileNotFound;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return UtlFileBin::kErrAccessDenied;
    case EBADF:
      return UtlFileBin::kErrClosed;
    case EROFS:
      return 19;
    case EWOULDBLOCK:
      return UtlFileBin::kErrSharing;
    case EEXIST:
      return 80;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return UtlFileBin::kErrDiskFull;
    case EINVAL:
      return 87;
    default:
      return 1000 + err;  // outside the fixed codes; errString gives the system's text
  }
}

}  // namespace

// Made absolute once, so a later change of working directory does not change the file meant; an
// empty path stays empty, and open and create then fail with the not-found code.
UtlFileBin::UtlFileBin(const QString& path) : m_path(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath()) {}

UtlFileBin::~UtlFileBin() {
  if (m_handle >= 0) ::close(m_handle);
}

void UtlFileBin::noteOsError(int err) { m_osError = err; }

int UtlFileBin::updateError() {
  m_error = codeOfErrno(m_osError);
  return m_error;
}

QString UtlFileBin::errString() const { return errString(m_error); }

QString UtlFileBin::errString(int code) {
  switch (code) {
    case 0:
      return QStringLiteral("Der Vorgang wurde erfolgreich beendet.");
    case kErrFileNotFound:
      return QStringLiteral("Die Datei wurde nicht gefunden.");
    case 3:
      return QStringLiteral("Der Pfad wurde nicht gefunden.");
    case 4:
      return QStringLiteral("Die Datei kann nicht geöffnet werden: zu viele offene Dateien.");
    case kErrAccessDenied:
      return QStringLiteral("Zugriff verweigert.");
    case kErrClosed:
      return QStringLiteral("Die Datei ist nicht geöffnet.");
    case 19:
      return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case kErrSeek:
      return QStringLiteral("Die Stelle auf dem Datenträger wurde nicht gefunden.");
    case kErrWriteProtect:
      return QStringLiteral("Auf das Gerät kann nicht geschrieben werden.");
    case kErrSharing:
      return QStringLiteral("Die Datei wird von einem anderen Prozess verwendet.");
    case 80:
      return QStringLiteral("Die Datei ist bereits vorhanden.");
    case 87:
      return QStringLiteral("Der Parameter ist falsch.");
    case kErrDiskFull:
      return QStringLiteral("Der Datenträger ist voll.");
    case kErrReadAtEof:
      return QStringLiteral("Das Dateiende war beim Lesen schon erreicht.");
    default:
      if (code > 1000) return systemErrorText(code - 1000);
      return QStringLiteral("Fehler %1").arg(code);
  }
}

bool UtlFileBin::exist() const { return !m_path.isEmpty() && QFileInfo::exists(m_path); }

int UtlFileBin::open(quint32 mode) {
  close();
  if (m_path.isEmpty()) {
    noteOsError(ENOENT);
    updateError();
    return -1;
  }
  int flags = O_CLOEXEC;
  // The low two bits pick the access: 1 write, 2 read and write, 0 and 3 read only. Without
  // O_CREAT a missing file fails.
  switch (mode & 3) {
    case 1:
      flags |= O_WRONLY;
      break;
    case 2:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
  }
  const QByteArray name = QFile::encodeName(m_path);
  int fd = ::open(name.constData(), flags);
  noteOsError(fd < 0 ? errno : 0);
  struct stat st {};
  // A directory can be opened read-only, so it is refused here as EISDIR, which maps to access
  // denied.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fd = -1;
    noteOsError(EISDIR);
  }
  if (fd >= 0) {
    // Sharing: exclusive and deny-write opens hold a lock the other kind of open respects.
    const quint32 share = mode & 0x70;
    // Exclusive sharing locks exclusively; deny-write and deny-read take a shared lock for
    // read-only opens and an exclusive one otherwise. flock locks are advisory and only stop opens
    // that also lock; LOCK_NB makes a held lock fail at once with the sharing code.
    int lock = 0;
    if (share == kShareExclusive)
      lock = LOCK_EX;
    else if (share == kShareDenyWrite || share == kShareDenyRead)
      lock = (mode & 3) == 0 ? LOCK_SH : LOCK_EX;
    if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
      noteOsError(EWOULDBLOCK);
      ::close(fd);
      updateError();
      return -1;
    }
  }
  m_handle = fd;
  updateError();
  if (isOpen()) updateSize();
  return m_handle;
}

int UtlFileBin::create(quint32 attributes) {
  close();
  if (m_path.isEmpty()) {
    noteOsError(ENOENT);
    updateError();
    return -1;
  }
  // Attribute 1 (read-only) gives a file without write permission for later opens.
  const mode_t perms = (attributes & 1) ? 0444 : 0666;
  const QByteArray name = QFile::encodeName(m_path);
  // O_TRUNC empties an existing file, and the process umask further limits the permission bits.
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, perms);
  noteOsError(fd < 0 ? errno : 0);
  m_handle = fd;
  updateError();
  if (isOpen()) updateSize();
  return m_handle;
}

int UtlFileBin::close() {
  // Closing a file that is not open succeeds with 0; a real close also resets the cached size.
  if (m_handle >= 0) {
    const int rc = ::close(m_handle);
    noteOsError(rc != 0 ? errno : 0);
    m_handle = -1;
    m_size = 0;
  } else {
    noteOsError(0);
  }
  return updateError();
}

int UtlFileBin::commit() {
  if (!isOpen()) return m_error = kErrClosed;
  noteOsError(flushFile(m_handle) ? 0 : errno);
  return updateError();
}

qint64 UtlFileBin::updateSize() {
  // The size is what goBottom returns; the position from tell is then restored with goTo.
  const qint64 remembered = tell();
  m_size = goBottom();
  goTo(remembered);
  return m_size;
}

qint64 UtlFileBin::rawRead(void* memory, qint64 count) {
  qint64 done = 0;
  char* p = static_cast<char*>(memory);
  int err = 0;
  // read can return fewer bytes than asked, so it loops; EINTR is retried and 0 means the file's
  // end.
  while (done < count) {
    const ssize_t n = ::read(m_handle, p + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  noteOsError(err);
  updateError();
  // Set after updateError so it overrides the 0: with 10 bytes left, a request for 2048 returns 10
  // with code 0, and the next one returns 0 with kErrReadAtEof.
  if (err == 0 && done == 0 && count > 0) m_error = kErrReadAtEof;
  return done;
}

qint64 UtlFileBin::rawWrite(const void* memory, qint64 count) {
  qint64 done = 0;
  const char* p = static_cast<const char*>(memory);
  int err = 0;
  while (done < count) {
    const ssize_t n = ::write(m_handle, p + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // A write that makes no progress counts as a full disk, so the loop cannot spin.
    if (n == 0) {
      err = ENOSPC;
      break;
    }
    done += n;
  }
  updateSize();
  noteOsError(err);
  updateError();
  return done;
}

qint64 UtlFileBin::read(QByteArray& buffer, std::optional<qint64> count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  // Without a count the buffer's own size is asked for, or 2048 when it is empty; the buffer is
  // replaced by what was read, so it shrinks at the file's end.
  const qint64 n = count.value_or(buffer.isEmpty() ? 2048 : buffer.size());
  QByteArray data(std::max<qint64>(n, 0), Qt::Uninitialized);
  const qint64 got = rawRead(data.data(), data.size());
  data.truncate(got);
  buffer = data;
  return got;
}

qint64 UtlFileBin::readBlock(void* memory, qint64 count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  // A count of 0 or less returns at once and keeps the previous code, whereas readBuffer passes 0
  // to rawRead, which resets the code to 0.
  if (count <= 0) return 0;
  return rawRead(memory, count);
}

qint64 UtlFileBin::readBuffer(void* memory, qint64 count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  return rawRead(memory, std::max<qint64>(count, 0));
}

QByteArray UtlFileBin::readStr(qint64 count) {
  QByteArray data;
  if (!isOpen()) {
    m_error = kErrClosed;
    return data;
  }
  read(data, std::max<qint64>(count, 0));
  return data;
}

qint64 UtlFileBin::readText(QByteArray& buffer, qint64 count) {
  const qint64 n = read(buffer, count);
  if (n > 0 && !s_ansi) buffer = toAnsi(decode(CodePage::Oem, buffer));
  return n;
}

QByteArray UtlFileBin::readLine(qint64 maximum) {
  QByteArray line;
  if (!isOpen()) {
    m_error = kErrClosed;
    return line;
  }
  if (maximum <= 0) return line;
  // Reads 512-byte chunks that can run past the line, then seeks back to just after the consumed
  // bytes: for "ab\r\ncd" the line is "ab" and the next read starts at "c". A line cut by maximum
  // leaves the position right after its last byte, and a carriage return is dropped only before a
  // newline.
  const qint64 start = tell();
  char chunk[512];
  qint64 consumed = 0;
  bool ended = false;
  while (!ended && line.size() < maximum) {
    const qint64 got = rawRead(chunk, sizeof chunk);
    if (got <= 0) break;
    qint64 i = 0;
    for (; i < got && line.size() < maximum; ++i) {
      if (chunk[i] == '\n') {
        ++i;
        ended = true;
        break;
      }
      line.append(chunk[i]);
    }
    consumed += i;
  }
  if (ended && line.endsWith('\r')) line.chop(1);
  ::lseek(m_handle, start + consumed, SEEK_SET);
  // A line or a bare newline counts as success; otherwise the last read's code stays, which is
  // kErrReadAtEof at the end of the file.
  if (!line.isEmpty() || ended) m_error = 0;
  return line;
}

quint8 UtlFileBin::readByte() {
  const QByteArray b = readStr(1);
  return b.isEmpty() ? 0 : static_cast<quint8>(b[0]);
}

qint16 UtlFileBin::readShort() {
  QByteArray b = readStr(2);
  // Little-endian, with missing bytes as zero: bytes 34 12 (hex) give 0x1234, and FF FF give -1.
  b.resize(2, '\0');
  return static_cast<qint16>(static_cast<quint8>(b[0]) | static_cast<quint8>(b[1]) << 8);
}

qint32 UtlFileBin::readLong() {
  QByteArray b = readStr(4);
  b.resize(4, '\0');
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<quint8>(b[i]);
  return static_cast<qint32>(v);
}

qint64 UtlFileBin::write(const QByteArray& data, std::optional<qint64> count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  // Clamped to the data: a count of 10 on 4 bytes writes 4, and a negative count writes nothing.
  const qint64 n = std::clamp<qint64>(count.value_or(data.size()), 0, data.size());
  return rawWrite(data.constData(), n);
}

qint64 UtlFileBin::writeLine(const QByteArray& data, std::optional<qint64> count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  const qint64 n = std::clamp<qint64>(count.value_or(data.size()), 0, data.size());
  // The two line-end bytes are included in the returned count.
  return rawWrite((data.left(n) + "\r\n").constData(), n + 2);
}

qint64 UtlFileBin::writeText(const QByteArray& data, std::optional<qint64> count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  const qint64 n = std::clamp<qint64>(count.value_or(data.size()), 0, data.size());
  QByteArray out = data.left(n);
  if (!s_ansi) out = encode(CodePage::Oem, fromAnsi(out));
  return rawWrite(out.constData(), out.size());
}

qint64 UtlFileBin::writeBlock(const void* memory, qint64 count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  // As with reading, a count of 0 or less returns here at once, while writeBuffer passes it on and
  // so resets the error code.
  if (count <= 0) return 0;
  return rawWrite(memory, count);
}

qint64 UtlFileBin::writeBuffer(const void* memory, qint64 count) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  return rawWrite(memory, std::max<qint64>(count, 0));
}

qint64 UtlFileBin::copyFrom(UtlFileBin& source, qint64 count) {
  if (!source.isOpen() || count <= 0) return 0;
  std::vector<char> buffer(static_cast<std::size_t>(std::min(kCopyChunk, count)));
  qint64 remaining = count;
  while (remaining > 0 && !source.eof()) {
    const qint64 chunk = std::min<qint64>(static_cast<qint64>(buffer.size()), remaining);
    const qint64 got = source.readBlock(buffer.data(), chunk);
    if (got <= 0) break;  // a source that yields nothing would keep the loop running forever
    const qint64 written = writeBlock(buffer.data(), got);
    if (written != got) {
      remaining -= std::max<qint64>(written, 0);
      break;
    }
    remaining -= got;
  }
  return count - remaining;
}

qint64 UtlFileBin::seek(qint64 offset, int origin) {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  // Origin 1 is relative to the cursor, 2 to the end, and anything else to the start; the new
  // offset is returned, or -1 when lseek fails.
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(m_handle, offset, whence);
  noteOsError(pos < 0 ? errno : 0);
  updateError();
  return pos;
}

void UtlFileBin::rewind() {
  if (!isOpen()) {
    m_error = kErrClosed;
    return;
  }
  noteOsError(::lseek(m_handle, 0, SEEK_SET) < 0 ? errno : 0);
  updateError();
}

qint64 UtlFileBin::tell() {
  if (!isOpen()) {
    m_error = kErrClosed;
    return 0;
  }
  return ::lseek(m_handle, 0, SEEK_CUR);
}

bool UtlFileBin::eof() {
  if (!isOpen()) {
    m_error = kErrClosed;
    return true;
  }
  struct stat st {};
  // The size is read from the file each time, not from m_size; a closed file or a failing fstat
  // counts as the end.
  if (::fstat(m_handle, &st) != 0) return true;
  return ::lseek(m_handle, 0, SEEK_CUR) >= st.st_size;
}

quint16 UtlFileBin::dosDate(Date date) {
  if (date.isEmpty() || date.year() < 1980) return 0;
  // Day in bits 0-4, month in 5-8, years since 1980 from bit 9: day 15, month 3 and year offset 10
  // give 15 + 96 + 5120 = 5231. Empty dates and years before 1980 give 0.
  return static_cast<quint16>(date.day() + date.month() * 32 + (date.year() - 1980) * 512);
}

quint16 UtlFileBin::dosTime(const QString& time) {
  const int hours = time.mid(0, 2).toInt();
  const int minutes = time.mid(3, 2).toInt();
  const int seconds = time.mid(6, 2).toInt();
  // Reads "HH:MM:SS" by position and halves the seconds: "13:45:30" gives 15 + 1440 + 26624 =
  // 28079. Parts that are not numbers count as 0.
  return static_cast<quint16>(seconds / 2 + minutes * 32 + hours * 2048);
}

quint32 UtlFileBin::getDateTime() {
  if (!isOpen()) return 0;
  struct stat st {};
  if (::fstat(m_handle, &st) != 0) return 0;
  struct tm local {};
  const time_t t = st.st_mtim.tv_sec;
  if (!localtime_r(&t, &local) || local.tm_year + 1900 < 1980) return 0;
  const quint16 d = static_cast<quint16>(local.tm_mday + (local.tm_mon + 1) * 32 + (local.tm_year + 1900 - 1980) * 512);
  const quint16 tm = static_cast<quint16>(local.tm_sec / 2 + local.tm_min * 32 + local.tm_hour * 2048);
  // The packed date goes in the upper 16 bits and the time in the lower 16, both from the local
  // modification time; a time before 1980 or a failed call gives 0.
  return quint32(d) << 16 | tm;
}

bool UtlFileBin::setDateTime(quint32 stamp) {
  if (!isOpen()) return false;
  const quint16 d = stamp >> 16;
  const quint16 t = stamp & 0xFFFF;
  struct tm local {};
  local.tm_mday = d & 31;
  local.tm_mon = ((d >> 5) & 15) - 1;
  local.tm_year = (d >> 9) + 80;
  local.tm_sec = (t & 31) * 2;
  local.tm_min = (t >> 5) & 63;
  local.tm_hour = t >> 11;
  // -1 lets mktime decide whether daylight saving applies.
  local.tm_isdst = -1;
  if (local.tm_mday < 1 || local.tm_mon < 0 || local.tm_mon > 11 || local.tm_hour > 23 || local.tm_min > 59 ||
      local.tm_sec > 59)
    return false;
  const time_t when = mktime(&local);
  if (when == static_cast<time_t>(-1)) return false;
  struct timespec times[2];
  // UTIME_OMIT keeps the access time; only the modification time changes.
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return ::futimens(m_handle, times) == 0;
}

Date UtlFileBin::dateChanged() const {
  if (m_path.isEmpty()) return {};
  const QDateTime dt = QFileInfo(m_path).lastModified();
  if (!dt.isValid()) return {};
  return Date::fromYmd(dt.date().year(), dt.date().month(), dt.date().day());
}

QString UtlFileBin::timeChanged() const {
  if (m_path.isEmpty()) return {};
  const QDateTime dt = QFileInfo(m_path).lastModified();
  return dt.isValid() ? dt.time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

Date UtlFileBin::setDateChanged(Date date) {
  if (m_path.isEmpty()) return {};
  const bool wasOpen = isOpen();
  // A closed file is opened with kRead only for the change and closed again. The time of day is
  // kept, and the date read back is returned, empty when the file cannot be opened.
  if (!wasOpen) open(kRead);
  if (!isOpen()) return {};
  setDateTime2(dosDate(date), dosTime(timeChanged()));
  if (!wasOpen) close();
  return dateChanged();
}

QString UtlFileBin::setTimeChanged(const QString& time) {
  if (m_path.isEmpty()) return {};
  const bool wasOpen = isOpen();
  if (!wasOpen) open(kRead);
  if (!isOpen()) return {};
  setDateTime2(dosDate(dateChanged()), dosTime(time));
  if (!wasOpen) close();
  return timeChanged();
}

void UtlFileBin::setAnsi(bool on) { s_ansi = on; }
bool UtlFileBin::ansi() { return s_ansi; }

}  // namespace vz
