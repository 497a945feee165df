/*
 * Runs the diskette-set backup. backupDisk shows the last registered backup, asks for the folder
 * of diskette 1 and opens BackupWnd. Its showBackup first checks that there is room for the
 * temporary archive. Once the dialog is shown, doBackup starts from the event loop: compressPhase
 * zips a snapshot of the data folder into tempFile, then copyPhase cuts that archive into numbered
 * slices across diskettes, and the archive is removed afterwards in every case. The flags
 * m_compressing and m_copying tell cancelPb whether to set m_cancel for the running phase or to
 * close the dialog at once. The dialog's result is the code backupDisk reports and, on success,
 * records in the version-3 settings file.
 */
#include "backup/backupwnd.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

#include "backup/backup.h"
#include "backup/diskette.h"
#include "backup/oldbackup.h"
#include "backup/tablesnapshot.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "platform/gui/shellwindow.h"
#include "platform/base/filesync.h"
#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"
#include "platform/zipengine/folderzip.h"
#include "zip/utlzipfile.h"

namespace vz {

namespace {

const QString kWndFehler = QStringLiteral("Fehler");
// The largest single read and write in copyPhase. A block is also capped by the diskette's
// remaining free space and by the bytes still to copy: with 10000 bytes free and 50000 left, the
// block is 10000.
constexpr qint64 kBlock = 32000;

// The version-3 settings file in the program folder given by the global CPRGPFAD. backupDisk reads
// the last backup from it and records the new one.
QString v3Ini() { return globalText("CPRGPFAD") + QStringLiteral("VUZIRE.INI"); }

// The files an earlier diskette set left in the folder.
QStringList setFiles(const QString& folder) {
  // Matches the diskette-1 marker and every QXK_ slice. copyPhase erases only these, so other
  // files in the chosen folder stay. A folder still holding a slice of this run is refused before
  // this erase is reached.
  return findFiles(folder, QStringLiteral("Disk1_*_.001")) + findFiles(folder, QStringLiteral("QXK_*.*"));
}

}  // namespace

BackupWnd::BackupWnd(QWidget* owner) : DialogWindow(owner, u"BackupWnd") {
  m_work = control<gui::FixedText>(u"WORK");
  m_fileText = control<gui::FixedText>(u"FILETEXT");
  m_bar = control<gui::ProgressBar>(u"PROGRESSBAR1");
  // The default slice name, QXK_ followed by today's date as yyyyMMdd. backupDisk sets it again
  // from the same moment it shows to the user.
  target = QStringLiteral("QXK_") + backupNow().date().toString(QStringLiteral("yyyyMMdd"));
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          [help] { help->show(QStringLiteral("Version3")); });
}

// Returns -1 when no temporary name can be made, and 0 when the temporary file's volume has less
// free room than the folder's files plus 60000 bytes. For example, 1000000 bytes of data need
// 1060000 free. Otherwise it returns the dialog's result. The trailing slashes are needed because
// later paths are built as folder + name and drive + name.
int BackupWnd::showBackup() {
  if (tempFile.isEmpty()) makeTempFileName(tempFile, QStringLiteral("Utl"));
  if (tempFile.isEmpty()) return -1;
  if (!drive.isEmpty() && !drive.endsWith(QLatin1Char('/'))) drive += QLatin1Char('/');
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  qint64 sum = 0;
  for (const QString& name : backupFiles(folder)) sum += QFileInfo(folder + name).size();
  if (qint64(utlDiskFreeBytes(QFileInfo(tempFile).absolutePath())) < sum + 60000) return 0;
  return exec();
}

void BackupWnd::showEvent(QShowEvent* e) {
  DialogWindow::showEvent(e);
  // m_started makes the backup start only on the first show. The zero-delay timer lets showEvent
  // return and the dialog appear before the long work runs.
  if (!m_started) {
    m_started = true;
    QTimer::singleShot(0, this, [this] { doBackup(); });
  }
}

void BackupWnd::cancelPb() {
  // During a phase only the flag is set, and the running phase stops at its next check. Outside
  // the phases the dialog closes with 0.
  if (m_compressing || m_copying)
    m_cancel = true;
  else
    endDialog(0);
}

bool BackupWnd::chooseDiskFolder(int disk) { return vz::chooseDiskFolder(drive, disk); }

int BackupWnd::compressPhase() {
  m_compressing = true;
  m_work->setText(QStringLiteral("Komprimierung"));
  // The guard clears m_compressing on every return path, so a later cancelPb never waits on a
  // phase that has ended.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_compressing};
  // A leftover temporary archive is removed first. If it cannot be removed, the result is -5.
  if (QFileInfo::exists(tempFile) && !QFile::remove(tempFile)) return -5;
  QTemporaryDir copies;
  if (!copies.isValid()) return -3;
  // Each table is copied into `copies`, which is deleted when this function returns, after the zip
  // has read the copies. A failed or empty snapshot gives -3.
  const TableSnapshot snapshot = snapshotFolder(folder, copies.path());
  if (!snapshot.ok || snapshot.files.empty()) return -3;
  // The progress fraction runs from 0 to 1 and becomes 0 to 100 on the bar. processEvents keeps
  // the cancel button answering while zipping.
  const zip::ZipOutcome zipped = zip::zipFiles(snapshot.files, tempFile, QString(), [this](double f) {
    m_bar->setPosition(int(f * 100));
    QCoreApplication::processEvents();
  });
  // An archive holding no files counts as a failure, just like a failed zip.
  if (!zipped.ok() || zipped.files == 0) return -3;
  return 0;
}

