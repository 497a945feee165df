/*
 * Gathers facts about the machine, user, screen and program for SystemInformation and the
 * system-information text, and gives the folders that text shows. The command line is read from
 * /proc/self/cmdline and rebuilt with the program quoted. splitCommandLine takes the name and
 * parameters back out of that form. The path globals are read as stored when the text is built.
 */
#include "core/sysinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

#include "core/programfacts.h"
#include "core/schooltree.h"
#include "platform/desk/screen.h"

namespace vz {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString sysInfo_GetComputerName() { return QSysInfo::machineHostName(); }

QString sysInfo_GetUserName() {
  // The passwd entry of the effective user; when there is none, or it has no name, the USER
  // variable.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

QString sysInfo_GetFolderLocation(int csidl) {
  QStandardPaths::StandardLocation location;
  // Only the numbers 0, 5 and 26 map to a location; any other gives an empty text.
  switch (csidl) {
    case 0:
      location = QStandardPaths::DesktopLocation;
      break;
    case 5:
      location = QStandardPaths::DocumentsLocation;
      break;
    case 26:
      location = QStandardPaths::GenericDataLocation;
      break;
    default:
      return {};
  }
  return QStandardPaths::writableLocation(location).trimmed();
}

quint16 sysInfo_GetScreenX() { return quint16(desk::primaryScreen().geometry.width()); }

quint16 sysInfo_GetScreenY() { return quint16(desk::primaryScreen().geometry.height()); }

BoundingBox sysInfo_GetScreenWorkArea() {
  const desk::ScreenFacts s = desk::primaryScreen();
  // An empty screen geometry gives an empty box.
  if (s.geometry.isEmpty()) return {};
  const QRect work = s.available;
  const int bottom = work.y() + work.height();
  // The work area's y is counted up from the screen's bottom edge. A 1080-pixel screen with a work
  // area from 0 to 1040 gives y 40.
  return {QPoint(work.x(), s.geometry.height() - bottom), QSize(work.width(), work.height())};
}

qint32 sysInfo_GetScreenFontSize() { return desk::primaryScreen().logicalDpi; }

quint16 sysInfo_GetScreenColorDepth() { return quint16(desk::primaryScreen().depth); }

QString processCommandLine() {
  QFile f(QStringLiteral("/proc/self/cmdline"));
  QStringList args;
  if (f.open(QIODevice::ReadOnly)) {
    QByteArray raw = f.readAll();
    // Each argument ends with a NUL; the last one is chopped so that splitting gives no empty
    // final argument.
    if (raw.endsWith('\0')) raw.chop(1);
    for (const QByteArray& a : raw.split('\0')) args.append(QString::fromLocal8Bit(a));
  }
  // Qt's own arguments serve when the file cannot be read or names no program.
  if (args.isEmpty() || args.first().isEmpty()) args = QCoreApplication::arguments();
  if (args.isEmpty()) return {};
  // Only the program is quoted, as in "\"/opt/vz/vuzire\" /S:002", the form splitCommandLine
  // expects.
  QString line = QLatin1Char('"') + args.takeFirst() + QLatin1Char('"');
  if (!args.isEmpty()) line += QLatin1Char(' ') + args.join(QLatin1Char(' '));
  return line;
}

CommandLineParts splitCommandLine(const QString& commandLine) {
  CommandLineParts parts;
  // The closing quote is searched from index 2 on. For "\"/usr/bin/vuzire\" /S:002" it is at 16,
  // so p is 17 and programPath is the 15 characters from index 1. exeName is "vuzire", the part
  // after the last slash or backslash with any extension cut, and params is "/S:002".
  const qsizetype quote = commandLine.size() > 2 ? commandLine.indexOf(QLatin1Char('"'), 2) : -1;
  const qsizetype p = quote + 1;  // counted from 1, 0 for none
  parts.programPath = p > 0 ? commandLine.mid(1, p - 2) : commandLine;
  const qsizetype sep =
      std::max(parts.programPath.lastIndexOf(QLatin1Char('/')), parts.programPath.lastIndexOf(QLatin1Char('\\')));
  parts.exeName = parts.programPath.mid(sep + 1);
  const qsizetype dot = parts.exeName.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) parts.exeName.truncate(dot);
  parts.params = commandLine.size() > p ? commandLine.mid(p).trimmed() : QString();
  return parts;
}

QString sysInfo_GetExeName() { return splitCommandLine(processCommandLine()).exeName; }

QString sysInfo_GetExeParams() { return splitCommandLine(processCommandLine()).params; }

SystemInformation SystemInformation::gather() {
  SystemInformation i;
  i.computerName = sysInfo_GetComputerName();
  i.userName = sysInfo_GetUserName();
  // userHome is the documents location, number 5.
  i.userHome = sysInfo_GetFolderLocation(5);
  i.screenSize = QSize(sysInfo_GetScreenX(), sysInfo_GetScreenY());
  i.screenWorkArea = sysInfo_GetScreenWorkArea();
  i.screenFontSize = sysInfo_GetScreenFontSize();
  i.screenColorDepth = sysInfo_GetScreenColorDepth();
  i.exeName = sysInfo_GetExeName();
  i.exePath = sysInfo_GetExePath();
  i.exeParams = sysInfo_GetExeParams();
  return i;
}

SysInfoFacts currentSysInfoFacts() {
  SysInfoFacts f;
  f.computerName = sysInfo_GetComputerName();
  // programFile is the running file's name without its directory, while exeName also drops the
  // extension.
  f.programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  f.programPath = sysInfo_GetExePath();
  f.colorDepth = sysInfo_GetScreenColorDepth();
  f.fontSize = sysInfo_GetScreenFontSize();
  f.screenX = sysInfo_GetScreenX();
  f.screenY = sysInfo_GetScreenY();
  f.userName = sysInfo_GetUserName();
  return f;
}

QString sysInfoText(const SysInfoFacts& f) {
  QString dataPath = globalText("CDATPFAD");
  // An empty data path shows as "---"; the other paths are shown as stored, empty or not.
  if (dataPath.isEmpty()) dataPath = QStringLiteral("---");
  const QString tab = QStringLiteral("\t");
  QString t;
  t += QStringLiteral("Computername: ") + tab + f.computerName + kCrLf;
  t += QStringLiteral("Programm-Datei: ") + tab + f.programFile + kCrLf;
  t += QStringLiteral("Programm-Pfad: ") + tab + f.programPath + kCrLf;
  t += QStringLiteral("Stamm-Pfad: ") + tab + globalText("CINIPFAD") + kCrLf;
  t += QStringLiteral("Daten-Pfad: ") + tab + dataPath + kCrLf;
  t += QStringLiteral("Report-Pfad: ") + tab + globalText("CREPPFAD") + kCrLf;
  t += QStringLiteral("Farbqualität: ") + tab + QString::number(f.colorDepth) + QStringLiteral(" Bit") + kCrLf;
  t += QStringLiteral("Systemschriftgröße: ") + tab + QString::number(f.fontSize) +
       QStringLiteral(" DPI  (96=normal bzw. klein)") + kCrLf;
  t += QStringLiteral("Monitorauflösung: ") + tab + QString::number(f.screenX) + QStringLiteral(" x ") +
       QString::number(f.screenY) + QStringLiteral(" Pixel") + kCrLf;
  t += QStringLiteral("Benutzername: ") + tab + f.userName + kCrLf;
  t += QStringLiteral("Datenbank-Treiber: ") + tab + QStringLiteral("Standard (") + QStringLiteral("DBFCDX") +
       QLatin1Char(')') + kCrLf;
  const QString browser = globalText("IEVERSION").trimmed();
  // The browser line appears only when IEVERSION reads as a number above zero; text that is no
  // number gives 0 and leaves it out.
  if (browser.toDouble() > 0) t += QStringLiteral("Webbrowser:") + tab + QStringLiteral("eingerichtet") + kCrLf;
  return t;
}

QStringList sysInfoFolderEntries() {
  return {QStringLiteral("Programm-Pfad"), QStringLiteral("Stamm-Pfad"), QStringLiteral("Daten-Pfad"),
          QStringLiteral("Report-Pfad")};
}

QString sysInfoFolder(int selection) {
  static const char* const keys[] = {"CPRGPFAD", "CINIPFAD", "CDATPFAD", "CREPPFAD"};
  // Selection 1 to 4 follows the order of sysInfoFolderEntries; anything else gives an empty text.
  if (selection < 1 || selection > 4) return QString();
  return globalText(keys[selection - 1]).trimmed();
}

}  // namespace vz
