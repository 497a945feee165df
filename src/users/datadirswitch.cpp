/*
 * Moves the program's work to another data directory: either a new one filled with a copy of the
 * current school data, or an existing one. The checks (refuseNetworkForm, checkAccess, mayLeave,
 * checkPeerDirectory) each show their own box and return false to stop. createServerDirectory
 * builds the copy in a temporary directory beside the target and moves it into place whole. commit
 * stores the choice in VUZIRE.INI, logs off in the old directory, repoints the path globals and
 * logs on in the new one. Failures before the setting is written leave the old directory in use.
 */
#include "users/datadirswitch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/crashlog.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/schooldata.h"
#include "core/schooltree.h"
#include "core/startchecks.h"
#include "platform/base/foldermove.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "users/logtable.h"
#include "users/workstation.h"

namespace vz {
namespace {

const QString kHinweis = QStringLiteral("Hinweis");

void hinweis(const QString& text) { utlMessageInfo(text, kHinweis); }

// Copies the plain files of a directory (hidden ones, the lock files of the settings, stay
// behind); with `deep` its sub-directories too.
bool copyFiles(const QString& from, const QString& to, bool deep, const DataDirSwitch::Copier& copy, QString* error) {
  // The target is created first. The copier sets the error text on its own failure, and the first
  // failure stops the whole copy.
  if (!QDir().mkpath(to)) {
    *error = QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden").arg(to);
    return false;
  }
  const QDir dir(from);
  // Only regular files are copied, never links, in name order. Sub-directories follow only when
  // deep is set, each copied recursively.
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name))
    if (!copy(f.filePath(), checkPath(to) + f.fileName(), error)) return false;
  if (deep)
    for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
      if (!copyFiles(d.filePath(), checkPath(to) + d.fileName(), true, copy, error)) return false;
  return true;
}

// A job cut off in the directory is finished or undone before its tables are looked at, as at
// the start; false when it still does not hold one whole set.
bool finishCutOffSwapThere(const QString& directory) {
  return finishCutOffSwapIn(checkPath(directory), QStringLiteral("Das Datenverzeichnis wird nicht gewechselt."));
}

// Runs `work` with CDATPFAD pointing at another directory.
void inDirectory(const QString& directory, const std::function<void()>& work) {
  const Value old = getGlobal(Symbol(QStringLiteral("CDATPFAD")));
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), directory);
  // The old CDATPFAD value is put back after work returns, so the caller's directory is in use
  // again.
  work();
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), old);
}

}  // namespace

DataDirSwitch::DataDirSwitch(std::function<bool()> windowsOpen, Copier copier)
    : m_windowsOpen(std::move(windowsOpen)), m_copy(std::move(copier)) {
  // Without a copier, copyFileVerified copies each file.
  if (!m_copy) m_copy = copyFileVerified;
}

QString DataDirSwitch::normalized(const QString& path) {
  // Example: " C:\daten\..\x " becomes "C:/x" before checkPath. Blank input gives an empty string.
  QString p = path.trimmed();
  if (p.isEmpty()) return {};
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  p = QDir::cleanPath(p);
  return checkPath(p);
}

bool DataDirSwitch::samePlace(const QString& a, const QString& b) {
  const QString na = normalized(a), nb = normalized(b);
  // Equal normalized text is enough.
  if (na == nb) return true;
  // Otherwise both paths are resolved to canonical paths, which are empty for paths that do not
  // exist. Two missing directories therefore count as different unless their text matched.
  const QString ca = QFileInfo(resolvePath(na)).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(resolvePath(nb)).canonicalFilePath();
}

bool DataDirSwitch::refuseNetworkForm(const QString& typed) const {
  // True means the path may be used. False comes only after the warning about a network path.
  if (!isNetworkPath(typed)) return true;
  utlMessageAlert(QStringLiteral("Als Datenpfad ist ein UNC-Pfad angegeben:\r\n\r\n") + typed.trimmed() +
                      QStringLiteral("\r\n\r\nDies wird nicht unterstützt!\r\nBitte binden Sie die Freigabe als "
                                     "Verzeichnis ein und geben Sie dessen Pfad an."),
                  QStringLiteral("WARNUNG!"));
  return false;
}

