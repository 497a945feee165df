/*
 * Runs the version-3 backup and restore, shows what a backup holds, and takes over data from
 * VU-ZIRE 1.8x. A version-3 slot is the folder QX-Backups/VUZire/<weekday>.QXK/ on a drive, marked
 * by the record __BACKUP.QXK (date, time, letter) that backupZipVers3 writes and readV3Info reads
 * back; drive "A", or the Diskette setting "JA", sends the user to a folder of their own instead.
 * Restores and the 1.8 import fill a staging folder through a callback handed to
 * restoreThroughStaging, which lists the names it staged and returns false with an error text to
 * stop. Afterwards the shell commands JAHRSETZEN and REORGANISATION, or JAHRABGLEICH, bring the
 * program in line with the files then on disk.
 */
#include "backup/oldbackup.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>

#include "backup/backup.h"
#include "backup/backupwnd.h"
#include "backup/tablesnapshot.h"
#include "backup/dlgkopierziel.h"
#include "backup/drives.h"
#include "backup/restore.h"
#include "backup/restorewnd.h"
#include "controls/mydbserver.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/schooltree.h"
#include "core/qxuserini.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "platform/gui/shellwindow.h"
#include "data/filecheck.h"
#include "data/maintenancelock.h"
#include "data/maintenanceui.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/textbox.h"
#include "users/workstation.h"
#include "util/utlchoosefolder.h"

namespace vz {

namespace {

const QString kOldHinweis = QStringLiteral("Hinweis");
const QString kOldFehler = QStringLiteral("Fehler");
const QString kAbfrage = QStringLiteral("Abfrage");
const QString kCrlf = QStringLiteral("\r\n");

// VUZIRE.INI in the program folder, the file backupZipVers3 writes its date, time and letter to.
QString v3Setting(const char* key) {
  return IniFile(globalText("CPRGPFAD") + QStringLiteral("VUZIRE.INI"))
      .getString(QStringLiteral("Sicherheitskopie"), QString::fromLatin1(key));
}

// The same section, but from the current ini file; restoreZipVers3 shows this one as the last
// registered backup, while backupDatumDisk and backupDatumZip read v3Setting.
QString currentSetting(const char* key) {
  return IniFile(globalText("CINIPFAD") + globalText("QXINIDATEI"))
      .getString(QStringLiteral("Sicherheitskopie"), QString::fromLatin1(key));
}

void stopBox(const QString& text) { gui::errorBox(kOldHinweis, text); }

// The tables a 1.8 data folder gives, in the order they are taken over.
const char* const kTables18[] = {"ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF", "INVENTAR.DBF", "INV_RAUM.DBF", "INV_FACH.DBF"};

}  // namespace

// ---- helpers

QString weekdayOfDateText(const QString& date) {
  // Only the dd.MM.yyyy form is accepted; anything else, blank ini values included, gives an empty
  // weekday, so the "()" in the messages stays empty.
  const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("dd.MM.yyyy"));
  return d.isValid() ? weekdayName(d.dayOfWeek()) : QString();
}

V3Info readV3Info(const QString& path) {
  // The buffer starts as 20 spaces and at most 20 read bytes overwrite its start, so a short or
  // missing file leaves blank fields, never short ones.
  QByteArray bytes(20, ' ');
  QFile f(resolvePath(path));
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray read = f.read(20);
    bytes.replace(0, read.size(), read);
  }
  const QString text = QString::fromLatin1(bytes);
  // Ten characters of date, eight of time and one letter: the layout backupZipVers3 writes as date
  // + time + letter.
  return {text.mid(0, 10), text.mid(10, 8), text.mid(18, 1)};
}

QString v3SlotFolder(const QString& root, int dayOfWeek) {
  // The folder ends with "/", so file names such as __BACKUP.QXK can simply be appended.
  return resolvePath(root + QStringLiteral("QX-Backups/VUZire/") + weekdayName(dayOfWeek) + QStringLiteral(".QXK/"));
}

bool utlMessageOkCancel(const QString& text, const QString& caption, int defaultButton) {
  MessageRequest r;
  r.icon = MsgIcon::Question;
  r.caption = caption;
  r.text = text;
  r.buttons = MsgButtons::OkCancel;
  // Only 2 makes Cancel the default button; every other value defaults to Ok.
  r.defaultButton = defaultButton == 2 ? MsgAnswer::Cancel : MsgAnswer::Ok;
  return UiService::instance().message(r) == MsgAnswer::Ok;
}

long percentOf(qint64 done, qint64 total) {
  // Both values are shifted right by 3 together until done is at most 10,000,000, which keeps
  // their ratio and lets d * 100 fit in 32 bits; e.g. 80,000,000 of 160,000,000 becomes 10,000,000
  // of 20,000,000, and 1,000,000,000 / 20,000,000 gives 50.
  quint64 d = quint64(done), t = quint64(total);
  while (d > 10000000u) {
    d >>= 3;
    t >>= 3;
  }
  // A total of zero, or one shifted down to zero, gives 0 instead of a division by zero.
  return t == 0 ? 0 : long(quint32(d * 100u) / quint32(t));
}

bool getTempDir(QString& dir) {
  dir = QDir::tempPath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  // dir is set even when the result is false; the result only says whether the folder exists.
  return QFileInfo(dir).isDir();
}

