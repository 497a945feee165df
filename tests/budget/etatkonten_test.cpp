/*
 * Tests the account helpers in etat against a copy of the school fixture tables, which SchoolData
 * makes in its own temporary directory for each test. The tests cover building and finding account
 * keys, selection and bookings filters, totals, search, deletion checks, locking, amount parsing,
 * the supplier list and the date checks. Because the directory is per test, writes such as
 * kontoAnlegen or overwriting ETAT2.DBF affect no other test. Most tests use the shared accounts
 * server from SchoolData::accounts(), which starts at the top in key order with deleted records
 * hidden.
 */
#include <gtest/gtest.h>

#include "budget/etatkonten.h"
#include "budgettest.h"

using namespace vz;

namespace {

class Konten : public ::testing::Test {
 protected:
  test::SchoolData m_school;
  QString data() const { return m_school.data(); }
  // Counts the rows the current filter lets through by walking from top to eof, so it leaves the
  // server at eof and callers must reposition before reading fields.
  int visible(db::DbServer& s) {
    int n = 0;
    for (s.goTop(); !s.eof(); s.skip()) ++n;
    return n;
  }
};

}  // namespace

// The number is padded to 15 characters, then a blank and the description follow: "2300" plus 12
// blanks is 16 characters, so the description starts at position 17, and the 15-character number
// in the second case needs no padding.
TEST_F(Konten, KeyFromPositionAndDescription) {
  const struct {
    const char* nummer;
    const char* bez;
    const char* key;
  } cases[] = {
      {"2300", "Lehrmittel", "2300            Lehrmittel"},
      {"1.2300.5200.001", "Projekte", "1.2300.5200.001 Projekte"},
      {"4711", "O'Neil", "4711            O'Neil"},
  };
  for (const auto& c : cases) EXPECT_EQ(etat::kontoKey(c.nummer, c.bez), QString::fromUtf8(c.key));

  // Stored it has 27 characters, the last one a blank.
  auto s = m_school.accounts();
  // kontoAnlegen leaves the server on the new record, which is why fieldGet can read it straight
  // away.
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("2300", "Lehrmittel")));
  const QString stored = s->fieldGet(u"KONTO").toString();
  // The built key has 26 characters, so the 27-wide field adds exactly one trailing blank.
  EXPECT_EQ(stored.size(), 27);
  EXPECT_EQ(stored, QStringLiteral("2300            Lehrmittel "));
  // No record lock may remain once kontoAnlegen has returned.
  EXPECT_TRUE(s->lockList().isEmpty());
}

TEST_F(Konten, ExistingKeysAreFound) {
  const QString file = m_school.etat1();
  // Only a whole key matches: a shortened description, a shorter number and a deleted account all
  // give false, while a key padded with blanks to field width is found just like the built one.
  EXPECT_TRUE(etat::kontoExists(file, etat::kontoKey("2300.5202", "Chemie")));
  EXPECT_TRUE(etat::kontoExists(file, "2300.5202       Chemie     "));
  EXPECT_FALSE(etat::kontoExists(file, etat::kontoKey("2300.5202", "Chem")));    // a beginning is another key
  EXPECT_FALSE(etat::kontoExists(file, etat::kontoKey("2300.5240", "Theatr")));  // deleted
  EXPECT_FALSE(etat::kontoExists(file, etat::kontoKey("2300.520", "Chemie")));
}

// Choices 1 to 3 compare the number part (characters 1 to 15), the description part (from
// character 17) or the whole key, and choice 4 is always true, so it shows all 45 visible
// accounts.
TEST_F(Konten, SelectionsByTheKeyParts) {
  auto s = m_school.accounts();
  ASSERT_TRUE(test::goKonto(*s, "2300.5202"));
  const QString key = s->fieldGet(u"KONTO").toString();
  const struct {
    const char* wahl;
    const char* text;
    int rows;
  } cases[] = {
      {"1", "substr(konto,1,15)='2300.5202      '", 1},
      {"2", "substr(konto,17,16)='Chemie     '", 1},
      {"3", "konto='2300.5202       Chemie     '", 1},
      {"4", "konto=konto", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wahl);
    const db::Predicate p = etat::kontoSelektion(c.wahl, key);
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.text(), c.text);
    s->setFilter(p);
    EXPECT_EQ(visible(*s), c.rows);
  }
  // A choice outside 1 to 4, here "5", yields an empty predicate.
  EXPECT_TRUE(etat::kontoSelektion("5", key).isEmpty());

  // Two accounts of one budget position and a description shared by two positions.
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("2300.5202", "Chemie-Neu")));
  // With a second account under 2300.5202 and a second Chemie under 2400.1, choices 1 and 2 each
  // see two rows, while choice 3 still sees only the exact key.
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("2400.1", "Chemie")));
  s->setFilter(etat::kontoSelektion("1", key));
  EXPECT_EQ(visible(*s), 2);
  s->setFilter(etat::kontoSelektion("2", key));
  EXPECT_EQ(visible(*s), 2);
  s->setFilter(etat::kontoSelektion("3", key));
  EXPECT_EQ(visible(*s), 1);
}

