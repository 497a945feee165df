/*
 * Adds files to a zip archive or deletes its entries through libzip, working only on temporary
 * files in the archive's folder. run copies an existing archive's entry data and directory into a
 * work file without any leading prefix, then applies the deletions or the items from collect. When
 * entries need encryption or the prefix must go back on, it passes the result through
 * encryptEntries and writeArchiveBody. The finished file is reread and checked before it is
 * renamed over the target, and a Cleanup object deletes every temporary file still listed when run
 * returns.
 */
#include "platform/zipengine/zipdll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <set>

#include "platform/base/filesync.h"
#include "platform/zipengine/entryname.h"
#include "platform/zipengine/folderzip.h"
#include "platform/zipengine/unzdll.h"
#include "platform/zipengine/zipcrypt.h"
#include "platform/zipengine/zipformat.h"

namespace vz::zipengine {

uint32_t getZipDllVersion() { return kZipEngineVersion; }

namespace {

// Holds the request and a failure count; error counts and reports a Message, and report returns
// the callback's answer, true meaning cancel.
struct ZipJob {
  const ZipParams& p;
  int failures = 0;
  bool report(int action, int code, int64_t number, const QString& text) {
    return sendCallback(p.callback, p.callerTag, action, code, number, text);
  }
  void error(const QString& text) {
    ++failures;
    report(CallbackRecord::Message, kMsgEntryError, 0, text);
  }
};

// A new temporary file (mode 0600) in `dir`; empty on failure.
QString makeTemp(const QString& dir, BinFile& file) {
  // mkostemp fills in the X characters inside tmpl itself, so afterwards tmpl holds the created
  // file's name; BinFile takes over the descriptor.
  QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.vzzip-XXXXXX"));
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return {};
  file.adopt(fd, QFile::decodeName(tmpl));
  return file.path();
}

// Writes the zip data of `dir` (read from `in`) to `out` without the `prefix` bytes in front
// of it, with offsets counted from the start of `out` plus `offsetBase`.
bool writeArchiveBody(BinFile& in, const Directory& dir, int64_t prefix, BinFile& out, int64_t offsetBase) {
  // Copies the bytes from `prefix` up to the directory, then rewrites the directory so each offset
  // is the file position minus `prefix` plus `offsetBase`. Example: an entry recorded at 0 behind
  // a 100-byte prefix has shift 100; prefix 100 and base 0 write it at 0, and a later call with
  // prefix 0 and base 100 puts it back at 100.
  if (in.seek(prefix) < 0) return false;
  if (!copyBytes(in, out, dir.cdStart - prefix)) return false;
  return writeShiftedDirectory(dir, out, dir.shift - prefix + offsetBase);
}

// Where the zip data begins: the first local header, or the directory of an empty archive.
int64_t dataStart(const Directory& dir) {
  int64_t start = dir.cdStart;
  for (const CentralHeader& h : dir.entries) start = std::min<int64_t>(start, h.localOffset() + dir.shift);
  return std::max<int64_t>(start, 0);
}

// Encrypts the named entries of the archive `inPath` into `outPath` (traditional encryption).
bool encryptEntries(const QString& inPath, BinFile& out, const std::set<QByteArray>& names, const QByteArray& pw) {
  // Entries are copied one after another in directory order, so gaps between them are not carried
  // over, and the new directory gets shift 0 with offsets that are positions in `out`.
  BinFile in;
  if (!in.openRead(inPath)) return false;
  auto dir = readDirectory(in, nullptr);
  if (!dir) return false;
  std::vector<CentralHeader> central;
  for (CentralHeader h : dir->entries) {
    const int64_t local = h.localOffset() + dir->shift;
    LocalHeader lh;
    if (in.seek(local) < 0 || !in.readExact(lh.raw, kLocalSize) || le32(lh.raw) != kLocalSig) return false;
    QByteArray rest(lh.nameLength() + lh.extraLength(), '\0');
    if (!in.readExact(rest.data(), rest.size())) return false;
    QByteArray data(h.compressedSize(), '\0');
    if (!in.readExact(data.data(), data.size())) return false;
    QByteArray descriptor;
    if (h.flags() & 8) descriptor = readDataDescriptor(in, h.crc(), h.compressedSize());
    const bool encrypt = names.count(h.name) && !h.encrypted() && !(h.flags() & 8);
    if (encrypt) {
      ZipCrypt crypt(pw);
      QByteArray head(12, '\0');
      // Eleven random bytes and the CRC's high byte form the header that checkHeader tests; one
      // ZipCrypt encrypts header and data, so the data starts with the keys the header left.
      for (int i = 0; i < 11; ++i) head[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
      head[11] = static_cast<char>(h.crc() >> 24);
      crypt.encrypt(head.data(), 12);
      crypt.encrypt(data.data(), data.size());
      data.prepend(head);
      // Bit 0 marks the entry encrypted in both headers, and both compressed sizes grow by the 12
      // header bytes.
      put16(lh.raw + 6, lh.flags() | 1);
      put32(lh.raw + 18, static_cast<uint32_t>(data.size()));
      put16(h.raw + 8, h.flags() | 1);
      put32(h.raw + 20, static_cast<uint32_t>(data.size()));
    }
    h.setLocalOffset(static_cast<uint32_t>(out.pos()));
    if (!out.write(lh.raw, kLocalSize) || !out.write(rest) || !out.write(data) || !out.write(descriptor)) return false;
    central.push_back(std::move(h));
  }
  Directory written = *dir;
  written.entries = std::move(central);
  written.shift = 0;
  const int64_t cdStart = out.pos();
  int64_t cdSize = 0;
  for (const CentralHeader& h : written.entries) cdSize += h.serialize().size();
  written.end.record.cdOffset = static_cast<uint32_t>(cdStart);
  written.end.record.cdSize = static_cast<uint32_t>(cdSize);
  return writeShiftedDirectory(written, out, 0);
}

struct Item {
  QString path;
  QByteArray name;
  bool dir = false;
};

// Stored name of a path as given: no leading "/", no "." or ".." parts.
QString storedName(const QString& given) {
  // cleanPath resolves what it can; the ".." parts it keeps are dropped, so "../docs/./a.txt" is
  // stored as "docs/a.txt".
  QStringList parts;
  for (const QString& part : QDir::cleanPath(given).split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part != QLatin1String(".") && part != QLatin1String("..")) parts << part;
  return parts.join(QLatin1Char('/'));
}

// Turns file specs into items, resolving relative specs against baseDir or the working folder; a
// missing file or a pattern without matches goes to job.error and is skipped.
std::vector<Item> collect(ZipJob& job) {
  const ZipParams& p = job.p;
  const QString base = p.baseDir.isEmpty() ? QDir::currentPath() : p.baseDir;
  std::vector<Item> items;
  auto addPath = [&](const QString& abs, const QString& given) {
    const QFileInfo fi(abs);
    QString name = storedName(given);
    if (p.noDirNames) name = fi.fileName();
    if (name.isEmpty()) return;
    if (fi.isDir()) {
      // A folder gets its own entry unless separate folder entries are off while recursing, and
      // never under noDirNames; without recurse nothing below it is added.
      if (!p.noSeparateDirs || !p.recurse) {
        if (!p.noDirNames) items.push_back({abs, QFile::encodeName(name + QLatin1Char('/')), true});
      }
      if (!p.recurse) return;
      QDirIterator it(abs, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString f = it.next();
        const QFileInfo ff(f);
        if (ff.isSymLink() || (!ff.isFile() && !ff.isDir())) continue;
        if (ff.isHidden() && !p.system) continue;
        const QString rel = QDir(abs).relativeFilePath(f);
        // Below a folder the name is its stored name plus the relative path: folder "docs" and
        // "a/b.txt" give "docs/a/b.txt".
        QString n = p.noDirNames ? ff.fileName() : name + QLatin1Char('/') + rel;
        if (ff.isDir()) {
          if (!p.noDirNames && !p.noSeparateDirs) items.push_back({f, QFile::encodeName(n + QLatin1Char('/')), true});
          continue;
        }
        items.push_back({f, QFile::encodeName(n), false});
      }
      return;
    }
    if (fi.isFile()) items.push_back({abs, QFile::encodeName(name), false});
  };
  for (const QString& spec : p.fileSpecs) {
    const QString abs = QDir::isAbsolutePath(spec) ? spec : base + QLatin1Char('/') + spec;
    const QFileInfo fi(abs);
    if (fi.fileName().contains(QLatin1Char('*')) || fi.fileName().contains(QLatin1Char('?'))) {
      const QDir d = fi.dir();
      const QString prefix = spec.left(spec.size() - fi.fileName().size());
      const QStringList found = d.entryList({fi.fileName()}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
      if (found.isEmpty()) job.error(QStringLiteral("Nichts gefunden: %1").arg(spec));
      for (const QString& f : found) addPath(d.filePath(f), prefix + f);
    } else if (fi.exists()) {
      addPath(abs, spec);
    } else {
      job.error(QStringLiteral("Datei nicht gefunden: %1").arg(spec));
    }
  }
  return items;
}

uint32_t run(ZipJob& job) {
  const ZipParams& p = job.p;
  const QFileInfo target(p.archiveName);
  const QString folder = target.absolutePath();
  const bool exists = target.exists() && target.size() > 0;
  QStringList temps;
  // Runs on every return, deleting each listed temporary file; the renamed result is taken off the
  // list after the rename.
  struct Cleanup {
    QStringList& list;
    ~Cleanup() {
      for (const QString& t : list) QFile::remove(t);
    }
  } cleanup{temps};

  // The archive is changed in a private copy without any program in front of it (libzip drops
  // such a prefix on rewrite); the prefix goes back on at the end.
  QByteArray prefix;
  QStringList shownNames;
  BinFile work;
  const QString workPath = makeTemp(folder, work);
  if (workPath.isEmpty()) {
    job.error(QStringLiteral("Temporäre Datei nicht angelegt in %1").arg(folder));
    return 0;
  }
  temps << workPath;
  // Existing archives keep their permission bits when fstat succeeds; new ones get 0666 less the
  // umask, which is read by setting it and restoring it at once.
  mode_t mode = 0666;
  if (exists) {
    // Entries are copied with the directory's values: a directory that disagrees with its data
    // would pass its fault on to the new archive.
    if (const QString fault = verifyArchive(p.archiveName); !fault.isEmpty()) {
      job.error(QStringLiteral("Archiv beschädigt, nicht geändert: %1").arg(fault));
      return 0;
    }
    BinFile in;
    QString why;
    std::optional<Directory> dir;
    if (in.openRead(p.archiveName)) dir = readDirectory(in, &why);
    if (!dir) {
      job.error(QStringLiteral("Archiv beschädigt (%1): %2").arg(why, p.archiveName));
      return 0;
    }
    // Entries are picked by the name every other operation shows (libzip would take a Unicode
    // Path field's; checkEntryNames has made sure they agree).
    for (const CentralHeader& h : dir->entries) shownNames << storedText(h.name, h.madeByHost(), h.flags());
    // Everything before the first entry is kept in memory as the prefix, and the work file
    // receives only the zip data, rebased to start at 0.
    const int64_t start = dataStart(*dir);
    prefix.resize(start);
    if (in.seek(0) < 0 || !in.readExact(prefix.data(), start) || !writeArchiveBody(in, *dir, start, work, 0)) {
      job.error(QStringLiteral("Lese- oder Schreibfehler: %1").arg(p.archiveName));
      return 0;
    }
    struct stat st;
    if (::fstat(in.fd(), &st) == 0) mode = st.st_mode & 0777;
  } else {
    const mode_t m = ::umask(0);
    ::umask(m);
    mode = 0666 & ~m;
  }
  if (!work.close()) return 0;

  int zerr = 0;
  zip_t* za = zip_open(QFile::encodeName(workPath).constData(), exists ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!za) {
    job.error(QStringLiteral("Archiv nicht zu öffnen: %1").arg(p.archiveName));
    return 0;
  }
  uint32_t done = 0;
  std::set<QByteArray> toEncrypt;
  QStringList moved;
  if (p.deleteFlag) {
    const zip_int64_t n = zip_get_num_entries(za, 0);
    // Deletion goes by index, so libzip's count must equal the directory just read for index i to
    // be the entry whose shown name is matched.
    if (n != shownNames.size()) {
      zip_discard(za);
      job.error(QStringLiteral("Archiv nicht zu lesen: %1").arg(p.archiveName));
      return 0;
    }
    for (zip_int64_t i = 0; i < n; ++i) {
      const QString& name = shownNames[static_cast<qsizetype>(i)];
      if (matchesSpec(name, p.fileSpecs) && zip_delete(za, static_cast<zip_uint64_t>(i)) == 0) {
        job.report(CallbackRecord::NewFile, 0, 0, name);
        ++done;
      }
    }
  } else {
    const std::vector<Item> items = collect(job);
    job.report(CallbackRecord::TotalFiles, 0, static_cast<int64_t>(items.size()), {});
    for (const Item& it : items) {
      const QFileInfo fi(it.path);
      zip_stat_t st;
      zip_stat_init(&st);
      const bool inArchive = zip_stat(za, it.name.constData(), ZIP_FL_ENC_RAW, &st) == 0;
      // An item is newer when not yet stored, when the entry has no time, or when the file is more
      // than a second younger: entry 1000 and file 1001 is not newer, 1002 is. freshen skips items
      // not stored or not newer; update skips only those not newer.
      const bool newer =
          !inArchive || !(st.valid & ZIP_STAT_MTIME) || fi.lastModified().toSecsSinceEpoch() > st.mtime + 1;
      if ((p.freshen && (!inArchive || !newer)) || (p.update && !newer)) continue;
      // A cancel stops the loop, but items already added are still written.
      if (job.report(CallbackRecord::NewFile, 0, it.dir ? 0 : fi.size(), QString::fromUtf8(it.name))) break;
      if (it.dir) {
        if (zip_dir_add(za, it.name.constData(), ZIP_FL_ENC_GUESS) >= 0) ++done;
        continue;
      }
      // Start 0 and length 0 take the whole file, which libzip reads when zip_close writes, so
      // moved sources are deleted only after the rename.
      zip_source_t* src = zip_source_file(za, QFile::encodeName(it.path).constData(), 0, 0);
      const zip_int64_t idx =
          src ? zip_file_add(za, it.name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) : -1;
      if (idx < 0) {
        if (src) zip_source_free(src);
        job.error(QStringLiteral("Nicht hinzugefügt: %1").arg(it.path));
        continue;
      }
      if (p.level <= 0)
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
      else
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(p.level));
      // encryptEntries does the encryption after libzip has written, so only the stored name is
      // kept, and only when a password is asked for and given.
      if (p.passwordFlag && !p.password.isEmpty()) toEncrypt.insert(it.name);
      if (p.move) moved << it.path;
      ++done;
    }
  }
  // With nothing added or deleted the work file is dropped and the target stays untouched.
  if (done == 0) {
    zip_discard(za);
    return 0;
  }
  if (zip_close(za) != 0) {
    zip_error_t* e = zip_get_error(za);
    job.error(QStringLiteral("Archiv nicht geschrieben (%1): %2")
                  .arg(zip::zipLibraryErrorText(zip_error_code_zip(e), zip_error_code_system(e)), p.archiveName));
    zip_discard(za);
    return 0;
  }

  // The finished file: encrypted entries and the prefix put back as needed, then checked.
  QString result = workPath;
  if (!toEncrypt.empty() || !prefix.isEmpty()) {
    BinFile body;
    QString bodyPath = workPath;
    if (!toEncrypt.empty()) {
      BinFile enc;
      const QString encPath = makeTemp(folder, enc);
      temps << encPath;
      if (encPath.isEmpty() || !encryptEntries(workPath, enc, toEncrypt, p.password) || !enc.close()) {
        job.error(QStringLiteral("Verschlüsseln fehlgeschlagen: %1").arg(p.archiveName));
        return 0;
      }
      bodyPath = encPath;
    }
    BinFile in, out;
    const QString outPath = prefix.isEmpty() ? bodyPath : makeTemp(folder, out);
    if (!prefix.isEmpty()) {
      temps << outPath;
      std::optional<Directory> dir;
      if (in.openRead(bodyPath)) dir = readDirectory(in, nullptr);
      // The prefix goes first and the body's offsets rise by its length: an entry at 0 in a body
      // with shift 0 lands at 100 behind a 100-byte prefix.
      if (outPath.isEmpty() || !dir || !out.write(prefix) || !writeArchiveBody(in, *dir, 0, out, prefix.size()) ||
          !out.close()) {
        job.error(QStringLiteral("Schreibfehler: %1").arg(p.archiveName));
        return 0;
      }
    }
    result = outPath;
  }
  BinFile check;
  std::optional<Directory> written;
  if (check.openRead(result)) written = readDirectory(check, nullptr);
  // The file is reread, its names checked against the local headers, given the kept mode and
  // synced before it may replace the target.
  if (!written || !checkEntryNames(check, *written).isEmpty() || ::fchmod(check.fd(), mode) != 0 || !check.sync()) {
    job.error(QStringLiteral("Geschriebenes Archiv fehlerhaft: %1").arg(p.archiveName));
    return 0;
  }
  check.close();
  // The temporary files sit in the target's folder so this rename stays on one file system and
  // swaps the file in one step.
  if (::rename(QFile::encodeName(result).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    job.error(QStringLiteral("Archiv nicht ersetzt: %1").arg(p.archiveName));
    return 0;
  }
  temps.removeAll(result);
  flushFolder(folder);
  for (const QString& m : moved) QFile::remove(m);
  return done;
}

}  // namespace

// EndOfBatch is reported after every run, whether it succeeded or not.
uint32_t zipDllExec(const ZipParams& params) {
  ZipJob job{params};
  const uint32_t n = run(job);
  job.report(CallbackRecord::EndOfBatch, 0, 0, {});
  return n;
}

}  // namespace vz::zipengine
