/*
 * Backs up the data and report folders into weekday slot folders on a chosen drive, and gives the
 * restore side the slot paths, the slot's school, the info text, the archive password, the busy
 * box and the clock. backupZip checks the budget windows, encryption, the drive and the free
 * space. It then zips a snapshot of each part through zippen under a hidden ".neu" name. Only when
 * every part has succeeded are the archives renamed into place and stamped, after which the slot's
 * school and info files and the INI section are written. MenuOff keeps the menu disabled and
 * enables it on every return.
 */
#include "backup/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>

#include "backup/dlgkopierziel.h"
#include "backup/drives.h"
#include "backup/restore.h"
#include "backup/tablesnapshot.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "core/schooltree.h"
#include "core/qxuserini.h"
#include "platform/gui/menu.h"
#include "platform/gui/shellwindow.h"
#include "data/maintenanceui.h"
#include "platform/base/pathresolver.h"
#include "platform/desk/volumes.h"
#include "platform/gui/textbox.h"

namespace vz {

namespace {

// A function-local static, so the clock exists on its first use; an empty function means the
// system clock.
std::function<QDateTime()>& clock() {
  static std::function<QDateTime()> c;
  return c;
}

const QString kHinweis = QStringLiteral("Hinweis");
const QString kFehler = QStringLiteral("Fehler");

// Disables the main window's menu for the run and enables it again on every way out; a window
// without a menu (the backup at log-off) keeps having none.
class MenuOff {
 public:
  // Takes the menu at construction; a shell without one gives null, and both enableAll calls then
  // do nothing.
  explicit MenuOff(gui::ShellWindow& shell) : m_menu(shell.menu()) { enableAll(false); }
  ~MenuOff() { release(); }
  // After release, the destructor's second call finds no menu, so the items are enabled only once;
  // backupZip releases early, before its last messages.
  void release() {
    enableAll(true);
    m_menu = nullptr;
  }

