#pragma once

#include "util/utlfilebin.h"

namespace vz {

// A read-only binary file served from one memory mapping of the whole file. Writing, creating
// and copying into it are refused with kErrWriteProtect. Positions run from 0 to the size; reads
// never pass the end of the mapping, nor the file's present length when it shrank meanwhile.
class UtlMappedFile : public UtlFileBin {
 public:
  using UtlFileBin::UtlFileBin;
  ~UtlMappedFile() override;

  // Maps the file; always gives -1 (isOpen() tells whether it worked).
  int open(quint32 mode = kRead) override;
  int create(quint32 attributes = 0) override;
  int close() override;
  int commit() override;
  int fileHandle() const override { return -1; }
  qint64 size() const override { return m_mapSize; }

  qint64 read(QByteArray& buffer, std::optional<qint64> count = std::nullopt) override;
  qint64 readBlock(void* memory, qint64 count) override;
  qint64 readBuffer(void* memory, qint64 count) override { return readBlock(memory, count); }
  QByteArray readStr(qint64 count = 2048) override;
  qint64 readText(QByteArray& buffer, qint64 count) override;
  // CR LF ends a line; a lone LF is an ordinary byte; a CR held at the end of the file is dropped.
  QByteArray readLine(qint64 maximum = 256) override;

  qint64 write(const QByteArray&, std::optional<qint64> = std::nullopt) override { return refuse(); }
  qint64 writeLine(const QByteArray&, std::optional<qint64> = std::nullopt) override { return refuse(); }
  qint64 writeText(const QByteArray&, std::optional<qint64> = std::nullopt) override { return refuse(); }
  qint64 writeBlock(const void*, qint64) override { return refuse(); }
  qint64 writeBuffer(const void*, qint64) override { return refuse(); }
  qint64 copyFrom(UtlFileBin&, qint64) override { return refuse(); }

  // Origin 0 start, 1 current, 2 the last byte; the offset is lowered to what remains.
  qint64 seek(qint64 offset, int origin) override;
  qint64 goTop() override;
  // Moves to a position up to size - 1; beyond that nothing changes.
  qint64 goTo(qint64 position) override;
  // The last byte, not the end.
  qint64 goBottom() override;
  void rewind() override;
  qint64 tell() override;
  // Moves to a position up to the size (the end); beyond that nothing changes.
  qint64 setPosition(qint64 position) override;
  bool eof() override;

 private:
  qint64 refuse() {
    setError(kErrWriteProtect);
    return 0;
  }
  // The bytes that may be read from the position on.
  qint64 remaining() const;

  const char* m_view = nullptr;
  qint64 m_offset = 0;
  qint64 m_mapSize = 0;
};

}  // namespace vz
