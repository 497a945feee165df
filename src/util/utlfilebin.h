#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/base/date.h"

namespace vz {

// One named file at the level of raw blocks: open or create, read and write blocks, strings,
// lines and little-endian integers, move the position, keep the length, copy a range from
// another file object, read and set the last-write stamp in DOS form. Expected failures raise
// nothing: they show in errorCode() (0 after a successful call) and in empty results. An
// operation that needs an open file records kErrClosed on a closed one. Positions and sizes are
// 64-bit. The object owns its handle and closes it when destroyed.
class UtlFileBin {
 public:
  // Error codes beyond the operating system's.
  static constexpr int kErrFileNotFound = 2;
  static constexpr int kErrAccessDenied = 5;
  static constexpr int kErrClosed = 6;
  static constexpr int kErrSeek = 25;
  static constexpr int kErrWriteProtect = 29;
  static constexpr int kErrSharing = 32;
  static constexpr int kErrDiskFull = 256;
  static constexpr int kErrReadAtEof = 257;

  // Open modes: access in the low bits plus sharing.
  static constexpr quint32 kRead = 0;
  static constexpr quint32 kWrite = 1;
  static constexpr quint32 kReadWrite = 2;
  static constexpr quint32 kShareExclusive = 16;
  static constexpr quint32 kShareDenyWrite = 32;
  static constexpr quint32 kShareDenyRead = 48;
  static constexpr quint32 kShareDenyNone = 64;

  // Chunk size of copyFrom.
  static constexpr qint64 kCopyChunk = 32000;

  explicit UtlFileBin(const QString& path = {});
  virtual ~UtlFileBin();
  UtlFileBin(const UtlFileBin&) = delete;
  UtlFileBin& operator=(const UtlFileBin&) = delete;

  // Opens the file (closing a previous handle first); the handle, -1 on failure.
  virtual int open(quint32 mode = kRead);
  // Creates the file or empties an existing one, open for reading and writing.
  virtual int create(quint32 attributes = 0);
  virtual int close();
  int destroy() { return close(); }
  virtual int commit();

  bool isOpen() const { return m_handle >= 0; }
  virtual int fileHandle() const { return m_handle; }
  int handle() const { return fileHandle(); }
  // The file's path; empty when the object has none.
  QString fileSpec() const { return m_path; }
  bool exist() const;

  int errorCode() const { return m_error; }
  bool error() const { return m_error != 0; }
  QString errString() const;
  static QString errString(int code);

  // The length as last measured (after open, create and every write); 0 when closed.
  virtual qint64 size() const { return m_size; }

  // Reading.
  // Count not given: the buffer's length, 2,048 for an empty buffer.
  virtual qint64 read(QByteArray& buffer, std::optional<qint64> count = std::nullopt);
  // Count 0 gives 0 at once and leaves the error code.
  virtual qint64 readBlock(void* memory, qint64 count);
  virtual qint64 readBuffer(void* memory, qint64 count);
  virtual QByteArray readStr(qint64 count);
  // As read, with OEM text turned into ANSI when the ANSI setting is off.
  virtual qint64 readText(QByteArray& buffer, qint64 count);
  // The next line without its line end (CR LF or LF), at most `maximum` bytes.
  virtual QByteArray readLine(qint64 maximum = 256);
  quint8 readByte();
  qint16 readShort();
  qint16 readWord() { return readShort(); }
  qint32 readLong();
  qint32 readDword() { return readLong(); }

  // Writing; count not given: the data's length.
  virtual qint64 write(const QByteArray& data, std::optional<qint64> count = std::nullopt);
  virtual qint64 writeLine(const QByteArray& data, std::optional<qint64> count = std::nullopt);
  virtual qint64 writeText(const QByteArray& data, std::optional<qint64> count = std::nullopt);
  virtual qint64 writeBlock(const void* memory, qint64 count);
  virtual qint64 writeBuffer(const void* memory, qint64 count);
  // Copies up to `count` bytes from the source's position to this object's position; stops at
  // the source's end, on a read that yields nothing and on a short write. Bytes copied.
  virtual qint64 copyFrom(UtlFileBin& source, qint64 count);

  // Positioning; origin 0 start, 1 current position, 2 end.
  virtual qint64 seek(qint64 offset, int origin);
  virtual qint64 goTop() { return seek(0, 0); }
  virtual qint64 goTo(qint64 position) { return seek(position, 0); }
  virtual qint64 goBottom() { return seek(0, 2); }
  virtual void rewind();
  virtual qint64 tell();
  qint64 position() { return tell(); }
  virtual qint64 setPosition(qint64 position) { return goTo(position); }
  virtual bool eof();

  // Last-write stamp as DOS date (high word) and time (low word), local time; 0 when closed.
  quint32 getDateTime();
  bool setDateTime(quint32 stamp);
  bool setDateTime2(quint16 dosDate, quint16 dosTime) { return setDateTime(quint32(dosDate) << 16 | dosTime); }
  Date dateChanged() const;
  QString timeChanged() const;
  Date setDateChanged(Date date);
  QString setTimeChanged(const QString& time);

  static quint16 dosDate(Date date);
  // From "hh:mm:ss".
  static quint16 dosTime(const QString& time);

  // The program's ANSI setting for readText/writeText (on: no conversion).
  static void setAnsi(bool on);
  static bool ansi();

 protected:
  int updateError();
  void setError(int code) { m_error = code; }
  // Remembers the error of the last system call (0 for success).
  void noteOsError(int err);
  virtual qint64 updateSize();
  qint64 rawRead(void* memory, qint64 count);
  qint64 rawWrite(const void* memory, qint64 count);

  QString m_path;
  int m_handle = -1;
  int m_error = 0;
  qint64 m_size = 0;

 private:
  int m_osError = 0;
};

}  // namespace vz
