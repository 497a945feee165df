/*
 * Reads and writes a dBASE-style table file: a 32-byte header, 32-byte field descriptors ended by
 * 0x0D, and fixed-length records that each start with a delete flag, followed by a 0x1A end mark.
 * Reads go through a block cache. In shared use the cache is trusted only for a short freshness
 * window, and writes go straight to the file. Exclusive use holds back one changed record and a
 * buffer of appended records until writePending. Byte-range locks on fixed slots guard opening,
 * the header count, indexes and records. Appends write the records before the count, so an open
 * after a crash can take over complete records.
 */
#include "platform/db/dbffile.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/base/date.h"
#include "platform/base/filesync.h"
#include "platform/db/dbsettings.h"
#include "platform/db/fileio.h"
#include "platform/db/numbertext.h"
#include "platform/db/tablepath.h"

namespace vz::db {

namespace {

// Block sizes in bytes for record(): small for random reads, large for forward or backward scans,
// sweep for Access::Sweep scans. Each is divided by the record length, with at least one record
// per block.
constexpr int kSmallBlock = 2 * 1024;
constexpr int kLargeBlock = 256 * 1024;
constexpr int kSweepBlock = 64 * 1024;
// How long a cached block may serve reads in shared use before the file is read again. Exclusive
// use ignores it.
constexpr auto kFreshness = std::chrono::milliseconds(200);
constexpr int kHeaderLockTimeoutMs = 5000;
// Exclusive use collects appended records up to this many bytes before they go to the file.
constexpr int kAppendBlock = 64 * 1024;
// Disk space is reserved ahead of appends in steps of this size (see DbfFile::reserve).
constexpr off_t kReserveStep = 256 * 1024;
constexpr char kEofMark = 0x1A;

// Each successful open takes the next value, so no two opens in this process get the same layout
// key.
std::atomic<std::uint64_t> g_layoutKeys{1};

// Little-endian readers and writers for the header's 16- and 32-bit numbers.
std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
int le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
void putLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void putLe16(unsigned char* p, int v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Header bytes 1..3: the date of the last update as year - 1900, month, day.
// The date of the last update. localtime_r: localtime() would look at the time zone file again
// on every header write.
void putDate(unsigned char* p) {
  const std::time_t now = std::time(nullptr);
  std::tm t = {};
  // Should localtime_r fail, the date comes from Date::today instead.
  if (!::localtime_r(&now, &t)) {
    const Date d = Date::today();
    t.tm_year = d.year() - 1900;
    t.tm_mon = d.month() - 1;
    t.tm_mday = d.day();
  }
  // The year byte holds years since 1900, clamped to 0..255 so that it fits the byte.
  p[0] = static_cast<unsigned char>(std::clamp(t.tm_year, 0, 255));
  p[1] = static_cast<unsigned char>(t.tm_mon + 1);
  p[2] = static_cast<unsigned char>(t.tm_mday);
}

// Only two marks are ever written: 0x02 for OEM and 0x03 for every other code page. codePageOfMark
// reads both back.
unsigned char markOfCodePage(CodePage cp) { return cp == CodePage::Oem ? 0x02 : 0x03; }

// The bytes of U+0000..U+00FF in a code page (0 where it has none; NUL itself maps to 0 too).
struct LowReverse {
  std::array<unsigned char, 256> bytes{};
  // Runs from the high bytes down, so when two bytes map to the same character below U+0100 the
  // lowest byte wins. Byte 0 is skipped, which leaves 0 meaning "no byte".
  explicit LowReverse(CodePage cp) {
    for (int b = 255; b >= 1; --b)
      if (const char16_t u = toUnicode(cp, static_cast<unsigned char>(b)); u < 256)
        bytes[u] = static_cast<unsigned char>(b);
  }
};

// Encodes text into a character field of `length` bytes, blank-padded and cut at the field's
// end; characters the code page lacks become '?' (as vz::encode does).
void encodeInto(CodePage cp, QStringView text, char* out, int length) {
  // Each table is built once, on first use. Function-local statics are initialised thread-safely.
  static const LowReverse ansi(CodePage::Ansi);
  static const LowReverse oem(CodePage::Oem);
  const LowReverse& low = cp == CodePage::Oem ? oem : ansi;
  // Text longer than the field is cut: 12 characters into a 10-byte field write the first 10 and
  // no padding.
  const qsizetype n = std::min<qsizetype>(text.size(), length);
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    // ASCII goes through unchanged. Other characters below U+0100 use the reverse table, and the
    // rest fall back to vz::encode one character at a time.
    if (c < 0x80) {
      out[i] = static_cast<char>(c);
    } else if (c < 256 && low.bytes[c] != 0) {
      out[i] = static_cast<char>(low.bytes[c]);
    } else {
      out[i] = vz::encode(cp, text.sliced(i, 1)).at(0);
    }
  }
  // Pads from n up to length. n is at most length, so the count is never negative.
  std::memset(out + n, ' ', size_t(length - n));
}

// Copies bytes that the caller has just written one at a time (a field being encoded). Byte by
// byte, each read is served from the write still on its way to the cache; memcpy's wide reads
// would wait for all of them (measured: two fifths of an exclusive append with nine fields).
void copyJustWritten(char* to, const char* from, int length) {
  for (int i = 0; i < length; ++i) to[i] = from[i];
}

// Version bytes that announce a memo file. open does not require a memo file for 0x30 and 0x31.
bool isMemoVersion(unsigned char v) { return v == 0xF5 || v == 0x83 || v == 0x8B || v == 0x30 || v == 0x31; }

}  // namespace

// Closing first writes held-back records and stamps the date; see close.
DbfFile::~DbfFile() { close(); }

// Unknown marks give nullopt, and readHeader then falls back to ANSI.
std::optional<CodePage> DbfFile::codePageOfMark(unsigned char mark) {
  switch (mark) {
    case 0x01:  // US MS-DOS 437: the German letters sit where CP850 has them
    case 0x02:  // International MS-DOS 850
      return CodePage::Oem;
    case 0x03:  // Windows ANSI 1252
    case 0x57:
    case 0x58:
    case 0x59:
      return CodePage::Ansi;
    default:
      return std::nullopt;
  }
}

// Every error carries this table's path as its file name.
ErrorInfo DbfFile::error(int genCode, int osCode, const QString& description, const QString& operation) const {
  return makeError(genCode, osCode, description, operation, m_path);
}

bool DbfFile::create(const QString& path, const DbStructure& fields, CodePage cp, ErrorInfo& error) {
  QString why;
  if (!validateStructure(fields, &why)) {
    error = makeError(gencode::kCreate, 0, why, QStringLiteral("CREATE"), path);
    return false;
  }
  const QByteArray nativePath = QFile::encodeName(path);
  // Replacing a table that someone has open would pull it away under them.
  const int existing = ::open(nativePath.constData(), O_RDWR | O_CLOEXEC);
  if (existing >= 0) {
    // Only a Busy probe of the open slot refuses. An existing file that is free, or any other
    // probe result, is replaced.
    const locks::Result r = locks::probe(existing, locks::Kind::Write, locks::kOpenSlot, 1);
    ::close(existing);
    if (r == locks::Result::Busy) {
      error = makeError(gencode::kCreate, oscode::kSharingViolation,
                        QStringLiteral("Die Datei ist von einem anderen Benutzer geöffnet"), QStringLiteral("CREATE"),
                        path);
      return false;
    }
  }

  bool hasMemo = false;
  // Byte 0 of every record is the delete flag, so fields start at offset 1 and the record length
  // starts at 1.
  int recordLength = 1;
  QByteArray header(32, '\0');
  QByteArray descriptors;
  for (const FieldDef& f : fields) {
    FieldDef d = f;
    d.type = f.type.toUpper();
    // F is stored as N. D, L and M get their fixed widths whatever length was asked for, and only
    // N keeps its decimals.
    if (d.type == QLatin1Char('F')) d.type = QLatin1Char('N');
    if (d.type == QLatin1Char('D')) d.length = 8;
    if (d.type == QLatin1Char('L')) d.length = 1;
    if (d.type == QLatin1Char('M')) {
      d.length = 10;
      hasMemo = true;
    }
    if (d.type != QLatin1Char('N')) d.decimals = 0;
    QByteArray desc(32, '\0');
    // The trimmed, uppercased name is copied into the zero-filled descriptor, so a shorter name is
    // followed by zero bytes.
    const QByteArray name = d.name.trimmed().toUpper().toLatin1();
    std::memcpy(desc.data(), name.constData(), size_t(name.size()));
    desc[11] = d.type.toLatin1();
    // Bytes 12..15 hold the field's offset within the record. Example: fields C(10) and N(5) get
    // offsets 1 and 11 and a record length of 16.
    putLe32(reinterpret_cast<unsigned char*>(desc.data()) + 12, std::uint32_t(recordLength));
    desc[16] = static_cast<char>(d.length);
    desc[17] = static_cast<char>(d.decimals);
    descriptors += desc;
    recordLength += d.length;
  }
  auto* h = reinterpret_cast<unsigned char*>(header.data());
  // 0xF5 marks a table with memo fields and 0x03 one without. isMemoVersion in open recognises
  // 0xF5.
  h[0] = hasMemo ? 0xF5 : 0x03;
  putDate(h + 1);
  putLe32(h + 4, 0);
  // Header length is 32 header bytes, 32 per field, the 0x0D terminator and one zero byte. With
  // two fields that is 32 + 64 + 2 = 98, and the end mark follows at byte 98.
  putLe16(h + 8, 32 + int(descriptors.size()) + 2);
  putLe16(h + 10, recordLength);
  h[29] = markOfCodePage(cp);
  // A new table holds no records: just the header, descriptors, terminator, zero byte and end
  // mark.
  QByteArray bytes = header + descriptors;
  bytes.append('\x0D');
  bytes.append('\0');
  bytes.append(kEofMark);

  // The memo file is created first, and a failure there returns before the table file is touched.
  if (hasMemo && !MemoFile::create(companionFile(path, QStringLiteral(".fpt")), error)) return false;

  // Written under a temporary name and renamed, so a replaced table is never half-written.
  const QFileInfo info(path);
  // The temporary name is hidden and carries the process id, so two processes creating the same
  // table use different files.
  const QString temp =
      QDir(info.absolutePath()).filePath(QStringLiteral(".%1.new-%2").arg(info.fileName()).arg(::getpid()));
  const QByteArray nativeTemp = QFile::encodeName(temp);
  const int fd = ::open(nativeTemp.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = makeError(gencode::kCreate, errno, QStringLiteral("Die Tabelle kann nicht angelegt werden"),
                      QStringLiteral("CREATE"), path);
    return false;
  }
  bool ok = pwriteFull(fd, bytes.constData(), size_t(bytes.size()), 0) && flushFile(fd);
  // errno is saved before close can change it.
  const int writeErrno = errno;
  ::close(fd);
  if (ok && ::rename(nativeTemp.constData(), nativePath.constData()) != 0) ok = false;
  if (!ok) {
    // Prefers the current errno, from a failed rename, over the one saved after the write.
    const int err = errno ? errno : writeErrno;
    ::unlink(nativeTemp.constData());
    error = makeError(gencode::kCreate, err, QStringLiteral("Die Tabelle kann nicht angelegt werden"),
                      QStringLiteral("CREATE"), path);
    return false;
  }
  return true;
}

bool DbfFile::open(const QString& path, bool exclusive, bool readOnly, std::optional<CodePage> cp, ErrorInfo& error) {
  // Any table opened before is closed first, so the same object can be opened again.
  close();
  m_path = path;
  m_exclusive = exclusive;
  m_readOnly = readOnly;
  const QByteArray native = QFile::encodeName(path);
  // A pack on another workstation swaps the file; retry when the name no longer leads to the
  // file whose lock we got.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Exclusive use opens for writing even when read-only is asked. It falls back to a read-only
    // descriptor when the file refuses write access with EACCES.
    const bool wantWrite = !readOnly || exclusive;
    m_fd = ::open(native.constData(), (wantWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd < 0 && wantWrite && readOnly && errno == EACCES) m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
      const int err = errno;
      if (err == ENOENT)
        error = this->error(gencode::kOpen, oscode::kFileNotFound, QStringLiteral("Die Datei wurde nicht gefunden"),
                            QStringLiteral("OPEN"));
      else
        error = this->error(gencode::kOpen, err, QStringLiteral("Die Datei kann nicht geöffnet werden"),
                            QStringLiteral("OPEN"));
      return false;
    }
    // Shared opens take a read lock on the open slot and exclusive opens a write lock, so an
    // exclusive open is refused while any other open holds the slot, and the other way round.
    const locks::Result r = locks::set(m_fd, exclusive ? locks::Kind::Write : locks::Kind::Read, locks::kOpenSlot, 1);
    if (r != locks::Result::Ok) {
      const int err = errno;
      ::close(m_fd);
      m_fd = -1;
      error =
          r == locks::Result::Busy
              ? this->error(gencode::kOpen, oscode::kSharingViolation,
                            exclusive ? QStringLiteral("Die Tabelle ist von einem anderen Benutzer geöffnet")
                                      : QStringLiteral("Die Tabelle ist von einem anderen Benutzer exklusiv geöffnet"),
                            QStringLiteral("OPEN"))
              : this->error(gencode::kOpen, err, QStringLiteral("Die Tabelle kann nicht gesperrt werden"),
                            QStringLiteral("OPEN"));
      return false;
    }
    // The device and inode of the descriptor must match those the name leads to now. Otherwise the
    // file was swapped after opening, and the loop tries again, up to five times.
    struct stat byFd = {}, byName = {};
    if (::fstat(m_fd, &byFd) == 0 && ::stat(native.constData(), &byName) == 0 && byFd.st_ino == byName.st_ino &&
        byFd.st_dev == byName.st_dev) {
      m_fileId = {std::uint64_t(byFd.st_dev), std::uint64_t(byFd.st_ino)};
      break;
    }
    ::close(m_fd);
    m_fd = -1;
  }
  // All five attempts found the file swapped.
  if (m_fd < 0) {
    error = this->error(gencode::kOpen, oscode::kSharingViolation, QStringLiteral("Die Tabelle wird gerade ersetzt"),
                        QStringLiteral("OPEN"));
    return false;
  }
  if (!readHeader(error)) {
    close();
    return false;
  }
  // A code page given by the caller overrides the header's mark.
  if (cp) m_codePage = *cp;
  m_layoutKey = g_layoutKeys.fetch_add(1);

