/*
 * Reads and writes the memo file as raw blocks through a plain file descriptor. open takes the
 * block size from header bytes 6–7, and every read and write uses it to turn a block number into a
 * byte offset. read checks a pointer against the header's next-free count and the file size before
 * it trusts the stored length. write either reuses the old blocks or appends new ones under the
 * header lock. clear truncates the file and lays down a fresh header.
 */
#include "platform/db/memofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/db/dbsettings.h"
#include "platform/db/fileio.h"
#include "platform/db/filelocks.h"

namespace vz::db {

namespace {
// Bytes before the first block; block numbers whose offset falls inside this range are never memo
// data.
constexpr int kHeaderSize = 512;
// Each block starts with a 4-byte type and a 4-byte length, both big-endian.
constexpr int kBlockHeader = 8;
constexpr std::uint32_t kTextBlock = 1;
constexpr int kLockTimeoutMs = 5000;

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void putBe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

QByteArray newHeader(int blockSize) {
  QByteArray h(kHeaderSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(h.data());
  // The first free block is the first one after the header: 512 / 64 = 8, at byte offset 512.
  putBe32(p, std::uint32_t(kHeaderSize / blockSize));
  // Block size big-endian in bytes 6 and 7, where open reads it back.
  p[6] = static_cast<unsigned char>(blockSize >> 8);
  p[7] = static_cast<unsigned char>(blockSize);
  return h;
}
}  // namespace

MemoFile::~MemoFile() { close(); }

bool MemoFile::create(const QString& path, ErrorInfo& error) {
  // O_TRUNC: an existing file of that name loses its memos.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = makeError(gencode::kCreate, errno, QStringLiteral("Memodatei kann nicht angelegt werden"),
                      QStringLiteral("CREATE"), path);
    return false;
  }
  const QByteArray h = newHeader(kDefaultBlockSize);
  const bool ok = pwriteFull(fd, h.constData(), size_t(h.size()), 0);
  ::close(fd);
  if (!ok)
    error = makeError(gencode::kWrite, errno, QStringLiteral("Memodatei kann nicht geschrieben werden"),
                      QStringLiteral("CREATE"), path);
  return ok;
}