bool makeTempFileName(QString& name, const QString& prefix, const QString& dir) {
  QString folder = dir;
  if (folder.isEmpty() && !getTempDir(folder)) return false;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  // QTemporaryFile replaces the XXXXXX with random characters; the prefix is cut to three
  // characters.
  QTemporaryFile probe(folder + prefix.left(3) + QStringLiteral("XXXXXX.TMP"));
  if (!probe.open()) {
    name.clear();
    return false;
  }
  name = probe.fileName();
  probe.close();
  // The probe file is removed again, so only its name is handed back and no file stays behind.
  probe.remove();
  return true;
}

QStringList findFiles(const QString& folder, const QString& pattern) {
  QDir dir(folder);
  dir.setNameFilters({pattern});
  dir.setFilter(QDir::Files | QDir::Hidden);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  return dir.entryList();  // name filters compare without regard to case
}

// ---- the weekday chooser

DlgTag::DlgTag(QWidget* owner) : DialogWindow(owner, u"dlgTag_vo") {
  // The help key opens the topic Version3 of vuzire.chm; the display and the shortcut belong to
  // the dialog.
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          [help] { help->show(QStringLiteral("Version3")); });
}

void DlgTag::setAnzeige(const QString& text) { control(u"TXTANZEIGE")->setText(text); }

int DlgTag::exec() {
  const int r = DialogWindow::exec();
  // Any other result, such as a cancel or a closed window, becomes 0, which every caller here
  // takes as no day chosen.
  return r >= 1 && r <= 7 ? r : 0;
}

// ---- RESTORE_VERS3

void restoreVers3(gui::ShellWindow& shell) {
  // Any active workstation besides one blocks the restore before any setting is touched.
  if (activeWorkstationCount() > 1) {
    stopBox(QStringLiteral("Es sind noch andere Anwender aktiv.\r\nRestore im Moment nicht möglich!"));
    return;
  }
  const QString diskette = v3Setting("Diskette");
  // ISBACKUP is set before the drive is chosen and is not reset in this function.
  setGlobal(Symbol(QStringLiteral("ISBACKUP")), true);
  QString drive;
  // "JA", in any case and with spaces around it, skips the drive choice and forces the folder
  // route.
  if (diskette.trimmed().toUpper() == QLatin1String("JA")) {
    drive = QStringLiteral("A");
  } else {
    drive = getKopierziel();
    if (drive.isEmpty()) return;
  }
  // Letter A, forced or chosen, restores from a folder; any other letter goes to its weekday slot,
  // passed upper-cased.
  if (drive.left(1).toUpper() == QLatin1String("A"))
    restoreDisk(shell);
  else
    restoreZipVers3(shell, drive.left(1).toUpper());
}

bool restoreZipVers3(gui::ShellWindow& shell, const QString& drive) {
  const QString datum = currentSetting("Datum");
  const QString uhrzeit = currentSetting("Uhrzeit");
  if (!isDiskReady(drive)) {
    utlMessageAlert(QStringLiteral("Laufwerk ") + driveText(drive, true) + QStringLiteral(" nicht gefunden!"),
                    kOldFehler);
    return false;
  }
  const QString root = driveRoot(drive);
  QString folder;
  // The weekday choice repeats until a slot with an info file is found; a cancel ends the restore
  // with false.
  for (;;) {
    DlgTag dlg(&shell);
    dlg.setWindowTitle(QStringLiteral("Backup-Info"));
    dlg.setAnzeige(QStringLiteral("Bitte gewünschter Tag auswählen:"));
    const int day = dlg.exec();
    if (day < 1 || day > 7) return false;
    folder = v3SlotFolder(root, day);
    // A slot counts only when its __BACKUP.QXK is a file; the weekday folder alone is not enough.
    if (QFileInfo(resolvePath(folder + QStringLiteral("__BACKUP.QXK"))).isFile()) break;
    utlMessageAlert(QStringLiteral("Kein ") + weekdayName(day) + QStringLiteral("-Backup von VU-ZIRE") + kCrlf +
                        QStringLiteral("auf Laufwerk ") + driveText(drive, true) + QStringLiteral(" vorhanden!"),
                    kOldHinweis);
  }
  const V3Info info = readV3Info(folder + QStringLiteral("__BACKUP.QXK"));
  const QString question = QStringLiteral("Diese Sicherheitskopie ist vom:\r\n") + info.date + QStringLiteral("  -  ") +
                           info.time + kCrlf + QStringLiteral("(") + weekdayOfDateText(info.date) +
                           QStringLiteral(")") + kCrlf + kCrlf +
                           QStringLiteral("Letzte registrierte Sicherheitskopie:") + kCrlf + datum +
                           QStringLiteral("  -  ") + uhrzeit + kCrlf + QStringLiteral("(") + weekdayOfDateText(datum) +
                           QStringLiteral(")") + kCrlf + QStringLiteral("Laufwerk ") + storedDriveText(info.letter) +
                           kCrlf + kCrlf + QStringLiteral("Diese Sicherheitskopie tatsächlich einlesen?");
  if (!utlMessageYesNo(question, kAbfrage, 2)) return false;

  // Every file of the folder, copied beside the live data first.
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  // dlgProgress may yield no dialog, so every use below checks the pointer first.
  std::unique_ptr<ProgressDialog> progress = MaintenanceUi::instance().dlgProgress();
  if (progress) {
    progress->setCaption(QStringLiteral("Sicherheitskopie zurücklesen..."));
    progress->setCancel(false);
    // The count is the number of files, so update(++n, …) reaches it with the last file.
    progress->setCount(int(files.size()));
    progress->show();
  }
  const RestoreOutcome out =
      restoreThroughStaging(dataDirectory(), [&](const QString& staging, QStringList& names, QString& error) {
        int n = 0;
        for (const QString& name : files) {
          if (progress) progress->update(++n, name.toUpper());
          // Each file goes into the staging folder under its own name; the first failed copy stops
          // the callback with a message naming the source, and names lists only what was staged.
          if (!QFile::copy(folder + name, staging + name)) {
            error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(folder + name);
            return false;
          }
          names << name;
        }
        return true;
      });
  // The progress dialog is ended before any message box appears.
  if (progress) progress->endDialog();
  if (!out.ok) {
    utlMessageAlert(
        QStringLiteral("Die Sicherheitskopie konnte nicht eingelesen werden.\r\n") + out.error + out.unchangedLine(),
        kOldFehler);
    shell.runCommand(u"JAHRABGLEICH");  // the year of the files that stay
    return false;
  }
  utlMessageInfo(QStringLiteral("Restore erfolgreich beendet!") + out.doneLines());
  // Kept alive while the two commands below run; it ends with the function.
  const QuietCleanReport oneBox;
  shell.runCommand(u"JAHRSETZEN");
  shell.runCommand(u"REORGANISATION");
  return true;
}

