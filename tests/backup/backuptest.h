/*
 * Builds a throwaway school for the backup tests inside one temporary root: a data folder filled
 * from the fixture tables, report and update folders, a program ini path, and two folders posing
 * as drives. The School constructor runs axitGlobal, stores program names and paths that all point
 * into that root, ties the backup clock to the adjustable `now`, and installs a volume provider
 * that reports the home folder as fixed drive C and the stick folder as removable drive E. The
 * destructor undoes these in reverse order. The free helpers snapshot a folder byte by byte, diff
 * two snapshots and split a table file into raw records, so tests can prove that data did or did
 * not change. SmallDisk mounts a size-limited tmpfs when run as root.
 */
#pragma once

// A school for the backup and restore tests: the fixture school's tables in a temporary data
// directory, a report directory, the program store, and two drives (the home and a stick) in
// temporary folders.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

#include "backup/backup.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/base/uiservice.h"
#include "platform/desk/volumes.h"
#include "support/testsupport.h"

namespace vz::test {

// The key becomes a Symbol from Latin-1 text and the value is stored as a string, for globals the
// backup code reads by name.
inline void storeText(const char* key, const QString& value) { setGlobal(Symbol(QString::fromLatin1(key)), value); }

// Every file under a folder (lock files aside) with its bytes.
inline QMap<QString, QByteArray> folderBytes(const QString& dir) {
  // Keys are paths relative to `dir`, so snapshots of two folders can be compared by name; with a
  // trailing slash on `dir` the keys start without one.
  QMap<QString, QByteArray> files;
  // Hidden files and subfolders count, symbolic links do not.
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Lock files are left out, so a lock appearing or vanishing between two snapshots is not
    // reported as a change.
    if (!it.fileName().endsWith(QLatin1String(".lck"))) files.insert(path.mid(dir.size()), readFile(path));
  }
  return files;
}

// The files whose bytes differ between two states of a folder (missing ones included).
inline QStringList changedFiles(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b) {
  QStringList out;
  // The first pass reports keys that are missing from `b` or whose bytes differ; the second adds
  // keys found only in `b`. For a={x:1,y:2} and b={y:3,z:4} the result is x, y, z, and an empty
  // list means equal folders.
  for (auto it = a.begin(); it != a.end(); ++it)
    if (!b.contains(it.key()) || b[it.key()] != it.value()) out << it.key();
  for (auto it = b.begin(); it != b.end(); ++it)
    if (!a.contains(it.key())) out << it.key();
  return out;
}

// The records of a table file, each with its deletion flag.
inline QList<QByteArray> tableRecords(const QString& path) {
  const QByteArray file = readFile(path);
  const DbfHeader h = dbfHeader(file);
  QList<QByteArray> records;
  // Record i starts at headerLength + i·recordLength; the qint64 cast keeps the product from
  // overflowing int. With header 321 and record length 100, record 2 starts at byte 521. Exactly
  // recordCount records are returned, so bytes after the last record are ignored.
  for (quint32 i = 0; i < h.recordCount; ++i)
    records << file.mid(h.headerLength + qint64(i) * h.recordLength, h.recordLength);
  return records;
}

// A tmpfs of the given size at `dir` while the object lives (only as root; ok() tells).
class SmallDisk {
 public:
  // The mount point is created even when no mount is attempted, so callers can use `dir` either
  // way and check ok() to learn whether its size is limited.
  SmallDisk(const QString& dir, int kilobytes) : m_dir(dir) {
    QDir().mkpath(dir);
    // Mounting is tried only for effective user 0, and ok() is true only if the mount program also
    // succeeds.
    m_ok = ::geteuid() == 0 && runProgram(QStringLiteral("mount"),
                                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), dir})
                                   .ok;
  }
  ~SmallDisk() {
    // Unmounts only what this object mounted.
    if (m_ok) runProgram(QStringLiteral("umount"), {m_dir});
  }
  bool ok() const { return m_ok; }

 private:
  QString m_dir;
  bool m_ok = false;
};

