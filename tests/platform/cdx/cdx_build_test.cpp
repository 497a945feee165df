#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <QTemporaryDir>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "platform/db/cdxpage.h"
#include "platform/db/cdxstore.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

std::unique_ptr<CdxFile> buildEtat2(const QString& path, const DbfReader& table, const std::vector<TagDef>& defs) {
  auto file = CdxFile::create(path, resolverFor(defs));
  for (const TagDef& d : defs) {
    auto source = sourceFor(table, d);
    EXPECT_NE(file->createTag(d.info, source), nullptr);
  }
  return file;
}

int genCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const VzError& e) {
    return e.info().genCode;
  }
  return 0;
}

CdxTagInfo charTag(const char* name, int length, bool unique = false) {
  CdxTagInfo info;
  info.name = QString::fromLatin1(name);
  info.keyExpression = QStringLiteral("NAME");
  info.keyLength = length;
  info.unique = unique;
  return info;
}

}  // namespace

TEST(CdxBuild, OurIndexOfTheReferenceTableWalksLikeTheReferenceIndex) {
  QTemporaryDir dir;
  const DbfReader table(fixture("xbase/etat2.dbf"));
  const auto defs = etat2Tags();
  const QString path = dir.filePath("etat2.cdx");
  auto ours = buildEtat2(path, table, defs);
  auto reference = CdxFile::open(fixture("xbase/etat2.cdx"), CdxFile::Access::ReadOnly, resolverFor(defs));
  EXPECT_NO_THROW(ours->verify());
  for (int i = 0; i < ours->tagCount(); ++i) {
    CdxTag& tag = *ours->tag(i);
    EXPECT_EQ(tag.name(), defs[static_cast<std::size_t>(i)].info.name);
    EXPECT_EQ(walkTag(tag), walkTag(*reference->tag(tag.name()))) << tag.name().toStdString();
  }
  ours->close();
  auto reopened = CdxFile::open(path, CdxFile::Access::ReadOnly, resolverFor(defs));
  ASSERT_EQ(reopened->tagCount(), static_cast<int>(defs.size()));
  const CdxTagInfo& positiv = reopened->tag(9)->info();
  EXPECT_EQ(positiv.forExpression, QStringLiteral("BETRAG > 0"));
  EXPECT_TRUE(reopened->tag(8)->info().descending);
  EXPECT_EQ(walkTag(*reopened->tag(u"KONTO")), walkTag(*reference->tag(u"KONTO")));
}

TEST(CdxBuild, PerlReadsEveryTagWeBuildAndChange) {
  if (!havePerlModule(QStringLiteral("XBase::Index"))) GTEST_SKIP() << "perl with XBase::Index is not installed";
  QTemporaryDir dir;
  const DbfReader table(fixture("xbase/etat2.dbf"));
  const auto defs = etat2Tags();
  const QString path = dir.filePath("etat2.cdx");
  auto file = buildEtat2(path, table, defs);
  // Changes after the build: splits, freed pages, moved keys.
  CdxTag& empf = *file->tag(u"EMPF");
  CdxTag& betrag = *file->tag(u"BETRAG");
  for (std::uint32_t r = 2001; r <= 2600; ++r) {
    empf.insert(cdxCharacterKey(QByteArrayView(r % 3 ? "M\xfcller" : "Zander"), 16), r);
    betrag.insert(cdxNumericKey(r % 5 ? -0.5 * r : 1e6 + r), r);
  }
  for (std::uint32_t r = 1; r <= 2000; r += 3) {
    ASSERT_TRUE(empf.remove(*defs[3].key(table, static_cast<int>(r)), r));
    ASSERT_TRUE(betrag.remove(*defs[5].key(table, static_cast<int>(r)), r));
  }
  file->close();
  auto reopened = CdxFile::open(path, CdxFile::Access::ReadOnly, resolverFor(defs));
  for (const TagDef& d : defs) {
    const PerlListing listing = perlList(path, d.info.name, d.info.keyType);
    EXPECT_EQ(listing.tags, "BETRAG,DATUM,EMPF,HHST,KONTO,KONTOBEZ,LEISTUNG,POSITIV,RDATUM,UEMPF");
    EXPECT_EQ(comparePerl(listing, *reopened->tag(d.info.name)), "") << d.info.name.toStdString();
  }
}