// ---- RESTORE_DISK

QString restoreDiskErrorText(int code) {
  switch (code) {
    case -1:
      return QStringLiteral("Nicht genug Speicher auf temporärem Laufwerk.");
    case -2:
      return QStringLiteral("Kann Quelldatei nicht öffnen.");
    case -3:
      return QStringLiteral("Fehler beim Lesen der Quelldatei.");
    case -4:
      return QStringLiteral("Fehler beim Schreiben der temporären Datei.");
    case -5:
      return QStringLiteral("Fehler während der Dekomprimierung.");
    case -6:
      return QStringLiteral("Fehlender temporärer Dateiname im Aufruf.");
    default:
      return QStringLiteral("Fehler");
  }
}

int restoreDisk(gui::ShellWindow& shell) {
  // The diskette: a folder or mounted volume the user chooses.
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  request.caption = QStringLiteral("Ordner der Sicherheitsdiskette wählen");
  // The chooser opens at the root of drive A, or at no particular folder when no volume has that
  // letter.
  request.directory = driveRoot(QStringLiteral("A"));
  const QStringList chosen = UiService::instance().chooseFiles(request);
  // A cancel or blank choice returns 0 before any shell command runs, unlike the abort reported by
  // the window.
  if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) return 0;
  QString folder = chosen.first().trimmed();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');

  // Shows the backup info first; its false result for a folder without a backup does not stop the
  // restore.
  backupDatumDisk(folder);

  RestoreWnd wnd(&shell);
  wnd.target = dataDirectory();
  wnd.drive = folder;
  // Above zero means success, zero an abort, and a negative value an error code that
  // restoreDiskErrorText turns into text.
  const int result = wnd.showRestore();
  if (result > 0)
    utlMessageInfo(QStringLiteral("Restore erfolgreich beendet!"));
  else if (result == 0)
    utlMessageInfo(QStringLiteral("Abbruch"));
  else
    utlMessageStop(restoreDiskErrorText(result));
  // The live data change only on success, so only then is there anything to take up; after a
  // failure the program still works in the year of the files that stay.
  if (result > 0) {
    const QuietCleanReport oneBox;
    shell.runCommand(u"JAHRSETZEN");
    shell.runCommand(u"REORGANISATION");
  } else {
    shell.runCommand(u"JAHRABGLEICH");
  }
  return result;
}

// ---- the version-3 backup side

bool backupDatumDisk(const QString& folder, bool brief) {
  // A backup in a folder is recognised by files matching QXK_*.*; the first by name, ignoring
  // case, gives the time shown.
  const QStringList found = findFiles(folder, QStringLiteral("QXK_*.*"));
  if (found.isEmpty()) {
    utlMessageAlert(brief ? QStringLiteral("Auf der Diskette befindet sich kein Backup von VU-Zire!")
                          : QStringLiteral("Auf der Diskette befindet sich kein Backup von VU-ZIRE!"),
                    kOldHinweis);
    return false;
  }
  // A folder backup has no info record, so the file's modification time stands in for date and
  // time.
  const QDateTime stamp = QFileInfo(folder + found.first()).lastModified();
  const QString fileDate = stamp.toString(QStringLiteral("dd.MM.yyyy"));
  const QString datum = v3Setting("Datum");
  QString text = QStringLiteral("Diese Sicherheitskopie ist vom:\r\n") + fileDate + QStringLiteral("  -  ") +
                 stamp.toString(QStringLiteral("HH:mm:ss")) + kCrlf + QStringLiteral("(") +
                 weekdayOfDateText(fileDate) + QStringLiteral(")") + kCrlf + kCrlf +
                 QStringLiteral("Letzte registrierte Sicherheitskopie:") + kCrlf + datum + QStringLiteral("  -  ") +
                 v3Setting("Uhrzeit") + kCrlf + QStringLiteral("(") + weekdayOfDateText(datum) + QStringLiteral(")");
  // The brief form leaves out the drive line and uses the caption "Info".
  if (!brief) text += kCrlf + QStringLiteral("Laufwerk ") + storedDriveText(v3Setting("Laufwerk"));
  gui::infoBox(brief ? QStringLiteral("Info") : QStringLiteral("Backup-Info"), text);
  return true;
}

