/*
 * Fuzz-tests a DbServer table with five tags against a model kept in memory. ServerFuzz makes
 * random appends, field changes, deletes and recalls, packs, reindexes and seeks on a table opened
 * exclusively, mirrors each in m_records (and in m_unique for the unique tag), and after every
 * step walks a tag and compares its record numbers with the model's order. The multi-process test
 * starts copies of this test program through CdxChildProcess.Helper: two writers change the shared
 * table under record locks while a seeker checks what its seeks find. The parent then verifies the
 * index file and compares each tag with keys computed from the table's bytes.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <random>
#include <set>

#include "cdxtestdata.h"
#include "platform/base/date.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

// The table: NAME C8, AMOUNT N8.2, DATUM C10; the tags below, built through the server.
struct Rec {
  // One record of the model; m_records[i] stands for record i + 1, and deleted mirrors the
  // deletion flag because deleted records stay in every order.
  QString name;
  double amount = 0;
  Date date;
  bool deleted = false;
};

struct Tag {
  const char* name;
  const char* key;
  const char* forCondition;
  bool descending;
  bool unique;
  CdxKeyType type;
};

// The position in this array is the tag number that serverKeyOf switches on, so a tag added here
// needs its own case there.
const Tag kTags[] = {
    {"UNAME", "UPPER(NAME)", "", false, false, CdxKeyType::Character},
    {"AMOUNT", "AMOUNT", "", false, false, CdxKeyType::Numeric},
    {"DATUM", "CTOD(DATUM)", "", true, false, CdxKeyType::Date},
    {"POS", "AMOUNT", "AMOUNT > 0", false, false, CdxKeyType::Numeric},
    {"FIRST", "SUBSTR(NAME,1,2)", "", false, true, CdxKeyType::Character},
};
constexpr std::size_t kTagCount = sizeof kTags / sizeof kTags[0];

// The key bytes the server should hold for a record in the given tag, built from the name padded
// to the field's 8 bytes. An empty result means the record has no entry: only POS gives one, for
// amounts of 0 or below. The default case is FIRST, the first two padded bytes, so "Öko" gives
// "Ök".
std::optional<QByteArray> serverKeyOf(std::size_t tag, const Rec& r) {
  const QByteArray name = cdxCharacterKey(QStringView(r.name), 8);
  switch (tag) {
    case 0:
      return upperAnsi(name);
    case 1:
      return cdxNumericKey(r.amount);
    case 2:
      return cdxDateKey(r.date);
    case 3:
      if (r.amount > 0) return cdxNumericKey(r.amount);
      return std::nullopt;
    default:
      return name.left(2);
  }
}

bool entryLess(CdxKeyType type, const Entry& a, const Entry& b) {
  // The key length is taken from a, which assumes both keys of a tag have the same length.
  const int c = cdxCompareKeys(type, a.first.constData(), b.first.constData(), static_cast<int>(a.first.size()));
  return c != 0 ? c < 0 : a.second < b.second;
}

// Entries in the tag's order.
Entries ordered(std::size_t tag, Entries entries) {
  const CdxKeyType type = kTags[tag].type;
  std::sort(entries.begin(), entries.end(), [type](const Entry& a, const Entry& b) { return entryLess(type, a, b); });
  // Reversing the whole list also reverses ties, so in a descending tag equal keys come by falling
  // record number.
  if (kTags[tag].descending) std::reverse(entries.begin(), entries.end());
  return entries;
}

QString createTable(const QString& path) {
  EXPECT_TRUE(DbServer::create(path, {{QStringLiteral("NAME"), QLatin1Char('C'), 8},
                                      {QStringLiteral("AMOUNT"), QLatin1Char('N'), 8, 2},
                                      {QStringLiteral("DATUM"), QLatin1Char('C'), 10}}));
  DbServer s(path, {ShareMode::Exclusive});
  for (std::size_t t = 0; t < kTagCount; ++t) {
    OrderCondition c;
    c.forCondition = QString::fromLatin1(kTags[t].forCondition);
    c.descending = kTags[t].descending;
    // The condition is set anew before each order, empty FOR included, so none is left over from
    // the tag before.
    EXPECT_TRUE(s.setOrderCondition(c));
    EXPECT_TRUE(s.createOrder(QString::fromLatin1(kTags[t].name), QString(), QString::fromLatin1(kTags[t].key),
                              kTags[t].unique));
  }
  return path;
}

class ServerFuzz {
 public:
  // Deleted records are shown, because expected() puts deleted records in the model's orders too.
  explicit ServerFuzz(unsigned seed) : m_rng(seed) {
    m_path = createTable(m_dir.filePath(QStringLiteral("fuzz.dbf")));
    m_server = std::make_unique<DbServer>(m_path, OpenOptions{ShareMode::Exclusive});
    m_server->setDeletedHidden(false);
  }

  void run(int steps) {
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      // About a quarter of the steps append (every step while fewer than 10 records exist), 30%
      // change a field, 12% delete or recall, 2% pack, 2% reindex and the rest seek.
      const int op = pick(100);
      if (op < 25 || m_records.size() < 10)
        append();
      else if (op < 55)
        change();
      else if (op < 67)
        deleteOrRecall();
      else if (op < 69)
        pack();
      else if (op < 71)
        reindex();
      else
        seek();
      checkTag(static_cast<std::size_t>(pick(kTagCount)));
      if (step % 50 == 0)
        for (std::size_t t = 0; t < kTagCount; ++t) checkTag(t);
      // Returns at the first failure, since the model and the table may no longer agree after it.
      if (::testing::Test::HasFailure()) return;
    }
  }

 private:
  // A uniform number from 0 to n - 1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

  Rec randomRec() {
    static const char* const kNames[] = {"Apfel", "Äpfel",  "Müller", "Mueller", "Straße", "Strasse", "Zander", "abc",
                                         "ärger", "éclair", "",       "Oberle",  "Öko",    "üben",    "Ñandú"};
    Rec r;
    r.name = QString::fromUtf8(kNames[pick(15)]);
    if (pick(3) == 0) r.name += QString::number(pick(30));
    // Zero in about one case of five, else pick(4000) - 1500 gives -1500 to 2499, that is -15.00
    // to 24.99.
    r.amount = pick(5) == 0 ? 0.0 : (pick(4000) - 1500) / 100.0;
    r.date = pick(6) == 0 ? Date() : Date::fromYmd(2020 + pick(6), 1 + pick(12), 1 + pick(28));
    return r;
  }

  void write(const Rec& r) {
    ASSERT_TRUE(m_server->fieldPut(u"NAME", r.name));
    ASSERT_TRUE(m_server->fieldPut(u"AMOUNT", r.amount));
    // A blank date is written as the empty date picture, not as an empty string.
    ASSERT_TRUE(m_server->fieldPut(u"DATUM", r.date.isEmpty() ? QStringLiteral("  .  .    ") : dtoc(r.date)));
  }

  // The unique tag keeps what it was given first: its model follows every change.
  void uniqueChange(std::uint32_t recno, const std::optional<QByteArray>& before, const QByteArray& after) {
    if (before && *before == after) return;
    if (before) m_unique.erase(Entry(*before, recno));
    for (const Entry& e : m_unique)
      if (e.first == after) return;
    m_unique.insert(Entry(after, recno));
  }

  // After a pack or reindex the tag holds, for each key, the lowest record number with it;
  // map::emplace keeps the first one inserted.
  void rebuildUnique() {
    m_unique.clear();
    std::map<QByteArray, std::uint32_t> first;
    for (std::size_t i = 0; i < m_records.size(); ++i)
      first.emplace(*serverKeyOf(4, m_records[i]), std::uint32_t(i + 1));
    for (const auto& [key, recno] : first) m_unique.insert(Entry(key, recno));
  }

  void append() {
    const Rec r = randomRec();
    ASSERT_TRUE(m_server->append());
    m_records.push_back(Rec{});
    const auto recno = static_cast<std::uint32_t>(m_records.size());
    // The appended record is blank at first, so its blank key is modelled before the fields are
    // written.
    uniqueChange(recno, std::nullopt, *serverKeyOf(4, Rec{}));
    // Field by field, as the windows write: each write moves the entries once more.
    write(r);
    // The second step moves the entry from the blank key to the written one, or drops it if
    // another record already holds that key.
    uniqueChange(recno, *serverKeyOf(4, Rec{}), *serverKeyOf(4, r));
    m_records.back() = r;
  }

  void change() {
    const auto recno = static_cast<std::uint32_t>(1 + pick(static_cast<int>(m_records.size())));
    ASSERT_TRUE(m_server->goTo(recno));
    Rec& r = m_records[recno - 1];
    const Rec fresh = randomRec();
    const std::optional<QByteArray> before = serverKeyOf(4, r);
    switch (pick(3)) {
      case 0:
        ASSERT_TRUE(m_server->fieldPut(u"NAME", fresh.name));
        r.name = fresh.name;
        break;
      case 1:
        ASSERT_TRUE(m_server->fieldPut(u"AMOUNT", fresh.amount));
        r.amount = fresh.amount;
        break;
      default:
        ASSERT_TRUE(
            m_server->fieldPut(u"DATUM", fresh.date.isEmpty() ? QStringLiteral("  .  .    ") : dtoc(fresh.date)));
        r.date = fresh.date;
    }
    // Called for every field changed; when the key stays the same, uniqueChange returns at once.
    uniqueChange(recno, before, *serverKeyOf(4, r));
  }

  void deleteOrRecall() {
    const auto recno = static_cast<std::uint32_t>(1 + pick(static_cast<int>(m_records.size())));
    ASSERT_TRUE(m_server->goTo(recno));
    Rec& r = m_records[recno - 1];
    ASSERT_TRUE(r.deleted ? m_server->recall() : m_server->deleteRecord());
    r.deleted = !r.deleted;
  }

  // Packing renumbers the records that remain, so the model is filtered the same way and the
  // unique tag rebuilt with the new numbers.
  void pack() {
    ASSERT_TRUE(m_server->pack());
    std::vector<Rec> kept;
    for (const Rec& r : m_records)
      if (!r.deleted) kept.push_back(r);
    m_records = kept;
    rebuildUnique();
  }

  void reindex() {
    ASSERT_TRUE(m_server->reindex());
    rebuildUnique();
  }

  Entries expected(std::size_t tag) const {
    // The unique tag follows m_unique rather than the records, because its content depends on the
    // order of the changes.
    if (kTags[tag].unique) return ordered(tag, Entries(m_unique.begin(), m_unique.end()));
    Entries entries;
    for (std::size_t i = 0; i < m_records.size(); ++i)
      if (auto k = serverKeyOf(tag, m_records[i])) entries.emplace_back(*k, std::uint32_t(i + 1));
    return ordered(tag, entries);
  }

  void seek() {
    const auto tag = static_cast<std::size_t>(pick(kTagCount));
    ASSERT_TRUE(m_server->setOrder(QString::fromLatin1(kTags[tag].name)));
    const Entries entries = expected(tag);
    // Three times in four the probe is an existing record, so most seeks can find a match.
    const Rec probe =
        m_records.empty() || pick(4) == 0 ? randomRec() : m_records[std::size_t(pick(int(m_records.size())))];
    // Only POS can give no key; the fallback 12.5 then serves as the probe.
    QByteArray key = serverKeyOf(tag, probe).value_or(cdxNumericKey(12.5));
    Value value;
    switch (kTags[tag].type) {
      case CdxKeyType::Character:
        // Character keys are cut to 1 to 3 bytes to seek by a prefix.
        key = key.left(1 + pick(3));
        value = decode(CodePage::Ansi, key);
        break;
      case CdxKeyType::Numeric:
        value = cdxNumericValue(key);
        break;
      case CdxKeyType::Date:
        value = cdxDateValue(key);
        break;
    }
    const bool soft = pick(2) == 0;
    bool found = false;
    const Entry* want = expectedSeek(entries, kTags[tag].type, kTags[tag].descending, key, &found);
    EXPECT_EQ(m_server->seek(value, soft), found) << kTags[tag].name << " " << key.toHex().toStdString();
    // A soft seek that misses still lands on the entry expectedSeek names, if there is one.
    if (found || (soft && want)) {
      ASSERT_FALSE(m_server->eof()) << kTags[tag].name;
      EXPECT_EQ(m_server->recNo(), want->second) << kTags[tag].name << " " << key.toHex().toStdString();
    } else {
      EXPECT_TRUE(m_server->eof()) << kTags[tag].name;
    }
  }

  void checkTag(std::size_t tag) {
    ASSERT_TRUE(m_server->setOrder(QString::fromLatin1(kTags[tag].name)));
    QList<quint32> seen;
    for (m_server->goTop(); !m_server->eof(); m_server->skip()) seen << m_server->recNo();
    QList<quint32> want;
    for (const Entry& e : expected(tag)) want << e.second;
    ASSERT_EQ(seen, want) << kTags[tag].name;
  }

  // Members are destroyed in reverse order, so m_server closes the table before m_dir removes the
  // directory.
  QTemporaryDir m_dir;
  QString m_path;
  std::mt19937 m_rng;
  std::unique_ptr<DbServer> m_server;
  std::vector<Rec> m_records;
  // The (key, record number) entries the unique tag FIRST should hold.
  std::set<Entry> m_unique;
};

// ---- several processes ----

constexpr int kWriterSteps = 1500;

// Runs this test program again, filtered to CdxChildProcess.Helper, with the job, table path and
// writer number in its environment.
std::unique_ptr<QProcess> startChild(const QString& mode, const QString& path, int id) {
  return startChildTest(QStringLiteral("CdxChildProcess.Helper"), {{QStringLiteral("VZ_CDX_CHILD"), mode},
                                                                   {QStringLiteral("VZ_CDX_PATH"), path},
                                                                   {QStringLiteral("VZ_CDX_ID"), QString::number(id)}});
}

// A writer appends and changes records, one at a time under its record lock.
void writer(const QString& path, int id) {
  // Each writer gets its own seed, so the two make different changes.
  std::mt19937 rng(static_cast<unsigned>(id) * 7919u);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  DbServer s(path);
  ASSERT_TRUE(s.used());
  for (int step = 0; step < kWriterSteps; ++step) {
    const quint32 count = s.recCount();
    if (count < 20 || pick(3) == 0) {
      ASSERT_TRUE(s.append()) << s.status()->description.toStdString();
      ASSERT_TRUE(s.fieldPut(u"NAME", QStringLiteral("W%1N%2").arg(id).arg(pick(100))));
      ASSERT_TRUE(s.fieldPut(u"AMOUNT", (pick(2000) - 900) / 10.0));
      ASSERT_TRUE(s.fieldPut(u"DATUM", dtoc(Date::fromYmd(2024, 1 + pick(12), 1 + pick(28)))));
      // Releases the lock the append left on the new record.
      s.unlock();
      continue;
    }
    s.goTo(quint32(1 + pick(int(count))));
    // The step is skipped when the record is locked elsewhere.
    if (!s.rLock()) continue;  // the other writer has it
    switch (pick(4)) {
      case 0:
        ASSERT_TRUE(s.fieldPut(u"NAME", QStringLiteral("W%1C%2").arg(id).arg(pick(100))));
        break;
      case 1:
        ASSERT_TRUE(s.fieldPut(u"AMOUNT", (pick(2000) - 900) / 10.0));
        break;
      case 2:
        ASSERT_TRUE(s.deleted() ? s.recall() : s.deleteRecord());
        break;
      default:
        ASSERT_TRUE(s.fieldPut(u"DATUM", QStringLiteral("  .  .    ")));
    }
    s.unlock();
  }
}

// A seeker looks names up while the writers work: what a seek finds carries the key it asked
// for, and a soft seek never lands before it.
void seeker(const QString& path, const QString& stop) {
  std::mt19937 rng(4711);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  DbServer s(path);
  ASSERT_TRUE(s.used());
  s.setDeletedHidden(false);
  ASSERT_TRUE(s.setOrder(QStringLiteral("UNAME")));
  QElapsedTimer t;
  t.start();
  int seeks = 0;
  while (!QFile::exists(stop) && t.elapsed() < 600000) {
    // Prefixes such as "W1N3" or "W2C7" match names the writers write; upper case matches the
    // UPPER(NAME) key of UNAME.
    const QString prefix = QStringLiteral("W%1%2%3").arg(1 + pick(2)).arg(pick(2) ? u'N' : u'C').arg(pick(10));
    const bool soft = pick(2) == 0;
    const bool found = s.seek(prefix, soft);
    ++seeks;
    if (found) {
      ASSERT_TRUE(s.fieldGet(u"NAME").toString().toUpper().startsWith(prefix)) << prefix.toStdString();
    } else if (!s.eof()) {
      ASSERT_TRUE(soft);
      // A soft seek that misses may land only on a name sorting after the prefix.
      ASSERT_GT(s.fieldGet(u"NAME").toString().toUpper(), prefix);
    }
    // Concurrent changes must never make an order look damaged to a reader.
    ASSERT_FALSE(s.status() && s.status()->genCode == gencode::kCorruption);
    if (seeks % 50 == 0) {
      // A walk while the writers change the order under it ends, without an error. It meets each
      // entry once, plus once more for every entry a writer appends or moves ahead of it meanwhile:
      // how many that are depends on how fast the writers run, so the bound counts all their steps.
      const quint32 limit = s.recCount() + 4 * kWriterSteps + 100;
      // Stops a walk that would loop, so that the assertion after it fails instead of the test
      // hanging.
      quint32 steps = 0;
      for (s.goTop(); !s.eof() && steps < limit; s.skip()) ++steps;
      ASSERT_LT(steps, limit);
      ASSERT_TRUE(s.eof());
    }
  }
  // More than ten seeks must have run before the stop file, which shows the seeker ran alongside
  // the writers.
  ASSERT_GT(seeks, 10);
}

}  // namespace

TEST(DbServerFuzz, RandomChangesAgainstAModel) {
  // Three seeds of 1000 steps each; the test stops at the first seed that fails.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ServerFuzz fuzz(seed);
    fuzz.run(1000);
    if (HasFailure()) return;
  }
}

TEST(DbServerFuzz, TwoWritingProcessesAndASeekingOne) {
  QTemporaryDir dir;
  const QString path = createTable(dir.filePath(QStringLiteral("multi.dbf")));
  const QString stop = path + QStringLiteral(".stop");
  // The seeker starts first and runs until the stop file exists, which is written only after both
  // writers have finished.
  auto seek = startChild(QStringLiteral("seek"), path, 0);
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int id = 1; id <= 2; ++id) writers.push_back(startChild(QStringLiteral("write"), path, id));
  for (auto& w : writers) {
    ASSERT_TRUE(w->waitForFinished(600000));
    EXPECT_EQ(w->exitCode(), 0) << w->readAll().toStdString();
  }
  writeFile(stop, "stop");
  ASSERT_TRUE(seek->waitForFinished(600000));
  EXPECT_EQ(seek->exitCode(), 0) << seek->readAll().toStdString();

  // Every tag holds exactly the keys of the records; the unique one each key once.
  const DbfReader table(path);
  std::vector<TagDef> defs;
  for (std::size_t t = 0; t < kTagCount; ++t) {
    CdxTagInfo info;
    info.name = QString::fromLatin1(kTags[t].name);
    info.keyType = kTags[t].type;
    info.descending = kTags[t].descending;
    // Each key is rebuilt from the raw field bytes through serverKeyOf, so the tags are compared
    // with the same keys the model uses.
    defs.push_back(TagDef{info, [t](const DbfReader& r, int recno) -> std::optional<QByteArray> {
                            Rec rec;
                            rec.name = decode(CodePage::Ansi, r.field(recno, "NAME"));
                            rec.amount = r.field(recno, "AMOUNT").trimmed().toDouble();
                            rec.date = ctod(QString::fromLatin1(r.field(recno, "DATUM")));
                            return serverKeyOf(t, rec);
                          }});
  }
  auto file =
      CdxFile::open(path.left(path.size() - 4) + QStringLiteral(".cdx"), CdxFile::Access::ReadOnly, resolverFor(defs));
  EXPECT_NO_THROW(file->verify());
  EXPECT_GT(table.recordCount(), 100);
  for (std::size_t t = 0; t < kTagCount; ++t) {
    const Entries walked = walkTag(*file->tag(defs[t].info.name));
    // In the unique tag which record keeps a key depends on how the writers interleaved, so only
    // single keys and each entry's match with its record's key are checked.
    if (!kTags[t].unique) {
      EXPECT_EQ(walked, expectedEntries(table, defs[t])) << kTags[t].name;
      continue;
    }
    std::set<QByteArray> keys;
    for (const Entry& e : walked) {
      EXPECT_TRUE(keys.insert(e.first).second) << "key twice: " << e.first.toStdString();
      EXPECT_EQ(*defs[t].key(table, static_cast<int>(e.second)), e.first);
    }
  }
}

// The jobs of the child processes; skipped when the program runs as the test itself.
TEST(CdxChildProcess, Helper) {
  // Without the job variable the helper skips, so a plain run of the whole suite does nothing
  // here.
  const QByteArray mode = qgetenv("VZ_CDX_CHILD");
  if (mode.isEmpty()) GTEST_SKIP() << "runs only as a child of the multi-process order test";
  const QString path = QString::fromLocal8Bit(qgetenv("VZ_CDX_PATH"));
  if (mode == "write") writer(path, qEnvironmentVariableIntValue("VZ_CDX_ID"));
  if (mode == "seek") seeker(path, path + QStringLiteral(".stop"));
}
