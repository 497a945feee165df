/*
 * Extracts or tests the entries of a zip archive by reading its central directory and each entry's
 * data directly, with zlib for deflate and ZipCrypt for the traditional encryption. unzDllExec
 * opens the archive, reads and name-checks the directory, resolves the target folder, picks the
 * entries that match the masks and hits no duplicate target, checks free space, then runs
 * extractOne on each. extractOne applies the name, test, folder and date rules, then streams the
 * entry through readEntryData into a mkostemp file that is renamed over the target. UnzipJob
 * carries the shared state: the failure count, the cancel flag and strict header checking, which
 * verifyArchive turns on.
 */
#include "platform/zipengine/unzdll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QSet>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/zipengine/entryname.h"
#include "platform/zipengine/zipcrypt.h"
#include "platform/zipengine/zipformat.h"

namespace vz::zipengine {

uint32_t getUnzDllVersion() { return kUnzipEngineVersion; }

// Backslashes become slashes in both the name and the mask, so either separator compares alike.
// Each mask becomes an anchored, case-insensitive regex: "*" turns into ".*", "?" into "." and
// every other character is escaped. Example: "*.ini" matches "Data/X.INI", since "*" also spans
// slashes. An empty mask list matches nothing.
bool matchesSpec(const QString& name, const QStringList& specs) {
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  for (QString s : specs) {
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s == QLatin1String("*.*") || s == QLatin1String("*")) return true;
    QString pattern;
    for (QChar c : s) {
      if (c == QLatin1Char('*'))
        pattern += QStringLiteral(".*");
      else if (c == QLatin1Char('?'))
        pattern += QLatin1Char('.');
      else
        pattern += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    if (re.match(n).hasMatch()) return true;
  }
  return false;
}

namespace {

// Size of the read buffer and of the inflate output buffer: 256 KiB.
constexpr int64_t kChunk = 256 * 1024;

// Outcome of one pass over an entry's data; resultText turns it into the German words used in
// messages, and Ok gives empty text.
enum class DataResult {
  Ok,
  ReadError,
  BadData,
  CrcError,
  SizeError,
  NeedPassword,
  WrongPassword,
  Unsupported,
  WriteError,
  Cancelled
};

QString resultText(DataResult r) {
  switch (r) {
    case DataResult::Ok:
      return {};
    case DataResult::ReadError:
      return QStringLiteral("Lesefehler im Archiv");
    case DataResult::BadData:
      return QStringLiteral("beschädigte Daten");
    case DataResult::CrcError:
      return QStringLiteral("Prüfsumme falsch");
    case DataResult::SizeError:
      return QStringLiteral("Größe stimmt nicht");
    case DataResult::NeedPassword:
      return QStringLiteral("verschlüsselt, kein Kennwort angegeben");
    case DataResult::WrongPassword:
      return QStringLiteral("falsches Kennwort");
    case DataResult::Unsupported:
      return QStringLiteral("Packverfahren nicht unterstützt");
    case DataResult::WriteError:
      return QStringLiteral("Schreibfehler");
    case DataResult::Cancelled:
      return QStringLiteral("abgebrochen");
  }
  return {};
}

// State of one run. `p` is a reference, so the params must outlive the job. `cancelled` is set
// when the callback asks to stop or an entry lies about its size, and it ends the loop in
// unzDllExec.
struct UnzipJob {
  const UnzipParams& p;
  BinFile in;
  Directory dir;
  int failures = 0;
  bool cancelled = false;
  bool strict = false;  // the local header must repeat what the directory says

