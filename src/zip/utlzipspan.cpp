// Spanned sets: joining the volumes of a set into one archive, and cutting an archive into
// volumes. Entries are paired between the central directory and the local headers by the
// position of their local header (volume and offset), never by their name: names may repeat.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "zip/utlzipfile.h"

namespace vz {

using namespace zipengine;

namespace {

constexpr int kWorkBuffer = 8192;

// The volume number in a volume file's name: NAME.zNN or the three digits in front of the extension.
int volumeNumberInName(const QString& path) {
  const QFileInfo fi(path);
  const QString suffix = fi.suffix();
  if (suffix.size() >= 3 && suffix[0].toLower() == QLatin1Char('z') && suffix.mid(1).toInt() > 0)
    return suffix.mid(1).toInt();
  return fi.completeBaseName().right(3).toInt();
}

}  // namespace

int32_t UtlZipFile::readSpan(const QString& input, QString& output) {
  int32_t result = 0;
  m_unzBusy = true;
  m_driveRoot = QFileInfo(input).absolutePath() + QLatin1Char('/');
  m_diskNumber = -1;
  m_askForDisk = false;
  m_copyingData = false;
  m_volumeName = input;
  m_volumeBase = input;
  QString outName;
  QByteArray work(kWorkBuffer, '\0');

  // Reads `n` bytes, going on at the start of the next volume at a volume's end.
  auto readOn = [&](char* buf, int64_t n) {
    int64_t done = 0;
    while (done < n) {
      const int64_t r = m_inFile.read(buf + done, n - done);
      if (r < 0) return done;
      done += r;
      if (done < n) {
        if (m_diskNumber >= m_lastDisk) return done;
        getNewDisk(m_diskNumber + 1);
      }
    }
    return done;
  };
  auto copyOn = [&](int64_t n, int message) {
    while (n > 0) {
      const int64_t chunk = std::min<int64_t>(n, kWorkBuffer);
      if (readOn(work.data(), chunk) != chunk) throw UtlZipFileError(message);
      writeJoin(work.constData(), chunk, message);
      n -= chunk;
    }
  };

  try {
    if (output.endsWith(QLatin1Char('/'))) {
      QByteArray tmpl = QFile::encodeName(output + QStringLiteral("zipXXXXXX.zip"));
      const int fd = ::mkstemps(tmpl.data(), 4);
      if (fd < 0) throw UtlZipFileError(11027);
      outName = QFile::decodeName(tmpl);
      m_outFile.adopt(fd, outName);
    } else {
      outName = QFileInfo(output).absoluteFilePath();
      eraseFile(outName);
      if (!m_outFile.create(outName)) throw UtlZipFileError(11009);
    }
    m_lastWritten = outName;

    EndRecord end;
    if (!checkIfLastDisk(end, false)) {
      // Folders are fixed drives: the wrong file of the set was named.
      const int n = volumeNumberInName(input);
      throw n == 1 ? UtlZipFileError(11037) : UtlZipFileError(11038, n);
    }
    m_archiveDateTime = m_inFile.dosDateTime();
    m_lastDisk = end.thisDisk;
    m_diskNumber = end.thisDisk;
    if (end.thisDisk != end.cdDisk) getNewDisk(end.cdDisk);
    if (m_inFile.seek(end.cdOffset) < 0) throw UtlZipFileError(11008);

    m_spanMem.assign(end.totalEntries, SpanRecord());
    int64_t totalSize = 0;
    for (SpanRecord& rec : m_spanMem) {
      unsigned char h[kCentralSize];
      if (readOn(reinterpret_cast<char*>(h), kCentralSize) != kCentralSize) throw UtlZipFileError(11013);
      if (le32(h) != kCentralSig) throw UtlZipFileError(11015);
      rec.name.resize(le16(h + 28));
      if (readOn(rec.name.data(), rec.name.size()) != rec.name.size()) throw UtlZipFileError(11017);
      rec.compressedSize = le32(h + 20);
      rec.sourceDisk = le16(h + 34);
      rec.sourceOffset = le32(h + 42);
      totalSize += rec.compressedSize + rec.name.size() + le16(h + 30) + le16(h + 32);
      QByteArray skip(le16(h + 30) + le16(h + 32), '\0');
      if (readOn(skip.data(), skip.size()) != skip.size()) throw UtlZipFileError(11008);
    }

    getNewDisk(0);
    m_copyingData = true;
    sendProgress(ZipAction::TotalFiles, {}, end.totalEntries);
    sendProgress(ZipAction::TotalSize, {}, totalSize);
    unsigned char sig[4];
    if (readOn(reinterpret_cast<char*>(sig), 4) != 4 || (le32(sig) != kSpanSig && le32(sig) != 0x30304b50))
      throw UtlZipFileError(11031);

    for (int i = 0; i < end.totalEntries; ++i) {
      // A header that begins right at a volume's end lies on the next volume.
      if (m_inFile.pos() == m_inFile.size() && m_diskNumber < m_lastDisk) getNewDisk(m_diskNumber + 1);
      const int64_t at = m_inFile.pos();
      const int disk = m_diskNumber;
      LocalHeader lh;
      if (readOn(reinterpret_cast<char*>(lh.raw), kLocalSize) != kLocalSize) throw UtlZipFileError(11012);
      if (le32(lh.raw) != kLocalSig) throw UtlZipFileError(11014);
      QByteArray name(lh.nameLength(), '\0');
      if (readOn(name.data(), name.size()) != name.size()) throw UtlZipFileError(11016);
      SpanRecord* rec = nullptr;
      for (SpanRecord& r : m_spanMem)
        if (!r.seen && r.sourceDisk == disk && r.sourceOffset == at) rec = &r;
      if (!rec) throw UtlZipFileError(11026);
      rec->seen = true;
      rec->position = m_outFile.pos();
      rec->disk = 0;
      const QString shown = utlReplaceForwardSlash(convertCodePage(name));
      sendMessage(0, loadZipStr(10105, QStringLiteral("Copying: ")) + shown);
      const bool descriptor = lh.flags() & 8;
      sendProgress(ZipAction::New, shown,
                   kLocalSize + name.size() + lh.extraLength() + rec->compressedSize + (descriptor ? 16 : 0));
      writeJoin(reinterpret_cast<const char*>(lh.raw), kLocalSize, 11028);
      writeJoin(name.constData(), name.size(), 11028);
      copyOn(lh.extraLength(), 11018);
      // The central directory's size holds also where the local header leaves it to a descriptor.
      copyOn(rec->compressedSize, 11021);
      if (descriptor) {
        // 16 bytes with the descriptor's signature, 12 without.
        char d[16];
        if (readOn(d, 4) != 4) throw UtlZipFileError(11020);
        const int rest = le32(d) == kSpanSig ? 12 : 8;
        if (readOn(d + 4, rest) != rest) throw UtlZipFileError(11020);
        writeJoin(d, 4 + rest, 11020);
      }
    }
    for (const SpanRecord& r : m_spanMem)
      if (!r.seen) throw UtlZipFileError(11026);
    m_copyingData = false;

    getNewDisk(end.cdDisk);
    if (m_inFile.seek(end.cdOffset) < 0) throw UtlZipFileError(11008);
    EndRecord joined = end;
    joined.thisDisk = 0;
    joined.cdDisk = 0;
    joined.entriesOnDisk = end.totalEntries;
    joined.cdOffset = static_cast<uint32_t>(m_outFile.pos());
    for (int i = 0; i < end.totalEntries; ++i) {
      CentralHeader h;
      if (readOn(reinterpret_cast<char*>(h.raw), kCentralSize) != kCentralSize) throw UtlZipFileError(11013);
      if (le32(h.raw) != kCentralSig) throw UtlZipFileError(11015);
      h.name.resize(le16(h.raw + 28));
      if (readOn(h.name.data(), h.name.size()) != h.name.size()) throw UtlZipFileError(11017);
      h.extra.resize(le16(h.raw + 30));
      if (readOn(h.extra.data(), h.extra.size()) != h.extra.size()) throw UtlZipFileError(11019);
      h.comment.resize(le16(h.raw + 32));
      if (readOn(h.comment.data(), h.comment.size()) != h.comment.size()) throw UtlZipFileError(11022);
      const SpanRecord* rec = nullptr;
      for (const SpanRecord& r : m_spanMem)
        if (r.sourceDisk == h.diskStart() && r.sourceOffset == h.localOffset()) rec = &r;
      if (!rec) throw UtlZipFileError(11026);
      h.setLocalOffset(static_cast<uint32_t>(rec->position));
      h.setDiskStart(0);
      const QByteArray bytes = h.serialize();
      writeJoin(bytes.constData(), bytes.size(), 11029);
    }
    const QByteArray tail = joined.raw() + end.comment;
    writeJoin(tail.constData(), tail.size(), 11030);
  } catch (const UtlZipFileError& e) {
    showExceptionError(e);
    result = -7;
  } catch (...) {
    showZipMessage(11024);
    result = -9;
  }
  sendProgress(ZipAction::End, {}, 0);
  m_spanMem.clear();
  m_inFile.close();
  m_copyingData = false;
  if (m_outFile.isOpen()) {
    m_outFile.setDosDateTime(m_archiveDateTime);
    if (!m_outFile.close() && result == 0) {
      showZipMessage(11024);
      result = -9;
    }
  }
  if (result != 0) {
    if (!outName.isEmpty()) QFile::remove(outName);
    output.clear();
  } else {
    output = outName;
  }
  m_unzBusy = false;
  return result;
}

void UtlZipFile::writeJoin(const char* buffer, int64_t length, int message) {
  if (!m_outFile.write(buffer, length)) throw UtlZipFileError(message);
  if (m_copyingData) sendProgress(ZipAction::Update, {}, length);
}

}  // namespace vz
