// Spanned sets: joining the volumes of a set into one archive, and cutting an archive into
// volumes. Entries are paired between the central directory and the local headers by the
// position of their local header (volume and offset), never by their name: names may repeat.

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/zipengine/unzdll.h"
#include "zip/utlsprintf.h"
#include "zip/utlzipfile.h"

namespace vz {

using namespace zipengine;

namespace {

// Every copy moves at most this many bytes at a time through the work buffer.
constexpr int kWorkBuffer = 8192;

// The volume number in a volume file's name: NAME.zNN or the three digits in front of the extension.
int volumeNumberInName(const QString& path) {
  // Example: "set.z03" has suffix "z03", so the result is 3. "part002.zip" has suffix "zip", and
  // "ip" reads as 0, so the last three characters of the base name give 2. A name that gives
  // neither yields 0.
  const QFileInfo fi(path);
  const QString suffix = fi.suffix();
  if (suffix.size() >= 3 && suffix[0].toLower() == QLatin1Char('z') && suffix.mid(1).toInt() > 0)
    return suffix.mid(1).toInt();
  return fi.completeBaseName().right(3).toInt();
}

}  // namespace

// Must only be called inside a catch handler, because the bare throw rethrows the exception being
// handled. A UtlZipFileError is shown and yields -7; anything else shows message 11024 and yields
// -9.
int32_t UtlZipFile::spanFailure() {
  try {
    throw;
  } catch (const UtlZipFileError& e) {
    showExceptionError(e);
    return -7;
  } catch (...) {
    showZipMessage(11024);
    return -9;
  }
}

// Joins a spanned set whose last volume is input into one archive, in three passes. It reads the
// central directory into records, copies local headers and data from volume 0 on, then rewrites
// the central directory for a single disk. On failure, output is cleared.
int32_t UtlZipFile::readSpan(const QString& input, QString& output) {
  int32_t result = 0;
  m_unzBusy = true;
  m_driveRoot = QFileInfo(input).absolutePath() + QLatin1Char('/');
  m_diskNumber = -1;
  m_askForDisk = false;
  m_copyingData = false;
  m_volumeName = input;
  m_volumeBase = input;
  QString outName, finalName;
  const UtlWaitCursor wait;
  // Shared by copyOn for every chunk of extra field and entry data.
  QByteArray work(kWorkBuffer, '\0');

  // Reads `n` bytes, going on at the start of the next volume at a volume's end.
  auto readOn = [&](char* buf, int64_t n) {
    // Returns fewer than n bytes on a read error or at the end of the last volume, and every
    // caller treats a short count as an error. A zero read at a volume's end moves on through
    // getNewDisk.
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
  // Copies n bytes in chunks through writeJoin, so each chunk adds to the progress while data is
  // being copied.
  auto copyOn = [&](int64_t n, int message) {
    while (n > 0) {
      const int64_t chunk = std::min<int64_t>(n, kWorkBuffer);
      if (readOn(work.data(), chunk) != chunk) throw UtlZipFileError(message);
      writeJoin(work.constData(), chunk, message);
      n -= chunk;
    }
  };

  try {
    // A trailing slash names a folder. mkstemps keeps the 4-character ".zip" suffix and fills in
    // the six X, and that file becomes the result itself, since finalName stays empty.
    if (output.endsWith(QLatin1Char('/'))) {
      QByteArray tmpl = QFile::encodeName(output + QStringLiteral("zipXXXXXX.zip"));
      const int fd = ::mkstemps(tmpl.data(), 4);
      if (fd < 0) throw UtlZipFileError(11027);
      outName = QFile::decodeName(tmpl);
      m_outFile.adopt(fd, outName);
    } else {
      // A named output is written beside its place and takes the name only when complete.
      finalName = QFileInfo(output).absoluteFilePath();
      // The temporary file lies in the target's own folder, so the closing rename stays within one
      // file system and replaces the target only when the whole join has passed.
      QByteArray tmpl = QFile::encodeName(QFileInfo(finalName).absolutePath() + QStringLiteral("/.vzjoin-XXXXXX"));
      const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
      if (fd < 0) throw UtlZipFileError(11009);
      outName = QFile::decodeName(tmpl);
      m_outFile.adopt(fd, outName);
    }
    // Records the name the user will see; for a named output this is the target name before it
    // exists.
    m_lastWritten = finalName.isEmpty() ? outName : finalName;

    EndRecord end;
    // Fills end from the named file. When this fails, the number in the file's name picks the
    // error: 1 means the first volume was named, more than 1 means a middle one, and 0 gives the
    // text message about damage.
    if (!checkIfLastDisk(end, false)) {
      // Folders are fixed drives: the wrong file of the set was named, or its last one is damaged.
      const int n = volumeNumberInName(input);
      if (n == 1) throw UtlZipFileError(11037);
      if (n > 1) throw UtlZipFileError(11038, n);
      throw UtlZipFileError::withText(
          11038, QStringLiteral("%1 ist beschädigt oder nicht der letzte Teil eines geteilten Archivs.")
                     .arg(QDir::toNativeSeparators(input)));
    }
    // The last volume's date is stamped on the joined archive during cleanup.
    m_archiveDateTime = m_inFile.dosDateTime();
    // The named file is the last volume, so its number bounds readOn. The central directory may
    // begin on an earlier volume.
    m_lastDisk = end.thisDisk;
    m_diskNumber = end.thisDisk;
    if (end.thisDisk != end.cdDisk) getNewDisk(end.cdDisk);
    if (m_inFile.seek(end.cdOffset) < 0) throw UtlZipFileError(11008);

    // One record per central entry. Each record keeps the local header's volume and offset, by
    // which pass two finds it.
    m_spanMem.assign(end.totalEntries, SpanRecord());
    int64_t totalSize = 0;
    for (SpanRecord& rec : m_spanMem) {
      unsigned char h[kCentralSize];
      if (readOn(reinterpret_cast<char*>(h), kCentralSize) != kCentralSize) throw UtlZipFileError(11013);
      if (le32(h) != kCentralSig) throw UtlZipFileError(11015);
      rec.name.resize(le16(h + 28));
      if (readOn(rec.name.data(), rec.name.size()) != rec.name.size()) throw UtlZipFileError(11017);
      rec.compressedSize = le32(h + 20);
      rec.madeBy = h[4];
      rec.host = h[5];
      rec.sourceDisk = le16(h + 34);
      rec.sourceOffset = le32(h + 42);
      // This total is only used for the progress range. Example: 1000 compressed bytes, an 8-byte
      // name, 24 bytes of extra and no comment add 1032.
      totalSize += rec.compressedSize + rec.name.size() + le16(h + 30) + le16(h + 32);
      // Extra and comment are skipped here so the next central header is read from its start.
      QByteArray skip(le16(h + 30) + le16(h + 32), '\0');
      if (readOn(skip.data(), skip.size()) != skip.size()) throw UtlZipFileError(11008);
    }

    // The span signature is read but never written, so the joined archive's first local header
    // sits at offset 0.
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
      // Taken before reading, since this volume and offset are what the central directory stored
      // for the entry.
      const int64_t at = m_inFile.pos();
      const int disk = m_diskNumber;
      LocalHeader lh;
      if (readOn(reinterpret_cast<char*>(lh.raw), kLocalSize) != kLocalSize) throw UtlZipFileError(11012);
      if (le32(lh.raw) != kLocalSig) throw UtlZipFileError(11014);
      QByteArray name(lh.nameLength(), '\0');
      if (readOn(name.data(), name.size()) != name.size()) throw UtlZipFileError(11016);
      // Only unmatched records are candidates, and with several matches the last one in the list
      // wins. No match means the local headers and the directory disagree.
      SpanRecord* rec = nullptr;
      for (SpanRecord& r : m_spanMem)
        if (!r.seen && r.sourceDisk == disk && r.sourceOffset == at) rec = &r;
      if (!rec) throw UtlZipFileError(11026);
      rec->seen = true;
      // The output offset of this header, used in pass three to rewrite the central entry.
      rec->position = m_outFile.pos();
      rec->disk = 0;
      m_madeByVersion = rec->madeBy;
      m_hostVersionNo = rec->host;
      const QString shown = utlReplaceForwardSlash(convertCodePage(name));
      sendMessage(0, loadZipStr(10105, QStringLiteral("Copying: ")) + shown);
      const bool descriptor = lh.flags() & 8;
      // Example: an 8-byte name, 24 bytes of extra, 1000 data bytes and a descriptor give
      // kLocalSize + 1048.
      sendProgress(ZipAction::New, shown,
                   kLocalSize + name.size() + lh.extraLength() + rec->compressedSize + (descriptor ? 16 : 0));
      // Header and name are written unchanged. Only the central directory is rewritten later.
      writeJoin(reinterpret_cast<const char*>(lh.raw), kLocalSize, 11028);
      writeJoin(name.constData(), name.size(), 11028);
      copyOn(lh.extraLength(), 11018);
      // The central directory's size holds also where the local header leaves it to a descriptor.
      copyOn(rec->compressedSize, 11021);
      if (descriptor) {
        // 16 bytes with the descriptor's signature, 12 without.
        char d[16];
        if (readOn(d, 4) != 4) throw UtlZipFileError(11020);
        // The first four bytes are compared with kSpanSig. On a match, CRC and both sizes follow
        // (12 bytes); otherwise those four bytes were the CRC and 8 remain.
        const int rest = le32(d) == kSpanSig ? 12 : 8;
        if (readOn(d + 4, rest) != rest) throw UtlZipFileError(11020);
        writeJoin(d, 4 + rest, 11020);
      }
    }
    // Catches central entries whose local header never turned up in sequence.
    for (const SpanRecord& r : m_spanMem)
      if (!r.seen) throw UtlZipFileError(11026);
    // Cleared so the central directory's writes add nothing to the data progress.
    m_copyingData = false;

    // Pass three reads the central directory again, from its first volume.
    getNewDisk(end.cdDisk);
    if (m_inFile.seek(end.cdOffset) < 0) throw UtlZipFileError(11008);
    // Entry count, directory size and comment are taken from the last volume's record; only the
    // disk fields and the directory's offset change.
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
      // Every record is marked seen by now, so only volume and offset are compared.
      for (const SpanRecord& r : m_spanMem)
        if (r.sourceDisk == h.diskStart() && r.sourceOffset == h.localOffset()) rec = &r;
      if (!rec) throw UtlZipFileError(11026);
      h.setLocalOffset(static_cast<uint32_t>(rec->position));
      h.setDiskStart(0);
      const QByteArray bytes = h.serialize();
      writeJoin(bytes.constData(), bytes.size(), 11029);
    }
    // The end record's bytes are followed by the archive comment.
    const QByteArray tail = joined.raw() + end.comment;
    writeJoin(tail.constData(), tail.size(), 11030);
  } catch (...) {
    result = spanFailure();
  }
  sendProgress(ZipAction::End, {}, 0);
  m_spanMem.clear();
  m_inFile.close();
  m_copyingData = false;
  // The date is stamped before closing. Sync is only attempted when no error has occurred yet, and
  // a failed sync or close turns a success into -9.
  if (m_outFile.isOpen()) {
    m_outFile.setDosDateTime(m_archiveDateTime);
    const bool synced = result != 0 || m_outFile.sync();
    if ((!m_outFile.close() || !synced) && result == 0) {
      showZipMessage(11024);
      result = -9;
    }
  }
  if (result == 0) {
    // The volumes may hold damaged data that copying cannot see: the joined archive is done only
    // when every entry reads back whole.
    if (const QString fault = verifyArchive(outName); !fault.isEmpty()) {
      showExceptionError(UtlZipFileError::withText(
          11021,
          QStringLiteral("Die Teile des Archivs %1 sind beschädigt: %2").arg(QDir::toNativeSeparators(input), fault)));
      result = -7;
    }
  }
  // mkostemp creates the file with mode 0600. Reading the umask requires setting it, so it is
  // restored at once. Example: umask 022 leaves 0644.
  if (result == 0 && !finalName.isEmpty()) {
    const mode_t m = ::umask(0);
    ::umask(m);
    ::chmod(QFile::encodeName(outName).constData(), 0666 & ~m);
    // rename replaces an existing target in one step. On failure, the temporary file is removed
    // below.
    if (::rename(QFile::encodeName(outName).constData(), QFile::encodeName(finalName).constData()) == 0) {
      outName = finalName;
    } else {
      showZipMessage(11009);
      result = -7;
    }
  }
  // On failure the file written is deleted. On success, output carries the file's path, which for
  // a folder output is a new name inside it.
  if (result != 0) {
    if (!outName.isEmpty()) QFile::remove(outName);
    output.clear();
  } else {
    output = outName;
  }
  m_unzBusy = false;
  return result;
}