  const bool needsMemo =
      std::any_of(m_fields.begin(), m_fields.end(), [](const Field& f) { return f.def.type == QLatin1Char('M'); });
  // A memo file is opened when any field has type M, or when the version byte promises a memo,
  // except 0x30 and 0x31.
  if (needsMemo || (isMemoVersion(m_version) && m_version != 0x30 && m_version != 0x31)) {
    m_memo = std::make_unique<MemoFile>();
    const QString memoPath = companionFile(path, QStringLiteral(".fpt"));
    if (!m_memo->open(memoPath, readOnly, error)) {
      if (!needsMemo && error.subCode == subcode::kMissingMemo) {
        // The version byte promises a memo file, but no field uses one.
        m_memo.reset();
      } else {
        // The error names the memo file, not the table.
        error.fileName = memoPath;
        close();
        return false;
      }
    }
  }
  return true;
}

bool DbfFile::readHeader(ErrorInfo& error) {
  const auto corrupt = [&](const QString& why) {
    error = this->error(gencode::kCorruption, 0, QStringLiteral("Die Datei ist keine gültige Tabelle: %1").arg(why),
                        QStringLiteral("OPEN"));
    return false;
  };
  // Take the header lock so that no append is half-done while the count is read; a writer may
  // also correct a count that a crash left behind.
  const bool canFix = !m_readOnly;
  // A wait that fails does not stop the read. The header is then read without the lock, and
  // recoverCount is not allowed to rewrite it.
  const bool locked = locks::setWaiting(m_fd, canFix ? locks::Kind::Write : locks::Kind::Read, locks::kHeaderSlot, 1,
                                        kHeaderLockTimeoutMs) == locks::Result::Ok;
  unsigned char h[32];
  if (!preadExact(m_fd, h, sizeof h, 0)) {
    // Every return releases the header lock if it was taken.
    if (locked) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
    return corrupt(QStringLiteral("Kopf zu kurz"));
  }
  m_version = h[0];
  m_tableFlags = h[28];
  m_count = le32(h + 4);
  m_headerLength = le16(h + 8);
  m_recordLength = le16(h + 10);
  const std::optional<CodePage> mark = codePageOfMark(h[29]);
  // Unknown code page marks read as ANSI.
  m_codePage = mark.value_or(CodePage::Ansi);
  // A header shorter than 33 bytes has no room for the terminator.
  if (m_headerLength < 33 || m_recordLength < 1) {
    if (locked) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
    return corrupt(QStringLiteral("Kopflänge"));
  }
  QByteArray desc(m_headerLength - 32, '\0');
  if (!preadExact(m_fd, desc.data(), size_t(desc.size()), 32)) {
    if (locked) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
    return corrupt(QStringLiteral("Felder"));
  }
  m_fields.clear();
  m_index.clear();
  int offset = 1;
  bool terminated = false;
  // Walks the 32-byte descriptors. The terminator may sit at any multiple of 32, and a trailing
  // partial descriptor ends the walk without a terminator, which counts as corrupt.
  for (int pos = 0; pos + 1 <= desc.size(); pos += 32) {
    if (desc[pos] == '\x0D') {
      terminated = true;
      break;
    }
    if (pos + 32 > desc.size()) break;
    const auto* d = reinterpret_cast<const unsigned char*>(desc.constData() + pos);
    // A name ends at its first zero byte or after 11 bytes.
    int nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
    Field f;
    f.def.name = QString::fromLatin1(reinterpret_cast<const char*>(d), nameLen).trimmed().toUpper();
    f.def.type = QLatin1Char(static_cast<char>(std::toupper(d[11])));
    f.def.length = d[16];
    f.def.decimals = d[17];
    // Example: a length byte of 44 with decimals 1 gives a length of 300.
    if (f.def.type == QLatin1Char('C') && f.def.decimals > 0 && m_version != 0x30 && m_version != 0x31) {
      // Clipper's long character fields keep the high byte of the length in the decimals.
      f.def.length += f.def.decimals * 256;
      f.def.decimals = 0;
    }
    if (f.def.type == QLatin1Char('F')) f.def.type = QLatin1Char('N');
    f.offset = offset;
    offset += f.def.length;
    // With duplicate names, the first field keeps the name lookup, and later ones are reachable
    // only by position.
    if (!m_index.contains(f.def.name)) m_index.insert(f.def.name, int(m_fields.size()));
    m_fields.append(f);
  }
  if (!terminated || m_fields.isEmpty()) {
    if (locked) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
    return corrupt(QStringLiteral("Feldbeschreibungen"));
  }
  // The field lengths plus the flag byte must add up to the header's record length.
  if (offset != m_recordLength) {
    if (locked) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
    return corrupt(QStringLiteral("Satzlänge"));
  }
  recoverCount(locked && canFix);
  if (locked) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
  return true;
}