TEST(CdxBuild, ProgressRunsEveryStepAndACancelLeavesTheFileAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.cdx");
  auto file = CdxFile::create(path);
  CdxFunctionKeySource source(2000, [](std::uint32_t r, QByteArray& key) {
    key = cdxCharacterKey(QByteArrayView(QByteArray::number(r % 97)), 6);
    return true;
  });
  std::vector<std::uint32_t> calls;
  CdxProgress progress{100, [&](std::uint32_t done, std::uint32_t total) {
                         EXPECT_EQ(total, 2000u);
                         calls.push_back(done);
                         return true;
                       }};
  ASSERT_NE(file->createTag(charTag("A", 6), source, progress), nullptr);
  ASSERT_EQ(calls.size(), 20u);
  EXPECT_EQ(calls.front(), 100u);
  EXPECT_EQ(calls.back(), 2000u);

  const QByteArray before = readFile(path);
  CdxProgress cancel{100, [](std::uint32_t done, std::uint32_t) { return done < 1000; }};
  EXPECT_EQ(file->createTag(charTag("B", 6), source, cancel), nullptr);
  EXPECT_EQ(file->createTag(charTag("A", 6), source, cancel), nullptr);
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(file->tagCount(), 1);
  EXPECT_EQ(file->tag(0)->keyCount(), 2000u);
}

TEST(CdxBuild, UniqueTagsHoldTheFirstRecordOfEachKey) {
  QTemporaryDir dir;
  auto file = CdxFile::create(dir.filePath("u.cdx"));
  CdxFunctionKeySource source(50, [](std::uint32_t r, QByteArray& key) {
    key = cdxCharacterKey(QByteArrayView(QByteArray::number(r % 10)), 2);
    return true;
  });
  CdxTag* tag = file->createTag(charTag("U", 2, true), source);
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->info().unique);
  const Entries entries = walkTag(*tag);
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[0], Entry(QByteArray("0 "), 10u));
  EXPECT_EQ(entries[1], Entry(QByteArray("1 "), 1u));
  EXPECT_FALSE(tag->insert("5 ", 77));
  EXPECT_TRUE(tag->insert("55", 77));
  EXPECT_TRUE(tag->remove("5 ", 5));
  EXPECT_TRUE(tag->insert("5 ", 15));
  CdxCursor c(*tag);
  ASSERT_TRUE(c.seek("5"));
  EXPECT_EQ(c.recno(), 15u);
}