  // Returns the callback's answer; callers treat true as a request to cancel.
  bool report(int action, int code, int64_t number, const QString& text) {
    return sendCallback(p.callback, p.callerTag, action, code, number, text);
  }
  // Every error counts as a failure; the default code marks a single entry, and kMsgArchiveError
  // is passed for faults of the whole archive.
  void error(const QString& text, int code = kMsgEntryError) {
    ++failures;
    report(CallbackRecord::Message, code, 0, text);
  }
};

// Reads, decrypts, inflates and checks one entry's data; writes it to `out` when given.
DataResult readEntryData(UnzipJob& job, const CentralHeader& h, BinFile* out) {
  BinFile& in = job.in;
  // The directory's offset plus the shift found while reading the directory gives the local
  // header, e.g. offset 100 with shift 5000 seeks to 5100. The header and, further down, the data
  // must end before the central directory starts, or the entry counts as damaged.
  const int64_t local = static_cast<int64_t>(h.localOffset()) + job.dir.shift;
  LocalHeader lh;
  if (local < 0 || local + kLocalSize > job.dir.cdStart) return DataResult::BadData;
  if (in.seek(local) < 0 || !in.readExact(lh.raw, kLocalSize)) return DataResult::ReadError;
  if (le32(lh.raw) != kLocalSig) return DataResult::BadData;
  if (job.strict) {
    // A copy takes the directory's values: they must agree with the local header (whose sizes
    // may be left to a data descriptor).
    if (le16(lh.raw + 8) != h.method() || ((lh.flags() ^ h.flags()) & 1)) return DataResult::BadData;
    // Offsets 14, 18 and 22 of a local header hold the CRC and the compressed and uncompressed
    // sizes.
    if (!(lh.flags() & 8) && (le32(lh.raw + 14) != h.crc() || lh.compressedSize() != h.compressedSize() ||
                              le32(lh.raw + 22) != h.uncompressedSize()))
      return DataResult::BadData;
  }
  // Data start after the local header's own name and extra field, whose lengths may differ from
  // the directory's.
  const int64_t dataStart = local + kLocalSize + lh.nameLength() + lh.extraLength();
  int64_t csize = h.compressedSize();
  const int64_t usize = h.uncompressedSize();
  if (dataStart + csize > job.dir.cdStart) return DataResult::BadData;
  const int method = h.method();
  // Only stored (0) and deflated (8) data are handled.
  if (method != 0 && method != 8) return DataResult::Unsupported;
  if (in.seek(dataStart) < 0) return DataResult::ReadError;

  std::optional<ZipCrypt> crypt;
  // The 12-byte encryption header precedes the data and is counted in the compressed size, hence
  // the 12 taken off. Its last byte must equal the high byte of the DOS time when a data
  // descriptor is used, else the high byte of the CRC. Since only one byte is compared, a wrong
  // password can pass this check and then fail as damaged data or a bad CRC.
  if (h.encrypted()) {
    if (job.p.password.isEmpty()) return DataResult::NeedPassword;
    if (csize < 12) return DataResult::BadData;
    char head[12];
    if (!in.readExact(head, 12)) return DataResult::ReadError;
    crypt.emplace(job.p.password);
    const uint8_t check =
        (h.flags() & 8) ? static_cast<uint8_t>(h.dosTime() >> 8) : static_cast<uint8_t>(h.crc() >> 24);
    if (!crypt->checkHeader(head, check)) return DataResult::WrongPassword;
    csize -= 12;
  }
  // Stored data, once the encryption header is left out, must be exactly as long as declared.
  if (method == 0 && csize != usize) return DataResult::SizeError;

  // At least one byte, so that an empty entry still gets a usable buffer; at most kChunk. Example:
  // csize 10 gives 10 bytes, 1 MiB gives 256 KiB. Stored data need no output buffer.
  QByteArray inBuf(static_cast<int>(std::min<int64_t>(std::max<int64_t>(csize, 1), kChunk)), '\0');
  QByteArray outBuf(method == 8 ? static_cast<int>(kChunk) : 0, '\0');
  uLong crc = crc32(0L, Z_NULL, 0);
  int64_t produced = 0;
  z_stream zs = {};
  bool zsOpen = false;
  if (method == 8) {
    // -MAX_WBITS selects raw deflate without a zlib header, as zip stores it.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return DataResult::BadData;
    zsOpen = true;
  }
  // Every return after inflateInit2 goes through finish, so the inflate state is always freed.
  auto finish = [&](DataResult r) {
    if (zsOpen) inflateEnd(&zs);
    return r;
  };
  // Counts plaintext bytes and fails as soon as they exceed the declared size, so an entry never
  // writes more than it declares. The CRC covers the output, and output is written only when `out`
  // is given (the test passes nullptr).
  auto put = [&](const char* data, int64_t n) {
    produced += n;
    if (produced > usize) return DataResult::SizeError;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
    if (out && !out->write(data, n)) return DataResult::WriteError;
    return DataResult::Ok;
  };

  int64_t left = csize;
  bool streamEnd = method == 0;
  // Reads the compressed bytes chunk by chunk; the decryption is a stream cipher, so it runs per
  // chunk in order.
  while (left > 0) {
    const int64_t chunk = std::min<int64_t>(left, inBuf.size());
    if (!in.readExact(inBuf.data(), chunk)) return finish(DataResult::ReadError);
    left -= chunk;
    if (crypt) crypt->decrypt(inBuf.data(), chunk);
    if (method == 0) {
      if (auto r = put(inBuf.constData(), chunk); r != DataResult::Ok) return finish(r);
    } else {
      zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
      zs.avail_in = static_cast<uInt>(chunk);
      // Drains output until this chunk is used up or the stream ends; input after the end of the
      // stream is left unused.
      while (zs.avail_in > 0 && !streamEnd) {
        zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
        zs.avail_out = static_cast<uInt>(outBuf.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) return finish(DataResult::BadData);
        const int64_t n = outBuf.size() - zs.avail_out;
        if (auto r = put(outBuf.constData(), n); r != DataResult::Ok) return finish(r);
        if (rc == Z_STREAM_END) streamEnd = true;
        // No output while input remains means a stuck or broken stream; without this check the
        // loop could run forever.
        if (rc == Z_OK && n == 0 && zs.avail_in > 0) return finish(DataResult::BadData);
      }
    }
    // Progress counts compressed bytes read, and the callback may cancel after any chunk.
    if (job.report(CallbackRecord::Progress, 0, chunk, {})) return finish(DataResult::Cancelled);
  }
  // A deflate stream may still hold output after the last input byte.
  while (method == 8 && !streamEnd) {
    zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
    zs.avail_in = 0;
    zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
    zs.avail_out = static_cast<uInt>(outBuf.size());
    const int rc = inflate(&zs, Z_SYNC_FLUSH);
    const int64_t n = outBuf.size() - zs.avail_out;
    if (n > 0)
      if (auto r = put(outBuf.constData(), n); r != DataResult::Ok) return finish(r);
    if (rc == Z_STREAM_END) break;
    // Neither output nor end of stream means the deflate data stop short.
    if (n == 0) return finish(DataResult::BadData);
  }
  // Only frees the inflate state; the verdict comes from the size and CRC checks after the whole
  // stream.
  finish(DataResult::Ok);
  if (produced != usize) return DataResult::SizeError;
  if (crc != h.crc()) return DataResult::CrcError;
  return DataResult::Ok;
}

mode_t currentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// Creates the folders of `rel` (a relative path with "/") below `root`; every existing part must
// be a real folder, never a link, so that nothing can lead out of the target.
bool makeParents(const QString& root, const QStringList& parts, int count) {
  // `count` lets the caller leave out the last part, the file name. lstat does not follow links,
  // so an existing link in the path is refused. A mkdir racing with another creator is accepted
  // through EEXIST.
  QString path = root;
  for (int i = 0; i < count; ++i) {
    if (parts[i].isEmpty() || parts[i] == QLatin1String(".")) continue;
    path += QLatin1Char('/') + parts[i];
    const QByteArray p = path.toLocal8Bit();
    struct stat st;
    if (::lstat(p.constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
    } else if (::mkdir(p.constData(), 0777) != 0 && errno != EEXIST) {
      return false;
    }
  }
  return true;
}

// The path parts of an entry's file below the target ("." and empty parts dropped; only the
// file name when folders are not kept).
QStringList targetParts(const CentralHeader& h, bool directories) {
  // Example: "./d//x\\y" gives ["d","x","y"], and without folders only ["y"]; directory entries
  // always keep their full path.
  QString rel = storedText(h.name, h.madeByHost(), h.flags());
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QStringList parts;
  for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part != QLatin1String(".")) parts << part;
  if (!directories && !h.isDirectory() && !parts.isEmpty()) parts = QStringList{parts.last()};
  return parts;
}

// True when the entry was extracted (or tested good).
bool extractOne(UnzipJob& job, const CentralHeader& h, const QString& root) {
  // The order is: announce the file (which may cancel), check its name, then test, folder, target
  // and date rules, and only then write.
  const UnzipParams& p = job.p;
  const QString shown = storedText(h.name, h.madeByHost(), h.flags());
  if (job.report(CallbackRecord::NewFile, 0, h.uncompressedSize(), shown)) {
    job.cancelled = true;
    return false;
  }
  const NameVerdict v = checkEntryName(h.name, h.madeByHost(), h.externalAttributes());
  if (v != NameVerdict::Ok) {
    job.error(QStringLiteral("Eintrag abgelehnt (%1): %2").arg(verdictText(v), shown));
    return false;
  }
  if (p.test) {
    // In test mode a folder entry is neither read nor counted.
    if (h.isDirectory()) return false;
    const DataResult r = readEntryData(job, h, nullptr);
    if (r == DataResult::Cancelled) job.cancelled = true;
    if (r != DataResult::Ok) job.error(QStringLiteral("%1: %2").arg(shown, resultText(r)));
    return r == DataResult::Ok;
  }
  QStringList parts = targetParts(h, true);
  // A folder entry only creates folders, and only when folders are kept; it never counts as
  // extracted.
  if (h.isDirectory()) {
    if (p.directories && !makeParents(root, parts, static_cast<int>(parts.size())))
      job.error(QStringLiteral("Ordner nicht angelegt: %1").arg(shown));
    return false;
  }
  if (parts.isEmpty()) {
    job.error(QStringLiteral("Eintrag abgelehnt (%1): %2").arg(verdictText(NameVerdict::Empty), shown));
    return false;
  }
  if (!p.directories) parts = QStringList{parts.last()};
  if (!makeParents(root, parts, static_cast<int>(parts.size()) - 1)) {
    job.error(QStringLiteral("Ordner nicht angelegt: %1").arg(shown));
    return false;
  }
  const QString target = root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
  const QByteArray target8 = target.toLocal8Bit();
  struct stat st;
  const bool exists = ::lstat(target8.constData(), &st) == 0;
  // An existing folder, link or other non-regular file at the target is refused, not replaced.
  if (exists && !S_ISREG(st.st_mode)) {
    job.error(QStringLiteral("Ziel ist keine gewöhnliche Datei: %1").arg(shown));
    return false;
  }
  // A negative stamp means the DOS date did not convert; the date rules are then skipped and no
  // time is set on the file.
  const int64_t stamp = dosToUnixTime(h.dosDateTime());
  if (p.freshen && !exists) return false;
  // Update and freshen skip a file that is already as new or newer, e.g. stamp 1000 against an
  // mtime of 1200.
  if ((p.update || p.freshen) && exists && stamp >= 0 && st.st_mtime >= stamp) return false;
  // Without overwrite, update or freshen, an existing file is only noted (kMsgNote, no failure)
  // and left as it is.
  if (exists && !p.overwrite && !p.update && !p.freshen) {
    job.report(CallbackRecord::Message, kMsgNote, 0,
               QStringLiteral("Datei besteht schon, übersprungen: %1").arg(shown));
    return false;
  }

  // The temporary file lies in the target's own folder, so the rename stays on one file system;
  // mkostemp fills in the XXXXXX.
  QByteArray tmpl =
      (target.left(target.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".vzunz-XXXXXX")).toLocal8Bit();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    job.error(QStringLiteral("%1: %2").arg(shown, resultText(DataResult::WriteError)));
    return false;
  }
  BinFile out;
  out.adopt(fd, QString::fromLocal8Bit(tmpl));
  DataResult r = readEntryData(job, h, &out);
  if (r == DataResult::Ok) {
    // The default is 0666 under the umask. Entries made on Unix (host 3) with attribute bits in
    // the upper 16 bits use their permission bits instead, e.g. 0x81ED0000 gives 0100755 & 0777 =
    // 0755.
    mode_t mode = 0666 & ~currentUmask();
    if (h.madeByHost() == 3 && (h.externalAttributes() >> 16) != 0) mode = (h.externalAttributes() >> 16) & 0777;
    ::fchmod(out.fd(), mode);
    if (stamp >= 0) out.setDosDateTime(h.dosDateTime());
    // Closing first lets a failed close count as a write error; rename then replaces the old
    // target in one step.
    if (!out.close() || ::rename(tmpl.constData(), target8.constData()) != 0) r = DataResult::WriteError;
  }
  // On every failure the temporary file is removed, and an existing target keeps its old content.
  if (r != DataResult::Ok) {
    out.close();
    ::unlink(tmpl.constData());
    if (r == DataResult::Cancelled) job.cancelled = true;
    job.error(QStringLiteral("%1: %2").arg(shown, resultText(r)));
    if (r == DataResult::SizeError) {
      // The archive lied about a size: nothing more of it is written.
      job.error(QStringLiteral("Auspacken abgebrochen, das Archiv ist beschädigt: %1").arg(p.archiveName),
                kMsgArchiveError);
      job.cancelled = true;
    }
    return false;
  }
  return true;
}

}  // namespace

