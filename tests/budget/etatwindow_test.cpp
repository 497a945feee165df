/*
 * Drives the budget accounts window and its dialogs as a user would, and checks the server model,
 * the account table and the messages that the test UI records. Each window test opens a DtaEtat
 * over a test school's data and moves the etat server to an account before pressing a button or
 * double-clicking a column. Modal dialogs are answered by installing a DialogRunner whose lambda
 * runs inside the dialog's own loop, so checks happen while the dialog is open. The booking,
 * supplier and help tests build their dialogs directly, without the window.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "budget/cmblieferant.h"
#include "budget/dlgbetrag.h"
#include "budget/dlgeditbuchung.h"
#include "budget/dlgneubuchung.h"
#include "budget/dlgneukonto.h"
#include "budget/dlgselekt.h"
#include "budget/dlgsuchen.h"
#include "budget/dtaetat.h"
#include "budget/etatkonten.h"
#include "budget/lieferantdialog.h"
#include "budgettest.h"
#include "platform/base/germansort.h"
#include "platform/base/date.h"
#include "platform/grid/databrowser.h"
#include "platform/grid/servermodel.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/helpdisplay.h"

using namespace vz;

namespace {

// Looks the control up by name and requires it to be a line edit. A failed ASSERT here only
// returns from this helper, so the calling test goes on and reports the failure afterwards.
void typeInto(gui::Window& w, const char* name, const QString& text) {
  auto* edit = dynamic_cast<QLineEdit*>(w.control(QString::fromLatin1(name))->asWidget());
  ASSERT_NE(edit, nullptr) << name;
  // Focus and select-all make the following insert replace the whole content, as retyping the
  // field would.
  edit->setFocus();
  edit->selectAll();
  edit->insert(text);  // as typed: the field's limit and validator apply
}
// Reads whether the named control's widget is enabled; the name must exist, because the control is
// used without a null check.
bool enabled(gui::Window& w, const char* name) { return w.control(QString::fromLatin1(name))->asWidget()->isEnabled(); }

// Answers the next modal dialog of class T with `act` run inside its loop.
template <class T>
gui::DialogRunner answer(std::function<void(T&)> act) {
  // A dialog of another class fails the expectation and ends with -1 without running its loop, so
  // the caller sees -1 as the dialog's result.
  return [act](gui::DialogWindow& dialog) {
    auto* d = dynamic_cast<T*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return -1;
    return test::runModal(*d, [d, act] { act(*d); });
  };
}

// Fixture for the window tests: m_window is created by open(), and the helpers read its browser's
// server model.
class EtatWindow : public ::testing::Test {
 protected:
  // The shell test registers the budget commands, which set both.
  void SetUp() override {
    // Both hooks start empty for every test, whatever an earlier test in the same process
    // installed.
    DtaEtat::setBookingsOpener({});
    DlgNeuBuchung::setStandardPicker({});
  }
  // Tests install openers that capture locals by reference, such as the list of opened widgets, so
  // the hook is cleared before those locals go out of scope.
  void TearDown() override { DtaEtat::setBookingsOpener({}); }
  // The account key is in the first visible column, so keyAt(0) is the first row's key, e.g.
  // "0200.5200       Schulleit.".
  QString keyAt(int row) const { return m_window->browser()->serverModel()->data(cell(row, 1)).toString(); }
  // Columns are counted from one here and from zero in the model: cell(r, 1) is model column 0.
  QModelIndex cell(int row, int column) const { return m_window->browser()->serverModel()->index(row, column - 1); }
  int rows() const { return m_window->browser()->serverModel()->rowCount(); }
  // The window has no parent and is owned by m_window; resetting the pointer destroys it, so a
  // test can open a fresh one.
  void open() {
    m_window = std::make_unique<DtaEtat>(nullptr);
    m_window->show();
  }
  // Linear scan for the first row whose key starts with the prefix. It returns -1 when none
  // matches, as after the account 9000 is deleted.
  int rowOf(const QString& begin) const {
    for (int r = 0; r < rows(); ++r)
      if (keyAt(r).startsWith(begin)) return r;
    return -1;
  }
  // The window's actions act on the etat server's current record, so tests position it here before
  // pressing a button.
  void goTo(const QString& begin) { ASSERT_TRUE(test::goKonto(*m_window->etatServer(), begin)); }
  // Only the column is set: the row the window acts on is the server's current record, which is
  // why goTo comes first.
  void doubleClick(int column) {
    gui::ControlEvent e;
    e.column = column;
    m_window->cellDoubleClick(e);
  }

  // Declared before m_window, so the window is destroyed before the test data it reads.
  test::SchoolData m_school;
  std::unique_ptr<DtaEtat> m_window;
};

}  // namespace

TEST_F(EtatWindow, TenAccountsWithColouredRemainders) {
  // Afterwards the window shows exactly ten rows.
  m_school.keepAccounts(10);
  {  // Kunst spent exactly its amount: its remainder keeps the row's background.
    // The scope closes this second handle on the accounts before the window opens.
    auto s = m_school.accounts();
    ASSERT_TRUE(test::goKonto(*s, "2300.5206"));
    // Sets the allotted amount to what was spent (B_BETR), so Kunst's remainder is exactly zero.
    ASSERT_TRUE(etat::verfuegungSetzen(*s, s->fieldGet(u"B_BETR").toNumber()));
  }
  open();
  ASSERT_EQ(rows(), 10);
  auto* model = m_window->browser()->serverModel();
  const QStringList captions = {"Konto", "Verfügungsbetrag", "Verbraucht", "Restmittel", "Letzte Buchung"};
  // Captions are checked through the model with zero-based sections, c - 1.
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(model->headerData(c - 1, Qt::Horizontal).toString(), captions[c - 1]);
  EXPECT_EQ(keyAt(0), "0200.5200       Schulleit.");
  EXPECT_TRUE(m_window->browser()->cellMode());

  // Row 0 has this light blue background and row 1 white, so backgrounds alternate by row.
  const QColor normal(197, 240, 255);
  const auto background = [&](int row, int column) {
    return model->data(cell(row, column), Qt::BackgroundRole).value<QBrush>().color();
  };
  EXPECT_EQ(background(0, 1), normal);
  EXPECT_EQ(background(1, 1), QColor(Qt::white));
  // Looked up by key, because the row order is the window's and not the test's.
  const int spenden = rowOf("2300.1780"), chemie = rowOf("2300.5202"), kunst = rowOf("2300.5206");
  // The Spenden remainder cell is red with white text, while Chemie's is green.
  EXPECT_EQ(background(spenden, 4), QColor(Qt::red));
  EXPECT_EQ(model->data(cell(spenden, 4), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
  EXPECT_EQ(background(chemie, 4), QColor(Qt::green));
  EXPECT_EQ(background(chemie, 3), background(chemie, 1));  // only the remainder is coloured
  // A remainder of zero gets no colour of its own and shows the row's background.
  EXPECT_EQ(background(kunst, 4), background(kunst, 1));

  // Printing and closing are available at once; booking stays off while the opener hook is empty.
  EXPECT_TRUE(enabled(*m_window, "PSHDRUCKEN"));
  EXPECT_FALSE(enabled(*m_window, "PSHBUCHEN"));  // no bookings window yet
  EXPECT_TRUE(enabled(*m_window, "PSHCLOSE"));
}

// One dialog run covers three attempts: a blank number is refused, then an existing key is refused
// and the dialog stays open, then the same number with another designation is accepted.
TEST_F(EtatWindow, NewAccountThroughTheDialog) {
  m_school.keepAccounts(10);
  open();
  const gui::DialogRunnerGuard runner(answer<DlgNeuKonto>([this](DlgNeuKonto& d) {
    typeInto(d, "SLENUMMER", "   ");
    typeInto(d, "SLEBEZEICHN", "Chemie");
    d.pshOk();
    typeInto(d, "SLENUMMER", "2300.5202");
    d.pshOk();
    // A refused OK leaves the dialog open, so the loop continues with the next attempt.
    EXPECT_TRUE(d.isVisible());
    typeInto(d, "SLENUMMER", "2300.5202");
    typeInto(d, "SLEBEZEICHN", "Chemie-Übung");  // ten characters at most
    d.pshOk();
    EXPECT_EQ(m_school.texts(), QStringList({"Leerdefinition nicht möglich!", "Konto bereits vorhanden!"}));
  }));
  // The runner answers the dialog that this button opens; the new account adds an eleventh row.
  m_window->pshNeuKonto();
  EXPECT_EQ(rows(), 11);
  // The key is the number, padded with blanks, followed by the designation cut to ten characters:
  // "Chemie-Übung" becomes "Chemie-Übu".
  EXPECT_EQ(keyAt(rowOf("2300.5202       Chemie-Übu")), "2300.5202       Chemie-Übu");
  auto s = m_school.accounts();
  // The prefix reaches past the old "Chemie" account so that the new record is found, and it
  // starts with no amount and no last booking.
  ASSERT_TRUE(test::goKonto(*s, "2300.5202       Chemie-"));
  EXPECT_EQ(s->fieldGet(u"V_BETR").toNumber(), 0);
  EXPECT_EQ(s->fieldGet(u"L_BUCH").toString().trimmed(), "");
  EXPECT_TRUE(enabled(*m_window, "PSHNEUKONTO"));
}

// Double-clicking column 2 edits the allotted amount; double-clicking column 1 opens the selection
// dialog.
TEST_F(EtatWindow, AllottedAmountAndSelectionByDoubleClick) {
  open();
  goTo("2300.5204");
  {
    const gui::DialogRunnerGuard runner(answer<DlgBetrag>([](DlgBetrag& d) {
      // The dialog is prefilled with the current amount in German format, right-aligned in twelve
      // characters.
      EXPECT_EQ(d.neuBetrag(), "    8.000,00");
      // "9000,5" is read with a decimal comma as 9000.5.
      typeInto(d, "SLEBETRAG", "9000,5");
      d.pshOk();
    }));
    doubleClick(2);
  }
  auto s = m_school.accounts();
  ASSERT_TRUE(test::goKonto(*s, "2300.5204"));
  EXPECT_DOUBLE_EQ(s->fieldGet(u"V_BETR").toNumber(), 9000.5);
  // The remainder is recalculated from the new allotted amount.
  EXPECT_NEAR(s->fieldGet(u"R_BETR").toNumber(), 511.94, 0.001);

  // Each radio button filters on part of the key: the number in positions 1 to 15, the designation
  // from position 17, or the whole key. RBDWAHL4 shows all 45 accounts again.
  const struct {
    const char* radio;
    const char* filter;
    int rows;
  } cases[] = {
      {"RBDWAHL1", "substr(konto,1,15)='2300.5204      '", 1},
      {"RBDWAHL2", "substr(konto,17,16)='Sport      '", 1},
      {"RBDWAHL3", "konto='2300.5204       Sport      '", 1},
      {"RBDWAHL4", "konto=konto", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    // Each case starts again from Sport, because an earlier filter may have moved the record.
    goTo("2300.5204");
    const gui::DialogRunnerGuard runner(answer<DlgSelekt>([&c](DlgSelekt& d) {
      // The dialog opens with choice 4, no filter, preselected, and shows the parts of the current
      // key.
      EXPECT_EQ(d.wahl(), "4");
      EXPECT_EQ(d.control(u"RBDWAHL1")->text(), "2300.5204      ");
      EXPECT_EQ(d.control(u"RBDWAHL2")->text(), "Sport      ");
      EXPECT_EQ(d.control(u"RBDWAHL3")->text(), "2300.5204       Sport      ");
      d.control<gui::RadioButton>(QString::fromLatin1(c.radio))->setChecked(true);
      d.pshOk();
    }));
    doubleClick(1);
    // The filter text is compared exactly, including the blanks that pad each key part.
    EXPECT_EQ(m_window->etatServer()->filterText(), c.filter);
    EXPECT_EQ(rows(), c.rows);
  }
  // Cancel changes nothing; other columns open nothing.
  const gui::DialogRunnerGuard runner(answer<DlgSelekt>([](DlgSelekt& d) { d.pshCancel(); }));
  // Only column 1 opens the selection dialog; cancelling it keeps the "all rows" filter of the
  // last case.
  doubleClick(1);
  doubleClick(3);
  EXPECT_EQ(m_window->etatServer()->filterText(), "konto=konto");
}

// Totals, search and delete all act on the current record and must leave it there unless they move
// it on purpose.
TEST_F(EtatWindow, TotalsSearchAndDelete) {
  open();
  goTo("2300.5204");
  // The record number is kept so the test can check that the totals and a failed search do not
  // move the server.
  const std::uint32_t here = m_window->etatServer()->recNo();
  m_window->pshSumme();
  // The totals appear as exactly one message box captioned "Summen".
  ASSERT_EQ(m_school.ui.messages().size(), 1u);
  EXPECT_EQ(m_school.ui.messages()[0].caption, "Summen");
  EXPECT_TRUE(m_school.ui.messages()[0].text.startsWith("Gesamtverfügungsbetrag:   "));
  EXPECT_TRUE(m_school.ui.messages()[0].text.endsWith(" EU"));  // the active year 2025
  EXPECT_EQ(m_window->etatServer()->recNo(), here);

  m_school.ui.clear();
  {
    const gui::DialogRunnerGuard runner(answer<DlgSuchen>([](DlgSuchen& d) {
      EXPECT_EQ(d.windowTitle(), "Konto suchen");
      // A number that matches no account gives one message, and the record stays where it was.
      typeInto(d, "SLESUCHE", "9999");
      d.pshOk();
    }));
    m_window->pshSuchen();
  }
  EXPECT_EQ(m_school.texts(), QStringList({"Konto nicht gefunden."}));
  EXPECT_EQ(m_window->etatServer()->recNo(), here);
  {
    const gui::DialogRunnerGuard runner(answer<DlgSuchen>([](DlgSuchen& d) {
      // The leading blank is ignored and the prefix "2300.662" finds the account 2300.6620.
      typeInto(d, "SLESUCHE", " 2300.662");
      d.pshOk();
    }));
    m_window->pshSuchen();
  }
  EXPECT_EQ(m_window->etatServer()->fieldGet(u"KONTO").toString(), "2300.6620       Exkursion  ");

  // Amounts: refused. A new account: asked, No keeps it, Yes deletes it.
  m_school.ui.clear();
  // An account with amounts or bookings cannot be deleted, and the refusal lists both conditions.
  goTo("2300.1780");
  m_window->pshKillKonto();
  ASSERT_EQ(m_school.ui.messages().size(), 1u);
  EXPECT_EQ(m_school.ui.messages()[0].text,
            "Löschen ist nur möglich, wenn keine Buchungen\r\nauf dem Konto vorhanden sind\r\nund kein "
            "Verfügungsbetrag eingegeben ist!");
  // The new key is formed from the number and designation. The question that follows without a
  // goTo shows that the new account is now the current record.
  ASSERT_TRUE(etat::kontoAnlegen(*m_window->etatServer(), etat::kontoKey("9000", "Neu")));
  const int before = rows();
  m_school.ui.clear();
  // The answer is given before the button is pressed, so the yes/no question uses it.
  m_school.ui.answer(MsgAnswer::No);
  m_window->pshKillKonto();
  EXPECT_EQ(rows(), before);
  ASSERT_EQ(m_school.ui.messages().size(), 1u);
  EXPECT_EQ(m_school.ui.messages()[0].text, "Soll dieses Konto tatsächlich gelöscht werden?");
  // No is the preselected button, so pressing Enter keeps the account.
  EXPECT_EQ(m_school.ui.messages()[0].defaultButton, MsgAnswer::No);
  goTo("9000");
  m_school.ui.answer(MsgAnswer::Yes);
  m_window->pshKillKonto();
  // The model is refreshed before counting, so the deleted row is gone from the view.
  m_window->browser()->refresh();
  EXPECT_EQ(rows(), before - 1);
  EXPECT_EQ(rowOf("9000"), -1);
  EXPECT_TRUE(enabled(*m_window, "PSHKILLKONTO"));
}

// Each bookings window that opens disables the accounts window's Close button until no bookings
// window is left. Closing the accounts window also closes an open bookings window first.
TEST_F(EtatWindow, BookingsWindowsHoldTheCloseButton) {
  QList<QPointer<QWidget>> opened;
  // The opener gets the server and a filter on the current account, and it returns a plain widget.
  // QPointer entries become null when the widgets are deleted.
  DtaEtat::setBookingsOpener([&opened](DtaEtat*, db::DbServer* server, const db::Predicate& filter, const QString&) {
    EXPECT_NE(server, nullptr);
    EXPECT_TRUE(filter.text().startsWith("Konto=='"));
    auto* w = new QWidget;
    opened << w;
    return w;
  });
  // ETATOPEN is 2 here and must come down by one, and only once, when the window closes.
  setGlobal(Symbol("ETATOPEN"), 2);
  open();
  EXPECT_TRUE(enabled(*m_window, "PSHBUCHEN"));
  goTo("2300.5202");
  m_window->pshBuchen();
  goTo("2300.5204");
  m_window->pshBuchen();
  ASSERT_EQ(opened.size(), 2);
  // The title joins the full padded key and the active year.
  EXPECT_EQ(opened[1]->windowTitle(), "Buchungen:  2300.5204       Sport        Jahr 2025");
  EXPECT_FALSE(enabled(*m_window, "PSHCLOSE"));
  m_window->makeNew(opened[0]);
  delete opened[0];
  // The close button stays off while any bookings window remains; openBookings counts them.
  EXPECT_FALSE(enabled(*m_window, "PSHCLOSE"));  // the other one still uses the accounts
  EXPECT_EQ(m_window->openBookings(), 1);
  delete opened[1];
  EXPECT_TRUE(enabled(*m_window, "PSHCLOSE"));

  // Closing with a bookings window open closes that one first; the steps run once.
  m_window->pshBuchen();
  ASSERT_EQ(opened.size(), 3);
  // WA_DeleteOnClose lets queryClose close this window. The deferred delete is flushed below so
  // the QPointer can show it is gone.
  opened[2]->setAttribute(Qt::WA_DeleteOnClose);
  opened[2]->show();
  EXPECT_TRUE(m_window->queryClose());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(opened[2].isNull());
  // After queryClose the etat server is closed and ETATOPEN is down by one; a later pshClose must
  // not lower it again.
  EXPECT_FALSE(m_window->etatServer()->used());
  EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 1);
  m_window->pshClose();
  EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 1);
  // Deleting a null pointer does nothing, so widgets that are already gone are skipped.
  for (const auto& w : opened) delete w.data();
}

// An opener that returns nullptr keeps this test free of bookings windows.
TEST_F(EtatWindow, BookingsOfAnEmptyTable) {
  DtaEtat::setBookingsOpener([](DtaEtat*, db::DbServer*, const db::Predicate&, const QString&) { return nullptr; });
  {
    // Zapped with exclusive access inside its own scope, so the lock is released before the window
    // opens the table.
    db::DbServer s(m_school.etat1(), db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(s.zap());
  }
  open();
  EXPECT_FALSE(enabled(*m_window, "PSHBUCHEN"));
  const gui::DialogRunnerGuard runner(answer<DlgNeuKonto>([](DlgNeuKonto& d) {
    typeInto(d, "SLENUMMER", "2300");
    typeInto(d, "SLEBEZEICHN", "Erstes");
    d.pshOk();
  }));
  m_window->pshNeuKonto();
  EXPECT_EQ(rows(), 1);
  // The button's state is decided when the window opens, so a new account does not turn it on.
  EXPECT_FALSE(enabled(*m_window, "PSHBUCHEN"));  // until the window opens again
  // Deletes the only account, the current record. Resetting the window then lets the next open()
  // read the table afresh.
  EXPECT_TRUE(m_window->etatServer()->deleteRecord());
  m_window.reset();

  open();  // every account deleted: the button is on, and says why nothing opens
  EXPECT_TRUE(enabled(*m_window, "PSHBUCHEN"));
  m_window->pshBuchen();
  EXPECT_EQ(m_school.texts(), QStringList({"Buchen erst möglich, nachdem ein Konto angelegt ist!"}));
}

// ---- booking dialogs

TEST_F(EtatWindow, NewBookingThroughTheDialog) {
  // The filter text built for Chemie gives the dialog its account.
  const QString filter = etat::buchungsFilter("2300.5202       Chemie").text();
  // A year that is not known is no year before the euro.
  for (const auto& [year, currency] :
       {std::pair{"2001", "(DM)"}, std::pair{"2002", "(Euro)"}, std::pair{"", "(Euro)"}, std::pair{"20x1", "(Euro)"}}) {
    // Only 2001 shows DM here; 2002, an empty year and a text that is not a number all show Euro.
    setGlobal(Symbol("CRECHNUNGSJAHR"), QString::fromLatin1(year));
    DlgNeuBuchung d(nullptr, filter);
    EXPECT_EQ(d.control(u"CURRENCY")->text(), currency) << year;
  }
  DlgNeuBuchung d(nullptr, filter);
  EXPECT_EQ(d.windowTitle(), "Neue Buchung: Konto '2300.5202       Chemie     '");
  EXPECT_EQ(d.bDatum(), dtoc(Date::today()));
  // The payee starts as the first supplier in the list, cut to 16 characters.
  EXPECT_EQ(d.lieferant(), etat::lieferantenListe(m_school.data()).first().left(16));
  EXPECT_FALSE(enabled(d, "PSHSTANDARD"));  // no standard bookings yet
  // The first OK, without an amount, is refused with a message and the dialog stays open; the
  // second OK closes it with result 1.
  const int result = test::runModal(d, [&] {
    EXPECT_EQ(d.focusWidget(), d.control(u"SLEBUCHDATUM")->asWidget());
    typeInto(d, "SLELEISTUNG", "Salzsäure 1 l");
    d.pshOk();  // no amount
    typeInto(d, "SLEBETRAG", "1234,5");
    typeInto(d, "SLEKAEUFER", "Köhl");
    // The payee is typed into the combo box's own line edit, as a user would type a name that is
    // not in the list.
    auto* payee = d.control<gui::ComboBox>(u"CMBLIEFERANT");
    payee->setFocus();
    payee->lineEdit()->selectAll();
    payee->lineEdit()->insert("Apotheke am Marktplatz");
    typeInto(d, "SLERECHNNR", "RE25-1");
    d.pshOk();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m_school.texts(), QStringList({"Betrag und Leistung muß mindestens\r\neingegeben werden!"}));
  EXPECT_EQ(d.leistung(), "Salzsäure 1 l");
  EXPECT_DOUBLE_EQ(d.betrag(), 1234.5);
  // The buyer field holds three characters, so "Köhl" becomes "Köh"; the payee is cut to 16
  // characters.
  EXPECT_EQ(d.kaeufer(), "Köh");                 // three characters typed at most
  EXPECT_EQ(d.lieferant(), "Apotheke am Mark");  // what EMPF keeps
  EXPECT_EQ(d.rechnNr(), "RE25-1");
  // A booking date left untouched stays as the empty mask "  .  .    ".
  EXPECT_EQ(d.rDatum(), "  .  .    ");
}

// The dropped-down list of payees shows every supplier's name whole.
TEST_F(EtatWindow, PayeeListShowsWholeNames) {
  // Shown so that the popup gets a real size before its width is measured.
  DlgNeuBuchung d(nullptr, etat::buchungsFilter("2300.5202       Chemie").text());
  d.show();
  auto* payee = d.control<gui::ComboBox>(u"CMBLIEFERANT");
  ASSERT_GT(payee->itemCount(), 10);
  payee->showPopup();
  QAbstractItemView* list = payee->view();
  QStringList cutOff;
  // Compares each name's pixel width with the width of the list's viewport; any wider name is
  // collected, and the list must end up empty.
  for (int i = 0; i < payee->itemCount(); ++i)
    if (list->fontMetrics().horizontalAdvance(payee->itemText(i)) > list->viewport()->width())
      cutOff << payee->itemText(i);
  payee->hidePopup();
  EXPECT_EQ(cutOff, QStringList());
}

// Each case gives the typed text, the expected message (or none), the text after leaving the
// field, and the caret position, which is only checked when there is a message. "01.03.25" is
// widened to 2025 with the caret at the end, and an impossible "30.02.2025" stays as typed.
TEST_F(EtatWindow, BookingDateChecksOnLeavingTheField) {
  const struct {
    const char* typed;
    const char* message;
    const char* after;
    int caret;
  } cases[] = {
      {"01.03.2025", nullptr, "01.03.2025", -1},
      {"01.03.25  ", "Datumseingabe muß mit\r\nJahrhundertangabe erfolgen!", "01.03.2025", 10},
      {"01.03.2  ", "Bitte Datum korrekt eingeben!", "01.03.2002", 0},
      {"30.02.2025", "Bitte korrektes Datum eingeben !", "30.02.2025", 0},
      {"12.0 .    ", "Bitte Datum korrekt eingeben!", "12.0 .    ", 0},
      {"  .  .    ", nullptr, "  .  .    ", -1},
  };
  // Both date fields, booking date and invoice date, must follow the same rules.
  for (const char* field : {"SLEBUCHDATUM", "SLERECHNDATUM"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(field) + " " + c.typed);
      m_school.ui.clear();
      DlgNeuBuchung d(nullptr, etat::buchungsFilter("2300.5202       Chemie").text());
      test::runModal(d, [&] {
        // Qt only delivers focus events inside an active window, so the dialog is activated and
        // its events are processed before focus moves.
        d.activateWindow();
        QApplication::processEvents();
        auto* date = dynamic_cast<QLineEdit*>(d.control(QString::fromLatin1(field))->asWidget());
        date->setFocus();
        date->setText(QString::fromLatin1(c.typed));
        // Moving focus with a tab reason is what runs the check on leaving the date field.
        d.control(u"SLELEISTUNG")->asWidget()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(date->text(), c.after);
        if (c.message) {
          EXPECT_EQ(m_school.texts(), QStringList({QString::fromUtf8(c.message)}));
          // After a message the date field takes the focus back, with the caret placed where the
          // case says.
          EXPECT_TRUE(date->hasFocus());
          EXPECT_EQ(date->cursorPosition(), c.caret);
          // A text that is no date stays as typed, and OK refuses it again.
          if (ctod(QString::fromLatin1(c.after)).isEmpty()) {
            m_school.ui.clear();
            d.pshOk();
            EXPECT_EQ(m_school.texts(), QStringList({QString::fromUtf8(c.message)}));
            EXPECT_EQ(date->text(), c.after);
          }
        } else {
          EXPECT_TRUE(m_school.texts().isEmpty());
        }
        d.pshCancel();
      });
    }
  }
}

// The dialog is given a booking whose text fields have leading or trailing blanks, and it shows
// them trimmed.
TEST_F(EtatWindow, EditBookingShowsTheBookingTrimmed) {
  DlgEditBuchung d(nullptr, {.empf = QStringLiteral(" Fr. Öztürk Ausl."),
                             .leistung = QStringLiteral("Kopierpapier A4 "),
                             .betrag = 12.5,
                             .bDatum = QStringLiteral("03.02.2025"),
                             .rDatum = QStringLiteral("  .  .    "),
                             .rechnNr = QStringLiteral("R-1 "),
                             .kaeufer = QStringLiteral("SMVx")});
  EXPECT_EQ(d.windowTitle(), "Buchung bearbeiten");
  EXPECT_EQ(d.lieferant(), "Fr. Öztürk Ausl.");
  EXPECT_EQ(d.leistung(), "Kopierpapier A4");
  EXPECT_DOUBLE_EQ(d.betrag(), 12.5);
  EXPECT_EQ(d.bDatum(), "03.02.2025");
  EXPECT_EQ(d.rDatum(), "  .  .    ");
  EXPECT_EQ(d.rechnNr(), "R-1");
  // A four-character buyer from the table is shown whole, although typing in the new-booking
  // dialog allows only three.
  EXPECT_EQ(d.kaeufer(), "SMVx");  // four characters from the table show whole
  // The edit dialog has no standard-booking button.
  EXPECT_EQ(d.control(u"PSHSTANDARD"), nullptr);
  EXPECT_EQ(test::runModal(d, [&] { d.pshOk(); }), 1);
}

// ---- suppliers

TEST_F(EtatWindow, SupplierPickerTakesOneClick) {
  // The string argument has no visible effect on the list, which holds every supplier.
  CmbLieferant picker(nullptr, QStringLiteral("ignored"));
  auto* list = picker.control<gui::ListBox>(u"LST1");
  QStringList shown;
  for (int i = 0; i < list->itemCount(); ++i) shown << list->itemText(i);
  const QStringList names = CmbLieferant::getLieferant();
  // getLieferant keeps the table's order; the list box sorts its own items.
  EXPECT_EQ(names, etat::lieferantenListe(m_school.data()));  // filled in the order of ETAT3
  QStringList sorted = names;
  germanSort(sorted);
  EXPECT_EQ(shown, sorted);  // the list box sorts by itself, as a German reader does
  // The umlaut sorts as its base letter, so "Bäckerei" comes before "Busreisen".
  EXPECT_LT(shown.indexOf(QStringLiteral("Bäckerei Größmann   ")),
            shown.indexOf(QStringLiteral("Busreisen Maier     ")));
  EXPECT_EQ(picker.lieferant(), "");
  // Selecting a row is enough to close the picker with result 1, with no OK needed.
  const int result = test::runModal(picker, [&] { list->setCurrentRow(3); });
  EXPECT_EQ(result, 1);
  // The chosen name is padded with blanks to 20 characters.
  EXPECT_EQ(picker.lieferant(), shown[3].leftJustified(20));
  EXPECT_EQ(picker.lieferant().size(), 20);
}

// A blank short name, and then a blank name, each keep the dialog open with focus on the
// short-name field; the third attempt closes it.
TEST_F(EtatWindow, SupplierDialogs) {
  DlgNeuLieferant neu(nullptr);
  const int result = test::runModal(neu, [&] {
    typeInto(neu, "SLEKUERZEL", "   ");
    typeInto(neu, "SLELIEFERER", "Lehrmittel Huber");
    neu.pshOk();
    EXPECT_EQ(neu.focusWidget(), neu.control(u"SLEKUERZEL")->asWidget());
    typeInto(neu, "SLEKUERZEL", "LMH");
    typeInto(neu, "SLELIEFERER", "");
    neu.pshOk();
    EXPECT_EQ(neu.focusWidget(), neu.control(u"SLEKUERZEL")->asWidget());
    // The name is cut to 20 characters ("Lehrmittel Huber Gmb") and the postcode to five
    // ("07204").
    typeInto(neu, "SLELIEFERER", "Lehrmittel Huber GmbH & Co");  // 20 characters at most
    typeInto(neu, "SLEPLZ", "072041");
    neu.pshOk();
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(m_school.ui.messages().size(), 2u);
  EXPECT_EQ(m_school.ui.messages()[0].text, "Das Feld 'Kürzel' und 'Name' MUSS gefüllt sein!");
  EXPECT_EQ(m_school.ui.messages()[0].caption, "Info");
  EXPECT_EQ(m_school.ui.messages()[0].icon, MsgIcon::Exclamation);
  // werte returns the eight fields in order: short name, name, street, postcode, town, phone and
  // two more, with empty strings for fields not filled.
  EXPECT_EQ(neu.werte(), QStringList({"LMH", "Lehrmittel Huber Gmb", "", "07204", "", "", "", ""}));

  // The edit dialog trims the values it is given, for example " AB" to "AB".
  DlgEditLieferant edit(nullptr, {" AB", "Name ", "Straße 1", "01067", "Dresden", "0351 1", "", "K-1"});
  EXPECT_EQ(edit.werte(), QStringList({"AB", "Name", "Straße 1", "01067", "Dresden", "0351 1", "", "K-1"}));
  EXPECT_EQ(test::runModal(edit, [&] { edit.pshOk(); }), 1);
}

TEST_F(EtatWindow, HelpTopicsHavePages) {
  // Help is read from the source tree's help folder, named at build time.
  gui::HelpDisplay::setHelpDirectory(QStringLiteral(VZ_SOURCE_DIR "/help"));
  const std::tuple<const char*, const char*, const char*> topics[] = {
      {"vuzire.chm", "Etat", "etat.html"},
      {"vuzire.chm", "Buchungsdialog", "buchungsdialog.html"},
      {"vuzire.hlp", "Lieferanten", "lieferanten.html"},
  };
  // Both old help file names, .chm and .hlp, resolve their topics to HTML pages.
  for (const auto& [file, topic, page] : topics)
    EXPECT_EQ(gui::HelpDisplay(QString::fromLatin1(file)).resolve(QString::fromLatin1(topic)).fileName(), page);
  const QString index = QString::fromUtf8(test::readFile(QStringLiteral(VZ_SOURCE_DIR "/help/index.html")));
  // Each page must also be linked from the help index.
  for (const auto& [file, topic, page] : topics) EXPECT_TRUE(index.contains(QString::fromLatin1(page))) << page;
}