bool DataDirSwitch::checkAccess(const QString& typed) const {
  const QString path = normalized(typed);
  // The path must be non-empty, absolute and pass checkQxPfad.
  if (!path.isEmpty() && QDir::isAbsolutePath(path) && checkQxPfad(path)) return true;
  utlMessageAlert(QStringLiteral("VU-ZIRE kann auf den gewünschten Datenpfad\r\n\r\n") + typed +
                      QStringLiteral("\r\n\r\nnicht zugreifen! Bitte überprüfen Sie, ob Sie uneingeschränkte\r\n"
                                     "Rechte für den Zugriff auf dieses Verzeichnis haben.\r\n\r\n"
                                     "Oder wählen Sie ein anderes Verzeichnis als Datenverzeichnis!"),
                  QStringLiteral("WARNUNG!"));
  return false;
}

bool DataDirSwitch::mayLeave() const {
  // This workstation is one of the active ones, so 3 active workstations mean 2 others and a
  // refusal.
  const int others = activeWorkstationCount() - 1;
  if (others > 0) {
    hinweis(QStringLiteral("Das Datenverzeichnis kann nicht gewechselt werden, solange\r\n"
                           "weitere Arbeitsplätze angemeldet sind (weitere Arbeitsplätze: %1).\r\n\r\n"
                           "Bitte beenden Sie VU-ZIRE zuerst an den anderen Arbeitsplätzen.")
                .arg(others));
    return false;
  }
  // The open-windows test is skipped when no callback was given.
  if (m_windowsOpen && m_windowsOpen()) {
    hinweis(
        QStringLiteral("Das Datenverzeichnis kann nicht gewechselt werden, solange\r\n"
                       "Fenster geöffnet sind.\r\n\r\nBitte schließen Sie zuerst alle Fenster."));
    return false;
  }
  return true;
}

bool DataDirSwitch::copyData(const QString& staging, QString* error) const {
  const QString data = resolvePath(dataDirectory());
  // Of the data directory itself only the school's data go: other programs' files stay behind.
  QStringList notFiles;
  // Any listed entry that is not a regular file stops the copy before a single file is written,
  // and the message names the first such entry.
  const QStringList names = schoolDataFiles(data, &notFiles);
  if (!notFiles.isEmpty()) {
    *error = QStringLiteral("Die Datei %1 im Datenverzeichnis ist keine gewöhnliche Datei").arg(notFiles.first());
    return false;
  }
  for (const QString& name : names)
    if (!m_copy(checkPath(data) + name, checkPath(staging) + name, error)) return false;
  // Update/ is copied flat, while Report/ is copied with all its sub-folders.
  if (!copyFiles(resolvePath(data + QStringLiteral("Update/")), staging + QStringLiteral("Update/"), false, m_copy,
                 error))
    return false;
  // Own printouts may lie in folders of the report directory.
  return copyFiles(resolvePath(data + QStringLiteral("Report/")), staging + QStringLiteral("Report/"), true, m_copy,
                   error);
}

std::optional<QString> DataDirSwitch::createServerDirectory(const QString& typed) {
  if (!refuseNetworkForm(typed)) return std::nullopt;
  const QString target = normalized(typed);
  if (!QDir::isAbsolutePath(target)) {
    // A typed drive letter ("H:\DATEN") names a drive this computer does not have; anything
    // else is a path relative to nothing the user can see.
    const QString t = typed.trimmed();
    if (t.size() >= 2 && t[0].isLetter() && t[1] == u':')
      hinweis(QStringLiteral("Laufwerk ") + t.left(2) + QStringLiteral(" nicht vorhanden!"));
    else
      hinweis(QStringLiteral("Der Pfad ") + t +
              QStringLiteral(" ist unvollständig.\r\nBitte den ganzen Pfad angeben, der mit / beginnt\r\n"
                             "(zum Beispiel /srv/vuzire/daten)!"));
    return std::nullopt;
  }
  if (pathExists(target)) {
    hinweis(
        QStringLiteral("Verzeichnis kann nicht angelegt werden,\r\nda es bereits existiert!\r\n"
                       "Deshalb wurden auch keine Daten kopiert!"));
    return std::nullopt;
  }
  // bare is target without its last character; it is the form given to resolvePath and used in the
  // error message.
  QString bare = target;
  bare.chop(1);
  const QString parent = resolvePath(getRoot(target));
  const QString current = QFileInfo(resolvePath(dataDirectory())).canonicalFilePath();
  const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
  // The compare adds a slash so that a sibling such as /srv/daten2 is not taken as lying inside
  // /srv/daten. A parent equal to or below the current data directory is refused.
  const bool inside =
      !current.isEmpty() && (canonicalParent == current || canonicalParent.startsWith(current + QLatin1Char('/')));
  // The staging directory lies in the same parent as the target. QTemporaryDir removes it when it
  // goes out of scope, unless setAutoRemove(false) follows a completed move.
  QTemporaryDir staging(parent + QStringLiteral(".vuzire-neu-XXXXXX"));
  if (inside || !QFileInfo(parent).isDir() || !staging.isValid()) {
    hinweis(QStringLiteral("Verzeichnis konnte nicht angelegt werden!"));
    return std::nullopt;
  }
  const QString s = checkPath(staging.path());

  QString error;
  bool ok = copyData(s, &error);
  if (ok) {
    // The copy leaves this workstation logged off: it logs on there once the change is stored.
    inDirectory(s, [] {
      logAus();
      logOffWorkstation();
    });
    // The copy counts only once every file of it is at the new name; one that arrived without
    // files goes again, the old directory stays in use.
    const QString placed = resolvePath(bare);
    QString why;
    const FolderMove moved = moveFolderKeepingFiles(staging.path(), placed, true, &why);
    // Only Done keeps the staging directory. Incomplete also removes whatever arrived at the new
    // name; any other result only reports why.
    if (moved == FolderMove::Done) {
      staging.setAutoRemove(false);
    } else {
      ok = false;
      if (moved == FolderMove::Incomplete) QDir(placed).removeRecursively();
      error = QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden: %2").arg(bare, why);
    }
  }
  if (!ok) {
    hinweis(QStringLiteral("Die Daten konnten nicht vollständig kopiert werden:\r\n\r\n") + error +
            QStringLiteral("\r\n\r\nEs wurde nichts gespeichert; VU-ZIRE arbeitet weiter mit dem bisherigen "
                           "Datenverzeichnis."));
    return std::nullopt;
  }
  hinweis(QStringLiteral("Die Daten wurden in das neue Verzeichnis kopiert!"));
  // The normalized path is returned, not the typed text.
  return target;
}

