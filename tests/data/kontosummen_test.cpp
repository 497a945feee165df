#include <gtest/gtest.h>

#include "data/filecheck.h"
#include "data/kontosummen.h"
#include "data/records.h"
#include "datatestutil.h"
#include "platform/db/dbserver.h"

using namespace vz;
using namespace vz::datatest;

namespace {

const QString kSport = QStringLiteral("2300.5204       Sport      ");
const QString kChemie = QStringLiteral("2300.5202       Chemie     ");
const QString kLeer = QStringLiteral("2300.5203       Leer       ");
const QString kRest = QStringLiteral("2300.5205       Rest       ");
const QString kWeg = QStringLiteral("2300.5206       Weg        ");

struct Account {
  QString konto;
  double v, b, r;
  bool deleted = false;
};
struct Booking {
  QString konto;
  double betrag;
  bool deleted = false;
};

void fill(const QString& dir, const QList<Account>& accounts, const QList<Booking>& bookings) {
  db::DbServer etat1(dir + "Etat1.dbf", db::OpenOptions(db::ShareMode::Exclusive));
  for (const Account& a : accounts) {
    const KontoRecord k{.konto = a.konto, .vBetr = a.v, .bBetr = a.b, .rBetr = a.r, .lBuch = "01.02.2025"};
    ASSERT_TRUE(etat1.appendRecord(k.values(etat1)));
    if (a.deleted) {
      ASSERT_TRUE(etat1.deleteRecord());
    }
  }
  db::DbServer etat2(dir + "Etat2.dbf", db::OpenOptions(db::ShareMode::Exclusive));
  for (const Booking& b : bookings) {
    const BuchungRecord r{.konto = b.konto, .leistung = "Test", .betrag = b.betrag};
    ASSERT_TRUE(etat2.appendRecord(r.values(etat2)));
    if (b.deleted) {
      ASSERT_TRUE(etat2.deleteRecord());
    }
  }
}

// Every account as "key B R L_BUCH", deleted ones marked.
QStringList accounts(const QString& dir) {
  db::DbServer etat1(dir + "Etat1.dbf", db::OpenOptions(db::ShareMode::Shared));
  etat1.setDeletedHidden(false);
  QStringList out;
  for (etat1.goTop(); !etat1.eof(); etat1.skip()) {
    const KontoRecord k = KontoRecord::read(etat1);
    out << QStringLiteral("%1%2 %3 %4 %5")
               .arg(etat1.deleted() ? "*" : "", k.konto.trimmed())
               .arg(k.bBetr, 0, 'f', 2)
               .arg(k.rBetr, 0, 'f', 2)
               .arg(k.lBuch);
  }
  return out;
}

}  // namespace

// The check puts each account's totals to the sum of its live bookings, counted in cents, keys
// compared over their whole width; deleted bookings and accounts take no part, and L_BUCH stays.
TEST(KontoSummen, TheCheckMendsAndListsWhatDiffersFromTheBookings) {
  DataDir dir;
  createAllTables(dir.path());
  fill(dir.path(),
       {{kSport, 100, 0.3, 99.7},   // three times 0,10: agrees
        {kChemie, 500, 100, 400},   // 300 booked, one key stored without its blanks
        {kLeer, 12, 12, 12},        // no booking at all: spent wrong, left right
        {kRest, 80, 20, 70},        // spent right, left wrong
        {kWeg, 10, 99, 99, true}},  // deleted: left as it is
       {{kSport, 0.1},
        {kSport, 0.1},
        {kSport, 0.1},
        {kSport, 50, true},
        {kChemie, 250},
        {kChemie.trimmed(), 50},
        {kRest, 20},
        {kWeg, 1},
        {QStringLiteral("9999.9999       Ohne"), 5}});

  ASSERT_TRUE(fileCheck(true));
  const QString prefix = QStringLiteral("ETAT1: Summen nach den Buchungen berichtigt: Konto ");
  EXPECT_EQ(dir.boxes().listShown,
            QStringList({prefix + "2300.5202 Chemie: Verbraucht 300,00 statt 100,00, Restmittel 200,00 statt 400,00",
                         prefix + "2300.5203 Leer: Verbraucht 0,00 statt 12,00",
                         prefix + "2300.5205 Rest: Restmittel 60,00 statt 70,00"}));
  EXPECT_EQ(
      accounts(dir.path()),
      QStringList({"2300.5204       Sport 0.30 99.70 01.02.2025", "2300.5202       Chemie 300.00 200.00 01.02.2025",
                   "2300.5203       Leer 0.00 12.00 01.02.2025", "2300.5205       Rest 20.00 60.00 01.02.2025",
                   "*2300.5206       Weg 99.00 99.00 01.02.2025"}));

  // Once mended, nothing is left to list.
  dir.boxes().listShown.clear();
  ASSERT_TRUE(fileCheck(true));
  EXPECT_TRUE(dir.boxes().listShown.isEmpty());
}