// An apostrophe in a key neither breaks a filter nor widens it.
TEST_F(Konten, ApostropheInKeys) {
  auto s = m_school.accounts();
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("47'11", "O'Neil")));
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("47'11", "Other")));
  // leftJustified(27) pads the key to the stored width, the form in which the selections receive
  // it.
  const QString key = etat::kontoKey("47'11", "O'Neil").leftJustified(27);
  const struct {
    const char* wahl;
    int rows;
  } cases[] = {{"1", 2}, {"2", 1}, {"3", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wahl);
    const db::Predicate p = etat::kontoSelektion(c.wahl, key);
    ASSERT_TRUE(p.isValid()) << p.error().toStdString();
    s->setFilter(p);
    EXPECT_EQ(visible(*s), c.rows);
  }
  // buchungsFilter compares Konto with == against the key exactly as given, here the padded one,
  // apostrophes included.
  EXPECT_EQ(etat::buchungsFilter(key).text(), "Konto=='47'11           O'Neil     '");
  // The bookings filter selects exactly the account's bookings.
  db::DbServer b(data() + "ETAT2.DBF");
  b.setDeletedHidden(true);
  // Given a key without its trailing blanks, the filter still admits only rows whose stored value
  // is the full 27-character key, as the loop checks row by row.
  b.setFilter(etat::buchungsFilter("2300.5202       Chemie"));
  int n = 0;
  for (b.goTop(); !b.eof(); b.skip()) {
    EXPECT_EQ(b.fieldGet(u"KONTO").toString(), "2300.5202       Chemie     ");
    ++n;
  }
  EXPECT_GT(n, 0);
  // The new 47'11 account has no bookings, so the filter must show nothing rather than widen to
  // other rows.
  b.setFilter(etat::buchungsFilter(key));
  b.goTop();
  EXPECT_TRUE(b.eof());
}

TEST_F(Konten, TotalsFollowTheFilterAndKeepThePosition) {
  auto s = m_school.accounts();
  ASSERT_TRUE(test::goKonto(*s, "2300.5204"));
  // summen walks the accounts, yet the server must be back on the same record afterwards.
  const std::uint32_t here = s->recNo();
  etat::Summen all = etat::summen(*s);
  EXPECT_EQ(s->recNo(), here);
  // Across all visible accounts, the remainder equals allotted minus spent within half a cent.
  EXPECT_NEAR(all.rest, all.verfuegung - all.verbraucht, 0.005);

  // Choice 1 on the Sport key narrows to the single 2300.5204 account, and goTop moves onto the
  // first row the new filter admits.
  s->setFilter(etat::kontoSelektion("1", "2300.5204       Sport      "));
  s->goTop();
  const etat::Summen sport = etat::summen(*s);
  EXPECT_DOUBLE_EQ(sport.verfuegung, 8000.00);
  EXPECT_DOUBLE_EQ(sport.verbraucht, 8488.56);
  // 8000.00 minus 8488.56 gives the negative remainder -488.56.
  EXPECT_NEAR(sport.rest, -488.56, 0.001);

  // German thousand dots and decimal commas, CRLF with a blank line between lines, and the
  // currency suffix from waehrung.
  const QString lines2002 =
      "Gesamtverfügungsbetrag:     8.000,00 EU\r\n\r\nVerbrauchte Mittel               :     8.488,56 EU\r\n\r\n"
      "Restmittel                               :      -488,56 EU";
  EXPECT_EQ(etat::summenText(sport, 2002), lines2002);
  // The years 2001 and 1999 give DM, while 2002, 2025 and 0 give EU.
  EXPECT_EQ(etat::summenText(sport, 2001), QString(lines2002).replace(" EU", " DM"));
  EXPECT_EQ(etat::waehrung(1999), " DM");
  EXPECT_EQ(etat::waehrung(2025), " EU");
  EXPECT_EQ(etat::waehrung(0), " EU");  // no known year
}