// Compares the header's count with the records the file holds. Records behind the count that
// are complete (a crash after writing a record, before its header) are kept; a count beyond the
// end of a cut-off file is lowered to what is there.
bool DbfFile::recoverCount(bool fixHeader) {
  struct stat st = {};
  if (::fstat(m_fd, &st) != 0) return false;
  // Only whole records count, so a partial record at the end is ignored.
  const std::uint32_t physical = recordsIn(st.st_size);
  m_recovered = 0;
  if (physical < m_count) {
    m_count = physical;
  } else if (physical > m_count) {
    std::uint32_t n = m_count;
    char flag = 0;
    // Takes records behind the count one at a time while their flag byte is ' ' or '*', and stops
    // at any other byte or a failed read. Example: count 10 and room for 12, with record 11
    // flagged ' ' and record 12 starting 0x1A, give count 11 and m_recovered 1.
    while (n < physical && preadFull(m_fd, &flag, 1, off_t(m_headerLength) + off_t(n) * m_recordLength) == 1 &&
           (flag == ' ' || flag == '*'))
      ++n;
    m_recovered = n - m_count;
    m_count = n;
  } else {
    // The counts agree, so the header is left alone.
    return true;
  }
  // The header is rewritten only under the header write lock. Otherwise just the count in memory
  // changes.
  if (fixHeader) writeHeaderCount(m_count);
  return true;
}

