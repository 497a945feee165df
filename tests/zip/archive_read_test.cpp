/*
 * Checks that UtlZipFile reads archives made by Info-ZIP and by ZipBuilder: it lists their central
 * directory, finds where the zip data starts in self-extractors, and extracts entries byte for
 * byte equal to a generated source tree. The fixture builds that tree in a temporary folder in
 * SetUp and installs a scripted UI service for the whole test. Each test opens an archive with a
 * RecordingOwner, which collects the messages, directory-update notices and progress events the
 * assertions inspect. Tests that need the external zip/unzip tools are skipped when those tools
 * are absent.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/base/uiservice.h"
#include "support/testsupport.h"
#include "support/zipbuilder.h"
#include "zip/utlzipfile.h"
#include "zip/ziptestkit.h"

namespace vz::test {
namespace {

// A fixed seed gives the same bytes on every run, so sizes and failures reproduce; bounded(256)
// yields 0..255, which is then narrowed to char.
QByteArray randomBytes(int n, quint32 seed) {
  QByteArray b(n, '\0');
  QRandomGenerator g(seed);
  for (char& c : b) c = static_cast<char>(g.bounded(256));
  return b;
}

// A small tree: a folder, an empty file, a file over 32 KiB that does not compress, a text file
// that does, and a name with an umlaut.
void makeTree(const QString& root) {
  // mkpath makes sub and sub/deeper in one call; these are the two folder entries the listing
  // tests count next to the four files.
  QDir().mkpath(root + "/sub/deeper");
  writeFile(root + "/empty.txt", {});
  // Random bytes keep deflate from shrinking the file, and 40000 bytes puts it above 32 KiB.
  writeFile(root + "/random.bin", randomBytes(40000, 7));
  QByteArray text;
  // Lines "0 Zeile", "1 Zeile", … up to 4999 repeat a great deal, so this file does compress.
  for (int i = 0; i < 5000; ++i) text += QByteArray::number(i) + " Zeile\n";
  writeFile(root + "/sub/text.txt", text);
  writeFile(root + "/sub/deeper/Mädchen.txt", "Umlaute");
}

class ArchiveRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body too, so no test runs against a missing zip or unzip
    // binary.
    if (!haveInfoZip()) GTEST_SKIP() << "Info-ZIP zip/unzip not installed";
    src = tmp.path() + "/src";
    makeTree(src);
  }
  // Extracts `archive` into a fresh folder through the archive object; returns the folder.
  QString extractWith(UtlZipFile& zip, const QString& name) {
    // Each call gets its own subfolder, so the cases of one test never overwrite each other's
    // output.
    const QString target = tmp.path() + "/" + name;
    QDir().mkpath(target);
    zip.setExtractDir(target);
    // Folder names are kept, so sub/deeper is recreated and expectSameTree can compare nested
    // paths.
    zip.extractOptions().setDirNames(true);
    zip.extractOptions().setOverwrite(true);
    // Extraction needs at least one name pattern, and after extract() the list is empty again, so
    // every call appends the pattern anew.
    zip.filesArg() << "*.*";
    EXPECT_TRUE(zip.extract());
    return target;
  }
  void expectSameTree(const QString& a, const QString& b) {
    // The ASSERT stops before the content loop when the file lists differ; otherwise each file's
    // bytes are compared and its name is printed on a mismatch.
    ASSERT_EQ(filesBelow(a), filesBelow(b));
    for (const QString& f : filesBelow(a)) EXPECT_EQ(readFile(a + "/" + f), readFile(b + "/" + f)) << f.toStdString();
  }
  QTemporaryDir tmp;
  QString src;
  ScriptedUiService ui;
  // The guard is declared after ui, so it is destroyed first and uninstalls the service before the
  // service itself goes away.
  UiServiceGuard guard{&ui};
};

TEST_F(ArchiveRead, InfoZipArchivesExtractWithIdenticalBytes) {
  struct Case {
    const char* name;
    QStringList options;
    QString password;
  } cases[] = {
      {"deflated", {}, {}},
      {"stored", {"-0"}, {}},
      {"encrypted", {"-P", "geheim"}, "geheim"},
  };
  // The working folder is captured so that each case can check extraction leaves it unchanged.
  const QString cwd = QDir::currentPath();
  for (const Case& c : cases) {
    const QString archive = tmp.path() + "/" + c.name + ".zip";
    // "-0" makes Info-ZIP store without compression, and "-P" encrypts with the traditional PKWARE
    // scheme; "." archives the contents of src relative to it.
    ASSERT_TRUE(infoZip("zip", src, QStringList{"-q", "-r"} + c.options + QStringList{archive, "."}));
    RecordingOwner owner;
    UtlZipFile zip(archive, &owner);
    // Constructing the object reads the directory at once and notifies the owner exactly once.
    EXPECT_EQ(owner.dirUpdates, 1);
    // The six entries are empty.txt, random.bin, sub/text.txt, sub/deeper/Mädchen.txt, sub/ and
    // sub/deeper/.
    EXPECT_EQ(zip.filesCount(), 6u) << c.name;  // four files and two folders
    // A plain archive begins at offset 0; a self-extractor would report the stub's length instead.
    EXPECT_EQ(zip.zipStart(), 0u);
    bool sawFolder = false;
    for (const UtlZipDirEntry& e : zip.contents()) {
      // Names come back with backslashes, and folder entries end in one.
      if (e.fileName() == "sub\\deeper\\") sawFolder = true;
      // Only file entries are checked for the encryption flag, since folder entries are skipped
      // here.
      if (!e.fileName().endsWith(QLatin1Char('\\'))) {
        EXPECT_EQ(e.crypted(), !c.password.isEmpty());
      }
    }
    EXPECT_TRUE(sawFolder);
    // For the unencrypted cases the password is empty.
    zip.setPassword(c.password);
    const QString out = extractWith(zip, c.name);
    // Four, because folders are created but not counted as operated files; the owner's messages
    // are printed to explain a failure.
    EXPECT_EQ(zip.filesOperated(), 4u) << c.name << owner.messages.join('\n').toStdString();
    EXPECT_EQ(zip.filesFailed(), 0);
    EXPECT_TRUE(zip.success());
    EXPECT_TRUE(zip.filesArg().isEmpty());
    expectSameTree(src, out);
    EXPECT_TRUE(QDir(out + "/sub/deeper").exists());
    EXPECT_EQ(QDir::currentPath(), cwd);
  }
}

TEST_F(ArchiveRead, SelfExtractorsWithShiftedOrUnshiftedOffsets) {
  const QString plain = tmp.path() + "/plain.zip";
  // With -z, Info-ZIP reads the archive comment from the given input until a line holding only
  // ".", so the stored comment is "Kommentar zum Archiv".
  ASSERT_TRUE(infoZip("zip", src, {"-q", "-r", "-z", plain, "."}, nullptr, "Kommentar zum Archiv\n.\n"));
  // Replacing every "PK" in the stub leaves no false signature for a scan to find in the 5000-byte
  // prefix.
  const QByteArray stub = randomBytes(5000, 3).replace("PK", "pk");
  writeFile(tmp.path() + "/unshifted.exe", stub + readFile(plain));
  writeFile(tmp.path() + "/shifted.exe", stub + readFile(plain));
  // zip -A adjusts shifted.exe's offsets to count the stub; unshifted.exe keeps offsets measured
  // from its own zip data.
  ASSERT_TRUE(infoZip("zip", tmp.path(), {"-q", "-A", "shifted.exe"}));

  for (const bool shifted : {false, true}) {
    RecordingOwner owner;
    UtlZipFile zip(tmp.path() + (shifted ? "/shifted.exe" : "/unshifted.exe"), &owner);
    EXPECT_EQ(zip.filesCount(), 6u);
    // Both layouts report the zip data at 5000, the stub's length.
    EXPECT_EQ(zip.zipStart(), 5000u);
    // Only the unshifted file is flagged, and exactly one warning text reaches the owner for it.
    EXPECT_EQ(zip.structureWarning(), !shifted);
    EXPECT_EQ(owner.messages.count("Warning - Error in zip structure!"), shifted ? 0 : 1);
    EXPECT_EQ(zip.zipComment(), "Kommentar zum Archiv");
    const QString out = extractWith(zip, shifted ? "s" : "u");
    EXPECT_EQ(zip.filesOperated(), 4u);
    expectSameTree(src, out);
  }
}

// A self-extractor built by putting a program in front of an archive with a comment, without
// adjusting its offsets, whose comment length says more than the file holds: Info-ZIP's unzip
// opens it with the comment cut short, and so does the archive object.
TEST_F(ArchiveRead, SelfExtractorWithACommentLongerThanTheFile) {
  const QString plain = tmp.path() + "/plain.zip";
  ASSERT_TRUE(infoZip("zip", src, {"-q", "-r", "-z", plain, "."}, nullptr, "Kommentar\n.\n"));
  QByteArray exe = randomBytes(5000, 4).replace("PK", "pk") + readFile(plain);
  // lastIndexOf finds the end-of-central-directory signature; its comment length lies 20 bytes
  // further in, and adding 10 to that byte claims 10 bytes more than the file holds.
  const int end = exe.lastIndexOf(QByteArray("PK\x05\x06", 4));
  ASSERT_GT(end, 0);
  exe[end + 20] = static_cast<char>(exe[end + 20] + 10);
  writeFile(tmp.path() + "/long.exe", exe);
  QByteArray listing;
  // Info-ZIP's exit status is not asserted, only that its listing still names the entries.
  infoZip("unzip", tmp.path(), {"-l", "long.exe"}, &listing);
  EXPECT_TRUE(listing.contains("sub/text.txt")) << listing.toStdString();

  RecordingOwner owner;
  UtlZipFile zip(tmp.path() + "/long.exe", &owner);
  EXPECT_EQ(zip.filesCount(), 6u) << owner.messages.join('\n').toStdString();
  EXPECT_EQ(zip.zipStart(), 5000u);
  // The comment comes back cut to the bytes actually present.
  EXPECT_EQ(zip.zipComment(), "Kommentar");
  const QString out = extractWith(zip, "long");
  EXPECT_EQ(zip.filesOperated(), 4u);
  expectSameTree(src, out);
}

TEST_F(ArchiveRead, DirectoryReaderEdges) {
  RecordingOwner owner;
  // Missing file: empty list, no message, one notice.
  UtlZipFile missing(tmp.path() + "/none.zip", &owner);
  // A missing file yields an empty list with no message, yet the owner still gets its one
  // directory update.
  EXPECT_EQ(missing.filesCount(), 0u);
  EXPECT_TRUE(owner.messages.isEmpty());
  EXPECT_EQ(owner.dirUpdates, 1);

  // An empty plain archive keeps the starting value: the end record's size.
  writeFile(tmp.path() + "/empty.zip", ZipBuilder().build());
  UtlZipFile empty(tmp.path() + "/empty.zip", &owner);
  EXPECT_EQ(empty.filesCount(), 0u);
  // An empty builder writes only the 22-byte end record, so the start stays at that record's size.
  EXPECT_EQ(empty.zipStart(), 22u);

  // Names of FAT archives come from the DOS code page; "/" is listed as "\".
  ZipBuilder b;
  // "\x84" is ä in DOS code page 437. The literal is split because "d" is a hex digit and would
  // otherwise be read into the escape.
  b.add(
      ZipBuilder::Entry{"ordner/M\x84"
                        "dchen.txt",
                        "x", 0});
  writeFile(tmp.path() + "/fat.zip", b.build());
  UtlZipFile fat(tmp.path() + "/fat.zip", &owner);
  ASSERT_EQ(fat.filesCount(), 1u);
  EXPECT_EQ(fat.contents()[0].fileName(), QString::fromUtf8("ordner\\Mädchen.txt"));
  // Host number 0 is MS-DOS/FAT, the system whose names are decoded through the DOS code page.
  EXPECT_EQ(fat.hostVersionNo(), 0);

  // Garbage behind the end record: warned, still listed.
  writeFile(tmp.path() + "/tail.zip", b.build() + QByteArray(100, 'x'));
  owner.messages.clear();
  UtlZipFile tail(tmp.path() + "/tail.zip", &owner);
  EXPECT_EQ(tail.filesCount(), 1u);
  EXPECT_EQ(owner.messages, QStringList{"Warning - Garbage at the end of the zipfile!"});

  // A damaged directory: the message, the entries read before it, and no file name.
  QByteArray broken = ZipBuilder().add("a.txt", "1").add("b.txt", "2").build();
  // The end record is 22 bytes, the fixed part of a central header 46, and the name "b.txt" 5, so
  // size - 73 is where b.txt's header starts.
  broken[broken.size() - 22 - 46 - 5] = 'X';  // the second central header's signature
  writeFile(tmp.path() + "/broken.zip", broken);
  owner.messages.clear();
  UtlZipFile bad(tmp.path() + "/broken.zip", &owner);
  EXPECT_EQ(owner.messages, QStringList{"A central header signature is wrong"});
  // a.txt's header, read before the broken one, stays listed, while the archive's file name is
  // cleared.
  EXPECT_EQ(bad.filesCount(), 1u);
  EXPECT_TRUE(bad.fileName().isEmpty());
  EXPECT_EQ(bad.zipStart(), 0u);

  // 300 random bytes with no "PK" contain no signature at all, so the reader rejects the file
  // outright.
  writeFile(tmp.path() + "/junk.zip", randomBytes(300, 9).replace("PK", "pk"));
  owner.messages.clear();
  UtlZipFile junk(tmp.path() + "/junk.zip", &owner);
  EXPECT_EQ(owner.messages, QStringList{"This archive is not a valid Zip archive"});
}

TEST_F(ArchiveRead, ExtractRefusalsAndTarget) {
  const QString archive = tmp.path() + "/a.zip";
  writeFile(archive, ZipBuilder().add("a.txt", "1").build());
  RecordingOwner owner;
  UtlZipFile zip(archive, &owner);
  zip.setUnattended(true);
  // With no names to extract, extract() fails quietly; in unattended mode nothing reaches the
  // owner.
  EXPECT_FALSE(zip.extract());  // no names
  EXPECT_TRUE(owner.messages.isEmpty());

  // Without an owner, extraction refuses even with a pattern given.
  UtlZipFile ownerless(archive);
  ownerless.filesArg() << "*.*";
  EXPECT_FALSE(ownerless.extract());

  UtlZipFile gone(tmp.path() + "/gone.zip", &owner);
  gone.setUnattended(true);
  gone.filesArg() << "*.*";
  EXPECT_FALSE(gone.extract());
  // In unattended mode the error reaches the owner, never the UI service.
  EXPECT_EQ(owner.messages.last(), "Error - no zip file specified!");
  EXPECT_TRUE(ui.messages().empty());

  // A target that does not exist: nothing is written anywhere, the working folder stays.
  const QString cwd = QDir::currentPath();
  // The target folder does not exist: extract() still returns true but counts a.txt as failed, and
  // nothing lands in the working folder.
  zip.setExtractDir(tmp.path() + "/missing");
  zip.filesArg() << "*.*";
  EXPECT_TRUE(zip.extract());
  EXPECT_EQ(zip.filesOperated(), 0u);
  EXPECT_EQ(zip.filesFailed(), 1);
  EXPECT_EQ(QDir::currentPath(), cwd);
  EXPECT_FALSE(QFile::exists(cwd + "/a.txt"));
}

TEST_F(ArchiveRead, ProgressReachesTheOwnerAndCancelStops) {
  const QString archive = tmp.path() + "/a.zip";
  ASSERT_TRUE(infoZip("zip", src, {"-q", "-r", archive, "."}));
  RecordingOwner owner;
  UtlZipFile zip(archive, &owner);
  const QString out = extractWith(zip, "all");
  // The minimum sequence is TotalFiles, at least one New, then End.
  ASSERT_GE(owner.progress.size(), 3u);
  EXPECT_EQ(owner.progress[0].action, ZipAction::TotalFiles);
  // The total counts all six entries, folders included, although only four are operated.
  EXPECT_EQ(owner.progress[0].number, 6);
  EXPECT_EQ(owner.progress.back().action, ZipAction::End);
  bool sawNested = false;
  for (const auto& p : owner.progress)
    if (p.action == ZipAction::New && p.text == "sub\\text.txt") sawNested = true;
  EXPECT_TRUE(sawNested);

  RecordingOwner canceller;
  // A true answer to a progress event asks for cancellation, so extraction stops before any file
  // is written.
  canceller.progressAnswer = true;
  UtlZipFile again(archive, &canceller);
  const QString none = extractWith(again, "cancelled");
  EXPECT_EQ(again.filesOperated(), 0u);
  EXPECT_TRUE(filesBelow(none).isEmpty());
}

// The engines' messages reach the owner in German with the archive's path as this system writes
// it.
TEST(ZipMessagesShown, GermanTextAndThePathAsWritten) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  QTemporaryDir tmp;
  QByteArray bytes = ZipBuilder().add("a.txt", "eins").add("b.txt", "zwei").build();
  // lastIndexOf finds the last central header, b.txt's. Its local-header offset lies 42 bytes in;
  // setting it to 0 points b.txt at a.txt's local record, so the entries overlap.
  const int second = bytes.lastIndexOf(ZipBuilder::le32(0x02014b50));
  bytes.replace(second + 42, 4, ZipBuilder::le32(0));  // b.txt's record names a.txt's bytes
  // A space in the folder checks that the message shows the path exactly as written.
  const QString archive = tmp.path() + "/sub dir/kaputt.zip";
  QDir().mkpath(tmp.path() + "/sub dir");
  writeFile(archive, bytes);
  RecordingOwner owner;
  UtlZipFile zip(archive, &owner);
  zip.setUnattended(true);
  zip.setExtractDir(tmp.path());
  zip.filesArg() << "*.*";
  // The result is ignored; only the final owner message is checked.
  zip.extract();
  ASSERT_FALSE(owner.messages.isEmpty());
  EXPECT_EQ(owner.messages.last(), "Archiv beschädigt (Einträge überlappen sich): " + archive);
}

}  // namespace
}  // namespace vz::test
