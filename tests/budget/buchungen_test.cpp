/*
 * Checks the bookings window and its helpers against the dBASE tables they write: bookings in
 * ETAT2.DBF, account totals in ETAT1.DBF and templates in STANDARD.DBF. Each fixture test opens
 * its own shared servers on the school's test data and compares what it reads back with a small
 * in-memory model. In that model, an account's spent amount is the sum of its live bookings and
 * its remainder is its planned amount minus that sum. The Dialogs helper answers modal dialogs in
 * the order they appear. Two-workstation tests start this same binary as a child, which runs a
 * BookingsChild test, and trade one-line signals with it over stdout and stdin.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <string>

#include "data/kontosummen.h"
#include "budget/buchungen.h"
#include "budget/commands.h"
#include "budget/dlgeditbuchung.h"
#include "budget/dlgeditkonto.h"
#include "budget/dlgkontowahl.h"
#include "budget/dlgneubuchung.h"
#include "budget/dlgstandard.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "budget/etatkonten.h"
#include "controls/sle_num.h"
#include "budgettest.h"
#include "support/errorbox.h"
#include "support/testsupport.h"
#include "platform/base/picture.h"
#include "platform/report/printservice.h"
#include "printouts/dlgausdruck.h"
#include "printouts/standardreports.h"
#include "platform/grid/databrowser.h"
#include "platform/grid/servermodel.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

using namespace vz;

namespace {

// Account keys with their trailing blanks. They are compared with KONTO exactly, so the padding
// must stay as written.
const QString kSport = QStringLiteral("2300.5204       Sport      ");
const QString kChemie = QStringLiteral("2300.5202       Chemie     ");

// Replaces the whole text of a named line edit: selectAll followed by insert overwrites the old
// text. ASSERT_NE returns only from this helper, so a missing or non-edit control fails the test
// while the caller carries on.
void type(gui::Window& w, const char* name, const QString& text) {
  auto* edit = dynamic_cast<QLineEdit*>(w.control(QString::fromLatin1(name))->asWidget());
  ASSERT_NE(edit, nullptr) << name;
  edit->setFocus();
  edit->selectAll();
  edit->insert(text);
}

// Answers the modal dialogs in turn: each act runs inside the next dialog's loop.
class Dialogs {
 public:
  // Installs the guard for this object's lifetime. Each dialog that opens takes the front act. If
  // no act is queued, the failure is recorded and -1 is returned without running the dialog's
  // loop. m_acts is declared before m_guard, so the guard is destroyed first and can never fire
  // into a destroyed deque.
  Dialogs()
      : m_guard([this](gui::DialogWindow& d) {
          EXPECT_FALSE(m_acts.empty()) << "unexpected dialog " << d.windowTitle().toStdString();
          if (m_acts.empty()) return -1;
          // The act is copied out before pop_front so it stays alive while runModal executes it.
          auto act = m_acts.front();
          m_acts.pop_front();
          return test::runModal(d, [&d, act] { act(d); });
        }) {}
  template <class T>
  Dialogs& then(std::function<void(T&)> act) {
    m_acts.push_back([act](gui::DialogWindow& d) {
      auto* t = dynamic_cast<T*>(&d);
      ASSERT_NE(t, nullptr) << d.windowTitle().toStdString();
      act(*t);
    });
    return *this;
  }
  // Tests check this after the command to prove that every expected dialog actually appeared.
  bool done() const { return m_acts.empty(); }

 private:
  // Pending acts, oldest first. Each is consumed by exactly one dialog.
  std::deque<std::function<void(gui::DialogWindow&)>> m_acts;
  gui::DialogRunnerGuard m_guard;
};

// One booking as the model keeps it.
struct Booking {
  // Account key exactly as stored, blanks included.
  QString konto;
  double betrag = 0;
  // The record's deletion mark. Deleted records stay in the model so record numbers keep lining
  // up.
  bool deleted = false;
};
using Model = std::map<std::uint32_t, Booking>;

// Each test gets fresh school data. m_window is the bookings window under test, when one is open.
class Bookings : public ::testing::Test {
 protected:
  // Drops the window without calling pshClose, so no closing step rewrites totals after the test
  // body.
  void TearDown() override { m_window.reset(); }

  // Opens a new shared server on a table in the school's data folder. Deleted records are left
  // visible so that record numbers run from 1 to recCount without gaps.
  std::unique_ptr<db::DbServer> table(const char* name) const {
    auto s = std::make_unique<db::DbServer>(m_school.data() + QString::fromLatin1(name),
                                            db::OpenOptions(db::ShareMode::Shared));
    s->setDeletedHidden(false);
    return s;
  }
  // Reads every ETAT2 record, deleted ones included, keyed by record number.
  Model readModel() const {
    Model m;
    auto s = table("ETAT2.DBF");
    for (std::uint32_t r = 1; r <= s->recCount(); ++r) {
      s->goTo(r);
      m[r] = {s->fieldGet(u"KONTO").toString(), s->fieldGet(u"BETRAG").toNumber(), s->deleted()};
    }
    return m;
  }
  // Spent amount of one account: the sum of its live bookings with an exact key match. For
  // example, bookings of 123.45 and 200 plus a deleted one of 50 give 323.45.
  static double sumOf(const Model& m, const QString& key) {
    double sum = 0;
    for (const auto& [r, b] : m)
      if (!b.deleted && b.konto == key) sum += b.betrag;
    return sum;
  }
  // Every booking against the model, and every account's totals against its bookings.
  void expectTables(const Model& model) const {
    // Compares sizes first, so an extra record is caught even when every modelled record matches.
    EXPECT_EQ(readModel().size(), model.size());
    const Model now = readModel();
    for (const auto& [r, b] : model) {
      SCOPED_TRACE(r);
      ASSERT_TRUE(now.count(r));
      EXPECT_EQ(now.at(r).konto, b.konto);
      EXPECT_NEAR(now.at(r).betrag, b.betrag, 0.001);
      EXPECT_EQ(now.at(r).deleted, b.deleted);
    }
    // For each live account, B_BETR must equal the model's sum for that key and R_BETR must equal
    // V_BETR minus that sum. With V_BETR 500 and 123.45 spent, R_BETR must be 376.55.
    auto accounts = table("ETAT1.DBF");
    for (accounts->goTop(); !accounts->eof(); accounts->skip()) {
      if (accounts->deleted()) continue;
      const QString key = accounts->fieldGet(u"KONTO").toString();
      SCOPED_TRACE(key.toStdString());
      const double spent = sumOf(model, key);
      EXPECT_NEAR(accounts->fieldGet(u"B_BETR").toNumber(), spent, 0.001);
      EXPECT_NEAR(accounts->fieldGet(u"R_BETR").toNumber(), accounts->fieldGet(u"V_BETR").toNumber() - spent, 0.001);
    }
  }
  // Reads one field of an account as text. If the key is missing, the failure is recorded but the
  // field is still read from wherever the server stands.
  QString account(const QString& key, const char16_t* field) const {
    auto s = table("ETAT1.DBF");
    EXPECT_TRUE(test::goKonto(*s, key));
    return s->fieldGet(field).toString();
  }
  double amount(const QString& key, const char16_t* field) const {
    auto s = table("ETAT1.DBF");
    EXPECT_TRUE(test::goKonto(*s, key));
    return s->fieldGet(field).toNumber();
  }
  // Writes an account field directly, bypassing the window. Tests use it to plant values that
  // closing must overwrite or leave alone.
  void setAccount(const QString& key, const char16_t* field, const Value& v) {
    auto s = table("ETAT1.DBF");
    ASSERT_TRUE(test::goKonto(*s, key));
    ASSERT_TRUE(s->fieldPut(field, v));
  }
  // Opens a bookings window filtered on one account. etat is the budget window it belongs to, or
  // none.
  void open(const QString& key, DtaEtat* etat = nullptr) {
    m_window = std::make_unique<DtaBuchung>(nullptr, etat::buchungsFilter(key), etat, key);
    m_window->show();
  }
  // Goes to the booking of the window's account that carries this record number.
  void goRecord(std::uint32_t recno) { ASSERT_TRUE(m_window->buchungen()->goTo(recno)); }
  // Rows the grid shows, which is the number of records that pass the window's filter.
  int rows() const { return m_window->browser()->serverModel()->rowCount(); }
  // The dd.MM.yyyy form in which L_BUCH is compared.
  static QString today() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }

  test::SchoolData m_school;
  std::unique_ptr<DtaBuchung> m_window;
};

// SHA-1 of the file's bytes. Tests use it to prove a table or index was not touched at all.
QByteArray digest(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

}  // namespace

// A new booking or a change that cannot be written (the error box answered "&Ignorieren") says
// so, leaves ETAT2.DBF as it was and does not mark the account changed.
TEST_F(Bookings, NewAndEditThatCannotBeWrittenLeaveTheBookingsAsTheyWere) {
  // Error boxes are recorded instead of shown. The loop runs New and Edit with the same dialog
  // input, each against its own expected message.
  const test::ProgramErrorBox box;
  open(kSport);
  const QByteArray before = digest(m_school.data() + "ETAT2.DBF");
  struct Case {
    void (DtaBuchung::*command)();
    const char* message;
  };
  for (const Case& c : {Case{&DtaBuchung::pshNeu, "Buchung im Moment nicht möglich!"},
                        Case{&DtaBuchung::pshEdit, "Buchungs-Änderung im Moment nicht möglich!"}}) {
    SCOPED_TRACE(c.message);
    m_window->buchungen()->goTop();
    Dialogs d;
    d.then<BuchungDialog>([](BuchungDialog& n) {
      type(n, "SLELEISTUNG", "Bälle");
      type(n, "SLEBETRAG", "123,45");
      n.pshOk();
    });
    // Forgets the previous case's messages and answers the next error box with Ignore.
    m_school.ui.clear();
    m_school.ui.answer(MsgAnswer::Ignore);
    {
      // Writes are refused only inside this scope, so the reads and checks below work normally.
      const test::WritesRefused full;
      (m_window.get()->*c.command)();
    }
    EXPECT_TRUE(d.done());
    EXPECT_EQ(m_school.texts().last(), QString::fromUtf8(c.message));
    // Not even an index or header byte of ETAT2.DBF may differ, and no record lock may be left
    // behind.
    EXPECT_EQ(digest(m_school.data() + "ETAT2.DBF"), before);
    EXPECT_FALSE(m_window->changed());
    EXPECT_TRUE(m_window->buchungen()->lockList().isEmpty());
  }
}

TEST_F(Bookings, TotalsFollowNewEditDeleteAndRebooking) {
  Model model = readModel();
  // A known old date: it shows whether and when the window rewrites L_BUCH.
  setAccount(kSport, u"L_BUCH", QStringLiteral("01.01.2025"));
  open(kSport);
  const int before = rows();
  ASSERT_GT(before, 3);
  EXPECT_EQ(m_window->buchungen()->filterText(), "Konto=='" + kSport + "'");

  // New: a booking of 123,45 dated 05.03.2025.
  {
    Dialogs d;
    d.then<DlgNeuBuchung>([](DlgNeuBuchung& n) {
      EXPECT_EQ(n.windowTitle(), "Neue Buchung: Konto '" + kSport + "'");
      type(n, "SLEBUCHDATUM", "05.03.2025");
      type(n, "SLELEISTUNG", "Bälle");
      type(n, "SLEBETRAG", "123,45");
      n.pshOk();
    });
    m_window->pshNeu();
    EXPECT_TRUE(d.done());
  }
  // A new booking is appended, so its record number is one past the last record read: with 40
  // records, it becomes 41.
  const std::uint32_t added = m_window->buchungen()->recNo();
  ASSERT_EQ(added, model.size() + 1);
  model[added] = {kSport, 123.45, false};
  EXPECT_EQ(rows(), before + 1);
  // The booking date is stored as yyyymmdd, so 05.03.2025 becomes 20250305.
  EXPECT_EQ(m_window->buchungen()->fieldGet(u"I_DATUM").toString().trimmed(), "20250305");
  EXPECT_TRUE(m_window->changed());

  // Edit: 200 instead.
  {
    Dialogs d;
    d.then<DlgEditBuchung>([](DlgEditBuchung& e) {
      EXPECT_EQ(e.leistung(), "Bälle");
      type(e, "SLEBETRAG", "200,00");
      type(e, "SLEBUCHDATUM", "06.03.2025");
      e.pshOk();
    });
    m_window->pshEdit();
  }
  model[added].betrag = 200;
  EXPECT_EQ(m_window->buchungen()->fieldGet(u"I_DATUM").toString().trimmed(), "20250306");
  // Edit must release the record lock it took.
  EXPECT_TRUE(m_window->buchungen()->lockList().isEmpty());

  // Delete the first booking of the list after the question.
  m_window->buchungen()->goTop();
  const std::uint32_t gone = m_window->buchungen()->recNo();
  m_school.ui.answer(MsgAnswer::Yes);
  m_window->pshKill();
  ASSERT_EQ(m_school.ui.messages().size(), 1u);
  // The question shows the booking and must default to No, so an accidental Enter deletes nothing.
  EXPECT_TRUE(m_school.ui.messages()[0].text.startsWith("Ausgewählte Buchung:\r\n\r\nLeistung      : "));
  EXPECT_TRUE(m_school.ui.messages()[0].text.endsWith(" EU\r\n\r\nDiese Buchung tatsächlich LÖSCHEN?"));
  EXPECT_EQ(m_school.ui.messages()[0].defaultButton, MsgAnswer::No);
  model[gone].deleted = true;
  // One booking was added and one deleted, so the row count is back to where it started.
  EXPECT_EQ(rows(), before);

  // Totals of the window's account are written only on closing.
  EXPECT_EQ(account(kSport, u"L_BUCH"), "01.01.2025");

  // Rebook the current booking to Chemie: Chemie's totals follow at once.
  const std::uint32_t moved = m_window->buchungen()->recNo();
  {
    Dialogs d;
    d.then<DlgKontoWahl>([](DlgKontoWahl& p) {
      EXPECT_EQ(p.windowTitle(), "Umbuchung");
      ASSERT_TRUE(test::goKonto(*p.konten(), kChemie));
      p.pshOk();
    });
    m_window->pshUmbuchen();
  }
  model[moved].konto = kChemie;
  // The rebooked row no longer passes the Sport filter, so the grid loses it.
  EXPECT_EQ(rows(), before - 1);
  EXPECT_NEAR(amount(kChemie, u"B_BETR"), sumOf(model, kChemie), 0.001);
  EXPECT_EQ(account(kChemie, u"L_BUCH"), today());  // this window had changed bookings

  m_school.ui.clear();
  m_window->pshClose();
  // Closing writes Sport's totals silently, and afterwards every account agrees with the model.
  EXPECT_TRUE(m_school.texts().isEmpty());
  expectTables(model);
  EXPECT_EQ(account(kSport, u"L_BUCH"), today());
}

TEST_F(Bookings, LastBookingDateOnlyWhenTheWindowChangedSomething) {
  // A cancelled dialog or a No to the question changes nothing; the totals are rewritten anyway.
  const struct {
    const char* what;
    std::function<void(DtaBuchung&, test::SchoolData&)> act;
  } cases[] = {
      {"nothing", [](DtaBuchung&, test::SchoolData&) {}},
      {"new cancelled",
       [](DtaBuchung& w, test::SchoolData&) {
         Dialogs d;
         d.then<DlgNeuBuchung>([](DlgNeuBuchung& n) { n.pshCancel(); });
         w.pshNeu();
       }},
      {"edit cancelled",
       [](DtaBuchung& w, test::SchoolData&) {
         Dialogs d;
         d.then<DlgEditBuchung>([](DlgEditBuchung& e) { e.pshCancel(); });
         w.pshEdit();
         EXPECT_TRUE(w.buchungen()->lockList().isEmpty());
       }},
      {"delete refused",
       [](DtaBuchung& w, test::SchoolData& s) {
         s.ui.answer(MsgAnswer::No);
         w.pshKill();
       }},
      {"rebooking cancelled",
       [](DtaBuchung& w, test::SchoolData&) {
         Dialogs d;
         d.then<DlgKontoWahl>([](DlgKontoWahl& p) { p.pshCancel(); });
         w.pshUmbuchen();
       }},
  };
  const Model model = readModel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setAccount(kSport, u"L_BUCH", QStringLiteral("01.01.2025"));
    setAccount(kSport, u"B_BETR", 0.0);
    open(kSport);
    c.act(*m_window, m_school);
    EXPECT_FALSE(m_window->changed());
    m_window->pshClose();
    // Destroys the closed window before the tables are read and the next case opens a new one.
    m_window.reset();
    expectTables(model);
    EXPECT_EQ(account(kSport, u"L_BUCH"), "01.01.2025");
  }

  // An account without bookings: B_BETR 0, R_BETR = V_BETR, L_BUCH untouched.
  {
    // A fresh account, created through the accounts server and released at the end of the scope
    // before the window opens it.
    auto s = m_school.accounts();
    ASSERT_TRUE(etat::kontoAnlegen(*s, etat::kontoKey("2300.9999", "Leer")));
  }
  const QString leer = buchung::fullKey(etat::kontoKey("2300.9999", "Leer"));
  // V_BETR 500 with a wrong B_BETR of 7. With no bookings, closing must give B_BETR 0 and R_BETR
  // 500 - 0 = 500.
  setAccount(leer, u"V_BETR", 500.0);
  setAccount(leer, u"B_BETR", 7.0);
  open(leer);
  EXPECT_EQ(rows(), 0);
  m_window->pshClose();
  EXPECT_EQ(amount(leer, u"B_BETR"), 0);
  EXPECT_EQ(amount(leer, u"R_BETR"), 500);
  EXPECT_EQ(account(leer, u"L_BUCH").trimmed(), "");
}

TEST_F(Bookings, ClosingFindsTheAccountWhateverTheBudgetWindowShows) {
  // The budget window shows only Chemie; the Sport window's totals still reach Sport's record.
  DtaEtat etat(nullptr);
  // The budget window's server is filtered to Chemie only, so writing Sport's totals cannot depend
  // on that server's position or filter.
  etat.etatServer()->setFilter(etat::kontoSelektion("3", kChemie));
  etat.etatServer()->goTop();
  Model model = readModel();
  open(kSport, &etat);
  {
    Dialogs d;
    d.then<DlgNeuBuchung>([](DlgNeuBuchung& n) {
      type(n, "SLELEISTUNG", "Netz");
      type(n, "SLEBETRAG", "10");
      n.pshOk();
    });
    m_window->pshNeu();
  }
  model[m_window->buchungen()->recNo()] = {kSport, 10, false};
  m_window->pshClose();
  expectTables(model);
  EXPECT_TRUE(m_school.texts().isEmpty());
}

TEST_F(Bookings, ClosingRefusalsLeaveTheTotals) {
  // Sport's spent amount as text, to prove that the refused close leaves it exactly as it was.
  const QString spent = account(kSport, u"B_BETR");
  {  // Another workstation holds the account record.
    // A separate server plays the other workstation, and its record lock lasts until the end of
    // this scope.
    auto other = table("ETAT1.DBF");
    ASSERT_TRUE(test::goKonto(*other, kSport));
    ASSERT_TRUE(other->rLock());
    // Only Sport's record is held: a write to Chemie still succeeds.
    setAccount(kChemie, u"B_BETR", 1.0);  // a record not locked stays writable
    open(kSport);
    m_school.ui.answer(MsgAnswer::Yes);
    m_window->pshKill();
    m_school.ui.clear();
    m_window->pshClose();
    EXPECT_EQ(m_school.texts(),
              QStringList({"Die Summen des Kontos 2300.5204 Sport konnten im Moment nicht eingetragen werden: Das "
                           "Konto wird gerade an einem anderen Arbeitsplatz bearbeitet oder geprüft.\r\nSie werden "
                           "mit „Datenbanken überprüfen“ oder beim nächsten Programmstart richtiggestellt."}));
    // The mark stays set after the refusal, so a later repair can find it.
    EXPECT_TRUE(summenOffen(m_school.data())) << "the next start mends them";
  }
  EXPECT_EQ(account(kSport, u"B_BETR"), spent);
  m_window.reset();
  // The account is gone (renamed elsewhere): said, marked, and the window still closes.
  summenOffenErledigt(m_school.data(), summenOffen(m_school.data()));
  ASSERT_FALSE(summenOffen(m_school.data()));
  m_school.ui.clear();
  // A key with no account record: closing cannot find it, says so, sets the mark and still closes.
  open(QStringLiteral("2300.0000       Fehlt      "));
  m_window->pshClose();
  EXPECT_EQ(m_school.texts(),
            QStringList({"Konto nicht gefunden!\r\nDas Konto 2300.0000 Fehlt wurde inzwischen wohl an einem anderen "
                         "Arbeitsplatz umbenannt oder gelöscht; seine Summen konnten nicht eingetragen werden.\r\n"
                         "Sie werden mit „Datenbanken überprüfen“ oder beim nächsten Programmstart richtiggestellt."}));
  EXPECT_TRUE(summenOffen(m_school.data()));
}

TEST_F(Bookings, RebookingFailuresWriteNothing) {
  const Model model = readModel();
  const QString chemieSpent = account(kChemie, u"B_BETR");
  // Each case calls umbuchen directly on the first Sport booking, with one blocker in place, and
  // expects a specific result and no change to any table.
  const struct {
    const char* what;
    const char* target;
    bool lockBooking, lockAccount;
    buchung::Rebook result;
  } cases[] = {
      {"booking held elsewhere", "2300.5202       Chemie", true, false, buchung::Rebook::BookingLocked},
      {"target held elsewhere", "2300.5202       Chemie", false, true, buchung::Rebook::AccountLocked},
      {"target missing", "2300.0000       Fehlt", false, false, buchung::Rebook::NotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A server set up as the window's own, with the index and the Sport filter, so that goTop
    // lands on a Sport booking.
    db::DbServer bookings(m_school.data() + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
    bookings.setIndex(m_school.data() + "ETAT2.CDX");
    bookings.setFilter(etat::buchungsFilter(kSport));
    bookings.goTop();
    auto otherBookings = table("ETAT2.DBF");
    auto otherAccounts = table("ETAT1.DBF");
    if (c.lockBooking) {
      // Locks the same record through a second server, which plays another workstation holding the
      // booking.
      ASSERT_TRUE(otherBookings->rLock(bookings.recNo()));
    }
    if (c.lockAccount) {
      ASSERT_TRUE(test::goKonto(*otherAccounts, kChemie));
      ASSERT_TRUE(otherAccounts->rLock());
    }
    EXPECT_EQ(buchung::umbuchen(bookings, m_school.data(), QString::fromLatin1(c.target), true, QDate::currentDate()),
              c.result);
    // A failed rebooking must not keep any record lock on its server.
    EXPECT_TRUE(bookings.lockList().isEmpty());
    // Both blockers are released before the tables are read back. unlock is called even on servers
    // that hold no lock.
    otherBookings->unlock();
    otherAccounts->unlock();
    expectTables(model);
    EXPECT_EQ(account(kChemie, u"B_BETR"), chemieSpent);
  }
  // Through the window: the box says the booking stays.
  auto other = table("ETAT1.DBF");
  ASSERT_TRUE(test::goKonto(*other, kChemie));
  ASSERT_TRUE(other->rLock());
  open(kSport);
  Dialogs d;
  d.then<DlgKontoWahl>([](DlgKontoWahl& p) {
    ASSERT_TRUE(test::goKonto(*p.konten(), kChemie));
    p.pshOk();
  });
  m_window->pshUmbuchen();
  EXPECT_EQ(m_school.texts(),
            QStringList({"Umbuchungs-Eintrag im Moment nicht möglich!\r\nDie Buchung bleibt auf ihrem Konto."}));
  other->unlock();
  m_window->pshClose();
  expectTables(model);
}

namespace {
// On the window's bookings: once the booking has reached its new account, ETAT2.DBF is moved
// aside (the bookings cannot be summed, so the new account's totals cannot be written) and the
// write that would take the booking back is refused.
class NoWayBackAfterTheMove : public db::RecordHook {
 public:
  // data is the school's data folder, used to move ETAT2.DBF aside and back.
  explicit NoWayBackAfterTheMove(QString data) : m_data(std::move(data)) {}
  // Lets the first change through and refuses every later one with a description.
  bool beginChange(db::DbServer&, db::ChangeStage, ErrorInfo& error) override {
    if (m_changes == 0) return true;
    error.description = QStringLiteral("Schreiben verweigert");
    return false;
  }
  bool recordChanged(db::DbServer&, const db::RecordChange&, ErrorInfo&) override {
    // After the first write, the booking now sits on its new account. Moving ETAT2.DBF aside makes
    // the new account's totals impossible to sum.
    if (++m_changes == 1) {
      EXPECT_TRUE(QFile::rename(m_data + "ETAT2.DBF", m_data + "ETAT2.WEG"));
    }
    return true;
  }
  bool tableRebuilt(db::DbServer&, ErrorInfo&) override { return true; }
  // Returns ETAT2.DBF to its place. It runs after the hook is removed, so the later reads see the
  // real table.
  void putBack() { EXPECT_TRUE(QFile::rename(m_data + "ETAT2.WEG", m_data + "ETAT2.DBF")); }

 private:
  QString m_data;
  int m_changes = 0;
};
}  // namespace

// A rebooking that moved the booking but could write neither its new account's totals nor the
// booking back: the box says it was moved and who puts the totals right, the mark tells the next
// start, and its mend makes every account agree with its bookings.
TEST_F(Bookings, ARebookingThatMovedButCouldNotWriteTheTargetsTotalsSaysSoAndLeavesTheMark) {
  // The first Sport booking is rebooked to Chemie with NoWayBackAfterTheMove hooked on the
  // window's bookings server.
  Model model = readModel();
  const QString chemieSpent = account(kChemie, u"B_BETR");
  open(kSport);
  const std::uint32_t moved = m_window->buchungen()->recNo();
  ASSERT_EQ(model[moved].konto, kSport);
  NoWayBackAfterTheMove cut(m_school.data());
  m_window->buchungen()->addRecordHook(&cut);
  {
    Dialogs d;
    d.then<DlgKontoWahl>([](DlgKontoWahl& p) {
      ASSERT_TRUE(test::goKonto(*p.konten(), kChemie));
      p.pshOk();
    });
    m_window->pshUmbuchen();
  }
  // The hook is removed before the file is put back, so no later write is refused.
  m_window->buchungen()->removeRecordHook(&cut);
  cut.putBack();
  EXPECT_EQ(m_school.texts(),
            QStringList({"Die Buchung wurde auf das Konto 2300.5202 Chemie umgebucht, aber die Summen dieses Kontos "
                         "konnten nicht eingetragen werden.\r\nSie werden mit „Datenbanken überprüfen“ oder beim "
                         "nächsten Programmstart richtiggestellt."}));
  EXPECT_TRUE(summenOffen(m_school.data()));
  EXPECT_EQ(readModel()[moved].konto, kChemie) << "read back: the booking is on Chemie";
  // Chemie's stored totals still match its old bookings; only the booking itself moved.
  EXPECT_EQ(account(kChemie, u"B_BETR"), chemieSpent) << "Chemie's totals are behind";
  model[moved].konto = kChemie;

  m_window->pshClose();  // Sport's own totals, as after every rebooking
  m_school.ui.clear();
  // The repair run at the next start recomputes every account from its bookings, clears the mark
  // and reports Chemie's corrected spent amount.
  kontoSummenNachAbbruch(m_school.data(), false);  // the next start's mend
  expectTables(model);
  EXPECT_FALSE(summenOffen(m_school.data()));
  ASSERT_EQ(m_school.texts().size(), 1);
  EXPECT_TRUE(m_school.texts()[0].contains("Konto 2300.5202 Chemie: Verbraucht")) << m_school.texts()[0].toStdString();
}

TEST_F(Bookings, SortCycleSumAndDeleteOfTheLast) {
  open(kSport);
  // Expected sort after each press: the order cycles from Buchungsdatum through five keys and back
  // to Rechnungsdatum. Each entry pairs a caption with its index tag name.
  const QStringList texts = {"Rechnungsdatum", "Betrag", "Leistung", "Empfänger", "Buchungsdatum", "Rechnungsdatum"};
  const QStringList tags = {"RDATUM", "BETRAG", "LEISTUNG", "EMPF", "DATUM", "RDATUM"};
  EXPECT_EQ(m_window->sortText(), "Buchungsdatum");
  for (int i = 0; i < texts.size(); ++i) {
    // Moves off the top before each switch. The following skip(-1) reaching bof shows that every
    // new sort puts the cursor back on the first row.
    m_window->buchungen()->skip(2);
    m_window->pshSortier();
    EXPECT_EQ(m_window->sortText(), texts[i]);
    EXPECT_EQ(m_window->buchungen()->orderInfo(db::OrderInfoKind::Name).toString().trimmed().toUpper(), tags[i]);
    m_window->buchungen()->skip(-1);
    EXPECT_TRUE(m_window->buchungen()->bof());
    m_window->buchungen()->goTop();
  }

  // The sum of the shown bookings; the grid stays where it was.
  m_window->buchungen()->skip(3);
  const std::uint32_t here = m_window->buchungen()->recNo();
  // The sum of the shown bookings appears in a box, formatted with the picture and followed by EU.
  // The grid's record stays where it was.
  m_window->pshSumme();
  const double sport = sumOf(readModel(), kSport);
  ASSERT_EQ(m_school.ui.messages().size(), 1u);
  EXPECT_EQ(m_school.ui.messages()[0].caption, "Gebuchte Summe:");
  EXPECT_EQ(m_school.ui.messages()[0].text, transform(sport, u"9,999,999.99") + " EU");
  EXPECT_EQ(m_window->buchungen()->recNo(), here);

  // Deleting the last booking leaves the grid on the one before it.
  m_window->buchungen()->goBottom();
  m_window->buchungen()->skip(-1);
  const std::uint32_t before = m_window->buchungen()->recNo();
  m_window->buchungen()->goBottom();
  m_school.ui.answer(MsgAnswer::Yes);
  m_window->pshKill();
  EXPECT_EQ(m_window->buchungen()->recNo(), before);
}

// ---- a second workstation books on the same account while the window is open

namespace {
// Writes one line to stdout and flushes it at once, so the parent waiting on the pipe sees it
// without buffering delay.
void say(const char* text) {
  std::fputs(text, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}
}  // namespace

// Child side of ASecondWorkstationBooksOnTheSameAccount. It points the program's globals at the
// parent's data folder, books 77,70 on Sport, reports "booked", waits for a line on stdin, then
// closes its window and reports "closed".
TEST(BookingsChild, Helper) {
  const QByteArray data = qgetenv("VZ_BUCHUNG_DATA");
  if (data.isEmpty()) GTEST_SKIP() << "runs only as a child of the two-workstation test";
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), QString::fromLocal8Bit(data));
  setGlobal(Symbol(QStringLiteral("CPRGPFAD")), QString::fromLocal8Bit(data));
  setGlobal(Symbol(QStringLiteral("CINIPFAD")), QString::fromLocal8Bit(data));
  setGlobal(Symbol(QStringLiteral("CRECHNUNGSJAHR")), QStringLiteral("2025"));
  ScriptedUiService ui;
  // Message boxes in the child go to a scripted service for as long as the guard lives.
  UiServiceGuard guard(&ui);
  DtaBuchung w(nullptr, etat::buchungsFilter(kSport), nullptr, kSport);
  Dialogs d;
  d.then<DlgNeuBuchung>([](DlgNeuBuchung& n) {
    type(n, "SLELEISTUNG", "Anderer Platz");
    type(n, "SLEBETRAG", "77,70");
    n.pshOk();
  });
  w.pshNeu();
  say("booked");
  std::string line;
  // Blocks until the parent has closed its own window.
  std::getline(std::cin, line);
  w.pshClose();
  say("closed");
}

TEST_F(Bookings, ASecondWorkstationBooksOnTheSameAccount) {
  Model model = readModel();
  // The parent opens its window before the child books, so the child's booking comes in after the
  // parent's window was opened.
  open(kSport);
  auto child = test::startChildTest(QStringLiteral("BookingsChild.Helper"),
                                    {{QStringLiteral("VZ_BUCHUNG_DATA"), m_school.data()}});
  ASSERT_TRUE(test::waitForOutput(*child, "booked"));
  // The child's booking is appended first and so takes the next record number. The parent's own
  // booking comes after it.
  model[model.size() + 1] = {kSport, 77.70, false};
  {
    Dialogs d;
    d.then<DlgNeuBuchung>([](DlgNeuBuchung& n) {
      type(n, "SLELEISTUNG", "Hier");
      type(n, "SLEBETRAG", "12,30");
      n.pshOk();
    });
    m_window->pshNeu();
  }
  model[m_window->buchungen()->recNo()] = {kSport, 12.30, false};
  // The parent closes while the child's window is still open, and the totals it writes must
  // already include the child's 77,70.
  m_window->pshClose();  // closes first, the other workstation's booking counts
  expectTables(model);
  child->write("\n");
  EXPECT_TRUE(test::waitForOutput(*child, "closed"));
  child->closeWriteChannel();
  // Waits up to 120 seconds for the child to exit, then kills it.
  if (!child->waitForFinished(120000)) child->kill();
  expectTables(model);
}

// Child side of the activation test. It locks the given record, reports "ready", waits for the
// parent's line, then writes the new BETRAG, commits, unlocks and reports "changed".
TEST(BookingsChild, ChangesAnAmount) {
  const QByteArray data = qgetenv("VZ_BUCHUNG_CHANGE");
  if (data.isEmpty()) GTEST_SKIP() << "runs only as a child of the activation test";
  // Another workstation saves a new amount for one booking of ETAT2.DBF.
  db::DbServer s(QString::fromLocal8Bit(data) + QStringLiteral("ETAT2.DBF"), db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(s.used());
  // The record is located and locked before "ready", so the write can follow the parent's read
  // with no delay.
  ASSERT_TRUE(s.goTo(qEnvironmentVariable("VZ_BUCHUNG_RECNO").toUInt()) && s.rLock());
  say("ready");
  std::string line;
  std::getline(std::cin, line);  // the parent has just read the row
  ASSERT_TRUE(s.fieldPut(u"BETRAG", qEnvironmentVariable("VZ_BUCHUNG_BETRAG").toDouble()) && s.commit());
  s.unlock();
  say("changed");
}

// A row another workstation changed is shown anew when the window becomes the active one again,
// and after a dialog on the record that was cancelled, however soon after the window's last read
// of the row the change comes.
TEST_F(Bookings, AnotherWorkstationsChangeShowsOnActivation) {
  // A real MDI area holding the bookings window and a plain widget, so activation can move between
  // them. addSubWindow hands each widget to the area, which deletes it.
  QMdiArea area;
  auto* window = new DtaBuchung(nullptr, etat::buchungsFilter(kSport), nullptr, kSport);
  QMdiSubWindow* bookings = area.addSubWindow(window);
  QMdiSubWindow* other = area.addSubWindow(new QWidget);
  area.show();
  bookings->show();
  other->show();
  area.setActiveSubWindow(bookings);
  ASSERT_TRUE(window->buchungen()->goTop());
  const std::uint32_t rec = window->buchungen()->recNo();
  ASSERT_EQ(window->buchungen()->fieldGet(u"KONTO").toString(), kSport);
  auto* model = window->browser()->serverModel();
  // Joins the displayed texts of the booking's row with |. Amounts appear with a decimal comma, so
  // 471.10 shows as 471,10.
  const auto rowText = [&] {
    const int row = model->rowOf(rec);
    QString text;
    for (int c = 0; c < model->columnCount(); ++c) text += model->index(row, c).data().toString() + QLatin1Char('|');
    return text;
  };
  ASSERT_FALSE(rowText().contains(QStringLiteral("471,10")));

  const db::Expression betragField = db::Expression::parse(QStringLiteral("BETRAG"));
  // Runs one child change of rec's amount. The parent reads the row just before releasing the
  // child, so the change lands right after the window's last read.
  const auto change = [&](const char* betrag) {
    auto child = test::startChildTest(QStringLiteral("BookingsChild.ChangesAnAmount"),
                                      {{QStringLiteral("VZ_BUCHUNG_CHANGE"), m_school.data()},
                                       {QStringLiteral("VZ_BUCHUNG_BETRAG"), QString::fromLatin1(betrag)},
                                       {QStringLiteral("VZ_BUCHUNG_RECNO"), QString::number(rec)}});
    EXPECT_TRUE(test::waitForOutput(*child, "ready"));
    // The window reads the row, as a repaint does, right before the other workstation writes.
    EXPECT_FALSE(window->buchungen()->evaluateAt(betragField, rec).isNil());
    child->write("\n");
    EXPECT_TRUE(test::waitForOutput(*child, "changed"));
    if (!child->waitForFinished(60000)) child->kill();
  };
  // The change happens while the other sub-window is active. Activating the bookings window again
  // must show the new amount.
  area.setActiveSubWindow(other);
  change("471.10");
  area.setActiveSubWindow(bookings);
  EXPECT_TRUE(rowText().contains(QStringLiteral("471,10"))) << rowText().toStdString();

  // The second change is followed by a cancelled edit on that record. The row must show 472,20
  // afterwards.
  change("472.20");
  ASSERT_TRUE(window->buchungen()->goTo(rec));
  Dialogs d;
  d.then<DlgEditBuchung>([](DlgEditBuchung& e) { e.pshCancel(); });
  window->pshEdit();
  EXPECT_TRUE(d.done());
  EXPECT_TRUE(rowText().contains(QStringLiteral("472,20"))) << rowText().toStdString();
}

// ---- account rename

TEST_F(Bookings, RenameRewritesAccountBookingsAndStandardBookings) {
  const Model before = readModel();
  // Record numbers of Sport's live standard bookings. Each one must carry the new key after the
  // rename.
  QList<std::uint32_t> standards;
  {
    auto s = table("STANDARD.DBF");
    for (s->goTop(); !s->eof(); s->skip())
      if (!s->deleted() && s->fieldGet(u"KONTO").toString() == kSport) standards << s->recNo();
  }
  ASSERT_FALSE(standards.isEmpty());
  const QString neu = QStringLiteral("2300.5299       Sportplatz ");

  DlgEditKonto dialog(nullptr);
  dialog.show();
  ASSERT_TRUE(test::goKonto(*dialog.konten(), kSport));
  // Do It stays disabled until number and name are both filled. A name made only of blanks does
  // not count.
  EXPECT_FALSE(dialog.control(u"PSHDOIT")->asWidget()->isEnabled());
  type(dialog, "SLENEU1", "2300.5299");
  type(dialog, "SLENEU2", "   ");
  EXPECT_FALSE(dialog.control(u"PSHDOIT")->asWidget()->isEnabled());  // blanks only
  type(dialog, "SLENEU2", "Sportplatz");
  EXPECT_TRUE(dialog.control(u"PSHDOIT")->asWidget()->isEnabled());
  m_school.ui.answer(MsgAnswer::Yes);
  dialog.pshDoIt();
  // First the Yes/No question, then the Info box. After a rename the input fields are cleared and
  // the grid moves to the renamed account.
  ASSERT_EQ(m_school.ui.messages().size(), 2u);
  EXPECT_EQ(m_school.ui.messages()[0].text,
            "Konto '" + kSport + "' wirklich in\r\n'2300.5299       Sportplatz' umbenennen?");
  EXPECT_EQ(m_school.ui.messages()[1].text, "Konto wurde umbenannt!");
  EXPECT_EQ(m_school.ui.messages()[1].caption, "Info");
  EXPECT_EQ(dialog.control(u"SLENEU1")->text(), "");
  EXPECT_FALSE(dialog.control(u"PSHDOIT")->asWidget()->isEnabled());
  EXPECT_EQ(dialog.konten()->fieldGet(u"KONTO").toString(), neu);  // the grid stands on it

  // The expected bookings: live Sport bookings take the new key, deleted ones keep the old one.
  Model after = before;
  for (auto& [r, b] : after)
    if (!b.deleted && b.konto == kSport) b.konto = neu;
  expectTables(after);
  // Proves that the renamed account still has bookings, so the totals check above compared real
  // sums.
  EXPECT_NE(sumOf(after, neu), 0);
  auto s = table("STANDARD.DBF");
  int old = 0;
  for (s->goTop(); !s->eof(); s->skip())
    if (!s->deleted() && s->fieldGet(u"KONTO").toString() == kSport) ++old;
  EXPECT_EQ(old, 0);
  for (std::uint32_t r : standards) {
    s->goTo(r);
    EXPECT_EQ(s->fieldGet(u"KONTO").toString(), neu);
  }
  EXPECT_FALSE(etat::kontoExists(m_school.etat1(), kSport));
}

TEST_F(Bookings, RenameRefusalsChangeNothing) {
  // Every table and index the rename could touch. Each refusal must leave all six byte-identical.
  const QStringList files = {"ETAT1.DBF", "ETAT2.DBF", "STANDARD.DBF", "ETAT1.CDX", "ETAT2.CDX", "STANDARD.CDX"};
  QList<QByteArray> digests;
  for (const QString& f : files) digests << digest(m_school.data() + f);
  const struct {
    const char* what;
    const char* nummer;
    const char* bezeichnung;
    MsgAnswer answer;
    // hold selects what blocks the rename. For 2 and 3, a separate server locks the first record
    // of that table.
    int hold;  // 0 nothing, 1 a bookings window of the account, 2 the bookings table, 3 the standard table
    const char* message;
  } cases[] = {
      {"answer No", "2300.5299", "Sportplatz", MsgAnswer::No, 0, "Es wurde nichts umbenannt!"},
      {"existing key", "2300.5202", "Chemie", MsgAnswer::Yes, 0, "Konto bereits vorhanden!"},
      {"same key", "2300.5204", "Sport", MsgAnswer::Yes, 0, "Konto bereits vorhanden!"},
      {"bookings window open", "2300.5299", "Sportplatz", MsgAnswer::Yes, 1,
       "Die Buchungen dieses Kontos sind geöffnet.\r\nBitte schließen Sie zuerst das Buchungsfenster!"},
      {"bookings held", "2300.5299", "Sportplatz", MsgAnswer::Yes, 2,
       "Umbenennen im Moment nicht möglich!\r\nEs wurde nichts umbenannt."},
      {"standard bookings held", "2300.5299", "Sportplatz", MsgAnswer::Yes, 3,
       "Umbenennen im Moment nicht möglich!\r\nEs wurde nichts umbenannt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_school.ui.clear();
    // A server is opened for every case, but only hold 2 or 3 takes a lock with it.
    auto held = table(c.hold == 3 ? "STANDARD.DBF" : "ETAT2.DBF");
    if (c.hold >= 2) {
      held->goTop();
      ASSERT_TRUE(held->rLock());
    }
    if (c.hold == 1) open(kSport);
    DlgEditKonto dialog(nullptr);
    ASSERT_TRUE(test::goKonto(*dialog.konten(), kSport));
    type(dialog, "SLENEU1", QString::fromLatin1(c.nummer));
    type(dialog, "SLENEU2", QString::fromLatin1(c.bezeichnung));
    m_school.ui.answer(c.answer);
    dialog.pshDoIt();
    EXPECT_EQ(m_school.texts().last(), QString::fromUtf8(c.message));
    if (c.answer == MsgAnswer::No) {
      // On No the typed number stays in the field, so the user can try again.
      EXPECT_EQ(dialog.control(u"SLENEU1")->text(), "2300.5299");
    }
    held->unlock();
    held.reset();
    m_window.reset();  // without closing steps: they would rewrite the totals
    for (int i = 0; i < files.size(); ++i)
      EXPECT_EQ(digest(m_school.data() + files[i]), digests[i]) << files[i].toStdString();
  }
}

// ---- standard bookings

TEST_F(Bookings, StandardBookingsOfOneAccount) {
  // Number of live standard bookings of Sport, which is the row count the dialog must show.
  int sport = 0;
  {
    auto s = table("STANDARD.DBF");
    for (s->goTop(); !s->eof(); s->skip())
      if (!s->deleted() && s->fieldGet(u"KONTO").toString() == kSport) ++sport;
  }
  const QString filter = etat::buchungsFilter(kSport).text();
  const std::uint32_t records = table("STANDARD.DBF")->recCount();
  {
    DlgStandard d(nullptr, filter);
    EXPECT_EQ(d.windowTitle(), "Standardbuchungen: Konto '" + kSport + "'");
    EXPECT_EQ(d.konto(), kSport);
    EXPECT_EQ(d.browser()->serverModel()->rowCount(), sport);

    // New: appended under the account, the list keeps its filter.
    Dialogs dialogs;
    dialogs.then<DlgStandardNeu>([](DlgStandardNeu& n) {
      EXPECT_EQ(n.windowTitle(), "Neue Standardbuchung");
      auto* payee = n.control<gui::ComboBox>(u"CMBLIEFERANT");
      payee->lineEdit()->setText(QStringLiteral("Sporthaus Müller und Söhne GmbH"));
      type(n, "SLELEISTUNG", "Trikots");
      auto* betrag = dynamic_cast<Sle_Num*>(n.control(u"SLEBETRAG"));
      // The numeric field keeps at most 7 digits before the comma and 2 after: of 12345678,999
      // only 1234567,99 is accepted.
      ASSERT_NE(betrag, nullptr);  // the numeric field: 7 digits before the comma, 2 after
      betrag->setFocus();
      QTest::keyClicks(betrag, "12345678,999");
      EXPECT_EQ(betrag->text(), "1234567,99");
      type(n, "SLEBETRAG", "45,50");
      type(n, "SLEKAEUFER", "Spox");
      n.pshOk();
    });
    d.pshNeu2();
    EXPECT_EQ(d.browser()->serverModel()->rowCount(), sport + 1);
    EXPECT_EQ(d.standard()->filterText(), filter);
    auto s = table("STANDARD.DBF");
    ASSERT_EQ(s->recCount(), records + 1);
    s->goTo(records + 1);
    EXPECT_EQ(s->fieldGet(u"KONTO").toString(), kSport);
    // The payee is stored shortened to "Sporthaus Müller" and the buyer Spox to Spo, which shows
    // the limits the dialog applies to these fields.
    EXPECT_EQ(s->fieldGet(u"EMPF").toString(), "Sporthaus Müller");
    EXPECT_EQ(s->fieldGet(u"LEISTUNG").toString().trimmed(), "Trikots");
    EXPECT_EQ(s->fieldGet(u"KAEUFER").toString().trimmed(), "Spo");
    EXPECT_DOUBLE_EQ(s->fieldGet(u"BETRAG").toNumber(), 45.5);

    // Cancel adds nothing; No keeps, Yes deletes.
    dialogs.then<DlgStandardNeu>([](DlgStandardNeu& n) { n.pshCancel(); });
    d.pshNeu2();
    m_school.ui.answer(MsgAnswer::No);
    d.pshKill2();
    EXPECT_EQ(d.browser()->serverModel()->rowCount(), sport + 1);
    m_school.ui.answer(MsgAnswer::Yes);
    d.pshKill2();
    EXPECT_EQ(d.browser()->serverModel()->rowCount(), sport);
    EXPECT_EQ(m_school.texts(),
              QStringList({"Standardbuchung tatsächlich löschen?", "Standardbuchung tatsächlich löschen?"}));
    // Deletion only marks the record, so the record count stays one above the start.
    EXPECT_EQ(table("STANDARD.DBF")->recCount(), records + 1);

    // Take the current one.
    d.standard()->goTop();
    const QString leistung = d.standard()->fieldGet(u"LEISTUNG").toString();
    // The dialog itself runs modally through the queued act, and pressing OK makes exec return 1.
    dialogs.then<DlgStandard>([](DlgStandard& x) { x.pshOk(); });
    EXPECT_EQ(d.exec(), 1);
    EXPECT_TRUE(d.ergebnis());
    EXPECT_EQ(d.vorlage().leistung, leistung);
  }
  {  // An account without templates hands back empty values; cancel gives false.
    // A key with no templates: Kill on the empty list deletes nothing, and OK still succeeds, with
    // an empty service text and an amount of 0.
    DlgStandard d(nullptr, etat::buchungsFilter("2300.0000       Fehlt").text());
    EXPECT_EQ(d.browser()->serverModel()->rowCount(), 0);
    m_school.ui.answer(MsgAnswer::Yes);
    d.pshKill2();
    EXPECT_EQ(table("STANDARD.DBF")->recCount(), records + 1);
    EXPECT_EQ(test::runModal(d, [&d] { d.pshOk(); }), 1);
    EXPECT_TRUE(d.ergebnis());
    EXPECT_EQ(d.vorlage().leistung, "");
    EXPECT_EQ(d.vorlage().betrag, 0);
    DlgStandard c(nullptr, filter);
    test::runModal(c, [&c] { c.pshCancel(); });
    EXPECT_FALSE(c.ergebnis());
  }
}

// ---- printing from the bookings and the budget window

namespace {
// Records each print job as "caption | print file" instead of printing, and reports a printer as
// always present. Page measuring goes to a scripted print service in the temp folder.
class PrintRecorder : public report::PrintService {
 public:
  bool run(const report::PrintJob& job) override {
    jobs << job.caption + " | " + job.printFile;
    return true;
  }
  bool printerAvailable() override { return true; }
  std::unique_ptr<QPaintDevice> measuringDevice() override { return fallback.measuringDevice(); }
  QStringList jobs;
  report::ScriptedPrintService fallback{QDir::tempPath()};
};
}  // namespace

TEST_F(Bookings, BothWindowsPrintTheirLists) {
  // Installs the standard report files into the data folder's Report subfolder and points CREPPFAD
  // there.
  ASSERT_FALSE(installStandardReports(m_school.data() + "Report/").isEmpty());
  setGlobal(Symbol("CREPPFAD"), m_school.data() + "Report/");
  PrintRecorder printer;
  report::PrintServiceGuard guard(&printer);
  open(kSport);
  // The print runs after a sort change; the bookings list is still sent as one job.
  m_window->pshSortier();
  m_window->pshDrucken();
  EXPECT_EQ(printer.jobs, QStringList({"Etat-Buchungen drucken | ETAT.PRN"}));
  m_window.reset();

  DtaEtat etat(nullptr);
  Dialogs d;
  d.then<DlgAusdruck>([](DlgAusdruck& a) { a.pshStandard(); });
  // The budget window asks about printing with subtotals on budget lines. Yes answers it after the
  // Standard choice in the print dialog.
  m_school.ui.answer(MsgAnswer::Yes);
  etat.pshDrucken();
  EXPECT_TRUE(d.done());
  EXPECT_EQ(printer.jobs.last(), "Etat-Gesamtüberblick drucken | ETAT1.PRN");
  EXPECT_TRUE(m_school.texts().contains("Ausdruck mit Zwischensummen\r\nauf Haushaltsstellen?"));
}

TEST_F(Bookings, NewBookingTakesAStandardBooking) {
  gui::CommandRegistry registry;
  // Registering the budget commands gives the new-booking dialog its template picker. The last two
  // lines clear both hooks so no later test inherits them.
  budget::registerCommands(registry);
  DlgNeuBuchung n(nullptr, etat::buchungsFilter(kSport).text());
  ASSERT_TRUE(n.control(u"PSHSTANDARD")->asWidget()->isEnabled());
  // An invoice number typed first, to show that taking a template leaves it alone.
  type(n, "SLERECHNNR", "R-7");
  {
    Dialogs d;
    d.then<DlgStandard>([](DlgStandard& s) { s.pshCancel(); });
    n.pshStandard();
    EXPECT_EQ(n.leistung(), "");
    d.then<DlgStandard>([](DlgStandard& s) {
      ASSERT_GT(s.browser()->serverModel()->rowCount(), 0);
      s.standard()->goTop();
      s.pshOk();
    });
    n.pshStandard();
  }
  // Reads Sport's first live template in the CDX order, as the picker's list shows it, and
  // compares the dialog's fields with it.
  auto s = table("STANDARD.DBF");
  s->setDeletedHidden(true);
  s->setFilter(etat::buchungsFilter(kSport));
  s->setIndex(m_school.data() + "STANDARD.CDX");
  s->goTop();
  EXPECT_EQ(n.leistung(), s->fieldGet(u"LEISTUNG").toString());  // as stored
  EXPECT_DOUBLE_EQ(n.betrag(), s->fieldGet(u"BETRAG").toNumber());
  EXPECT_EQ(n.lieferant(), s->fieldGet(u"EMPF").toString());
  EXPECT_EQ(n.rechnNr(), "R-7");  // stays
  DtaEtat::setBookingsOpener({});
  DlgNeuBuchung::setStandardPicker({});
}
