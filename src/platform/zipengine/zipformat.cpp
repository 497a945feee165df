/*
 * Reads and writes the zip directory structures. locateEndRecord scans the file's tail backward
 * for an end record that plausible accepts. readDirectory then reads the central headers before
 * it, works out the shift between recorded and actual offsets and refuses overlapping entries.
 * checkEntryNames compares each directory name with its local header and Unicode Path fields.
 * readDataDescriptor, copyBytes and writeShiftedDirectory serve the code that rewrites archives.
 */
#include "platform/zipengine/zipformat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/zipengine/entryname.h"

namespace vz::zipengine {

EndRecord EndRecord::parse(const unsigned char* r) {
  EndRecord e;
  e.thisDisk = le16(r + 4);
  e.cdDisk = le16(r + 6);
  e.entriesOnDisk = le16(r + 8);
  e.totalEntries = le16(r + 10);
  e.cdSize = le32(r + 12);
  e.cdOffset = le32(r + 16);
  e.commentLength = le16(r + 20);
  return e;
}

QByteArray EndRecord::raw() const {
  QByteArray b(kEndSize, '\0');
  auto* r = reinterpret_cast<unsigned char*>(b.data());
  put32(r, kEndSig);
  put16(r + 4, thisDisk);
  put16(r + 6, cdDisk);
  put16(r + 8, entriesOnDisk);
  put16(r + 10, totalEntries);
  put32(r + 12, cdSize);
  put32(r + 16, cdOffset);
  put16(r + 20, commentLength);
  return b;
}

// The fixed part is copied as it stands, so its length fields must already match name, extra and
// comment.
QByteArray CentralHeader::serialize() const {
  QByteArray b(reinterpret_cast<const char*>(raw), kCentralSize);
  return b + name + extra + comment;
}

namespace {

// Whether a candidate's fields fit the file (see the header); `truncatedComment` lets its
// comment run past the end of the file.
bool plausible(BinFile& file, const EndRecord& e, int64_t fileSize, bool truncatedComment) {
  // Rejects a candidate whose counts or sizes cannot be true of this file, e.g. 3 entries need at
  // least 3 × kCentralSize directory bytes; when the directory is on this volume its first four
  // bytes must hold the central signature.
  if (!truncatedComment && e.position + kEndSize + e.commentLength > fileSize) return false;
  if (e.entriesOnDisk > e.totalEntries || e.cdDisk > e.thisDisk) return false;
  if (e.thisDisk == 0 && e.entriesOnDisk != e.totalEntries) return false;
  if (static_cast<int64_t>(e.totalEntries) * kCentralSize > e.cdSize) return false;
  if (e.cdDisk != e.thisDisk) return true;  // the directory begins on an earlier volume
  if (e.cdSize > e.position) return false;
  // An archive without entries must have an empty directory unless it is a later volume.
  if (e.totalEntries == 0) return e.cdSize == 0 || e.thisDisk > 0;
  unsigned char sig[4];
  const int64_t keep = file.pos();
  // The file position is restored whether or not the check passes.
  const bool ok = file.seek(e.position - e.cdSize) >= 0 && file.readExact(sig, 4) && le32(sig) == kCentralSig;
  file.seek(keep);
  return ok;
}

}  // namespace

std::optional<EndLocation> locateEndRecord(BinFile& file) {
  const int64_t size = file.size();
  if (size < kEndSize) return std::nullopt;
  EndLocation loc;
  loc.fileSize = size;
  unsigned char head[8];
  if (file.seek(0) == 0 && file.readExact(head, 8))
    loc.firstVolume = le32(head) == kSpanSig && le32(head + 4) == kLocalSig;

  // The window holds the longest possible comment plus the record; the scan runs from its end
  // backward, so the last plausible record wins, and the lenient pass runs only when the strict
  // one found none.
  const int64_t window = std::min<int64_t>(size, kMaxComment + kEndSize);
  QByteArray buf(window, '\0');
  if (file.seek(size - window) < 0 || !file.readExact(buf.data(), window)) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(buf.constData());
  // A comment longer than the file holds is cut short, as Info-ZIP's unzip reads it ("comment
  // truncated"), when no record fits the file as it stands.
  for (const bool truncated : {false, true})
    for (int64_t i = window - kEndSize; i >= 0; --i) {
      if (b[i] != 0x50 || b[i + 1] != 0x4b || b[i + 2] != 0x05 || b[i + 3] != 0x06) continue;
      EndRecord e = EndRecord::parse(b + i);
      e.position = size - window + i;
      if (!plausible(file, e, size, truncated)) continue;
      // mid stops at the buffer's end, so a truncated comment shrinks: 100 bytes claimed with 40
      // left gives a 40-byte comment and length.
      e.comment = buf.mid(i + kEndSize, e.commentLength);
      e.commentLength = static_cast<uint16_t>(e.comment.size());
      loc.record = e;
      loc.archiveEnd = e.position + kEndSize + e.commentLength;
      loc.trailingBytes = loc.archiveEnd != size;
      // Trailing bytes count as zero padding when all are zero, fewer than 512, and the file size
      // is a multiple of 512: an archive ending at 1000 in a 1024-byte file of zeros qualifies.
      if (loc.trailingBytes) {
        const int64_t tail = size - loc.archiveEnd;
        bool zeros = size % 512 == 0 && tail < 512;
        for (int64_t k = i + kEndSize + e.commentLength; zeros && k < window; ++k) zeros = b[k] == 0;
        loc.zeroPadding = zeros;
      }
      return loc;
    }
  return std::nullopt;
}

bool readCentralHeader(BinFile& file, CentralHeader& h) {
  if (!file.readExact(h.raw, kCentralSize) || le32(h.raw) != kCentralSig) return false;
  h.name.resize(le16(h.raw + 28));
  h.extra.resize(le16(h.raw + 30));
  h.comment.resize(le16(h.raw + 32));
  return file.readExact(h.name.data(), h.name.size()) && file.readExact(h.extra.data(), h.extra.size()) &&
         file.readExact(h.comment.data(), h.comment.size());
}

std::optional<Directory> readDirectory(BinFile& file, QString* error) {
  auto fail = [&](const char* why) {
    if (error) *error = QString::fromUtf8(why);
    return std::optional<Directory>();
  };
  auto loc = locateEndRecord(file);
  if (!loc) return fail("kein Ende des Inhaltsverzeichnisses gefunden");
  Directory d;
  d.end = *loc;
  const EndRecord& e = loc->record;
  if (e.thisDisk != 0 || e.cdDisk != 0) return fail("das Archiv ist auf mehrere Teile verteilt");
  // The directory really starts cdSize bytes before the end record; shift is how far that lies
  // from the recorded offset, e.g. 100 when a 100-byte prefix precedes data recorded from 0, and
  // it is added to every recorded offset.
  d.cdStart = e.position - e.cdSize;
  d.shift = d.cdStart - static_cast<int64_t>(e.cdOffset);
  if (file.seek(d.cdStart) < 0) return fail("Lesefehler");
  d.entries.reserve(e.totalEntries);
  for (int i = 0; i < e.totalEntries; ++i) {
    CentralHeader h;
    // A header reaching past the end record means the directory is shorter than its count says.
    if (!readCentralHeader(file, h) || file.pos() > e.position) return fail("Inhaltsverzeichnis beschädigt");
    d.entries.push_back(std::move(h));
  }
  // Several directory records naming one local record, or a local record inside another entry's
  // data, are how a small archive claims gigabytes: each entry must have its bytes to itself.
  // An entry takes at least its fixed local header and its compressed data.
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(d.entries.size());
  for (const CentralHeader& h : d.entries) {
    // Each span runs from a local header to the end of its compressed data after the fixed header;
    // after sorting, any start before the previous end fails, which includes two entries with one
    // offset.
    const int64_t start = static_cast<int64_t>(h.localOffset()) + d.shift;
    spans.emplace_back(start, start + kLocalSize + h.compressedSize());
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) return fail("Einträge überlappen sich");
  return d;
}

namespace {

constexpr uint16_t kUnicodePathId = 0x7075;

// The Unicode Path field of `extra` that names `name` (its CRC is the name's); nullopt without one.
std::optional<QByteArray> unicodePath(const QByteArray& extra, const QByteArray& name) {
  // Walks the extra field's id and size blocks, stopping at one that overruns; a version 1 Unicode
  // Path block counts only if its CRC equals the raw name's, and its text follows the version byte
  // and CRC.
  const auto* b = reinterpret_cast<const unsigned char*>(extra.constData());
  for (qsizetype at = 0; at + 4 <= extra.size();) {
    const uint16_t id = le16(b + at);
    const uint16_t size = le16(b + at + 2);
    if (at + 4 + size > extra.size()) break;
    if (id == kUnicodePathId && size >= 5 && b[at + 4] == 1) {
      const uint32_t crc = static_cast<uint32_t>(crc32(
          crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(name.constData()), static_cast<uInt>(name.size())));
      if (le32(b + at + 5) == crc) return extra.mid(at + 9, size - 5);
    }
    at += 4 + size;
  }
  return std::nullopt;
}

}  // namespace

// Returns the first problem as "name: reason", with NUL characters shown as spaces, or an empty
// string when every entry passes.
QString checkEntryNames(BinFile& file, const Directory& dir) {
  for (const CentralHeader& h : dir.entries) {
    const QString shown = storedText(h.name, h.madeByHost(), h.flags());
    auto refuse = [&](const QString& why) {
      return QStringLiteral("%1: %2").arg(QString(shown).replace(QChar(0), QLatin1Char(' ')), why);
    };
    if (h.name.contains('\0')) return refuse(verdictText(NameVerdict::Nul));
    LocalHeader lh;
    const int64_t local = static_cast<int64_t>(h.localOffset()) + dir.shift;
    if (local < 0 || file.seek(local) < 0 || !file.readExact(lh.raw, kLocalSize) || le32(lh.raw) != kLocalSig)
      return refuse(QStringLiteral("der Kopf des Eintrags fehlt"));
    lh.name.resize(lh.nameLength());
    lh.extra.resize(lh.extraLength());
    if (!file.readExact(lh.name.data(), lh.name.size()) || !file.readExact(lh.extra.data(), lh.extra.size()))
      return refuse(QStringLiteral("der Kopf des Eintrags ist unvollständig"));
    if (lh.name != h.name) return refuse(QStringLiteral("Verzeichnis und Kopf des Eintrags nennen verschiedene Namen"));
    // Both the directory's extra field and the local one are checked against the shown name.
    for (const QByteArray* extra : {&h.extra, static_cast<const QByteArray*>(&lh.extra)}) {
      const std::optional<QByteArray> unicode = unicodePath(*extra, h.name);
      if (unicode && QString::fromUtf8(*unicode) != shown)
        return refuse(QStringLiteral("ein Zusatzfeld nennt ihn \"%1\"").arg(QString::fromUtf8(*unicode)));
    }
  }
  return {};
}

// Accepts a 16-byte descriptor with the span signature or a 12-byte one without, each only when
// CRC and size match; otherwise the position is restored and nothing is returned.
QByteArray readDataDescriptor(BinFile& file, uint32_t crc, uint32_t compressedSize) {
  unsigned char b[16];
  const int64_t at = file.pos();
  const int64_t n = file.read(b, 16);
  if (n >= 16 && le32(b) == kSpanSig && le32(b + 4) == crc && le32(b + 8) == compressedSize)
    return QByteArray(reinterpret_cast<const char*>(b), 16);
  if (n >= 12 && le32(b) == crc && le32(b + 4) == compressedSize) {
    file.seek(at + 12);
    return QByteArray(reinterpret_cast<const char*>(b), 12);
  }
  file.seek(at);
  return {};
}

bool copyBytes(BinFile& in, BinFile& out, int64_t length) {
  QByteArray buf(static_cast<int>(std::min<int64_t>(length, 1 << 16)), '\0');
  while (length > 0) {
    const int64_t chunk = std::min<int64_t>(length, buf.size());
    if (!in.readExact(buf.data(), chunk) || !out.write(buf.constData(), chunk)) return false;
    length -= chunk;
  }
  return true;
}

// Each local offset and the directory offset are moved by shift; one falling outside 0 to
// 0xFFFFFFFF fails the call, after any headers already written.
bool writeShiftedDirectory(const Directory& dir, BinFile& out, int64_t shift) {
  for (const CentralHeader& h : dir.entries) {
    CentralHeader c = h;
    const int64_t off = static_cast<int64_t>(h.localOffset()) + shift;
    if (off < 0 || off > 0xFFFFFFFFLL) return false;
    c.setLocalOffset(static_cast<uint32_t>(off));
    if (!out.write(c.serialize())) return false;
  }
  EndRecord e = dir.end.record;
  const int64_t cd = static_cast<int64_t>(e.cdOffset) + shift;
  if (cd < 0 || cd > 0xFFFFFFFFLL) return false;
  e.cdOffset = static_cast<uint32_t>(cd);
  return out.write(e.raw()) && out.write(e.comment);
}

}  // namespace vz::zipengine
