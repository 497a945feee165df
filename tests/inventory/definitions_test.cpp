/*
 * Tests the inventory definition operations on the school's sample data. They rename a subject,
 * room or kind and check that the matching field of every inventory item is rewritten, and that
 * blank, duplicate and locked renames are refused with nothing changed. Other tests cover an
 * append that cannot be written, the in-use check for subjects, and the inventory number length,
 * taken from the settings or agreed among the subjects. The fixture's items() snapshots one field
 * of every undeleted item by record number, and expectRewritten compares a snapshot taken before
 * an operation with one taken after, so every test judges the whole inventory.
 */
#include "invtest.h"

#include <QMap>

#include "inventory/definitionen.h"
#include "inventory/inventarliste.h"
#include "inventory/numbering.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

class Definitions : public SchoolData {
 protected:
  // Record number → value of the field, every item that is not deleted.
  QMap<std::uint32_t, QString> items(const char* name) {
    QMap<std::uint32_t, QString> m;
    // Opened afresh on every call, so a snapshot taken after an operation reads the table as it
    // now stands.
    auto inv = open("INVENTAR.DBF");
    inv->scan([&](const db::RecordView& r) {
      if (!r.deleted()) m.insert(r.recNo(), r.fieldValue(r.fieldIndex(QString::fromLatin1(name))).toString());
      return true;
    });
    return m;
  }
  // A server on a definitions table, standing on the record whose field equals `value`.
  std::unique_ptr<db::DbServer> on(const QString& file, const char* name, const QString& value) {
    auto s = openDataTable(file);
    EXPECT_TRUE(s);
    // A linear walk in physical order; the value must match with its padding, such as "PH   " for
    // the 5-character FACH.
    for (s->goTop(); !s->eof(); s->skip(1))
      if (field(*s, name) == value) break;
    // When nothing matches, the server comes back at eof and the failure names the value.
    EXPECT_FALSE(s->eof()) << value.toStdString();
    return s;
  }
};

// Every item that carried the old value and only those carry the new one afterwards.
void expectRewritten(const QMap<std::uint32_t, QString>& before, const QMap<std::uint32_t, QString>& after,
                     const QString& alt, const QString& neu) {
  // The same record numbers on both sides, so an operation may neither add items nor delete them.
  ASSERT_EQ(before.keys(), after.keys());
  int moved = 0;
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (it.value() == alt) {
      EXPECT_EQ(after.value(it.key()), neu) << it.key();
      ++moved;
    } else {
      EXPECT_EQ(after.value(it.key()), it.value()) << it.key();
    }
  }
  // At least one item must have moved, so an old value that matched no item cannot pass.
  EXPECT_GT(moved, 0);
}

TEST_F(Definitions, SubjectRenameRewritesExactlyItsItems) {
  const auto before = items("FACH");
  auto subjects = on("INV_FACH.DBF", "FACH", "PH   ");
  // The code is given with blanks around it and is expected stored as "PX   ": trimmed, then
  // padded to the field's 5 characters.
  const DefResult r = renameSubject(*subjects, " PX ", "Physik und Astronomie");
  ASSERT_EQ(r.status, DefStatus::Done);
  // The count of items that carried PH in these data.
  EXPECT_EQ(r.items, 255);
  expectRewritten(before, items("FACH"), "PH   ", "PX   ");
  EXPECT_EQ(field(*subjects, "FACH"), "PX   ");
  EXPECT_EQ(field(*subjects, "BEZEICHN").trimmed(), "Physik und Astronomie");
  EXPECT_EQ(field(*subjects, "LAST_NUM").trimmed(), "00259");  // kept
  // The locks are released: another workstation can lock both tables again.
  auto other = open("INVENTAR.DBF");
  // A fresh server can lock the whole inventory only if the rename let go of its locks.
  EXPECT_TRUE(other->fLock());
}

