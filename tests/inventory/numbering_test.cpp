#include "invtest.h"

#include "inventory/inventarliste.h"
#include "inventory/numbering.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

class Numbering : public SchoolData {};

// The archive-number functions on the school's data: PH's first number 00001 is record 7,
// 00400 exists only in BÜCH, record 2343 (PH 00201) is marked deleted.
TEST_F(Numbering, ChecksAndLastNumbersFollowTheStoredFields) {
  struct Case {
    const char* what;
    bool result;
    bool expected;
  };
  const Case cases[] = {
      {"own unchanged number", check_Nr("00001", "PH   ", 7), true},
      {"number of another item of the subject", check_Nr("00001", "PH   ", 8), false},
      {"number nobody has", check_Nr("99999", "PH   ", 0), true},
      {"number only another subject has", check_Nr("00400", "PH   ", 0), true},
      {"the other subject itself", check_Nr("00400", "BÜCH ", 0), false},
      {"check_Nr2 trimmed subject and number", check_Nr2("00001", "PH"), false},
      {"check_Nr2 trailing blanks count the same", check_Nr2("00001   ", " PH "), false},
      {"check_Nr2 a leading blank is another number", check_Nr2(" 00001", "PH"), true},
      {"case matters", check_Nr2("00001", "ph"), true},
      {"a deleted item does not block its number", check_Nr2("00201", "PH"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;

  EXPECT_EQ(getLast("PH   "), padded("00259", 20));
  EXPECT_EQ(getLast("PH"), QString());  // the stored key is five characters
  EXPECT_EQ(getLast("ETH  "), QString(20, u' '));
  EXPECT_EQ(getLast("XYZ  "), QString());

  EXPECT_TRUE(putLastNum("PH", "00300"));  // compared trimmed
  EXPECT_EQ(getLast("PH   "), padded("00300", 20));
  EXPECT_FALSE(putLastNum("ZZ", "00001"));  // no such subject: nothing written
  auto fach = open("INV_FACH.DBF");
  int changed = 0;
  for (fach->goTop(); !fach->eof(); fach->skip(1))
    if (field(*fach, "LAST_NUM").trimmed() == QLatin1String("00001")) ++changed;
  EXPECT_EQ(changed, 0);
}

// Two items of one subject sharing a number: the first in FACH+ARCH_NR order passes, the other not.
TEST_F(Numbering, TheFirstOfTwoEqualNumbersPasses) {
  auto inv = open("INVENTAR.DBF", "INVENTAR.CDX");
  ASSERT_TRUE(inv->append());
  EXPECT_TRUE(inv->fieldPut(QStringLiteral("FACH"), QStringLiteral("PH")));
  EXPECT_TRUE(inv->fieldPut(QStringLiteral("ARCH_NR"), QStringLiteral("00001")));
  const std::uint32_t twin = inv->recNo();
  EXPECT_TRUE(inv->commit());
  inv->unlock();
  EXPECT_TRUE(check_Nr("00001", "PH   ", 7));
  EXPECT_FALSE(check_Nr("00001", "PH   ", twin));
}

TEST_F(Numbering, ListsHoldTheDefinitionsAndTheSubjectsInUse) {
  getDefFaecher();
  ASSERT_EQ(defFaecher().size(), 18);
  EXPECT_EQ(defFaecher().first(), QStringLiteral("ALLG "));
  EXPECT_TRUE(defFaecher().contains(QStringLiteral("BÜCH ")));
  getDefRaum();
  ASSERT_EQ(defRaum().size(), 40);
  EXPECT_EQ(defRaum().first().size(), 20);
  getExistFaecher();
  EXPECT_EQ(existFaecher().size(), 17);
  EXPECT_FALSE(existFaecher().contains(QStringLiteral("ETH  ")));                     // defined, no items
  EXPECT_EQ(QSet<QString>(existFaecher().begin(), existFaecher().end()).size(), 17);  // each once
}

TEST(InventoryText, PricesRetiredItemsAndOrders) {
  struct Price {
    const char* text;
    std::optional<double> value;
  };
  const Price prices[] = {{"12,50", 12.5},   {"1.234,50", 1234.5}, {"12.50", 12.5},
                          {"1.234", 1234.0}, {"  10 ", 10.0},      {"", 0.0},
                          {"12,5,0", {}},    {"abc", {}},          {"99.999,99", 99999.99}};
  for (const Price& p : prices) EXPECT_EQ(readPreis(QString::fromUtf8(p.text)), p.value) << p.text;

  for (const char* stock : {"", "          ", "  .  .    "})
    EXPECT_FALSE(isRetired(QString::fromLatin1(stock))) << stock;
  EXPECT_TRUE(isRetired(QStringLiteral("10.02.2025")));

  QString tag = QStringLiteral("INVENT1");
  QStringList texts;
  for (int i = 0; i < 5; ++i) {
    tag = nextOrder(tag);
    texts << orderText(tag);
  }
  EXPECT_EQ(texts, QStringList({"Ort+Fach+Art", "Fach+Nummer", "Nummer", "Kaufdatum", "Fach+Art+Ort+Titel"}));
  EXPECT_EQ(nextOrder(QStringLiteral("ANDERS")), QString());
}

class ListOperations : public SchoolData {};

TEST_F(ListOperations, BulkDeleteRemovesExactlyTheRetiredItemsOfTheView) {
  auto inv = open("INVENTAR.DBF", "INVENTAR.CDX");
  inv->setDeletedHidden(true);
  // A filter on a location: only its retired items go.
  inv->setFilter(db::Predicate::equals(QStringLiteral("Ort"), padded(QStringLiteral("Lehrmittelraum"), 20)));
  EXPECT_EQ(bulkDeleteRetired(*inv), 30);
  inv->setFilter(db::Predicate());
  // Cancelled after 100 visited items: what was deleted up to then is counted.
  int seen = 0;
  const std::optional<int> part = bulkDeleteRetired(*inv, [&seen](int visited, int) {
    seen = visited;
    return visited <= 100;
  });
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(seen, 101);
  // The rest; in all 273 retired items are gone and every item left is in stock.
  const std::optional<int> rest = bulkDeleteRetired(*inv);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(30 + *part + *rest, 273);
  int left = 0;
  for (inv->goTop(); !inv->eof(); inv->skip(1), ++left) EXPECT_FALSE(isRetired(field(*inv, "RAUS")));
  EXPECT_EQ(left, 2996 - 273);

  // Another workstation's lock on one item refuses the whole deletion.
  auto other = open("INVENTAR.DBF");
  other->goTop();
  ASSERT_TRUE(other->rLock());
  EXPECT_EQ(bulkDeleteRetired(*inv), std::nullopt);
}

TEST_F(ListOperations, NumberAndSubjectSearches) {
  auto inv = open("INVENTAR.DBF", "INVENTAR.CDX");
  inv->setDeletedHidden(true);
  inv->goTop();
  const std::uint32_t start = inv->recNo();
  const std::uint32_t hit = nrSuche(*inv, QStringLiteral("00400"));
  ASSERT_NE(hit, 0u);
  EXPECT_EQ(inv->recNo(), start);  // the caller goes there
  inv->goTo(hit);
  EXPECT_EQ(field(*inv, "FACH"), QStringLiteral("BÜCH "));
  EXPECT_EQ(nrSuche(*inv, QStringLiteral("400")), 0u);  // 00400 is not 400

  // The subject is found by FACH in every order, also where the key starts with the room.
  for (int order = 1; order <= 5; ++order) {
    inv->setOrder(Value(order));
    const std::uint32_t r = fachSuche(*inv, QStringLiteral("PH"));
    ASSERT_NE(r, 0u) << order;
    inv->goTo(r);
    EXPECT_EQ(field(*inv, "FACH"), QStringLiteral("PH   ")) << order;
    EXPECT_EQ(fachSuche(*inv, QStringLiteral("ETH")), 0u) << order;
  }
}

}  // namespace
}  // namespace vz::test
