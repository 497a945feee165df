/*
 * Tests how DbServer builds CDX orders and how it treats index files it cannot use. A generated
 * bookings table is indexed through createOrder under changing order conditions. The written file
 * is then checked against keys computed independently from the table bytes and, when installed,
 * against the Perl XBase::Index reader. The other tests place truncated, mis-signed, looping or
 * mismatched index files beside a table. They check that the server reports the damage, leaves the
 * index closed, keeps working in record order and replaces the file on the next createOrder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cdxtestdata.h"
#include "platform/base/date.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "platform/db/cdxpage.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;
namespace page = vz::db::cdxpage;

namespace {

// A bookings table of n records with varied keys.
QString bookings(const QTemporaryDir& dir, int n, const QString& name = QStringLiteral("BUCH.DBF")) {
  const QString path = dir.filePath(name);
  EXPECT_TRUE(DbServer::create(path, {{QStringLiteral("KONTO"), QLatin1Char('C'), 27},
                                      {QStringLiteral("EMPF"), QLatin1Char('C'), 16},
                                      {QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2},
                                      {QStringLiteral("B_DATUM"), QLatin1Char('C'), 10}}));
  // Payees mix lower case, umlauts and other accented letters so UPPER meets bytes outside a-z; i
  // % 8 picks one and i % 5 is appended.
  static const char* const kPayees[] = {"Müller", "Äpfel GmbH", "éclair", "Weiß", "Zander", "apfel", "Öko", "Ñandú"};
  DbServer s(path, {ShareMode::Exclusive});
  for (int i = 1; i <= n; ++i) {
    EXPECT_TRUE(s.append());
    // 37 and 50 share no factor, so (i * 37) % 50 takes all 50 values for i from 1 to 50, and
    // SUBSTR(KONTO,1,4) takes the 50 values 1000 to 1049.
    EXPECT_TRUE(s.fieldPut(1, QStringLiteral("%1.%2          Lehrmittel").arg(1000 + (i * 37) % 50).arg(i % 10)));
    EXPECT_TRUE(s.fieldPut(2, QString::fromUtf8(kPayees[i % 8]) + QString::number(i % 5)));
    // Amounts range from -250 to 250 in quarter steps; for i = 1, 7919 % 2001 is 1916, giving
    // (1916 - 1000) / 4 = 229.
    EXPECT_TRUE(s.fieldPut(3, ((i * 7919) % 2001 - 1000) / 4.0));
    // Every ninth record gets a blank date.
    EXPECT_TRUE(
        s.fieldPut(4, i % 9 ? dtoc(Date::fromYmd(2025, 1 + i % 12, 1 + i % 28)) : QStringLiteral("  .  .    ")));
    // Every eleventh record is deleted; it stays in the file, and expectedEntries still expects it
    // in each tag.
    if (i % 11 == 0) {
      EXPECT_TRUE(s.deleteRecord());
    }
  }
  return path;
}

// The tags that CreatesOrders builds, with their keys computed from the table's bytes.
std::vector<TagDef> bookingTags() {
  const auto amount = [](const DbfReader& t, int r) { return t.field(r, "BETRAG").trimmed().toDouble(); };
  return {
      tagDef("EMPF", "UPPER(EMPF)", CdxKeyType::Character, 16,
             [](const DbfReader& t, int r) -> std::optional<QByteArray> { return upperAnsi(t.field(r, "EMPF")); }),
      tagDef(
          "POSITIV", "BETRAG", CdxKeyType::Numeric, 8,
          [amount](const DbfReader& t, int r) -> std::optional<QByteArray> {
            // Mirrors the FOR condition: amounts of zero or below have no key.
            if (amount(t, r) > 0) return cdxNumericKey(amount(t, r));
            return std::nullopt;
          },
          false, "BETRAG > 0"),
      tagDef(
          "DATUM", "CTOD(B_DATUM)", CdxKeyType::Date, 8,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> {
            return cdxDateKey(ctod(QString::fromLatin1(t.field(r, "B_DATUM"))));
          },
          true),
      tagDef("HHST", "SUBSTR(KONTO,1,4)+EMPF", CdxKeyType::Character, 20,
             [](const DbfReader& t, int r) -> std::optional<QByteArray> {
               // Raw concatenation of 4 and 16 bytes, the 20-byte key checked at KeySize.
               return t.field(r, "KONTO").left(4) + t.field(r, "EMPF");
             }),
  };
}

}  // namespace

TEST(DbServerCreateOrder, BuildsOrdersWithConditionProgressDescendingAndUnique) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 450);
  ErrorCounter errors;
  DbServer s(path);
  ASSERT_EQ(s.orderCount(), 0);

  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  OrderCondition counting;
  // Records each progress call; returning true lets the build go on.
  counting.eval = [&](std::uint32_t done, std::uint32_t total) {
    calls.emplace_back(done, total);
    return true;
  };
  counting.step = 100;
  ASSERT_TRUE(s.setOrderCondition(counting));
  ASSERT_TRUE(s.createOrder(QStringLiteral("empf"), QString(), QStringLiteral("UPPER(EMPF)")));
  // With step 100 and 450 records the callback runs at 100, 200, 300 and 400, not for the final
  // 50.
  EXPECT_EQ(calls,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{100, 450}, {200, 450}, {300, 450}, {400, 450}}));
  // The new order controls, the server stands at its top; the file got the table's base name
  // in the case of the table's extension, and the header tells other tools about it.
  EXPECT_EQ(s.indexOrd(), 1);
  EXPECT_EQ(s.orderInfo(OrderInfoKind::Name), Value(QStringLiteral("EMPF")));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("BUCH.CDX"))));
  EXPECT_EQ(readFile(path)[28], '\x01');
  s.goTop();
  // Any of the spellings may come first, so the test leaves open how the collation orders them.
  EXPECT_TRUE(s.fieldGet(u"EMPF").toString().startsWith(QStringLiteral("apfel")) ||
              s.fieldGet(u"EMPF").toString().startsWith(QStringLiteral("Äpfel")) ||
              s.fieldGet(u"EMPF").toString().startsWith(QStringLiteral("Apfel")));

  // The condition stays in force until the next one: the callback runs for the next order too.
  OrderCondition positive = counting;
  positive.forCondition = QStringLiteral("BETRAG > 0");
  ASSERT_TRUE(s.setOrderCondition(positive));
  calls.clear();
  ASSERT_TRUE(s.createOrder(QStringLiteral("POSITIV"), QStringLiteral("buch"), QStringLiteral("BETRAG")));
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(s.orderFor(), QStringLiteral("BETRAG > 0"));
  EXPECT_TRUE(s.orderInfo(OrderInfoKind::IsCond).toLogic());

  OrderCondition descending;
  descending.descending = true;
  ASSERT_TRUE(s.setOrderCondition(descending));
  ASSERT_TRUE(s.createOrder(QStringLiteral("DATUM"), QString(), QStringLiteral("CTOD(B_DATUM)")));
  EXPECT_TRUE(s.orderDescend());
  // An empty condition drops the descending flag and the callback before the next order.
  ASSERT_TRUE(s.setOrderCondition({}));
  ASSERT_TRUE(s.createOrder(QStringLiteral("HHST"), QString(), QStringLiteral("SUBSTR(KONTO,1,4)+EMPF")));
  EXPECT_EQ(s.orderInfo(OrderInfoKind::KeySize), Value(20));
  // A unique order in a second bag keeps one entry per four-byte account prefix.
  ASSERT_TRUE(
      s.createOrder(QStringLiteral("EINMAL"), QStringLiteral("anders"), QStringLiteral("SUBSTR(KONTO,1,4)"), true));
  EXPECT_TRUE(s.orderIsUnique());
  EXPECT_EQ(s.orderBagName(), QStringLiteral("anders"));
  EXPECT_EQ(s.orderCount(), 5);
  EXPECT_EQ(s.orderInfo(OrderInfoKind::KeyCount).toNumber(), 50.0);  // 50 budget positions
  EXPECT_EQ(errors.calls, 0);

  // A cancelled build leaves the file as it was and raises nothing.
  const QByteArray before = readFile(dir.filePath(QStringLiteral("BUCH.CDX")));
  OrderCondition cancel;
  cancel.step = 100;
  // Answers false at the 200 mark, so the build stops partway.
  cancel.eval = [](std::uint32_t done, std::uint32_t) { return done < 200; };
  ASSERT_TRUE(s.setOrderCondition(cancel));
  // Cancelling only gives false; errors.calls staying 0 shows nothing went through the handler.
  EXPECT_FALSE(s.createOrder(QStringLiteral("EMPF"), QString(), QStringLiteral("EMPF")));
  EXPECT_EQ(readFile(dir.filePath(QStringLiteral("BUCH.CDX"))), before);
  EXPECT_EQ(errors.calls, 0);
  // Bad expressions are raised.
  ASSERT_TRUE(s.setOrderCondition({}));
  EXPECT_FALSE(s.createOrder(QStringLiteral("X"), QString(), QStringLiteral("NICHTDA")));
  EXPECT_EQ(s.status()->genCode, gencode::kNoField);
  EXPECT_FALSE(s.createOrder(QStringLiteral("X"), QString(), QStringLiteral("EMPF +")));
  EXPECT_EQ(s.status()->genCode, dbcode::kSyntax);
  // A bad FOR expression is refused when the condition is set; with the two key errors above that
  // makes three handler calls.
  EXPECT_FALSE(s.setOrderCondition({QStringLiteral("BETRAG >"), {}, 0, false}));
  EXPECT_EQ(errors.calls, 3);

  // Changes keep all open files right, also the second one.
  s.goTop();
  // Appends run with an order in force, so both open bags have to take the new keys.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(s.append());
    // Four new prefixes, 90 to 93, join the 50 existing ones, giving the 54 keys of the unique
    // order checked below.
    EXPECT_TRUE(s.fieldPut(u"KONTO", QStringLiteral("9%1            Neu").arg(i % 4)));
    EXPECT_TRUE(s.fieldPut(u"EMPF", QStringLiteral("Neu %1").arg(i)));
    // Amounts run from -20.5 to 18.5: only i = 21 to 39 are positive and enter POSITIV.
    EXPECT_TRUE(s.fieldPut(u"BETRAG", i - 20.5));
  }
  // Closing writes the files out before they are read back independently.
  s.close();
  const DbfReader reader(path);
  // The resolver gives each tag its key type from the definitions; a tag it does not know is read
  // as Character.
  auto file =
      CdxFile::open(dir.filePath(QStringLiteral("BUCH.CDX")), CdxFile::Access::ReadOnly, resolverFor(bookingTags()));
  EXPECT_NO_THROW(file->verify());
  // Each tag's walk must equal the entries derived from the table bytes, deleted records included.
  for (const TagDef& d : bookingTags())
    EXPECT_EQ(walkTag(*file->tag(d.info.name)), expectedEntries(reader, d)) << d.info.name.toStdString();
  // Only the unique tag's key count is checked in the second bag.
  auto other = CdxFile::open(dir.filePath(QStringLiteral("anders.cdx")), CdxFile::Access::ReadOnly, {});
  EXPECT_EQ(other->tag(u"EINMAL")->keyCount(), 54u);

  // Perl's XBase::Index reads every tag with our keys and record numbers.
  if (!havePerlModule(QStringLiteral("XBase::Index"))) GTEST_SKIP() << "perl with XBase::Index is not installed";
  for (const TagDef& d : bookingTags()) {
    const PerlListing listing = perlList(dir.filePath(QStringLiteral("BUCH.CDX")), d.info.name, d.info.keyType);
    // EINMAL lives in anders.cdx, so BUCH.CDX lists only the four other tags.
    EXPECT_EQ(listing.tags, "DATUM,EMPF,HHST,POSITIV");
    EXPECT_EQ(comparePerl(listing, *file->tag(d.info.name)), "") << d.info.name.toStdString();
  }
}

TEST(DbServerCreateOrder, DamagedIndexFilesAreLeftClosedAndBuiltAnew) {
  const QByteArray original = readFile(fixture("xbase/etat2.cdx"));
  struct Case {
    const char* what;
    QByteArray data;
  };
  QByteArray badSignature = original;
  // One header byte is zeroed so the file fails the signature check.
  badSignature[15] = 0;
  // A half file, a bad header byte and a table file in place of an index must each be recognised
  // as corruption.
  const Case cases[] = {{"truncated", original.left(original.size() / 2)},
                        {"wrong signature", badSignature},
                        {"a table file", readFile(fixture("xbase/etat2.dbf"))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = copyFixture(QStringLiteral("xbase/etat2.dbf"), dir);
    writeFile(dir.filePath(QStringLiteral("ETAT2.CDX")), c.data);
    ErrorCounter errors;
    // Opening the table also opens the index of the same base name; the table stays usable while
    // the index is refused.
    DbServer s(path);
    ASSERT_TRUE(s.used());
    ASSERT_TRUE(s.indexStatus().has_value());
    EXPECT_EQ(s.indexStatus()->genCode, gencode::kCorruption);
    EXPECT_EQ(s.orderCount(), 0);
    // What the structure check asks: the order cannot be selected, so it builds the file anew.
    EXPECT_FALSE(s.setIndex(QStringLiteral("ETAT2")));
    EXPECT_EQ(s.status()->genCode, gencode::kCorruption);
    EXPECT_FALSE(s.setOrder(QStringLiteral("DATUM")));
    // Damage found on open is reported through indexStatus and status, not through the error
    // handler.
    EXPECT_EQ(errors.calls, 0);
    s.goTop();
    EXPECT_EQ(s.recNo(), 1u);
    // Changes go on without the index.
    ASSERT_TRUE(s.goTo(1));
    ASSERT_TRUE(s.fieldPut(u"EMPF", QStringLiteral("Neu")));
    // Building an order replaces the damaged file, and indexStatus is cleared.
    ASSERT_TRUE(s.createOrder(QStringLiteral("EMPF"), QString(), QStringLiteral("EMPF")));
    EXPECT_FALSE(s.indexStatus().has_value());
    // The changed record 1 is found through the new order.
    EXPECT_TRUE(s.seek(QStringLiteral("Neu")));
    EXPECT_EQ(s.recNo(), 1u);
  }
}

TEST(DbServerCreateOrder, ALoopInTheIndexEndsTheWalkWithTheError) {
  CdxLayout layout{readFile(fixture("xbase/etat2.cdx"))};
  const std::uint32_t leaf = layout.firstLeaf("EMPF", 16);
  page::putLe32(layout.data.data() + leaf + 8, leaf);  // the first leaf's right sibling is itself
  QTemporaryDir dir;
  const QString path = copyFixture(QStringLiteral("xbase/etat2.dbf"), dir);
  writeFile(dir.filePath(QStringLiteral("etat2.cdx")), layout.data);
  ErrorCounter errors;
  DbServer s(path);
  ASSERT_TRUE(s.setOrder(QStringLiteral("EMPF")));
  int steps = 0;
  // The 5000-step cap only keeps the test from hanging; the engine must stop the loop itself well
  // before 2000 steps.
  for (s.goTop(); !s.eof() && steps < 5000; s.skip()) ++steps;
  EXPECT_LT(steps, 2000);
  // The loop is raised through the handler exactly once, unlike damage found on open.
  EXPECT_EQ(errors.calls, 1);
  EXPECT_EQ(s.status()->genCode, gencode::kCorruption);
  ASSERT_TRUE(s.indexStatus().has_value());
  // The damaged file is closed: record order, no orders, changes still go through.
  EXPECT_EQ(s.indexOrd(), 0);
  EXPECT_EQ(s.orderCount(), 0);
  s.goTop();
  EXPECT_EQ(s.recNo(), 1u);
  EXPECT_TRUE(s.fieldPut(u"EMPF", QStringLiteral("Neu")));
}

TEST(DbServerCreateOrder, AKeyThatDoesNotFitTheTableLeavesTheIndexClosed) {
  // An index of an older table layout: its key names a field the table no longer has.
  QTemporaryDir dir;
  const QString path = bookings(dir, 20, QStringLiteral("alt.dbf"));
  {
    // The inner scope closes this server, so the index is written before the table is replaced.
    DbServer s(path);
    ASSERT_TRUE(s.createOrder(QStringLiteral("EMPF"), QString(), QStringLiteral("EMPF")));
  }
  // Only the table is recreated; the index file stays, keyed on EMPF, a field the new table lacks.
  QFile::remove(path);
  ASSERT_TRUE(DbServer::create(path, {{QStringLiteral("KONTO"), QLatin1Char('C'), 27}}));
  DbServer s(path);
  ASSERT_TRUE(s.used());
  ASSERT_TRUE(s.indexStatus().has_value());
  EXPECT_EQ(s.indexStatus()->genCode, gencode::kNoField);
  EXPECT_FALSE(s.setOrder(QStringLiteral("EMPF")));
  // Appends still work while the index stays closed.
  EXPECT_TRUE(s.append());
  // Building an order into that file replaces it.
  ASSERT_TRUE(s.createOrder(QStringLiteral("KONTO"), QString(), QStringLiteral("KONTO")));
  // The count is 1, so the old EMPF tag went with the replaced file.
  EXPECT_EQ(s.orderCount(), 1);
}
