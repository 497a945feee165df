/*
 * Runs the start's small checks and shows the messages they raise. These cover the school from the
 * arguments, the update installer, a write probe, free disk space, file names that clash by case,
 * and a cut-off file swap. Tables the program creates empty are noted in the QXuser.INI beside
 * them, so a later case clash can tell the program's own file from the user's.
 */
#include "core/startchecks.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include "core/fileswap.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "core/programconstants.h"
#include "core/sidefiles.h"
#include "core/qxuserini.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/base/uiservice.h"

namespace vz {
namespace {

// Thresholds in mebibytes (bytes divided by 1024 twice): below kWarnMegabytes a warning, then
// below kEndMegabytes on a second reading the program ends.
constexpr double kWarnMegabytes = 30.0;
constexpr double kEndMegabytes = 10.0;

// A given source replaces the real lookup (freeDiskSpace); no answer from either stays nullopt,
// which checkDiskSpace lets pass.
std::optional<double> megabytes(const FreeSpaceSource& source, const QString& path) {
  const std::optional<qint64> bytes = source ? source(path) : freeDiskSpace(path);
  if (!bytes) return std::nullopt;
  return static_cast<double>(*bytes) / 1024.0 / 1024.0;
}

const QString kCreatedSection = QStringLiteral("Angelegt");

QString settingsOf(const QString& path) {
  const QFileInfo f(path);
  return qxuser::path(f.absolutePath());
}

QString when(const QDateTime& t) {
  return t.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" um ") + t.toString(QStringLiteral("HH:mm"));
}

// What tells the user which of two files to keep: who made it and when, its size and last change.
QString aboutFile(const QString& path) {
  const QFileInfo f(path);
  QString text;
  const QString note = createdTableNote(path);
  // Only a file whose note has exactly its spelling gets the "leer angelegt" part; with
  // "Etat2.dbf" noted, a clashing "etat2.dbf" shows only size and time.
  if (!note.isEmpty()) text = QStringLiteral("von VU-ZIRE am %1 Uhr leer angelegt, ").arg(note);
  return text + QStringLiteral("%1 Bytes, zuletzt geändert am %2 Uhr").arg(f.size()).arg(when(f.lastModified()));
}

}  // namespace

void noteCreatedTable(const QString& path) {
  const QFileInfo f(path);
  // The key is the file name and the value repeats it before a comma, so createdTableNote can
  // check the spelling that the key lookup ignores.
  IniFile(settingsOf(path))
      .writeString(kCreatedSection, f.fileName(), f.fileName() + u',' + when(QDateTime::currentDateTime()));
}

QString createdTableNote(const QString& path) {
  const QFileInfo f(path);
  const QString note = IniFile(settingsOf(path)).getString(kCreatedSection, f.fileName());
  const qsizetype comma = note.indexOf(u',');
  // The key is found in any case; the note holds the spelling that was made.
  if (comma < 0 || note.left(comma) != f.fileName()) return {};
  return note.mid(comma + 1);
}

bool checkParameter(int n) { return n >= 1 && n <= 5; }

SchoolChoice chooseSchool(const QStringList& arguments) {
  SchoolChoice choice;
  // All arguments are joined with spaces, so "/S:" is found in any argument; no arguments at all
  // keep the default "001" as valid.
  const QString parameter = arguments.join(QLatin1Char(' ')).trimmed();
  if (parameter.isEmpty()) return choice;
  const qsizetype at = parameter.indexOf(QLatin1String("/S:"));
  if (at < 0) {
    choice.valid = false;
    choice.parameter = parameter;
    return choice;
  }
  // Six characters cover "/S:" and up to three digits, and the digits stop at the first non-digit.
  // So "/S:2 x" reads 2 and gives "002", while "/S:" alone or "/S:0" gives 0, which is invalid.
  choice.parameter = parameter.mid(at, 6);
  const QString digits = choice.parameter.mid(3);
  int n = 0;
  for (qsizetype i = 0; i < digits.size() && digits[i].isDigit(); ++i) n = n * 10 + digits[i].digitValue();
  if (!checkParameter(n)) {
    choice.valid = false;
    return choice;
  }
  choice.school = QString::number(n).rightJustified(3, QLatin1Char('0'));
  return choice;
}

