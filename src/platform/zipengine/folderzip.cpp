/*
 * Creates, lists, tests and extracts flat zip archives through libzip: one folder's files, with no
 * subfolders. Writing goes to a temporary file beside the archive. That file is read back with
 * testArchive and only then flushed and renamed over the target, so the archive is replaced only
 * by a checked copy. Every read path opens the archive with consistency checks and passes through
 * readDirectory, which rejects unsafe names, folders, links and case duplicates before any entry
 * is opened. Extraction writes each entry to a hidden ".teil" file and renames it when the entry
 * is complete. Results are ZipOutcome values, and text() turns their code and detail into a German
 * message.
 */
#include "platform/zipengine/folderzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <memory>

#include "platform/base/filesync.h"
#include "platform/zipengine/zipformat.h"

namespace vz::zip {

namespace {

using Code = ZipOutcome::Code;

// `files` carries how many entries were already done before the failure, as folderUnzip reports
// it.
ZipOutcome fail(Code code, const QString& detail, int files = 0) {
  ZipOutcome o;
  o.code = code;
  o.detail = detail;
  o.files = files;
  return o;
}

// Converts to the local 8-bit file-name encoding that libzip and the POSIX calls expect.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// zip_discard drops the archive without writing anything, so an early return leaves the temporary
// file as mkstemp created it.
struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser {
  void operator()(zip_file_t* f) const {
    if (f) zip_fclose(f);
  }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, FileCloser>;

QString directoryOf(const QString& file) { return QFileInfo(file).absolutePath(); }

// A fresh name beside `target` that no other run uses.
QString temporaryBeside(const QString& target, const char* tag) {
  // The file is hidden and sits in the archive's own folder: "/data/x.zip" with ".neu" gives
  // "/data/.x.zip.neuXXXXXX". Because it is on the same file system, the final rename is a single
  // step. mkstemp creates the file; it is closed at once and only its name is used later.
  QByteArray pattern = native(directoryOf(target) + QStringLiteral("/.") + QFileInfo(target).fileName() +
                              QLatin1String(tag) + QStringLiteral("XXXXXX"));
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return QFile::decodeName(pattern);
}

ZipOutcome openError(int code, const QString& archive) {
  return fail(Code::OpenError, archive + QStringLiteral(": ") + zipLibraryErrorText(code, 0));
}

QString errorText(zip_error_t* e) { return zipLibraryErrorText(zip_error_code_zip(e), zip_error_code_system(e)); }

// A name ending in "/" marks a folder from any host. Type bits are read only for entries made on
// Unix, and a failed attribute read counts as "neither".
bool isDirectoryOrLink(zip_t* z, zip_uint64_t index, const QString& name) {
  if (name.endsWith(QLatin1Char('/'))) return true;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX) return false;
  const mode_t mode = attributes >> 16;
  return S_ISDIR(mode) || S_ISLNK(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// Reads the directory and checks the names of the entries `only` wants; fills `entries`.
ZipOutcome readDirectory(zip_t* z, std::vector<ArchiveEntry>& entries, const QString& archive,
                         const EntryFilter& only = {}) {
  // libzip names an entry by its Unicode Path field where it has one: the archive must give
  // each entry one name, as the other operations read it.
  zipengine::BinFile file;
  // A second reading of the central directory by the zipengine code. It runs only when the file
  // opens and its directory parses; a non-empty fault text rejects the archive.
  if (file.openRead(archive))
    if (auto dir = zipengine::readDirectory(file, nullptr))
      if (const QString fault = zipengine::checkEntryNames(file, *dir); !fault.isEmpty())
        return fail(Code::BadEntry, fault);
  const zip_int64_t n = zip_get_num_entries(z, 0);
  QSet<QString> seen;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry without a readable name is reported by its position, counted from 1.
    if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return fail(Code::BadEntry, QString::number(i + 1));
    const QString name = QString::fromUtf8(st.name);
    // Entries the filter leaves out also skip the name and duplicate checks, so an unsafe entry
    // that was not asked for does not block the others.
    if (only && !only(name)) continue;
    if (!safeEntryName(name) || isDirectoryOrLink(z, zip_uint64_t(i), name)) return fail(Code::BadEntry, name);
    // Names are compared lower-cased: "Konto.dbf" after "KONTO.DBF" is refused, and the second one
    // is named.
    if (seen.contains(name.toLower())) return fail(Code::BadEntry, name);
    seen.insert(name.toLower());
    ArchiveEntry e;
    e.index = i;
    e.name = name;
    // A missing size becomes 0, and readEntry then expects exactly 0 bytes.
    e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    entries.push_back(e);
  }
  return {};
}

// Opens the archive for reading and reads its directory (the entries `only` wants).
ZipOutcome openArchive(const QString& archive, const EntryFilter& only, ZipPtr& z, std::vector<ArchiveEntry>& entries) {
  int error = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency when it is opened.
  z.reset(zip_open(native(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!z) return openError(error, archive);
  return readDirectory(z.get(), entries, archive, only);
}

// Opens entry `index` for reading, with the password when it is encrypted.
ZipOutcome openEntry(zip_t* z, zip_uint64_t index, const ArchiveEntry& entry, const QString& password,
                     ZipFilePtr& file) {
  // An encrypted entry with no password is refused before libzip is asked.
  if (entry.encrypted && password.isEmpty()) return fail(Code::NeedsPassword, entry.name);
  const QByteArray pw = password.toUtf8();
  file.reset(zip_fopen_index_encrypted(z, index, 0, entry.encrypted ? pw.constData() : nullptr));
  if (file) return {};
  const int code = zip_error_code_zip(zip_get_error(z));
  if (code == ZIP_ER_WRONGPASSWD) return fail(Code::WrongPassword, entry.name);
  if (code == ZIP_ER_NOPASSWD) return fail(Code::NeedsPassword, entry.name);
  if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP) return fail(Code::Unsupported, entry.name);
  // Every other failure to open an entry is reported as damage, together with libzip's own text.
  return fail(Code::CrcError, entry.name + QStringLiteral(": ") + errorText(zip_get_error(z)));
}

// Reads the entry to its end, passing each block on; the library checks the CRC (or the
// authentication code of an AES entry) when the last byte has been read.
template <typename Sink>
ZipOutcome readEntry(zip_file_t* file, const ArchiveEntry& entry, Sink&& sink) {
  char buffer[1 << 16];
  qint64 total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      const int code = zip_error_code_zip(zip_file_get_error(file));
      if (code == ZIP_ER_WRONGPASSWD) return fail(Code::WrongPassword, entry.name);
      return fail(Code::CrcError, entry.name + QStringLiteral(": ") + errorText(zip_file_get_error(file)));
    }
    if (got == 0) break;
    total += got;
    if (!sink(buffer, got)) return fail(Code::TargetError, entry.name);
  }
  // The byte count must match the directory's size, so shortened data is refused even when libzip
  // reports no error.
  if (total != entry.size) return fail(Code::CrcError, entry.name);
  return {};
}

// Holds a pointer to the caller's callback; it lives on zipFiles' stack until zip_close returns.
struct ProgressState {
  const Progress* progress;
};

// libzip calls this during zip_close with a fraction from 0 to 1. An empty std::function is
// skipped.
void onProgress(zip_t*, double fraction, void* state) {
  const auto* s = static_cast<ProgressState*>(state);
  if (s && s->progress && *s->progress) (*s->progress)(fraction);
}

}  // namespace

// The system error number is appended only for I/O codes and only when it is positive. For
// example, ZIP_ER_READ with 5 gives "Lesefehler (Systemfehler 5)".
QString zipLibraryErrorText(int zipCode, int systemCode) {
  QString text;
  switch (zipCode) {
    case ZIP_ER_OK:
      return {};
    case ZIP_ER_NOENT:
      text = QStringLiteral("Datei nicht gefunden");
      break;
    case ZIP_ER_EXISTS:
      text = QStringLiteral("Datei besteht schon");
      break;
    case ZIP_ER_OPEN:
      text = QStringLiteral("Datei lässt sich nicht öffnen");
      break;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      text = QStringLiteral("Lesefehler");
      break;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
      text = QStringLiteral("Schreibfehler");
      break;
    case ZIP_ER_CRC:
      text = QStringLiteral("Prüfsumme falsch");
      break;
    case ZIP_ER_MEMORY:
      text = QStringLiteral("zu wenig Arbeitsspeicher");
      break;
    case ZIP_ER_NOZIP:
      text = QStringLiteral("kein Zip-Archiv");
      break;
    case ZIP_ER_INCONS:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
      text = QStringLiteral("Archiv beschädigt");
      break;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
      text = QStringLiteral("Verfahren nicht unterstützt");
      break;
    case ZIP_ER_NOPASSWD:
      text = QStringLiteral("Kennwort fehlt");
      break;
    case ZIP_ER_WRONGPASSWD:
      text = QStringLiteral("Kennwort falsch");
      break;
    case ZIP_ER_RDONLY:
      text = QStringLiteral("nur lesbar");
      break;
    default:
      text = QStringLiteral("Fehler %1 der Zip-Bibliothek").arg(zipCode);
  }
  if (systemCode > 0 &&
      (zipCode == ZIP_ER_OPEN || zipCode == ZIP_ER_READ || zipCode == ZIP_ER_WRITE || zipCode == ZIP_ER_CLOSE ||
       zipCode == ZIP_ER_RENAME || zipCode == ZIP_ER_TMPOPEN || zipCode == ZIP_ER_REMOVE || zipCode == ZIP_ER_SEEK))
    text += QStringLiteral(" (Systemfehler %1)").arg(systemCode);
  return text;
}

// `detail` is used by most codes; NeedsPassword, WrongPassword and Unsupported ignore it.
QString ZipOutcome::text() const {
  switch (code) {
    case Code::Ok:
      return QString();
    case Code::SourceError:
      return QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(detail);
    case Code::WriteError:
      return QStringLiteral("Das Archiv kann nicht geschrieben werden (%1).").arg(detail);
    case Code::TestFailed:
      return QStringLiteral("Das geschriebene Archiv ist fehlerhaft (%1).").arg(detail);
    case Code::OpenError:
      return QStringLiteral("Das Archiv kann nicht geöffnet werden (%1).").arg(detail);
    case Code::BadEntry:
      return QStringLiteral("Das Archiv enthält einen unzulässigen Eintrag: %1").arg(detail);
    case Code::CrcError:
      return QStringLiteral("Das Archiv ist beschädigt (%1).").arg(detail);
    case Code::NeedsPassword:
      return QStringLiteral("Das Archiv ist verschlüsselt; ein Kennwort wird benötigt.");
    case Code::WrongPassword:
      return QStringLiteral("Das Kennwort für das Archiv ist falsch.");
    case Code::TargetError:
      return QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(detail);
    case Code::Unsupported:
      return QStringLiteral("Verschlüsselte Archive werden auf diesem Rechner nicht unterstützt.");
  }
  return QString();
}

// A hidden name ending in ".lck" in any case; folderFiles never archives such files.
bool isLockFileName(const QString& name) {
  return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".lck"), Qt::CaseInsensitive);
}