void backupVers3(gui::ShellWindow& shell) {
  if (activeWorkstationCount() > 1) {
    stopBox(QStringLiteral("Es sind noch andere Anwender aktiv.\r\nBackUp im Moment nicht möglich!"));
    return;
  }
  const QString diskette = v3Setting("Diskette");
  setGlobal(Symbol(QStringLiteral("ISBACKUP")), true);
  // "A" is the default, and the Diskette setting "JA" keeps it without asking.
  QString drive = QStringLiteral("A");
  if (diskette.trimmed().toUpper() != QLatin1String("JA")) {
    drive = getKopierziel();
    if (drive.isEmpty()) return;
  }
  if (drive.left(1).toUpper() == QLatin1String("A"))
    backupDisk(shell);
  else
    backupZip(shell);
}

bool backupZipVers3(gui::ShellWindow& shell, const QString& drive) {
  Q_UNUSED(shell);
  // The letter is upper-cased once; every check, message and the info record use this form.
  const QString letter = drive.left(1).toUpper();
  if (!isDiskReady(letter)) {
    utlMessageAlert(QStringLiteral("Laufwerk ") + driveText(letter, true) + QStringLiteral(" nicht gefunden!"),
                    kOldFehler);
    return false;
  }
  // Writability is tested by making and removing a temporary file at the drive's root.
  if (!isDiskWritable(letter)) {
    utlMessageAlert(
        QStringLiteral("Auf Laufwerk ") + driveText(letter, true) + QStringLiteral(" kann nicht geschrieben werden!"),
        kOldFehler);
    return false;
  }
  const QString root = driveRoot(letter);
  // One moment gives the date, the time and the weekday slot, so the three always agree.
  const QDateTime now = backupNow();
  const QString date = now.toString(QStringLiteral("dd.MM.yyyy"));
  const QString time = now.toString(QStringLiteral("HH:mm:ss"));
  const QString day = weekdayName(now.date().dayOfWeek()) + QStringLiteral(".QXK");
  const QString dataDir = dataDirectory();
  qint64 sum = 0;
  // The sizes of the files listed by backupFiles add up to the space needed, which is checked
  // after the folders exist.
  for (const QString& name : backupFiles(dataDir)) sum += QFileInfo(dataDir + name).size();

  QString path = root;
  QString shown;
  // The three levels are made one at a time so each missing one is announced; the message shows
  // the upper-cased path so far, e.g. "QX-BACKUPS/VUZIRE", but the weekday level only by its own
  // name.
  for (const QString& part : {QStringLiteral("QX-Backups"), QStringLiteral("VUZire"), day}) {
    path = resolvePath(path + part) + QLatin1Char('/');
    shown += (shown.isEmpty() ? QString() : QStringLiteral("/")) + part.toUpper();
    if (QFileInfo(path).isDir()) continue;
    gui::infoBox(kOldHinweis, QStringLiteral("Verzeichnis ") + (part == day ? part.toUpper() : shown) +
                                  QStringLiteral(" wird angelegt!"));
    if (!QDir().mkpath(path)) {
      utlMessageAlert(
          QStringLiteral("Auf Laufwerk ") + driveText(letter, true) + QStringLiteral(" kann nicht geschrieben werden!"),
          kOldFehler);
      return false;
    }
  }
  // Free space is measured on the file system of the drive's root.
  if (!hasFreeSpace(root, sum)) {
    utlMessageAlert(
        QStringLiteral("Nicht genügend Platz auf Laufwerk ") + driveText(letter, true) + QStringLiteral(" vorhanden!"),
        kOldHinweis);
    return false;
  }
  // Whole tables copied beside the folder first; each copy then replaces the older one by rename.
  std::unique_ptr<ProgressDialog> progress = MaintenanceUi::instance().dlgProgress();
  // chopped(1) drops the trailing "/", so absolutePath yields the VUZire folder that holds the
  // slot.
  QDir parent(QFileInfo(path.chopped(1)).absolutePath());
  // The copies lie beside the slot on the same drive, so a rename moves them without copying;
  // QTemporaryDir removes the folder and whatever is left in it when it goes out of scope.
  QTemporaryDir copies(parent.absolutePath() + QStringLiteral("/.sichern-XXXXXX"));
  TableSnapshot snapshot;
  if (copies.isValid()) snapshot = snapshotFolder(dataDir, copies.path());
  // ok is false when the copy folder or the snapshot failed, and then no file of the slot is
  // touched.
  bool ok = copies.isValid() && snapshot.ok;
  if (progress && ok) {
    progress->setCaption(QStringLiteral("Sicherheitskopie anlegen..."));
    progress->setCancel(false);
    progress->setCount(int(snapshot.files.size()));
    progress->show();
  }
  int n = 0;
  for (const zip::EntrySource& file : snapshot.files) {
    if (!ok) break;
    if (progress) progress->update(++n, file.name.toUpper());
    const QString live = resolvePath(path + file.name);
    // A plain rename comes first; when the slot already holds the file, the old one is removed and
    // the rename tried again. The loop stops at the first failure.
    ok = QFile::rename(file.path, live) || (QFile::remove(live) && QFile::rename(file.path, live));
  }
  if (progress) progress->endDialog();
  QSaveFile info(resolvePath(path + QStringLiteral("__BACKUP.QXK")));
  // 19 bytes: ten of date, eight of time and the letter, which is what readV3Info splits.
  const QByteArray record = (date + time + letter).toLatin1();
  // Once ok is false the open is skipped, so a slot whose files were not all moved gets no new
  // info record; QSaveFile replaces the file only on commit.
  ok = ok && info.open(QIODevice::WriteOnly) && info.write(record) == record.size() && info.commit();
  if (!ok) {
    utlMessageAlert(QStringLiteral("Die Sicherheitskopie konnte nicht vollständig angelegt werden.\r\n") +
                        (snapshot.error.isEmpty() ? path : snapshot.error),
                    kOldFehler);
    return false;
  }
  // VUZIRE.INI is updated only after the files and the info record are in place.
  IniFile ini(globalText("CPRGPFAD") + QStringLiteral("VUZIRE.INI"));
  ini.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Datum"), date);
  ini.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Uhrzeit"), time);
  ini.writeString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk"), letter);
  utlMessageInfo(QStringLiteral("Backup erfolgreich beendet!\r\nLaufwerk ") + driveText(letter, true));
  return true;
}

