/*
 * Restores a diskette backup by joining its slices into one temporary file and then testing and
 * extracting that archive into the data directory. showRestore makes sure a temporary file name
 * exists and that the diskette folder ends in '/', then runs the dialog. The first time the window
 * is shown, it schedules doRestore, which runs copyPhase and then, if the copy succeeded,
 * decompressPhase, deletes the temporary file and closes the dialog with the result code. Both
 * phases call pump between steps so the cancel button can set m_cancel. The zip control's progress
 * callback moves the bar and passes m_cancel back to the control.
 */
#include "backup/restorewnd.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QTimer>

#include "backup/diskette.h"
#include "backup/oldbackup.h"
#include "backup/restore.h"
#include "core/messageboxes.h"
#include "platform/base/pathresolver.h"
#include "platform/gui/helpdisplay.h"
#include "platform/zipengine/folderzip.h"

namespace vz {

namespace {

const QString kRestoreWndFehler = QStringLiteral("Fehler");
// Bytes read from a slice in one step; between steps the bar moves and events are pumped, so a
// cancel takes effect after at most one block.
constexpr qint64 kRestoreBlock = 32000;
// No diskette set comes near this; a marker beyond it is no size at all.
constexpr qint64 kMaxTotal = qint64(1) << 40;

// The prompt for diskette `disk`. With `dot` set a full stop is added, as in the notice after a
// slice is finished; the retry prompt for an unreachable folder has none.
QString diskText(int disk, const QString& drive, bool dot) {
  return QStringLiteral("Diskette #%1\r\nin Laufwerk %2 einlegen").arg(disk).arg(drive) +
         (dot ? QStringLiteral(".") : QString());
}

// The total of the marker "Disk1_<total>_.001": digits only, above 0; -1 otherwise.
qint64 markerTotal(const QString& marker) {
  // Worked trace for "Disk1_123456_.001": first is 5, next is 12, so digits is "123456" and the
  // result is 123456. "Disk1_.001" has no second '_' and gives -1.
  const int first = marker.indexOf(QLatin1Char('_'));
  const int next = marker.indexOf(QLatin1Char('_'), first + 1);
  if (first < 0 || next < 0) return -1;
  const QString digits = marker.mid(first + 1, next - first - 1);
  // Fifteen digits stay far below the 19 that qint64 can hold, so toLongLong cannot overflow here.
  if (digits.isEmpty() || digits.size() > 15) return -1;
  // isDigit also accepts non-ASCII digits; the check above 127 rejects them.
  for (const QChar c : digits)
    if (!c.isDigit() || c.unicode() > 127) return -1;
  const qint64 total = digits.toLongLong();
  return total > 0 && total <= kMaxTotal ? total : -1;
}

}  // namespace

// Finds the window's controls by name and creates the zip control that reports its events to this
// window. The help key shows the "Version3" topic.
RestoreWnd::RestoreWnd(QWidget* owner) : DialogWindow(owner, u"RestoreWnd") {
  m_work = control<gui::FixedText>(u"WORK");
  m_fileText = control<gui::FixedText>(u"FILETEXT");
  m_bar = control<gui::ProgressBar>(u"PROGRESSBAR1");
  m_zip = new UtlZipFileCtrl(this, 104);
  getTempDir(target);
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          [help] { help->show(QStringLiteral("Version3")); });
}

RestoreWnd::~RestoreWnd() = default;

// Reads characters 4 to 11 of the base name as yyyyMMdd. If they do not form a valid date, they
// are returned unchanged, so a short or odd name still shows something.
QString RestoreWnd::baseDate(const QString& base) {
  const QDate d = QDate::fromString(base.mid(4, 8), QStringLiteral("yyyyMMdd"));
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : base.mid(4, 8);
}

