#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/base/value.h"
#include "platform/db/fielddef.h"
#include "platform/db/filelocks.h"
#include "platform/db/memofile.h"

namespace vz::db {

// One open DBF file: header, field layout, record I/O through a block cache, field encoding,
// the locks of one open file description, append, pack and zap. DbServer builds navigation,
// filters and notifications on it; nothing outside the table layer uses it directly.
//
// Reading goes through a block cache: sequential access reads large blocks, random access small
// ones; in shared mode a block older than a fraction of a second is read again, so other
// users' writes show up while a scan stays close to the speed of reading the file.
//
// In exclusive use the writes to one record collect in memory and reach the file in one write
// when another record is written or appended, and on flush, close, pack and zap; appended
// records collect up to 64 KiB and reach the file together, the header's count right behind
// them (also on writePending, which an index calls before it names a new record). A failed
// write then shows on the operation that flushed.
class DbfFile {
 public:
  struct Field {
    FieldDef def;
    int offset = 0;  // within the record, after the deletion flag byte
  };
  // Sweep: every record once, in order (an index build): read ahead in smaller blocks, since
  // nothing is read twice.
  enum class Access { Forward, Backward, Random, Sweep };

  DbfFile() = default;
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Writes a new empty table (and its memo file when a field is 'M'); the structure must be valid.
  static bool create(const QString& path, const DbStructure& fields, CodePage cp, ErrorInfo& error);
  // Code page named by a header's code-page mark; nullopt for no or an unknown mark.
  static std::optional<CodePage> codePageOfMark(unsigned char mark);

  bool open(const QString& path, bool exclusive, bool readOnly, std::optional<CodePage> cp, ErrorInfo& error);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  const QString& path() const { return m_path; }
  bool exclusive() const { return m_exclusive; }
  bool readOnly() const { return m_readOnly; }
  CodePage codePage() const { return m_codePage; }
  // Identity of this open table's field layout (unique per open, never reused).
  std::uint64_t layoutKey() const { return m_layoutKey; }
  // Device and inode of the open file: two servers of one table have the same.
  std::pair<std::uint64_t, std::uint64_t> fileId() const { return m_fileId; }
  const QList<Field>& fields() const { return m_fields; }
  int fieldIndex(QStringView name) const;  // 0-based, -1 when missing
  int recordLength() const { return m_recordLength; }
  int headerLength() const { return m_headerLength; }
  // Records found behind the header's count when the table opened (a crash between writing a
  // record and its header); they are part of the table from then on.
  std::uint32_t recoveredRecords() const { return m_recovered; }

  std::uint32_t count() const { return m_count; }
  // Re-reads the header's record count (others may have appended); cheap, one small read.
  std::uint32_t refreshCount();

  // The record's image (deletion flag + fields) from the cache; nullptr when recno is not a
  // record of the table or cannot be read.
  const char* record(std::uint32_t recno, Access access);
  // In shared use a block read ahead serves reads for a short while; after this the next read
  // goes to the file, for a reader that asks to see what others wrote just now.
  void dropCache() { m_blockCount = 0; }
  // Gives the memory of the read-ahead block back (after a sweep).
  void releaseBlock() {
    dropCache();
    m_block = QByteArray();
  }
  // The record's image read from disk now.
  bool readRecord(std::uint32_t recno, QByteArray& image, ErrorInfo& error);
  QByteArray blankRecord() const;

  Value decode(int index, const char* image, ErrorInfo* error = nullptr) const;
  // Writes the value into the image; memo text goes to the memo file at once.
  bool encode(int index, const Value& value, char* image, ErrorInfo& error);

  // Writes bytes [offset, offset + length) of the image of record recno.
  bool writeRange(std::uint32_t recno, const char* image, int offset, int length, ErrorInfo& error);

  // Append protocol: lockHeader; prepareAppend (the number the new record gets, from the header
  // read under the lock); lock that record; writeAppend (record and end mark first, then the
  // header's count); unlockHeader.
  bool lockHeader(int timeoutMs);
  void unlockHeader();
  bool prepareAppend(std::uint32_t& recno, ErrorInfo& error);
  bool writeAppend(std::uint32_t recno, const QByteArray& image, ErrorInfo& error);
  // Takes back the record just appended (the last one) when what followed it failed.
  bool undoAppend(std::uint32_t recno);
  // Exclusive use: appended records that are held back (not in the file yet).
  bool appendsPending() const { return !m_appendBuffer.isEmpty(); }