// Writes header bytes 1..7 in one call: the date, then the 32-bit count.
bool DbfFile::writeHeaderCount(std::uint32_t count) {
  unsigned char h[7];
  putDate(h);
  putLe32(h + 3, count);
  return pwriteFull(m_fd, h, sizeof h, 1);
}

void DbfFile::close() {
  if (m_fd >= 0) {
    ErrorInfo ignored;  // DbServer::close writes and reports first
    writePending(ignored);
    // The update date is stamped only when this open changed something.
    if (m_modified && !m_readOnly) {
      unsigned char d[3];
      putDate(d);
      pwriteFull(m_fd, d, sizeof d, 1);
    }
    ::close(m_fd);  // frees every lock of this open file description
  }
  // Resets all per-open state, so the object can be opened again.
  m_fd = -1;
  m_memo.reset();
  m_modified = false;
  m_pendingRecno = 0;
  m_appendBuffer = QByteArray();
  m_appendFirst = 0;
  m_reservedEnd = 0;
  m_recordLocks.clear();
  m_fileLocked = false;
  m_block = QByteArray();
  m_blockCount = 0;
  m_fields.clear();
  m_index.clear();
  m_count = 0;
}

// Looks up the trimmed, uppercased name, the form readHeader stores. Returns -1 when the name is
// absent.
int DbfFile::fieldIndex(QStringView name) const {
  const QString key = name.trimmed().toString().toUpper();
  return m_index.value(key, -1);
}

std::uint32_t DbfFile::physicalRecords() const {
  struct stat st = {};
  return ::fstat(m_fd, &st) == 0 ? recordsIn(st.st_size) : 0;
}

// Counts the whole records behind the header, capped to 32 bits. The end mark and any partial
// record add nothing. Example: header 98, record length 16 and size 131 give 33 / 16 = 2.
std::uint32_t DbfFile::recordsIn(off_t fileSize) const {
  const off_t data = fileSize - m_headerLength;
  return data > 0 ? std::uint32_t(std::min<off_t>(data / m_recordLength, 0xFFFFFFFF)) : 0;
}

std::uint32_t DbfFile::refreshCount() {
  // Exclusive use owns the count, so the header is not read again.
  if (m_fd < 0 || m_exclusive) return m_count;
  unsigned char c[4];
  if (preadExact(m_fd, c, sizeof c, 4)) {
    std::uint32_t n = le32(c);
    // A damaged header may claim records the file does not hold: never count past them.
    if (n > m_count) n = std::min(n, physicalRecords());
    // The count only grows here. A lower count in the header is ignored.
    if (n > m_count) {
      m_count = n;
      if (m_blockCount > 0 && m_blockFirst + m_blockCount - 1 >= m_count) dropCache();
    }
  }
  return m_count;
}

// Points into the append buffer for records held back in exclusive use, or gives null when none
// are held or recno is outside them. While the buffer holds records, m_count is its last record.
const char* DbfFile::appended(std::uint32_t recno) const {
  if (m_appendFirst == 0 || recno < m_appendFirst || recno > m_count) return nullptr;
  return m_appendBuffer.constData() + qsizetype(recno - m_appendFirst) * m_recordLength;
}

const char* DbfFile::record(std::uint32_t recno, Access access) {
  // Held-back changes and appends take precedence over both the file and the cache.
  if (recno != 0 && recno == m_pendingRecno) return m_pending.constData();
  if (const char* held = appended(recno)) return held;
  // An index may know records that others appended after we last read the count.
  if (recno > m_count && m_fd >= 0) refreshCount();
  // Record 0, records past the count and a closed file all give null.
  if (recno == 0 || recno > m_count || m_fd < 0) return nullptr;
  const bool cached = m_blockCount > 0 && recno >= m_blockFirst && recno < m_blockFirst + m_blockCount;
  // Exclusive use trusts the cache without limit, since nobody else writes. Shared use trusts it
  // only within kFreshness.
  if (cached && m_exclusive) return m_block.constData() + qsizetype(recno - m_blockFirst) * m_recordLength;
  const auto now = std::chrono::steady_clock::now();
  if (cached && now - m_blockTime < kFreshness)
    return m_block.constData() + qsizetype(recno - m_blockFirst) * m_recordLength;

  // A forward read right behind the previous block is a scan: read far ahead.
  const bool sequential = (access == Access::Forward || access == Access::Sweep) && m_blockCount > 0 &&
                          recno == m_blockFirst + m_blockCount;
  const bool backward = access == Access::Backward && m_blockCount > 0 && recno + 1 == m_blockFirst;
  // A read right after the cached block (forward or sweep) or right before it (backward) reads a
  // large block, and anything else reads a small one. With a record length of 100 that is 20
  // records small, 2621 large and 655 for a sweep.
  const int bytes = (sequential || backward) ? (access == Access::Sweep ? kSweepBlock : kLargeBlock) : kSmallBlock;
  std::uint32_t n = std::max<std::uint32_t>(1, std::uint32_t(bytes / m_recordLength));
  std::uint32_t first = recno;
  // Backward blocks end at recno. Example: n 20 and recno 50 give records 31..50, while recno 5
  // starts at 1.
  if (access == Access::Backward) first = recno > n ? recno - n + 1 : 1;
  // The block never reaches past the count.
  if (first + n - 1 > m_count) n = m_count - first + 1;
  m_block.resize(qsizetype(n) * m_recordLength);
  const ssize_t got = preadFull(m_fd, m_block.data(), size_t(m_block.size()),
                                off_t(m_headerLength) + off_t(first - 1) * m_recordLength);
  if (got < 0) {
    dropCache();
    return nullptr;
  }
  m_blockFirst = first;
  // A short read keeps only the whole records it got. When recno itself is missing, the result is
  // null.
  m_blockCount = std::uint32_t(got / m_recordLength);
  m_blockTime = now;
  if (recno >= m_blockFirst + m_blockCount) return nullptr;
  return m_block.constData() + qsizetype(recno - m_blockFirst) * m_recordLength;
}