bool DataDirSwitch::checkPeerDirectory(const QString& directory) const {
  // The directory must first exist, then any cut-off job there is settled, and then ETAT1.DBF must
  // be a file there. Otherwise the box asks for the program to be running on the computer that
  // holds the directory.
  if (!QFileInfo(resolvePath(directory)).isDir()) {
    utlMessageInfo(QStringLiteral("Das angegebene DATEN-Verzeichnis existiert nicht!"), QStringLiteral("Warnung"));
    return false;
  }
  if (!finishCutOffSwapThere(directory)) return false;
  if (QFileInfo(resolvePath(directory + QStringLiteral("ETAT1.DBF"))).isFile()) return true;
  utlMessageInfo(QStringLiteral("Damit die Eingabe für das Datenverzeichnis übernommen\r\n"
                                "werden kann, MUSS VU-ZIRE auf dem Computer, auf welchem\r\n"
                                "sich dieses Datenverzeichnis befindet, jetzt AKTIV sein. \r\n"
                                "Dies ist jedoch nicht der Fall!"),
                 QStringLiteral("Warnung"));
  return false;
}

bool DataDirSwitch::commit(const QString& directory) {
  if (!finishCutOffSwapThere(directory)) return false;
  // A name that runs there already stays out: nothing is written, this directory stays in use.
  if (workstationNameInUse(workstationName(), directory)) {
    utlMessageStop(nameInUseText(workstationName()), QStringLiteral("Anmeldung"));
    return false;
  }
  // The setting is written before anything else changes, so a failed write leaves this workstation
  // logged on in the old directory.
  IniFile ini(checkPath(globalText("CINIPFAD")) + QStringLiteral("VUZIRE.INI"));
  ini.writeString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"), directory);
  if (ini.failed()) {
    utlMessageStop(QStringLiteral("Die Einstellung kann nicht gespeichert werden:\r\n") + ini.errorString(),
                   QStringLiteral("Fehler"));
    return false;
  }
  // The user is read before logAus, so the same user can be logged on in the new directory.
  const QString user = logOnUser();
  // Log-off happens while CDATPFAD still names the old directory.
  logAus();
  logOffWorkstation();

  // Report/ and Update/ follow the new data directory, and the process's current directory moves
  // with it.
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), directory);
  setGlobal(Symbol(QStringLiteral("CREPPFAD")), directory + QStringLiteral("Report/"));
  setGlobal(Symbol(QStringLiteral("CUPDATEPFAD")), directory + QStringLiteral("Update/"));
  QDir::setCurrent(resolvePath(directory));
  armCrashLog();

  // When the name is taken in the new directory, the switch still counts as done and true is
  // returned, but no log-on is written.
  if (!claimWorkstationName()) {
    utlMessageStop(nameInUseText(workstationName()), QStringLiteral("Anmeldung"));
    return true;
  }
  writeLogOn(user);
  anmeldung();
  return true;
}

}  // namespace vz
