/*
 * Assembles a zip archive in memory from a list of entries. build() writes each entry's local
 * header, its packed data and an optional data descriptor, then a central directory record per
 * entry, then the end record with the archive comment. The Entry fields let the local and central
 * headers disagree (name, extra field, host, attributes), so a test can build archives that break
 * a reader's assumptions.
 */
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace vz::test {

// Builds small zip archives byte by byte, so that a test can make the damaged and hostile ones
// that no zip program writes.
class ZipBuilder {
 public:
  struct Entry {
    QByteArray name;
    QByteArray data;
    uint8_t host = 0;         // 0 FAT, 3 Unix
    uint32_t attributes = 0;  // external attributes
    bool deflate = false;
    bool descriptor = false;  // sizes after the data
    bool descriptorSignature = true;
    QByteArray extra = {};      // extra field of both headers
    QByteArray localName = {};  // the local header's name when it differs (not null)
  };

  // A Unicode Path extra field naming `unicode` for the stored name `stored`.
  static QByteArray unicodePath(const QByteArray& stored, const QByteArray& unicode) {
    // The CRC covers the stored name, which lets a reader tell whether the Unicode name still
    // belongs to it.
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(stored.constData()), stored.size());
    // The length counts 1 version byte, 4 CRC bytes and the Unicode bytes. For example, a 6-byte
    // name gives 11.
    return le16(0x7075) + le16(5 + unicode.size()) + QByteArray(1, '\1') + le32(crc) + unicode;
  }

  ZipBuilder& add(Entry e) {
    m_entries.push_back(std::move(e));
    return *this;
  }
  // Defaults apply: FAT host, stored data, no descriptor, no extra field.
  ZipBuilder& add(const QByteArray& name, const QByteArray& data) { return add(Entry{name, data}); }
  ZipBuilder& comment(const QByteArray& c) {
    m_comment = c;
    return *this;
  }

  QByteArray build() const {
    QByteArray out, cd;
    for (const Entry& e : m_entries) {
      // The CRC is always taken over the unpacked data, even for deflated entries.
      const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), e.data.size());
      QByteArray packed = e.data;
      if (e.deflate) packed = deflateRaw(e.data);
      // Offsets and sizes are written as 32 bits, and no zip64 records are made.
      const uint32_t offset = out.size();
      const uint16_t flags = e.descriptor ? 8 : 0;
      const QByteArray local = e.localName.isNull() ? e.name : e.localName;
      // With the descriptor flag (bit 3), the local header's CRC and sizes are 0, and the real
      // values follow the data.
      out += le32(0x04034b50) + le16(20) + le16(flags) + le16(e.deflate ? 8 : 0) + le16(0x6000) + le16(0x5a21) +
             le32(e.descriptor ? 0 : crc) + le32(e.descriptor ? 0 : packed.size()) +
             le32(e.descriptor ? 0 : e.data.size()) + le16(local.size()) + le16(e.extra.size()) + local + e.extra +
             packed;
      if (e.descriptor)
        out += (e.descriptorSignature ? le32(0x08074b50) : QByteArray()) + le32(crc) + le32(packed.size()) +
               le32(e.data.size());
      // The host goes in the high byte and 20 in the low byte, so host 3 gives 0x0314. The central
      // record always holds the real CRC and sizes and e.name, never localName.
      cd += le32(0x02014b50) + le16(static_cast<uint16_t>(e.host << 8 | 20)) + le16(20) + le16(flags) +
            le16(e.deflate ? 8 : 0) + le16(0x6000) + le16(0x5a21) + le32(crc) + le32(packed.size()) +
            le32(e.data.size()) + le16(e.name.size()) + le16(e.extra.size()) + le16(0) + le16(0) + le16(0) +
            le32(e.attributes) + le32(offset) + e.name + e.extra;
    }
    const uint32_t cdOffset = out.size();
    out += cd;
    // The entry counts pass through le16, so more than 65535 entries wrap.
    out += le32(0x06054b50) + le16(0) + le16(0) + le16(m_entries.size()) + le16(m_entries.size()) + le32(cd.size()) +
           le32(cdOffset) + le16(m_comment.size()) + m_comment;
    return out;
  }

  static QByteArray le16(uint32_t v) {
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v);
    b[1] = static_cast<char>(v >> 8);
    return b;
  }
  // The low 16 bits are written first, which keeps the whole value little-endian.
  static QByteArray le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
  static QByteArray deflateRaw(const QByteArray& data) {
    z_stream zs = {};
    // Negative window bits give raw deflate with no zlib header or trailer, as zip data needs.
    // Return codes are not checked.
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized by deflateBound, so the single Z_FINISH call can finish in one pass.
    QByteArray out(static_cast<int>(deflateBound(&zs, data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = data.size();
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = out.size();
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
  }

 private:
  std::vector<Entry> m_entries;
  QByteArray m_comment;
};

}  // namespace vz::test