// Long keys give a deep tree whose interior pages are written after many leaves: every entry
// is found in order by a walk, also after the file is opened again.
TEST(CdxBuild, DeepTreesOfLongKeysHoldEveryEntry) {
  QTemporaryDir dir;
  const QString path = dir.filePath("deep.cdx");
  constexpr int kLength = 100;
  constexpr std::uint32_t kCount = 12000;
  const auto keyOf = [](std::uint32_t r) {
    QByteArray key(kLength, ' ');
    std::uint32_t x = r * 2654435761u;
    for (int i = 0; i < kLength; ++i, x = x * 1103515245u + 12345u) key[i] = char('A' + (x >> 16) % 26);
    return key;
  };
  Entries want;
  {
    auto file = CdxFile::create(path);
    CdxFunctionKeySource source(kCount, [&](std::uint32_t r, QByteArray& key) {
      key = keyOf(r);
      return true;
    });
    CdxTag* tag = file->createTag(charTag("DEEP", kLength), source);
    ASSERT_NE(tag, nullptr);
    for (std::uint32_t r = 1; r <= kCount; ++r) want.emplace_back(keyOf(r), r);
    std::sort(want.begin(), want.end(), [](const Entry& a, const Entry& b) {
      const int c = cdxCompareKeys(CdxKeyType::Character, a.first.constData(), b.first.constData(), kLength);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    EXPECT_EQ(walkTag(*tag), want);
  }
  auto file = CdxFile::open(path, CdxFile::Access::ReadOnly, [](const CdxTagInfo&) { return CdxKeyType::Character; });
  file->verify();
  ASSERT_NE(file->tag(u"DEEP"), nullptr);
  EXPECT_EQ(walkTag(*file->tag(u"DEEP")), want);
}

TEST(CdxBuild, TagsCanBeReplacedDeletedAndEmptied) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.cdx");
  auto file = CdxFile::create(path);
  auto keys = [](int modulo) {
    return CdxFunctionKeySource(3000, [modulo](std::uint32_t r, QByteArray& key) {
      key = cdxCharacterKey(QByteArrayView(QByteArray::number(r % static_cast<std::uint32_t>(modulo))), 10);
      return true;
    });
  };
  auto a = keys(1000), b = keys(7), c = keys(13);
  const qint64 beforeFirst = QFileInfo(path).size();
  CdxTag* first = file->createTag(charTag("FIRST", 10), a);
  const qint64 beforeSecond = QFileInfo(path).size();
  file->createTag(charTag("SECOND", 10), b);
  const qint64 afterSecond = QFileInfo(path).size();
  file->createTag(charTag("THIRD", 10), c);
  // A replaced tag keeps its place and its object.
  auto d = keys(3);
  EXPECT_EQ(file->createTag(charTag("FIRST", 10), d), first);
  EXPECT_EQ(file->tag(0), first);
  EXPECT_EQ(walkTag(*first).front(), Entry(cdxCharacterKey(QByteArrayView("0"), 10), 3u));

  ASSERT_TRUE(file->deleteTag(u"second"));
  EXPECT_FALSE(file->deleteTag(u"second"));
  {
    // Every page the deleted tag had (its header, interior pages and leaves) is on the free list,
    // and so is every page of the first tag's tree before it was replaced (its header stays).
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto le32 = [&](qint64 at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    std::set<quint32> freed;
    for (quint32 p = le32(4); p != 0 && p != 0xFFFFFFFFu && freed.size() < 100000; p = le32(p)) {
      ASSERT_LT(qint64(p) + 512, bytes.size() + 1);
      freed.insert(p);
    }
    std::set<quint32> gone;
    for (qint64 p = beforeFirst + 1024; p < beforeSecond; p += 512) gone.insert(quint32(p));
    for (qint64 p = beforeSecond; p < afterSecond; p += 512) gone.insert(quint32(p));
    EXPECT_GT(gone.size(), 30u);
    EXPECT_EQ(freed, gone);
  }
  EXPECT_EQ(file->tagCount(), 2);
  EXPECT_EQ(file->tag(1)->name(), QStringLiteral("THIRD"));
  EXPECT_NO_THROW(file->verify());
  // The freed pages are used again before the file grows.
  const qint64 size = QFileInfo(path).size();
  for (std::uint32_t r = 3001; r <= 3400; ++r) file->tag(1)->insert(cdxCharacterKey(QByteArrayView("x"), 10), r);
  EXPECT_EQ(QFileInfo(path).size(), size);

  file->zap();
  EXPECT_EQ(file->tagCount(), 2);
  EXPECT_EQ(file->tag(0), first);
  EXPECT_EQ(first->keyCount(), 0u);
  EXPECT_LT(QFileInfo(path).size(), 5000);
  CdxCursor cursor(*first);
  EXPECT_FALSE(cursor.goTop());
  EXPECT_TRUE(cursor.atEnd());
  EXPECT_FALSE(cursor.seek("1", true));
  EXPECT_TRUE(first->insert(cdxCharacterKey(QByteArrayView("1"), 10), 1));
  EXPECT_NO_THROW(file->verify());
  file->close();
  auto reopened = CdxFile::open(path, CdxFile::Access::ReadOnly, {});
  EXPECT_EQ(reopened->tagCount(), 2);
  EXPECT_EQ(reopened->tag(0)->keyCount(), 1u);
  CdxTag* third = reopened->tag(1);
  EXPECT_EQ(genCodeOf([&] { third->insert("x", 1); }), gencode::kWrite);
}

TEST(CdxBuild, DefinitionsOutsideTheFormatAreRefused) {
  QTemporaryDir dir;
  auto file = CdxFile::create(dir.filePath("t.cdx"));
  CdxFunctionKeySource none(0, [](std::uint32_t, QByteArray&) { return false; });
  struct Case {
    const char* name;
    int length;
    QString key;
  };
  const Case cases[] = {
      {"ELEVENCHARS", 4, QStringLiteral("A")},
      {"", 4, QStringLiteral("A")},
      {"9LIVES", 4, QStringLiteral("A")},
      {"SP ACE", 4, QStringLiteral("A")},
      {"ZERO", 0, QStringLiteral("A")},
      {"LONG", 241, QStringLiteral("A")},
      {"NOKEY", 4, QString()},
      {"HUGE", 4, QString(600, u'X')},
  };
  for (const Case& c : cases) {
    CdxTagInfo info = charTag(c.name, c.length);
    info.keyExpression = c.key;
    EXPECT_EQ(genCodeOf([&] { file->createTag(info, none); }), gencode::kBadArgument) << c.name;
  }
  EXPECT_EQ(file->tagCount(), 0);
  CdxTag* tag = file->createTag(charTag("OK", 4), none);
  EXPECT_EQ(genCodeOf([&] { tag->insert("TOO LONG", 1); }), gencode::kBadArgument);
  CdxTagInfo number = charTag("NUM", 8);
  number.keyType = CdxKeyType::Numeric;
  CdxTag* num = file->createTag(number, none);
  CdxCursor cursor(*num);
  EXPECT_EQ(genCodeOf([&] { cursor.seek("12"); }), gencode::kBadArgument);
}

TEST(CdxShared, AnotherOpeningSeesEveryChange) {
  QTemporaryDir dir;
  const QString path = dir.filePath("s.cdx");
  auto writer = CdxFile::create(path);
  CdxFunctionKeySource source(100, [](std::uint32_t r, QByteArray& key) {
    key = cdxCharacterKey(QByteArrayView(QByteArray::number(1000 + r)), 8);
    return true;
  });
  CdxTag* tag = writer->createTag(charTag("NR", 8), source);
  auto reader = CdxFile::open(path, CdxFile::Access::ReadOnly, {});
  CdxTag* seen = reader->tag(u"NR");
  CdxCursor cursor(*seen);
  ASSERT_TRUE(cursor.seek("1050"));
  EXPECT_FALSE(reader->refresh());

  const std::uint32_t version = writer->version();
  tag->insert("1050a", 500);  // between the cursor's entry and the next one
  tag->remove(cdxCharacterKey(QByteArrayView("1051"), 8), 51);
  EXPECT_GT(writer->version(), version);
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(cursor.recno(), 500u);
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(cursor.recno(), 52u);
  EXPECT_EQ(seen->keyCount(), 100u);

  // A new tag and a deleted one reach the other opening too; its tag object stays usable
  // until the tag is gone.
  CdxFunctionKeySource none(0, [](std::uint32_t, QByteArray&) { return false; });
  writer->createTag(charTag("MORE", 4), none);
  EXPECT_EQ(reader->tagCount(), 2);
  ASSERT_TRUE(writer->deleteTag(u"NR"));
  EXPECT_EQ(reader->tagCount(), 1);
  EXPECT_FALSE(seen->isValid());
  EXPECT_EQ(genCodeOf([&] { cursor.next(); }), gencode::kCorruption);
  // An exclusive opening does not look at the file again.
  auto exclusive = CdxFile::open(path, CdxFile::Access::ReadOnly, {}, false);
  writer->createTag(charTag("LAST", 4), none);
  EXPECT_EQ(exclusive->tagCount(), 1);
  EXPECT_TRUE(exclusive->refresh());
  EXPECT_EQ(exclusive->tagCount(), 2);
}

// A leaf changed by inserts and removes is written by moving the bytes behind the edits: the
// page is byte for byte the one the full encoding gives; edits that need another entry width
// or more room than the page has are left to the full encoding.
TEST(CdxPage, EditsPatchTheLeafLikeTheFullEncoding) {
  namespace page = vz::db::cdxpage;
  std::mt19937 rng(11);
  for (const auto& [fill, length] : {std::pair<char, int>{' ', 12}, std::pair<char, int>{'\0', 8}}) {
    SCOPED_TRACE(length);
    page::Node leaf;
    leaf.attributes = page::kAttrLeaf;
    leaf.keyLength = length;
    char bytes[page::kPageSize];
    ASSERT_TRUE(page::encodeLeafIfFits(leaf, fill, bytes));
    page::keepPage(leaf, bytes);
    int patched = 0;
    int fallbacks = 0;
    for (int step = 0; step < 4000; ++step) {
      page::Node next = leaf;
      // One edit mostly; a key that moves is two (out, and in again elsewhere), and more.
      const int edits = std::array{1, 1, 2, 2, 3, 5}[rng() % 6];
      for (int e = 0; e < edits; ++e) {
        if (next.count == 0 || rng() % 3 != 0) {
          // Keys with long shared prefixes and fill at the end; record numbers that later need
          // a wider entry.
          QByteArray key(length, fill);
          const int used = int(rng() % std::uint32_t(length + 1));
          for (int i = 0; i < used; ++i) key[i] = "AAB\x01"[rng() % 4];
          const std::uint32_t recno = 1 + rng() % (step < 2000 ? 200u : 70000u);
          next.insert(int(rng() % std::uint32_t(next.count + 1)), key.constData(), recno);
        } else {
          next.remove(int(rng() % std::uint32_t(next.count)));
        }
      }
      char full[page::kPageSize];
      char patch[page::kPageSize];
      const bool fits = page::encodeLeafIfFits(next, fill, full);
      if (page::patchLeaf(next, fill, patch)) {
        ++patched;
        ASSERT_TRUE(fits) << step;
        ASSERT_EQ(QByteArray(patch, page::kPageSize), QByteArray(full, page::kPageSize)) << step;
      } else {
        ++fallbacks;
      }
      if (!fits) continue;
      // As the store keeps it after a write, or as read back from the file.
      if (step % 5 == 0) {
        leaf = page::decodeNode(full, 1024, length, fill);
      } else {
        page::keepPage(next, full);
        leaf = next;
      }
    }
    EXPECT_GT(patched, 2100);
    EXPECT_GT(fallbacks, 10);
  }
}

// A leaf page written in another program's own way (here a key's fill tail stored as key bytes)
// reads the same, but its first change is encoded in full: a patch would keep the foreign bytes.
TEST(CdxPage, AForeignLeafIsEncodedInFullAtItsFirstChange) {
  namespace page = vz::db::cdxpage;
  page::Node leaf;
  leaf.attributes = page::kAttrLeaf;
  leaf.keyLength = 4;
  leaf.insert(0, "AB  ", 1);
  char ours[page::kPageSize];
  ASSERT_TRUE(page::encodeLeafIfFits(leaf, ' ', ours));
  char foreign[page::kPageSize];
  std::memcpy(foreign, ours, sizeof foreign);
  const int recBits = foreign[20];
  const int countBits = foreign[21];
  const std::uint64_t entry = 1 | (std::uint64_t{1} << (recBits + countBits));  // no prefix, one fill byte
  for (int b = 0; b < foreign[23]; ++b) foreign[page::kLeafHeaderSize + b] = char((entry >> (8 * b)) & 0xFF);
  std::memcpy(foreign + page::kPageSize - 3, "AB ", 3);
  page::putLe16(foreign + 12, std::uint16_t(page::getLe16(ours + 12) - 1));

  char full[page::kPageSize];
  char patch[page::kPageSize];
  for (const char* bytes : {ours, foreign}) {
    page::Node read = page::decodeNode(bytes, 1024, 4, ' ');
    ASSERT_EQ(QByteArray(read.key(0), 4), "AB  ");
    read.insert(1, "AC  ", 2);
    ASSERT_TRUE(page::encodeLeafIfFits(read, ' ', full));
    if (bytes == foreign) {
      EXPECT_FALSE(page::patchLeaf(read, ' ', patch));
    } else {
      ASSERT_TRUE(page::patchLeaf(read, ' ', patch));
      EXPECT_EQ(QByteArray(patch, page::kPageSize), QByteArray(full, page::kPageSize));
    }
  }
}

// Decoding gives back every key and record number a leaf was encoded with, for short keys (put
// together eight bytes at a time) and long ones, entries of every width, and leaves filled to the
// last byte of the page.
TEST(CdxPage, LeafDecodesToTheKeysItWasEncodedWith) {
  namespace page = vz::db::cdxpage;
  std::mt19937 rng(5);
  for (const int length : {1, 3, 7, 8, 9, 16, 27, 240}) {
    for (const char fill : {' ', '\0'}) {
      for (const std::uint32_t maxRecno : {200u, 70000u, 0xFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << length << " " << int(fill) << " " << maxRecno);
        page::Node leaf;
        leaf.attributes = page::kAttrLeaf;
        leaf.keyLength = length;
        std::vector<QByteArray> keys;
        for (int i = 0; i < 400; ++i) {
          QByteArray key(length, fill);
          const int used = int(rng() % std::uint32_t(length + 1));
          // Long keys share all but their last bytes, so that many fit and the shared part
          // ends in any word.
          for (int b = 0; b < used; ++b) key[b] = b < length - 12 ? 'P' : "AAB\x01\xFF"[rng() % 5];
          keys.push_back(key);
        }
        std::sort(keys.begin(), keys.end());
        char bytes[page::kPageSize];
        for (const QByteArray& key : keys) {
          page::Node next = leaf;
          next.insert(next.count, key.constData(), 1 + rng() % maxRecno);
          if (!page::encodeLeafIfFits(next, fill, bytes)) break;
          leaf = next;
        }
        ASSERT_GT(leaf.count, 10);
        ASSERT_TRUE(page::encodeLeafIfFits(leaf, fill, bytes));
        const page::Node back = page::decodeNode(bytes, 1024, length, fill);
        ASSERT_EQ(back.count, leaf.count);
        EXPECT_EQ(back.keys, leaf.keys);
        EXPECT_EQ(back.recnos, leaf.recnos);
      }
    }
  }
}

// The page cache finds every page it holds, and counts its leaves, after any mix of adds, removals and drops of one
// kind, also where many pages share a slot and their runs wrap round the end of the table.
TEST(CdxPage, CacheKeepsEveryPageFindableThroughRemovals) {
  namespace page = vz::db::cdxpage;
  std::mt19937 rng(11);
  cdxstore::NodeCache cache;
  std::map<std::uint32_t, std::shared_ptr<const page::Node>> held;
  const auto check = [&](int step) {
    ASSERT_EQ(cache.size(), held.size()) << step;
    ASSERT_EQ(cache.leaves(),
              std::size_t(std::count_if(held.begin(), held.end(), [](const auto& e) { return e.second->isLeaf(); })))
        << step;
    for (std::uint32_t p = 0; p < 300; ++p) {
      const std::uint32_t offset = 1024 + p * page::kPageSize;
      const auto* found = cache.find(offset);
      const auto it = held.find(offset);
      ASSERT_EQ(found != nullptr, it != held.end()) << step << " " << offset;
      if (found) {
        ASSERT_EQ(found->get(), it->second.get()) << step << " " << offset;
      }
    }
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t offset = 1024 + std::uint32_t(rng() % 300) * page::kPageSize;
    const std::uint32_t op = rng() % 100;
    if (op < 55 && !held.count(offset)) {
      auto node = std::make_shared<page::Node>();
      node->offset = offset;
      node->attributes = rng() % 2 ? page::kAttrLeaf : 0;
      cache.add(node);
      held[offset] = node;
    } else if (op < 98) {
      cache.erase(offset);
      held.erase(offset);
    } else {
      const bool leaves = op == 98;
      cache.eraseKind(leaves);
      std::erase_if(held, [&](const auto& e) { return e.second->isLeaf() == leaves; });
    }
    if (step % 97 == 0) check(step);
    if (HasFatalFailure()) return;
  }
  check(-1);
  cache.clear();
  EXPECT_EQ(cache.find(1024), nullptr);
  EXPECT_EQ(cache.leaves(), 0u);
}
