/*
 * Runs the unzip engine against hostile and damaged archives and checks that it refuses or
 * contains them. The cases cover name verdicts, paths that escape the target, links already in the
 * target, truncated or altered bytes, fake end records, data descriptors, overlapping entries,
 * duplicate names, lying sizes, and the binary parameter records for each engine version. Archives
 * come from ZipBuilder. Parts splits a built archive at its central directory, so single records
 * can be edited, copied or repointed and then joined again under a fresh end record. extractAll
 * runs unzDllExec over every entry with overwrite on and gathers the message texts and the failure
 * count. The random rounds use fixed-seed generators, so any failure can be reproduced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/zipengine/binfile.h"
#include "platform/zipengine/entryname.h"
#include "platform/zipengine/unzdll.h"
#include "platform/zipengine/zipdllparams.h"
#include "platform/zipengine/zipformat.h"
#include "support/testsupport.h"
#include "support/zipbuilder.h"

namespace vz::test {
namespace {

using namespace zipengine;

// Every file below `dir`, relative, sorted.
QStringList extractedFiles(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

struct UnzipOutcome {
  uint32_t done = 0;
  int failures = 0;
  QStringList messages;
};

// dirs false extracts without the stored directories, so every file lands directly in the target.
UnzipOutcome extractAll(const QString& archive, const QString& target, const QByteArray& password = {},
                        bool dirs = true) {
  UnzipOutcome run;
  UnzipParams p;
  p.archiveName = archive;
  p.targetDir = target;
  p.fileSpecs = {QStringLiteral("*.*")};
  p.directories = dirs;
  p.overwrite = true;
  p.password = password;
  p.callerTag = 1;
  p.callback = [&](const CallbackRecord& r) {
    if (r.action == CallbackRecord::Message) run.messages << r.text;
    return false;
  };
  // unzDllExec returns the number of entries extracted and writes the number that failed into
  // run.failures.
  run.done = unzDllExec(p, &run.failures);
  return run;
}

TEST(EntryNames, HostileNamesAreRefused) {
  struct Case {
    QByteArray name;
    uint8_t host;
    uint32_t attributes;
    NameVerdict verdict;
  } cases[] = {
      {"ok/file.txt", 0, 0, NameVerdict::Ok},
      {"a..b/c..", 0, 0, NameVerdict::Ok},
      {"", 0, 0, NameVerdict::Empty},
      {QByteArray("a\0b", 3), 0, 0, NameVerdict::Nul},
      {"/etc/passwd", 0, 0, NameVerdict::Absolute},
      {"\\windows\\x", 0, 0, NameVerdict::Absolute},
      {"C:evil.txt", 0, 0, NameVerdict::Drive},
      {"../evil.txt", 0, 0, NameVerdict::ParentRef},
      {"a\\..\\..\\evil.txt", 0, 0, NameVerdict::ParentRef},
      {"sub/..", 0, 0, NameVerdict::ParentRef},
      {"link", 3, 0120777u << 16, NameVerdict::Link},
      {"dev", 3, 0020644u << 16, NameVerdict::Device},
      {"fifo", 3, 0010644u << 16, NameVerdict::Device},
      {"plain", 3, 0100644u << 16, NameVerdict::Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(checkEntryName(c.name, c.host, c.attributes), c.verdict) << c.name.constData();
}

TEST(Extraction, HostileArchiveWritesNothingOutsideTheTarget) {
  QTemporaryDir tmp;
  const QString target = tmp.path() + "/target";
  QDir().mkpath(target);
  ZipBuilder b;
  // Four of these entries escape the target by parent, absolute or drive paths and one is a link;
  // only good/ok.txt is acceptable.
  b.add("../escaped.txt", "x").add("/tmp/absolute.txt", "x").add("C:drive.txt", "x");
  b.add("sub\\..\\..\\escaped2.txt", "x");
  b.add(ZipBuilder::Entry{"link", "/etc/passwd", 3, 0120777u << 16});
  b.add("good/ok.txt", "fine");
  writeFile(tmp.path() + "/evil.zip", b.build());

  // (A NUL in a name gives the entry two names: the whole archive is refused, entry_names_test.)
  const UnzipOutcome run = extractAll(tmp.path() + "/evil.zip", target);
  EXPECT_EQ(run.done, 1u);
  // Each of the five rejected entries counts one failure and gives one message, while the good
  // entry alone is counted as done.
  EXPECT_EQ(run.failures, 5);
  EXPECT_EQ(run.messages.size(), 5);
  EXPECT_EQ(extractedFiles(target), QStringList{"good/ok.txt"});
  EXPECT_EQ(extractedFiles(tmp.path()), (QStringList{"evil.zip", "target/good/ok.txt"}));
  // This checks the absolute path itself, not just the target, because an absolute name would land
  // there if it were obeyed.
  EXPECT_FALSE(QFile::exists("/tmp/absolute.txt"));
}

TEST(Extraction, ALinkAlreadyInTheTargetIsNotFollowed) {
  QTemporaryDir tmp;
  const QString target = tmp.path() + "/target", outside = tmp.path() + "/outside";
  QDir().mkpath(target);
  QDir().mkpath(outside);
  // Both links point outside the target, so following either one while extracting would write into
  // outside.
  ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(), (target + "/dir").toLocal8Bit().constData()), 0);
  ASSERT_EQ(::symlink((outside + "/f").toLocal8Bit().constData(), (target + "/file").toLocal8Bit().constData()), 0);
  writeFile(tmp.path() + "/a.zip", ZipBuilder().add("dir/x.txt", "x").add("file", "y").build());

  const UnzipOutcome run = extractAll(tmp.path() + "/a.zip", target);
  // Neither entry may be written through the existing links, so both fail and nothing appears in
  // outside.
  EXPECT_EQ(run.done, 0u);
  EXPECT_EQ(run.failures, 2);
  EXPECT_TRUE(extractedFiles(outside).isEmpty());
}

TEST(Extraction, TargetMustBeGivenAndExist) {
  QTemporaryDir tmp;
  writeFile(tmp.path() + "/a.zip", ZipBuilder().add("a.txt", "x").build());
  const QString cwd = QDir::currentPath();
  // An empty target and a target that does not exist must both fail, rather than falling back to
  // the current directory.
  for (const QString& target : {QString(), tmp.path() + "/missing"}) {
    const UnzipOutcome run = extractAll(tmp.path() + "/a.zip", target);
    EXPECT_EQ(run.done, 0u);
    EXPECT_EQ(run.failures, 1);
  }
  // The working directory must be unchanged and must not have received the file.
  EXPECT_EQ(QDir::currentPath(), cwd);
  EXPECT_FALSE(QFile::exists(cwd + "/a.txt"));
}

// Damaged archives: a message, no crash, and no file (or temporary file) left behind as if whole.
TEST(Extraction, DamagedArchivesLeaveNothingBehind) {
  const QByteArray payload = QByteArray(5000, 'z') + QByteArray("tail");
  const QByteArray good = ZipBuilder().add(ZipBuilder::Entry{"data.txt", payload, 0, 0, true}).build();
  // The data starts after the 30-byte local header and the 8-byte name data.txt.
  const int dataAt = 30 + 8;
  // The single central record starts 22 bytes (end record) plus 46 bytes (fixed central header)
  // plus 8 bytes (the name) before the end of the file.
  const int cdAt = good.size() - 22 - 46 - 8;
  struct Case {
    const char* what;
    std::function<QByteArray()> make;
  } cases[] = {
      {"truncated", [&] { return good.left(good.size() / 2); }},
      {"bad crc",
       [&] {
         QByteArray b = good;
         // Offset 16 of a central record holds the CRC, so flipping one byte makes the CRC check
         // fail.
         b[cdAt + 16] = static_cast<char>(b[cdAt + 16] ^ 0x55);
         return b;
       }},
      {"wrong size",
       [&] {
         QByteArray b = good;
         // Offset 24 holds the uncompressed size, and adding 7 to its low byte makes the inflated
         // length disagree.
         b[cdAt + 24] = static_cast<char>(b[cdAt + 24] + 7);
         return b;
       }},
      {"compressed size beyond the data",
       [&] {
         QByteArray b = good;
         // Byte 23 is the top byte of the compressed size, so 0x40 there claims about a gigabyte
         // more than the file holds.
         b[cdAt + 23] = 0x40;
         return b;
       }},
      {"corrupt deflate data",
       [&] {
         QByteArray b = good;
         // Overwriting the first 8 bytes of the deflate stream with 0xFF leaves data that cannot
         // be inflated.
         for (int i = 0; i < 8; ++i) b[dataAt + i] = '\xff';
         return b;
       }},
      {"directory outside the file",
       [&] {
         QByteArray b = good;
         // End-record byte 15 is the top byte of the directory size, so the directory is claimed
         // to run far past the end of the file.
         b[good.size() - 22 + 15] = 0x70;
         return b;
       }},
      {"local offset outside",
       [&] {
         QByteArray b = good;
         // Byte 45 is the top byte of the local header offset, which points the entry past the
         // file.
         b[cdAt + 45] = 0x10;
         return b;
       }},
      {"too many entries",
       [&] {
         QByteArray b = good;
         // The total entry count and this disk's entry count both claim 9, while only one record
         // exists.
         b[good.size() - 22 + 10] = 9;
         b[good.size() - 22 + 8] = 9;
         return b;
       }},
      {"only garbage", [&] { return QByteArray(3000, 'P'); }},
      {"empty file", [&] { return QByteArray(); }},
  };
  for (const Case& c : cases) {
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/t";
    QDir().mkpath(target);
    writeFile(tmp.path() + "/d.zip", c.make());
    const UnzipOutcome run = extractAll(tmp.path() + "/d.zip", target);
    EXPECT_EQ(run.done, 0u) << c.what;
    EXPECT_GE(run.failures, 1) << c.what;
    EXPECT_FALSE(run.messages.isEmpty()) << c.what;
    // No file may remain after any case, including a partial one written before the fault was
    // found.
    EXPECT_TRUE(extractedFiles(target).isEmpty()) << c.what << ": " << extractedFiles(target).join(',').toStdString();
  }
}

TEST(EndRecord, AFakeRecordInTheCommentIsPassedOver) {
  // The comment holds the bytes of an end record that points nowhere; the real one wins.
  ZipBuilder b;
  b.add("a.txt", "hello");
  // The fake end record claims 1 entry, a 46-byte directory and a directory offset of 999999,
  // which lies beyond this small file.
  QByteArray fake = ZipBuilder::le32(0x06054b50) + ZipBuilder::le16(0) + ZipBuilder::le16(0) + ZipBuilder::le16(1) +
                    ZipBuilder::le16(1) + ZipBuilder::le32(46) + ZipBuilder::le32(999999) + ZipBuilder::le16(0);
  b.comment("note " + fake);
  QTemporaryDir tmp;
  writeFile(tmp.path() + "/c.zip", b.build());
  BinFile f;
  ASSERT_TRUE(f.openRead(tmp.path() + "/c.zip"));
  auto dir = readDirectory(f, nullptr);
  ASSERT_TRUE(dir.has_value());
  ASSERT_EQ(dir->entries.size(), 1u);
  EXPECT_EQ(dir->entries[0].name, QByteArray("a.txt"));
  EXPECT_EQ(dir->end.record.comment, "note " + fake);
  // A shift of 0 means the real end record was used and no offset correction was applied.
  EXPECT_EQ(dir->shift, 0);
}

TEST(EndRecord, ZeroPaddingToWholeBlocksIsNoGarbage) {
  const QByteArray zip = ZipBuilder().add("a.txt", "hello").build();
  QTemporaryDir tmp;
  for (const bool zeros : {true, false}) {
    // Pads to the next multiple of 512; for example, a 100-byte archive gets 412 bytes, and one
    // already a multiple of 512 gets a full 512.
    QByteArray padded = zip + QByteArray(512 - zip.size() % 512, zeros ? '\0' : 'x');
    writeFile(tmp.path() + "/p.zip", padded);
    BinFile f;
    ASSERT_TRUE(f.openRead(tmp.path() + "/p.zip"));
    auto loc = locateEndRecord(f);
    ASSERT_TRUE(loc.has_value());
    EXPECT_TRUE(loc->trailingBytes);
    EXPECT_EQ(loc->zeroPadding, zeros);
    // archiveEnd is where the zip ends, before the padding, whether the padding is zeros or not.
    EXPECT_EQ(loc->archiveEnd, zip.size());
  }
}

TEST(DataDescriptor, BothFormsAreRead) {
  QTemporaryDir tmp;
  for (const bool sig : {true, false}) {
    // The flags put the entry's sizes in a trailing data descriptor, and sig chooses whether that
    // descriptor starts with a signature.
    ZipBuilder::Entry e{"d.txt", "descriptor data", 0, 0, false, true, sig};
    writeFile(tmp.path() + "/d.zip", ZipBuilder().add(e).build());
    const QString target = tmp.path() + (sig ? "/s" : "/n");
    QDir().mkpath(target);
    const UnzipOutcome run = extractAll(tmp.path() + "/d.zip", target);
    EXPECT_EQ(run.done, 1u) << run.messages.join('\n').toStdString();
    BinFile f;
    ASSERT_TRUE(f.openRead(tmp.path() + "/d.zip"));
    // 30 header bytes, plus 5 name bytes for d.txt, plus 15 data bytes, brings the file to offset
    // 50, where the descriptor starts.
    ASSERT_EQ(f.seek(30 + 5 + 15), 50);
    const QByteArray d = readDataDescriptor(f, crc32(0, reinterpret_cast<const Bytef*>("descriptor data"), 15), 15);
    // With the signature the descriptor is 16 bytes (signature, CRC and two sizes); without it, it
    // is 12.
    EXPECT_EQ(d.size(), sig ? 16 : 12);
  }
}

TEST(Extraction, MasksPickEntriesIgnoringCase) {
  EXPECT_TRUE(matchesSpec("DATA/X.DBF", {"*.*"}));
  EXPECT_TRUE(matchesSpec("noext", {"*.*"}));
  EXPECT_TRUE(matchesSpec("data/x.dbf", {"*.DBF"}));
  // A backslash in the name still matches a slash in the mask, and ? stands for exactly one
  // character.
  EXPECT_TRUE(matchesSpec("data\\x.dbf", {"data/?.dbf"}));
  EXPECT_FALSE(matchesSpec("data/x.cdx", {"*.dbf", "y*"}));
}

TEST(ParameterRecords, LayoutsFollowTheEngineVersion) {
  UnzipParams u;
  u.callerTag = 77;
  u.fileSpecs = {"a", "b"};
  u.update = true;
  u.freshen = true;
  u.trace = true;
  struct Case {
    uint32_t version;
    int size;
    int sevenAt;
  } unzipCases[] = {{151, 16464, 72}, {152, 148, 144}};
  for (const Case& c : unzipCases) {
    const QByteArray r = serializeUnzipParams(u, c.version);
    ASSERT_EQ(r.size(), c.size);
    EXPECT_EQ(le32(r.constData() + c.sevenAt), 7u);
    EXPECT_EQ(le32(r.constData() + 4), 77u);
    EXPECT_EQ(le32(r.constData() + 8), 152u);
    EXPECT_EQ(le32(r.constData() + 24), 0u);  // no password
    EXPECT_EQ(le32(r.constData() + 44), 1u);  // verbose through trace
    EXPECT_EQ(le32(r.constData() + 48), 1u);
    // With update and freshen both set, the record keeps only update.
    EXPECT_EQ(le32(r.constData() + 52), 0u);  // freshen yields to update
    EXPECT_EQ(le32(r.constData() + 64), 2u);
  }
  // Only the inline 151 layout has a second name slot, and the second spec b fills it.
  EXPECT_NE(le32(serializeUnzipParams(u, 151).constData() + 80), 0u);  // second inline slot

  ZipParams z;
  z.password = "pw";
  z.passwordFlag = true;
  z.fileSpecs = {"x"};
  Case zipCases[] = {{150, 16520, 128}, {151, 216, 212}};
  for (const Case& c : zipCases) {
    const QByteArray r = serializeZipParams(z, c.version);
    ASSERT_EQ(r.size(), c.size);
    EXPECT_EQ(le32(r.constData() + c.sevenAt), 7u);
    EXPECT_EQ(le32(r.constData() + 8), 154u);
    EXPECT_NE(le32(r.constData() + 20), 0u);
    EXPECT_EQ(le32(r.constData() + 28), 1u);
    EXPECT_EQ(le32(r.constData() + 120), 1u);
  }
  // The older layouts hold 4,097 names; more are refused rather than written past the record.
  z.fileSpecs = QStringList(4098, "n");
  EXPECT_TRUE(serializeZipParams(z, 150).isEmpty());
  // Layout 151 does not inline the names, so its size stays 216 however many names there are.
  EXPECT_EQ(serializeZipParams(z, 151).size(), 216);
  // The result has one 104-byte slot per name, so two names give 2 × 104 = 208 bytes.
  EXPECT_EQ(serializeSpecArray({"a", "b"}, 104).size(), 208);
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// Damaged bytes anywhere: never a crash or a hang, never a file outside the target, never a
// temporary file left, and every file written is whole (its CRC was checked).
TEST(Extraction, MutatedArchivesStayContained) {
  // Three entries cover deflate, stored data with a signed descriptor, and deflate with an
  // unsigned descriptor, so random edits hit each path.
  ZipBuilder b;
  b.add(ZipBuilder::Entry{"dir/packed.txt", QByteArray(3000, 'p') + "end", 0, 0, true});
  b.add(ZipBuilder::Entry{"stored.bin", "stored bytes", 0, 0, false, true, true});
  b.add(ZipBuilder::Entry{"tail.txt", "tail", 0, 0, true, true, false});
  const QByteArray good = b.build();
  QTemporaryDir tmp;
  const QString target = tmp.path() + "/t";
  uint32_t state = 12345;
  // A fixed seed makes all 150 rounds repeat identically.
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 150; ++round) {
    QByteArray bad = good;
    const int edits = 1 + static_cast<int>(next() % 4);
    // Between one and four random bytes are overwritten at random positions.
    for (int e = 0; e < edits; ++e) bad[static_cast<int>(next() % bad.size())] = static_cast<char>(next() >> 16);
    // Every 25th round also cuts the file at a random length.
    if (round % 25 == 24) bad.truncate(static_cast<int>(next() % bad.size()));
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    writeFile(tmp.path() + "/m.zip", bad);
    const UnzipOutcome run = extractAll(tmp.path() + "/m.zip", target);
    for (const QString& f : extractedFiles(target)) {
      // The marker .vzunz- in a name means an extraction temporary was left behind.
      EXPECT_FALSE(f.contains(".vzunz-")) << round;
      const QByteArray content = readFile(target + "/" + f);
      // A file counts as whole only if it equals one of the three original contents exactly.
      const bool whole = content == QByteArray(3000, 'p') + "end" || content == "stored bytes" || content == "tail";
      EXPECT_TRUE(whole) << round << " " << f.toStdString();
    }
    // Only paths under t/ and the archive m.zip may exist, so the filtered count must equal the
    // full count.
    EXPECT_EQ(extractedFiles(tmp.path()).filter(QRegularExpression("^t/|^m\\.zip$")).size(),
              extractedFiles(tmp.path()).size());
    // With no failure reported, all three entries must have been extracted.
    if (run.failures == 0) {
      EXPECT_EQ(run.done, 3u) << round;
    }
  }
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// A built archive taken apart into its data and its directory records, to be put together again
// with records changed, copied or pointing elsewhere.
struct Parts {
  QByteArray local;
  std::vector<QByteArray> central;

  // Assumes the archive has no comment, so the end record is the last kEndSize bytes; its offset
  // 16 gives where the directory starts.
  explicit Parts(const QByteArray& zip) {
    const auto* end = reinterpret_cast<const unsigned char*>(zip.constData() + zip.size() - kEndSize);
    const uint32_t cdOffset = le32(end + 16);
    local = zip.left(static_cast<int>(cdOffset));
    int at = static_cast<int>(cdOffset);
    // Offset 10 holds the total entry count; each record's length is the fixed header plus the
    // name, extra and comment lengths at 28, 30 and 32.
    for (int i = 0; i < le16(end + 10); ++i) {
      const auto* r = reinterpret_cast<const unsigned char*>(zip.constData() + at);
      const int size = kCentralSize + le16(r + 28) + le16(r + 30) + le16(r + 32);
      central.push_back(zip.mid(at, size));
      at += size;
    }
  }
  // Rebuilds the end record from the current records: the count is written for both disk fields,
  // the directory offset is local.size(), and the comment is empty.
  QByteArray join() const {
    QByteArray cd;
    for (const QByteArray& r : central) cd += r;
    const auto n = static_cast<uint32_t>(central.size());
    return local + cd + ZipBuilder::le32(kEndSig) + ZipBuilder::le32(0) + ZipBuilder::le16(n) + ZipBuilder::le16(n) +
           ZipBuilder::le32(cd.size()) + ZipBuilder::le32(local.size()) + ZipBuilder::le16(0);
  }
  // Writes a 32-bit little-endian value into a record, such as the local offset at 42 or a size at
  // 20 and 24.
  static void put(QByteArray& record, int at, uint32_t value) {
    put32(reinterpret_cast<unsigned char*>(record.data()) + at, value);
  }
  static uint32_t get(const QByteArray& record, int at) { return le32(record.constData() + at); }
};

// The classic zip bomb: many directory records naming one local record, or a local header hidden
// in another entry's data. Refused before a byte is written, as Info-ZIP refuses "overlapped
// components".
TEST(Extraction, OverlappingEntriesAreRefused) {
  // Both entries are deflated, and the large repetitive data makes overlapping copies multiply the
  // output.
  const QByteArray good = ZipBuilder()
                              .add(ZipBuilder::Entry{"bomb.txt", QByteArray(200000, 'a'), 0, 0, true})
                              .add(ZipBuilder::Entry{"next.txt", QByteArray(50000, 'b'), 0, 0, true})
                              .build();
  struct Case {
    const char* what;
    std::function<void(Parts&)> change;
  } cases[] = {
      {"one local record, many names",
       [](Parts& p) {
         for (int i = 0; i < 200; ++i) {
           QByteArray copy = p.central[0];
           // The four digits replace bomb of bomb.txt, so each copy keeps the name length but gets
           // its own name, all at one local offset.
           copy.replace(kCentralSize, 4, QByteArray::number(1000 + i));
           p.central.push_back(copy);
         }
       }},
      {"a local header inside the data before it",
       [](Parts& p) { Parts::put(p.central[1], 42, Parts::get(p.central[0], 42) + 40); }},
      {"two records at one offset", [](Parts& p) { Parts::put(p.central[1], 42, Parts::get(p.central[0], 42)); }},
  };
  for (const Case& c : cases) {
    Parts parts(good);
    c.change(parts);
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/bomb.zip", parts.join());
    QDir().mkpath(tmp.path() + "/t");
    const UnzipOutcome run = extractAll(tmp.path() + "/bomb.zip", tmp.path() + "/t");
    EXPECT_EQ(run.done, 0u) << c.what;
    EXPECT_TRUE(run.messages.join('\n').contains("Archiv beschädigt (Einträge überlappen sich): ")) << c.what;
    EXPECT_TRUE(extractedFiles(tmp.path() + "/t").isEmpty()) << c.what;
  }
  // The archive as built is whole.
  QTemporaryDir tmp;
  writeFile(tmp.path() + "/good.zip", good);
  // The untouched archive extracts both entries, which shows the refusals came from the edits
  // alone.
  EXPECT_EQ(extractAll(tmp.path() + "/good.zip", tmp.path()).done, 2u);
}

// Names that land on one file are written once: the first entry is taken, the others are
// reported and not counted as extracted.
TEST(Extraction, NamesOfOneFileAreExtractedOnce) {
  ZipBuilder b;
  // The first four names reduce to the same path d/x, so the last three are duplicates and d/y is
  // distinct.
  b.add("d/x", "first").add("d\\x", "second").add("d//x", "third").add("./d/x", "fourth").add("d/y", "other");
  QTemporaryDir tmp;
  writeFile(tmp.path() + "/dup.zip", b.build());
  for (const bool dirs : {true, false}) {
    const QString target = tmp.path() + (dirs ? "/with" : "/flat");
    QDir().mkpath(target);
    const UnzipOutcome run = extractAll(tmp.path() + "/dup.zip", target, {}, dirs);
    EXPECT_EQ(run.done, 2u);
    EXPECT_EQ(run.failures, 3);
    // Each of the three duplicates is reported, and the first one's content wins on disk.
    EXPECT_EQ(run.messages.filter("Eintrag doppelt im Archiv, nicht ausgepackt").size(), 3);
    EXPECT_EQ(readFile(target + (dirs ? "/d/x" : "/x")), "first");
  }
  // Testing reads every entry: nothing is written over.
  UnzipParams p;
  p.archiveName = tmp.path() + "/dup.zip";
  p.fileSpecs = {"*.*"};
  p.test = true;
  int failures = 0;
  // Test mode reads all five entries without failures, since nothing is written that could
  // collide.
  EXPECT_EQ(unzDllExec(p, &failures), 5u);
  EXPECT_EQ(failures, 0);
}

// An entry that holds more than it declares stops the extraction there; what an archive
// declares must fit the target.
TEST(Extraction, ALyingSizeStopsAndTheDeclaredTotalMustFit) {
  const QByteArray good = ZipBuilder()
                              .add(ZipBuilder::Entry{"liar.txt", QByteArray(100000, 'l'), 0, 0, true})
                              .add("after.txt", "after")
                              .build();
  Parts lying(good);
  // The directory claims 1000 bytes for an entry that inflates to 100000.
  Parts::put(lying.central[0], 24, 1000);
  QTemporaryDir tmp;
  writeFile(tmp.path() + "/lie.zip", lying.join());
  QDir().mkpath(tmp.path() + "/t");
  UnzipOutcome run = extractAll(tmp.path() + "/lie.zip", tmp.path() + "/t");
  EXPECT_EQ(run.done, 0u);
  EXPECT_TRUE(run.messages.join('\n').contains("Auspacken abgebrochen")) << run.messages.join('\n').toStdString();
  // The stop leaves nothing behind, not even the part of liar.txt written before it.
  EXPECT_TRUE(extractedFiles(tmp.path() + "/t").isEmpty());

  // A thousand entries that each claim almost 4 GiB.
  Parts huge(ZipBuilder().add("0000.txt", "x").build());
  const QByteArray record = huge.central[0];
  huge.central.clear();
  for (int i = 0; i < 1000; ++i) {
    // 39 bytes is the 30-byte header, the 8-byte name 0000.txt and the one data byte.
    QByteArray local = huge.local.left(31 + 8);
    // Digits 1000 to 1999 replace 0000 in both the local and the central name, which keeps each
    // name 8 bytes long and unique.
    local.replace(30, 4, QByteArray::number(1000 + i));
    QByteArray r = record;
    r.replace(kCentralSize, 4, QByteArray::number(1000 + i));
    // Each record points at its own 39-byte local copy, at offsets 0, 39, 78 and so on.
    Parts::put(r, 42, static_cast<uint32_t>(i * local.size()));
    // Each entry claims 0xFFFFFFF0 bytes, so the declared total is roughly a thousand times 4 GiB
    // and must fail the space check before any write.
    Parts::put(r, 24, 0xFFFFFFF0u);
    huge.central.push_back(r);
    // On the first pass the original local data is cleared, so the copies built here replace it.
    if (i == 0) huge.local.clear();
    huge.local += local;
  }
  writeFile(tmp.path() + "/huge.zip", huge.join());
  run = extractAll(tmp.path() + "/huge.zip", tmp.path() + "/t");
  EXPECT_EQ(run.done, 0u);
  EXPECT_TRUE(run.messages.join('\n').contains("Nicht genug Platz in")) << run.messages.join('\n').toStdString();
  EXPECT_TRUE(extractedFiles(tmp.path() + "/t").isEmpty());
}

// A directory that disagrees with its local headers or data is found before anything copies it.
TEST(Verification, DirectoryAndDataMustAgree) {
  const QByteArray good =
      ZipBuilder().add(ZipBuilder::Entry{"a.txt", QByteArray(3000, 'a'), 0, 0, true}).add("b.txt", "bbbb").build();
  QTemporaryDir tmp;
  writeFile(tmp.path() + "/good.zip", good);
  EXPECT_EQ(verifyArchive(tmp.path() + "/good.zip"), QString());
  struct Case {
    const char* what;
    int field;  // in b.txt's central record
    uint32_t value;
  } cases[] = {{"CRC", 16, 0x12345678}, {"method", 10, 8}, {"uncompressed size", 24, 5}};
  for (const Case& c : cases) {
    Parts parts(good);
    // The method is a 2-byte field at offset 10; setting its low byte to 8 declares deflate for
    // stored data.
    if (c.field == 10)
      parts.central[1][10] = 8;
    else
      Parts::put(parts.central[1], c.field, c.value);
    writeFile(tmp.path() + "/bad.zip", parts.join());
    const QString fault = verifyArchive(tmp.path() + "/bad.zip");
    // The fault text begins with the name of the entry whose record disagrees.
    EXPECT_TRUE(fault.startsWith("b.txt: ")) << c.what << ": " << fault.toStdString();
  }
}

// Damaged directories with a fixed seed: offsets, sizes and counts changed, records copied.
// Never a crash, a hang or a file that is not whole, and never more written than declared.
TEST(Extraction, MutatedDirectoriesStayBounded) {
  const QByteArray contents[] = {QByteArray(20000, 'q') + "end", "small", QByteArray(7000, 'r')};
  const QByteArray good = ZipBuilder()
                              .add(ZipBuilder::Entry{"q.txt", contents[0], 0, 0, true})
                              .add("s/small.txt", contents[1])
                              .add(ZipBuilder::Entry{"r.txt", contents[2], 0, 0, true, true})
                              .build();
  QTemporaryDir tmp;
  const QString target = tmp.path() + "/t";
  uint32_t state = 4711;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  // The fields are CRC 16, compressed size 20, uncompressed size 24 and local offset 42; 28 is
  // used to mean copying a whole record, and 10 to mean a method byte from 0 to 9.
  const int fields[] = {16, 20, 24, 42, 28, 10};
  for (int round = 0; round < 200; ++round) {
    Parts parts(good);
    const int edits = 1 + static_cast<int>(next() % 3);
    for (int e = 0; e < edits; ++e) {
      QByteArray& r = parts.central[next() % parts.central.size()];
      const int field = fields[next() % std::size(fields)];
      if (field == 28)
        parts.central.push_back(r);  // a copy of the record
      else if (field == 10)
        r[10] = static_cast<char>(next() % 10);
      else
        Parts::put(r, field, next() % 2 ? next() : Parts::get(r, field) + (next() % 64) - 32);
    }
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    writeFile(tmp.path() + "/m.zip", parts.join());
    const UnzipOutcome run = extractAll(tmp.path() + "/m.zip", target);
    for (const QString& f : extractedFiles(target)) {
      const QByteArray content = readFile(target + "/" + f);
      EXPECT_TRUE(content == contents[0] || content == contents[1] || content == contents[2])
          << round << " " << f.toStdString();
    }
    // Copied records add names but never extra content, so at most the three originals can count
    // as extracted.
    EXPECT_LE(run.done, 3u) << round;
  }
}

}  // namespace
}  // namespace vz::test