void backupDatum(gui::ShellWindow& shell) {
  const QString drive = getKopierziel();
  if (drive.isEmpty()) return;
  // A letter other than A shows the info of a weekday slot; A asks for a folder instead.
  if (drive.left(1).toUpper() != QLatin1String("A")) {
    backupDatumZip(shell, drive.left(1).toUpper());
    return;
  }
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  request.caption = QStringLiteral("Ordner der Sicherheitsdiskette wählen");
  request.directory = driveRoot(QStringLiteral("A"));
  const QStringList chosen = UiService::instance().chooseFiles(request);
  if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) return;
  QString folder = chosen.first().trimmed();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  backupDatumDisk(folder);
}

void backupDatumZip(gui::ShellWindow& shell, const QString& drive) {
  // These come from VUZIRE.INI, the values backupZipVers3 wrote last, and are shown beside the
  // slot's own record.
  const QString laufwerk = v3Setting("Laufwerk");
  const QString datum = v3Setting("Datum");
  const QString uhrzeit = v3Setting("Uhrzeit");
  // The drive looked at is the one chosen.
  if (!isDiskReady(drive)) {
    utlMessageAlert(QStringLiteral("Laufwerk ") + driveText(drive, true) + QStringLiteral(" nicht gefunden!"),
                    kOldFehler);
    return;
  }
  // The weekday choice repeats until a slot with an info file is shown or the user cancels.
  for (;;) {
    DlgTag dlg(&shell);
    dlg.setWindowTitle(QStringLiteral("Backup-Info"));
    dlg.setAnzeige(QStringLiteral("Bitte gewünschter Tag auswählen:"));
    const int day = dlg.exec();
    if (day < 1 || day > 7) return;
    const QString folder = v3SlotFolder(driveRoot(drive), day);
    const QString infoFile = resolvePath(folder + QStringLiteral("__BACKUP.QXK"));
    if (QFileInfo(infoFile).isFile()) {
      const V3Info info = readV3Info(infoFile);
      gui::infoBox(QStringLiteral("Backup-Info"),
                   QStringLiteral("Diese Sicherheitskopie ist vom:\r\n") + info.date + QStringLiteral("  -  ") +
                       info.time + kCrlf + QStringLiteral("(") + weekdayOfDateText(info.date) + QStringLiteral(")") +
                       kCrlf + QStringLiteral("Laufwerk ") + storedDriveText(info.letter) + kCrlf + kCrlf +
                       QStringLiteral("Letzte registrierte Sicherheitskopie:") + kCrlf + datum +
                       QStringLiteral("  -  ") + uhrzeit + kCrlf + QStringLiteral("(") + weekdayOfDateText(datum) +
                       QStringLiteral(")") + kCrlf + QStringLiteral("Laufwerk ") + storedDriveText(laufwerk));
      return;
    }
    utlMessageAlert(QStringLiteral("Kein ") + weekdayName(day) + QStringLiteral("-Backup von VU-ZIRE") + kCrlf +
                        QStringLiteral("auf Laufwerk ") + driveText(drive, true) + QStringLiteral(" vorhanden!"),
                    kOldHinweis);
  }
}

// ---- the 1.8 import

bool isKonto18(const QString& key) {
  // Trailing whitespace is removed before both tests, so padding of the field does not count.
  const QString k = QString(key).remove(QRegularExpression(QStringLiteral("\\s+$")));
  if (k.size() <= 5) return true;  // position (and separator) alone: converting changes nothing else
  // A 1.8 key has a character that is neither letter nor digit at index 4 and no space at index 5,
  // e.g. "1234-5678" is one while "12345678" is not, since its index 4 is a digit.
  return !k.at(4).isLetterOrNumber() && k.at(5) != QLatin1Char(' ');
}