// The result lambda stores the failure count on every return path.
uint32_t unzDllExec(const UnzipParams& params, int* failures) {
  UnzipJob job{params, {}, {}, 0, false};
  uint32_t done = 0;
  auto result = [&](uint32_t n) {
    if (failures) *failures = job.failures;
    return n;
  };
  if (!job.in.openRead(params.archiveName)) {
    job.error(QStringLiteral("Archiv nicht lesbar: %1").arg(params.archiveName), kMsgArchiveError);
    return result(0);
  }
  QString why;
  auto dir = readDirectory(job.in, &why);
  if (!dir) {
    job.error(QStringLiteral("Archiv beschädigt (%1): %2").arg(why, params.archiveName), kMsgArchiveError);
    return result(0);
  }
  job.dir = std::move(*dir);
  if (const QString fault = checkEntryNames(job.in, job.dir); !fault.isEmpty()) {
    job.error(QStringLiteral("Archiv abgelehnt (%1): %2").arg(fault, params.archiveName), kMsgArchiveError);
    return result(0);
  }

  QString root;
  if (!params.test) {
    // realpath resolves links in the target path once; "/" becomes an empty root, so joined paths
    // do not start with "//".
    char* real = ::realpath(params.targetDir.toLocal8Bit().constData(), nullptr);
    struct stat st;
    if (params.targetDir.isEmpty() || !real || ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::free(real);
      job.error(QStringLiteral("Zielordner fehlt: %1").arg(params.targetDir), kMsgArchiveError);
      return result(0);
    }
    root = QString::fromLocal8Bit(real);
    std::free(real);
    if (root.endsWith(QLatin1Char('/')) && root.size() > 1) root.chop(1);
    if (root == QLatin1String("/")) root.clear();
  }

  // The selection pass sums the declared sizes for the space check and for the progress totals.
  std::vector<const CentralHeader*> chosen;
  int64_t total = 0;
  QSet<QString> targets;
  for (const CentralHeader& h : job.dir.entries) {
    const QString shown = storedText(h.name, h.madeByHost(), h.flags());
    if (!matchesSpec(shown, params.fileSpecs)) continue;
    // Two entries that name one file ("d/x", "d\\x", "./d//x") would write over each other: the
    // first is taken, the others are reported and not counted.
    if (!params.test && !h.isDirectory()) {
      // Duplicates are compared on the normalized target path, and the comparison is
      // case-sensitive.
      const QString target = targetParts(h, params.directories).join(QLatin1Char('/'));
      if (!target.isEmpty() && targets.contains(target)) {
        job.error(QStringLiteral("Eintrag doppelt im Archiv, nicht ausgepackt: %1").arg(shown));
        continue;
      }
      targets.insert(target);
    }
    chosen.push_back(&h);
    total += h.uncompressedSize();
  }
  if (!params.test) {
    // What the archive declares must fit the target; no entry may write more than it declares.
    struct statvfs fs;
    const QByteArray where = (root.isEmpty() ? QStringLiteral("/") : root).toLocal8Bit();
    // Free space is f_bavail × f_frsize, e.g. 1000 blocks of 4096 bytes give 4,096,000; if statvfs
    // fails, the check is skipped.
    if (::statvfs(where.constData(), &fs) == 0) {
      const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
      if (static_cast<uint64_t>(total) > free) {
        job.error(QStringLiteral("Nicht genug Platz in %1: das Archiv braucht %2 Bytes, frei sind %3 Bytes.")
                      .arg(params.targetDir)
                      .arg(total)
                      .arg(free),
                  kMsgArchiveError);
        job.report(CallbackRecord::EndOfBatch, 0, 0, {});
        return result(0);
      }
    }
  }
  // The totals go out before the first file, so the callback can scale its progress.
  job.report(CallbackRecord::TotalFiles, 0, static_cast<int64_t>(chosen.size()), {});
  job.report(CallbackRecord::TotalSize, 0, total, {});
  for (const CentralHeader* h : chosen) {
    if (extractOne(job, *h, root)) ++done;
    // Only a cancel stops the loop; other failures go on with the next entry.
    if (job.cancelled) break;
  }
  job.report(CallbackRecord::EndOfBatch, 0, 0, {});
  return result(done);
}

