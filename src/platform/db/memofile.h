#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/base/error.h"

namespace vz::db {

// The FoxPro memo file (.fpt) beside a table with memo fields: a 512-byte header (next free
// block, block size, both big-endian) and blocks of "type, length, data". A memo field of the
// table holds the number of its first block. Writing a longer text allocates new blocks at the
// end under the memo file's header lock; a text that fits its old blocks is written in place.
class MemoFile {
 public:
  static constexpr int kDefaultBlockSize = 64;

  MemoFile() = default;
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  static bool create(const QString& path, ErrorInfo& error);
  bool open(const QString& path, bool readOnly, ErrorInfo& error);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const QString& path() const { return m_path; }

  // Block 0 is "no memo" and gives an empty text.
  bool read(std::uint32_t block, QByteArray& data, ErrorInfo& error) const;
  // Writes `data` and gives the block that now holds it (0 for an empty text).
  bool write(std::uint32_t oldBlock, const QByteArray& data, std::uint32_t& newBlock, ErrorInfo& error);
  // Empties the file (zap).
  bool clear(ErrorInfo& error);

 private:
  ErrorInfo ioError(int genCode, const QString& what) const;

  int m_fd = -1;
  int m_blockSize = kDefaultBlockSize;
  bool m_readOnly = false;
  QString m_path;
};

}  // namespace vz::db
