#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

namespace gui {
class ShellWindow;
}

// The version-3 diskette-set backup (the layout in restorewnd.h): the data folder's files, each
// table copied whole under its lock, are zipped into a temporary archive, which is then cut into
// slices, one a diskette, each as large as the diskette's free space allows. A diskette is a
// folder the user chooses; of its files only those of an earlier set are erased, and a folder
// that still holds a slice of this run is refused (the diskette was not changed). Results of
// showBackup(): 1 saved; 0 cancelled or too little room for the temporary archive; -1 no
// temporary file name; -2 the archive cannot be opened; -3 the archive cannot be made; -4 it
// cannot be read; -5 an old temporary file of that name cannot be erased.
class BackupWnd : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit BackupWnd(QWidget* owner = nullptr);

  QString folder;    // what is saved: every file of this folder
  QString drive;     // the folder of diskette 1
  QString target;    // the base name of the slices ("QXK_YYYYMMDD")
  QString tempFile;  // the temporary archive; made when empty
  // The room a diskette offers (tests); the volume's free space otherwise.
  std::function<qint64(const QString& folder)> freeSpaceProbe;

  int showBackup();
  Q_INVOKABLE void cancelPb();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void doBackup();
  int compressPhase();
  int copyPhase();
  bool chooseDiskFolder(int disk);

  gui::FixedText* m_work;
  gui::FixedText* m_fileText;
  gui::ProgressBar* m_bar;
  bool m_started = false, m_cancel = false, m_compressing = false, m_copying = false;
};

// The command BACKUP_DISK: the diskette-set backup of the data directory; writes the version-3
// settings [Sicherheitskopie] Datum, Uhrzeit and Laufwerk after a success. Its result as above.
int backupDisk(gui::ShellWindow& shell);
// The German text of a diskette-backup result below 0.
QString backupDiskErrorText(int code);

}  // namespace vz