// Returns -6 without opening the window when no temporary file name can be made. Every later path
// is built as drive + file name, which is why the '/' is added here; an empty drive stays empty.
int RestoreWnd::showRestore() {
  if (tempFile.isEmpty()) makeTempFileName(tempFile, QStringLiteral("Utl"));
  if (tempFile.isEmpty()) return -6;
  if (!drive.isEmpty() && !drive.endsWith(QLatin1Char('/'))) drive += QLatin1Char('/');
  return exec();
}

void RestoreWnd::showEvent(QShowEvent* e) {
  DialogWindow::showEvent(e);
  // The flag makes sure the restore starts only once, even if the window is shown again.
  if (!m_started) {
    m_started = true;
    // The zero-delay timer lets the window appear and paint before the long copy begins.
    QTimer::singleShot(0, this, [this] { doRestore(); });
  }
}

// Runs pending events so the window repaints and cancelPb can run while the copy and extract loops
// are busy.
void RestoreWnd::pump() { QCoreApplication::processEvents(); }

void RestoreWnd::cancelPb() {
  // Outside a phase the button only closes the window, and never as a success.
  if (m_copying || m_decompressing)
    m_cancel = true;
  else
    endDialog(0);
}

bool RestoreWnd::chooseDiskFolder(int disk) { return vz::chooseDiskFolder(drive, disk); }