TEST_F(Konten, SearchIsAPrefixMatchIgnoringCase) {
  auto s = m_school.accounts();
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("ABC.1", "Extra")));
  ASSERT_TRUE(test::goKonto(*s, "2300.6320"));
  const std::uint32_t here = s->recNo();
  // keyAt reads the key through a separate server, so the searched server's position stays
  // undisturbed.
  const auto keyAt = [&](std::uint32_t recno) {
    db::DbServer r(m_school.etat1());
    r.goTo(recno);
    return r.fieldGet(u"KONTO").toString();
  };
  // The search text is trimmed and matched case-insensitively against the beginnings of keys, so "
  // abc " finds ABC.1.
  EXPECT_EQ(keyAt(etat::sucheKonto(*s, "  abc ")), "ABC.1           Extra      ");
  EXPECT_EQ(keyAt(etat::sucheKonto(*s, "2300.52")), "2300.5200       Lehrmittel ");  // first in key order
  // An empty text matches the first account in key order.
  EXPECT_EQ(keyAt(etat::sucheKonto(*s, "")), "0200.5200       Schulleit. ");
  // When nothing matches, record number 0 comes back.
  EXPECT_EQ(etat::sucheKonto(*s, "9999"), 0u);
  EXPECT_EQ(s->recNo(), here);
}

TEST_F(Konten, DeleteOnlyUnusedAccountsWithoutAmounts) {
  auto s = m_school.accounts();
  // Amounts stored.
  ASSERT_TRUE(test::goKonto(*s, "2300.1780"));  // allotted 0, spent 535,03
  // Any stored amount blocks deletion, whether a zero allotment with spending or an allotment with
  // a blank spent field.
  EXPECT_EQ(etat::loeschPruefung(*s, data()), etat::LoeschGrund::Betraege);
  ASSERT_TRUE(test::goKonto(*s, "2300.9352"));  // allotted 2600, spent blank
  EXPECT_EQ(etat::loeschPruefung(*s, data()), etat::LoeschGrund::Betraege);
  // Amounts 0, but bookings refer to the account.
  ASSERT_TRUE(test::goKonto(*s, "2300.5202"));
  // Both amounts are zeroed, so only the bookings in ETAT2 are left to block deletion.
  ASSERT_TRUE(s->putFields({{s->fieldPos(u"V_BETR"), 0.0}, {s->fieldPos(u"B_BETR"), 0.0}}));
  EXPECT_EQ(etat::loeschPruefung(*s, data()), etat::LoeschGrund::Buchungen);
  // Amounts 0 and no booking, but standard bookings.
  ASSERT_TRUE(test::goKonto(*s, "2300.6510"));
  ASSERT_TRUE(s->putFields({{s->fieldPos(u"V_BETR"), 0.0}}));
  // Standard bookings are reported with the same Buchungen reason as ordinary bookings.
  EXPECT_EQ(etat::loeschPruefung(*s, data()), etat::LoeschGrund::Buchungen);
  // A new account is free; it goes, marked deleted.
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("9000", "Neu")));
  const std::uint32_t recno = s->recNo();
  EXPECT_EQ(etat::loeschPruefung(*s, data()), etat::LoeschGrund::Frei);
  // kontoLoeschen only marks the record, so a raw server that shows deleted records still finds it
  // at the same record number.
  ASSERT_TRUE(etat::kontoLoeschen(*s));
  db::DbServer raw(m_school.etat1());
  raw.setDeletedHidden(false);
  raw.goTo(recno);
  EXPECT_TRUE(raw.deleted());
  // A bookings table that cannot be read keeps the account.
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("9001", "Neu")));
  // Overwriting ETAT2.DBF with text makes the bookings unreadable, and the check then answers
  // NichtLesbar rather than Frei.
  test::writeFile(data() + "ETAT2.DBF", "kaputt");
  EXPECT_EQ(etat::loeschPruefung(*s, data()), etat::LoeschGrund::NichtLesbar);
}

TEST_F(Konten, LockedRecordsStayUnchanged) {
  auto s = m_school.accounts();
  ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("9000", "Neu")));
  const std::uint32_t recno = s->recNo();
  db::DbServer other(m_school.etat1(), db::OpenOptions(db::ShareMode::Shared));
  // A second shared server holds the record lock, so both writes must fail and leave the record
  // untouched.
  ASSERT_TRUE(other.rLock(recno));
  EXPECT_FALSE(etat::kontoLoeschen(*s));
  EXPECT_FALSE(etat::verfuegungSetzen(*s, 100));
  other.unlock();
  // Re-read after unlocking, the record is neither deleted nor given an allotment.
  s->goTo(recno);
  EXPECT_FALSE(s->deleted());
  EXPECT_EQ(s->fieldGet(u"V_BETR").toNumber(), 0);
}

