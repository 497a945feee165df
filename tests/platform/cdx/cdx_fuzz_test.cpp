/*
 * Runs long random sequences of appends, field changes, bulk exclusions, seeks and cursor steps on
 * a fresh compound index, and checks every result against an in-memory model of each tag. Fuzz
 * owns the records, one ascending set per tag and the index file; update applies each record
 * change to both the index and the model, so they stay in step. A second, read-only opening of the
 * same file is checked as well. Periodic reopen, reindex and pack steps rebuild state, after which
 * check compares every tag's full walk with the model. Two fixed seeds make the runs repeatable.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>
#include <set>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

// A table in memory, its tags as the index must hold them, and the index file under test.
struct Record {
  QByteArray name;
  double amount = 0;
  Date date;
  int code = 0;
  bool flag = true;
};

// Orders model entries like the index: by cdxCompareKeys over the key bytes, then by record number
// for equal keys, which is ascending order whatever the tag's descending flag.
struct EntryLess {
  CdxKeyType type;
  bool operator()(const Entry& a, const Entry& b) const {
    // The length is taken from a alone; keys of one tag share a width, so it serves for both.
    const int c = cdxCompareKeys(type, a.first.constData(), b.first.constData(), static_cast<int>(a.first.size()));
    return c != 0 ? c < 0 : a.second < b.second;
  }
};
using TagModel = std::set<Entry, EntryLess>;

// Builds a tag definition whose key expression is just its name; the descending, unique and FOR
// settings are optional.
CdxTagInfo tagInfo(const char* name, CdxKeyType type, int length, bool descending = false, bool unique = false,
                   const char* forExpr = "") {
  CdxTagInfo info;
  info.name = QString::fromLatin1(name);
  info.keyExpression = info.name;
  info.forExpression = QString::fromLatin1(forExpr);
  info.keyType = type;
  info.keyLength = length;
  info.descending = descending;
  info.unique = unique;
  return info;
}

// The order here matches the tag numbers keyOf switches on and the indexes of the Fuzz model.
const std::vector<CdxTagInfo>& fuzzTags() {
  static const std::vector<CdxTagInfo> tags = {
      tagInfo("NAME", CdxKeyType::Character, 10),
      tagInfo("AMOUNT", CdxKeyType::Numeric, 8),
      tagInfo("DATUM", CdxKeyType::Date, 8, true),
      tagInfo("UNAME", CdxKeyType::Character, 3, false, true),
      tagInfo("POSITIV", CdxKeyType::Numeric, 8, false, false, "AMOUNT > 0"),
      // Long keys: three entries per interior page, so the tree grows and shrinks by many levels.
      tagInfo("LONG", CdxKeyType::Character, 120, false, false, "FLAG"),
  };
  return tags;
}

// Returns nullopt when a record lies outside a tag's FOR condition, so that tag has no entry for
// it; for example, amount -3.5 gives an AMOUNT key but none for POSITIV.
std::optional<QByteArray> keyOf(std::size_t tag, const Record& r) {
  switch (tag) {
    case 0:
      return cdxCharacterKey(QByteArrayView(r.name), 10);
    case 1:
      return cdxNumericKey(r.amount);
    case 2:
      return cdxDateKey(r.date);
    case 3:
      // UNAME keys are the first three characters after upperAnsi, so several names share a key,
      // and the unique tag keeps one record per key.
      return cdxCharacterKey(QByteArrayView(upperAnsi(r.name).left(3)), 3);
    case 4:
      if (r.amount > 0) return cdxNumericKey(r.amount);
      return std::nullopt;
    default:
      if (!r.flag) return std::nullopt;
      // The LONG key joins the name and the code, padded to 120 bytes.
      return cdxCharacterKey(QByteArrayView(r.name + " " + QByteArray::number(r.code)), 120);
  }
}

class Fuzz {
 public:
  // Every tag is created empty from a source with no records, and one empty set per tag is added
  // in the same order.
  explicit Fuzz(unsigned seed) : m_rng(seed) {
    m_path = m_dir.filePath("fuzz.cdx");
    m_file = CdxFile::create(m_path, resolver());
    for (const CdxTagInfo& info : fuzzTags()) {
      CdxFunctionKeySource none(0, [](std::uint32_t, QByteArray&) { return false; });
      m_file->createTag(info, none);
      m_model.emplace_back(EntryLess{info.keyType});
    }
    // A second opening of the same file stands for another workstation that reads.
    m_reader = CdxFile::open(m_path, CdxFile::Access::ReadOnly, resolver());
  }

  void run(int steps) {
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int op = pick(100);
      // Of 100 picks, 35 append, 25 change, 1 excludes a run, 24 seek and 15 step a cursor;
      // appends are forced until there are 20 records, so change always has records to pick from.
      if (op < 35 || m_records.size() < 20)
        append();
      else if (op < 60)
        change();
      else if (op < 61)
        excludeRun();
      else if (op < 85)
        seek();
      else
        stepCursor();
      // The intervals differ, so the periodic steps coincide only at common multiples, for example
      // check and reopen both at step 3600.
      if (step % 400 == 0) check();
      if (step % 900 == 0) reopen();
      if (step % 1300 == 0) reindex();
      if (step % 1700 == 0) pack();
      // Stops at the first fatal assertion, since later steps would compare against a model that
      // already disagrees.
      if (::testing::Test::HasFatalFailure()) return;
    }
    check();
  }

 private:
  // Maps a tag back to its key type by name, with Character for any name not in the list.
  CdxFile::TypeResolver resolver() const {
    return [](const CdxTagInfo& info) {
      for (const CdxTagInfo& t : fuzzTags())
        if (t.name == info.name) return t.keyType;
      return CdxKeyType::Character;
    };
  }

  // Returns a uniform value in [0, n-1]; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

  Record randomRecord() {
    // Adjacent literals are joined, so the array holds exactly 13 names, matching pick(13); they
    // include bytes above 0x7F and an empty string to test collation and blank keys.
    static const char* kNames[] = {"Apfel",
                                   "\xc4pfel",
                                   "M\xfcller",
                                   "Mueller",
                                   "Stra\xdf"
                                   "e",
                                   "Strasse",
                                   "Zander",
                                   "abc",
                                   "\xe4rger",
                                   "\xe9"
                                   "clair",
                                   "",
                                   "Oberle",
                                   "\xd6ko"};
    Record r;
    r.name = kNames[pick(13)];
    if (pick(3) == 0) r.name += QByteArray::number(pick(40));
    // The amount is zero one time in five; otherwise it is in hundredths from -7.00 to 12.99, so
    // records move in and out of POSITIV.
    r.amount = pick(5) == 0 ? 0.0 : (pick(2000) - 700) / 100.0;
    // One date in six is empty; the others fall in the years 2020 to 2025 with days up to 28, so
    // every generated date exists.
    r.date = pick(6) == 0 ? Date() : Date::fromYmd(2020 + pick(6), 1 + pick(12), 1 + pick(28));
    r.code = pick(600);
    // Seven records in eight carry the flag that admits them to LONG.
    r.flag = pick(8) != 0;
    return r;
  }

  // Applies a record's old and new keys to the index and the model.
  void update(std::uint32_t recno, const Record* before, const Record& after) {
    for (std::size_t t = 0; t < fuzzTags().size(); ++t) {
      // A null before means an append, where there is no old key.
      const std::optional<QByteArray> oldKey = before ? keyOf(t, *before) : std::nullopt;
      const std::optional<QByteArray> newKey = keyOf(t, after);
      // replace is called for every tag even when the old and new keys match; only the model
      // update is skipped in that case.
      m_file->tag(static_cast<int>(t))->replace(recno, oldKey, newKey);
      if (oldKey == newKey) continue;
      TagModel& m = m_model[t];
      // Erasing an entry the set does not hold does nothing.
      if (oldKey) m.erase(Entry(*oldKey, recno));
      if (newKey) modelInsert(t, *newKey, recno);
    }
  }

  void modelInsert(std::size_t t, const QByteArray& key, std::uint32_t recno) {
    TagModel& m = m_model[t];
    // For a unique tag, the search starts from record number 0, below any real record, so it finds
    // any existing entry with this key; the first record to claim a key keeps it.
    if (fuzzTags()[t].unique) {
      auto it = m.lower_bound(Entry(key, 0));
      if (it != m.end() && it->first == key) return;
    }
    m.insert(Entry(key, recno));
  }

  void append() {
    m_records.push_back(randomRecord());
    // Record numbers start at 1, so the new record's number is the vector size after the push.
    update(static_cast<std::uint32_t>(m_records.size()), nullptr, m_records.back());
  }

  void change() {
    // Picks a record number from 1 to the record count.
    const auto recno = static_cast<std::uint32_t>(1 + pick(static_cast<int>(m_records.size())));
    Record& r = m_records[recno - 1];
    const Record before = r;
    const Record fresh = randomRecord();
    // Only one field changes per call, so the keys of most tags stay equal.
    switch (pick(5)) {
      case 0:
        r.name = fresh.name;
        break;
      case 1:
        r.amount = fresh.amount;
        break;
      case 2:
        r.date = fresh.date;
        break;
      case 3:
        r.code = fresh.code;
        break;
      default:
        r.flag = !r.flag;
    }
    update(recno, &before, r);
  }

  // Takes a run of neighbouring keys out of the long-key tag, which empties whole pages.
  void excludeRun() {
    // Every flagged record whose code lies in [from, from+40) loses the flag, one update each.
    const int from = pick(600);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
      Record& r = m_records[i];
      if (r.code >= from && r.code < from + 40 && r.flag) {
        const Record before = r;
        r.flag = false;
        update(static_cast<std::uint32_t>(i + 1), &before, r);
      }
    }
  }

  Entries logical(std::size_t t) const {
    Entries e(m_model[t].begin(), m_model[t].end());
    // The model is ascending, so a descending tag walks it in reverse; DATUM, for example, lists
    // its latest date first.
    if (fuzzTags()[t].descending) std::reverse(e.begin(), e.end());
    return e;
  }

  void seek() {
    const std::size_t t = static_cast<std::size_t>(pick(static_cast<int>(fuzzTags().size())));
    const CdxTagInfo& info = fuzzTags()[t];
    QByteArray key;
    if (info.keyType == CdxKeyType::Character) {
      const Record r = randomRecord();
      // A character probe is a record's own key for the tag, or its padded name when it has none
      // there, cut to a random prefix of at least one byte.
      key = keyOf(t, r).value_or(cdxCharacterKey(QByteArrayView(r.name), info.keyLength));
      key.truncate(1 + pick(static_cast<int>(key.size())));
    } else {
      const Record r = randomRecord();
      // The date tag is probed with a random date, and the numeric tags with a random amount,
      // which POSITIV need not hold.
      key = info.keyType == CdxKeyType::Date ? cdxDateKey(r.date) : cdxNumericKey(r.amount);
    }
    const bool soft = pick(2) == 0;
    // Seeks go through either the writer or the read-only opening, and both must see the same
    // changes.
    CdxFile& file = pick(2) ? *m_file : *m_reader;
    CdxCursor cursor(*file.tag(static_cast<int>(t)));
    const bool found = cursor.seek(key, soft);
    const Entries entries = logical(t);
    bool want = false;
    // expectedSeek works out from the logical order where the cursor must land and whether the
    // seek counts as found.
    const Entry* at = expectedSeek(entries, info.keyType, info.descending, key, &want);
    ASSERT_EQ(found, want) << info.name.toStdString() << " " << key.toHex().toStdString();
    // Unless the probe is found or the seek is soft, and an entry exists to land on, the cursor
    // must end at the end.
    if (at && (want || soft)) {
      ASSERT_TRUE(cursor.isValid());
      ASSERT_EQ(Entry(cursor.key(), cursor.recno()), *at) << info.name.toStdString();
    } else {
      ASSERT_TRUE(cursor.atEnd());
    }
  }

  // A cursor held across changes (here and by the reader) moves on from where its entry was.
  void stepCursor() {
    // A new cursor on a random tag of either opening replaces the held one when there is none, or
    // one time in twenty, and starts at the top.
    if (!m_cursor || pick(20) == 0) {
      m_cursorTag = static_cast<std::size_t>(pick(static_cast<int>(fuzzTags().size())));
      CdxFile& file = pick(2) ? *m_file : *m_reader;
      m_cursor = std::make_unique<CdxCursor>(*file.tag(static_cast<int>(m_cursorTag)));
      m_cursor->goTop();
      return;
    }
    if (!m_cursor->isValid()) {
      m_cursor->goTop();
      return;
    }
    // The current entry is saved before moving, because the model answers relative to it even if a
    // change has removed it since.
    const Entry current(m_cursor->key(), m_cursor->recno());
    const bool forward = pick(3) != 0;
    const bool moved = forward ? m_cursor->next() : m_cursor->prev();
    // The expected neighbour in the tag's order, whether or not `current` is still there.
    const TagModel& m = m_model[m_cursorTag];
    // On a descending tag a forward step moves down the ascending model, so next on DATUM goes to
    // an earlier date.
    const bool physicalForward = forward != fuzzTags()[m_cursorTag].descending;
    std::optional<Entry> want;
    if (physicalForward) {
      // upper_bound gives the first entry strictly after current, and lower_bound's predecessor
      // gives the last one strictly before it; both work whether or not current is still in the
      // set.
      auto it = m.upper_bound(current);
      if (it != m.end()) want = *it;
    } else {
      auto it = m.lower_bound(current);
      if (it != m.begin()) want = *std::prev(it);
    }
    ASSERT_EQ(moved, want.has_value()) << fuzzTags()[m_cursorTag].name.toStdString();
    if (want) {
      ASSERT_EQ(Entry(m_cursor->key(), m_cursor->recno()), *want);
    }
  }

  void check() {
    // After verify, each tag's walk through both openings must equal the model in logical order.
    ASSERT_NO_THROW(m_file->verify());
    for (std::size_t t = 0; t < fuzzTags().size(); ++t) {
      const Entries want = logical(t);
      ASSERT_EQ(walkTag(*m_file->tag(static_cast<int>(t))), want) << fuzzTags()[t].name.toStdString();
      ASSERT_EQ(walkTag(*m_reader->tag(static_cast<int>(t))), want) << fuzzTags()[t].name.toStdString();
    }
  }

  void reopen() {
    m_cursor.reset();
    m_file->close();
    // The held cursor may belong to the file being closed, so it is dropped first; the last
    // argument of open is chosen at random.
    m_file = CdxFile::open(m_path, CdxFile::Access::ReadWrite, resolver(), pick(2) == 0);
    check();
  }

  // Rebuilds one tag from the records in record order by calling createTag again, then rebuilds
  // the model with the same unique rule as modelInsert.
  void rebuildTag(std::size_t t) {
    CdxFunctionKeySource source(static_cast<std::uint32_t>(m_records.size()),
                                [&](std::uint32_t recno, QByteArray& key) {
                                  // recno counts from 1, hence the minus one into the vector.
                                  auto k = keyOf(t, m_records[recno - 1]);
                                  if (k) key = *k;
                                  return k.has_value();
                                });
    m_file->createTag(fuzzTags()[t], source);
    m_model[t].clear();
    for (std::size_t i = 0; i < m_records.size(); ++i)
      if (auto k = keyOf(t, m_records[i])) modelInsert(t, *k, static_cast<std::uint32_t>(i + 1));
  }

  void reindex() { rebuildTag(static_cast<std::size_t>(pick(static_cast<int>(fuzzTags().size())))); }

  // Drops about a fifth of the records, renumbers the rest and builds every tag anew.
  void pack() {
    m_cursor.reset();
    std::vector<Record> kept;
    for (const Record& r : m_records)
      if (pick(5) != 0) kept.push_back(r);
    m_records = std::move(kept);
    // zap empties the index, so each tag must hold no keys before it is rebuilt from the
    // renumbered records.
    m_file->zap();
    for (std::size_t t = 0; t < fuzzTags().size(); ++t) {
      ASSERT_EQ(m_file->tag(static_cast<int>(t))->keyCount(), 0u);
      rebuildTag(t);
    }
    check();
  }

  // Every choice is drawn from this generator, so a seed fixes the whole run.
  std::mt19937 m_rng;
  QTemporaryDir m_dir;
  QString m_path;
  std::unique_ptr<CdxFile> m_file;
  std::unique_ptr<CdxFile> m_reader;
  std::vector<Record> m_records;
  // One ascending set per tag, in fuzzTags order.
  std::vector<TagModel> m_model;
  // Held across steps by stepCursor, and reset before reopen and pack.
  std::unique_ptr<CdxCursor> m_cursor;
  std::size_t m_cursorTag = 0;
};

}  // namespace

TEST(CdxFuzz, RandomChangesAndSeeksAgreeWithAModel) {
  // Each seed gets a fresh Fuzz with its own file; a fatal failure under the first seed ends the
  // test before the second.
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Fuzz fuzz(seed);
    fuzz.run(5000);
    if (HasFatalFailure()) return;
  }
}
