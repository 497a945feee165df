/*
 * Tests the zip engine that packs a data folder into one archive and unpacks it, and the listing
 * of drives with stable letters. The zip tests build small data folders, zip them, and check the
 * result with the engine's own test and list calls and with the external unzip tool. Failure cases
 * damage archive bytes, write entries through libzip directly, or fill a tiny tmpfs, and then
 * check that no target file was written and an existing archive kept its bytes. The volume test
 * gives listVolumes a fake sysfs tree, a mountinfo file and a letter file, and checks letters,
 * roots and types over three listings.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/desk/volumes.h"
#include "platform/zipengine/folderzip.h"
#include "support/testsupport.h"

using namespace vz;
using Code = zip::ZipOutcome::Code;

namespace {

// A linear congruential generator that keeps the top byte of its state at each step: the same seed
// always gives the same bytes, and the bytes barely compress.
QByteArray pseudoRandom(int size, quint32 seed) {
  QByteArray b(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which is the intended modulus.
    seed = seed * 1664525u + 1013904223u;
    b[i] = char(seed >> 24);
  }
  return b;
}

// A data folder as the backup finds it: files, a lock file, subfolders.
void makeFolder(const QString& dir) {
  // Only the two top-level data files belong in the archive; the subfolders and the lock file must
  // be left out.
  QDir().mkpath(dir + "/Report");
  QDir().mkpath(dir + "/Update");
  test::writeFile(dir + "/ETAT1.DBF", pseudoRandom(5000, 1));
  test::writeFile(dir + "/QXuser.INI", "[Benutzer]\r\nUserZahl=1\r\n");
  test::writeFile(dir + "/.qxuser.ini.lck", "");
  test::writeFile(dir + "/Report/ETAT1_1.RPT", "report");
  test::writeFile(dir + "/Update/version.inf", "x");
}

// An archive with one entry of the given name, written by the library directly.
void rawArchive(const QString& path, const char* name) {
  // ASSERT macros in this void helper end only the helper; the calling test goes on and fails at
  // its own checks.
  int error = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  // Static storage keeps the buffer alive until zip_close reads it; sizeof counts the trailing
  // NUL, so the entry holds 8 bytes.
  static const char data[] = "payload";
  zip_source_t* s = zip_source_buffer(z, data, sizeof data, 0);
  ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

// Five files are written, but only the two top-level non-lock files are expected, in this order.
TEST(FolderZip, HoldsTheTopLevelFilesAndReadsBackWithUnzip) {
  QTemporaryDir dir;
  makeFolder(dir.path() + "/Daten");
  const QString archive = dir.path() + "/VUZire_Daten.zip";
  // An empty password writes an unencrypted archive.
  const zip::ZipOutcome made = zip::folderZip(dir.path() + "/Daten", archive, QString());
  ASSERT_TRUE(made.ok()) << made.text().toStdString();
  EXPECT_EQ(made.files, 2);

  std::vector<zip::ArchiveEntry> entries;
  ASSERT_TRUE(zip::testArchive(archive, QString(), &entries).ok());
  QStringList names;
  for (const auto& e : entries) names << e.name;
  EXPECT_EQ(names, QStringList({"ETAT1.DBF", "QXuser.INI"}));
  // The external tool accepting the archive shows that it is a standard zip and not only one the
  // engine can read.
  EXPECT_TRUE(test::runProgram("unzip", {"-tq", archive}).ok);
  // Only the archive is left: the temporary name is gone.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"VUZire_Daten.zip"}));

  // The target folder does not exist yet; unpacking creates it.
  const zip::ZipOutcome out = zip::folderUnzip(archive, dir.path() + "/back", QString());
  ASSERT_TRUE(out.ok()) << out.text().toStdString();
  EXPECT_EQ(test::readFile(dir.path() + "/back/ETAT1.DBF"), test::readFile(dir.path() + "/Daten/ETAT1.DBF"));
  EXPECT_EQ(QDir(dir.path() + "/back").entryList(QDir::Files | QDir::Hidden), QStringList({"ETAT1.DBF", "QXuser.INI"}));
}

TEST(FolderZip, PasswordEncryptsEveryEntry) {
  // The library may be built without encryption, in which case the test cannot run.
  if (!zip::encryptionAvailable()) GTEST_SKIP() << "libzip without encryption";
  QTemporaryDir dir;
  makeFolder(dir.path() + "/Daten");
  const QString archive = dir.path() + "/a.zip";
  ASSERT_TRUE(zip::folderZip(dir.path() + "/Daten", archive, "Geheim7").ok());
  EXPECT_TRUE(zip::archiveEncrypted(archive));
  // A plain-text word of the INI file must not appear anywhere in the archive's bytes.
  EXPECT_FALSE(test::readFile(archive).contains("UserZahl"));
  // No password and a wrong one fail with different codes, and a failed unpack writes nothing into
  // its target.
  EXPECT_EQ(zip::testArchive(archive, QString()).code, Code::NeedsPassword);
  EXPECT_EQ(zip::testArchive(archive, "falsch").code, Code::WrongPassword);
  EXPECT_TRUE(zip::testArchive(archive, "Geheim7").ok());
  EXPECT_EQ(zip::folderUnzip(archive, dir.path() + "/x", "falsch").code, Code::WrongPassword);
  EXPECT_FALSE(QFile::exists(dir.path() + "/x/ETAT1.DBF"));
  ASSERT_TRUE(zip::folderUnzip(archive, dir.path() + "/y", "Geheim7").ok());
  EXPECT_EQ(test::readFile(dir.path() + "/y/QXuser.INI"), "[Benutzer]\r\nUserZahl=1\r\n");
}

TEST(FolderZip, EntriesThatAreNoPlainFileNamesAreRefusedBeforeAnythingIsWritten) {
  QTemporaryDir dir;
  // Each name is one way out of a flat folder: a parent step, a subfolder, an absolute path, a
  // hidden name, a backslash, a folder entry. The same archive path is rewritten for each one, and
  // the target must stay empty every time.
  for (const char* name : {"../evil.dbf", "sub/x.dbf", "/abs.dbf", ".hidden", "a\\b.dbf", "dir/"}) {
    SCOPED_TRACE(name);
    const QString archive = dir.path() + "/bad.zip";
    rawArchive(archive, name);
    EXPECT_EQ(zip::testArchive(archive, QString()).code, Code::BadEntry);
    EXPECT_EQ(zip::folderUnzip(archive, dir.path() + "/t", QString()).code, Code::BadEntry);
    EXPECT_TRUE(QDir(dir.path() + "/t").isEmpty());
  }
  EXPECT_FALSE(QFile::exists(dir.path() + "/evil.dbf"));
}

TEST(FolderZip, DamagedDataAndMissingFilesAreFailures) {
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/d");
  // 200000 random bytes make the entry's data take up most of the archive, so the middle byte lies
  // in the data and not in the directory.
  test::writeFile(dir.path() + "/d/BIG.DBF", pseudoRandom(200000, 7));  // stays stored-like: no compression gain
  const QString archive = dir.path() + "/a.zip";
  ASSERT_TRUE(zip::folderZip(dir.path() + "/d", archive, QString()).ok());
  QByteArray bytes = test::readFile(archive);
  // XOR with 0x55 flips four bits of that byte, which the CRC check must notice.
  bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
  test::writeFile(archive, bytes);
  EXPECT_EQ(zip::testArchive(archive, QString()).code, Code::CrcError);
  // The directory alone still reads: listing reads no entry's data.
  std::vector<zip::ArchiveEntry> listed;
  ASSERT_TRUE(zip::listArchive(archive, &listed).ok());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "BIG.DBF");
  // The listed size is the uncompressed one, read from the directory alone.
  EXPECT_EQ(listed[0].size, 200000);
  const zip::ZipOutcome out = zip::folderUnzip(archive, dir.path() + "/t", QString());
  EXPECT_EQ(out.code, Code::CrcError);
  // A CRC failure found while unpacking leaves no partial file behind.
  EXPECT_TRUE(QDir(dir.path() + "/t").entryList(QDir::Files | QDir::Hidden).isEmpty());

  // A missing file and a file that is no archive both fail at opening.
  EXPECT_EQ(zip::testArchive(dir.path() + "/none.zip", QString()).code, Code::OpenError);
  test::writeFile(dir.path() + "/junk.zip", "no archive at all");
  EXPECT_EQ(zip::testArchive(dir.path() + "/junk.zip", QString()).code, Code::OpenError);
  EXPECT_EQ(zip::listArchive(dir.path() + "/junk.zip", nullptr).code, Code::OpenError);
}

TEST(FolderZip, AFailedWriteKeepsTheOldArchive) {
  // Mounting a tmpfs needs effective user 0.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a small file system of its own";
  QTemporaryDir dir;
  const QString mnt = dir.path() + "/mnt";
  QDir().mkpath(mnt);
  // 256 KiB: the first archive fits, and the second, with 400000 random bytes added, cannot.
  if (!test::runProgram("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mnt}).ok)
    GTEST_SKIP() << "tmpfs cannot be mounted here";
  QDir().mkpath(dir.path() + "/d");
  test::writeFile(dir.path() + "/d/A.DBF", "small");
  const QString archive = mnt + "/a.zip";
  ASSERT_TRUE(zip::folderZip(dir.path() + "/d", archive, QString()).ok());
  const QByteArray old = test::readFile(archive);
  // Random data hardly compress, so the new archive is bound to overflow the small disk.
  test::writeFile(dir.path() + "/d/B.DBF", pseudoRandom(400000, 3));
  const zip::ZipOutcome out = zip::folderZip(dir.path() + "/d", archive, QString());
  EXPECT_FALSE(out.ok());
  // The failed write must leave the old archive byte for byte and no temporary file beside it.
  EXPECT_EQ(test::readFile(archive), old);
  EXPECT_EQ(QDir(mnt).entryList(QDir::Files | QDir::Hidden), QStringList({"a.zip"}));
  test::runProgram("umount", {mnt});
}

// ---- volumes

namespace {
// ASSERT inside this helper ends only the helper; the test goes on.
void link(const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)) << at.toStdString(); }
}  // namespace

TEST(Volumes, WritableVolumesWithStableLettersHomeFirst) {
  QTemporaryDir dir;
  const QString d = dir.path();
  // sysfs: sdb is a USB stick, sda a fixed disk.
  QDir().mkpath(d + "/devices/pci/usb1/sdb/sdb1");
  // Each partition is a folder in the fake device tree, linked from block/ by its device name;
  // both disks report removable 0.
  QDir().mkpath(d + "/devices/pci/ata1/sda/sda2");
  test::writeFile(d + "/devices/pci/usb1/sdb/removable", "0\n");
  test::writeFile(d + "/devices/pci/usb1/sdb/sdb1/partition", "1\n");
  test::writeFile(d + "/devices/pci/ata1/sda/removable", "0\n");
  test::writeFile(d + "/devices/pci/ata1/sda/sda2/partition", "2\n");
  QDir().mkpath(d + "/block");
  link(d + "/devices/pci/usb1/sdb/sdb1", d + "/block/sdb1");
  link(d + "/devices/pci/ata1/sda/sda2", d + "/block/sda2");
  QDir().mkpath(d + "/uuid");
  // Mountinfo lines: mount id, parent, major:minor, root inside the device, mount point, options,
  // then after the dash the file system type and source. Spaces in mount points are escaped as
  // \040.
  const QString mountinfo =
      "21 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
      "22 21 0:5 / /proc rw - proc proc rw\n"
      "23 21 0:20 / /run/user/1000 rw - tmpfs tmpfs rw\n"
      "24 21 8:17 / /media/anna/MEIN\\040STICK rw - vfat /dev/sdb1 rw\n"
      "25 21 8:33 / /media/anna/CD ro - iso9660 /dev/sr0 ro\n"
      "26 21 0:40 / /mnt/server rw - nfs4 srv:/export rw\n"
      "27 21 8:2 /home/anna/x /srv/bind rw - ext4 /dev/sda2 rw\n"
      "28 21 8:2 / /boot rw - ext4 /dev/sda1 rw\n";
  test::writeFile(d + "/mountinfo", mountinfo.toUtf8());

  desk::VolumeSources src;
  src.mountInfo = d + "/mountinfo";
  src.sysBlock = d + "/block";
  src.byUuid = d + "/uuid";
  src.home = d + "/home";
  src.letterFile = d + "/Laufwerke.txt";
  // The test's mount points need not be writable.
  src.checkWritable = false;

  auto describe = [](const std::vector<desk::Volume>& list) {
    QStringList out;
    for (const auto& v : list) out << QString(v.letter) + "=" + v.root + ":" + QString::number(int(v.type));
    return out;
  };
  // Home comes first as C and then the mounts in file order. Proc, the per-user tmpfs, the
  // read-only CD, the bind mount of a subfolder and /boot are left out. The types compare as their
  // enum's integer value.
  const auto first = desk::listVolumes(src);
  // The escaped space in the stick's mount point is decoded, and the label is its last path part.
  EXPECT_EQ(describe(first),
            QStringList({"C=" + d + "/home/:3", "D=/:3", "E=/media/anna/MEIN STICK/:2", "F=/mnt/server/:4"}));
  EXPECT_EQ(first[2].label, "MEIN STICK");

  // A volume seen later gets a new letter; the known ones keep theirs, also when one is away.
  QString later = "30 21 8:49 / /media/anna/AAA rw - exfat /dev/sdd1 rw\n" + mountinfo;
  // The new exFAT volume is listed first in the file but gets G, because E stays with the stick
  // while it is away; the letter file keeps the assignments between calls.
  later.remove("24 21 8:17 / /media/anna/MEIN\\040STICK rw - vfat /dev/sdb1 rw\n");
  test::writeFile(d + "/mountinfo", later.toUtf8());
  EXPECT_EQ(describe(desk::listVolumes(src)),
            QStringList({"C=" + d + "/home/:3", "D=/:3", "F=/mnt/server/:4", "G=/media/anna/AAA/:3"}));
  // With the original mounts back, the list equals the first one, so the stick has E again.
  test::writeFile(d + "/mountinfo", mountinfo.toUtf8());
  EXPECT_EQ(describe(desk::listVolumes(src)), describe(first));
}
