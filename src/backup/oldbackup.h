#pragma once

#include <QString>
#include <QStringList>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

namespace gui {
class ShellWindow;
}

// The backups of the program's version 3 and the data of release 1.8.
//
// Weekday layout of version 3 (plain copies of the data folder's files):
//   <drive>/QX-Backups/VUZire/<Wochentag>.QXK/__BACKUP.QXK   "DD.MM.YYYY" "HH:MM:SS" letter
//   <drive>/QX-Backups/VUZire/<Wochentag>.QXK/<the data files>
// Diskette sets: see restorewnd.h. A "diskette" is a folder (or mounted volume) the user
// chooses; names are found without regard to case.
//
// Every restore and the import go through restoreThroughStaging (restore.h): the live data
// change only once all new files are complete, and the replaced files stay in "Vor_Einlesen".

// The info file of a weekday folder: the first 20 bytes, blanks where the file is shorter.
struct V3Info {
  QString date, time, letter;
};
V3Info readV3Info(const QString& path);
// The weekday folder of version 3 on the drive folder `root` (ending with "/"), found in any case.
QString v3SlotFolder(const QString& root, int dayOfWeek);
// "Montag" … for a date text "DD.MM.YYYY"; empty when it is no date.
QString weekdayOfDateText(const QString& date);

// The menu command RESTORE_VERS3 and its two ways.
void restoreVers3(gui::ShellWindow& shell);
bool restoreZipVers3(gui::ShellWindow& shell, const QString& drive);
// The diskette-set restore; its result as RestoreWnd::show gives it (1, 0 or negative).
int restoreDisk(gui::ShellWindow& shell);
// The German text of a diskette-restore result below 0.
QString restoreDiskErrorText(int code);

// The version-3 backup side: BACKUP_VERS3 (the diskette set, or the current backup for a drive),
// the weekday-folder writer and the displays of what a drive or diskette holds.
void backupVers3(gui::ShellWindow& shell);
bool backupZipVers3(gui::ShellWindow& shell, const QString& drive);
void backupDatum(gui::ShellWindow& shell);
void backupDatumZip(gui::ShellWindow& shell, const QString& drive);
// What the diskette folder holds ("Backup-Info"); `brief` leaves out the drive line (the shorter
// display). False when it holds no set.
bool backupDatumDisk(const QString& folder, bool brief = false);

// The import of release 1.8's data (command RESTORE2); true when the data were taken over.
bool restore2(gui::ShellWindow& shell);
// A 1.8 account key in the current form: the first four characters padded to 15, a blank, the
// description from the sixth character on, cut to `width`. Keys that already have the current
// form come back unchanged.
QString convertKonto18(const QString& key, int width);
bool isKonto18(const QString& key);

// An OK/Cancel box with the question icon; true for OK. `defaultButton` 2 makes Cancel the default.
bool utlMessageOkCancel(const QString& text = {}, const QString& caption = QStringLiteral("Confirm"),
                        int defaultButton = 1);
// nDone × 100 / nTotal, scaled down by 8 while nDone exceeds 10,000,000; 0 when nTotal is 0.
long percentOf(qint64 done, qint64 total);
// A name for a new temporary file with the prefix in `dir` (the system's temporary folder when
// empty); the file itself does not exist. False when none could be made.
bool makeTempFileName(QString& name, const QString& prefix, const QString& dir = {});
bool getTempDir(QString& dir);
// The files of `folder` whose names match the wildcard pattern, without regard to case, sorted.
QStringList findFiles(const QString& folder, const QString& pattern);

// The weekday chooser: results 1 (Montag) … 7 (Sonntag), 0 for "Abbruch" and any other way out.
class DlgTag : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgTag(QWidget* owner = nullptr);
  void setAnzeige(const QString& text);
  int exec() override;

  Q_INVOKABLE void pshMontag() { endDialog(1); }
  Q_INVOKABLE void pshDienstag() { endDialog(2); }
  Q_INVOKABLE void pshMittwoch() { endDialog(3); }
  Q_INVOKABLE void pshDonnerstag() { endDialog(4); }
  Q_INVOKABLE void pshFreitag() { endDialog(5); }
  Q_INVOKABLE void pshSamstag() { endDialog(6); }
  Q_INVOKABLE void pshSonntag() { endDialog(7); }
  Q_INVOKABLE void pshCancel() { endDialog(0); }
};

}  // namespace vz