QString convertKonto18(const QString& key, int width) {
  if (!isKonto18(key)) return key;
  // The first four characters are padded to 15, a space follows, then everything after the
  // separator: "1234-5678" becomes "1234", 11 spaces, a space and "5678", 20 characters.
  const QString converted = key.left(4).leftJustified(15, QLatin1Char(' ')) + QLatin1Char(' ') + key.mid(5);
  // With truncate set the result is padded or cut to exactly the field's width.
  return converted.leftJustified(width, QLatin1Char(' '), true);
}

namespace {

// The subject table in the current layout, from the 1.8 one (description in Text).
bool rebuildSubjects(const QString& staging, QString& error, int& nrLaenge) {
  // An interim table with the current field layout is built in the staging folder and later takes
  // the name of the 1.8 subject table.
  const QString interim = staging + QStringLiteral("IN_FACH.DBF");
  const db::DbStructure fields{
      db::FieldDef(QStringLiteral("Fach"), 'C', 5, 0), db::FieldDef(QStringLiteral("Bezeichn"), 'C', 25, 0),
      db::FieldDef(QStringLiteral("Last_num"), 'C', 20, 0), db::FieldDef(QStringLiteral("Nr_Laenge"), 'N', 2, 0),
      db::FieldDef(QStringLiteral("Text"), 'C', 25, 0)};
  if (!db::DbServer::create(interim, fields)) {
    error = QStringLiteral("Die Tabelle IN_FACH.DBF kann nicht angelegt werden.");
    return false;
  }
  {
    db::DbServer source(staging + QStringLiteral("INV_FACH.DBF"), db::OpenOptions(db::ShareMode::Exclusive, true));
    MyDbServer target(interim, false);
    // Opening both tables and taking the records over must all succeed, else the staged import
    // stops with one message.
    if (!source.used() || !target.used() || !target.myAppendDb2(source)) {
      error = QStringLiteral("Die Fächer aus VU-ZIRE 1.8x können nicht übernommen werden.");
      return false;
    }
    // The description moves only when both tables have a TEXT field.
    const bool hasText = target.fieldPos(u"TEXT") > 0 && source.fieldPos(u"TEXT") > 0;
    target.goTop();
    // The inventory number length is read from the record at the top and left to restore2 to
    // store.
    nrLaenge = int(target.fieldGet(u"NR_LAENGE").toNumber());
    while (!target.eof()) {
      // The description moves: Text is left empty, so the check drops the field without loss.
      if (hasText &&
          (!target.fieldPut(u"BEZEICHN", target.fieldGet(u"TEXT")) || !target.fieldPut(u"TEXT", QString()))) {
        error = QStringLiteral("Die Fächer aus VU-ZIRE 1.8x können nicht übernommen werden.");
        return false;
      }
      target.skip();
    }
    // Closing is checked so that a failed write is reported instead of lost.
    if (!target.close()) {
      error = QStringLiteral("Die Fächer aus VU-ZIRE 1.8x können nicht übernommen werden.");
      return false;
    }
  }
  // The block above has ended, so both tables are closed before the 1.8 file is removed and the
  // interim table takes its name.
  if (!QFile::remove(staging + QStringLiteral("INV_FACH.DBF")) ||
      !QFile::rename(interim, staging + QStringLiteral("INV_FACH.DBF"))) {
    error = QStringLiteral("Die Tabelle INV_FACH.DBF kann nicht ersetzt werden.");
    return false;
  }
  return true;
}

bool convertKonten(const QString& table, QString& error) {
  db::DbServer t(table, db::OpenOptions(db::ShareMode::Exclusive));
  // A table that cannot be opened or has no KONTO field gets the same error as a failed write.
  const int pos = t.used() ? t.fieldPos(u"KONTO") : 0;
  if (pos <= 0) {
    error = QStringLiteral("Die Konten in %1 können nicht umgestellt werden.").arg(QFileInfo(table).fileName());
    return false;
  }
  // fieldPos counts from 1, so the structure entry is at pos - 1; its length is the width the
  // converted key is fitted to.
  const int width = t.dbStruct().at(pos - 1).length;
  t.setDeletedHidden(false);  // a deleted record may be recalled: it gets the current key too
  t.goTop();
  for (t.goTop(); !t.eof(); t.skip()) {
    const QString key = t.fieldGet(pos).toString();
    const QString converted = convertKonto18(key, width);
    // Only keys that convertKonto18 changed are written back.
    if (converted != key && !t.fieldPut(pos, converted)) {
      error = QStringLiteral("Die Konten in %1 können nicht umgestellt werden.").arg(QFileInfo(table).fileName());
      return false;
    }
  }
  if (!t.close()) {
    error = QStringLiteral("Die Konten in %1 können nicht umgestellt werden.").arg(QFileInfo(table).fileName());
    return false;
  }
  return true;
}

// Whether every table the import brought agrees with its table class after the check (fields
// and index); else `why` names the first that does not.
bool importFits(const QString& dataDir, QString& why) {
  // Table errors stay quiet for the whole loop, and the first table that fails is named in why.
  QuietTableErrors quiet;
  for (const char* table : kTables18) {
    const QString name = QString::fromLatin1(table);
    const TableClassInfo* info = tableClassOfFile(name);
    db::DbServer server(resolvePath(dataDir + name), db::OpenOptions(db::ShareMode::Shared, true));
    if (!info || !server.used()) {
      why = QStringLiteral("Die Tabelle %1 kann nicht geöffnet werden.").arg(name);
      return false;
    }
    // A table fits only when both its fields and its index list match its table class.
    if (!aEqual(fieldDesc2Struct(info->fieldDesc()), server.dbStruct()) || indexDiffers(server, info->indexList())) {
      why = QStringLiteral("Die Tabelle %1 konnte nicht an die aktuelle Form angepasst werden.").arg(name);
      return false;
    }
  }
  return true;
}

// The tables from before the import, back from the safety copy; the indexes the check built for
// the imported tables go with these.
RestoreOutcome takeBackImport(const QString& dataDir, const QStringList& indexes) {
  // The safety folder inside the data folder holds the tables from before the import.
  const QString kept = dataDir + QLatin1String(kSafetyFolder) + QLatin1Char('/');
  const QStringList names = QDir(kept).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QStringList stale;
  // Index names not found in the safety copy, compared without regard to case, are passed on as
  // stale.
  for (const QString& index : indexes)
    if (!names.contains(index, Qt::CaseInsensitive)) stale << index;
  return restoreThroughStaging(
      dataDir,
      [&](const QString& staging, QStringList& taken, QString& error) {
        for (const QString& name : names) {
          // Each file is copied with a check; the first failure stops the callback with its error.
          if (!copyFileVerified(kept + name, staging + name, &error)) return false;
          taken << name;
        }
        return true;
      },
      {}, stale, QStringLiteral("Das Zurücklegen der Daten nach der Übernahme aus VU-ZIRE 1.8x"));
}

}  // namespace