TEST_F(Konten, AllottedAmountWritesRemainder) {
  auto s = m_school.accounts();
  ASSERT_TRUE(test::goKonto(*s, "2300.5204"));  // spent 8.488,56
  const QString lBuch = s->fieldGet(u"L_BUCH").toString();
  // betragAusText turns the padded text "   9.000,50" into 9000.50.
  ASSERT_TRUE(etat::verfuegungSetzen(*s, etat::betragAusText("   9.000,50")));
  db::DbServer r(m_school.etat1());
  r.goTo(s->recNo());
  EXPECT_DOUBLE_EQ(r.fieldGet(u"V_BETR").toNumber(), 9000.50);
  EXPECT_DOUBLE_EQ(r.fieldGet(u"B_BETR").toNumber(), 8488.56);
  // The remainder 9000.50 minus 8488.56, which is 511.94, is written to R_BETR, while B_BETR and
  // L_BUCH stay as they were.
  EXPECT_NEAR(r.fieldGet(u"R_BETR").toNumber(), 511.94, 0.001);
  EXPECT_EQ(r.fieldGet(u"L_BUCH").toString(), lBuch);
  EXPECT_TRUE(s->lockList().isEmpty());
}

TEST_F(Konten, AmountTextsAsShown) {
  // Dots group thousands and a comma marks decimals, leading blanks and missing grouping still
  // parse, and empty or non-numeric text gives 0.
  const std::pair<const char*, double> cases[] = {{"1.234.567,89", 1234567.89},
                                                  {"       12,50", 12.5},
                                                  {"7", 7},
                                                  {"1234,5", 1234.5},
                                                  {"", 0},
                                                  {"abc", 0},
                                                  {"-3,10", -3.1}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(etat::betragAusText(text), value) << text;
}

TEST_F(Konten, NewAccountOnAReadOnlyTableLeavesNothing) {
  db::DbServer ro(m_school.etat1(), db::OpenOptions(db::ShareMode::Shared, true));
  const std::uint32_t before = ro.recCount();
  // kontoAnlegen fails on this server, and a fresh server counts the same number of records, so no
  // empty record is left behind.
  EXPECT_FALSE(etat::kontoAnlegen(ro, etat::kontoKey("9000", "Neu")));
  EXPECT_EQ(db::DbServer(m_school.etat1()).recCount(), before);
}

TEST_F(Konten, SupplierNamesInIndexOrder) {
  const QStringList names = etat::lieferantenListe(data());
  EXPECT_EQ(names.size(), 58);  // 60 suppliers, 2 deleted
  // Each name has the 20 characters of the stored LIEFERER field.
  for (const QString& n : names) EXPECT_EQ(n.size(), 20);
  db::DbServer s(data() + "ETAT3.DBF");
  s.setDeletedHidden(true);
  // The expected list walks ETAT3 in its ETAT3 order with deleted records hidden, and the names
  // must match that order exactly.
  ASSERT_TRUE(s.setOrder(QStringLiteral("ETAT3")));
  QStringList expected;
  for (s.goTop(); !s.eof(); s.skip()) expected << s.fieldGet(u"LIEFERER").toString();
  EXPECT_EQ(names, expected);
  // A directory without the table yields an empty list.
  EXPECT_TRUE(etat::lieferantenListe(data() + "fehlt/").isEmpty());
}

TEST_F(Konten, DateChecksOfTheBookingDialogs) {
  const struct {
    const char* typed;
    const char* message;
    const char* after;
    int caret;
  } cases[] = {
      {"12.05.2025", "", "12.05.2025", 0},
      {"  .  .    ", "", "  .  .    ", 0},
      {"", "", "", 0},
      {"12.05.14  ", "Datumseingabe muß mit\r\nJahrhundertangabe erfolgen!", "12.05.2014", 10},
      {"12.05.2   ", "Bitte Datum korrekt eingeben!", "12.05.2002", 0},
      // No date: the text stays as typed.
      {"12.05.   ", "Bitte Datum korrekt eingeben!", "12.05.   ", 0},
      {"31.02.2025", "Bitte korrektes Datum eingeben !", "31.02.2025", 0},  // ten characters, no date
      {"1x.05.2025", "Bitte Datum korrekt eingeben!", "1x.05.2025", 0},
      {"32.13.99  ", "Datumseingabe muß mit\r\nJahrhundertangabe erfolgen!", "32.13.99  ", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A valid full date, an empty mask or empty text pass unchanged; a two-digit year is widened
    // (14 becomes 2014) but flagged with caret 10, and a one-digit year becomes 2002 with the
    // general message.
    const etat::DatumsPruefung p = etat::datumPruefen(QString::fromLatin1(c.typed));
    EXPECT_EQ(p.message, QString::fromUtf8(c.message));
    EXPECT_EQ(p.text, QString::fromLatin1(c.after));
    // The caret is only compared when there is a message.
    if (!p.message.isEmpty()) {
      EXPECT_EQ(p.caret, c.caret);
    }
  }
  // sortierDatum turns dd.mm.yyyy into yyyymmdd, and a blank mask becomes eight blanks.
  EXPECT_EQ(etat::sortierDatum("03.01.2025"), "20250103");
  EXPECT_EQ(etat::sortierDatum("  .  .    "), "        ");
}