bool DbfFile::readRecord(std::uint32_t recno, QByteArray& image, ErrorInfo& err) {
  if (recno != 0 && recno == m_pendingRecno) {
    image = m_pending;
    return true;
  }
  if (const char* held = appended(recno)) {
    image = QByteArray(held, m_recordLength);
    return true;
  }
  // Reads the file directly. Unlike record(), it does not check recno against the count.
  image.resize(m_recordLength);
  const ssize_t got =
      preadFull(m_fd, image.data(), size_t(m_recordLength), off_t(m_headerLength) + off_t(recno - 1) * m_recordLength);
  // A short read is a failure too.
  if (got != m_recordLength) {
    err =
        error(gencode::kRead, errno, QStringLiteral("Der Datensatz kann nicht gelesen werden"), QStringLiteral("READ"));
    return false;
  }
  // Keep the cache in step with what we just read.
  if (m_blockCount > 0 && recno >= m_blockFirst && recno < m_blockFirst + m_blockCount)
    std::memcpy(m_block.data() + qsizetype(recno - m_blockFirst) * m_recordLength, image.constData(),
                size_t(m_recordLength));
  return true;
}

// A blank image: the flag byte ' ' (not deleted) and every field blank.
QByteArray DbfFile::blankRecord() const { return QByteArray(m_recordLength, ' '); }

// Visual FoxPro keeps the memo block as a 4-byte binary number, the older formats as text.
bool DbfFile::binaryMemoPointer(int length) const { return length == 4 && m_version >= 0x30 && m_version <= 0x32; }

// Text pointers take only their digits and skip blanks: "       123" gives block 123, and all
// blanks give 0.
std::uint32_t DbfFile::memoBlock(const char* p, int length) const {
  if (binaryMemoPointer(length)) return le32(reinterpret_cast<const unsigned char*>(p));
  std::uint32_t block = 0;
  for (int i = 0; i < length; ++i)
    if (p[i] >= '0' && p[i] <= '9') block = block * 10 + std::uint32_t(p[i] - '0');
  return block;
}

