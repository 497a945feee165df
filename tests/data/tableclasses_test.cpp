/*
 * Checks each of the ten table classes against a fixed statement of its table. The tests create
 * every table in a temporary data folder and compare, per table, the name against the core's list
 * of school tables. They also compare the field structure, read a second time through the Perl
 * XBase module when it is installed, the single index bag with its orders, and the settings of the
 * opened class. Further tests cover file-name case on thin classes, field label, type, size and
 * formatting, and the intermediate subjects file with its extra TEXT field.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/schooldata.h"
#include "data/dbalt.h"
#include "data/dbetat1.h"
#include "data/dbetat2.h"
#include "data/dbetat3.h"
#include "data/dbinv_art.h"
#include "data/dbinv_fach.h"
#include "data/dbjahr.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "datatestutil.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::datatest;

namespace {

// The fields and orders of every table as the data model states them.
struct Expected {
  // File name as the checked-table list spells it, compared exactly.
  const char* name;
  // Fields as "NAME TYPE LENGTH DECIMALS", comma separated in file order, compared verbatim with
  // structureText.
  const char* fields;
  // Name of the one index bag the table's info must list.
  const char* bag;
  const char* orders;  // "TAG:KEY;…"
};

// Entry i is compared with the i-th checked table, so this array must follow the order of
// checkedTables().
const Expected kTables[] = {
    {"Etat1.dbf", "KONTO C 27 0,V_BETR N 10 2,B_BETR N 10 2,R_BETR N 10 2,L_BUCH C 10 0", "ETAT1", "ETAT1:KONTO"},
    {"Etat2.dbf",
     "KONTO C 27 0,EMPF C 16 0,LEISTUNG C 20 0,BETRAG N 10 2,B_DATUM C 10 0,I_DATUM C 10 0,R_DATUM C 10 0,"
     "RECHN_NR C 15 0,KAEUFER C 4 0",
     "ETAT2",
     "DATUM:CTOD(B_DATUM);HHST:SUBSTR(KONTO,1,4);KONTOBEZ:SUBSTR(KONTO,5,16);EMPF:EMPF;LEISTUNG:LEISTUNG;"
     "BETRAG:BETRAG;RDATUM:CTOD(R_DATUM)"},
    {"Etat3.dbf",
     "KUERZEL C 4 0,LIEFERER C 20 0,ORT C 20 0,TELEFON C 16 0,FAX C 16 0,ZEICHEN N 1 0,PLZ C 5 0,STRASSE C 30 0,"
     "KUNDEN_NR C 12 0",
     "ETAT3", "ETAT3:LIEFERER"},
    {"Inventar.DBF",
     "FACH C 5 0,ARCH_NR C 20 0,LP_BER C 40 0,TITEL C 40 0,AUTOR C 20 0,KL_ST C 4 0,ART C 20 0,ORT C 20 0,"
     "WANN C 10 0,WO C 25 0,PREIS N 10 2,WERT N 10 2,MENGE N 3 0,RAUS C 10 0,PREIS_EU N 8 2,WERT_EU N 9 2",
     "INVENTAR",
     "INVENT1:FACH+ART+ORT+TITEL;INVENT2:ORT+FACH+ART;INVENT3:FACH+ARCH_NR;INVENT4:ARCH_NR;INVENT5:CTOD(WANN)"},
    {"Inv_Fach.DBF", "FACH C 5 0,BEZEICHN C 25 0,LAST_NUM C 20 0,NR_LAENGE N 2 0", "INV_FACH", "FACH:FACH"},
    {"Inv_Raum.DBF", "RAUM C 20 0", "INV_RAUM", "INV_RAUM:RAUM"},
    {"Standard.DBF", "KONTO C 27 0,EMPF C 16 0,LEISTUNG C 20 0,BETRAG N 10 2,KAEUFER C 4 0", "STANDARD",
     "STANDARD:Konto"},
    {"Ausdruck_s.DBF", "BESCHREIB C 50 0,DATEINAME C 255 0,QUELLE C 1 0,DATEN C 8 0", "AUSDRUCK",
     "AUSDRUCK:BESCHREIB+QUELLE"},
    {"Jahr.DBF", "JAHR C 4 0,AKTIV L 1 0", "Jahr", "Jahr:Jahr"},
    {"Inv_Art.DBF", "ART C 20 0", "Inv_Art", "Inv_Art:art"},
};

// Flattens a bag's orders, in the bag's own order, into the "TAG:KEY;…" form of Expected::orders,
// for example "ETAT1:KONTO". Every order must allow duplicates, ascend and carry no condition,
// otherwise a failure names its tag.
QString ordersText(const IndexBag& bag) {
  QStringList parts;
  for (const OrderDesc& o : bag.orders) {
    EXPECT_TRUE(o.duplicates && o.ascending && o.condition.isEmpty()) << o.tag.toStdString();
    parts.append(o.tag + QLatin1Char(':') + o.key);
  }
  return parts.join(QLatin1Char(';'));
}

}  // namespace

TEST(TableClasses, TenTablesHaveTheirFieldsAndOrdersAndOtherToolsReadThem) {
  DataDir dir;
  createAllTables(dir.path());
  const QList<CheckedTable> tables = checkedTables();
  // Exactly ten, because the loop below indexes kTables by position from 0 to 9.
  ASSERT_EQ(tables.size(), 10);
  // The backup, the restore and the move of the data folder know the school's tables by the core's
  // list: the check's list must name the same tables.
  QStringList names;
  for (const CheckedTable& t : tables) names << t.name;
  EXPECT_EQ(names, schoolTableNames());
  // Looked up once; without the module the second structure reading is skipped rather than failed.
  const bool perl = test::havePerlModule(QStringLiteral("XBase"));
  for (int i = 0; i < 10; ++i) {
    // Every failure in this pass names the table being checked.
    SCOPED_TRACE(kTables[i].name);
    EXPECT_EQ(tables[i].name, QString::fromLatin1(kTables[i].name));
    const QString path = dir.path(tables[i].name);
    EXPECT_EQ(structureText(path), QString::fromLatin1(kTables[i].fields));
    if (perl) {
      EXPECT_EQ(perlStructureText(path), QString::fromLatin1(kTables[i].fields));
    }
    const IndexList list = tables[i].info->indexList();
    // An ASSERT, because list[0] is read next; a table with no bag or several bags ends the test
    // here.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, QString::fromLatin1(kTables[i].bag));
    EXPECT_TRUE(list[0].directory.isEmpty());
    EXPECT_EQ(ordersText(list[0]), QString::fromLatin1(kTables[i].orders));
    // Opening through the class binds every field's specification.
    std::unique_ptr<DbTableClass> t = tables[i].info->create();
    ASSERT_TRUE(t->used());
    EXPECT_FALSE(t->isExclusive());
    EXPECT_EQ(t->concurrencyControl(), db::DbServer::ConcurrencyControl::None);
    EXPECT_EQ(t->cDbfPath(), dir.path());
    // Field positions are 1-based and run up to fCount inclusive.
    for (int pos = 1; pos <= t->fCount(); ++pos) {
      EXPECT_TRUE(t->dataField(pos)) << pos;
    }
  }
}

TEST(TableClasses, ThinClassesIgnoreTheCaseOfFileNames) {
  DataDir dir;
  // The file is created under an upper-case name, while the class spells the table "Inv_Fach".
  ASSERT_TRUE(createDb(DbInv_Fach_vo::info(), dir.path(QStringLiteral("INV_FACH.DBF"))));
  DbInv_Fach subjects;
  ASSERT_TRUE(subjects.used());
  // The path reported is the spelling found on disk, not the class's spelling.
  EXPECT_EQ(subjects.fileName(), dir.path(QStringLiteral("INV_FACH.DBF")));
  EXPECT_EQ(subjects.cName(), QStringLiteral("Inv_Fach"));
  DbJahr years;
  EXPECT_FALSE(years.used());  // no Jahr.dbf yet: the open fails, the class still describes it
  EXPECT_EQ(years.cName(), QStringLiteral("Jahr.dbf"));
  // Without a file the class still yields both Jahr fields.
  EXPECT_EQ(fieldDesc2Struct(years.fieldDesc()).size(), 2);
}

TEST(TableClasses, FieldSpecificationsCarryLabelTypeAndSize) {
  const DbEtat1_vo_V_BETR vBetr;
  EXPECT_EQ(vBetr.hyperLabel().caption, QStringLiteral("V Betr"));
  EXPECT_EQ(vBetr.hyperLabel().helpContext, QStringLiteral("dbEtat1_vo_V_BETR"));
  EXPECT_EQ(vBetr.valType(), QLatin1Char('N'));
  EXPECT_EQ(vBetr.length(), 10);
  EXPECT_EQ(vBetr.decimals(), 2);
  EXPECT_TRUE(vBetr.picture().isEmpty());
  EXPECT_EQ(DbEtat3_vo_KUNDEN_NR().hyperLabel().caption, QStringLiteral("Kunden Nr"));
  EXPECT_EQ(DbInv_Art_vo_ART().hyperLabel().helpContext, QStringLiteral("dbInv_Art_vo_Art"));
  EXPECT_EQ(DbJahr_vo_AKTIV().valType(), QLatin1Char('L'));
  // The amount field of the booking dialogs shows the value at the field's width.
  EXPECT_EQ(DbEtat2_vo_BETRAG().transform(1234.5), QStringLiteral("   1234,50"));
  // The display form reads back with a dot as thousands separator and a comma before the decimals.
  EXPECT_EQ(DbEtat2_vo_BETRAG().val(QStringLiteral("1.234,50")), Value(1234.5));
  // A text shows as it is: an edit field must not be filled up with blanks.
  EXPECT_EQ(DbEtat2_vo_KAEUFER().transform(QStringLiteral("ab")), QStringLiteral("ab"));
}

TEST(TableClasses, IntermediateSubjectsFileOffersTextUnderItsSecondName) {
  DataDir dir;
  const QString path = dir.path(QStringLiteral("In_fach.dbf"));
  // DbAlt's info writes the four subject fields and then TEXT.
  ASSERT_TRUE(createDb(DbAlt::info(), path));
  EXPECT_EQ(structureText(path),
            QStringLiteral("FACH C 5 0,BEZEICHN C 25 0,LAST_NUM C 20 0,NR_LAENGE N 2 0,TEXT C 25 0"));
  TableOpenArgs args;
  args.file = path;
  DbAlt alt(args);
  ASSERT_TRUE(alt.used());
  // Opened with only a file in its arguments, the class has no bag and no active order.
  EXPECT_EQ(alt.nOrder(), 0);
  EXPECT_TRUE(alt.indexList().isEmpty());
  ASSERT_TRUE(alt.append());
  // Called with an argument, TEXTE writes the TEXT field; called without one, it reads the field
  // back, as the two reads below confirm.
  EXPECT_TRUE(alt.TEXTE(QStringLiteral("Physik")));
  EXPECT_EQ(alt.fieldGet(QStringLiteral("TEXT")).toString().trimmed(), QStringLiteral("Physik"));
  EXPECT_EQ(alt.TEXTE().toString().trimmed(), QStringLiteral("Physik"));
}
