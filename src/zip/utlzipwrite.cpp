// Adding, deleting and the self-extractor conversions.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/codepage.h"
#include "platform/zipengine/zipdll.h"
#include "zip/utlzipfile.h"

namespace vz {

using namespace zipengine;

namespace {

// A temporary file (mode 0600) beside `target`.
bool tempBeside(const QString& target, BinFile& file) {
  // The template lies in the target's own directory, so the later rename does not cross file
  // systems, where rename(2) fails. O_CLOEXEC keeps the descriptor out of child processes.
  QByteArray tmpl = QFile::encodeName(QFileInfo(target).absolutePath() + QStringLiteral("/.vzconv-XXXXXX"));
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp has written the generated name into tmpl, and the BinFile takes over both the
  // descriptor and that name.
  file.adopt(fd, QFile::decodeName(tmpl));
  return true;
}

// The new suffix takes the case of the old one. "ARCHIV.ZIP" with "exe" gives "ARCHIV.EXE", while
// "a.zip" and "a.Zip" give "a.exe", and a path with no suffix gets lower case. completeBaseName
// drops only the last suffix, so "x.tar.zip" becomes "x.tar.exe".
QString withSuffix(const QString& path, const QString& lower) {
  const QFileInfo fi(path);
  const bool upper = !fi.suffix().isEmpty() && fi.suffix() == fi.suffix().toUpper();
  return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') +
         (upper ? lower.toUpper() : lower);
}

}  // namespace

// The engine parameters are built from the object's add options. The password is cut to
// kPasswordBuffer - 1 characters before conversion and is flagged only when one is set. Freshen is
// dropped whenever update is also set, so the engine never receives both.
ZipParams UtlZipFile::zipParams(const QString& archive) const {
  ZipParams p;
  p.callerTag = m_owner ? 1 : 0;
  p.trace = m_trace;
  p.password = toAnsi(m_password.left(kPasswordBuffer - 1));
  p.passwordFlag = !m_password.isEmpty();
  p.system = m_addOptions.system();
  p.noSeparateDirs = !m_addOptions.separateDirs();
  p.verbose = m_verbose || m_trace;
  p.level = m_compressionLevel;
  p.noDirNames = !m_addOptions.dirNames();
  p.recurse = m_addOptions.recurseDirs();
  p.forceDos = m_addOptions.forceDos();
  p.move = m_addOptions.move();
  p.update = m_addOptions.update();
  p.freshen = m_addOptions.freshen() && !m_addOptions.update();
  p.zipTime = m_addOptions.zipTime();
  p.fileSpecs = m_filesArg;
  p.archiveName = archive;
  p.tempDir = m_tempDir;
  return p;
}

// Returns false only when a check refuses the call. Once the engine has run it returns true even
// if nothing was added, and the count is left in m_filesOperated.
bool UtlZipFile::add() {
  m_filesOperated = 0;
  if (m_filesArg.isEmpty()) {
    showZipMessage(10301);
    return false;
  }
  if (processing() || !m_owner) return false;
  if (m_zipSpec.isEmpty()) {
    showZipMessage(10102);
    return false;
  }
  const QFileInfo fi(m_zipSpec);
  // A zero-byte file at the archive path is deleted here, before the span checks, so it is gone
  // even when one of them later refuses.
  if (fi.isFile() && fi.size() == 0) QFile::remove(m_zipSpec);
  const bool span = m_addOptions.diskSpan() || m_addOptions.diskSpanErase();
  const bool exe = fi.suffix().toUpper() == QLatin1String("EXE");
  QString target = m_zipSpec;
  // For a spanned archive the engine writes to a new temporary file in m_tempDir, or in the system
  // temp directory when none is set. Only the name is kept, and writeSpan later splits that file
  // into volumes.
  if (span) {
    if (m_addOptions.freshen() || m_addOptions.update()) {
      showZipMessage(10303);
      return false;
    }
    if (exe) {
      showZipMessage(11041);
      return false;
    }
    QString dir = m_tempDir.isEmpty() ? QDir::tempPath() : m_tempDir;
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/zipXXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
      showZipMessage(11027);
      return false;
    }
    ::close(fd);
    target = QFile::decodeName(tmpl);
    if (m_verbose) sendMessage(0, QStringLiteral("Temporary ZipFile: ") + target);
  }
  m_zipBusy = true;
  m_cancel = false;
  // A new .exe archive, where nothing exists at the path and m_zipStart is 0, is first given the
  // self-extractor stub. m_autoSfx is set only for that call, so convert2Sfx writes the stub, the
  // header and an empty end record instead of converting an existing .zip.
  if (exe && m_zipStart == 0 && !QFileInfo::exists(m_zipSpec)) {
    m_autoSfx = true;
    convert2Sfx();
    m_autoSfx = false;
  }
  try {
    ZipParams p = zipParams(target);
    p.callback = [this](const CallbackRecord& r) { return dispatchCallback(r); };
    m_filesOperated = zipDllExec(p);
    // If writeSpan returns non-zero, the count is reset to 0, so updateContents does not run.
    if (m_filesOperated > 0 && span && writeSpan(target, m_zipSpec) != 0) m_filesOperated = 0;
  } catch (...) {
    showZipMessage(10101);
  }
  // The cleanup after the try runs on every path: the temporary file is removed, the file list
  // serves one call only, and the busy flag is cleared.
  if (span) QFile::remove(target);
  m_filesArg.clear();
  m_cancel = false;
  m_zipBusy = false;
  if (m_filesOperated > 0) updateContents();
  return true;
}

