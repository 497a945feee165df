/*
 * Copies files and folders with a read-back check and builds each school's settings directory
 * under the product root. check001 (the older shared layout into school "001") and schuleAnlegen
 * (a new school) go through buildSchoolTree: a temporary folder inside the root is filled by a
 * callback and then renamed to the school's folder, which thus appears complete or not at all.
 * shCopyDir and copyDir2 run through copy, copyTree and copyInto, and every file ends in
 * copyFileVerified. pfade derives the data, report and update path globals from the school's
 * VUZIRE.INI.
 */
#include "core/schooltree.h"

#include <fcntl.h>
#include <stdio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/base/atomicfile.h"
#include "platform/base/foldermove.h"
#include "platform/base/pathresolver.h"
#include "platform/base/privateprofile.h"
#include "platform/base/syserror.h"
#include "platform/base/paths.h"

namespace vz {
namespace {

// The page check001 hands to its notice callback, taken from the product root.
const QString kNoticeFile = QStringLiteral("VUZire_Hinweis_Version_4_1_001.html");

QString say(const QString& what, const QString& path, const QString& why = QString()) {
  // what carries %1 for the path; a reason goes in parentheses: say("%1 wurde nicht gefunden",
  // "X", "Y") gives "X wurde nicht gefunden (Y)".
  return why.isEmpty() ? what.arg(path) : what.arg(path) + QStringLiteral(" (") + why + QLatin1Char(')');
}

// Reads both files back and compares them byte for byte.
bool sameContent(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
  constexpr qint64 kChunk = 1 << 20;
  while (!fa.atEnd()) {
    const QByteArray ca = fa.read(kChunk), cb = fb.read(kChunk);
    // An empty chunk before the end means a read failed; returning here keeps the loop from
    // running on.
    if (ca != cb || ca.isEmpty()) return false;
  }
  return fb.atEnd();
}

// "name (2).ext", "name (3).ext" … for a name that is taken in the directory.
QString freeName(const QString& directory, const QString& name) {
  // A free name is kept; otherwise numbering starts at 2 and the first number not taken is used,
  // so no existing file is overwritten.
  if (!pathExists(directory + name)) return name;
  const QString base = fileBaseName(name), ext = fileExtension(name);
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
    if (!pathExists(directory + candidate)) return candidate;
  }
}

bool copyInto(const QFileInfo& file, const QString& targetDir, bool replace, QString* error) {
  // Replacing writes over a file of the same name; otherwise the copy gets a free name beside it.
  const QString name = replace ? file.fileName() : freeName(targetDir, file.fileName());
  // Replacing goes to the file as it is spelled in the target, whatever its case.
  return copyFileVerified(file.filePath(), resolvePath(targetDir + name), error);
}

bool copyTree(const QString& from, const QString& to, bool replace, QString* error) {
  // Files come before subfolders, and the first failure stops the walk, leaving what was copied so
  // far; symbolic links are skipped, and without QDir::Hidden hidden entries are not listed.
  if (!makeDirectoryPath(to)) {
    *error = say(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden"), to);
    return false;
  }
  const QDir dir(from);
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name))
    if (!copyInto(f, checkPath(resolvePath(to)), replace, error)) return false;
  for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
    if (!copyTree(d.filePath(), checkPath(to) + d.fileName(), replace, error)) return false;
  return true;
}