int BackupWnd::copyPhase() {
  m_copying = true;
  m_work->setText(QStringLiteral("Auf Diskette kopieren"));
  m_fileText->setText(target);
  m_bar->setRange(1, 100);
  m_bar->setPosition(1);
  QFile archive(tempFile);
  if (!archive.open(QIODevice::ReadOnly)) {
    m_copying = false;
    return -2;
  }
  const qint64 total = archive.size();
  qint64 remaining = total;
  int disk = 1;
  int result = 0;
  // Holds the canonical paths of the slices written in this run. Canonical paths make the same
  // folder reached by another spelling still count as used.
  QStringList used;  // slices of this run
  bool justChosen = false;
  // One pass tries to fill one diskette. A pass that fails a check asks for another folder and
  // loops back without advancing `disk`.
  while (remaining > 0 && result == 0) {
    QCoreApplication::processEvents();
    // If the diskette folder is missing, the user is asked to insert the diskette and then to
    // choose its folder. Refusing either step cancels the run.
    if (!QFileInfo(drive).isDir()) {
      if (!utlMessageOkCancel(QStringLiteral("Diskette #%1\r\nin Laufwerk %2 einlegen.").arg(disk).arg(drive),
                              QStringLiteral("Kopieren"), 2) ||
          !chooseDiskFolder(disk)) {
        m_cancel = true;
        break;
      }
      justChosen = true;
      continue;
    }
    // Shows the error, asks for another folder for the same disk number, and cancels the run if
    // none is chosen.
    auto changeDisk = [&](const QString& text) {
      utlMessageAlert(text, kWndFehler);
      if (!chooseDiskFolder(disk)) m_cancel = true;
      justChosen = true;
    };
    // A diskette that still holds a slice of this run was not changed.
    bool same = false;
    for (const QString& name : findFiles(drive, target + QStringLiteral(".*")))
      same = same || used.contains(QFileInfo(drive + name).canonicalFilePath());
    if (same) {
      // After the prompt the folder is asked for at once; a chosen one that was used is refused.
      if (justChosen) utlMessageAlert(QStringLiteral("Bitte Diskette wechseln."), kWndFehler);
      if (!chooseDiskFolder(disk)) {
        m_cancel = true;
        break;
      }
      justChosen = true;
      continue;
    }
    if (!QFileInfo(drive).isWritable()) {
      changeDisk(QStringLiteral("Diskette nicht beschreibbar.\r\nBitte Diskette wechseln."));
      if (m_cancel) break;
      continue;
    }
    for (const QString& name : setFiles(drive)) QFile::remove(drive + name);
    // Only diskette 1 gets the marker. Its name carries the archive's total size, so an archive of
    // 1450000 bytes gives Disk1_1450000_.001.
    if (disk == 1) {
      QFile marker(drive + QStringLiteral("Disk1_%1_.001").arg(total));
      if (!marker.open(QIODevice::WriteOnly)) {
        changeDisk(QStringLiteral("Fehler beim Erstellen der Datei\r\nBitte Diskette aus Laufwerk nehmen."));
        if (m_cancel) break;
        continue;
      }
    }
    // The slice number has three digits, so the second diskette gets <target>.002.
    QFile chunk(drive + target + QStringLiteral(".%1").arg(disk, 3, 10, QLatin1Char('0')));
    if (!chunk.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      changeDisk(QStringLiteral("Fehler beim Erstellen der Datei\r\nBitte Diskette aus Laufwerk nehmen."));
      if (m_cancel) break;
      continue;
    }
    // freeSpaceProbe replaces the volume query when set. All writes on this diskette are limited
    // to this amount.
    qint64 free = freeSpaceProbe ? freeSpaceProbe(drive) : qint64(utlDiskFreeBytes(drive));
    // Remembers where the slice began, so a failed diskette can be rewritten from the same archive
    // offset.
    const qint64 sliceStart = archive.pos();
    const qint64 remainingAtStart = remaining;
    bool rewrite = false;
    while (free > 0 && remaining > 0 && !m_cancel) {
      const QByteArray block = archive.read(std::min({free, remaining, kBlock}));
      // A failed read sets -4. That ends the outer loop through its result check.
      if (block.isEmpty()) {
        utlMessageAlert(QStringLiteral("Quelldatei kann nicht gelesen werden.\r\nOperation abgebrochen."), kWndFehler);
        result = -4;
        break;
      }
      if (chunk.write(block) != block.size()) {
        rewrite = true;
        break;
      }
      remaining -= block.size();
      free -= block.size();
      // The bar shows the share of the whole archive copied so far, not the share of this
      // diskette.
      m_bar->setPosition(int(percentOf(total - remaining, total)));
      QCoreApplication::processEvents();
    }
    // The slice lasts on the diskette before the next one is asked for.
    if (!rewrite && (!chunk.flush() || !flushFile(chunk.handle()))) rewrite = true;
    chunk.close();
    // `remaining == remainingAtStart` also catches a diskette with no free room, where the inner
    // loop never runs. That slice is dropped and this diskette number is tried again on another
    // folder.
    if (rewrite || remaining == remainingAtStart) {
      // Nothing (or not all) of the slice reached this diskette: it is written again.
      chunk.remove();
      archive.seek(sliceStart);
      remaining = remainingAtStart;
      changeDisk(QStringLiteral("Diskette nicht beschreibbar.\r\nBitte Diskette wechseln."));
      if (m_cancel) break;
      continue;
    }
    // Only a slice that was flushed completely is recorded. Clearing justChosen means a later
    // reuse of this folder is refused without the extra alert.
    used << QFileInfo(chunk.fileName()).canonicalFilePath();
    justChosen = false;
    if (m_cancel || result != 0) break;
    // After the prompt the same folder is checked again. If the diskette was not changed, it still
    // holds this run's slice and is refused as `same`.
    if (remaining > 0) {
      ++disk;
      utlMessageInfo(QStringLiteral("Diskette #%1\r\nin Laufwerk %2 einlegen.").arg(disk).arg(drive),
                     QStringLiteral("Kopieren"));
    }
  }
  archive.close();
  m_copying = false;
  return result;
}