Value DbfFile::decode(int index, const char* image, ErrorInfo* err) const {
  const Field& f = m_fields[index];
  const char* p = image + f.offset;
  const int len = f.def.length;
  switch (f.def.type.unicode()) {
    case 'C':
      return vz::decode(m_codePage, p, len);
    case 'N':
      return parseNumber(p, len);
    case 'D':
      // An all-blank date decodes from an empty string.
      return stod(QLatin1StringView(p, len) == QLatin1StringView("        ") ? QString() : QString::fromLatin1(p, len));
    case 'L':
      // T, t, Y and y read as true. Anything else, blank included, reads as false.
      return len > 0 && (p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y');
    case 'M': {
      // Without a memo file, a memo field reads as empty text.
      if (!m_memo) return QString();
      const std::uint32_t block = memoBlock(p, len);
      QByteArray bytes;
      ErrorInfo e;
      if (!m_memo->read(block, bytes, e)) {
        // A failed memo read still returns empty text. The error is passed on only when the caller
        // gave somewhere to put it.
        if (err) *err = e;
        return QString();
      }
      return vz::decode(m_codePage, bytes);
    }
    default:
      // Unknown field types read as text.
      return vz::decode(m_codePage, p, len);
  }
}

bool DbfFile::encode(int index, const Value& value, char* image, ErrorInfo& err) {
  const Field& f = m_fields[index];
  char* p = image + f.offset;
  const int len = f.def.length;
  // Type errors name the field and carry the rejected value's display text in arg.
  const auto typeError = [&]() {
    err = error(gencode::kDataType, 0,
                QStringLiteral("Der Wert passt nicht zum Feldtyp %1 von %2").arg(f.def.type).arg(f.def.name),
                QStringLiteral("FIELDPUT"));
    err.arg = value.display();
    return false;
  };
  switch (f.def.type.unicode()) {
    case 'C': {
      QString text;
      switch (value.type()) {
        case Value::Type::String:
          text = value.toString();
          break;
        // Nil writes a blank field.
        case Value::Type::Nil:
          break;
        case Value::Type::Number:
        case Value::Type::Date:
        case Value::Type::Logic:
        case Value::Type::Symbol:
          text = value.display();
          break;
        case Value::Type::Object:
          return typeError();
      }
      // Longer text is cut to the field, as xBase does; characters the code page lacks become '?'.
      encodeInto(m_codePage, text, p, len);
      return true;
    }
    case 'N': {
      double n = 0.0;
      if (value.isNumber()) {
        n = value.toNumber();
      } else if (value.isString()) {
        const QByteArray t = value.toString().toLatin1();
        n = parseNumber(t.constData(), int(t.size()));
      } else if (!value.isNil()) {
        return typeError();
      }
      // A number that does not fit the width and decimals is refused with a width error.
      if (!formatNumberInto(n, len, f.def.decimals, p)) {
        err = error(gencode::kDataWidth, 0,
                    QStringLiteral("Die Zahl %1 passt nicht in das Feld %2 (%3,%4)")
                        .arg(value.display(), f.def.name)
                        .arg(len)
                        .arg(f.def.decimals),
                    QStringLiteral("FIELDPUT"));
        err.arg = value.display();
        return false;
      }
      return true;
    }
    case 'D': {
      Date d;
      if (value.isDate()) {
        d = value.toDate();
      } else if (value.isString()) {
        const QString t = value.toString().trimmed();
        // Eight characters without a dot are read by stod, and anything else by ctod. Nil leaves
        // an empty date, which dtos then writes.
        d = t.size() == 8 && !t.contains(QLatin1Char('.')) ? stod(t) : ctod(t);
      } else if (!value.isNil()) {
        return typeError();
      }
      const QByteArray text = dtos(d).toLatin1();
      std::memcpy(p, text.constData(), 8);
      return true;
    }
    case 'L': {
      if (value.isNil()) {
        *p = ' ';
      } else if (value.isLogic()) {
        *p = value.toLogic() ? 'T' : 'F';
      } else if (value.isString()) {
        // Only T, .T. and Y, trimmed and in any case, become true. Any other text writes F.
        const QString t = value.toString().trimmed().toUpper();
        *p = (t == QLatin1String("T") || t == QLatin1String(".T.") || t == QLatin1String("Y")) ? 'T' : 'F';
      } else {
        return typeError();
      }
      return true;
    }
    case 'M': {
      if (!m_memo) {
        err =
            error(gencode::kOpen, oscode::kFileNotFound, QStringLiteral("Memodatei fehlt"), QStringLiteral("FIELDPUT"));
        err.subCode = subcode::kMissingMemo;
        return false;
      }
      if (!value.isString() && !value.isNil()) return typeError();
      std::uint32_t block = 0;
      // The field's current block goes in together with the encoded text. The block stored back is
      // the one the memo layer returns.
      if (!m_memo->write(memoBlock(p, len), vz::encode(m_codePage, value.toString()), block, err)) return false;
      if (binaryMemoPointer(len)) {
        putLe32(reinterpret_cast<unsigned char*>(p), block);
      } else {
        // Text pointers are right-justified digits, and block 0 writes blanks.
        const QByteArray text = block == 0 ? QByteArray(len, ' ') : QByteArray::number(block).rightJustified(len, ' ');
        std::memcpy(p, text.constData(), size_t(len));
      }
      return true;
    }
    default:
      return typeError();
  }
}

bool DbfFile::writeRange(std::uint32_t recno, const char* image, int offset, int length, ErrorInfo& err) {
  // Exclusive use changes memory only: appended records inside the append buffer, any other record
  // inside the single pending record.
  if (m_exclusive) {
    if (appended(recno)) {
      copyJustWritten(m_appendBuffer.data() + qsizetype(recno - m_appendFirst) * m_recordLength + offset,
                      image + offset, length);
      m_modified = true;
      return true;
    }
    // Moving to another record writes the pending one first and then loads the new record's
    // current image, so at most one changed record is held.
    if (recno != m_pendingRecno) {
      if (!writePendingRecord(err)) return false;
      const char* current = record(recno, Access::Random);
      if (!current) {
        err = error(gencode::kWrite, 0, QStringLiteral("Der Datensatz kann nicht geschrieben werden"),
                    QStringLiteral("WRITE"));
        return false;
      }
      m_pending = QByteArray(current, m_recordLength);
      m_pendingRecno = recno;
    }
    copyJustWritten(m_pending.data() + offset, image + offset, length);
    m_modified = true;
    return true;
  }
  // Shared use writes only the changed bytes at their place in the file and copies them into the
  // cache.
  const off_t at = off_t(m_headerLength) + off_t(recno - 1) * m_recordLength + offset;
  if (!pwriteFull(m_fd, image + offset, size_t(length), at)) {
    err = error(gencode::kWrite, errno, QStringLiteral("Der Datensatz kann nicht geschrieben werden"),
                QStringLiteral("WRITE"));
    return false;
  }
  m_modified = true;
  if (m_blockCount > 0 && recno >= m_blockFirst && recno < m_blockFirst + m_blockCount)
    std::memcpy(m_block.data() + qsizetype(recno - m_blockFirst) * m_recordLength + offset, image + offset,
                size_t(length));
  return true;
}

bool DbfFile::lockHeader(int timeoutMs) {
  if (m_exclusive) return true;  // nobody else can append
  return locks::setWaiting(m_fd, locks::Kind::Write, locks::kHeaderSlot, 1, timeoutMs) == locks::Result::Ok;
}

void DbfFile::unlockHeader() {
  if (!m_exclusive) locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
}

bool DbfFile::prepareAppend(std::uint32_t& recno, ErrorInfo& err) {
  if (m_exclusive) {
    recno = m_count + 1;
    return true;
  }
  // Under the header lock the file is the truth. Its size alone tells that nothing happened
  // since this server last counted: no other append, and no complete record a crashed appender
  // left behind the count. Otherwise the header's count is read and such records are taken over.
  struct stat st = {};
  if (::fstat(m_fd, &st) == 0 && recordsIn(st.st_size) == m_count) {
    recno = m_count + 1;
    return true;
  }
  unsigned char c[4];
  if (!preadExact(m_fd, c, sizeof c, 4)) {
    err = error(gencode::kRead, errno, QStringLiteral("Der Tabellenkopf kann nicht gelesen werden"),
                QStringLiteral("APPEND"));
    return false;
  }
  // The count never goes down here, even when the header claims fewer records.
  m_count = std::max(m_count, le32(c));
  // Records a crashed appender left behind are taken over in memory. The header gets the new count
  // from the append that follows.
  recoverCount(false);
  recno = m_count + 1;
  return true;
}

bool DbfFile::writeAppend(std::uint32_t recno, const QByteArray& image, ErrorInfo& err) {
  // Where the new record goes. The reserved range covers it plus one byte for the end mark.
  const off_t at = off_t(m_headerLength) + off_t(recno - 1) * m_recordLength;
  const auto refused = [&](int os) {
    err = error(gencode::kWrite, os, QStringLiteral("Der Datensatz kann nicht angehängt werden"),
                QStringLiteral("APPEND"));
    return false;
  };
  if (m_exclusive) {
    if (!writePendingRecord(err)) return false;
    // A buffer that has reached kAppendBlock is written out before another record joins it, so it
    // never holds more than kAppendBlock plus one record.
    if (m_appendBuffer.size() >= kAppendBlock && !writeAppended(err)) return false;
    // The space is taken now, so that holding the record back cannot end in a lost write.
    if (!reserve(at + m_recordLength + 1)) return refused(errno);
    if (m_appendBuffer.isEmpty()) m_appendFirst = recno;
    m_appendBuffer.append(image);
    m_modified = true;
    m_count = recno;
    return true;
  }
  // Without the space nothing is written: a refused append leaves the file as it was.
  if (!reserve(at + m_recordLength + 1)) return refused(errno);
  QByteArray bytes = image;
  bytes.append(kEofMark);
  // The record and the end mark go first, the count after: a crash in between leaves a complete
  // record behind the count, which the next open takes over.
  if (!pwriteFull(m_fd, bytes.constData(), size_t(bytes.size()), at) || !writeHeaderCount(recno)) {
    const int os = errno;
    // When the write or the count update fails, the file is cut back to the records before this
    // one.
    cutBack(recno - 1);
    return refused(os);
  }
  m_modified = true;
  m_count = recno;
  return true;
}

void DbfFile::cutBack(std::uint32_t count) {
  const off_t end = off_t(m_headerLength) + off_t(count) * m_recordLength;
  const char eof = kEofMark;
  m_reservedEnd = 0;
  // The end mark goes in place first and the file is cut behind it. Where it cannot be written
  // (a full disk), the append wrote nothing there either: the mark the file had stays, and the
  // file is as it was.
  pwriteFull(m_fd, &eof, 1, end);
  // The file ends one byte after the last kept record, at the end mark.
  const bool cut = ::ftruncate(m_fd, end + 1) == 0;
  writeHeaderCount(count);
  m_count = count;
  // A failed cut, or a cached block reaching past the new count, drops the cache.
  if (!cut || (m_blockCount > 0 && m_blockFirst + m_blockCount - 1 > m_count)) dropCache();
}

bool DbfFile::undoAppend(std::uint32_t recno) {
  // Only the last record can be undone.
  if (recno != m_count || recno == 0) return false;
  if (appended(recno)) {
    // A buffered record is just cut from the buffer, because the file never saw it.
    m_appendBuffer.truncate(qsizetype(recno - m_appendFirst) * m_recordLength);
    if (m_appendBuffer.isEmpty()) m_appendFirst = 0;
    m_count = recno - 1;
    return true;
  }
  // Any pending change to the record is dropped along with it.
  if (recno == m_pendingRecno) m_pendingRecno = 0;
  cutBack(recno - 1);
  return true;
}

bool DbfFile::reserve(off_t end) {
  // Space already reserved costs no system call.
  if (end <= m_reservedEnd) return true;
  struct stat st = {};
  if (::fstat(m_fd, &st) != 0) return false;
  const off_t from = std::max<off_t>(st.st_size, m_reservedEnd);
  if (end <= from) return true;
  // Blocks beyond the end of the file, taken without changing its size: the writes that
  // follow cannot run out of space. Where the file system cannot do that, writes are checked
  // as they happen.
  for (const off_t want : {std::max(end, from + kReserveStep), end}) {
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, from, want - from) == 0) {
      m_reservedEnd = want;
      return true;
    }
    // Any error other than no space or quota turns reservation off. With m_reservedEnd at its
    // maximum, every later call returns true at once until m_reservedEnd is set back to 0.
    if (errno != ENOSPC && errno != EDQUOT) {
      m_reservedEnd = std::numeric_limits<off_t>::max();
      return true;
    }
  }
  // Both attempts ran out of space.
  errno = ENOSPC;
  return false;
}

