#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>
#include <cstdio>

#include "data/filecheck.h"
#include "data/kontosummen.h"
#include "data/records.h"
#include "datatestutil.h"
#include "platform/base/privateprofile.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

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
  EXPECT_EQ(summenOffen(dir.path()), std::nullopt);
  ASSERT_TRUE(summenOffenMerken(dir.path()));
  const std::optional<QString> first = summenOffen(dir.path());
  ASSERT_TRUE(summenOffenMerken(dir.path()));
  const std::optional<QString> second = summenOffen(dir.path());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second) << "each raise leaves a mark of its own";
  summenOffenErledigt(dir.path(), first);  // read before the second window's mark: it stays
  EXPECT_EQ(summenOffen(dir.path()), second);

  {
    db::DbServer other(dir.path("Etat1.dbf"), db::OpenOptions(db::ShareMode::Shared));
    other.goTop();
    ASSERT_TRUE(other.rLock());
    kontoSummenNachAbbruch(dir.path(), false);
  }
  EXPECT_EQ(summenOffen(dir.path()), second) << "the locked account is still wrong";
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_TRUE(dir.ui().messages()[0].text.startsWith(
      "Beim Schließen eines Buchungsfensters konnten die Summen seines Kontos nicht eingetragen werden.\r\n\r\n"
      "Die Summen dieser Konten stimmen nicht mit ihren Buchungen überein und konnten im Moment nicht"));

  dir.ui().clear();
  kontoSummenNachAbbruch(dir.path(), false);
  EXPECT_EQ(summenOffen(dir.path()), std::nullopt);
  EXPECT_EQ(accounts(dir.path())[0], "2300.5204       Sport 40.00 60.00 01.02.2025");

  // The table check takes it away as well.
  ASSERT_TRUE(summenOffenMerken(dir.path()));
  ASSERT_TRUE(fileCheck(true));
  EXPECT_EQ(summenOffen(dir.path()), std::nullopt);
}

// Another workstation that raises the mark on the parent's word ("r"), answering "raised <n>".
TEST(KontoSummenChild, RaisesTheMark) {
  const QString data = qEnvironmentVariable("VZ_MARK_DATA");
  if (data.isEmpty()) GTEST_SKIP() << "runs as the other workstation of KontoSummen";
  char c;
  int n = 0;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
    if (c != 'r') continue;
    ASSERT_TRUE(summenOffenMerken(data));
    std::printf("raised %d\n", ++n);
    std::fflush(stdout);
  }
}

// A slow mend read the mark; meanwhile another workstation raised it, a quicker mend found every
// account in order and took it away, and the other workstation raised it again (a booking whose
// totals are behind once more). The slow mend, done, takes nothing away: the newer mark stays
// until a mend that saw it finds every account in order.
TEST(KontoSummen, AMarkRaisedAgainAfterAQuickerMendOutlivesTheSlowMend) {
  DataDir dir;
  createAllTables(dir.path());
  fill(dir.path(), {{kSport, 100, 40, 60}}, {{kSport, 40}});
  auto other = test::startChildTest(QStringLiteral("KontoSummenChild.RaisesTheMark"), {{"VZ_MARK_DATA", dir.path()}});
  int raised = 0;
  const auto raise = [&] {
    other->write("r");
    return test::waitForOutput(*other, "raised " + QByteArray::number(++raised));
  };

  ASSERT_TRUE(raise());
  const std::optional<QString> slow = summenOffen(dir.path());  // the slow mend's start
  ASSERT_TRUE(slow);
  ASSERT_TRUE(raise());
  kontoSummenNachAbbruch(dir.path(), false);  // the quick mend: every account in order
  ASSERT_EQ(summenOffen(dir.path()), std::nullopt);
  ASSERT_TRUE(raise());
  const std::optional<QString> newer = summenOffen(dir.path());
  ASSERT_TRUE(newer);
  summenOffenErledigt(dir.path(), slow);  // the slow mend, every account in order as it saw them
  EXPECT_EQ(summenOffen(dir.path()), newer);

  kontoSummenNachAbbruch(dir.path(), false);
  EXPECT_EQ(summenOffen(dir.path()), std::nullopt);
  EXPECT_TRUE(dir.ui().messages().empty());
  other->closeWriteChannel();
  EXPECT_TRUE(other->waitForFinished(60000));
  EXPECT_EQ(other->exitCode(), 0);
}

// An entry the program did not write (a number at the top of the range, zero, below zero, text,
// nothing) is a mark all the same: read without harm, raised past, and taken away by a mend
// that puts the totals right.
TEST(KontoSummen, AMarkTheProgramDidNotWriteIsMendedAndTakenAway) {
  const char* values[] = {"2147483647", "9223372036854775807", "0", "-3", "abc", ""};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    DataDir dir;
    createAllTables(dir.path());
    fill(dir.path(), {{kSport, 100, 0, 100}}, {{kSport, 40}});
    PrivateProfile ini(dir.path("QXuser.INI"));
    ASSERT_TRUE(ini.writeString("Etat", "SummenOffen", QString::fromLatin1(value)));
    EXPECT_EQ(summenOffen(dir.path()), QString::fromLatin1(value));

    // Raised past: another window's mark replaces it.
    ASSERT_TRUE(summenOffenMerken(dir.path()));
    const std::optional<QString> raised = summenOffen(dir.path());
    ASSERT_TRUE(raised);
    EXPECT_NE(raised, QString::fromLatin1(value));
    ASSERT_TRUE(ini.writeString("Etat", "SummenOffen", QString::fromLatin1(value)));

    kontoSummenNachAbbruch(dir.path(), false);
    EXPECT_EQ(accounts(dir.path()), QStringList{"2300.5204       Sport 40.00 60.00 01.02.2025"});
    EXPECT_EQ(summenOffen(dir.path()), std::nullopt);
    EXPECT_EQ(ini.readString(u"Etat", u"SummenOffen"), std::nullopt) << "read back from the file";
  }
}