// Only flat names pass: no separator or colon, so an entry cannot leave the target folder. A
// leading dot is refused too, which keeps hidden, lock and ".teil" names out. Also refused are
// names longer than 255 characters and names with control characters.
bool safeEntryName(const QString& name) {
  if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.'))) return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      return false;
  return true;
}

// Returns plain files only, hidden ones included and links left out, sorted by name. `leaveOut`
// lets the caller drop further names.
QStringList folderFiles(const QString& folder, const std::function<bool(const QString& name)>& leaveOut) {
  QStringList names;
  const QDir dir(folder);
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
    if (f.isFile() && !f.isSymLink() && !isLockFileName(f.fileName()) && !(leaveOut && leaveOut(f.fileName())))
      names.append(f.fileName());
  return names;
}

bool encryptionAvailable() { return zip_encryption_method_supported(ZIP_EM_AES_256, 1) != 0; }

ZipOutcome zipFiles(const std::vector<EntrySource>& files, const QString& archive, const QString& password,
                    const Progress& progress) {
  // Both checks run before any file is created, so a refusal leaves nothing behind.
  if (!password.isEmpty() && !encryptionAvailable()) return fail(Code::Unsupported, archive);
  for (const EntrySource& f : files)
    if (!safeEntryName(f.name)) return fail(Code::BadEntry, f.name);
  const QString temp = temporaryBeside(archive, ".neu");
  if (temp.isEmpty()) return fail(Code::WriteError, archive);
  auto removeTemp = [&temp] { QFile::remove(temp); };

  int error = 0;
  // ZIP_TRUNCATE accepts the empty file that mkstemp already created.
  ZipPtr z(zip_open(native(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!z) {
    removeTemp();
    return fail(Code::WriteError, archive);
  }
  const QByteArray pw = password.toUtf8();
  for (const EntrySource& f : files) {
    const QFileInfo info(f.path);
    if (!info.isFile() || !info.isReadable()) {
      removeTemp();
      return fail(Code::SourceError, f.path);
    }
    // The whole file is read from offset 0 to its end, but only during zip_close, so a read
    // failure shows up there as ZIP_ER_READ.
    zip_source_t* source = zip_source_file(z.get(), native(f.path).constData(), 0, -1);
    if (!source) {
      removeTemp();
      return fail(Code::SourceError, f.path);
    }
    const zip_int64_t index =
        zip_file_add(z.get(), f.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // The source is freed here only because adding failed; after a successful add, the archive
      // owns it.
      zip_source_free(source);
      removeTemp();
      return fail(Code::WriteError, f.name);
    }
    const auto i = zip_uint64_t(index);
    bool ok = zip_set_file_compression(z.get(), i, ZIP_CM_DEFLATE, 0) == 0;
    ok = ok && zip_file_set_mtime(z.get(), i, time_t(info.lastModified().toSecsSinceEpoch()), 0) == 0;
    if (ok && !password.isEmpty()) ok = zip_file_set_encryption(z.get(), i, ZIP_EM_AES_256, pw.constData()) == 0;
    if (!ok) {
      removeTemp();
      return fail(Code::WriteError, f.name);
    }
  }
  ProgressState state{&progress};
  // The 0.01 step means the callback fires at most once per percent.
  if (progress) zip_register_progress_callback_with_state(z.get(), 0.01, onProgress, nullptr, &state);
  if (zip_close(z.get()) != 0) {
    const QString message = errorText(zip_get_error(z.get()));
    // A read error means a source file failed, so it is reported as SourceError; anything else
    // counts as a write error.
    const bool sourceFailed = zip_error_code_zip(zip_get_error(z.get())) == ZIP_ER_READ;
    removeTemp();
    return fail(sourceFailed ? Code::SourceError : Code::WriteError, message);
  }
  (void)z.release();  // zip_close freed it

  std::vector<ArchiveEntry> written;
  // The temporary file is read back in full with the same password, so every CRC and size is
  // checked. The names must then match `files` one by one, in order.
  ZipOutcome test = testArchive(temp, password, &written);
  bool same = test.ok() && written.size() == files.size();
  for (std::size_t i = 0; same && i < files.size(); ++i) same = written[i].name == files[i].name;
  if (!same) {
    removeTemp();
    // When the test passed but the names differ, the archive is named; otherwise the test's own
    // message is passed on.
    return fail(Code::TestFailed, test.ok() ? archive : test.text());
  }
  // The data is flushed before the rename, so the archive's name never points at unwritten data.
  // The rename replaces any existing archive in one step.
  if (!flushFile(temp) || ::rename(native(temp).constData(), native(archive).constData()) != 0) {
    removeTemp();
    return fail(Code::WriteError, archive);
  }
  // Flushing the folder makes the rename itself durable.
  flushFolder(directoryOf(archive));
  ZipOutcome done;
  done.files = int(files.size());
  return done;
}

ZipOutcome folderZip(const QString& folder, const QString& archive, const QString& password, const Progress& progress) {
  std::vector<EntrySource> files;
  // An absolute folder path with "/" appended, so each entry keeps its bare file name while its
  // source is a full path.
  const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
  for (const QString& name : folderFiles(folder)) files.push_back({name, dir + name});
  return zipFiles(files, archive, password, progress);
}

// Reads only the directory and its name checks, never entry data; `only` limits which entries are
// listed.
ZipOutcome listArchive(const QString& archive, std::vector<ArchiveEntry>* entriesOut, const EntryFilter& only) {
  ZipPtr z;
  std::vector<ArchiveEntry> entries;
  if (ZipOutcome o = openArchive(archive, only, z, entries); !o.ok()) return o;
  ZipOutcome done;
  done.files = int(entries.size());
  if (entriesOut) *entriesOut = std::move(entries);
  return done;
}

// Decompresses each wanted entry into nothing, so CRC and size checks run. The first failure is
// returned, and `entriesOut` is filled only on success.
ZipOutcome testArchive(const QString& archive, const QString& password, std::vector<ArchiveEntry>* entriesOut,
                       const EntryFilter& only) {
  ZipPtr z;
  std::vector<ArchiveEntry> entries;
  if (ZipOutcome o = openArchive(archive, only, z, entries); !o.ok()) return o;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ZipFilePtr file;
    if (ZipOutcome o = openEntry(z.get(), zip_uint64_t(entries[i].index), entries[i], password, file); !o.ok())
      return o;
    if (ZipOutcome o = readEntry(file.get(), entries[i], [](const char*, zip_int64_t) { return true; }); !o.ok())
      return o;
  }
  if (entriesOut) *entriesOut = entries;
  ZipOutcome done;
  done.files = int(entries.size());
  return done;
}

// Returns false when the archive cannot be opened. Entries collected before readDirectory stops
// are still counted, so an archive it rejects can still answer true.
bool archiveEncrypted(const QString& archive) {
  int error = 0;
  ZipPtr z(zip_open(native(archive).constData(), ZIP_RDONLY, &error));
  if (!z) return false;
  std::vector<ArchiveEntry> entries;
  readDirectory(z.get(), entries, archive);
  for (const ArchiveEntry& e : entries)
    if (e.encrypted) return true;
  return false;
}

ZipOutcome folderUnzip(const QString& archive, const QString& folder, const QString& password, const Progress& progress,
                       const EntryFilter& only) {
  ZipPtr z;
  std::vector<ArchiveEntry> entries;
  if (ZipOutcome o = openArchive(archive, only, z, entries); !o.ok()) return o;
  // mkpath creates missing parent folders and succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) return fail(Code::TargetError, folder);
  const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
  qint64 total = 0, done = 0;
  // The sum of the directory's sizes drives the progress fraction.
  for (const ArchiveEntry& e : entries) total += e.size;

  int extracted = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntry& e = entries[i];
    ZipFilePtr file;
    if (ZipOutcome o = openEntry(z.get(), zip_uint64_t(e.index), e, password, file); !o.ok())
      return fail(o.code, o.detail, extracted);
    const QString target = dir + e.name;
    // "Konto.dbf" is written as ".Konto.dbf.teil" in the same folder. Entry names cannot start
    // with a dot, so this temporary name never collides with an entry.
    const QString temp = dir + QLatin1Char('.') + e.name + QStringLiteral(".teil");
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(Code::TargetError, target, extracted);
    ZipOutcome read = readEntry(file.get(), e, [&](const char* data, zip_int64_t n) {
      if (out.write(data, n) != n) return false;
      done += n;
      if (progress && total > 0) progress(double(done) / double(total));
      return true;
    });
    // Qt's buffer is flushed and the handle is synced while the file is still open, and only when
    // the read succeeded.
    const bool flushed = read.ok() && out.flush() && flushFile(out.handle());
    out.close();
    // out.error() after close() also catches errors that the close itself reported.
    if (!read.ok() || !flushed || out.error() != QFileDevice::NoError) {
      QFile::remove(temp);
      // A read failure keeps libzip's code and detail; a local write failure names the target
      // file. The `extracted` count tells how many files were already replaced.
      return fail(read.ok() ? Code::TargetError : read.code, read.ok() ? target : read.detail, extracted);
    }
    // The existing target stays untouched until its entry has been read, checked and flushed, and
    // is then replaced in one step.
    if (::rename(native(temp).constData(), native(target).constData()) != 0) {
      QFile::remove(temp);
      return fail(Code::TargetError, target, extracted);
    }
    ++extracted;
  }
  // Makes the renames into this folder durable.
  flushFolder(dir);
  ZipOutcome ok;
  ok.files = extracted;
  return ok;
}

}  // namespace vz::zip