bool UtlZipFile::deleteFiles() {
  m_filesOperated = 0;
  if (m_filesArg.isEmpty()) {
    showZipMessage(10401);
    return false;
  }
  // Unlike add, delete needs the archive to exist already as a regular file.
  if (processing() || !m_owner) return false;
  if (m_zipSpec.isEmpty() || !QFileInfo(m_zipSpec).isFile()) {
    showZipMessage(10102);
    return false;
  }
  m_zipBusy = true;
  m_cancel = false;
  try {
    ZipParams p = zipParams(m_zipSpec);
    // The add parameters are reused with every adding switch off. noDirNames is forced false
    // whatever the add options say, and the password is not flagged.
    p.deleteFlag = true;
    p.addFlag = false;
    p.noDirNames = false;
    p.move = p.freshen = p.update = p.recurse = p.passwordFlag = false;
    p.callback = [this](const CallbackRecord& r) { return dispatchCallback(r); };
    m_filesOperated = zipDllExec(p);
  } catch (...) {
    showZipMessage(10101);
  }
  m_filesArg.clear();
  m_cancel = false;
  m_zipBusy = false;
  if (m_filesOperated > 0) updateContents();
  return true;
}

bool UtlZipFile::searchSfx() {
  // A stub path that is already set is kept while its file exists. Otherwise both spellings are
  // tried in the current working directory, because Linux names are case-sensitive, and the first
  // match is cached.
  if (!m_sfxFullPath.isEmpty() && QFileInfo(m_sfxFullPath).isFile()) return true;
  for (const QString& name : {QStringLiteral("ZIPSFX.BIN"), QStringLiteral("zipsfx.bin")}) {
    const QString path = QDir::currentPath() + QLatin1Char('/') + name;
    if (QFileInfo(path).isFile()) {
      m_sfxFullPath = path;
      return true;
    }
  }
  return false;
}

// Checks the size, flushes and puts the finished temporary file in place of `target`.
bool UtlZipFile::finishConversion(BinFile& temp, const QString& target, int64_t expectedSize) {
  // The path is taken before close().
  const QString tempPath = temp.path();
  // The umask can only be read by setting it, so it is restored at once. The result gives the file
  // the permissions a newly created file would get; for example, umask 022 gives 0644 instead of
  // mkostemp's 0600.
  const mode_t m = ::umask(0);
  ::umask(m);
  // Steps run in order and stop at the first failure. The size must match exactly, the data is
  // synced before the rename so the file that replaces the target is complete, and rename swaps it
  // in with one step. On failure the temporary file is removed and the target is left untouched.
  const bool ok = temp.size() == expectedSize && ::fchmod(temp.fd(), 0666 & ~m) == 0 && temp.sync() && temp.close() &&
                  ::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) == 0;
  if (!ok) {
    temp.close();
    QFile::remove(tempPath);
  }
  return ok;
}

