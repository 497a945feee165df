/*
 * Checks the writing side of UtlZipFile: adding and deleting entries, converting between plain
 * archives and self-extractors with a stub, splitting an archive into volumes and joining them
 * back, and leaving damaged inputs untouched. Results are judged by Info-ZIP's unzip -t and by
 * joining sets with zip -s 0, so the output must interoperate with that tool. The fixture builds a
 * small input tree and shares one RecordingOwner across each test. leftovers() lists files
 * starting with ".vz", which must not remain in the folder after any operation. A last test
 * damages the volumes of a small set at random many times and requires that a failed join leaves
 * no output.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/base/uiservice.h"
#include "platform/zipengine/binfile.h"
#include "platform/zipengine/zipformat.h"
#include "support/testsupport.h"
#include "support/zipbuilder.h"
#include "zip/utlzipfile.h"
#include "zip/ziptestkit.h"

namespace vz::test {
namespace {

QByteArray noise(int n, quint32 seed) {
  QByteArray b(n, '\0');
  QRandomGenerator g(seed);
  for (char& c : b) c = static_cast<char>(g.bounded(256));
  // Every "PK" is replaced, so no stretch of the generated data reads as a ZIP signature inside a
  // volume.
  return b.replace("PK", "pk");
}

// A deflated, a stored and a tiny entry cut into volumes of 4000 bytes: DIR/vol/s.z01 … s.zip.
bool writeSmallSet(UtlZipFile& zip, const QString& dir) {
  ZipBuilder b;
  b.add(ZipBuilder::Entry{"a.txt", QByteArray(9000, 'a'), 0, 0, true});
  b.add(ZipBuilder::Entry{"b.bin", noise(9000, 11), 0, 0, false, true, true});
  b.add("c.txt", "c");
  writeFile(dir + "/src.zip", b.build());
  QDir().mkpath(dir + "/vol");
  zip.setUnattended(true);
  // 4000-byte volumes split the two 9000-byte entries into several parts; the tests below rely on
  // s.z01, s.z02 and s.zip existing.
  zip.setMaxVolumeSize(4000);
  zip.setMinFreeVolumeSize(100);
  // writeSpan returns 0 on success; any other value counts as failure here.
  return zip.writeSpan(dir + "/src.zip", dir + "/vol/s.zip") == 0;
}

class ArchiveWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveInfoZip()) GTEST_SKIP() << "Info-ZIP zip/unzip not installed";
    dir = tmp.path();
    QDir().mkpath(dir + "/in/sub");
    writeFile(dir + "/in/one.txt", QByteArray(3000, 'a'));
    writeFile(dir + "/in/two.bin", noise(50000, 1));
    writeFile(dir + "/in/sub/three.txt", "drei");
  }
  bool unzipTests(const QString& archive, const QStringList& extra = {}) {
    QByteArray out;
    // The extra options go before -t so that, for instance, "-P geheim" applies to the test run;
    // unzip's output is printed when it fails.
    const bool ok = infoZip("unzip", dir, extra + QStringList{"-t", archive}, &out);
    if (!ok) ADD_FAILURE() << out.toStdString();
    return ok;
  }
  QStringList names(const UtlZipFile& zip) {
    QStringList n;
    for (const UtlZipDirEntry& e : zip.contents()) n << e.fileName();
    return n;
  }
  QStringList leftovers() {
    QStringList out;
    for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
      if (f.startsWith(".vz")) out << f;
    return out;
  }
  QTemporaryDir tmp;
  QString dir;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  RecordingOwner owner;
};

TEST_F(ArchiveWrite, AddAndDeleteGiveArchivesUnzipAccepts) {
  const QString archive = dir + "/new.zip";
  UtlZipFile zip(archive, &owner);
  // With no files given, add() fails and leaves its reason in message().
  EXPECT_FALSE(zip.add());
  EXPECT_EQ(zip.message(), "Error - no files to zip!");

  zip.setFilesArg({dir + "/in/one.txt", dir + "/in/two.bin"});
  EXPECT_TRUE(zip.add());
  EXPECT_EQ(zip.filesOperated(), 2u);
  // Entries are stored under their base names only, without the input folder.
  EXPECT_EQ(names(zip), (QStringList{"one.txt", "two.bin"}));
  EXPECT_TRUE(zip.filesArg().isEmpty());
  EXPECT_TRUE(unzipTests(archive));

  // Adding with a password: the new entry is encrypted the traditional way.
  zip.setPassword("geheim");
  zip.setFilesArg({dir + "/in/sub/three.txt"});
  EXPECT_TRUE(zip.add());
  EXPECT_EQ(zip.filesCount(), 3u);
  EXPECT_TRUE(zip.contents()[2].crypted());
  EXPECT_FALSE(zip.contents()[0].crypted());
  EXPECT_TRUE(unzipTests(archive, {"-P", "geheim"}));
  zip.setExtractDir(dir + "/out");
  QDir().mkpath(dir + "/out");
  zip.filesArg() << "*.*";
  zip.extract();
  EXPECT_EQ(zip.filesOperated(), 3u);
  EXPECT_EQ(readFile(dir + "/out/three.txt"), "drei");

  // "TWO.*" deletes two.bin, so pattern matching ignores case.
  zip.setFilesArg({"TWO.*"});
  EXPECT_TRUE(zip.deleteFiles());
  EXPECT_EQ(zip.filesOperated(), 1u);
  EXPECT_EQ(names(zip), (QStringList{"one.txt", "three.txt"}));
  EXPECT_TRUE(unzipTests(archive, {"-P", "geheim"}));
  // A pattern matching nothing still succeeds, with zero operated and the entry count unchanged.
  zip.setFilesArg({"nothing.here"});
  EXPECT_TRUE(zip.deleteFiles());
  EXPECT_EQ(zip.filesOperated(), 0u);
  EXPECT_EQ(zip.filesCount(), 2u);
  EXPECT_TRUE(leftovers().isEmpty());
  // The rewritten archive must still be readable by others.
  EXPECT_EQ(QFileInfo(archive).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

TEST_F(ArchiveWrite, RefusalsAndAFailedRewriteKeepTheArchive) {
  UtlZipFile zip(dir + "/a.zip", &owner);
  zip.setUnattended(true);
  zip.addOptions().setDiskSpan(true);
  zip.addOptions().setUpdate(true);
  // setDiskSpan(true) clears update; setting update again leaves both on, which add() must refuse.
  zip.addOptions().setDiskSpan(true);  // clears update again
  zip.addOptions().setUpdate(true);
  zip.setFilesArg({dir + "/in/one.txt"});
  EXPECT_FALSE(zip.add());
  EXPECT_EQ(zip.message(), "AddFreshen or AddUpdate not possible on a spanned archive");

  // The upper-case ".EXE" is still recognised as a self-extractor, which cannot be spanned.
  UtlZipFile exe(dir + "/a.EXE", &owner);
  exe.setUnattended(true);
  exe.addOptions().setDiskSpan(true);
  exe.setFilesArg({dir + "/in/one.txt"});
  EXPECT_FALSE(exe.add());
  EXPECT_EQ(exe.message(), "Error - Self extracting archives(.exe) can not be spanned");

  UtlZipFile del(dir + "/missing.zip", &owner);
  del.setUnattended(true);
  EXPECT_FALSE(del.deleteFiles());
  EXPECT_EQ(del.message(), "Error - no files selected for deletion");

  // An existing archive of 0 bytes is made anew.
  writeFile(dir + "/zero.zip", {});
  UtlZipFile zero(dir + "/zero.zip", &owner);
  zero.setFilesArg({dir + "/in/one.txt"});
  EXPECT_TRUE(zero.add());
  EXPECT_EQ(zero.filesCount(), 1u);

  // A damaged archive is not touched.
  QByteArray damaged = ZipBuilder().add("a.txt", "1").build();
  // 22 + 46 + 5 (the length of "a.txt") points at the only central header's signature.
  damaged[damaged.size() - 22 - 46 - 5] = 'X';
  writeFile(dir + "/damaged.zip", damaged);
  UtlZipFile bad(dir + "/damaged.zip", &owner);
  bad.setUnattended(true);
  bad.setFileName(dir + "/damaged.zip");
  bad.setFilesArg({dir + "/in/one.txt"});
  bad.add();
  EXPECT_EQ(bad.filesOperated(), 0u);
  // The damaged file stays byte for byte the same, and no work files are left behind.
  EXPECT_EQ(readFile(dir + "/damaged.zip"), damaged);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ArchiveWrite, SelfExtractorConversionBothWays) {
  const QString plain = dir + "/A.zip";
  ASSERT_TRUE(infoZip("zip", dir + "/in", {"-q", "-r", plain, "."}));
  const QByteArray original = readFile(plain);
  const QByteArray stub = noise(4000, 5);
  writeFile(dir + "/ZIPSFX.BIN", stub);

  UtlZipFile zip(plain, &owner);
  zip.setUnattended(true);
  // -9 while the stub is not found at its default name.
  EXPECT_EQ(zip.convert2Sfx(), -9);
  EXPECT_EQ(zip.message(), "Error - ZIPSFX.BIN not found!");
  zip.setSfxFullPath(dir + "/ZIPSFX.BIN");
  zip.sfxOptions().setCaption(QString(100, 'c'));
  zip.sfxOptions().setDefaultDir(QString(100, 'd'));
  zip.sfxOptions().setCommandLine(QString(49, 'e'));
  EXPECT_EQ(zip.convert2Sfx(), -9);
  // The strings total 100 + 100 + 49 = 249 and are refused; with 48 the total is 248 and the
  // conversion below goes through.
  EXPECT_TRUE(zip.message().startsWith("Error - On or more of the 4 property strings"));
  EXPECT_TRUE(zip.message().endsWith("= 249"));
  zip.sfxOptions().setCommandLine(QString(48, 'e'));
  // -3 because the current file is not an .exe.
  EXPECT_EQ(zip.convert2Zip(), -3);  // not an .exe

  ASSERT_EQ(zip.convert2Sfx(), 1);
  const QString exe = dir + "/A.ZIP";
  // Conversion replaces A.zip by A.exe and updates fileName() to match.
  EXPECT_FALSE(QFile::exists(plain));
  EXPECT_EQ(zip.fileName(), dir + "/A.exe");
  // The size is the 4000-byte stub, a 256-byte header and the unchanged archive; 4000 + 256 gives
  // the start of 4256 checked next.
  EXPECT_EQ(QFileInfo(zip.fileName()).size(), 4000 + 256 + original.size());
  EXPECT_EQ(zip.zipStart(), 4256u);
  // The offsets are adjusted during conversion, so no structure warning appears.
  EXPECT_FALSE(zip.structureWarning());
  EXPECT_EQ(zip.filesCount(), 4u);
  const QByteArray header = readFile(zip.fileName()).mid(4000, 256);
  EXPECT_EQ(header.left(3), "MPU");
  // Byte 4 of the header is 100, the length given to both the caption and the default folder
  // above.
  EXPECT_EQ(static_cast<unsigned char>(header[4]), 100);
  EXPECT_TRUE(unzipTests(zip.fileName()));

  ASSERT_EQ(zip.convert2Zip(), 1);
  EXPECT_EQ(zip.fileName(), plain);
  // Converting back strips stub and header and restores the original bytes and the name A.zip.
  EXPECT_EQ(readFile(plain), original);
  EXPECT_EQ(zip.zipStart(), 0u);
  EXPECT_EQ(zip.convert2Zip(), -3);
  EXPECT_EQ(zip.message(), "Error: input file is not an .EXE file");

  // Offsets that never counted the stub: the archive behind it comes back by a plain copy.
  writeFile(dir + "/B.exe", stub + original);
  UtlZipFile unshifted(dir + "/B.exe", &owner);
  unshifted.setUnattended(true);
  EXPECT_TRUE(unshifted.structureWarning());
  ASSERT_EQ(unshifted.convert2Zip(), 1);
  EXPECT_EQ(readFile(dir + "/B.zip"), original);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ArchiveWrite, AddingToANewExeStartsWithTheStub) {
  const QByteArray stub = noise(3000, 8);
  writeFile(dir + "/stub.bin", stub);
  UtlZipFile zip(dir + "/new.exe", &owner);
  zip.setSfxFullPath(dir + "/stub.bin");
  zip.setFilesArg({dir + "/in/one.txt"});
  EXPECT_TRUE(zip.add());
  EXPECT_EQ(zip.filesCount(), 1u);
  // 3000-byte stub + 256-byte header = 3256.
  EXPECT_EQ(zip.zipStart(), 3256u);
  EXPECT_EQ(readFile(dir + "/new.exe").left(3000), stub);
  EXPECT_TRUE(unzipTests(dir + "/new.exe"));
  // Adding again keeps the one stub.
  zip.setFilesArg({dir + "/in/two.bin"});
  // A second add to the self-extractor keeps one stub and the same start.
  EXPECT_TRUE(zip.add());
  EXPECT_EQ(zip.filesCount(), 2u);
  EXPECT_EQ(zip.zipStart(), 3256u);
  EXPECT_TRUE(unzipTests(dir + "/new.exe"));
}

// Our sets: joined by Info-ZIP and tested by unzip; joined back by us.
TEST_F(ArchiveWrite, SplitSetsInteroperate) {
  ZipBuilder b;
  b.add(ZipBuilder::Entry{"same.txt", noise(30000, 2), 0, 0, true});
  // The same name appears twice, so joining must not merge or reorder entries by name.
  b.add(ZipBuilder::Entry{"same.txt", QByteArray(40000, 'x'), 0, 0, true, true, true});
  b.add(ZipBuilder::Entry{"plain.bin", noise(70000, 3), 0, 0, false, true, false});
  b.add("last.txt", "end");
  const QByteArray source = b.build();
  writeFile(dir + "/src.zip", source);
  QDir().mkpath(dir + "/vol");

  UtlZipFile zip(QString(), &owner);
  zip.setMaxVolumeSize(40000);
  zip.setMinFreeVolumeSize(1000);
  // Keeping 10000 bytes free on the first volume caps it at 40000 - 10000 = 30000, which the size
  // check below relies on.
  zip.setKeepFreeOnDisk1(10000);
  ASSERT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/set.zip"), 0) << zip.message().toStdString();
  const QStringList vols = QDir(dir + "/vol").entryList(QDir::Files);
  // Volumes are numbered .z01 onward; the last one carries the set's own name.
  EXPECT_EQ(vols, (QStringList{"set.z01", "set.z02", "set.zip"}));
  EXPECT_LE(QFileInfo(dir + "/vol/set.z01").size(), 30000);
  for (const QString& v : vols) EXPECT_LE(QFileInfo(dir + "/vol/" + v).size(), 40000) << v.toStdString();
  // The first volume starts with the spanning signature 0x08074b50.
  EXPECT_EQ(readFile(dir + "/vol/set.z01").left(4), ZipBuilder::le32(0x08074b50));
  EXPECT_EQ(zip.lastWrittenFile(), dir + "/vol/set.zip");

  // zip -s 0 joins a split set into one file, so Info-ZIP must accept this set.
  ASSERT_TRUE(infoZip("zip", dir + "/vol", {"-q", "-s", "0", "set.zip", "--out", dir + "/byinfozip.zip"}));
  EXPECT_TRUE(unzipTests(dir + "/byinfozip.zip"));

  QString joined = dir + "/joined.zip";
  ASSERT_EQ(zip.readSpan(dir + "/vol/set.zip", joined), 0) << zip.message().toStdString();
  EXPECT_EQ(joined, dir + "/joined.zip");
  EXPECT_TRUE(unzipTests(joined));
  // Apart from the spanning, the joined archive is the source byte for byte.
  EXPECT_EQ(readFile(joined), source);

  // The first volume is not the set's name.
  owner.messages.clear();
  QString out = dir + "/x.zip";
  zip.setUnattended(true);
  // Naming the first volume instead of the last gives -7, clears out and creates no file.
  EXPECT_EQ(zip.readSpan(dir + "/vol/set.z01", out), -7);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_FALSE(QFile::exists(dir + "/x.zip"));
  EXPECT_EQ(owner.messages.last(), "This is the first disk in a backup set,\nplease insert the last disk of this set");
}

// A set whose data are damaged, whose middle volume is missing or whose last volume is
// damaged: no joined archive, and a German message that names the volume or the entry.
TEST_F(ArchiveWrite, DamagedSetsAreNamedAndNotJoined) {
  UtlZipFile zip(QString(), &owner);
  ASSERT_TRUE(writeSmallSet(zip, dir));
  const QString vol = dir + "/vol/";
  ASSERT_TRUE(QFile::exists(vol + "s.z02"));
  const QByteArray second = readFile(vol + "s.z02"), last = readFile(vol + "s.zip");
  QByteArray flipped = second;
  // XOR with 0x40 flips one bit inside b.bin's stored data, so only its checksum fails.
  flipped[2000] = static_cast<char>(flipped[2000] ^ 0x40);  // inside b.bin's stored data
  struct Case {
    const char* what;
    std::function<void()> damage;
    QString message;
  } cases[] = {
      {"damaged data", [&] { writeFile(vol + "s.z02", flipped); },
       "Die Teile des Archivs " + vol + "s.zip sind beschädigt: b.bin: Prüfsumme falsch"},
      {"missing volume", [&] { QFile::remove(vol + "s.z02"); }, "Teil 2 des Archivs fehlt: " + vol + "s.z02"},
      {"damaged last volume", [&] { writeFile(vol + "s.zip", last.left(10)); },
       vol + "s.zip ist beschädigt oder nicht der letzte Teil eines geteilten Archivs."},
  };
  for (const Case& c : cases) {
    // Both volumes are restored before each case, so the damages never pile up.
    writeFile(vol + "s.z02", second);
    writeFile(vol + "s.zip", last);
    c.damage();
    QString out = dir + "/joined.zip";
    EXPECT_NE(zip.readSpan(vol + "s.zip", out), 0) << c.what;
    EXPECT_EQ(zip.message(), c.message) << c.what;
    // readSpan clears its output path on failure, and no joined file may exist.
    EXPECT_TRUE(out.isEmpty()) << c.what;
    EXPECT_FALSE(QFile::exists(dir + "/joined.zip")) << c.what;
    EXPECT_TRUE(leftovers().isEmpty()) << c.what;
  }
  // Whole again, the set joins.
  writeFile(vol + "s.z02", second);
  writeFile(vol + "s.zip", last);
  QString out = dir + "/joined.zip";
  ASSERT_EQ(zip.readSpan(vol + "s.zip", out), 0) << zip.message().toStdString();
  EXPECT_TRUE(unzipTests(out));
}

// Adding to an archive whose directory disagrees with its data would carry the fault into the
// new archive: the archive is left as it was, with the entry named.
TEST_F(ArchiveWrite, AddingToADamagedArchiveChangesNothing) {
  const QString archive = dir + "/A.zip";
  ASSERT_TRUE(infoZip("zip", dir + "/in", {"-q", "-r", archive, "."}));
  QByteArray bytes = readFile(archive);
  const int record = bytes.indexOf(ZipBuilder::le32(0x02014b50));
  ASSERT_GT(record, 0);
  // The CRC-32 field of a central header starts 16 bytes in; flipping its low bit makes the
  // directory disagree with the data.
  bytes[record + 16] = static_cast<char>(bytes[record + 16] ^ 0x01);  // the first entry's CRC
  writeFile(archive, bytes);
  writeFile(dir + "/new.txt", "neu");

  UtlZipFile zip(archive, &owner);
  zip.setUnattended(true);
  zip.setFilesArg({dir + "/new.txt"});
  zip.add();
  EXPECT_EQ(zip.filesOperated(), 0u);
  // The archive is left byte for byte as it was.
  EXPECT_EQ(readFile(archive), bytes);
  EXPECT_TRUE(owner.messages.join('\n').contains("Archiv beschädigt, nicht geändert: "))
      << owner.messages.join('\n').toStdString();
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ArchiveWrite, InfoZipSetsAreJoinedAndExtracted) {
  // 150000 random bytes cannot compress below 64 KiB, so Info-ZIP's -s 64k writes several volumes.
  writeFile(dir + "/in/two.bin", noise(150000, 1));
  ASSERT_TRUE(infoZip("zip", dir + "/in", {"-q", "-r", "-s", "64k", dir + "/iz.zip", "."}));
  ASSERT_TRUE(QFile::exists(dir + "/iz.z01"));
  UtlZipFile zip(dir + "/iz.zip", &owner);
  EXPECT_TRUE(zip.spanned());
  EXPECT_GT(zip.lastDisk(), 0);
  EXPECT_EQ(zip.filesCount(), 4u);
  // The temporary joined archive goes to dir, so the "zip*" check below can prove it is removed.
  zip.setTempDir(dir);
  zip.setExtractDir(dir + "/out");
  QDir().mkpath(dir + "/out");
  zip.extractOptions().setDirNames(true);
  zip.filesArg() << "*.*";
  EXPECT_TRUE(zip.extract());
  // Three files; the sub folder is the fourth entry but is not counted as operated.
  EXPECT_EQ(zip.filesOperated(), 3u);
  EXPECT_EQ(readFile(dir + "/out/two.bin"), readFile(dir + "/in/two.bin"));
  EXPECT_EQ(readFile(dir + "/out/sub/three.txt"), "drei");
  // The temporary joined archive is gone.
  EXPECT_EQ(QDir(dir).entryList({"zip*"}, QDir::Files), QStringList{});
}

TEST_F(ArchiveWrite, SplitAsksBeforeOverwritingAndCleansUp) {
  writeFile(dir + "/src.zip", ZipBuilder().add("a.txt", noise(30000, 4)).add("b.txt", noise(30000, 6)).build());
  QDir().mkpath(dir + "/vol");
  writeFile(dir + "/vol/set.z02", "old");
  // z02 forces an overwrite question; z05 lies beyond the new set and is stale.
  writeFile(dir + "/vol/set.z05", "older");
  UtlZipFile zip(QString(), &owner);
  zip.setMaxVolumeSize(25000);
  zip.setMinFreeVolumeSize(1000);

  // No to the question about the old second volume: cancelled, nothing of this run stays.
  ui.answer(MsgAnswer::No);
  EXPECT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/set.zip"), -7);
  EXPECT_EQ(zip.errCode(), 11007);
  EXPECT_EQ(QDir(dir + "/vol").entryList(QDir::Files), (QStringList{"set.z02", "set.z05"}));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith("There is already a file " + dir + "/vol/set.z02"));

  // Yes overwrites; the stale fifth volume is removed only after asking.
  ui.clear();
  // The first Yes overwrites set.z02 and the second allows set.z05 to be removed.
  ui.answer(MsgAnswer::Yes);
  ui.answer(MsgAnswer::Yes);
  ASSERT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/set.zip"), 0);
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_TRUE(ui.messages()[1].text.contains("set.z05"));
  EXPECT_EQ(QDir(dir + "/vol").entryList(QDir::Files), (QStringList{"set.z01", "set.z02", "set.zip"}));
  ASSERT_TRUE(infoZip("zip", dir + "/vol", {"-q", "-s", "0", "set.zip", "--out", dir + "/j.zip"}));
  EXPECT_TRUE(unzipTests(dir + "/j.zip"));
}

TEST_F(ArchiveWrite, AddingWithDiskSpanWritesVolumes) {
  QDir().mkpath(dir + "/vol");
  UtlZipFile zip(dir + "/vol/back.zip", &owner);
  // The archive is built in a temporary file in dir, then split into volumes.
  zip.setTempDir(dir);
  zip.addOptions().setDiskSpan(true);
  zip.setMaxVolumeSize(20000);
  zip.setMinFreeVolumeSize(1000);
  zip.setFilesArg({dir + "/in/one.txt", dir + "/in/two.bin"});
  EXPECT_TRUE(zip.add());
  EXPECT_EQ(zip.filesOperated(), 2u);
  EXPECT_EQ(QDir(dir + "/vol").entryList(QDir::Files), (QStringList{"back.z01", "back.z02", "back.zip"}));
  EXPECT_EQ(zip.lastWrittenFile(), dir + "/vol/back.zip");
  // The directory is read back across the volumes; the temporary archive is gone.
  EXPECT_TRUE(zip.spanned());
  // Disks are counted from 0, so three volumes give a last disk of 2.
  EXPECT_EQ(zip.lastDisk(), 2);
  EXPECT_EQ(names(zip), (QStringList{"one.txt", "two.bin"}));
  EXPECT_TRUE(QDir(dir).entryList({"zip*"}, QDir::Files).isEmpty());
  ASSERT_TRUE(infoZip("zip", dir + "/vol", {"-q", "-s", "0", "back.zip", "--out", dir + "/j.zip"}));
  EXPECT_TRUE(unzipTests(dir + "/j.zip"));
}

TEST_F(ArchiveWrite, VolumeRoomIsCheckedIn64Bits) {
  writeFile(dir + "/src.zip", ZipBuilder().add(QByteArray(3000, 'n'), "x").build());
  QDir().mkpath(dir + "/vol");
  UtlZipFile zip(QString(), &owner);
  zip.setUnattended(true);
  // 8 GiB free: the volume limit decides, not a 32-bit wrap of the free space.
  zip.freeSpaceProbe = [](const QString&) { return uint64_t(8) << 30; };
  zip.setMaxVolumeSize(5000);
  zip.setMinFreeVolumeSize(100);
  EXPECT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/s.zip"), 0);

  // A local header with its name larger than any volume: refused, no endless empty volumes.
  zip.setMaxVolumeSize(2000);
  // A local header is 30 bytes plus the name, here 30 + 3000 = 3030, more than the 2000-byte
  // volume, so the split is refused with 11032 and no t.* file is created.
  EXPECT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/t.zip"), -7);
  EXPECT_EQ(zip.errCode(), 11032);
  EXPECT_TRUE(QDir(dir + "/vol").entryList({"t.*"}, QDir::Files).isEmpty());

  // Keeping more free than the first volume has: no underflow, the volume is refused.
  zip.setMaxVolumeSize(5000);
  // 6000 kept free exceeds the 5000-byte volume; the split is refused with 11025 instead of
  // wrapping below zero.
  zip.setKeepFreeOnDisk1(6000);
  EXPECT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/u.zip"), -7);
  EXPECT_EQ(zip.errCode(), 11025);

  // Too little room asks Retry or Cancel.
  zip.setUnattended(false);
  zip.setKeepFreeOnDisk1(0);
  // Only 50 bytes free; in attended mode the user is asked Retry or Cancel, and the scripted
  // Cancel aborts with no v.* file left.
  zip.freeSpaceProbe = [](const QString&) { return uint64_t(50); };
  ui.answer(MsgAnswer::Cancel);
  EXPECT_EQ(zip.writeSpan(dir + "/src.zip", dir + "/vol/v.zip"), -7);
  EXPECT_EQ(ui.messages().back().text, "This disk has not enough free space available");
  EXPECT_EQ(ui.messages().back().buttons, MsgButtons::RetryCancel);
  EXPECT_TRUE(QDir(dir + "/vol").entryList({"v.*"}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// Damaged volumes and archives: a message or a result, never a crash or a hang, and a failed
// join leaves no output behind.
TEST(DamagedSets, ReadingAndJoiningStayContained) {
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  RecordingOwner owner;
  UtlZipFile zip(QString(), &owner);
  ASSERT_TRUE(writeSmallSet(zip, dir));
  const QStringList vols = QDir(dir + "/vol").entryList(QDir::Files);
  ASSERT_GE(vols.size(), 3);
  QHash<QString, QByteArray> kept;
  for (const QString& v : vols) kept[v] = readFile(dir + "/vol/" + v);

  uint32_t state = 99;
  // A linear congruential generator with the common constants 1103515245 and 12345 makes the
  // damage reproducible from the seed 99.
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 60; ++round) {
    // Every round starts from the intact set, so each round has exactly one damaged volume.
    for (const QString& v : vols) writeFile(dir + "/vol/" + v, kept[v]);
    const QString victim = vols[static_cast<int>(next() % vols.size())];
    QByteArray bytes = kept[victim];
    // Three random positions get a random byte taken from bits 16 and up of the next value.
    for (int e = 0; e < 3; ++e) bytes[static_cast<int>(next() % bytes.size())] = static_cast<char>(next() >> 16);
    // In rounds 9, 19, … 59 the victim is also truncated to a random shorter length.
    if (round % 10 == 9) bytes.truncate(static_cast<int>(next() % bytes.size()));
    writeFile(dir + "/vol/" + victim, bytes);

    // Opening the damaged set for reading must itself finish without crashing or hanging.
    UtlZipFile reader(dir + "/vol/s.zip", &owner);
    reader.setUnattended(true);
    QString out = dir + "/joined.zip";
    const int32_t r = zip.readSpan(dir + "/vol/s.zip", out);
    // A join may still succeed when the damage misses the checked bytes; only a failed join must
    // clear out and leave no file.
    if (r != 0) {
      EXPECT_TRUE(out.isEmpty()) << round;
      EXPECT_FALSE(QFile::exists(dir + "/joined.zip")) << round;
    }
    // The join output is removed so that the next round starts without it.
    QFile::remove(dir + "/joined.zip");
    EXPECT_TRUE(QDir(dir).entryList({".vz*"}, QDir::Files | QDir::Hidden).isEmpty()) << round;
  }
}

}  // namespace
}  // namespace vz::test