// Write failures throw with the caller's message. Progress counts local headers and data, never
// the central directory.
void UtlZipFile::writeJoin(const char* buffer, int64_t length, int message) {
  if (!m_outFile.write(buffer, length)) throw UtlZipFileError(message);
  if (m_copyingData) sendProgress(ZipAction::Update, {}, length);
}

}  // namespace vz

namespace vz {

// Volumes of a set are named as Info-ZIP names them: NAME.z01, NAME.z02 … and the last NAME.zip.
QString UtlZipFile::splitVolumeName(int n) const {
  // Example: m_spanName "/data/set.zip" and n 0 give "/data/set.z01"; n 11 gives "/data/set.z12".
  // The field width is a minimum, so n 99 gives "z100".
  const QFileInfo fi(m_spanName);
  return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() +
         QStringLiteral(".z%1").arg(n + 1, 2, 10, QLatin1Char('0'));
}

// Retry questions get a stop icon with Retry preselected, all others a question icon with No
// preselected. Any answer other than yes, Cancel included, returns false.
bool UtlZipFile::askUser(const QString& text, MsgButtons buttons, MsgAnswer yes) {
  MessageRequest r;
  r.icon = buttons == MsgButtons::RetryCancel ? MsgIcon::Stop : MsgIcon::Question;
  r.caption = m_boxCaption;
  r.text = text;
  r.buttons = buttons;
  r.defaultButton = buttons == MsgButtons::RetryCancel ? MsgAnswer::Retry : MsgAnswer::No;
  return UiService::instance().message(r) == yes;
}

// Creates volume m_diskNumber and keeps asking until its folder has room or the user gives up. An
// unattended run throws instead of asking.
void UtlZipFile::startVolume() {
  const QString path = splitVolumeName(m_diskNumber);
  for (;;) {
    if (QFileInfo::exists(path)) {
      if (m_unattended) throw UtlZipFileError(11025);
      const QString q = utlSprintf(loadZipStr(11039, QStringLiteral("Overwrite previous file %s")), {path});
      // A folder has no other disk to offer: only Yes goes on.
      if (!askUser(q, MsgButtons::YesNoCancel, MsgAnswer::Yes)) throw UtlZipFileError(11007, false);
    }
    if (!m_outFile.create(path)) throw UtlZipFileError(11009);
    // Listed at once, so a failed run deletes it with the rest.
    m_writtenVolumes << path;
    m_lastWritten = path;
    const QString folder = QFileInfo(path).absolutePath();
    // A set freeSpaceProbe replaces the disk query.
    uint64_t free = freeSpaceProbe ? freeSpaceProbe(folder) : utlDiskFreeBytes(folder);
    // A positive m_maxVolumeSize caps every volume.
    if (m_maxVolumeSize > 0 && m_maxVolumeSize < free) free = m_maxVolumeSize;
    // Only the first volume keeps space free. Example: 10000 free and 2000 kept give 8000; 12000
    // kept give 0.
    if (m_diskNumber == 0) {
      const uint64_t keep = m_keepFreeOnDisk1 > 0 ? static_cast<uint64_t>(m_keepFreeOnDisk1) : 0;
      free = keep >= free ? 0 : free - keep;
    }
    if (free >= m_minFreeVolumeSize && free > 0) {
      m_diskFree = free;
      m_writtenOnDisk = 0;
      m_askForDisk = false;
      return;
    }
    // The file that was too small is removed and unlisted before asking, so a retry creates it
    // afresh.
    m_outFile.close();
    QFile::remove(path);
    m_writtenVolumes.removeLast();
    if (m_unattended) throw UtlZipFileError(11025);
    if (!askUser(loadZipStr(11032, QStringLiteral("This disk has not enough free space available")),
                 MsgButtons::RetryCancel, MsgAnswer::Retry))
      throw UtlZipFileError(11007, false);
  }
}

// Does nothing when no volume is open. Otherwise it closes the current volume and zeroes the
// counters, so the next writeSplit starts the next one.
void UtlZipFile::finishVolume() {
  if (!m_outFile.isOpen()) return;
  m_outFile.setDosDateTime(m_archiveDateTime);
  const bool ok = m_outFile.sync();
  if (!m_outFile.close() || !ok) throw UtlZipFileError(11010);
  m_writtenOnDisk = 0;
  m_diskFree = 0;
  m_askForDisk = true;
}

// needed is how many bytes from here must stay on one volume; 0 lets the write be cut anywhere. A
// set m_cancel is seen once per call.
void UtlZipFile::writeSplit(const char* buffer, int64_t length, int64_t needed) {
  if (m_cancel) throw UtlZipFileError(11007, false);
  for (;;) {
    if (!m_outFile.isOpen()) startVolume();
    // A volume that already holds data is closed for a fresh one.
    if (needed > 0 && static_cast<uint64_t>(needed) > m_diskFree) {
      // What must stay together and does not fit even a fresh volume never will.
      if (m_writtenOnDisk == 0) throw UtlZipFileError(11032);
      finishVolume();
      ++m_diskNumber;
      continue;
    }
    // Example: 500 bytes free and 1200 to write give 500 here and 700 on the next volume. needed
    // then drops to 0, since a cut has already happened.
    const int64_t chunk = std::min<int64_t>(length, static_cast<int64_t>(std::min<uint64_t>(m_diskFree, INT64_MAX)));
    if (chunk > 0) {
      if (!m_outFile.write(buffer, chunk)) throw UtlZipFileError(11010);
      if (m_copyingData) sendProgress(ZipAction::Update, {}, chunk);
      m_writtenOnDisk += chunk;
      m_diskFree -= static_cast<uint64_t>(chunk);
    }
    // A zero length returns at once after making sure a volume is open.
    if (chunk == length) return;
    buffer += chunk;
    length -= chunk;
    needed = 0;
    finishVolume();
    ++m_diskNumber;
  }
}

// Copies length bytes from m_inFile's current position. buffer must hold kWorkBuffer bytes, and a
// short read throws message.
void UtlZipFile::rwSplitData(char* buffer, int64_t length, int message) {
  while (length > 0) {
    const int64_t chunk = std::min<int64_t>(length, kWorkBuffer);
    if (!m_inFile.readExact(buffer, chunk)) throw UtlZipFileError(message);
    writeSplit(buffer, chunk, 0);
    length -= chunk;
  }
}

// Cuts the archive input into volumes named after output. Entries are copied in the order of their
// data, and the central directory is rewritten with each entry's new volume and offset.
int32_t UtlZipFile::writeSpan(const QString& input, const QString& output) {
  int32_t result = 0;
  m_zipBusy = true;
  m_spanName = QFileInfo(output).absoluteFilePath();
  m_driveRoot = QFileInfo(m_spanName).absolutePath() + QLatin1Char('/');
  m_diskNumber = 0;
  m_diskFree = 0;
  m_askForDisk = true;
  m_writtenOnDisk = 0;
  m_volumeName = input;
  m_writtenVolumes.clear();
  m_copyingData = false;
  // With no volume open, the first writeSplit creates volume 0.
  m_outFile.close();
  const UtlWaitCursor wait;
  QByteArray work(kWorkBuffer, '\0');
  if (m_verbose) sendMessage(0, QStringLiteral("Now creating spanning chunks from %1 to %2").arg(input, output));
  try {
    if (!m_inFile.openRead(input)) throw UtlZipFileError(11001);
    QString why;
    auto dir = readDirectory(m_inFile, &why);
    // dir->shift below is added to each stored local offset to get its position in the file.
    if (!dir) throw UtlZipFileError(11036);
    m_archiveEnd = dir->end.archiveEnd;
    m_archiveDateTime = m_inFile.dosDateTime();
    // Asked up front, because the last volume will be renamed onto this name.
    if (QFileInfo::exists(m_spanName)) {
      if (m_unattended) throw UtlZipFileError(11025);
      const QString q = utlSprintf(loadZipStr(11039, QStringLiteral("Overwrite previous file %s")), {m_spanName});
      if (!askUser(q, MsgButtons::YesNoCancel, MsgAnswer::Yes)) throw UtlZipFileError(11007, false);
    }
    // One record per entry, in the order of the data; entries are known by their position.
    const int total = static_cast<int>(dir->entries.size());
    m_spanMem.assign(total, SpanRecord());
    std::vector<int> order(total);
    for (int i = 0; i < total; ++i) {
      const CentralHeader& h = dir->entries[i];
      m_spanMem[i].sourceOffset = static_cast<int64_t>(h.localOffset()) + dir->shift;
      m_spanMem[i].compressedSize = h.compressedSize();
      m_spanMem[i].name = h.name;
      order[i] = i;
    }
    // Reading in data order keeps the input moving forward. Records stay indexed like
    // dir->entries, so pass two finds each entry by index.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return m_spanMem[a].sourceOffset < m_spanMem[b].sourceOffset; });

    unsigned char sig[4];
    // Volume 0 begins with the span signature, which readSpan expects.
    put32(sig, kSpanSig);
    writeSplit(reinterpret_cast<const char*>(sig), 4, 0);
    m_copyingData = true;
    sendProgress(ZipAction::TotalFiles, {}, total);
    sendProgress(ZipAction::TotalSize, {}, m_archiveEnd);
    for (int i : order) {
      SpanRecord& rec = m_spanMem[i];
      const CentralHeader& h = dir->entries[i];
      LocalHeader lh;
      if (m_inFile.seek(rec.sourceOffset) < 0) throw UtlZipFileError(11008);
      if (!m_inFile.readExact(lh.raw, kLocalSize)) throw UtlZipFileError(11012);
      if (le32(lh.raw) != kLocalSig) throw UtlZipFileError(11014);
      QByteArray name(lh.nameLength(), '\0');
      if (!m_inFile.readExact(name.data(), name.size())) throw UtlZipFileError(11016);
      m_madeByVersion = h.madeByVersion();
      m_hostVersionNo = h.madeByHost();
      const QString shown = utlReplaceForwardSlash(convertCodePage(name));
      sendMessage(0, loadZipStr(10105, QStringLiteral("Copying: ")) + shown);
      const bool descriptor = lh.flags() & 8;
      sendProgress(ZipAction::New, shown,
                   kLocalSize + name.size() + lh.extraLength() + rec.compressedSize + (descriptor ? 16 : 0));
      // Reserving header, name and extra together keeps all three on one volume, so the name and
      // extra writes with needed 0 cannot be cut.
      writeSplit(reinterpret_cast<const char*>(lh.raw), kLocalSize, kLocalSize + name.size() + lh.extraLength());
      rec.disk = static_cast<uint16_t>(m_diskNumber);
      // Valid because the header is never cut: it starts kLocalSize bytes before the current end
      // of its volume.
      rec.position = m_writtenOnDisk - kLocalSize;
      writeSplit(name.constData(), name.size(), 0);
      rwSplitData(work.data(), lh.extraLength(), 11018);
      // The central directory's size also where the local header leaves it to a descriptor.
      rwSplitData(work.data(), rec.compressedSize, 11021);
      if (descriptor) {
        // The descriptor is looked up with the entry's CRC and size; an empty result means none
        // was found. It may be cut across volumes.
        const QByteArray d = readDataDescriptor(m_inFile, h.crc(), h.compressedSize());
        if (d.isEmpty()) throw UtlZipFileError(11020);
        writeSplit(d.constData(), d.size(), 0);
      }
    }
    sendMessage(0, loadZipStr(10105, QStringLiteral("Copying: ")) + QStringLiteral("Central directory"));
    EndRecord end = dir->end.record;
    sendProgress(ZipAction::New, QStringLiteral("Central directory"), end.cdSize + kEndSize + end.commentLength);
    int cdDisk = -1;
    int64_t cdOffset = 0;
    int onLastDisk = 0;
    // Each central header stays whole on one volume. The first one's volume and offset locate the
    // directory, and sourceDisk now records where each header landed.
    for (int i = 0; i < total; ++i) {
      CentralHeader h = dir->entries[i];
      h.setDiskStart(m_spanMem[i].disk);
      h.setLocalOffset(static_cast<uint32_t>(m_spanMem[i].position));
      const QByteArray bytes = h.serialize();
      writeSplit(bytes.constData(), bytes.size(), bytes.size());
      if (cdDisk < 0) {
        cdDisk = m_diskNumber;
        cdOffset = m_writtenOnDisk - bytes.size();
      }
      m_spanMem[i].seen = true;
      m_spanMem[i].sourceDisk = m_diskNumber;
    }
    const int64_t need = kEndSize + end.commentLength;
    // When the end record and comment do not fit, a write of zero bytes with this need moves on to
    // a fresh volume.
    if (!m_outFile.isOpen()) startVolume();
    if (static_cast<uint64_t>(need) > m_diskFree) writeSplit(nullptr, 0, need);
    // Counts the central headers that landed on the final volume.
    for (const SpanRecord& r : m_spanMem) onLastDisk += r.sourceDisk == m_diskNumber ? 1 : 0;
    // With no entries, the directory is empty and sits where the end record begins.
    if (cdDisk < 0) {
      cdDisk = m_diskNumber;
      cdOffset = m_writtenOnDisk;
    }
    end.thisDisk = static_cast<uint16_t>(m_diskNumber);
    end.cdDisk = static_cast<uint16_t>(cdDisk);
    end.cdOffset = static_cast<uint32_t>(cdOffset);
    end.entriesOnDisk = static_cast<uint16_t>(onLastDisk);
    const QByteArray tail = end.raw() + end.comment;
    writeSplit(tail.constData(), tail.size(), tail.size());
    m_copyingData = false;
    finishVolume();
    // The last volume takes the archive's own name.
    const QString last = m_writtenVolumes.last();
    QFile::remove(m_spanName);
    if (!QFile::rename(last, m_spanName)) throw UtlZipFileError(11010);
    m_writtenVolumes.last() = m_spanName;
    m_lastWritten = m_spanName;
    m_lastDisk = static_cast<uint16_t>(m_diskNumber);
  } catch (...) {
    result = spanFailure();
  }
  sendProgress(ZipAction::End, {}, 0);
  m_spanMem.clear();
  // Closed before the cleanup below may delete it.
  if (m_outFile.isOpen()) {
    m_outFile.setDosDateTime(m_archiveDateTime);
    m_outFile.close();
  }
  m_inFile.close();
  m_copyingData = false;
  if (result != 0) {
    // An incomplete set is of no use: what this run wrote goes again.
    for (const QString& v : m_writtenVolumes) QFile::remove(v);
    m_writtenVolumes.clear();
    m_lastWritten.clear();
  } else {
    // Volumes of an earlier, longer set under the same name would be taken for part of this one.
    QStringList stale;
    const QFileInfo span(m_spanName);
    const QString base = span.completeBaseName() + QStringLiteral(".z");
    for (const QString& f : QDir(span.absolutePath()).entryList({base + QStringLiteral("*")}, QDir::Files)) {
      bool number = false;
      const int n = f.mid(base.size()).toInt(&number);
      if (number && n > m_lastDisk) stale << span.absolutePath() + QLatin1Char('/') + f;
    }
    if (!stale.isEmpty()) {
      const QString text =
          QStringLiteral("Im Ordner liegen noch %1 Teile eines früheren Archivs gleichen Namens (%2 …).")
              .arg(stale.size())
              .arg(QFileInfo(stale.first()).fileName());
      // When running unattended or on No, the files stay and only the text is reported.
      if (!m_unattended &&
          askUser(text + QStringLiteral("\nSollen sie gelöscht werden?"), MsgButtons::YesNo, MsgAnswer::Yes)) {
        for (const QString& s : stale) QFile::remove(s);
      } else {
        sendMessage(0, text);
      }
    }
  }
  m_zipBusy = false;
  return result;
}

}  // namespace vz
