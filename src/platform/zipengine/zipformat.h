#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/zipengine/binfile.h"

namespace vz::zipengine {

// Records of the published zip format (little-endian, no 64-bit extensions).
inline constexpr uint32_t kLocalSig = 0x04034b50;
inline constexpr uint32_t kCentralSig = 0x02014b50;
inline constexpr uint32_t kEndSig = 0x06054b50;
inline constexpr uint32_t kSpanSig = 0x08074b50;  // also the data-descriptor signature
inline constexpr int kLocalSize = 30;
inline constexpr int kCentralSize = 46;
inline constexpr int kEndSize = 22;
inline constexpr int kMaxComment = 65535;

inline uint16_t le16(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t le32(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}
inline void put16(void* p, uint16_t v) {
  auto* b = static_cast<unsigned char*>(p);
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(void* p, uint32_t v) {
  auto* b = static_cast<unsigned char*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct EndRecord {
  uint16_t thisDisk = 0;
  uint16_t cdDisk = 0;
  uint16_t entriesOnDisk = 0;
  uint16_t totalEntries = 0;
  uint32_t cdSize = 0;
  uint32_t cdOffset = 0;
  uint16_t commentLength = 0;
  QByteArray comment;
  int64_t position = -1;  // of the signature in the file

  static EndRecord parse(const unsigned char* raw22);
  QByteArray raw() const;  // the 22 bytes
};

// Result of the end-record search: the record and where the archive's data ends.
struct EndLocation {
  EndRecord record;
  int64_t fileSize = 0;
  int64_t archiveEnd = 0;      // end of the record and its comment
  bool trailingBytes = false;  // something other than the comment follows
  bool zeroPadding = false;    // ...only zero bytes filling the file up to whole 512-byte blocks
  bool firstVolume = false;    // begins with the spanning signature and a local header
};

// Searches the end record from the end of the file. A candidate counts only when its fields fit
// the file: its comment lies inside the file, the directory it names lies before it, its entry
// counts agree, and (in a single-file archive) a central header stands where the directory
// begins. The last valid candidate wins.
std::optional<EndLocation> locateEndRecord(BinFile& file);

struct CentralHeader {
  unsigned char raw[kCentralSize] = {};
  QByteArray name;
  QByteArray extra;
  QByteArray comment;

  uint8_t madeByVersion() const { return raw[4]; }
  uint8_t madeByHost() const { return raw[5]; }
  uint16_t versionNeeded() const { return le16(raw + 6); }
  uint16_t flags() const { return le16(raw + 8); }
  uint16_t method() const { return le16(raw + 10); }
  uint16_t dosTime() const { return le16(raw + 12); }
  uint16_t dosDate() const { return le16(raw + 14); }
  uint32_t dosDateTime() const { return le32(raw + 12); }
  uint32_t crc() const { return le32(raw + 16); }
  uint32_t compressedSize() const { return le32(raw + 20); }
  uint32_t uncompressedSize() const { return le32(raw + 24); }
  uint16_t diskStart() const { return le16(raw + 34); }
  uint16_t internalAttributes() const { return le16(raw + 36); }
  uint32_t externalAttributes() const { return le32(raw + 38); }
  uint32_t localOffset() const { return le32(raw + 42); }
  void setLocalOffset(uint32_t v) { put32(raw + 42, v); }
  void setDiskStart(uint16_t v) { put16(raw + 34, v); }
  bool isDirectory() const { return name.endsWith('/') || name.endsWith('\\'); }
  bool encrypted() const { return flags() & 1; }
  QByteArray serialize() const;
};

// The whole directory of a single-file archive.
struct Directory {
  EndLocation end;
  int64_t cdStart = 0;  // where the directory really begins
  int64_t shift = 0;    // cdStart - stored offset: bytes in front of the zip data not counted by the offsets
  std::vector<CentralHeader> entries;
};

// Reads the directory; on failure `error` gets a short German reason. Entries whose bytes
// overlap (a zip bomb's trick) make the directory unreadable.
std::optional<Directory> readDirectory(BinFile& file, QString* error);

// Whether every entry has one name: the central header's, with no NUL in it, repeated by its
// local header, and agreeing with a Unicode Path extra field (0x7075) that the central or local
// header carries for that name (the field's CRC is the name's). Programs that read the name from
// different places would otherwise extract, list and rewrite different files. Empty when they
// agree, else "NAME: reason" (German).
QString checkEntryNames(BinFile& file, const Directory& dir);

// Reads one central header at the current position.
bool readCentralHeader(BinFile& file, CentralHeader& h);

struct LocalHeader {
  unsigned char raw[kLocalSize] = {};
  QByteArray name;
  QByteArray extra;
  uint16_t flags() const { return le16(raw + 6); }
  uint32_t compressedSize() const { return le32(raw + 18); }
  uint16_t nameLength() const { return le16(raw + 26); }
  uint16_t extraLength() const { return le16(raw + 28); }
};

// Reads the data descriptor after an entry's data: 16 bytes with its signature or 12 without.
// Returns the descriptor's bytes as stored (empty when neither form matches `crc`/`size`).
QByteArray readDataDescriptor(BinFile& file, uint32_t crc, uint32_t compressedSize);

// Copies `length` bytes from `in` (at its position) to `out`; false on a short read or write.
bool copyBytes(BinFile& in, BinFile& out, int64_t length);

// Writes the directory of `dir` with every local offset and the directory offset moved by
// `shift`, then the end record and its comment, to `out` (at its position).
bool writeShiftedDirectory(const Directory& dir, BinFile& out, int64_t shift);

}  // namespace vz::zipengine