bool restore2(gui::ShellWindow& shell) {
  if (activeWorkstationCount() > 1) {
    stopBox(QStringLiteral(
        "Es sind noch andere Anwender aktiv.\r\nDaten aus VU-ZIRE 1.8x einlesen im Moment nicht möglich!"));
    return false;
  }
  if (!utlMessageYesNo(QStringLiteral("Über diesen Menüpunkt können Daten aus VU-ZIRE 1.8x\r\neingelesen werden.\r\n"
                                      "Voraussetzung: VU-ZIRE 1.8x befindet sich auf dem\r\ngleichen Computer.\r\n\r\n"
                                      "Wollen Sie Daten einlesen?"),
                       kAbfrage, 2))
    return false;
  const QString dataDir = dataDirectory();
  {
    // QX4 and QX5 are marked logged off in the shared user ini; the block ends the IniFile object
    // before the import begins.
    IniFile shared(qxuser::path(dataDir));
    shared.writeString(qxuser::kBenutzer, QStringLiteral("QX4"), qxuser::kAbgemeldet);
    shared.writeString(qxuser::kBenutzer, QStringLiteral("QX5"), qxuser::kAbgemeldet);
  }

  // The 1.8 folder: VUZire/Daten on the first drive, else the one the user names.
  QString source;
  // The standard folder is used only when drive C exists and holds Etat1.dbf.
  const QString standard = resolvePath(driveRoot(QStringLiteral("C")) + QStringLiteral("VUZire/Daten"));
  if (!driveRoot(QStringLiteral("C")).isEmpty() &&
      QFileInfo(resolvePath(standard + QStringLiteral("/Etat1.dbf"))).isFile()) {
    utlMessageInfo(QStringLiteral("Es wurden VU-Zire-Daten im Verzeichnis\r\n") + standard +
                   QStringLiteral("\r\ngefunden."));
    source = standard;
  } else {
    utlMessageInfo(QStringLiteral("Es wurden im Standardverzeichnis\r\n") + standard + QStringLiteral("/") +
                   QStringLiteral("\r\nKEINE Daten gefunden.\r\nBitte geben Sie in der folgenden Abfrage\r\nden genau "
                                  "Pfad zum Datenverzeichnis an!"));
    // An empty folder from the chooser counts as a cancel.
    UtlChooseFolder chooser(&shell, 16);
    chooser.setWantFolders(true);
    chooser.show();
    if (chooser.folder().isEmpty()) {
      utlMessageInfo(QStringLiteral("Abbruch wegen fehlender Pfadangabe!"));
      return false;
    }
    source = chooser.path();
    if (!QFileInfo(resolvePath(source + QStringLiteral("/Etat1.Dbf"))).isFile()) {
      utlMessageInfo(QStringLiteral("Im angegebenen Verzeichnis \r\n") + source + kCrlf +
                     QStringLiteral("wurden keine VU-ZIRE-Daten gefunden!") + kCrlf +
                     QStringLiteral("VU-ZIRE 1.8x über Updateausstieg beenden!"));
      return false;
    }
  }
  // A trailing "/" lets the table names be appended directly.
  if (!source.endsWith(QLatin1Char('/'))) source += QLatin1Char('/');
  if (!utlMessageYesNo(
          QStringLiteral("Wollen Sie die Daten aus dem Verzeichnis\r\n") + source + kCrlf + QStringLiteral("einlesen?"),
          kAbfrage, 2))
    return false;

  // Copied, rebuilt and converted beside the live data; the live tables change only when all of
  // it worked, and their old indexes go with them.
  int nrLaenge = 0;
  bool copyFailed = false;
  // However it ends, the program works in the year of the tables then on disk.
  const auto yearOnDisk = qScopeGuard([&shell] { shell.runCommand(u"JAHRABGLEICH"); });
  QStringList indexes;
  for (const char* table : kTables18)
    indexes << QFileInfo(QString::fromLatin1(table)).completeBaseName() + QStringLiteral(".CDX");
  const RestoreOutcome out = restoreThroughStaging(
      dataDir,
      [&](const QString& staging, QStringList& names, QString& error) {
        int copied = 0;
        for (const char* table : kTables18) {
          const QString name = QString::fromLatin1(table);
          const QString from = resolvePath(source + name);
          if (!QFileInfo(from).isFile()) {
            utlMessageAlert(QStringLiteral("Datei ") + name + QStringLiteral(" fehlt!"));
            // A missing table is reported and skipped; the count below then stops the import.
            continue;
          }
          if (QFile::copy(from, staging + name)) {
            // The copy gets read and write for owner and group and read for others.
            QFile::setPermissions(staging + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                      QFile::WriteGroup | QFile::ReadOther);
            ++copied;
            names << name;
          }
        }
        // Fewer copies than tables, missing or failed, abort the import; copyFailed marks that
        // out.error is already the whole message.
        if (copied < int(std::size(kTables18))) {
          copyFailed = true;
          error = QStringLiteral(
              "Es konnten nicht alle Dateien übernommen werden.\r\nÜbernahme muss abgebrochen werden!\r\n\r\n"
              "Stellen Sie sicher, dass keinerlei Zugriff auf\r\nVU-ZIRE 1.8x erfolgt, während die Daten übernommen "
              "werden sollen!");
          return false;
        }
        utlMessageInfo(
            QStringLiteral("Die Daten aus VU-ZIRE 1.8x wurden eingelesen.\r\nEs erfolgt nun eine "
                           "Überprüfung und Anpassung\r\nder Datenbanken."));
        // The chain stops at the first step that fails, and that step's error is what out.error
        // carries.
        return rebuildSubjects(staging, error, nrLaenge) &&
               convertKonten(staging + QStringLiteral("ETAT1.DBF"), error) &&
               convertKonten(staging + QStringLiteral("ETAT2.DBF"), error);
      },
      {}, indexes, QStringLiteral("Die Übernahme der Daten aus VU-ZIRE 1.8x"));
  if (!out.ok) {
    // After a failed copy the prepared text is shown alone; any other failure gets a heading and
    // the line on unchanged data.
    if (copyFailed)
      utlMessageAlert(out.error);
    else
      utlMessageAlert(QStringLiteral("Die Daten aus VU-ZIRE 1.8x konnten nicht übernommen werden.\r\n") + out.error +
                          out.unchangedLine(),
                      kOldFehler);
    return false;
  }
  // The check fits the tables to the current structure and builds their indexes anew; tables it
  // could not bring into shape are not left as the school's data.
  shell.runCommand(u"FILECHECK");
  QString unfit;
  // Checked only after FILECHECK has run on the imported tables.
  if (!importFits(dataDir, unfit)) {
    // The same index names go back, so indexes made for the imported tables do not stay with the
    // restored ones.
    const RestoreOutcome back = takeBackImport(dataDir, indexes);
    const QString head = QStringLiteral("Die Übernahme der Daten aus VU-ZIRE 1.8x ist NICHT beendet.\r\n") + unfit;
    if (back.ok)
      utlMessageAlert(head + QStringLiteral("\r\n\r\nDie bisherigen Daten wurden zurückgelegt; die eingelesenen "
                                            "Tabellen liegen im Ordner %1.")
                                 .arg(QLatin1String(kSafetyFolder)),
                      kOldFehler);
    else
      utlMessageAlert(
          head + QStringLiteral("\r\n\r\nDie bisherigen Daten konnten nicht zurückgelegt werden:\r\n") + back.error +
              (back.left.isEmpty() ? QStringLiteral("\r\nSie liegen im Ordner %1.").arg(QLatin1String(kSafetyFolder))
                                   : QString()),
          kOldFehler);
    return false;
  }
  // nrLaenge comes from rebuildSubjects; 0 means it was not found and the user is told to enter it
  // in the setup. It is stored as at most two characters, e.g. 12 gives "12".
  if (nrLaenge != 0)
    IniFile(qxuser::path(dataDir))
        .writeString(qxuser::kInventar, qxuser::kNummerLaenge, QString::number(nrLaenge).left(2));
  else
    utlMessageAlert(QStringLiteral("Länge der Inventarisierungsnummer konnte nicht ermittelt werden!\r\nBitte im SETUP "
                                   "unbedingt nachtragen!"),
                    QStringLiteral("Wichtiger Hinweis"));
  // The closing message ends with the lines out.doneLines() gives.
  utlMessageInfo(QStringLiteral("Die Übernahme der Daten aus VU-ZIRE 1.8x ist beendet.") + out.doneLines());
  return true;
}

}  // namespace vz