// Runs in test mode with strict header checks. The password stays empty, so an encrypted entry
// stops at NeedPassword after its headers are compared, and a name fault is returned as it stands,
// without the archive name.
QString verifyArchive(const QString& archive) {
  UnzipParams params;
  params.archiveName = archive;
  params.test = true;
  UnzipJob job{params, {}, {}, 0, false};
  job.strict = true;
  if (!job.in.openRead(archive)) return QStringLiteral("Archiv nicht lesbar: %1").arg(archive);
  QString why;
  auto dir = readDirectory(job.in, &why);
  if (!dir) return QStringLiteral("Archiv beschädigt (%1): %2").arg(why, archive);
  job.dir = std::move(*dir);
  if (const QString fault = checkEntryNames(job.in, job.dir); !fault.isEmpty()) return fault;
  for (const CentralHeader& h : job.dir.entries) {
    const DataResult r = readEntryData(job, h, nullptr);
    // Without its password only the headers of an encrypted entry can be compared.
    if (r == DataResult::Ok || r == DataResult::NeedPassword || r == DataResult::WrongPassword) continue;
    return QStringLiteral("%1: %2").arg(storedText(h.name, h.madeByHost(), h.flags()), resultText(r));
  }
  return {};
}

}  // namespace vz::zipengine
