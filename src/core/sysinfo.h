#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vz {

// Facts about the workstation and the running program, one function each, for the system
// information dialog. None shows a message; a fact that cannot be had is empty or 0. The screen
// facts need a running GUI application and are 0 without one.

QString sysInfo_GetComputerName();
QString sysInfo_GetUserName();
// The path of a special folder by its Windows folder number (5: the user's documents, 0: the
// desktop, 26: the application data folder); empty for other numbers.
QString sysInfo_GetFolderLocation(int csidl);
quint16 sysInfo_GetScreenX();
quint16 sysInfo_GetScreenY();

// Origin and size of the screen's work area, the y axis running up from the screen's bottom edge.
struct BoundingBox {
  QPoint origin;
  QSize extent;
};
BoundingBox sysInfo_GetScreenWorkArea();
// Logical pixels per inch of the primary screen.
qint32 sysInfo_GetScreenFontSize();
quint16 sysInfo_GetScreenColorDepth();
// The program's file name without directory and extension, from the command line.
QString sysInfo_GetExeName();
// The command line after the program path, trimmed.
QString sysInfo_GetExeParams();

// The process's command line in the form "\"program path\" arguments".
QString processCommandLine();

// Takes a command line apart: a quotation mark searched from the third character on ends a
// quoted program path; without one the whole line is the path, and the parameters are the
// whole line too.
struct CommandLineParts {
  QString programPath;
  QString exeName;  // after the last "/" or "\", before the last "."
  QString params;
};
CommandLineParts splitCommandLine(const QString& commandLine);

// The record of all facts (no command of the program creates one).
struct SystemInformation {
  QString computerName;
  QString userName;
  QString userHome;
  QSize screenSize;
  BoundingBox screenWorkArea;
  qint32 screenFontSize = 0;
  quint32 screenColorDepth = 0;
  QString exeName;
  QString exePath;
  QString exeParams;

  static SystemInformation gather();
};

// What the dialog shows.
struct SysInfoFacts {
  QString computerName;
  QString programFile;  // the program's file name as it lies on disk
  QString programPath;  // ends with "/"
  int colorDepth = 0;
  int fontSize = 0;
  int screenX = 0;
  int screenY = 0;
  QString userName;
};
SysInfoFacts currentSysInfoFacts();

// The dialog's text, a CR LF after every line, label and value separated by a tab; the
// directories and the browser version come from the global store.
QString sysInfoText(const SysInfoFacts& facts);

// The entries of the folder list in the dialog.
QStringList sysInfoFolderEntries();
// The directory of the chosen entry (counted from 1), read from the store at the time of the
// call and trimmed; a null text when no entry is chosen (0).
QString sysInfoFolder(int selection);

}  // namespace vz