bool DbfFile::lockIndex(bool write, int timeoutMs) {
  if (m_exclusive) return true;
  return locks::setWaiting(m_fd, write ? locks::Kind::Write : locks::Kind::Read, locks::kIndexSlot, 1, timeoutMs) ==
         locks::Result::Ok;
}

void DbfFile::unlockIndex() {
  if (!m_exclusive && m_fd >= 0) locks::set(m_fd, locks::Kind::Unlock, locks::kIndexSlot, 1);
}

// The read probe fails while another open holds the index slot for writing.
bool DbfFile::indexBeingChanged() const {
  return !m_exclusive && locks::probe(m_fd, locks::Kind::Read, locks::kIndexSlot, 1) != locks::Result::Ok;
}

bool DbfFile::setProductionIndexFlag(bool on, ErrorInfo& err) {
  // Bit 0 of header byte 28. An unchanged flag writes nothing, even in read-only use.
  const unsigned char flags = on ? (m_tableFlags | 0x01) : (m_tableFlags & ~0x01);
  if (flags == m_tableFlags) return true;
  if (m_readOnly || !pwriteFull(m_fd, &flags, 1, 28)) {
    err = error(gencode::kWrite, m_readOnly ? 0 : errno,
                QStringLiteral("Der Tabellenkopf kann nicht geschrieben werden"), QStringLiteral("CREATEORDER"));
    return false;
  }
  m_tableFlags = flags;
  return true;
}

locks::Result DbfFile::lockRecord(std::uint32_t recno) {
  // Already holding this record, or the whole file, counts as success without a new lock.
  if (m_fileLocked || m_recordLocks.count(recno)) return locks::Result::Ok;
  const locks::Result r = locks::set(m_fd, locks::Kind::Write, locks::recordOffset(recno), 1);
  if (r == locks::Result::Ok) m_recordLocks.insert(recno);
  return r;
}

bool DbfFile::recordLockedElsewhere(std::uint32_t recno) const {
  return !m_exclusive && locks::probe(m_fd, locks::Kind::Write, locks::recordOffset(recno), 1) != locks::Result::Ok;
}

void DbfFile::unlockRecord(std::uint32_t recno) {
  if (!m_recordLocks.erase(recno)) return;
  // Each release of a lock this open held bumps m_lockGeneration.
  ++m_lockGeneration;
  // Inside a file lock the byte is part of the file lock's range and must stay locked.
  if (!m_fileLocked) locks::set(m_fd, locks::Kind::Unlock, locks::recordOffset(recno), 1);
}

locks::Result DbfFile::lockFile() {
  if (m_fileLocked) return locks::Result::Ok;
  const locks::Result r = locks::set(m_fd, locks::Kind::Write, locks::kFileLockStart, locks::kFileLockLength);
  if (r == locks::Result::Ok) {
    m_fileLocked = true;
    m_recordLocks.clear();  // covered by the file lock
  }
  return r;
}

void DbfFile::unlockRecords() {
  if (m_fd < 0) return;
  if (!m_recordLocks.empty()) ++m_lockGeneration;
  if (!m_fileLocked) {
    // More than 16 record locks are released with one unlock over the whole file-lock range
    // instead of one call each.
    if (m_recordLocks.size() > 16) {
      locks::set(m_fd, locks::Kind::Unlock, locks::kFileLockStart, locks::kFileLockLength);
    } else {
      for (std::uint32_t r : m_recordLocks) locks::set(m_fd, locks::Kind::Unlock, locks::recordOffset(r), 1);
    }
  }
  m_recordLocks.clear();
}

void DbfFile::unlockAll() {
  if (m_fd < 0) return;
  ++m_lockGeneration;
  // One unlock over the file-lock range frees the file lock and all record locks together.
  if (m_fileLocked || !m_recordLocks.empty())
    locks::set(m_fd, locks::Kind::Unlock, locks::kFileLockStart, locks::kFileLockLength);
  m_fileLocked = false;
  m_recordLocks.clear();
}

bool DbfFile::writePending(ErrorInfo& err) { return writePendingRecord(err) && writeAppended(err); }

bool DbfFile::writeAppended(ErrorInfo& err) {
  if (m_appendBuffer.isEmpty()) return true;
  // The last buffered record: with m_appendFirst 11 and three records held, it is 13.
  const std::uint32_t last = m_appendFirst + std::uint32_t(m_appendBuffer.size() / m_recordLength) - 1;
  // The end mark is added only for this write and chopped again, so the buffer keeps only whole
  // records.
  m_appendBuffer.append(kEofMark);
  const off_t at = off_t(m_headerLength) + off_t(m_appendFirst - 1) * m_recordLength;
  // Records first, then the count, as in shared use.
  const bool ok = pwriteFull(m_fd, m_appendBuffer.constData(), size_t(m_appendBuffer.size()), at);
  m_appendBuffer.chop(1);
  // On failure the buffer and m_appendFirst are kept, so a later writePending tries again.
  if (!ok || !writeHeaderCount(last)) {
    err = error(gencode::kWrite, errno,
                QStringLiteral("Die Datensätze ab %1 können nicht geschrieben werden").arg(m_appendFirst),
                QStringLiteral("WRITE"));
    return false;
  }
  // Cached blocks that reach into the written range are dropped.
  if (m_blockCount > 0 && m_blockFirst + m_blockCount > m_appendFirst) dropCache();
  m_appendBuffer.clear();
  m_appendFirst = 0;
  return true;
}