 private:
  void enableAll(bool on) {
    if (!m_menu) return;
    // Registrations with id 0 are skipped.
    for (const gui::Menu::Registration& r : m_menu->items())
      if (r.id) m_menu->enableItem(r.id, on);
  }
  gui::Menu* m_menu;
};

QString dateText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy")); }
QString timeText(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Writes a small text file by rename; false when it did not reach the disk.
bool writeText(const QString& path, const QByteArray& text) {
  QSaveFile f(resolvePath(path));
  // Without the direct-write fallback, a folder where the temporary file cannot be made fails the
  // commit instead of the target being overwritten in place.
  f.setDirectWriteFallback(false);
  // All three steps must succeed; after a short write there is no commit, so the target keeps its
  // old content.
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

bool refusedForBudgetWindows(const char* action) {
  // ETATOPEN decides the case: 0 lets the run go on, 1 picks the singular message and any other
  // value the plural.
  const double open = getGlobal(Symbol(QStringLiteral("ETATOPEN"))).toNumber();
  if (open == 0) return false;
  const QString what = QString::fromUtf8(action);
  const QString text =
      open == 1 ? QStringLiteral(
                      "Bei geöffnetem Etat-Fenster ist das %1 einer Sicherung nicht möglich. Bitte schließen "
                      "Sie zuerst das Fenster.")
                      .arg(what)
                : QStringLiteral(
                      "Bei geöffneten Etat-Fenstern ist das %1 einer Sicherung nicht möglich. Bitte "
                      "schließen Sie zuerst die Fenster.")
                      .arg(what);
  gui::infoBox(kHinweis, text);
  return true;
}

// One archive of the run, written and checked under a temporary name in its slot folder.
struct PendingArchive {
  // pending is the temporary path the zip is written to; final is the archive it replaces; stamp
  // is the Stand.txt beside it; finished is when its zip ended, which goes into the stamp.
  QString pending;
  QString final;
  QString stamp;
  QDateTime finished;
};

void discard(const std::vector<PendingArchive>& pending) {
  // Removes only the temporary files; archives already in the slot stay.
  for (const PendingArchive& p : pending) QFile::remove(p.pending);
}

// Whoever may read every file of the archive may read the archive (the other workstations that
// restore it): the read and write bits all its files share; the owner keeps reading and writing.
QFile::Permissions sharedPermissions(const QString& folder, const QStringList& files) {
  constexpr QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  // Starts from every read and write bit and ANDs in each file's bits, so execute bits never pass.
  // For example, files rw-r----- and rw-r--r-- share rw-r-----. The owner's read and write bits
  // are then always added back.
  QFile::Permissions shared = kReadWrite;
  for (const QString& f : files) shared &= QFile::permissions(folder + f);
  return shared | QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

}  // namespace

bool refuseWhileBudgetWindowsOpen(const char* action) { return refusedForBudgetWindows(action); }

QString weekdayName(int dayOfWeek) {
  static const char* names[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  // Qt counts 1 as Monday; any value outside 1 to 7 gives an empty name.
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(names[dayOfWeek - 1]) : QString();
}

QString backupBase(const QString& root, const QString& school) {
  const QString base = root + QStringLiteral("QX-Backups/VU-Zire/");
  // School 001 uses the base folder itself; school "002" gives root +
  // "QX-Backups/VU-Zire/Schule002/".
  return school == QLatin1String("001") ? base : base + QStringLiteral("Schule") + school + QLatin1Char('/');
}

QString slotFolder(const QString& root, int dayOfWeek) {
  return resolvePath(backupBase(root, currentSchool()) + weekdayName(dayOfWeek) + QStringLiteral(".QXKE/"));
}

QString slotSchool(const QString& slotIn) {
  // Appends "/" when missing, so "…/Montag.QXKE" and "…/Montag.QXKE/" read the same files.
  const QString slot = slotIn.endsWith(QLatin1Char('/')) ? slotIn : slotIn + QLatin1Char('/');
  QFile record(resolvePath(slot + QLatin1String(kSlotSchoolFile)));
  // At most 20 bytes of the school file are read, then trimmed. Without that file, an info file
  // means "001" and neither file means an empty result.
  if (record.open(QIODevice::ReadOnly)) return QString::fromLatin1(record.read(20)).trimmed();
  return QFileInfo(resolvePath(slot + QStringLiteral("__BACKUP.QXKE"))).isFile() ? QStringLiteral("001") : QString();
}

QString slotInfoText(const QDateTime& start, const QString& letter, const QString& version) {
  // No separators: the day as dd.MM.yyyy runs straight into HH:mm:ss, then the first letter of the
  // drive, upper-cased, then the trimmed version. A letter "e" and a version " 5.1 " end the text
  // in "E5.1".
  return dateText(start) + timeText(start) + letter.left(1).toUpper() + version.trimmed();
}

QString archivePassword() {
  return IniFile(qxuser::dataFile()).getString(qxuser::kSicherheitskopie, qxuser::kKennwort);
}

void setBackupClock(std::function<QDateTime()> c) { clock() = std::move(c); }
// The set clock wins; when none is set, the current system time is used.
QDateTime backupNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void backup(gui::ShellWindow& shell) {
  // The flag is set before the run and is not reset here.
  setGlobal(Symbol(QStringLiteral("ISBACKUP")), true);
  backupZip(shell);
}

std::unique_ptr<BusyBox> showBackupBusy(const QString& busyText) {
  std::unique_ptr<BusyBox> busy = MaintenanceUi::instance().dlgAnzeige();
  if (busy) {
    busy->setCaption(QStringLiteral("Sicherheitskopie"));
    busy->show();
    busy->anzeige(busyText + QStringLiteral(" Bitte warten..."));
  }
  return busy;
}

zip::ZipOutcome zippen(const QString& folder, const QString& archive, const QString& password, const QString& busyText,
                       BackupFolder kind) {
  // The busy box may be null; every use below checks it.
  std::unique_ptr<BusyBox> busy = showBackupBusy(busyText);
  WaitCursor hourglass;
  zip::ZipOutcome outcome;
  QTemporaryDir copies;
  // Without a temporary directory nothing is zipped, and the outcome is a write error that names
  // the temp path.
  if (!copies.isValid()) {
    outcome.code = zip::ZipOutcome::Code::WriteError;
    outcome.detail = QDir::tempPath();
  } else {
    // The snapshot copies go into the temporary directory, which is removed when `copies` leaves
    // scope at the return.
    TableSnapshot snapshot = snapshotFolder(folder, copies.path(), kind);
    if (!snapshot.ok) {
      outcome.code = zip::ZipOutcome::Code::SourceError;
      outcome.detail = snapshot.error;
    } else {
      // A password the caller passes is used as given; only an empty one falls back to the
      // school's.
      const QString key = password.isEmpty() ? archivePassword() : password;
      // The progress callback ignores the fraction and only pumps events, and it does so only
      // while a box is shown.
      outcome = zip::zipFiles(snapshot.files, archive, key, [&busy](double) {
        if (busy) MaintenanceUi::instance().processEvents();
      });
    }
  }
  // The box closes on all three outcomes.
  if (busy) busy->endDialog();
  return outcome;
}

bool backupZip(gui::ShellWindow& shell) {
  // The refusal comes before MenuOff, so the menu is left alone then.
  if (refusedForBudgetWindows("Anlegen")) return false;
  MenuOff menuOff(shell);

  // The archives need the zip library's encryption when the school has set a password.
  if (!archivePassword().isEmpty() && !zip::encryptionAvailable()) {
    utlMessageAlert(QStringLiteral("Verschlüsselte Sicherungen sind auf diesem Rechner nicht möglich!"),
                    QStringLiteral("Wichtiger Hinweis"));
    return false;
  }
  const QString dataDir = dataDirectory();
  const QString reportDir = globalText("CREPPFAD");
  const QString iniFile = globalText("CINIPFAD") + globalText("QXINIDATEI");

  const QString letter = getKopierziel();
  // An empty drive letter ends the run without a message.
  if (letter.isEmpty()) return false;
  // The letter A is refused in either case.
  if (letter.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0) {
    utlMessageAlert(QStringLiteral("Sicherungen auf Diskette werden nicht mehr unterstützt!"), kHinweis);
    return false;
  }
  const QString shown = driveText(letter, true);
  if (!isDiskReady(letter)) {
    utlMessageAlert(QStringLiteral("Laufwerk ") + shown + QStringLiteral(" nicht gefunden!"), kFehler);
    return false;
  }
  if (!isDiskWritable(letter)) {
    utlMessageAlert(QStringLiteral("Auf Laufwerk ") + shown + QStringLiteral(" kann nicht geschrieben werden!"),
                    kFehler);
    return false;
  }
  // The slot follows the start time's weekday, so a run on the same weekday writes into that
  // weekday's slot again.
  const QString root = driveRoot(letter);
  const QDateTime start = backupNow();
  const QString slot = slotFolder(root, start.date().dayOfWeek());

  struct Part {
    QString folder;
    BackupFolder kind;
    QString sub, archive, busy, empty;
  };
  // Data comes before reports, and the order of `pending` follows.
  const Part parts[] = {
      {dataDir, BackupFolder::Data, QStringLiteral("Daten"), QStringLiteral("VUZire_Daten.zip"),
       QStringLiteral("Daten werden gesichert!"), QStringLiteral("Es sind keine Daten zum Sichern vorhanden!")},
      {reportDir, BackupFolder::Reports, QStringLiteral("Report"), QStringLiteral("VUZire_Report.zip"),
       QStringLiteral("Reports werden gesichert!"), QStringLiteral("Es sind keine Reports zum Sichern vorhanden!")},
  };
  std::vector<PendingArchive> pending;
  for (const Part& part : parts) {
    QString unreadable;
    // An empty folder setting gives no files, so that part is reported as empty and skipped.
    const QStringList files = part.folder.isEmpty() ? QStringList() : backupFiles(part.folder, part.kind, &unreadable);
    // One unreadable file stops the whole run and discards any archive the earlier part left
    // pending.
    if (!unreadable.isEmpty()) {
      discard(pending);
      utlMessageAlert(QStringLiteral("Die Sicherheitskopie konnte nicht angelegt werden.\r\n") + unreadable, kFehler);
      return false;
    }
    // An empty part only informs the user; the run goes on with the next part.
    if (files.isEmpty()) {
      utlMessageInfo(part.empty);
      continue;
    }
    qint64 sum = 0;
    // The total size of the part's source files is the free space this part must find.
    for (const QString& f : files) sum += QFileInfo(part.folder + f).size();

    const QString base = resolvePath(root + QStringLiteral("QX-Backups"));
    // Only a notice; mkpath below creates the whole folder chain.
    if (!QFileInfo(base).isDir()) {
      gui::infoBox(kHinweis, QStringLiteral("Verzeichnis QX-BACKUPS und die notwendigen Unterverzeichnisse werden "
                                            "angelegt!"));
    }
    const QString folder = resolvePath(slot + part.sub + QLatin1Char('/'));
    if (!QDir().mkpath(folder)) {
      discard(pending);
      utlMessageAlert(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden!").arg(folder), kFehler);
      return false;
    }
    if (!hasFreeSpace(root, sum)) {
      discard(pending);
      utlMessageAlert(QStringLiteral("Nicht genügend Platz auf Laufwerk ") + shown + QStringLiteral(" vorhanden!"),
                      kHinweis);
      return false;
    }
    PendingArchive p;
    p.final = resolvePath(folder + part.archive);
    // The temporary name ".<archive>.neu" lies in the same folder as the final archive.
    p.pending = folder + QLatin1Char('.') + part.archive + QStringLiteral(".neu");
    p.stamp = resolvePath(folder + QStringLiteral("Stand.txt"));
    // An empty password, so zippen takes the school's archive password.
    zip::ZipOutcome outcome = zippen(part.folder, p.pending, QString(), part.busy, part.kind);
    // Taken after the zip, so Stand.txt shows when this part finished, while the info file and the
    // INI use the start time.
    p.finished = backupNow();
    // Permissions are set only after a good zip; failing to set them counts as a write error that
    // names the final archive.
    if (outcome.ok() && !QFile::setPermissions(p.pending, sharedPermissions(part.folder, files))) {
      outcome.code = zip::ZipOutcome::Code::WriteError;
      outcome.detail = p.final;
    }
    if (!outcome.ok()) {
      // This part's temporary file is not in `pending` yet, so it is removed on its own.
      QFile::remove(p.pending);
      discard(pending);
      utlMessageAlert(QStringLiteral("Die Sicherheitskopie konnte nicht angelegt werden.\r\n") + outcome.text(),
                      kFehler);
      return false;
    }
    pending.push_back(p);
  }
  // Reached when both parts had no files.
  if (pending.empty()) {
    utlMessageAlert(QStringLiteral("Es wurde keine Sicherheitskopie angelegt, da keine Dateien vorhanden sind."),
                    kHinweis);
    return false;
  }

  // Every archive is complete: they replace the slot's archives, then the stamps, the slot's
  // info file and the settings follow.
  for (const PendingArchive& p : pending) {
    // Because of the exists check, a missing temporary file counts as not placed.
    const bool placed = QFile::exists(p.pending) &&
                        ::rename(QFile::encodeName(p.pending).constData(), QFile::encodeName(p.final).constData()) == 0;
    // The stamp reads "dd.MM.yyyy_HH:mm:ss" of the part's finish time.
    const QByteArray stamp = (dateText(p.finished) + QLatin1Char('_') + timeText(p.finished)).toLatin1();
    if (!placed || !writeText(p.stamp, stamp)) {
      // The message names the stamp file when the rename worked, otherwise the archive. An archive
      // renamed in an earlier pass stays in place, since discard removes only the temporaries that
      // remain.
      discard(pending);
      utlMessageAlert(QStringLiteral("Die Sicherheitskopie konnte nicht vollständig angelegt werden.\r\n"
                                     "Die Datei %1 kann nicht geschrieben werden.")
                          .arg(placed ? p.stamp : p.final),
                      kFehler);
      return false;
    }
  }
  // The school first: a slot the restore dialog offers (by its info file) always names it.
  const QString version = globalText("QXVERSION");
  // The school file is written first; a failure on the info file leaves the school file already
  // written.
  const std::pair<QString, QByteArray> slotFiles[] = {
      {slot + QLatin1String(kSlotSchoolFile), currentSchool().toLatin1()},
      {slot + QStringLiteral("__BACKUP.QXKE"), slotInfoText(start, letter, version).toLatin1()},
  };
  for (const auto& [file, text] : slotFiles)
    if (!writeText(file, text)) {
      utlMessageAlert(QStringLiteral("Die Sicherheitskopie konnte nicht vollständig angelegt werden.\r\n"
                                     "Die Datei %1 kann nicht geschrieben werden.")
                          .arg(file),
                      kFehler);
      return false;
    }
  // Each write is checked right after it, and `saved` stays false from the first failure on;
  // Schuljahr is written empty.
  IniFile ini(iniFile);
  const QString section = QStringLiteral("Sicherheitskopie");
  ini.writeString(section, QStringLiteral("Datum"), dateText(start));
  bool saved = !ini.failed();
  ini.writeString(section, QStringLiteral("Uhrzeit"), timeText(start));
  saved = saved && !ini.failed();
  ini.writeString(section, QStringLiteral("Laufwerk"), letter.left(1).toUpper());
  saved = saved && !ini.failed();
  ini.writeString(section, QStringLiteral("Schuljahr"), QString());
  saved = saved && !ini.failed();
  // The menu comes back before the closing messages.
  menuOff.release();
  if (!saved) {
    utlMessageAlert(QStringLiteral("Die Sicherheitskopie wurde angelegt, aber in %1 kann nicht vermerkt werden, wann.")
                        .arg(iniFile),
                    kFehler);
    // The archives are in place, so the run counts as done even though the INI note failed.
    return true;
  }
  utlMessageInfo(QStringLiteral("Sicherheitskopie wurde angelegt!\r\nLaufwerk ") + shown +
                 QStringLiteral("\r\nOrdner ") + QDir::toNativeSeparators(slot));
  return true;
}

}  // namespace vz