// The phase codes become the dialog result: 0 when cancelled, 1 on success, otherwise the negative
// code. The copy phase runs only after a successful, uncancelled compression.
void BackupWnd::doBackup() {
  int result = compressPhase();
  if (result == 0 && !m_cancel) result = copyPhase();
  QFile::remove(tempFile);
  endDialog(m_cancel ? 0 : result == 0 ? 1 : result);
}

// The texts match the codes listed for showBackup. Any other code gets the general "Fehler".
QString backupDiskErrorText(int code) {
  switch (code) {
    case -1:
      return QStringLiteral("Fehlender temporärer Dateiname im Aufruf.");
    case -2:
      return QStringLiteral("Kann komprimierte Datei nicht öffnen.");
    case -3:
      return QStringLiteral("Fehler während der Komprimierung.");
    case -4:
      return QStringLiteral("Kann Quelldatei nicht lesen.");
    case -5:
      return QStringLiteral("Die alte temporäre Datei kann nicht gelöscht werden.");
    default:
      return QStringLiteral("Fehler");
  }
}

int backupDisk(gui::ShellWindow& shell) {
  // The message shows the registered date, time and drive letter from [Sicherheitskopie], plus the
  // weekday of the stored date. It asks for the diskette named after today's weekday.
  const IniFile ini(v3Ini());
  const QString datum = ini.getString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Datum"));
  const QDateTime now = backupNow();
  const QString today = now.toString(QStringLiteral("dd.MM.yyyy"));
  utlMessageInfo(
      QStringLiteral("Heute ist der ") + today + QStringLiteral(".\r\n\r\nLegen Sie also die ") +
      weekdayName(now.date().dayOfWeek()).toUpper() +
      QStringLiteral("s-Diskette\r\nins Disketten-Laufwerk!\r\n\r\nLetzte registrierte Sicherheitskopie:\r\n") + datum +
      QStringLiteral("  -  ") + ini.getString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Uhrzeit")) +
      QStringLiteral("\r\n(") + weekdayOfDateText(datum) + QStringLiteral(")\r\nLaufwerk ") +
      ini.getString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk")) + QStringLiteral(":\\"));
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  request.caption = QStringLiteral("Ordner der Diskette #1 wählen");
  const QStringList chosen = UiService::instance().chooseFiles(request);
  // A missing or blank folder choice returns 0 before any window opens, and no cancel message is
  // shown.
  if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) return 0;

  BackupWnd wnd(&shell);
  wnd.folder = dataDirectory();
  wnd.drive = chosen.first().trimmed();
  // Uses the same `now` as the message, so the slice names carry the date the user was shown.
  wnd.target = QStringLiteral("QXK_") + now.toString(QStringLiteral("yyyyMMdd"));
  const int result = wnd.showBackup();
  // Laufwerk is always written as the letter A, whatever folder was chosen.
  if (result > 0) {
    utlMessageInfo(QStringLiteral("Backup erfolgreich beendet!\r\nLaufwerk ") + wnd.drive);
    IniFile out(v3Ini());
    out.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Datum"), today);
    out.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Uhrzeit"),
                    now.toString(QStringLiteral("HH:mm:ss")));
    out.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk"), QStringLiteral("A"));
  } else if (result == 0) {
    utlMessageInfo(QStringLiteral("Abbruch durch Anwender"));
  } else {
    utlMessageStop(backupDiskErrorText(result));
  }
  return result;
}

}  // namespace vz