// Returns 0 when every slice was copied or the user cancelled (a cancel also sets m_cancel), and a
// negative code otherwise. remaining starts at 1 only so the loop runs; diskette 1 replaces it
// with the total from the marker.
int RestoreWnd::copyPhase() {
  m_copying = true;
  m_work->setText(QStringLiteral("Kopieren von Diskette"));
  m_fileText->setText(QString());
  m_bar->setRange(1, 100);
  m_bar->setPosition(1);
  QFile out(tempFile);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    utlMessageAlert(QStringLiteral("Kann nicht auf Diskette schreiben.\r\nVorgang abgebrochen."), kRestoreWndFehler);
    return -4;
  }
  int result = 0;
  int disk = 1;
  qint64 remaining = 1, total = 0;
  QString base;
  QByteArray buffer;
  while (remaining > 0) {
    pump();
    // If the diskette folder cannot be reached, the user is asked to insert the diskette or choose
    // a folder. Declining ends the copy as a cancel; otherwise the loop checks again.
    if (!QFileInfo(drive).isDir() || !QFileInfo(drive).isReadable()) {
      if (!utlMessageOkCancel(diskText(disk, drive, false), QStringLiteral("Kopieren"), 2) || !chooseDiskFolder(disk)) {
        m_cancel = true;
        break;
      }
      continue;
    }
    // Only diskette 1 carries the marker and the first slice. Here the total is read, free space
    // is checked, and the user confirms the backup's date before any byte is copied.
    if (disk == 1) {
      const QStringList markers = findFiles(drive, QStringLiteral("Disk1_*.001"));
      if (markers.isEmpty()) {
        utlMessageAlert(QStringLiteral("Falsche Diskette!\r\nBitte Diskette wechseln."), kRestoreWndFehler);
        if (!chooseDiskFolder(disk)) {
          m_cancel = true;
          break;
        }
        continue;
      }
      total = markerTotal(markers.first());
      if (total < 0) {
        utlMessageAlert(QStringLiteral("Die Diskette nennt keine gültige Größe der Sicherung.\r\nVorgang abgebrochen."),
                        kRestoreWndFehler);
        result = -3;
        break;
      }
      remaining = total;
      // Free space equal to the total already counts as too little.
      if (qint64(utlDiskFreeBytes(target)) <= total) {
        utlMessageStop(QStringLiteral("Nicht genug Platz zum Speichern der Datei!\r\nVorgang abgebrochen."),
                       kRestoreWndFehler);
        result = -1;
        break;
      }
      const QStringList chunks = findFiles(drive, QStringLiteral("QXK*.001"));
      if (chunks.isEmpty()) {
        utlMessageAlert(QStringLiteral("Ungültige Backup-Diskette\r\nBitte Diskette wechseln."), kRestoreWndFehler);
        if (!chooseDiskFolder(disk)) {
          m_cancel = true;
          break;
        }
        continue;
      }
      // The base name is the slice's name up to its first dot; slices on later diskettes are found
      // by adding their number to it.
      base = chunks.first().section(QLatin1Char('.'), 0, 0);
      if (!utlMessageYesNo(QStringLiteral("Diese Sicherheitskopie vom \r\n") + baseDate(base) + QStringLiteral(" (=") +
                               weekdayOfDateText(baseDate(base)).toUpper() + QStringLiteral(") einlesen?"),
                           QStringLiteral("Restore"), 1)) {
        m_cancel = true;
        break;
      }
    }
    // Diskette 2 gives base + ".002": the number is padded to three digits with '0'.
    const QString chunkName = base + QStringLiteral(".%1").arg(disk, 3, 10, QLatin1Char('0'));
    QStringList found = findFiles(drive, chunkName);
    if (found.isEmpty() && disk > 1) {
      // Another folder for this diskette; one without the slice is the wrong diskette.
      if (!chooseDiskFolder(disk)) {
        m_cancel = true;
        break;
      }
      found = findFiles(drive, chunkName);
    }
    QFile chunk(drive + (found.isEmpty() ? chunkName : found.first()));
    if (found.isEmpty() || !chunk.open(QIODevice::ReadOnly)) {
      utlMessageStop(QStringLiteral("Fehler beim Öffnen der Datei!\r\nVorgang abgebrochen."), kRestoreWndFehler);
      result = -2;
      break;
    }
    // A slice must hold something and no more than the set still lacks.
    const qint64 size = chunk.size();
    if (size <= 0 || size > remaining) {
      utlMessageAlert(
          QStringLiteral("Die Datei %1 passt nicht zu dieser Sicherung.\r\nVorgang abgebrochen.").arg(chunk.fileName()),
          kRestoreWndFehler);
      result = -3;
      break;
    }
    // The loop ends at the end of the slice, on a cancel, or on a read or write error; each error
    // sets result and leaves through the check below.
    while (!chunk.atEnd() && !m_cancel) {
      buffer = chunk.read(kRestoreBlock);
      if (buffer.isEmpty() && chunk.error() != QFileDevice::NoError) {
        utlMessageAlert(QStringLiteral("Kann Quelldatei nicht lesen.\r\nVorgang abgebrochen."), kRestoreWndFehler);
        result = -3;
        break;
      }
      // An empty read with no error means there was nothing left to read.
      if (buffer.isEmpty()) break;
      if (out.write(buffer) != buffer.size()) {
        utlMessageAlert(QStringLiteral("Kann nicht auf Diskette schreiben.\r\nVorgang abgebrochen."),
                        kRestoreWndFehler);
        result = -4;
        break;
      }
      // Worked example: with a total of 100000 and a first slice of 60000, remaining is 40000
      // after diskette 1. A second slice of 50000 would then fail the size check above with -3.
      remaining -= buffer.size();
      m_bar->setPosition(int(percentOf(total - remaining, total)));
      pump();
    }
    chunk.close();
    if (m_cancel || result != 0) break;
    // Bytes are still missing, so the next diskette is asked for. The loop then looks in the same
    // folder first and asks for another folder only if the slice is not there.
    if (remaining > 0) {
      ++disk;
      utlMessageInfo(diskText(disk, drive, true), QStringLiteral("Kopieren"));
    }
  }
  // A failed flush turns into -4 only when nothing else has failed and the user did not cancel.
  if (!out.flush() && result == 0 && !m_cancel) result = -4;
  out.close();
  m_copying = false;
  return result;
}