bool DbfFile::writePendingRecord(ErrorInfo& err) {
  if (m_pendingRecno != 0) {
    const off_t at = off_t(m_headerLength) + off_t(m_pendingRecno - 1) * m_recordLength;
    if (!pwriteFull(m_fd, m_pending.constData(), size_t(m_pending.size()), at)) {
      err = error(gencode::kWrite, errno,
                  QStringLiteral("Der Datensatz %1 kann nicht geschrieben werden").arg(m_pendingRecno),
                  QStringLiteral("WRITE"));
      return false;
    }
    // Keep the block cache in step with the file.
    if (m_blockCount > 0 && m_pendingRecno >= m_blockFirst && m_pendingRecno < m_blockFirst + m_blockCount)
      std::memcpy(m_block.data() + qsizetype(m_pendingRecno - m_blockFirst) * m_recordLength, m_pending.constData(),
                  size_t(m_recordLength));
    // The record is cleared only after a successful write. A failed write keeps it pending.
    m_pendingRecno = 0;
  }
  return true;
}

// Writes held-back data first, then calls flushFile unless the table is read-only.
bool DbfFile::flush(ErrorInfo& err) {
  if (!writePending(err)) return false;
  if (m_fd >= 0 && !m_readOnly && !flushFile(m_fd)) {
    err = error(gencode::kWrite, errno, QStringLiteral("Die Tabelle kann nicht gesichert werden"),
                QStringLiteral("COMMIT"));
    return false;
  }
  return true;
}

bool DbfFile::pack(std::uint32_t& kept, ErrorInfo& err) {
  kept = 0;
  // Held-back changes go to the file first, because pack reads the file, not memory.
  if (!writePending(err)) return false;
  const QFileInfo info(m_path);
  const QString temp =
      QDir(info.absolutePath()).filePath(QStringLiteral(".%1.pack-%2").arg(info.fileName()).arg(::getpid()));
  const QByteArray nativeTemp = QFile::encodeName(temp);
  const QByteArray native = QFile::encodeName(m_path);
  const auto fail = [&](int os, const QString& why) {
    err = error(gencode::kWrite, os, why, QStringLiteral("PACK"));
    return false;
  };
  QByteArray header(m_headerLength, '\0');
  if (!preadExact(m_fd, header.data(), size_t(header.size()), 0))
    return fail(errno, QStringLiteral("Der Tabellenkopf kann nicht gelesen werden"));
  const int out = ::open(nativeTemp.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return fail(errno, QStringLiteral("Die neue Tabellendatei kann nicht angelegt werden"));
  struct stat st = {};
  // The new file gets the old one's permission bits.
  if (::fstat(m_fd, &st) == 0) ::fchmod(out, st.st_mode & 07777);
  // The new file carries our exclusive open lock before it gets the table's name, so nobody
  // can open it in between.
  locks::set(out, locks::Kind::Write, locks::kOpenSlot, 1);

  bool ok = true;
  QByteArray chunk;
  off_t writeAt = m_headerLength;
  for (std::uint32_t r = 1; ok && r <= m_count;) {
    // Reads up to kLargeBlock bytes of records at a time, at least one record, and keeps each
    // record whose flag is not '*'.
    const std::uint32_t n = std::min<std::uint32_t>(m_count - r + 1, std::max(1, kLargeBlock / m_recordLength));
    chunk.resize(qsizetype(n) * m_recordLength);
    const ssize_t got =
        preadFull(m_fd, chunk.data(), size_t(chunk.size()), off_t(m_headerLength) + off_t(r - 1) * m_recordLength);
    // A short read stops the pack, and the old file is kept.
    if (got != chunk.size()) {
      ok = false;
      break;
    }
    QByteArray keep;
    keep.reserve(chunk.size());
    for (std::uint32_t i = 0; i < n; ++i) {
      const char* rec = chunk.constData() + qsizetype(i) * m_recordLength;
      if (rec[0] != '*') {
        keep.append(rec, m_recordLength);
        ++kept;
      }
    }
    ok = pwriteFull(out, keep.constData(), size_t(keep.size()), writeAt);
    writeAt += keep.size();
    r += n;
  }
  auto* h = reinterpret_cast<unsigned char*>(header.data());
  putDate(h + 1);
  // The copied header keeps the fields and flags. Only the date and the count change.
  putLe32(h + 4, kept);
  const char eof = kEofMark;
  ok = ok && pwriteFull(out, header.constData(), size_t(header.size()), 0) && pwriteFull(out, &eof, 1, writeAt) &&
       flushFile(out);
  if (ok && ::rename(nativeTemp.constData(), native.constData()) != 0) ok = false;
  if (!ok) {
    const int e = errno;
    ::close(out);
    ::unlink(nativeTemp.constData());
    return fail(e, QStringLiteral("Die Tabelle kann nicht gepackt werden"));
  }
  // The directory is flushed so that the rename holds.
  flushFolder(info.absolutePath());
  // Carry the locks over: the old description goes, the new one has the open lock already.
  ++m_lockGeneration;
  const bool fileLocked = m_fileLocked;
  ::close(m_fd);
  m_fd = out;
  m_recordLocks.clear();
  m_fileLocked = false;
  // A file lock held before is taken again on the new descriptor. Record locks are given up.
  if (fileLocked) lockFile();
  m_count = kept;
  m_modified = false;
  m_reservedEnd = 0;
  dropCache();
  return true;
}

bool DbfFile::zap(ErrorInfo& err) {
  // Held-back changes and appends are thrown away, not written.
  m_pendingRecno = 0;
  m_appendBuffer.clear();
  m_appendFirst = 0;
  const char eof = kEofMark;
  m_reservedEnd = 0;
  // The file is cut to the header, then gets an end mark and count 0. The memo file is cleared
  // after that.
  if (::ftruncate(m_fd, m_headerLength) != 0 || !pwriteFull(m_fd, &eof, 1, m_headerLength) || !writeHeaderCount(0)) {
    err = error(gencode::kWrite, errno, QStringLiteral("Die Tabelle kann nicht geleert werden"), QStringLiteral("ZAP"));
    return false;
  }
  if (m_memo && !m_memo->clear(err)) return false;
  m_count = 0;
  m_modified = true;
  m_recordLocks.clear();
  dropCache();
  return true;
}

bool DbfFile::rename(const QString& newPath, ErrorInfo& err) {
  // Only exclusive use may rename. The descriptor stays open, and only the stored path changes.
  if (!m_exclusive) {
    err =
        error(dbcode::kShared, 0, QStringLiteral("Umbenennen braucht die Tabelle exklusiv"), QStringLiteral("RENAME"));
    return false;
  }
  if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(newPath).constData()) != 0) {
    err = error(gencode::kWrite, errno, QStringLiteral("Die Tabelle kann nicht umbenannt werden"),
                QStringLiteral("RENAME"));
    err.arg = newPath;
    return false;
  }
  // The new name must survive a crash as well as the data behind it.
  for (const QString& dir : {QFileInfo(newPath).absolutePath(), QFileInfo(m_path).absolutePath()}) flushFolder(dir);
  m_path = newPath;
  return true;
}

}  // namespace vz::db