// Returns -9 when the input is refused with a message, 0 when a write fails, and 1 on success. In
// auto mode the archive does not exist yet, so the check on it is skipped.
int UtlZipFile::convert2Sfx(const QString& targetName) {
  if (!m_autoSfx && (m_zipSpec.isEmpty() || !QFileInfo(m_zipSpec).isFile())) {
    showZipMessage(10102);
    return -9;
  }
  const QByteArray caption = toAnsi(m_sfxOptions.caption()), dir = toAnsi(m_sfxOptions.defaultDir()),
                   cmd = toAnsi(m_sfxOptions.commandLine());
  // The header has 7 fixed bytes plus the three strings and must fit in 256, so the sum must stay
  // at or below 248. For example, lengths 100 + 100 + 48 = 248 give 255 header bytes and one byte
  // of zero padding.
  const int sum = static_cast<int>(caption.size() + dir.size() + cmd.size());
  if (sum >= 249) {
    showZipMessage(10801, QStringLiteral("\r\nSFXCaption + SFXDefaultDir + SFXCommandLine = %1").arg(sum));
    return -9;
  }
  if (!searchSfx()) {
    showZipMessage(10802);
    return -9;
  }
  QByteArray header = "MPU";
  header += static_cast<char>(m_sfxOptions.headerFlags());
  header += static_cast<char>(caption.size());
  header += static_cast<char>(dir.size());
  header += static_cast<char>(cmd.size());
  header += caption + dir + cmd;
  header.append(256 - header.size(), '\0');

  const UtlWaitCursor wait;
  QString target = m_zipSpec;
  if (!m_autoSfx) {
    if (QFileInfo(m_zipSpec).suffix().toUpper() != QLatin1String("ZIP")) {
      showZipMessage(10803);
      return -9;
    }
    target =
        targetName.isEmpty() ? withSuffix(m_zipSpec, QStringLiteral("exe")) : QFileInfo(targetName).absoluteFilePath();
  }
  BinFile temp, stub;
  if (!tempBeside(target, temp)) return 0;
  bool ok = stub.openRead(m_sfxFullPath);
  // The temporary file receives the stub and then the 256-byte header, so archive data starts at
  // offset s + 256.
  const int64_t s = ok ? stub.size() : 0;
  ok = ok && copyBytes(stub, temp, s) && temp.write(header);
  int64_t expected = s + 256;
  // In auto mode only an empty end record follows, with its central-directory offset pointing just
  // past the header. The file is then an empty archive behind the stub, with a total size of s +
  // 256 + kEndSize.
  if (ok && m_autoSfx) {
    EndRecord e;
    e.cdOffset = static_cast<uint32_t>(s + 256);
    ok = temp.write(e.raw());
    expected += kEndSize;
  } else if (ok) {
    BinFile in;
    std::optional<Directory> d;
    if (in.openRead(m_zipSpec)) d = readDirectory(in, nullptr);
    if (!d) {
      ok = false;
    } else if (d->shift != 0) {
      // Offsets that never counted what stands in front: the archive is copied unchanged.
      ok = in.seek(0) == 0 && copyBytes(in, temp, d->end.fileSize);
      expected += d->end.fileSize;
    } else {
      // The entries are copied up to the central directory, and the directory is written again
      // with its offsets moved by s + 256. The size check expects s + 256 + archiveEnd bytes.
      ok = in.seek(0) == 0 && copyBytes(in, temp, d->cdStart) && writeShiftedDirectory(*d, temp, s + 256);
      expected += d->end.archiveEnd;
    }
  }
  if (!ok || !finishConversion(temp, target, expected)) {
    temp.close();
    QFile::remove(temp.path());
    return 0;
  }
  // After an explicit conversion the source .zip is erased only once the .exe is in place, and the
  // object switches to the new file.
  if (!m_autoSfx) {
    eraseFile(m_zipSpec);
    setFileName(target);
  }
  return 1;
}

int UtlZipFile::convert2Zip(const QString& targetName) {
  if (m_zipSpec.isEmpty() || !QFileInfo(m_zipSpec).isFile()) {
    showZipMessage(10901);
    return -3;
  }
  // Any case of ".exe": Linux file names keep whatever case they were given.
  if (QFileInfo(m_zipSpec).suffix().toUpper() != QLatin1String("EXE")) {
    showZipMessage(10902);
    return -3;
  }
  // An m_zipStart of 0 is refused with message 10903, because there is no archive offset inside
  // the .exe to cut at.
  if (m_zipStart == 0) {
    showZipMessage(10903);
    return -9;
  }
  const UtlWaitCursor wait;
  const QString target =
      targetName.isEmpty() ? withSuffix(m_zipSpec, QStringLiteral("zip")) : QFileInfo(targetName).absoluteFilePath();
  BinFile temp, in;
  if (!tempBeside(target, temp)) return 0;
  std::optional<Directory> d;
  if (in.openRead(m_zipSpec)) d = readDirectory(in, nullptr);
  // The seek must land exactly on m_zipStart, since every copy below starts there.
  bool ok = d.has_value() && in.seek(m_zipStart) == m_zipStart;
  int64_t expected = 0;
  // When m_structureWarning is set, everything from m_zipStart to the end of the file is copied
  // with its offsets left unchanged. Otherwise the directory is written again with its offsets
  // moved by shift - m_zipStart. For example, an archiveEnd of 50000 and an m_zipStart of 40256
  // give an expected size of 9744.
  if (ok && m_structureWarning) {
    ok = copyBytes(in, temp, d->end.fileSize - m_zipStart);
    expected = d->end.fileSize - m_zipStart;
  } else if (ok) {
    ok = copyBytes(in, temp, d->cdStart - m_zipStart) && writeShiftedDirectory(*d, temp, d->shift - m_zipStart);
    expected = d->end.archiveEnd - m_zipStart;
  }
  if (!ok || !finishConversion(temp, target, expected)) {
    temp.close();
    QFile::remove(temp.path());
    return 0;
  }
  eraseFile(m_zipSpec);
  setFileName(target);
  return 1;
}

}  // namespace vz
