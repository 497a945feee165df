/*
 * Tests the journal window and its helper functions: the sort cycle, the week, account, payee and
 * month filters, the sums and the sum text. The fixture appends three bookings to ETAT2.DBF around
 * the turn of the year, then opens the window. The tests compute their expected counts and sums
 * from the raw table through bookings(), then compare them with the window's model rows and
 * journal::summe. A dialog answer is installed with a DialogRunnerGuard before the command that
 * opens that dialog.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "budget/dlgselekt.h"
#include "budget/dtajournal.h"
#include "budget/journal.h"
#include "budgettest.h"
#include "platform/grid/databrowser.h"
#include "platform/grid/servermodel.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

using namespace vz;

namespace {

// Blank padding is trimmed first, and text that does not fit dd.MM.yyyy gives an invalid QDate.
QDate datum(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy")); }

// The bookings of "ETAT2.DBF" read without the program's index or filter.
struct JournalBooking {
  QString konto, empf, bDatum;
  double betrag;
};
// Deleted records are hidden, as in the window, but no index is set, so the bookings come in
// physical order.
QList<JournalBooking> bookings(const QString& file) {
  db::DbServer s(file, db::OpenOptions(db::ShareMode::Shared));
  s.setDeletedHidden(true);
  QList<JournalBooking> out;
  for (s.goTop(); !s.eof(); s.skip())
    out << JournalBooking{s.fieldGet(u"KONTO").toString(), s.fieldGet(u"EMPF").toString(),
                          s.fieldGet(u"B_DATUM").toString(), s.fieldGet(u"BETRAG").toNumber()};
  return out;
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bookings around the turn of the year: 29.12.2025 and 02.01.2026 lie in ISO week 1 of 2026,
    // 31.12.2020 in week 53.
    db::DbServer s(m_school.data() + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
    // The index is opened before appending, so the new records also get entries in ETAT2.CDX.
    s.setIndex(m_school.data() + "ETAT2.CDX");
    const char* extra[][3] = {
        {"29.12.2025", "O'Neil", "12.5"}, {"02.01.2026", "Jahreswechsel", "7.25"}, {"31.12.2020", "Alt", "1"}};
    for (const auto& e : extra) {
      ASSERT_TRUE(s.append());
      EXPECT_TRUE(s.fieldPut(u"KONTO", QStringLiteral("2300.5204       Sport")));
      EXPECT_TRUE(s.fieldPut(u"B_DATUM", QString::fromLatin1(e[0])));
      EXPECT_TRUE(s.fieldPut(u"EMPF", QString::fromLatin1(e[1])));
      EXPECT_TRUE(s.fieldPut(u"BETRAG", QString::fromLatin1(e[2]).toDouble()));
      s.unlock();
    }
    // Closed before the window opens its own server on the same file, so the window sees the
    // appended bookings.
    s.close();
    m_window = std::make_unique<DtaJournal>(nullptr);
    m_window->show();
  }
  // This is the window's own server, so moving its record here also moves the record that
  // filterByColumn reads its value from.
  db::DbServer& server() { return *m_window->server(); }
  // Fetches every batch first, so the count covers the whole filtered table and not just the first
  // batch the browser loaded.
  int rows() const {
    auto* model = m_window->allgBrowser()->serverModel();
    while (model->canFetchMore({})) model->fetchMore({});
    return model->rowCount();
  }
  // On success the window's server stays on the matching record; otherwise it ends at eof.
  bool goEmpf(const QString& empf) {
    for (server().goTop(); !server().eof(); server().skip())
      if (server().fieldGet(u"EMPF").toString().trimmed() == empf) return true;
    return false;
  }
  // Installs the answer for the next DlgSelekt: check the named radio button, then press OK. It
  // must be set before the filterByColumn call that opens the dialog.
  void chooseInSelekt(const char* radio) {
    m_runner.reset();  // the old guard restores its predecessor first
    m_runner = std::make_unique<gui::DialogRunnerGuard>([radio](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgSelekt&>(dialog);
      return test::runModal(d, [&d, radio] {
        d.control<gui::RadioButton>(QString::fromLatin1(radio))->setChecked(true);
        d.pshOk();
      });
    });
  }

  test::SchoolData m_school;
  std::unique_ptr<DtaJournal> m_window;
  std::unique_ptr<gui::DialogRunnerGuard> m_runner;
};

// Seven presses run through all the captions and come back to the booking date order, whose index
// is named DATUM. A caption the cycle does not know gives an empty caption.
TEST_F(Journal, SortCycleReturnsAfterSevenSteps) {
  EXPECT_EQ(m_window->sortierung(), "Buchungsdatum");
  EXPECT_EQ(m_window->selektion(), "keine");
  const QStringList captions = {"Rechnungsdatum", "Betrag",           "Leistung",     "Empfänger",
                                "Haushalts-Nr.",  "Kontobezeichnung", "Buchungsdatum"};
  for (const QString& caption : captions) {
    m_window->pshSortier();
    EXPECT_EQ(m_window->sortierung(), caption);
  }
  EXPECT_EQ(server().orderInfo(db::OrderInfoKind::Name).toString().toUpper(), "DATUM");
  EXPECT_EQ(journal::naechsteSortierung("unbekannt").caption, "");
}

// ISO week numbers repeat at the turn of the year; the week filter keeps to the clicked day's
// week and, when that day lies in the budget year, to the year's dates.
TEST_F(Journal, WeekFilterKeepsToTheClickedWeekAndTheBudgetYear) {
  // woche gives the ISO week number, so 29.12.2025 is week 1 and 01.01.2021 is week 53. A blank
  // date gives 0.
  EXPECT_EQ(journal::woche("29.12.2025"), 1);
  EXPECT_EQ(journal::woche("01.01.2021"), 53);
  EXPECT_EQ(journal::woche("  .  .    "), 0);
  struct Case {
    int jahr;
    const char* clicked;
    QStringList passes, fails;
  } cases[] = {
      // 2024: 01.01. to 07.01. and 30.12. to 31.12. are both week 1.
      {2024, "03.01.2024", {"01.01.2024", "07.01.2024"}, {"30.12.2024", "31.12.2024", "08.01.2024", "31.12.2023"}},
      {2024, "31.12.2024", {"30.12.2024", "31.12.2024"}, {"01.01.2024", "02.01.2024", "01.01.2025"}},
      // 2026 has a week 53 that runs into 2027.
      {2026, "29.12.2026", {"28.12.2026", "31.12.2026"}, {"01.01.2027", "03.01.2027", "27.12.2026"}},
      // A day outside the budget year keeps its whole week.
      {2014, "29.12.2026", {"28.12.2026", "03.01.2027"}, {"04.01.2027"}},
  };
  for (const Case& c : cases) {
    // The "2" argument picks the week filter, as the expected ". Woche" text shows.
    const journal::Selektion sel = journal::datumSelektion("2", c.clicked, c.jahr);
    ASSERT_TRUE(sel.filter.isValid()) << c.clicked;
    EXPECT_EQ(sel.text, QString::number(journal::woche(c.clicked)) + ". Woche    ");
    // A MapContext holding only B_DATUM lets the filter be tested without a table.
    db::MapContext record;
    for (const QString& d : c.passes) {
      record.set("B_DATUM", Value(d));
      EXPECT_TRUE(sel.filter.test(record)) << c.jahr << " " << c.clicked << " " << d.toStdString();
    }
    for (const QString& d : c.fails) {
      record.set("B_DATUM", Value(d));
      EXPECT_FALSE(sel.filter.test(record)) << c.jahr << " " << c.clicked << " " << d.toStdString();
    }
  }

  // In the window (budget year 2014): 02.01.2026 shows the bookings of 29.12.2025 to 04.01.2026.
  ASSERT_TRUE(goEmpf("Jahreswechsel"));
  chooseInSelekt("RBDWAHL2");
  // Column 5 filters on the booking date. The clicked 02.01.2026 lies outside the budget year
  // 2014, so only the start of the condition is checked.
  m_window->filterByColumn(5);
  EXPECT_TRUE(server().filterText().startsWith("week(ctod(b_Datum))=1 .and. ")) << server().filterText().toStdString();
  EXPECT_EQ(m_window->selektion(), "1. Woche    ");
  // Counted from the raw table. Only the two bookings added for 29.12.2025 and 02.01.2026 fall in
  // that week, and the one dated 31.12.2020 (week 53) does not.
  int expected = 0;
  for (const JournalBooking& b : bookings(m_school.data() + "ETAT2.DBF"))
    if (datum(b.bDatum) >= QDate(2025, 12, 29) && datum(b.bDatum) <= QDate(2026, 1, 4)) ++expected;
  EXPECT_EQ(expected, 2);
  EXPECT_EQ(rows(), expected);
  QStringList payees;
  for (server().goTop(); !server().eof(); server().skip()) payees << server().fieldGet(u"EMPF").toString().trimmed();
  EXPECT_TRUE(payees.contains("O'Neil"));
  EXPECT_TRUE(payees.contains("Jahreswechsel"));
}

TEST_F(Journal, FiltersAndSums) {
  const QList<JournalBooking> all = bookings(m_school.data() + "ETAT2.DBF");
  const auto sumOf = [&all](const std::function<bool(const JournalBooking&)>& pass) {
    double s = 0;
    for (const JournalBooking& b : all)
      if (pass(b)) s += b.betrag;
    return s;
  };
  // With no filter, the journal's sum equals the sum over every undeleted booking.
  EXPECT_NEAR(journal::summe(server()), sumOf([](const JournalBooking&) { return true; }), 0.005);

  // An apostrophe in a payee is a value, not part of the condition.
  ASSERT_TRUE(goEmpf("O'Neil"));
  // Yes answers the box that asks whether only this payee should be shown.
  m_school.ui.answer(MsgAnswer::Yes);
  m_window->filterByColumn(2);
  // The value keeps the field's padding to 16 characters and stays inside one pair of quotes,
  // apostrophe included.
  EXPECT_EQ(server().filterText(), "empf=='O'Neil          '");
  EXPECT_EQ(m_window->selektion(), "Empfänger");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(m_school.texts().last(), "Soll nur O'NEIL angezeigt werden?");
  // summe walks the records, so this checks that it returns to the record it started on.
  server().goBottom();
  const std::uint32_t before = server().recNo();
  EXPECT_NEAR(journal::summe(server()), 12.5, 0.005);
  EXPECT_EQ(server().recNo(), before);

  // No: everything again, under the always-true text.
  m_school.ui.answer(MsgAnswer::No);
  // Answering No replaces the payee filter with a condition that every record meets.
  m_window->filterByColumn(3);
  EXPECT_EQ(server().filterText(), "empf=empf");
  EXPECT_EQ(m_window->selektion(), "Keine      ");
  EXPECT_EQ(rows(), all.size());

  // The budget position of an account.
  server().goTop();
  // Padding to 27 characters makes the first 15 a full key even for a short KONTO. For "2300.5204
  // Sport" they are "2300.5204" and six spaces.
  const QString key = server().fieldGet(u"KONTO").toString().leftJustified(27, u' ');
  chooseInSelekt("RBDWAHL1");
  m_window->filterByColumn(1);
  EXPECT_EQ(server().filterText(), "substr(konto,1,15)='" + key.left(15) + "'");
  EXPECT_EQ(m_window->selektion(), "Konto-Nr.   ");
  const auto sameHhst = [&key](const JournalBooking& b) {
    return b.konto.leftJustified(27, u' ').left(15) == key.left(15);
  };
  EXPECT_EQ(rows(), int(std::count_if(all.begin(), all.end(), sameHhst)));
  EXPECT_NEAR(journal::summe(server()), sumOf(sameHhst), 0.005);

  // The month of a booking date, any year; the sort keeps it.
  ASSERT_TRUE(goEmpf("Jahreswechsel"));
  chooseInSelekt("RBDWAHL3");
  m_window->filterByColumn(5);
  // Characters 4 and 5 of dd.MM.yyyy are the month, "01" for 02.01.2026. mid(3, 2) reads the same
  // two characters, counting from zero.
  EXPECT_EQ(server().filterText(), "substr(b_datum,4,2)='01'");
  EXPECT_EQ(m_window->selektion(), "Monat 01");
  const auto january = [](const JournalBooking& b) { return b.bDatum.mid(3, 2) == "01"; };
  // Changing the sort order keeps the month filter.
  m_window->pshSortier();
  EXPECT_EQ(server().filterText(), "substr(b_datum,4,2)='01'");
  EXPECT_EQ(rows(), int(std::count_if(all.begin(), all.end(), january)));

  // Cancel and the columns without a filter only go to the first record.
  m_runner.reset();
  // done(2) cancels the selection dialog. Each listed column then keeps the existing filter and
  // only moves to the top, and a step back from there reaching bof proves the record is the first.
  m_runner = std::make_unique<gui::DialogRunnerGuard>(
      [](gui::DialogWindow& d) { return test::runModal(d, [&d] { d.done(2); }); });
  for (int column : {1, 4, 5, 6, 7}) {
    server().goBottom();
    m_window->filterByColumn(column);
    EXPECT_EQ(server().filterText(), "substr(b_datum,4,2)='01'");
    server().skip(-1);
    EXPECT_TRUE(server().bof()) << column;
  }
}

TEST_F(Journal, SumBoxShowsTheCurrency) {
  // The amount is written in German format, right-aligned to 12 characters. The currency is DM for
  // the year 2001 and EU for 2002.
  EXPECT_EQ(journal::summenText(1234.5, 2001), "    1.234,50 DM");
  EXPECT_EQ(journal::summenText(0, 2002), "        0,00 EU");
  m_window->pshSumme();
  const auto messages = m_school.ui.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().caption, "Gebuchte Summe:");
  EXPECT_TRUE(messages.back().text.endsWith(" EU"));
}

}  // namespace
