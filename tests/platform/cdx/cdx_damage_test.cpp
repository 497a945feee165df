/*
 * Damages copies of a reference compound index in many separate ways and checks that every damaged
 * copy fails with the general corruption code when opened and used through all its tags. Each case
 * gets a fresh CdxLayout over the untouched bytes, so no two damages add up, and every case writes
 * to the same temporary path. Further tests check three more things: new pages are not taken from
 * a free list that names a live page, a missing file and an uncreatable path report open and
 * create errors, and lookups still work when equal keys are stored out of record order.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "platform/db/cdxpage.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;
namespace page = vz::db::cdxpage;

namespace {

// Opens the file and uses every tag: walks, seeks, a change and the structure check. Returns
// the general code of the first error (0 when everything went through).
int exercise(const QString& path) {
  // The whole sequence sits in one try block, so whichever step first meets the damage (open,
  // walk, seek, insert, remove or verify) ends the run, and its code is what the test compares.
  try {
    // Read-write access is needed for the insert and remove below; the resolver supplies key types
    // from the etat2 tag definitions.
    auto file = CdxFile::open(path, CdxFile::Access::ReadWrite, resolverFor(etat2Tags()));
    for (int i = 0; i < file->tagCount(); ++i) {
      CdxTag& tag = *file->tag(i);
      walkTag(tag);
      CdxCursor cursor(tag);
      // The empty loop only moves the cursor backwards from the last entry to the first, so the
      // backward chain of pages is read as well as whatever walkTag reads.
      for (bool ok = cursor.goBottom(); ok; ok = cursor.prev()) {
      }
      // The probe key fills the tag's full key length, with 'M' for character tags and byte 0x90
      // for the other key types, so the same seek and change can run on every tag.
      const QByteArray key(tag.keyLength(), tag.keyType() == CdxKeyType::Character ? 'M' : '\x90');
      cursor.seek(key, true);
      // Record 5000 is inserted and then removed under the same key, which forces writes into the
      // tree while leaving an intact tag with the entries it had.
      tag.insert(key, 5000);
      tag.remove(key, 5000);
    }
    // verify runs after all tags, so damage that the walks and edits put up with can still surface
    // here.
    file->verify();
  } catch (const VzError& e) {
    // Only VzError is caught; any other exception escapes and fails the test instead of becoming a
    // code.
    return e.info().genCode;
  }
  return 0;
}

}  // namespace

TEST(CdxDamage, DamagedFilesGiveTheCorruptionError) {
  // The bytes are read once, and each case copies them into a layout of its own.
  const QByteArray original = readFile(fixture("xbase/etat2.cdx"));
  struct Case {
    const char* what;
    std::function<void(CdxLayout&)> damage;
  };
  // The cases range from whole-file damage (empty, truncated, wrong kind of file), through header
  // fields, to single tree pages with looping links, impossible counts and leaf bit widths.
  const Case cases[] = {
      {"empty file", [](CdxLayout& l) { l.data.clear(); }},
      {"cut inside the header", [](CdxLayout& l) { l.data.truncate(700); }},
      {"cut in the middle", [](CdxLayout& l) { l.data.truncate(l.data.size() / 2); }},
      {"last page missing", [](CdxLayout& l) { l.data.chop(512); }},
      {"wrong signature", [](CdxLayout& l) { l.data[15] = 0; }},
      {"not a compound index", [](CdxLayout& l) { l.data[14] = 0x20; }},
      {"a table file", [](CdxLayout& l) { l.data = readFile(fixture("xbase/etat2.dbf")); }},
      {"directory root not on a page", [](CdxLayout& l) { l.put32(0, 0x407); }},
      {"tag header behind the end",
       [](CdxLayout& l) {
         // The page at 1024 is decoded with key length 10, one entry's record number is set far
         // past the end of the file, and the page is re-encoded in place.
         page::Node dir = l.node(1024, 10);
         dir.recnos[4] = 0x7FFFFC00;  // KONTO
         page::encodeLeaf(dir, ' ', l.data.data() + 1024);
       }},
      {"tag root behind the end", [](CdxLayout& l) { l.put32(l.tagHeader("EMPF"), 0x7FFFFE00); }},
      {"tag key length zero", [](CdxLayout& l) { l.put16(l.tagHeader("HHST") + 12, 0); }},
      {"leaf points right to itself",
       [](CdxLayout& l) {
         // The field at 8 of the first EMPF leaf gets the leaf's own offset, so a forward walk
         // that follows it would never advance.
         const std::uint32_t leaf = l.firstLeaf("EMPF", 16);
         l.put32(leaf + 8, leaf);
       }},
      {"two leaves point at each other",
       [](CdxLayout& l) {
         const std::uint32_t a = l.firstLeaf("EMPF", 16);
         // b is a's right neighbour taken from the decoded node, so this damage relies on EMPF
         // having at least two leaves.
         const std::uint32_t b = l.node(a, 16).right;
         l.put32(b + 8, a);  // b -> a, with the back link a <- b as well
         l.put32(a + 4, b);
       }},
      {"root's child is the root",
       [](CdxLayout& l) {
         const std::uint32_t root = l.root("BETRAG");
         // The offset has the form 12 plus key length plus 4, the same as in the KONTO case with
         // length 27, and the root's own offset is written there big-endian, unlike the put32
         // fields.
         l.putBe32(root + 12 + 8 + 4, root);
       }},
      {"inner page points back up",
       [](CdxLayout& l) {
         const std::uint32_t root = l.root("KONTO");
         // The first child of the KONTO root gets the root's offset at the same kind of position,
         // which closes a cycle between two levels.
         const std::uint32_t inner = l.node(root, 27).children[0];
         l.putBe32(inner + 12 + 27 + 4, root);
       }},
      {"leaf count too large", [](CdxLayout& l) { l.put16(l.firstLeaf("LEISTUNG", 20) + 2, 0xFFFF); }},
      {"inner page without keys", [](CdxLayout& l) { l.put16(l.root("DATUM") + 2, 0); }},
      {"leaf entry width zero", [](CdxLayout& l) { l.data[l.firstLeaf("UEMPF", 16) + 23] = 0; }},
      {"leaf key counts beyond the key",
       [](CdxLayout& l) {
         const std::uint32_t leaf = l.firstLeaf("HHST", 4);
         l.data[leaf + 24 + 2] = static_cast<char>(0xFF);  // duplicate and trailing counts of entry 0
       }},
      {"page type unknown", [](CdxLayout& l) { l.put16(l.firstLeaf("RDATUM", 8), 7); }},
      {"leaf bit widths adding up to 64",
       [](CdxLayout& l) {
         const std::uint32_t leaf = l.firstLeaf("EMPF", 16);
         l.data[leaf + 20] = 56;  // record number bits
         l.data[leaf + 21] = 8;   // duplicate count bits
         l.data[leaf + 22] = 0;   // trailing count bits
         l.data[leaf + 23] = 8;   // entry bytes
       }},
      {"leaf record number wider than any table",
       [](CdxLayout& l) {
         const std::uint32_t leaf = l.firstLeaf("BETRAG", 8);
         l.data[leaf + 20] = 60;
         l.data[leaf + 21] = 2;
         l.data[leaf + 22] = 2;
         l.data[leaf + 23] = 8;
       }},
  };
  // One temporary directory serves all cases, and each case overwrites damaged.cdx, so a failing
  // case is known only by its description in the message.
  QTemporaryDir dir;
  for (const Case& c : cases) {
    // A fresh layout over the original bytes for each case keeps one damage from leaking into the
    // next.
    CdxLayout layout{original};
    c.damage(layout);
    const QString path = dir.filePath("damaged.cdx");
    writeFile(path, layout.data);
    EXPECT_EQ(exercise(path), gencode::kCorruption) << c.what;
  }
  // The undamaged file goes through.
  writeFile(dir.filePath("whole.cdx"), original);
  // The control run shows that the exercise raises nothing on the intact file, so the corruption
  // codes above come from the damage.
  EXPECT_EQ(exercise(dir.filePath("whole.cdx")), 0);
}

TEST(CdxDamage, AFreeListThatIsNotOursIsNotTrusted) {
  // The free list names a page that is in use; new pages must come from the end instead.
  CdxLayout layout{readFile(fixture("xbase/etat2.cdx"))};
  // The header field at 4 is pointed at the EMPF root, a page in use, and the file is then opened
  // normally.
  layout.put32(4, layout.root("EMPF"));
  QTemporaryDir dir;
  const QString path = dir.filePath("etat2.cdx");
  writeFile(path, layout.data);
  const auto defs = etat2Tags();
  auto file = CdxFile::open(path, CdxFile::Access::ReadWrite, resolverFor(defs));
  CdxTag& leistung = *file->tag(u"LEISTUNG");
  // 400 inserts into LEISTUNG need new pages; a page taken from that list would overwrite EMPF's
  // root, and the walk below would then differ.
  for (std::uint32_t r = 3000; r < 3400; ++r)
    leistung.insert(cdxCharacterKey(QByteArrayView("Neu " + QByteArray::number(r)), 20), r);
  EXPECT_NO_THROW(file->verify());
  const DbfReader table(fixture("xbase/etat2.dbf"));
  EXPECT_EQ(walkTag(*file->tag(u"EMPF")), expectedEntries(table, defs[3]));
  // 2400 means the 400 inserts landed on top of 2000 entries already there.
  EXPECT_EQ(leistung.keyCount(), 2400u);
}

TEST(CdxDamage, MissingAndReadOnlyFilesGiveTheirOwnErrors) {
  QTemporaryDir dir;
  try {
    // Opening a missing file must fail with kOpen, keep the OS not-found code and name the
    // requested path; an empty resolver suffices since nothing is read.
    CdxFile::open(dir.filePath("missing.cdx"), CdxFile::Access::ReadOnly, {});
    FAIL() << "no error";
  } catch (const VzError& e) {
    EXPECT_EQ(e.info().genCode, gencode::kOpen);
    EXPECT_EQ(e.info().osCode, oscode::kFileNotFound);
    EXPECT_EQ(e.info().fileName, dir.filePath("missing.cdx"));
  }
  try {
    // A path under directories that do not exist must fail with kCreate.
    CdxFile::create(dir.filePath("no/such/dir/x.cdx"));
    FAIL() << "no error";
  } catch (const VzError& e) {
    EXPECT_EQ(e.info().genCode, gencode::kCreate);
  }
}

TEST(CdxForeign, EqualKeysOutOfRecordOrderAreStillFound) {
  // Other writers may keep a run of equal keys in any record order.
  QTemporaryDir dir;
  const QString path = dir.filePath("f.cdx");
  {
    // The file is built in its own scope, so it is closed before its bytes are read back.
    auto file = CdxFile::create(path);
    // Records 1 to 300 all get the key SAME, and records 301 to 400 get their own number, padded
    // to 4 characters, so SAME forms one run of 300 equal keys.
    CdxFunctionKeySource source(400, [](std::uint32_t r, QByteArray& key) {
      key = r <= 300 ? QByteArray("SAME") : QByteArray::number(r);
      key = cdxCharacterKey(QByteArrayView(key), 4);
      return true;
    });
    CdxTagInfo info;
    info.name = QStringLiteral("K");
    info.keyExpression = QStringLiteral("K");
    info.keyLength = 4;
    file->createTag(info, source);
  }
  CdxLayout layout{readFile(path)};
  std::uint32_t leaf = layout.firstLeaf("K", 4);
  int reordered = 0;
  // Leaves are visited through their right links until kNoPage.
  while (leaf != page::kNoPage) {
    page::Node n = layout.node(leaf, 4);
    // Reverse the record numbers of the "SAME" entries, all but each leaf's last entry.
    int end = 0;
    while (end < n.count - 1 && QByteArray(n.key(end), 4) == "SAME") ++end;
    // end stops at the first key that is not SAME and never reaches a leaf's last entry, so the
    // entry each leaf ends with keeps its record number.
    std::reverse(n.recnos.begin(), n.recnos.begin() + end);
    reordered += end;
    page::encodeLeaf(n, ' ', layout.data.data() + leaf);
    leaf = n.right;
  }
  // More than 100 moved entries shows the reordering spans a good part of the run, not a few
  // entries.
  ASSERT_GT(reordered, 100);
  writeFile(path, layout.data);

  auto file = CdxFile::open(path, CdxFile::Access::ReadWrite, {});
  CdxTag& tag = *file->tag(u"K");
  CdxCursor cursor(tag);
  for (std::uint32_t r = 1; r <= 300; r += 7) {
    // goTo must find SAME with each chosen record number even though the run is no longer in
    // record order, so the lookup has to cover the whole equal-key run.
    ASSERT_TRUE(cursor.goTo("SAME", r)) << r;
    EXPECT_EQ(cursor.recno(), r);
  }
  // Every third record from 2 (2, 5, ..., 299) gives 100 removals; removing record 2 a second time
  // must then report false.
  for (std::uint32_t r = 2; r <= 300; r += 3) ASSERT_TRUE(tag.remove("SAME", r)) << r;
  EXPECT_FALSE(tag.remove("SAME", 2));
  EXPECT_EQ(tag.keyCount(), 400u - 100u);
  EXPECT_NO_THROW(file->verify());
}