bool MemoFile::open(const QString& path, bool readOnly, ErrorInfo& error) {
  close();
  m_path = path;
  m_readOnly = readOnly;
  m_fd = ::open(QFile::encodeName(path).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (m_fd < 0) {
    const int err = errno;
    // A missing file gets the platform's not-found code and its own subcode, so callers can tell
    // it from other open failures.
    error = makeError(gencode::kOpen, err == ENOENT ? oscode::kFileNotFound : err,
                      QStringLiteral("Memodatei fehlt oder kann nicht geöffnet werden"), QStringLiteral("OPEN"), path);
    if (err == ENOENT) {
      error.subCode = subcode::kMissingMemo;
      error.subCodeText = QStringLiteral("Memodatei fehlt");
    }
    return false;
  }
  unsigned char h[8];
  if (!preadExact(m_fd, h, sizeof h, 0)) {
    error = ioError(gencode::kCorruption, QStringLiteral("Memodatei ist beschädigt"));
    close();
    return false;
  }
  // A header of fewer than 8 bytes was rejected above; a stored block size of 0 falls back to 64,
  // so offsets never collapse to 0.
  const int bs = (h[6] << 8) | h[7];
  m_blockSize = bs > 0 ? bs : kDefaultBlockSize;
  return true;
}

void MemoFile::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

ErrorInfo MemoFile::ioError(int genCode, const QString& what) const {
  ErrorInfo e = makeError(genCode, errno, what, QStringLiteral("MEMO"), m_path);
  return e;
}

bool MemoFile::read(std::uint32_t block, QByteArray& data, ErrorInfo& error) const {
  data.clear();
  if (block == 0) return true;
  // Example: block 8 with block size 64 lies at byte 512.
  const off_t off = off_t(block) * m_blockSize;
  const auto damaged = [&](const QString& why) {
    error =
        ioError(gencode::kCorruption, QStringLiteral("Memodatei ist beschädigt: %1 (Block %2)").arg(why).arg(block));
    // The fault is in the data, so an errno left by an earlier call must not be reported.
    error.osCode = 0;
    return false;
  };
  // A block inside the file header or behind the allocated blocks is no memo: a damaged
  // pointer, which must not read as an empty text.
  unsigned char fh[4];
  // Next-free is read on every call, so blocks appended since open count as valid.
  if (!preadExact(m_fd, fh, sizeof fh, 0)) {
    error = ioError(gencode::kRead, QStringLiteral("Memo kann nicht gelesen werden"));
    return false;
  }
  // Example with block size 64: block 7 sits at byte 448, inside the header; a block equal to
  // next-free has not been handed out yet.
  if (off < kHeaderSize || block >= be32(fh)) return damaged(QStringLiteral("Verweis außerhalb der Blöcke"));
  unsigned char h[kBlockHeader];
  if (!preadExact(m_fd, h, sizeof h, off)) return damaged(QStringLiteral("Block hinter dem Dateiende"));
  const std::uint32_t type = be32(h);
  const std::uint32_t len = be32(h + 4);
  // Types 0 to 2 are accepted; write only produces type 1.
  if (type > 2) return damaged(QStringLiteral("Blockart ungültig"));
  struct stat st = {};
  // The length is checked against the real file size before the resize, so a damaged length cannot
  // request more than the file holds.
  if (fstat(m_fd, &st) != 0 || off + kBlockHeader + off_t(len) > st.st_size)
    return damaged(QStringLiteral("Länge hinter dem Dateiende"));
  data.resize(qsizetype(len));
  if (len > 0 && !preadExact(m_fd, data.data(), len, off + kBlockHeader)) {
    error = ioError(gencode::kRead, QStringLiteral("Memo kann nicht gelesen werden"));
    return false;
  }
  return true;
}

bool MemoFile::write(std::uint32_t oldBlock, const QByteArray& data, std::uint32_t& newBlock, ErrorInfo& error) {
  newBlock = 0;
  // An empty text writes nothing and returns block 0; the old blocks are not reused or released.
  if (data.isEmpty()) return true;
  const auto blocksFor = [this](std::uint32_t len) {
    // Blocks needed including the 8-byte block header, rounded up: 100 bytes give (8 + 100 + 63) /
    // 64 = 2.
    return (std::uint32_t(kBlockHeader) + len + std::uint32_t(m_blockSize) - 1) / std::uint32_t(m_blockSize);
  };
  QByteArray block(kBlockHeader, '\0');
  putBe32(reinterpret_cast<unsigned char*>(block.data()), kTextBlock);
  putBe32(reinterpret_cast<unsigned char*>(block.data()) + 4, std::uint32_t(data.size()));
  block += data;

  // The allocation and the in-place test read the next-free pointer, so both run under the
  // header lock; a concurrent writer of another record cannot get the same blocks.
  if (locks::setWaiting(m_fd, locks::Kind::Write, locks::kHeaderSlot, 1, kLockTimeoutMs) != locks::Result::Ok) {
    error = makeError(gencode::kLock, oscode::kLockViolation, QStringLiteral("Memodatei ist gesperrt"),
                      QStringLiteral("MEMO"), m_path);
    return false;
  }
  bool ok = true;
  unsigned char h[8];
  std::uint32_t target = 0;
  // A failed header read leaves ok false; nothing is written, but the lock is still released
  // below.
  if (!preadExact(m_fd, h, sizeof h, 0)) ok = false;
  const std::uint32_t nextFree = ok ? be32(h) : 0;
  if (ok && oldBlock != 0 && oldBlock < nextFree) {
    unsigned char oh[kBlockHeader];
    if (preadExact(m_fd, oh, sizeof oh, off_t(oldBlock) * m_blockSize)) {
      const std::uint32_t oldLen = be32(oh + 4);
      const std::uint32_t oldBlocks = blocksFor(oldLen);
      // Reuse needs the new text to fit the old block count and the old run to end at or before
      // next-free. Example: old 100 bytes (2 blocks), new 110 bytes gives (8 + 110 + 63) / 64 = 2,
      // so it is written in place.
      if (blocksFor(std::uint32_t(data.size())) <= oldBlocks && oldBlock + oldBlocks <= nextFree) target = oldBlock;
    }
  }
  std::uint32_t newNext = nextFree;
  if (ok && target == 0) {
    target = nextFree;
    newNext = nextFree + blocksFor(std::uint32_t(data.size()));
    // Zero padding to whole blocks, so the file grows by whole blocks: 108 bytes of block become
    // 128.
    block.append(QByteArray(qsizetype(newNext - nextFree) * m_blockSize - block.size(), '\0'));
  }
  // The data goes out before next-free is advanced, so a failed data write leaves the header at
  // the old end.
  if (ok) ok = pwriteFull(m_fd, block.constData(), size_t(block.size()), off_t(target) * m_blockSize);
  if (ok && newNext != nextFree) {
    putBe32(h, newNext);
    ok = pwriteFull(m_fd, h, 4, 0);
  }
  // Unlocking may change errno, and ioError reads errno, so it is saved and restored.
  const int savedErrno = errno;
  locks::set(m_fd, locks::Kind::Unlock, locks::kHeaderSlot, 1);
  if (!ok) {
    errno = savedErrno;
    error = ioError(gencode::kWrite, QStringLiteral("Memo kann nicht geschrieben werden"));
    return false;
  }
  newBlock = target;
  return true;
}

bool MemoFile::clear(ErrorInfo& error) {
  // The fresh header keeps the open block size and sets next-free back to the first block after
  // the header.
  const QByteArray h = newHeader(m_blockSize);
  if (::ftruncate(m_fd, 0) != 0 || !pwriteFull(m_fd, h.constData(), size_t(h.size()), 0)) {
    error = ioError(gencode::kWrite, QStringLiteral("Memodatei kann nicht geleert werden"));
    return false;
  }
  return true;
}

}  // namespace vz::db