struct School {
  // The root folder and everything in it are removed when the School is destroyed; root is the
  // first member, so it goes last.
  QTemporaryDir root;
  // Always ends in a slash; every other path is built by appending to it.
  QString dir() const { return root.path() + QLatin1Char('/'); }
  QString dataDir() const { return dir() + QStringLiteral("Daten/"); }
  QString reportDir() const { return dataDir() + QStringLiteral("Report/"); }
  QString stick() const { return dir() + QStringLiteral("stick/"); }
  QString home() const { return dir() + QStringLiteral("home/"); }
  QString iniFile() const { return dir() + QStringLiteral("VUZIRE.ini"); }
  // 13.12.2026 is a Sunday.
  QDateTime now{QDate(2026, 12, 13), QTime(14, 5, 9)};
  // The lambda installed below captures `this` and reads `now` on every call, so a test moves the
  // clock by assigning `now`, e.g. adding seven days before a second backup.
  std::function<std::vector<desk::Volume>()> m_drives;  // the provider before this school's

  // Without data only the folders are made; the data folder then holds just the Update subfolder.
  explicit School(bool withData = true) {
    axitGlobal();
    QDir().mkpath(reportDir());
    QDir().mkpath(dataDir() + QStringLiteral("Update"));
    QDir().mkpath(stick());
    QDir().mkpath(home());
    if (withData) fillData(dataDir());
    storeText("QXPRGNAME", QStringLiteral("VU-ZIRE"));
    storeText("QXVERSION", QStringLiteral(" 4.1.006 "));
    storeText("QXTITEL", QStringLiteral("VU-ZIRE"));
    // Each path ends in a slash, because dir() does.
    storeText("CPRGPFAD", dir());
    storeText("CINIPFAD", dir());
    storeText("CDATPFAD", dataDir());
    storeText("CREPPFAD", reportDir());
    storeText("CUPDATEPFAD", dataDir() + QStringLiteral("Update/"));
    storeText("QXINIDATEI", QStringLiteral("VUZIRE.ini"));
    storeText("COMP", QStringLiteral("QX1"));
    setGlobal(Symbol(QStringLiteral("ETATOPEN")), 0);
    setGlobal(Symbol(QStringLiteral("ISBACKUP")), false);
    setBackupClock([this] { return now; });
    // setVolumeProvider hands back the provider it replaces; keeping it lets the destructor
    // restore it.
    m_drives = desk::setVolumeProvider([this] {
      return std::vector<desk::Volume>{
          {QLatin1Char('C'), home(), QStringLiteral("Home-Ordner"), desk::DriveType::Fixed, QStringLiteral("HOME")},
          {QLatin1Char('E'), stick(), QStringLiteral("STICK"), desk::DriveType::Removable, QStringLiteral("E")},
      };
    });
  }
  // Undoes the constructor in reverse: provider first, then the clock, then the globals.
  ~School() {
    desk::setVolumeProvider(m_drives);
    setBackupClock({});
    axitGlobal();
  }

  void fillData(const QString& to) const {
    // Only table and index files are copied; QFile::copy does not overwrite, so calling this on a
    // filled folder keeps its existing files.
    for (const QString& name : QDir(fixture(QStringLiteral("school")))
                                   .entryList({QStringLiteral("*.DBF"), QStringLiteral("*.CDX")}, QDir::Files))
      QFile::copy(fixture(QStringLiteral("school/") + name), to + name);
    // One user, signed in as QX1, which matches the COMP global set in the constructor.
    writeFile(
        to + QStringLiteral("QXuser.INI"),
        "[Benutzer]\r\nUserZahl=1\r\nQX1=ANgemeldet\r\n[Netzbetrieb]\r\nNetz=0\r\n[Inventar]\r\nNummerLaenge=5\r\n");
    // An empty lock file, which folderBytes deliberately skips.
    writeFile(to + QStringLiteral(".qxuser.ini.lck"), "");
    // The report and update files always go to this school's folders, whatever `to` is.
    writeFile(reportDir() + QStringLiteral("ETAT1_1.RPT"), "Bericht 1");
    writeFile(reportDir() + QStringLiteral("ETAT2_1.RPT"), "Bericht 2");
    writeFile(dataDir() + QStringLiteral("Update/version.inf"), "4.1.007");
  }

  // The weekday folder of a backup on the stick; slot() gives
  // stick/QX-Backups/VU-Zire/Sonntag.QXKE/.
  QString slot(const char* day = "Sonntag") const {
    return stick() + QStringLiteral("QX-Backups/VU-Zire/") + QLatin1String(day) + QStringLiteral(".QXKE/");
  }
  // Reads a key of the Sicherheitskopie section from the program's ini file.
  QString setting(const char* key) const {
    return IniFile(iniFile()).getString(QStringLiteral("Sicherheitskopie"), QString::fromLatin1(key));
  }
};

}  // namespace vz::test