// The start's mend on shared opens: an account someone holds locked is named as not mended and
// stays as it is; the next mend puts it right; with everything in order no box comes.
TEST(KontoSummen, TheStartsMendLeavesALockedAccountAndSaysSo) {
  DataDir dir;
  createAllTables(dir.path());
  fill(dir.path(), {{kSport, 100, 0, 100}, {kChemie, 500, 0, 500}}, {{kSport, 40}, {kChemie, 60}});

  {
    db::DbServer other(dir.path("Etat1.dbf"), db::OpenOptions(db::ShareMode::Shared));
    other.goTop();
    ASSERT_EQ(other.fieldGet(KontoRecord::KONTO).toString(), kSport);
    ASSERT_TRUE(other.rLock());
    kontoSummenNachAbbruch(dir.path());
  }
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  const MessageRequest box = dir.ui().messages()[0];
  EXPECT_EQ(box.caption, "Hinweis");
  EXPECT_EQ(box.text,
            "Das Programm wurde letztes Mal nicht korrekt beendet.\r\n\r\n"
            "Die Summen dieser Konten stimmten nicht mit ihren Buchungen überein und wurden berichtigt:\r\n"
            "Konto 2300.5202 Chemie: Verbraucht 60,00 statt 0,00, Restmittel 440,00 statt 500,00\r\n\r\n"
            "Die Summen dieser Konten stimmen nicht mit ihren Buchungen überein und konnten im Moment nicht "
            "berichtigt werden:\r\n"
            "Konto 2300.5204 Sport: Verbraucht 40,00 statt 0,00, Restmittel 60,00 statt 100,00\r\n"
            "Bitte später „Datenbanken überprüfen“ aufrufen.");
  EXPECT_EQ(accounts(dir.path()), QStringList({"2300.5204       Sport 0.00 100.00 01.02.2025",
                                               "2300.5202       Chemie 60.00 440.00 01.02.2025"}));

  dir.ui().clear();
  kontoSummenNachAbbruch(dir.path());
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_TRUE(dir.ui().messages()[0].text.contains("wurden berichtigt:\r\nKonto 2300.5204 Sport: Verbraucht 40,00"));
  EXPECT_EQ(accounts(dir.path())[0], "2300.5204       Sport 40.00 60.00 01.02.2025");

  dir.ui().clear();
  kontoSummenNachAbbruch(dir.path());
  EXPECT_TRUE(dir.ui().messages().empty());
}

// The mark of totals a bookings window could not write: raised by each such window, taken away by
// a mend that left every account in order, but not when a new mark came while it ran, nor while
// an account could not be mended.
TEST(KontoSummen, TheMarkOfUnwrittenTotalsGoesOnlyWithEveryAccountInOrder) {
  DataDir dir;
  createAllTables(dir.path());
  fill(dir.path(), {{kSport, 100, 0, 100}, {kChemie, 500, 60, 440}}, {{kSport, 40}, {kChemie, 60}});
  EXPECT_EQ(summenOffen(dir.path()), 0);
  ASSERT_TRUE(summenOffenMerken(dir.path()));
  ASSERT_TRUE(summenOffenMerken(dir.path()));
  EXPECT_EQ(summenOffen(dir.path()), 2);
  summenOffenErledigt(dir.path(), 1);  // read before a third window's mark: it stays
  EXPECT_EQ(summenOffen(dir.path()), 2);

  {
    db::DbServer other(dir.path("Etat1.dbf"), db::OpenOptions(db::ShareMode::Shared));
    other.goTop();
    ASSERT_TRUE(other.rLock());
    kontoSummenNachAbbruch(dir.path(), false);
  }
  EXPECT_EQ(summenOffen(dir.path()), 2) << "the locked account is still wrong";
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_TRUE(dir.ui().messages()[0].text.startsWith(
      "Beim Schließen eines Buchungsfensters konnten die Summen seines Kontos nicht eingetragen werden.\r\n\r\n"
      "Die Summen dieser Konten stimmen nicht mit ihren Buchungen überein und konnten im Moment nicht"));

  dir.ui().clear();
  kontoSummenNachAbbruch(dir.path(), false);
  EXPECT_EQ(summenOffen(dir.path()), 0);
  EXPECT_EQ(accounts(dir.path())[0], "2300.5204       Sport 40.00 60.00 01.02.2025");

  // The table check takes it away as well.
  ASSERT_TRUE(summenOffenMerken(dir.path()));
  ASSERT_TRUE(fileCheck(true));
  EXPECT_EQ(summenOffen(dir.path()), 0);
}
