/*
 * Implements the archive object: updateContents reads an archive's central directory into a list
 * of entries, following a spanned set across its volume files, and extract fills an unzip
 * parameter record from the current settings and runs the unzip engine, joining a spanned set into
 * a temporary archive first. Engine callbacks come back through dispatchCallback to the owner's
 * event handlers, whose logic true is handed back to the engine. Failures inside these steps are
 * thrown as UtlZipFileError and caught at their top, where they are shown unless unattended, sent
 * to any owner and kept as error code and message. The busy flags stop updateContents and extract
 * while an operation runs.
 */
#include "zip/utlzipfile.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

#include "platform/base/codepage.h"
#include "platform/base/uiservice.h"
#include "platform/zipengine/entryname.h"
#include "platform/zipengine/unzdll.h"
#include "platform/zipengine/zipdll.h"

namespace vz {

using namespace zipengine;

QString zipActionName(ZipAction a) {
  switch (a) {
    case ZipAction::New:
      return QStringLiteral("NEW");
    case ZipAction::Update:
      return QStringLiteral("UPDATE");
    case ZipAction::End:
      return QStringLiteral("END");
    case ZipAction::TotalFiles:
      return QStringLiteral("TOTALFILES");
    case ZipAction::TotalSize:
      return QStringLiteral("TOTALSIZE");
  }
  return {};
}

QString utlStripJunkFromString(const QString& text) {
  QString t = text;
  // At most two trailing CR or LF characters are removed: "ok\r\n" loses both, "ok\n\n\n" keeps
  // one.
  for (int i = 0; i < 2 && !t.isEmpty() && (t.back() == QChar(13) || t.back() == QChar(10)); ++i) t.chop(1);
  return t;
}

QString utlReplaceForwardSlash(const QString& path) {
  QString p = path;
  return p.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

static QString trimRight(QString s) {
  while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
  return s;
}

bool utlMessageRetryCancel(const QString& text, const QString& caption, int defaultButton) {
  MessageRequest r;
  r.icon = MsgIcon::Stop;
  r.caption = caption;
  r.text = text;
  r.buttons = MsgButtons::RetryCancel;
  r.defaultButton = defaultButton == 2 ? MsgAnswer::Cancel : MsgAnswer::Retry;
  return UiService::instance().message(r) == MsgAnswer::Retry;
}

uint32_t utlFileDosDateTime(const QString& path) { return fileDosDateTime(path); }

uint64_t utlDiskFreeBytes(const QString& path) {
  struct statvfs s;
  if (::statvfs(QFile::encodeName(path).constData(), &s) != 0) return 0;
  return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
}

uint64_t utlDiskTotalBytes(const QString& path) {
  struct statvfs s;
  if (::statvfs(QFile::encodeName(path).constData(), &s) != 0) return 0;
  return static_cast<uint64_t>(s.f_blocks) * s.f_frsize;
}

UtlZipFile::UtlZipFile(const QString& fileName, UtlZipEvents* owner) : m_owner(owner) {
  // The directory is read at once, so errors of an unreadable archive already reach the owner
  // given here.
  if (!fileName.isEmpty()) m_zipSpec = QFileInfo(fileName).absoluteFilePath();
  updateContents();
}

UtlZipFile::~UtlZipFile() = default;

QString UtlZipFile::setFileName(const QString& name) {
  m_zipSpec = name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
  updateContents();
  return m_zipSpec;
}

uint32_t UtlZipFile::zipDllVersion() const { return getZipDllVersion(); }
uint32_t UtlZipFile::unzipDllVersion() const { return getUnzDllVersion(); }

uint16_t UtlZipFile::setCompressionLevel(int level) {
  // Levels outside 0–9 are clamped, 12 becoming 9.
  m_compressionLevel = static_cast<uint16_t>(std::clamp(level, 0, 9));
  return m_compressionLevel;
}

QString UtlZipFile::setSfxFullPath(const QString& path) {
  // A path that names no existing file is ignored and the current path returned.
  if (QFileInfo(path).isFile()) m_sfxFullPath = path;
  return m_sfxFullPath;
}

QString UtlZipFile::convertCodePage(const QByteArray& raw) const {
  // Decides by the made-by bytes of the entry read last; with None nothing is converted.
  const bool convert = (m_codePage == ZipCodePage::Auto && (m_hostVersionNo == 0 || m_hostVersionNo == 6)) ||
                       (m_codePage == ZipCodePage::Oem && (m_hostVersionNo == 11 || m_madeByVersion == 50));
  if (convert) return decode(CodePage::Oem, raw);
  // Unconverted: the bytes as they stand, read as UTF-8 when they are valid UTF-8 (archives made
  // on Linux), else as Windows-1252.
  return storedText(raw, 3, 0);
}

QString UtlZipFile::loadZipStr(int number, const QString& fallback) const {
  const QString t = loadResString(number);
  return t.isEmpty() ? fallback : t;
}

void UtlZipFile::showZipMessage(int number, const QString& extra) {
  const QString fallback =
      QStringLiteral("No String Table bound to executable\r\nMissing String ID is: %1").arg(number);
  const QString text = loadZipStr(number, fallback) + extra;
  // Code and text are stored before any box, and the owner hears the text with code 0 even when
  // unattended.
  m_message = text;
  m_errCode = number;
  if (!m_unattended) {
    MessageRequest r;
    r.icon = MsgIcon::Stop;
    r.caption = m_boxCaption;
    r.text = text;
    UiService::instance().message(r);
  }
  sendMessage(0, text);
}

void UtlZipFile::showExceptionError(const UtlZipFileError& e) {
  // lDisplayMsg decides only about the box; the owner is told in either case.
  if (e.lDisplayMsg() && !m_unattended) {
    MessageRequest r;
    r.icon = MsgIcon::Stop;
    r.caption = m_boxCaption;
    r.text = e.description();
    UiService::instance().message(r);
  }
  sendMessage(0, e.description());
  m_errCode = e.nResident();
  m_message = e.description();
}

Value UtlZipFile::sendProgress(ZipAction a, const QString& text, int64_t n) {
  return m_owner ? m_owner->onUtlZipProgress(a, text, n) : Value();
}

Value UtlZipFile::sendMessage(int code, const QString& text) {
  return m_owner ? m_owner->onUtlZipMessage(code, text) : Value();
}

void UtlZipFile::notifyDirUpdate() {
  if (m_owner) m_owner->onUtlZipDirUpdate();
}

bool UtlZipFile::dispatchCallback(const CallbackRecord& r) {
  // unzipParams sets the caller tag to 0 when there is no owner, so such callbacks are not
  // forwarded.
  if (r.callerTag == 0 || !m_owner) return false;
  Value v;
  switch (r.action) {
    case CallbackRecord::NewFile:
      // Names reach the owner in backslash form with trailing blanks removed.
      v = sendProgress(ZipAction::New, trimRight(utlReplaceForwardSlash(r.text)), r.number);
      break;
    case CallbackRecord::Progress:
      v = sendProgress(ZipAction::Update, {}, r.number);
      break;
    case CallbackRecord::EndOfBatch:
      v = sendProgress(ZipAction::End, {}, 0);
      break;
    case CallbackRecord::Message:
      // Messages carry paths of this system (the archive, the target): shown as it writes them.
      v = sendMessage(r.code, trimRight(utlStripJunkFromString(r.text)));
      break;
    case CallbackRecord::TotalFiles:
      v = sendProgress(ZipAction::TotalFiles, {}, r.number);
      break;
    case CallbackRecord::TotalSize:
      v = sendProgress(ZipAction::TotalSize, {}, r.number);
      break;
    default:
      return false;
  }
  // Only a logic true is passed back as true; nil, numbers and texts give false.
  return v.isLogic() && v.toLogic();
}

bool UtlZipFile::copy(const QString& target) const { return !m_zipSpec.isEmpty() && QFile::copy(m_zipSpec, target); }

int UtlZipFile::eraseFile(const QString& path) const {
  if (!QFileInfo::exists(path)) return -1;
  // When the move to the trash fails, the file is removed outright.
  if (m_deleteCanUndo && QFile::moveToTrash(path)) return 0;
  return QFile::remove(path) ? 0 : 1;
}

// The cursor is set only under a QGuiApplication; the flag keeps the destructor from restoring a
// cursor never set.
UtlWaitCursor::UtlWaitCursor() : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
  if (m_set) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

UtlWaitCursor::~UtlWaitCursor() {
  if (m_set) QGuiApplication::restoreOverrideCursor();
}

// --- directory -------------------------------------------------------------------------------

QString UtlZipFile::volumeName(int n) const {
  if (n == m_lastDisk) return m_volumeBase;
  const QFileInfo fi(m_volumeBase);
  const QString dir = fi.absolutePath() + QLatin1Char('/');
  // Sets cut as Info-ZIP does: NAME.z01, NAME.z02 … and the last one NAME.zip.
  const QString infoZip = dir + fi.completeBaseName() + QStringLiteral(".z%1").arg(n + 1, 2, 10, QLatin1Char('0'));
  if (QFileInfo::exists(infoZip)) return infoZip;
  // Numbered files: the volume number in three digits in front of the extension.
  QString base = fi.completeBaseName();
  // A base ending in three digits above zero marks a numbered set: for "backup003.zip", volume 0
  // is "backup001.zip" unless "backup003.z01" exists.
  const bool numbered = base.size() >= 3 && base.right(3).toInt() > 0;
  base.chop(std::min<qsizetype>(3, base.size()));
  const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
  const QString numberedName = dir + base + QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0')) + ext;
  // A missing volume is named as its set names its volumes.
  return numbered || QFileInfo::exists(numberedName) ? numberedName : infoZip;
}

void UtlZipFile::getNewDisk(int n) {
  m_inFile.close();
  m_diskNumber = n;
  m_volumeName = volumeName(n);
  if (!m_inFile.openRead(m_volumeName))
    throw UtlZipFileError::withText(
        11001, QStringLiteral("Teil %1 des Archivs fehlt: %2").arg(n + 1).arg(QDir::toNativeSeparators(m_volumeName)));
}

bool UtlZipFile::checkIfLastDisk(EndRecord& record, bool report) {
  // Comment and end-record offset are cleared first, so a failed look keeps nothing from the
  // archive before.
  m_zipCommentRaw.clear();
  m_eocdOffset = 0;
  if (!m_inFile.openRead(m_volumeName)) {
    if (report) throw UtlZipFileError(11001);
    showZipMessage(11002);
    return false;
  }
  auto loc = locateEndRecord(m_inFile);
  if (!loc) {
    if (!report) return false;
    unsigned char head[8];
    // A file that opens with the spanning signature and then a local header is reported as 11045;
    // any other file without an end record as 11036.
    const bool first =
        m_inFile.seek(0) == 0 && m_inFile.readExact(head, 8) && le32(head) == kSpanSig && le32(head + 4) == kLocalSig;
    // Folders have no volume labels: a first volume is always "the first file".
    throw UtlZipFileError(first ? 11045 : 11036);
  }
  if (loc->firstVolume) m_spanned = true;
  record = loc->record;
  m_eocdOffset = record.position;
  m_archiveEnd = loc->archiveEnd;
  m_archiveFileSize = loc->fileSize;
  // Bytes after the end record are left out of the archive; warning 10204 comes only when they are
  // not zero padding.
  if (loc->trailingBytes) {
    m_archiveEnd = loc->archiveEnd;
    if (!loc->zeroPadding) showZipMessage(10204);
  } else {
    m_archiveEnd = loc->fileSize;
  }
  m_zipCommentRaw = record.comment;
  return true;
}

UtlZipFile& UtlZipFile::updateContents() {
  if (processing()) return *this;
  m_contents.clear();
  if (m_zipSpec.isEmpty()) return *this;
  m_archiveFileSize = 0;
  m_cdStart = 0;
  m_zipStart = 0;
  m_zipCommentRaw.clear();
  m_spanned = false;
  m_volumeName = m_zipSpec;
  m_volumeBase = m_zipSpec;
  m_diskNumber = 0;
  m_lastDisk = 0;
  const QFileInfo fi(m_zipSpec);
  // A missing or empty file gives an empty list without an error, and the owner is still notified.
  if (!fi.isFile() || fi.size() == 0) {
    notifyDirUpdate();
    return *this;
  }
  bool failed = false;
  const UtlWaitCursor wait;
  int64_t start = 0;
  uint32_t stored = 0;
  try {
    m_driveRoot = fi.absolutePath() + QLatin1Char('/');
    if (!QFileInfo(m_driveRoot).isDir()) throw UtlZipFileError(11004, m_driveRoot);
    EndRecord end;
    // With report set every failure throws, so the result need not be checked here.
    checkIfLastDisk(end, true);
    m_lastDisk = end.thisDisk;
    if (m_lastDisk > 0) m_spanned = true;
    m_diskNumber = end.thisDisk;
    stored = end.cdOffset;
    // When the directory starts on another volume, reading begins at its stored offset there;
    // otherwise the start is counted back from the archive's end past the comment, the end record
    // and the directory.
    if (end.thisDisk != end.cdDisk) {
      getNewDisk(end.cdDisk);
      m_archiveEnd = m_inFile.size();
      start = end.cdOffset;
    } else {
      start = m_archiveEnd - end.cdSize - kEndSize - end.commentLength;
    }
    m_cdStart = start;
    m_zipStart = static_cast<uint32_t>(m_archiveEnd);
    m_structureWarning = false;
    // A computed start that differs from the stored offset means every stored offset is off by
    // that same amount, which is added to zipStart at the end.
    if (start != static_cast<int64_t>(end.cdOffset)) {
      m_structureWarning = true;
      showZipMessage(10203);
    }
    if (m_inFile.seek(start) < 0) throw UtlZipFileError(10201);
    for (int i = 0; i < end.totalEntries; ++i) {
      unsigned char h[kCentralSize];
      // When a volume ends before a full header, the next volume is opened and the header read
      // again from its start; running past the last volume is error 11013.
      while (m_inFile.read(h, kCentralSize) != kCentralSize) {
        if (m_diskNumber >= m_lastDisk) throw UtlZipFileError(11013);
        getNewDisk(m_diskNumber + 1);
      }
      if (le32(h) != kCentralSig) throw UtlZipFileError(11015);
      QByteArray name(le16(h + 28), '\0');
      if (!m_inFile.readExact(name.data(), name.size())) throw UtlZipFileError(11017);
      // Stored before decoding the name, since convertCodePage decides by these two bytes.
      m_madeByVersion = h[4];
      m_hostVersionNo = h[5];
      const QString shownName = utlReplaceForwardSlash(convertCodePage(name));
      const int64_t afterExtra = m_inFile.pos() + le16(h + 30);
      // Skips the extra field; a target past the end of the volume counts as a broken structure.
      if (m_inFile.seek(afterExtra) < 0 || afterExtra > m_inFile.size()) throw UtlZipFileError(10201);
      QString comment;
      if (const uint16_t cl = le16(h + 32); cl > 0) {
        QByteArray raw(cl, '\0');
        if (!m_inFile.readExact(raw.data(), cl)) throw UtlZipFileError(11022);
        comment = convertCodePage(raw);
      }
      // The lowest local-header offset is where the entries' data begins; starting from
      // archiveEnd, any entry lowers it.
      if (le32(h + 42) < m_zipStart) m_zipStart = le32(h + 42);
      // h + 4 is the 42 bytes after the signature that the entry's constructor reads.
      m_contents.emplace_back(h + 4, shownName, comment);
    }
    m_lastDisk = end.thisDisk;
  } catch (const UtlZipFileError& e) {
    showExceptionError(e);
    failed = true;
  } catch (...) {
    showZipMessage(10202);
    failed = true;
  }
  m_inFile.close();
  if (!failed) {
    // Shifts by the difference found above: stored 5000 and computed 5400 move zipStart up by 400.
    m_zipStart = static_cast<uint32_t>(m_zipStart + (start - static_cast<int64_t>(stored)));
  } else {
    // The name is dropped on failure, so a later extract stops with message 10102.
    m_zipSpec.clear();
    m_zipStart = 0;
  }
  notifyDirUpdate();
  return *this;
}

// --- extraction ------------------------------------------------------------------------------

UnzipParams UtlZipFile::unzipParams(const QString& archive) const {
  UnzipParams p;
  p.callerTag = m_owner ? 1 : 0;
  p.trace = m_trace;
  // The record's password buffer holds 256 characters.
  p.password = toAnsi(m_password.left(kPasswordBuffer - 1));
  p.test = m_extractOptions.test();
  p.verbose = m_verbose || m_trace;
  p.update = m_extractOptions.update();
  // With update also set, freshen is turned off.
  p.freshen = m_extractOptions.freshen() && !m_extractOptions.update();
  p.directories = m_extractOptions.dirNames();
  p.overwrite = m_extractOptions.overwrite();
  p.archiveName = archive;
  p.fileSpecs = m_filesArg;
  p.targetDir = m_extractDir;
  return p;
}

bool UtlZipFile::extract() {
  m_filesOperated = 0;
  m_filesFailed = 0;
  // Counts are reset before the checks, so a refused call leaves zero files operated and success
  // false.
  if (m_filesArg.isEmpty() || processing() || !m_owner) return false;
  if (m_zipSpec.isEmpty() || !QFileInfo(m_zipSpec).isFile()) {
    showZipMessage(10102);
    return false;
  }
  m_zipBusy = true;
  m_cancel = false;
  QString archive = m_zipSpec;
  bool joined = false;
  // A nonzero last disk marks a spanned set, which is joined into a temporary archive in the temp
  // folder, the system's unless one is set.
  if (m_lastDisk != 0) {
    QString dir = m_tempDir.isEmpty() ? QDir::tempPath() : m_tempDir;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    if (readSpan(m_zipSpec, dir) != 0) {
      m_zipBusy = false;
      return false;
    }
    archive = dir;
    joined = true;
  }
  try {
    UnzipParams p = unzipParams(archive);
    // Callbacks run on this object, which must outlive the engine call.
    p.callback = [this](const CallbackRecord& r) { return dispatchCallback(r); };
    m_filesOperated = unzDllExec(p, &m_filesFailed);
  } catch (...) {
    // An engine exception is shown as 10501, yet the result is still true; success tells whether
    // files were handled.
    showZipMessage(10501);
  }
  // The joined copy is removed in any case and the file list cleared, so each extraction needs its
  // list set again.
  if (joined) QFile::remove(archive);
  m_filesArg.clear();
  m_cancel = false;
  m_zipBusy = false;
  return true;
}

}  // namespace vz