bool copy(const QString& from, const QString& to, bool replace, QString* errorOut) {
  QString scratch;
  QString* error = errorOut ? errorOut : &scratch;
  error->clear();
  const QString source = from.trimmed();
  const QString target = checkPath(to);
  const QString last = source.mid(fileDirectory(source).size());
  if (last.contains(QLatin1Char('*')) || last.contains(QLatin1Char('?'))) {
    const QString dir = resolvePath(fileDirectory(source));
    // "*.*" stands for every file, with or without an extension.
    const QString pattern = last == QLatin1String("*.*") ? QStringLiteral("*") : last;
    const QFileInfoList files = QDir(dir).entryInfoList({pattern}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    // No match counts as success and the target is not even created, as when the old layout has no
    // Daten folder.
    if (files.isEmpty()) return true;
    if (!makeDirectoryPath(target)) {
      *error = say(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden"), target);
      return false;
    }
    for (const QFileInfo& f : files)
      if (!copyInto(f, checkPath(resolvePath(target)), replace, error)) return false;
    return true;
  }
  const QFileInfo info(resolvePath(source));
  if (info.isDir()) {
    const QString name = QDir(info.filePath()).dirName();
    // A folder arrives as a subfolder of the target under its own name: "x/Report" copied to "y/"
    // ends as "y/Report/".
    return copyTree(info.filePath(), target + name, replace, error);
  }
  if (info.isFile()) {
    if (!makeDirectoryPath(target)) {
      *error = say(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden"), target);
      return false;
    }
    return copyInto(info, checkPath(resolvePath(target)), replace, error);
  }
  *error = say(QStringLiteral("%1 wurde nicht gefunden"), source);
  return false;
}

QString comparable(QString path) {
  // Backslashes become slashes, checkPath is applied and the text upper-cased, so spellings of one
  // directory that differ only there compare equal.
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return checkPath(path).toUpper();
}

// A fresh settings directory is built here, beside its final place, and renamed into place.
struct Staging {
  QTemporaryDir dir;
  // The template puts the temporary folder inside the root, beside the school folders;
  // QTemporaryDir deletes it when Staging is destroyed unless told not to.
  explicit Staging(const QString& root) : dir(root + QStringLiteral(".neu-XXXXXX")) {}
  QString path() const { return checkPath(dir.path()); }
};

TreeResult failed(const QString& text) { return {TreeResult::Outcome::Failed, text}; }

TreeResult putInPlace(Staging& staging, const QString& target) {
  bool exists = false;
  QString why;
  QString stagingPath = staging.path();
  stagingPath.chop(1);
  QString finalPath = target;
  finalPath.chop(1);
  // The tree counts only with every file of it at its name: one that arrived without files goes
  // again (it holds copies only), and the next start builds it anew.
  const FolderMove moved = moveFolderKeepingFiles(stagingPath, finalPath, true, &why, &exists);
  if (moved == FolderMove::Done) {
    // The folder now lives under its final name; auto-removal is switched off so Staging's
    // destructor leaves it.
    staging.dir.setAutoRemove(false);
    return {TreeResult::Outcome::Done, {}};
  }
  if (moved == FolderMove::Incomplete) QDir(finalPath).removeRecursively();
  // A target that already exists by then is no failure: the school folder is there.
  if (exists) return {TreeResult::Outcome::NotNeeded, {}};
  return failed(say(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden"), target, why));
}

// Builds a school's settings tree beside its final place, with the empty "Daten/Report" and
// "Daten/Update", and renames it into place as `target`. `fill` puts the files in (its argument
// is the staging directory) and answers why it failed, nothing when all is there.
TreeResult buildSchoolTree(const QString& root, const QString& target,
                           const std::function<std::optional<QString>(const QString&)>& fill) {
  // The root must exist before the temporary folder can be made inside it.
  if (!makeDirectoryPath(root))
    return failed(say(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden"), root));

  Staging staging(resolvePath(root));
  if (!staging.dir.isValid())
    return failed(say(QStringLiteral("Im Verzeichnis %1 kann nichts angelegt werden"), root,
                      systemErrorText(staging.dir.errorString())));
  const QString s = staging.path();
  if (!makeDirectoryPath(s + QStringLiteral("Daten/Report")) || !makeDirectoryPath(s + QStringLiteral("Daten/Update")))
    return failed(say(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden"), s + QStringLiteral("Daten/")));
  // A failing fill returns at once; the staging folder and its partial contents go with Staging's
  // destructor.
  if (const std::optional<QString> error = fill(s)) return failed(*error);
  return putInPlace(staging, resolvePath(target));
}

}  // namespace

// Copies under a temporary name, renames into place and reads the result back; on any failure
// nothing is left under the target name (an existing target stays as it was).
bool copyFileVerified(const QString& from, const QString& to, QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    *error = say(QStringLiteral("Die Datei %1 kann nicht gelesen werden"), from, systemErrorText(in));
    return false;
  }
  AtomicFile out(to);
  if (!out.open()) {
    *error = out.errorString();
    return false;
  }
  constexpr qint64 kChunk = 1 << 20;
  bool written = true;
  while (written && !in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    // A read error leaves the loop with written still true; the check below then cancels the
    // temporary file.
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) break;
    written = out.write(chunk);
  }
  if (!written) {
    *error = out.errorString();
    return false;
  }
  if (in.error() != QFileDevice::NoError || !in.atEnd()) {
    out.cancel();
    *error = say(QStringLiteral("Die Datei %1 kann nicht kopiert werden"), from, systemErrorText(in));
    return false;
  }
  if (!out.commit()) {
    *error = out.errorString();
    return false;
  }
  // Read back after the rename, so the file compared is the one under its final name.
  if (!sameContent(from, to)) {
    QFile::remove(to);
    *error = say(QStringLiteral("Die Kopie %1 weicht vom Original ab"), to);
    return false;
  }
  QFile copy(to);
  // The copy takes the source's modification time; if it cannot be opened, the copy keeps the
  // current time and still counts as done.
  if (copy.open(QIODevice::ReadWrite))
    copy.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
  return true;
}

QString getSpecialFolder(int folder, bool create) {
  // Only the common application data folder is known; any other number gives an empty text.
  if (folder != kCsidlCommonAppData) return {};
  const QString path = commonAppDataFolder();
  if (create) makeDirectoryPath(path);
  return path;
}

QString productRoot() {
  return checkPath(getSpecialFolder(kCsidlCommonAppData).trimmed()) + QStringLiteral("QUILLMAR/VUZire/");
}

QString schoolSettingsDirectory(const QString& school) { return productRoot() + school + QLatin1Char('/'); }

QString currentSchool() {
  // The last part of CINIPFAD names the school: ".../003/" gives "003"; anything but 001 to 005
  // falls back to "001".
  const QString name = QDir(globalText("CINIPFAD")).dirName();
  static const QRegularExpression school(QStringLiteral("^00[1-5]$"));
  return school.match(name).hasMatch() ? name : QStringLiteral("001");
}

QString sysInfo_GetExePath() {
  // Without an application object the directory comes from the /proc/self/exe link.
  if (QCoreApplication::instance()) return checkPath(QCoreApplication::applicationDirPath());
  return checkPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

bool isNetworkPath(const QString& path) {
  const QString p = path.trimmed();
  // The first literal is two backslashes: "\\server\share", "//server/share" and "smb:" in any
  // case count as network paths.
  return p.startsWith(QLatin1String("\\\\")) || p.startsWith(QLatin1String("//")) ||
         p.startsWith(QLatin1String("smb:"), Qt::CaseInsensitive);
}

// No replacing: a name already taken in the target gets a numbered free name.
bool shCopyDir(const QString& from, const QString& to, QString* error) { return copy(from, to, false, error); }

// Replacing: files of the same name in the target are overwritten.
bool copyDir2(const QString& from, const QString& to, QString* error) { return copy(from, to, true, error); }

namespace {

// A settings directory made before the first start (by hand, or left by an earlier one) still
// gets the school's title; one the user has set, even to nothing, stays.
void keepSchoolTitle(const QString& settings, const QString& school) {
  // A present key ends the update without writing, even when its value is empty; only a missing
  // key gets "Schule " and the school's number.
  PrivateProfile(settings + QStringLiteral("VUZIRE.INI")).update([&](ProfileEdit& edit) {
    if (edit.readString(u"Setup", u"Zusatztitel")) return false;
    return edit.writeString(QStringLiteral("Setup"), QStringLiteral("Zusatztitel"), QStringLiteral("Schule ") + school);
  });
}

}  // namespace

TreeResult check001(const NoticeHook& showNotice) {
  const QString root = productRoot();
  const QString oldData = root + QStringLiteral("Daten/");
  const QString school = schoolSettingsDirectory(QStringLiteral("001"));
  // An existing 001 folder is never rebuilt; only its title is checked.
  if (directoryExists(school)) {
    keepSchoolTitle(school, QStringLiteral("001"));
    return {};
  }
  QStringList moved;
  const TreeResult placed = buildSchoolTree(root, school, [&](const QString& s) -> std::optional<QString> {
    QString error;
    // The old Daten folder's files, then those of Report and Update, each without subfolders; a
    // missing old folder copies nothing and still succeeds.
    if (!shCopyDir(oldData + QStringLiteral("*.*"), s + QStringLiteral("Daten"), &error) ||
        !shCopyDir(oldData + QStringLiteral("Report/*.*"), s + QStringLiteral("Daten/Report"), &error) ||
        !shCopyDir(oldData + QStringLiteral("Update/*.*"), s + QStringLiteral("Daten/Update"), &error))
      return error;

    // The two settings files of the older layout come along under their own names.
    const QStringList oldFiles = {QStringLiteral("VUZire.ini"), QStringLiteral("ZEBO_PC.ini")};
    for (const QString& name : oldFiles) {
      // Each old file is looked up whatever its case and remembered, so it is renamed only after
      // the whole tree is in place.
      const QString old = resolvePath(root + name);
      if (!QFileInfo(old).isFile()) continue;
      if (!copyFileVerified(old, s + name, &error)) return error;
      moved << old;
    }

    IniFile ini(s + QStringLiteral("VUZIRE.INI"));
    ini.writeString(QStringLiteral("Setup"), QStringLiteral("Zusatztitel"), QStringLiteral("Schule 001"));
    if (ini.failed()) return ini.errorString();
    // A data directory still naming the old shared Daten folder, in any spelling, is turned to the
    // school's own Daten folder; any other value stays.
    if (comparable(ini.getString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"))) == comparable(oldData)) {
      ini.writeString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"), school + QStringLiteral("Daten/"));
      if (ini.failed()) return ini.errorString();
    }
    return std::nullopt;
  });
  // On failure, and when the folder was already there, the old files keep their names.
  if (placed.outcome != TreeResult::Outcome::Done) return placed;

  // The copies are in place: only now do the old files get their new names.
  for (const QString& old : moved) {
    const QString renamed = fileDirectory(old) + fileBaseName(old) + QStringLiteral("_alt") + fileExtension(old);
    // An earlier "_alt" file is removed first, since QFile::rename does not overwrite:
    // "VUZire.ini" becomes "VUZire_alt.ini"; failures here go unreported.
    QFile::remove(renamed);
    QFile::rename(old, renamed);
  }
  if (showNotice) {
    const QString data = IniFile(school + QStringLiteral("VUZIRE.INI"))
                             .getString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"));
    // The notice gets the page and the data directory the new VUZIRE.INI names, or the school's
    // Daten folder when that key is empty.
    showNotice(root + kNoticeFile,
               data.trimmed().isEmpty() ? school + QStringLiteral("Daten/") : checkPath(data.trimmed()));
  }
  return placed;
}

TreeResult schuleAnlegen(const QString& school) {
  const QString root = productRoot();
  const QString target = schoolSettingsDirectory(school);
  if (directoryExists(target)) {
    keepSchoolTitle(target, school);
    return {};
  }
  return buildSchoolTree(root, target, [&](const QString& s) -> std::optional<QString> {
    // School "001"'s report definitions become the new school's.
    const QString reports = schoolSettingsDirectory(QStringLiteral("001")) + QStringLiteral("Daten/Report/");
    QString error;
    // Copying the folder into "Daten/" lands in "Daten/Report/", the empty folder made before,
    // replacing files of the same name; without a 001 Report folder nothing is copied.
    if (directoryExists(reports) && !copyDir2(reports, s + QStringLiteral("Daten/"), &error)) return error;

    IniFile ini(s + QStringLiteral("VUZIRE.INI"));
    ini.writeString(QStringLiteral("Setup"), QStringLiteral("Zusatztitel"), QStringLiteral("Schule ") + school);
    if (!ini.failed())
      ini.writeString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"), target + QStringLiteral("Daten/"));
    if (ini.failed()) return ini.errorString();
    return std::nullopt;
  });
}

namespace {
std::function<void(const QString&)>& reportDirectoryHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}
}  // namespace

void setReportDirectoryHook(std::function<void(const QString& reportDirectory)> hook) {
  reportDirectoryHook() = std::move(hook);
}

void pfade(const QString& school) {
  const QString iniDir = getGlobal(Symbol(QStringLiteral("CINIPFAD"))).toString();
  const QString value = IniFile(iniDir + QStringLiteral("VUZIRE.INI"))
                            .getString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"));
  // An empty Datenverzeichnis falls back to the school's Daten folder under the product root:
  // school "002" gives ".../VUZire/002/Daten/".
  const QString d = value.trimmed().isEmpty()
                        ? checkPath(getSpecialFolder(kCsidlCommonAppData)) + QStringLiteral("QUILLMAR/VUZire/") +
                              school + QStringLiteral("/Daten/")
                        : checkPath(value);
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), d);
  setGlobal(Symbol(QStringLiteral("CREPPFAD")), d + QStringLiteral("Report/"));
  setGlobal(Symbol(QStringLiteral("CUPDATEPFAD")), d + QStringLiteral("Update/"));
  // The hook runs after the three globals are set, with the same report path as CREPPFAD.
  if (reportDirectoryHook()) reportDirectoryHook()(d + QStringLiteral("Report/"));
}

bool verzeichnis() {
  const QString base = checkPath(getSpecialFolder(kCsidlCommonAppData));
  // Parents come before children; a level that cannot be made is passed over, and the answer is
  // true in every case.
  for (const char* level : {"QUILLMAR", "QUILLMAR/VUZire", "QUILLMAR/VUZire/Daten", "QUILLMAR/VUZire/Daten/Update",
                            "QUILLMAR/VUZire/Daten/Report"})
    makeDirectoryPath(base + QLatin1String(level));
  return true;
}

bool verzeichnisVista(int mode, const QString& school) {
  const QString qx = checkPath(getSpecialFolder(kCsidlCommonAppData)) + QStringLiteral("QUILLMAR/QX/");
  // Mode 0 always means school 001 and adds its "01" folder; any other mode uses the given school,
  // trimmed.
  const QString schoolDir = qx + (mode == 0 ? QStringLiteral("001") : school.trimmed()) + QLatin1Char('/');
  QStringList levels{schoolDir, schoolDir + QStringLiteral("QX_TEMP")};
  if (mode == 0) levels << schoolDir + QStringLiteral("01");
  for (const char* sub : {"", "Report", "Formulare", "Texte", "Achat", "HTML", "Muster", "Update", "Support",
                          "QXSystem", "Bilder", "ESTAT", "ESTAT/Import", "ESTAT/Export"})
    levels << schoolDir + QStringLiteral("QXDaten/") + QLatin1String(sub);
  for (const QString& level : levels) makeDirectoryPath(level);
  return true;
}

}  // namespace vz
