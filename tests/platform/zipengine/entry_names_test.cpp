/*
 * Checks that an archive whose entries carry two different names is refused unchanged by add,
 * delete, extract and test, and that entries whose names agree keep them. The two names can come
 * from the central name against the local header name, from a Unicode Path extra field, or from a
 * NUL byte inside the name. changeArchive and unzip run the zip and unzip engines with a callback
 * that keeps only message texts. namesOf reads the central directory back and decodes each name
 * the way the engine shows it, and filesBelow lists what is left on disk. The random test uses a
 * fixed seed, so each round repeats exactly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "platform/zipengine/binfile.h"
#include "platform/zipengine/entryname.h"
#include "platform/zipengine/unzdll.h"
#include "platform/zipengine/zipdll.h"
#include "platform/zipengine/zipdllparams.h"
#include "platform/zipengine/zipformat.h"
#include "support/testsupport.h"
#include "support/zipbuilder.h"

namespace vz::test {
namespace {

using namespace zipengine;

struct Outcome {
  uint32_t done = 0;
  QStringList messages;
};

// Runs one add (remove false) or delete (remove true) through zipDllExec; done holds the count the
// engine reports, and the tests expect 0 whenever the archive is refused.
Outcome changeArchive(const QString& archive, const QStringList& specs, bool remove, const QString& base = {}) {
  Outcome run;
  ZipParams p;
  p.archiveName = archive;
  p.fileSpecs = specs;
  p.deleteFlag = remove;
  p.baseDir = base;
  p.callerTag = 1;
  // Keeps only Message records, so tests can search the joined text for the engine's refusal
  // wording.
  p.callback = [&](const CallbackRecord& r) {
    if (r.action == CallbackRecord::Message) run.messages << r.text;
    return false;
  };
  run.done = zipDllExec(p);
  return run;
}

// With test true nothing is written, so callers may pass an empty target.
Outcome unzip(const QString& archive, const QString& target, bool test) {
  Outcome run;
  UnzipParams p;
  p.archiveName = archive;
  p.targetDir = target;
  p.test = test;
  p.fileSpecs = {QStringLiteral("*.*")};
  p.directories = true;
  p.overwrite = true;
  p.callerTag = 1;
  p.callback = [&](const CallbackRecord& r) {
    if (r.action == CallbackRecord::Message) run.messages << r.text;
    return false;
  };
  // The failure count is dropped; these tests judge by done, the messages and the files on disk.
  int failures = 0;
  run.done = unzDllExec(p, &failures);
  return run;
}

// The names every operation shows, in directory order.
QStringList namesOf(const QString& archive) {
  BinFile f;
  QStringList out;
  // An unreadable file or directory yields an empty list rather than an error.
  if (!f.openRead(archive)) return out;
  auto dir = readDirectory(f, nullptr);
  if (!dir) return out;
  // storedText gets the host and flags as well as the raw bytes, so a code-page name and a
  // UTF-8-flagged name both come out as the text extraction shows.
  for (const CentralHeader& h : dir->entries) out << storedText(h.name, h.madeByHost(), h.flags());
  return out;
}

QStringList filesBelow(const QString& dir) {
  QStringList out;
  // Hidden and system files count too, so a stray temporary file left by a refused operation would
  // still show up.
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

// One archive entry whose names disagree, between two plain ones.
QByteArray withEntry(const ZipBuilder::Entry& odd) {
  // The odd entry sits in the middle so that neither the first nor the last directory record is
  // the one that disagrees.
  return ZipBuilder().add("first.txt", "eins").add(odd).add("last.txt", "drei").build();
}

struct Disagreement {
  const char* what;
  ZipBuilder::Entry entry;
};

// Each case pairs a label for SCOPED_TRACE with an entry whose central name differs from a second
// name stored elsewhere.
std::vector<Disagreement> disagreements() {
  ZipBuilder::Entry unicode{"README.TXT", "lies mich"};
  // The stored name is harmless, but the Unicode Path field names a drive-rooted path instead.
  unicode.extra = ZipBuilder::unicodePath("README.TXT", "C:\\escape.txt");
  ZipBuilder::Entry climbing{
      "\x9a"
      "bersicht.txt",
      "inhalt"};  // CP850 "Übersicht.txt"
  // The Unicode Path field is keyed to the stored bytes, so it applies to this entry and supplies
  // a path that climbs out.
  climbing.extra = ZipBuilder::unicodePath(climbing.name, "a/../../escape.txt");
  ZipBuilder::Entry local{"a.txt", "lokal"};
  // The central directory says a.txt while the local header says b.txt.
  local.localName = "b.txt";
  // The explicit length 7 keeps the NUL inside the name instead of ending the string at "x".
  ZipBuilder::Entry nul{QByteArray("x\0y.txt", 7), "null"};
  ZipBuilder::Entry unicodeInLocal{"plain.txt", "p"};
  // A hand-built one-byte extra field goes ahead of the Unicode Path field, so the check cannot
  // assume the Unicode field comes first.
  unicodeInLocal.extra = ZipBuilder::le16(0x5455) + ZipBuilder::le16(1) + QByteArray(1, '\1') +
                         ZipBuilder::unicodePath("plain.txt", "other.txt");
  return {{"Unicode Path field names a drive path", unicode},
          {"Unicode Path field climbs out", climbing},
          {"local header names another file", local},
          {"NUL in the name", nul},
          {"Unicode Path field after another field", unicodeInLocal}};
}

// An archive whose entries carry two names is refused by every operation before a byte is
// written: add and delete would otherwise rename entries that test and extract show otherwise.
TEST(EntryNameAgreement, ArchivesWithTwoNamesAreRefusedByEveryOperation) {
  QTemporaryDir tmp;
  const QString archive = tmp.path() + "/a.zip";
  writeFile(tmp.path() + "/new.txt", "neu");
  for (const Disagreement& d : disagreements()) {
    SCOPED_TRACE(d.what);
    const QByteArray bytes = withEntry(d.entry);
    writeFile(archive, bytes);
    // verifyArchive returns fault text, so a non-empty result means the archive was judged broken.
    EXPECT_FALSE(verifyArchive(archive).isEmpty());

    Outcome add = changeArchive(archive, {"new.txt"}, false, tmp.path());
    EXPECT_EQ(add.done, 0u);
    EXPECT_TRUE(add.messages.join('\n').contains("Archiv beschädigt, nicht geändert: "))
        << add.messages.join('\n').toStdString();
    // Byte-for-byte equality proves the refused add touched nothing, not even the end record.
    EXPECT_EQ(readFile(archive), bytes);

    Outcome del = changeArchive(archive, {"first.txt"}, true);
    EXPECT_EQ(del.done, 0u);
    EXPECT_EQ(readFile(archive), bytes);

    const QString target = tmp.path() + "/t";
    // The target is emptied on each round, so files from an earlier case cannot hide a write in
    // this one.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    Outcome out = unzip(archive, target, false);
    EXPECT_EQ(out.done, 0u);
    EXPECT_TRUE(out.messages.join('\n').startsWith("Archiv abgelehnt (")) << out.messages.join('\n').toStdString();
    EXPECT_TRUE(filesBelow(target).isEmpty());
    // Test mode with no target must refuse as well, since it reads the same names.
    EXPECT_EQ(unzip(archive, {}, true).done, 0u);
    // filesBelow lists files only, so the empty directory t is absent; anything beyond the archive
    // and the source file would mean a refused operation wrote something.
    EXPECT_EQ(filesBelow(tmp.path()), (QStringList{"a.zip", "new.txt"}));
  }
}

// Names that agree keep their name through add and delete: the stored name as the DOS code page
// writes it with the same name in a Unicode Path field, as Info-ZIP writes it.
TEST(EntryNameAgreement, AgreeingNamesSurviveAddAndDelete) {
  QTemporaryDir tmp;
  const QString archive = tmp.path() + "/a.zip";
  ZipBuilder::Entry umlaut{
      "\x9a"
      "bersicht.txt",
      "inhalt"};
  // The Unicode Path field gives the same name as the code-page bytes decode to, so the two names
  // agree.
  umlaut.extra = ZipBuilder::unicodePath(umlaut.name, "Übersicht.txt");
  ZipBuilder::Entry wrongCrc{"README.TXT", "lies mich"};
  wrongCrc.extra = ZipBuilder::unicodePath("OTHER.TXT", "C:\\escape.txt");  // names another name: ignored
  writeFile(archive, withEntry(umlaut));
  // An empty fault string means the archive passed verification.
  EXPECT_EQ(verifyArchive(archive), QString());
  writeFile(tmp.path() + "/new.txt", "neu");
  EXPECT_EQ(changeArchive(archive, {"new.txt"}, false, tmp.path()).done, 1u);
  // The middle entry is listed under its Unicode name, and the added file is appended at the end
  // of the directory.
  EXPECT_EQ(namesOf(archive), (QStringList{"first.txt", "Übersicht.txt", "last.txt", "new.txt"}));
  EXPECT_EQ(changeArchive(archive, {"first.txt"}, true).done, 1u);
  EXPECT_EQ(namesOf(archive), (QStringList{"Übersicht.txt", "last.txt", "new.txt"}));
  // Delete picks entries by the name extraction shows.
  EXPECT_EQ(changeArchive(archive, {"Übersicht.txt"}, true).done, 1u);
  EXPECT_EQ(namesOf(archive), (QStringList{"last.txt", "new.txt"}));

  // The archive is rebuilt from scratch for the second half, so the earlier deletions do not carry
  // over.
  writeFile(archive, withEntry(wrongCrc));
  EXPECT_EQ(verifyArchive(archive), QString());
  EXPECT_EQ(changeArchive(archive, {"last.txt"}, true).done, 1u);
  // README.TXT survives under its stored name, because the Unicode field written for OTHER.TXT
  // does not rename it.
  EXPECT_EQ(namesOf(archive), (QStringList{"first.txt", "README.TXT"}));
}

// Seeded: entries given a second name in a random place (local header, Unicode Path field of
// either header) with a random name, then added to or deleted from. A refused archive stays as
// it was; an accepted one keeps every name it had.
TEST(EntryNameAgreement, RandomSecondNamesNeverRenameAnEntry) {
  QTemporaryDir tmp;
  const QString archive = tmp.path() + "/f.zip";
  writeFile(tmp.path() + "/new.txt", "neu");
  // The pool mixes safe names with drive, parent, absolute, nested, case-variant, trailing-space,
  // NUL and code-page names, so random picks hit both agreeing and clashing pairs.
  const QByteArray names[] = {"a.txt", "C:\\x.txt", "../up.txt",           "/abs.txt", "d/e.txt",
                              "A.TXT", "a.txt ",    QByteArray("n\0l", 3), "\x9a.txt", "Ü.txt"};
  uint32_t state = 99;
  // A linear congruential step with a fixed seed gives every run the same sixty rounds.
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    ZipBuilder b;
    // Each archive holds between 2 and 4 entries.
    const int count = 2 + int(next() % 3);
    for (int i = 0; i < count; ++i) {
      // The index suffix keeps names apart within one archive; for example, picking a.txt twice
      // gives a.txt0 and a.txt1.
      ZipBuilder::Entry e{names[next() % std::size(names)] + QByteArray::number(i), "data" + QByteArray::number(i)};
      // Case 0 changes the local header name, case 1 adds a Unicode Path field with a random name,
      // case 2 adds one that repeats the stored name and so agrees, and case 3 leaves the entry
      // alone.
      switch (next() % 4) {
        case 0:
          e.localName = names[next() % std::size(names)];
          break;
        case 1:
          e.extra = ZipBuilder::unicodePath(e.name, names[next() % std::size(names)]);
          break;
        case 2:
          e.extra = ZipBuilder::unicodePath(e.name, e.name);
          break;
        default:
          break;
      }
      b.add(e);
    }
    const QByteArray bytes = b.build();
    writeFile(archive, bytes);
    const QStringList before = namesOf(archive);
    const bool remove = next() % 2;
    // A delete always targets the first name the directory shows, so it picks an entry that
    // exists.
    const Outcome run = remove ? changeArchive(archive, {before.first()}, true)
                               : changeArchive(archive, {"new.txt"}, false, tmp.path());
    if (run.done == 0) {
      // Refused: not a byte changed.
      EXPECT_EQ(readFile(archive), bytes);
      continue;
    }
    QStringList expected = before;
    // The removal ignores case, because a delete mask matches names regardless of case, so A.TXT0
    // would go with a.txt0.
    if (remove)
      expected.removeIf([&](const QString& n) { return n.compare(before.first(), Qt::CaseInsensitive) == 0; });
    else
      expected << "new.txt";
    // The directory order must be kept, with each remaining name unchanged and the added file
    // appended last.
    EXPECT_EQ(namesOf(archive), expected);
  }
  // After all rounds, only the archive and the source file may remain below the temporary
  // directory.
  EXPECT_EQ(filesBelow(tmp.path()), (QStringList{"f.zip", "new.txt"}));
}

}  // namespace
}  // namespace vz::test