TEST_F(Definitions, RoomAndKindRenamesRewriteExactlyTheirItems) {
  struct Case {
    const char* file;
    const char* field;
    const char* itemField;
    QString alt, neu;
  };
  // Values are padded to the 20-character fields, because on() and expectRewritten compare stored
  // text exactly.
  const Case cases[] = {
      {"INV_RAUM.DBF", "RAUM", "ORT", padded("Aula", 20), padded("Festsaal", 20)},
      {"INV_ART.DBF", "ART", "ART", padded("Globus", 20), padded("Erdglobus", 20)},
  };
  for (const Case& c : cases) {
    const auto before = items(c.itemField);
    auto table = on(QString::fromLatin1(c.file), c.field, c.alt);
    // The definitions field and the item field are named separately: rooms are stored in the
    // items' ORT, kinds in their ART.
    const DefResult r = renameName(*table, QString::fromLatin1(c.field), QString::fromLatin1(c.itemField), c.neu);
    ASSERT_EQ(r.status, DefStatus::Done) << c.file;
    expectRewritten(before, items(c.itemField), c.alt, c.neu);
    EXPECT_EQ(field(*table, c.field), c.neu);
  }
}

TEST_F(Definitions, RenamesRefuseBlankDuplicateAndLockedAndChangeNothing) {
  const auto fach = items("FACH");
  const auto ort = items("ORT");
  // Servers held open for the locked cases; a case locks its server just before the rename and
  // unlocks it right after.
  auto heldSubjects = open("INV_FACH.DBF");
  auto heldItems = open("INVENTAR.DBF");
  struct Case {
    const char* what;
    std::function<DefResult(db::DbServer&)> rename;
    const char* file;
    db::DbServer* hold;
    DefStatus status;
  };
  const Case cases[] = {
      {"blank code", [](db::DbServer& s) { return renameSubject(s, "  ", "Physik"); }, "INV_FACH.DBF", nullptr,
       DefStatus::Blank},
      {"blank name", [](db::DbServer& s) { return renameSubject(s, "PX", " "); }, "INV_FACH.DBF", nullptr,
       DefStatus::Blank},
      {"code of another subject", [](db::DbServer& s) { return renameSubject(s, "CH", "Chemie 2"); }, "INV_FACH.DBF",
       nullptr, DefStatus::Duplicate},
      {"subjects table locked elsewhere", [](db::DbServer& s) { return renameSubject(s, "PX", "Physik"); },
       "INV_FACH.DBF", heldSubjects.get(), DefStatus::Locked},
      {"inventory locked elsewhere", [](db::DbServer& s) { return renameSubject(s, "PX", "Physik"); }, "INV_FACH.DBF",
       heldItems.get(), DefStatus::Locked},
      {"blank room", [](db::DbServer& s) { return renameName(s, "RAUM", "ORT", "   "); }, "INV_RAUM.DBF", nullptr,
       DefStatus::Blank},
      {"room of another name, blanks around", [](db::DbServer& s) { return renameName(s, "RAUM", "ORT", " Mensa "); },
       "INV_RAUM.DBF", nullptr, DefStatus::Duplicate},
      {"room, inventory locked elsewhere", [](db::DbServer& s) { return renameName(s, "RAUM", "ORT", "Festsaal"); },
       "INV_RAUM.DBF", heldItems.get(), DefStatus::Locked},
  };
  for (const Case& c : cases) {
    const bool subject = QLatin1String(c.file) == QLatin1String("INV_FACH.DBF");
    // Every case starts on PH or Aula, and afterwards the current record must still hold that same
    // value.
    auto table = subject ? on(c.file, "FACH", "PH   ") : on(c.file, "RAUM", padded("Aula", 20));
    if (c.hold) {
      ASSERT_TRUE(c.hold->fLock()) << c.what;
    }
    EXPECT_EQ(c.rename(*table).status, c.status) << c.what;
    if (c.hold) c.hold->unlock();
    EXPECT_EQ(field(*table, subject ? "FACH" : "RAUM"), subject ? "PH   " : padded("Aula", 20)) << c.what;
  }
  // No refused case may have changed any item.
  EXPECT_EQ(items("FACH"), fach);
  EXPECT_EQ(items("ORT"), ort);
  // The own name with other blanks is no duplicate: a new description of PH alone.
  auto ph = on("INV_FACH.DBF", "FACH", "PH   ");
  // "PH " pads to the subject's own code, so the rename is Done, only the description changes and
  // no item moves.
  EXPECT_EQ(renameSubject(*ph, "PH ", "Physik neu").status, DefStatus::Done);
  EXPECT_EQ(items("FACH"), fach);
}