QString invalidParameterText(const QString& parameter) {
  return QStringLiteral("Sie haben folgende Parameter an VU-ZIRE übergeben:\r\n\r\n") + parameter +
         QStringLiteral(
             "\r\n\r\n\r\nDieser Parameter ist ungültig!\r\nVU-ZIRE wird KEINE Parameter berücksichtigen!"
             "\r\n\r\nBeispiel für korrekte Parameter: /S:002 (Schule 2)");
}

bool checkExe() {
  const QString dir = getGlobal(Symbol(QStringLiteral("CUPDATEPFAD"))).toString();
  // The installer's name is appended to CUPDATEPFAD as it stands, with no separator added.
  return QFileInfo(resolvePath(dir + QStringLiteral("QXKupdate.exe"))).isFile();
}

bool checkMsIndex() { return false; }

bool refuseCaseClashes(const QString& dataDirectory) {
  const QString dir = resolvePath(checkPath(dataDirectory));
  // The program's own side files are no tables; they never stop a start.
  QList<QStringList> clashes;
  // Side files are dropped from each group first; a group left with fewer than two names is no
  // clash.
  for (QStringList group : caseClashes(dir)) {
    group.removeIf([](const QString& name) { return isSideFile(name); });
    if (group.size() > 1) clashes << group;
  }
  if (clashes.isEmpty()) return false;
  QStringList lines;
  // Each name is indented and followed by its aboutFile text, with an empty line after each group.
  // The last empty line is dropped below, so the list ends on a file.
  for (const QStringList& group : clashes) {
    for (const QString& name : group)
      lines << QStringLiteral("    ") + name + QStringLiteral("  (") + aboutFile(dir + name) + u')';
    lines << QString();
  }
  if (!lines.isEmpty()) lines.removeLast();
  utlMessageStop(QStringLiteral("Im Datenverzeichnis\r\n%1\r\nliegen Dateien, deren Namen sich nur in der Groß- und "
                                "Kleinschreibung unterscheiden:\r\n\r\n%2\r\n\r\nVU-ZIRE kann nicht entscheiden, "
                                "welche davon gilt, und öffnet keine Tabelle.\r\nBitte entfernen Sie jeweils eine der "
                                "Dateien aus dem Datenverzeichnis (zum Beispiel in einen anderen Ordner verschieben) "
                                "und starten Sie VU-ZIRE danach erneut.")
                     .arg(QDir::toNativeSeparators(dir), lines.join(QStringLiteral("\r\n"))),
                 QStringLiteral("Doppelte Dateinamen"));
  return true;
}

bool checkQxPfad(const QString& path) {
  // The name matches the ".vuzire-probe-*" side-file pattern, and QTemporaryFile fills in the
  // XXXXXX itself, so no existing file is opened.
  QTemporaryFile probe(resolvePath(checkPath(path)) + QStringLiteral(".vuzire-probe-XXXXXX"));
  if (!probe.open()) return false;
  const bool written = probe.write("1", 1) == 1 && probe.flush();
  probe.close();
  // Success needs all three: the byte written and flushed, and the probe removed again.
  return probe.remove() && written;
}

std::optional<qint64> freeDiskSpace(const QString& path) {
  QString dir = resolvePath(checkPath(path));
  // Walks up through getRoot to the nearest existing directory, so a data directory not yet
  // created is measured on its parent. A parent that is empty or equal to the path gives nullopt.
  while (!QFileInfo(dir).isDir()) {
    const QString parent = getRoot(dir);
    if (parent.isEmpty() || parent == dir) return std::nullopt;
    dir = parent;
  }
  const QStorageInfo info(dir);
  if (!info.isValid() || !info.isReady()) return std::nullopt;
  return info.bytesAvailable();
}

