#pragma once

#include <QString>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"
#include "zip/utlzipfilectrl.h"

namespace vz {

// The restore of a version-3 diskette set: one zip archive of the data folder cut into slices,
//   diskette 1:  "Disk1_<total>_.001" (empty marker, total = the archive's size in bytes)
//                "QXK_<YYYYMMDD>.001" (the first slice)
//   diskette k:  "QXK_<YYYYMMDD>.<k as three digits>"
// A diskette is a folder the user chooses; for the next one the same folder is looked at first
// (a changed medium), else the user chooses its folder.
//
// The window joins the slices into a temporary file (checking every size against the marker),
// tests the joined archive and extracts it through the zip control into a staging folder of the
// data directory; only then do the files replace the live ones (restore.h). Results of show():
// 1 restored; 0 cancelled; -1 too little room; -2 a slice cannot be opened; -3 a slice cannot be
// read or does not fit the set; -4 the temporary file cannot be written; -5 the archive is
// damaged or nothing could be extracted or put in place; -6 no temporary file name.
class RestoreWnd : public gui::DialogWindow, public UtlZipCtrlEvents {
  Q_OBJECT
 public:
  explicit RestoreWnd(QWidget* owner = nullptr);
  ~RestoreWnd() override;

  QString target;    // the data directory the set is restored into
  QString drive;     // the folder of diskette 1
  QString tempFile;  // where the slices are joined; made when empty
  bool debug = false;

  int showRestore();
  Q_INVOKABLE void cancelPb();

  Value onUtlZipProgress(UtlZipFileCtrl* ctrl, ZipAction action, const QString& file, int64_t size) override;
  Value onUtlZipMessage(UtlZipFileCtrl* ctrl, int code, const QString& text) override;
  void onUtlZipDirUpdate(UtlZipFileCtrl*) override {}

  // The archive's date from the base name "QXK_YYYYMMDD" as "DD.MM.YYYY".
  static QString baseDate(const QString& base);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void doRestore();
  int copyPhase();
  int decompressPhase();
  // Asks for the folder of diskette `disk`; false when the user gives none.
  bool chooseDiskFolder(int disk);
  void pump();

  gui::FixedText* m_work;
  gui::FixedText* m_fileText;
  gui::ProgressBar* m_bar;
  UtlZipFileCtrl* m_zip;
  bool m_started = false, m_cancel = false, m_copying = false, m_decompressing = false;
};

}  // namespace vz