// A definition that cannot be written leaves no record behind.
TEST_F(Definitions, ADefinitionThatCannotBeWrittenLeavesNothing) {
  auto rooms = openDataTable(QStringLiteral("INV_RAUM.DBF"));
  ASSERT_TRUE(rooms);
  const std::uint32_t count = rooms->recCount();
  bool added = true;
  {
    // Only the append runs in this scope; the record count is then read through a fresh server.
    const WritesRefused full;
    added = appendDefinition(*rooms, {{QStringLiteral("RAUM"), padded(QStringLiteral("Keller"), 20)}});
  }
  EXPECT_FALSE(added);
  EXPECT_EQ(open("INV_RAUM.DBF")->recCount(), count);
  // A failed append must leave no lock on the server.
  EXPECT_TRUE(rooms->lockList().isEmpty());
}

TEST_F(Definitions, SubjectInUseIsReadWhenAsked) {
  // No result is cached between calls: ETH gains an item after this query, and the query at the
  // end sees it.
  EXPECT_TRUE(subjectInUse("PH   "));
  EXPECT_FALSE(subjectInUse("ETH  "));
  auto inv = open("INVENTAR.DBF");
  ASSERT_TRUE(inv->append());
  EXPECT_TRUE(inv->fieldPut(QStringLiteral("FACH"), QStringLiteral("ETH")));
  EXPECT_TRUE(inv->commit());
  inv->unlock();
  EXPECT_TRUE(subjectInUse("ETH  "));
}

// A school's data brought from elsewhere has no length in QXuser.INI, but every subject carries
// one: when they all agree (5 in these data), that is the length.
TEST_F(Definitions, NumberLengthOfTheSubjectsServesWhenTheSettingsHaveNone) {
  struct Case {
    const char* ini;
    int eth;  // NR_LAENGE of the subject ETH; -1 leaves it at 5
    int length;
  };
  // Read as {setting, ETH length, result}. "0" and "abc" count as no setting, so the agreed 5
  // serves; a valid "7" or "4" wins over the subjects. With no setting, ETH at 6, 0 or 21 no
  // longer agrees with the others, and the result is 0.
  const Case cases[] = {{"", -1, 5}, {"0", -1, 5}, {"abc", -1, 5}, {"7", -1, 7},
                        {"", 6, 0},  {"", 0, 0},   {"", 21, 0},    {"4", 6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + " / " + std::to_string(c.eth));
    setNummerLaenge(QString::fromLatin1(c.ini));
    auto eth = on("INV_FACH.DBF", "FACH", "ETH  ");
    // The record is locked before writing, then committed and unlocked so nummerLaenge reads the
    // stored value.
    ASSERT_TRUE(eth->rLock());
    ASSERT_TRUE(eth->fieldPut(u"NR_LAENGE", c.eth < 0 ? 5 : c.eth));
    ASSERT_TRUE(eth->commit());
    eth->unlock();
    EXPECT_EQ(nummerLaenge(), c.length);
  }
}

TEST_F(Definitions, NumberLengthFromOneToTwentyGoesToEverySubjectAndTheSettings) {
  auto subjects = openDataTable("INV_FACH.DBF", "INV_FACH.CDX");
  // 0, 21 and -3 fall outside 1 to 20 and are refused as Blank, leaving the length at 5.
  for (int n : {0, 21, -3}) EXPECT_EQ(setNumberLength(*subjects, n).status, DefStatus::Blank) << n;
  EXPECT_EQ(nummerLaenge(), 5);
  auto other = open("INV_FACH.DBF");
  ASSERT_TRUE(other->fLock());
  // Another server's lock on the whole table makes the change fail as Locked, again with the
  // length unchanged.
  EXPECT_EQ(setNumberLength(*subjects, 7).status, DefStatus::Locked);
  other->unlock();
  EXPECT_EQ(nummerLaenge(), 5);
  for (int n : {1, 20, 7}) {
    ASSERT_EQ(setNumberLength(*subjects, n).status, DefStatus::Done) << n;
    EXPECT_EQ(nummerLaenge(), n);
  }
  int records = 0;
  for (subjects->goTop(); !subjects->eof(); subjects->skip(1), ++records)
    EXPECT_EQ(subjects->fieldGet(u"NR_LAENGE").toNumber(), 7);
  // All 18 subjects carry the last length set.
  EXPECT_EQ(records, 18);
  // The setting is also written to QXuser.INI under Inventar/NummerLaenge.
  EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Inventar", "NummerLaenge"), "7");
}

}  // namespace
}  // namespace vz::test