bool checkDiskSpace(const QString& path, const FreeSpaceSource& freeSpace, const QString& programName) {
  const std::optional<double> mb = megabytes(freeSpace, path);
  // For example, 31457280 bytes is exactly 30.0 and passes without a warning.
  if (!mb || *mb >= kWarnMegabytes) return true;
  // Two decimals with a decimal comma: 12.5 gives "12,50 MB".
  const QString amount =
      (QString::number(*mb, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" MB ")).trimmed();
  utlMessageStop(QStringLiteral("Ihre Festplatte hat nur noch ") + amount +
                     QStringLiteral(" freien Speicherplatz!\r\n\r\n"
                                    "Bei weniger als 10 MB freiem Speicher wird das Programm\r\n"
                                    "automatisch beendet. Sorgen Sie dann für freien Platz auf\r\n"
                                    "der Festplatte, bevor Sie ") +
                     programName + QStringLiteral(" wieder starten!"),
                 QStringLiteral("WARNUNG"));
  // Read again after the user closed the warning, so space freed meanwhile lets the start go on;
  // between 10 and 30 MB the program only warns.
  const std::optional<double> again = megabytes(freeSpace, path);
  if (again && *again < kEndMegabytes) {
    utlMessageInfo(QStringLiteral("Programm wird beendet!"), QStringLiteral("Hinweis"));
    return false;
  }
  return true;
}

namespace {

// While another workstation's job or start holds the journal the set may be half swapped: wait
// with a box the user can cancel. False: the user gave up waiting (and has been told).
bool waitForOtherSwap(const QString& dataDir, const QString& failureEnd) {
  const WaitCursor busy;
  ProgressRequest request;
  request.caption = QLatin1String(kProgramName) + QStringLiteral(" - Bitte warten");
  request.cancellable = true;
  const std::unique_ptr<Progress> box = UiService::instance().progress(request);
  box->setText(QStringLiteral("Im Datenverzeichnis %1 tauscht ein anderer Arbeitsplatz gerade Dateien aus oder "
                              "schließt einen unterbrochenen Austausch ab.\r\nEs geht weiter, sobald er fertig ist.")
                   .arg(QDir::toNativeSeparators(dataDir)));
  qint64 tick = 0;
  // Each callback turn advances the box by one and hands back setValue's result; true from
  // waitWhileSwapRuns ends the wait without a message.
  if (waitWhileSwapRuns(dataDir, [&] { return box->setValue(++tick); })) return true;
  utlMessageStop(QStringLiteral("Das Warten wurde abgebrochen, bevor der Austausch von Dateien auf dem anderen "
                                "Arbeitsplatz fertig war.\r\n") +
                     failureEnd,
                 QStringLiteral("Hinweis"));
  return false;
}

}  // namespace

bool finishCutOffSwapIn(const QString& dataDir, const QString& failureEnd) {
  // Another start may have been cut off in turn while this one waited: look again each time.
  SwapRecovery r = recoverSwap(dataDir);
  while (r.busy) {
    if (!waitForOtherSwap(dataDir, failureEnd)) return false;
    r = recoverSwap(dataDir);
  }
  if (!r.found) return true;
  // A recovery that succeeded but reports damage still lets the start go on, with its text shown
  // as an error instead of a notice.
  if (r.ok && r.damaged) {
    utlMessageStop(r.text, QStringLiteral("Fehler"));
    return true;
  }
  if (r.ok) {
    utlMessageInfo(r.text, QStringLiteral("Hinweis"));
    return true;
  }
  // A failed recovery adds failureEnd to its text and keeps any work away from the directory.
  utlMessageStop(r.text + QStringLiteral("\r\n\r\n") + failureEnd, QStringLiteral("Fehler"));
  return false;
}

}  // namespace vz