// Returns 1 when the files were put in place, 0 on a cancel, and a negative code otherwise. The
// callback given to restoreThroughStaging fills the staging folder and its file names; code
// carries the lambda's own failure, and any other failure falls back to -5.
int RestoreWnd::decompressPhase() {
  m_decompressing = true;
  m_work->setText(QStringLiteral("Dekomprimierung"));
  int code = 0;
  const RestoreOutcome out =
      restoreThroughStaging(target, [&](const QString& staging, QStringList& names, QString& error) {
        std::vector<zip::ArchiveEntry> entries;
        // The joined archive is tested before extraction, so a damaged set never reaches the
        // staging folder.
        const zip::ZipOutcome tested = zip::testArchive(tempFile, QString(), &entries);
        if (!tested.ok()) {
          error = QStringLiteral("Die Sicherung auf den Disketten ist beschädigt.\r\n") + tested.text();
          code = -5;
          return false;
        }
        UtlZipFile& z = m_zip->zipFile();
        z.setFileName(tempFile);
        z.extractOptions().setOverwrite(true);
        z.setExtractDir(staging);
        z.filesArg() << QStringLiteral("*.*");
        z.extract();
        // A cancel reaches this point through the progress callback; returning false here makes
        // the result 0 below instead of an error.
        if (m_cancel) return false;
        // Nothing extracted, or any single file failing, rejects the whole staging folder.
        if (z.filesOperated() == 0 || z.filesFailed() > 0) {
          code = -5;
          return false;
        }
        // Only plain files directly in the staging folder are listed, hidden ones included.
        names = QDir(staging).entryList(QDir::Files | QDir::Hidden);
        return true;
      });
  m_decompressing = false;
  if (out.ok) {
    if (!out.note.isEmpty()) utlMessageAlert(out.note, kRestoreWndFehler);
    if (!out.linked.isEmpty()) utlMessageInfo(out.linked);
    return 1;
  }
  if (m_cancel) return 0;
  if (!out.error.isEmpty()) utlMessageAlert(out.error + out.unchangedLine(), kRestoreWndFehler);
  return code != 0 ? code : -5;
}

// The temporary file is deleted on every outcome. A cancel closes the dialog with 0, whatever code
// the phases returned.
void RestoreWnd::doRestore() {
  int result = copyPhase();
  if (!m_cancel && result == 0) result = decompressPhase();
  QFile::remove(tempFile);
  endDialog(m_cancel ? 0 : result);
}

// New sets the bar to one step per 32768 bytes of the file. A 100000-byte file gives n = 3, so the
// range is 1 to 3; a file under 32768 bytes shows full at once. Update adds one step and stops at
// the maximum. End resets the bar for the next file.
Value RestoreWnd::onUtlZipProgress(UtlZipFileCtrl*, ZipAction action, const QString& file, int64_t size) {
  switch (action) {
    case ZipAction::New: {
      m_fileText->setText(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
      const int n = int(size / 32768);
      m_bar->setRange(1, n > 1 ? n : 1);
      m_bar->setPosition(1);
      if (size < 32768) m_bar->setPosition(m_bar->maximum());
      break;
    }
    case ZipAction::Update:
      if (m_bar->position() < m_bar->maximum()) m_bar->setPosition(m_bar->position() + 1);
      break;
    case ZipAction::End:
      m_fileText->setText(QString());
      m_bar->setRange(1, 10);
      m_bar->setPosition(1);
      break;
    default:
      break;
  }
  pump();
  // m_cancel goes back to the zip control, so a cancel pressed during pump stops the extraction.
  return m_cancel;
}

// Messages from the zip control are shown only when debug is set; otherwise they are dropped.
Value RestoreWnd::onUtlZipMessage(UtlZipFileCtrl*, int code, const QString& text) {
  if (debug)
    utlMessageAlert(QStringLiteral("Message #%1\r\n").arg(code) + text,
                    QStringLiteral("Error Message From Zip/Unzip DLL"));
  return {};
}

}  // namespace vz