  // The index lock of the table (filelocks.h kIndexSlot): a read lock while an index is read,
  // a write lock while one is changed. Waits up to timeoutMs for other holders; nothing to do
  // in exclusive use.
  bool lockIndex(bool write, int timeoutMs);
  void unlockIndex();
  // True while another server holds the index write lock (a change is under way), or when
  // that cannot be told.
  bool indexBeingChanged() const;

  // Header byte 28: bit 0 tells xBase tools that a production (structural) CDX belongs to the
  // table.
  bool hasProductionIndexFlag() const { return m_tableFlags & 0x01; }
  bool setProductionIndexFlag(bool on, ErrorInfo& error);

  // Record and file locks of this open file description.
  locks::Result lockRecord(std::uint32_t recno);
  void unlockRecord(std::uint32_t recno);
  locks::Result lockFile();
  void unlockRecords();  // record locks only; a file lock stays
  void unlockAll();
  bool fileLocked() const { return m_fileLocked; }
  bool recordLocked(std::uint32_t recno) const { return m_fileLocked || m_recordLocks.count(recno) > 0; }
  // True when another server holds the record's lock or the file lock (or that cannot be told).
  bool recordLockedElsewhere(std::uint32_t recno) const;
  const std::set<std::uint32_t>& recordLocks() const { return m_recordLocks; }
  // Goes up whenever a record or file lock of this file is given up: a record read or written
  // under its lock is known to be what the file holds as long as this stays the same.
  std::uint64_t lockGeneration() const { return m_lockGeneration; }

  // Need the exclusive open. Pack writes the surviving records to a new file in the same
  // directory and puts it in place only when it is complete.
  bool pack(std::uint32_t& kept, ErrorInfo& error);
  bool zap(ErrorInfo& error);
  // Writes what exclusive use holds back (see above) to the file.
  bool writePending(ErrorInfo& error);
  // Writes the table to disk (fsync).
  bool flush(ErrorInfo& error);
  // Gives the open file another name in the same file system (a file of that name is
  // replaced in one step); needs the exclusive open. The memo file keeps its name.
  bool rename(const QString& newPath, ErrorInfo& error);

  ErrorInfo error(int genCode, int osCode, const QString& description, const QString& operation) const;

 private:
  bool readHeader(ErrorInfo& error);
  bool recoverCount(bool fixHeader);
  // Complete records the file holds behind the header (by its size).
  std::uint32_t physicalRecords() const;
  // Complete records a file of this size holds behind the header.
  std::uint32_t recordsIn(off_t fileSize) const;
  bool writeHeaderCount(std::uint32_t count);
  bool binaryMemoPointer(int length) const;
  bool writePendingRecord(ErrorInfo& error);
  bool writeAppended(ErrorInfo& error);
  // The held-back appended record recno, nullptr when it is not one of them.
  const char* appended(std::uint32_t recno) const;
  // Makes sure the file can grow to `end` bytes without running out of space (false with errno
  // ENOSPC when it cannot).
  bool reserve(off_t end);
  // Cuts the file back to `count` records (a failed append).
  void cutBack(std::uint32_t count);
  std::uint32_t memoBlock(const char* field, int length) const;

  int m_fd = -1;
  QString m_path;
  bool m_exclusive = false;
  bool m_readOnly = false;
  bool m_modified = false;
  CodePage m_codePage = CodePage::Ansi;
  std::uint64_t m_layoutKey = 0;
  std::pair<std::uint64_t, std::uint64_t> m_fileId;
  unsigned char m_version = 0x03;
  unsigned char m_tableFlags = 0;
  int m_headerLength = 0;
  int m_recordLength = 0;
  std::uint32_t m_count = 0;
  std::uint32_t m_recovered = 0;
  QList<Field> m_fields;
  QHash<QString, int> m_index;
  std::unique_ptr<MemoFile> m_memo;

  QByteArray m_block;
  std::uint32_t m_blockFirst = 0;
  std::uint32_t m_blockCount = 0;
  std::chrono::steady_clock::time_point m_blockTime;

  std::set<std::uint32_t> m_recordLocks;
  bool m_fileLocked = false;
  std::uint64_t m_lockGeneration = 1;

  // Exclusive use: the record whose writes are held back, and the appended records not in the
  // file yet (m_appendFirst and on; the header's count follows them to the file).
  std::uint32_t m_pendingRecno = 0;
  QByteArray m_pending;
  QByteArray m_appendBuffer;
  std::uint32_t m_appendFirst = 0;
  off_t m_reservedEnd = 0;  // the file can grow to here without running out of space
};

}  // namespace vz::db
