/*
 * Tests turning a budget booking into an inventory item in three ways: the direct call
 * etatInventarisieren with scripted dialogs and answers, the checks of inventarisieren over a
 * table of refusal cases, and the bookings window's "&Inventarisieren" button, which hands its
 * current booking over once registerCommands has run. Each test works on the fixture's copy of the
 * school tables. ScriptedUiService records every message box and returns the queued answers in
 * order. DialogRunnerGuard intercepts each modal dialog; a counter tells the subject picker
 * (first) from the item form (second). Record counts of INVENTAR.DBF taken before and after show
 * whether a row was written.
 */
#include "invtest.h"

#include "budget/dtabuchung.h"
#include "budget/etatkonten.h"
#include "inventory/commands.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/dtaetatinv.h"
#include "inventory/numbering.h"
#include "platform/base/uiservice.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

class EtatInv : public SchoolData {
 protected:
  // Opens a fresh shared server on each call, so the count includes rows committed by the code
  // under test.
  std::uint32_t records() { return open("INVENTAR.DBF")->recCount(); }
  // Declared before guard: members are built in order and destroyed in reverse, so the guard is
  // gone before the service it installed.
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
};

// Sets a dialog control's text by its Latin-1 name, as typing into it would.
void putText(gui::Window& w, const char* name, const QString& text) {
  w.control(QString::fromLatin1(name))->setText(text);
}

// The booking of a physics purchase: picked subject PH, the number typed after a first refusal.
TEST_F(EtatInv, ABookingBecomesAnItemWithItsNumberAndTheSubjectsLastNumber) {
  // The padded widths 25 and 40 reappear unchanged in WO and TITEL of the new item; betrag becomes
  // PREIS_EU.
  const BuchungRecord buchung{.empf = padded("Lehrmittel Huber", 25),
                              .leistung = padded("Fadenstrahlrohr", 40),
                              .betrag = 1234.5,
                              .bDatum = "14.03.2025"};
  const std::uint32_t before = records();
  int dialogs = 0;
  QString shownNumber;
  bool stayedOpen = false;
  // Called once per modal dialog; the counter routes the first to the subject picker and every
  // later one to the item form.
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
    if (++dialogs == 1) {
      auto& wahl = dynamic_cast<DlgFachWahl&>(d);
      return runModal(wahl, [&wahl] {
        auto* list = wahl.control<gui::ListBox>(u"LSTFACH");
        // Subjects are stored as five characters, so the search text must carry the trailing
        // blanks.
        list->selectItem(list->findItem(QStringLiteral("PH   "), false));
        wahl.pshOk();
      });
    }
    auto& dlg = dynamic_cast<DtaEtatInv&>(d);
    return runModal(dlg, [&] {
      // Captured before any input: the form proposes PH's last number, 00259, which is already
      // taken.
      shownNumber = dlg.control(u"ARCH_NR")->text();
      // The refused OK must leave the form open, so the same form takes the second number.
      dlg.pshOk();  // the last number is taken
      stayedOpen = dlg.isVisible();
      // The surrounding blanks do not reach the item: ARCH_NR is checked below as "00260" padded
      // to 20.
      putText(dlg, "ARCH_NR", QStringLiteral(" 00260 "));
      putText(dlg, "ART", QStringLiteral("Gerät"));
      putText(dlg, "ORT", QStringLiteral("Physiksammlung"));
      // Quantity 3 at price 1234.5 gives WERT_EU 3703.5.
      putText(dlg, "MENGE", QStringLiteral("3"));
      dlg.pshOk();
    });
  });
  // Answers are used in the order of the four messages checked below; the final Yes makes 00260
  // PH's last number, which the last line verifies.
  ui.answer(MsgAnswer::Ok);   // the hint
  ui.answer(MsgAnswer::Ok);   // taken
  ui.answer(MsgAnswer::Ok);   // success
  ui.answer(MsgAnswer::Yes);  // as last number
  ASSERT_TRUE(etatInventarisieren(nullptr, buchung));
  EXPECT_EQ(shownNumber.trimmed(), "00259");
  EXPECT_TRUE(stayedOpen);
  QStringList texts;
  for (const MessageRequest& m : ui.messages()) texts << m.text;
  EXPECT_EQ(texts, (QStringList{"Es wird die zuletzt benutzte Archivierungs-Nummer angezeigt!",
                                "Archivnummer 00259 im Fach PH bereits vergeben!", "Inventarisieren war erfolgreich!",
                                "Soll die Nummer 00260 für das Fach PH\r\nals letzte Nummer eingetragen werden?"}));

  // Exactly one row was appended, at the end, so it is record before + 1.
  ASSERT_EQ(records(), before + 1);
  auto inv = open("INVENTAR.DBF");
  inv->goTo(before + 1);
  // Expected values carry the stored widths; RAUS left blank means the item is in stock.
  const QList<std::pair<const char*, QString>> expected = {
      {"FACH", "PH   "},
      {"ARCH_NR", padded("00260", 20)},
      {"TITEL", padded("Fadenstrahlrohr", 40)},
      {"ART", padded("Gerät", 20)},
      {"ORT", padded("Physiksammlung", 20)},
      {"WANN", "14.03.2025"},
      {"WO", padded("Lehrmittel Huber", 25)},
      {"RAUS", QString(10, u' ')},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(field(*inv, name), value) << name;
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"MENGE").toNumber(), 3);
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"PREIS_EU").toNumber(), 1234.5);
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"WERT_EU").toNumber(), 3703.5);
  // Only the euro price is filled; PREIS stays 0.
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"PREIS").toNumber(), 0);
  EXPECT_EQ(getLast("PH   "), padded("00260", 20));
}

TEST_F(EtatInv, RefusalsWriteNothing) {
  // A second server on the subjects table; its table lock stands in for another workstation in the
  // last case.
  auto held = open("INV_FACH.DBF");
  struct Case {
    const char* what;
    InvEingabe e;
    InvStatus status;
    // Defaults to the fixture's length; the first case passes an empty length and expects
    // NoLength.
    const char* length = "5";
    bool lock = false;
  };
  const auto item = [](const char* nr, const char* menge, const char* preis, const char* fach = "PH") {
    InvEingabe e;
    e.fach = QString::fromUtf8(fach);
    e.archNr = QString::fromLatin1(nr);
    e.menge = QString::fromLatin1(menge);
    e.preis = QString::fromLatin1(preis);
    return e;
  };
  // "taken and too short" shows the taken check wins over the length check. In "value beyond
  // WERT_EU", 11 × 99.999,99 = 1.099.999,89 exceeds WERT_EU even though the price and the quantity
  // each pass on their own.
  const Case cases[] = {
      {"no number length", item("00260", "1", "10"), InvStatus::NoLength, ""},
      {"taken in the subject", item("00259", "1", "10"), InvStatus::Taken},
      {"taken and too short: taken", item("00001", "1", "10"), InvStatus::Taken, "6"},
      {"too short", item("0026", "1", "10"), InvStatus::WrongLength},
      {"price beyond PREIS_EU", item("00260", "1", "100.000,00"), InvStatus::BadPrice},
      {"price no number", item("00260", "1", "12a"), InvStatus::BadPrice},
      {"quantity beyond MENGE", item("00260", "1000", "1"), InvStatus::BadMenge},
      {"value beyond WERT_EU", item("00260", "11", "99.999,99"), InvStatus::BadValue},
      {"subjects locked elsewhere", item("00260", "1", "10"), InvStatus::Locked, "5", true},
  };
  // One subject with a length of its own: the subjects do not agree, so only the settings count.
  {
    auto subjects = open("INV_FACH.DBF");
    // The record lock is held only around this one write and released before the cases, so only
    // case 9 meets a lock.
    ASSERT_TRUE(subjects->rLock());
    ASSERT_TRUE(subjects->fieldPut(u"NR_LAENGE", 6));
    ASSERT_TRUE(subjects->commit());
    subjects->unlock();
  }
  const std::uint32_t before = records();
  for (const Case& c : cases) {
    // Each case writes its own length into QXuser.INI before the call.
    setNummerLaenge(QString::fromLatin1(c.length));
    if (c.lock) {
      // The table lock is held just across the call and released right after, so the cases that
      // follow are not refused as Locked.
      ASSERT_TRUE(held->fLock());
    }
    const InvResult r = inventarisieren(c.e);
    if (c.lock) held->unlock();
    EXPECT_EQ(r.status, c.status) << c.what;
    // Every refusal must have a message text for its status.
    EXPECT_FALSE(invMessage(r, c.e).isEmpty()) << c.what;
  }
  // None of the nine refusals appended a row.
  EXPECT_EQ(records(), before);
  // Accepted: the number of another subject, an empty quantity (value 0), a price at the limit.
  setNummerLaenge("5");
  // 00400 exists only under BÜCH, so PH may use it; an empty quantity makes the value 0 even at
  // the highest price.
  const InvResult ok = inventarisieren(item("00400", "", "99.999,99"));
  ASSERT_EQ(ok.status, InvStatus::Done);
  auto inv = open("INVENTAR.DBF");
  // recno in the result points at the new item.
  inv->goTo(ok.recno);
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"WERT_EU").toNumber(), 0);
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"PREIS_EU").toNumber(), 99999.99);
}

// "&Inventarisieren" of the bookings window: off until the inventory lends its dialog; then the
// current booking becomes an item, and the bookings stay as they are.
TEST_F(EtatInv, TheBookingsWindowHandsItsBookingToTheInventory) {
  // The account key as stored, padded; it serves both as the bookings filter and as the account
  // shown.
  const QString sport = QStringLiteral("2300.5204       Sport      ");
  // Reads whether the PSHINVENTAR button is enabled.
  const auto inventarisieren = [](DtaBuchung& w) { return w.control(u"PSHINVENTAR")->asWidget()->isEnabled(); };
  // Cleared first so this window sees no transfer, whatever earlier tests left; the window is
  // destroyed at the closing brace.
  DtaBuchung::setInventoryTransfer({});
  {
    DtaBuchung w(nullptr, etat::buchungsFilter(sport), nullptr, sport);
    w.show();
    EXPECT_FALSE(inventarisieren(w));
  }
  // Only after registerCommands does a new window enable the button, so registration is what sets
  // the transfer.
  gui::CommandRegistry registry;
  registerCommands(registry);
  DtaBuchung w(nullptr, etat::buchungsFilter(sport), nullptr, sport);
  w.show();
  ASSERT_TRUE(inventarisieren(w));
  db::DbServer* bookings = w.buchungen();
  bookings->goTop();
  ASSERT_FALSE(bookings->eof());
  // Moves to the second booking, to show that the current booking is handed over, not the first.
  bookings->skip();
  const std::uint32_t booking = bookings->recNo();
  const QString leistung = field(*bookings, "LEISTUNG"), bDatum = field(*bookings, "B_DATUM"),
                empf = field(*bookings, "EMPF");
  const double betrag = bookings->fieldGet(u"BETRAG").toNumber();
  ASSERT_GT(betrag, 0);
  // Raw bytes of the bookings file, compared at the end to prove it was not rewritten.
  QByteArray etat2;
  {
    QFile f(data() + "ETAT2.DBF");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    etat2 = f.readAll();
  }

  // Cancelled at the subject picker: nothing asked, nothing written.
  const std::uint32_t before = records();
  {
    // The first dialog is cancelled, so no item form opens at all.
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& d) {
      auto& wahl = dynamic_cast<DlgFachWahl&>(d);
      return runModal(wahl, [&wahl] { wahl.pshCancel(); });
    });
    w.pshInventar();
  }
  EXPECT_EQ(records(), before);
  // Not even the number hint appears after a cancelled subject choice.
  EXPECT_TRUE(ui.messages().empty());

  QWidget* dialogOwner = nullptr;
  int dialogs = 0;
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
    if (++dialogs == 1) {
      auto& wahl = dynamic_cast<DlgFachWahl&>(d);
      return runModal(wahl, [&wahl] {
        auto* list = wahl.control<gui::ListBox>(u"LSTFACH");
        list->selectItem(list->findItem(QStringLiteral("SP   "), false));
        wahl.pshOk();
      });
    }
    auto& dlg = dynamic_cast<DtaEtatInv&>(d);
    // Records the form's parent, which must be the bookings window.
    dialogOwner = dlg.parentWidget();
    return runModal(dlg, [&] {
      putText(dlg, "ARCH_NR", QStringLiteral("77777"));
      putText(dlg, "ART", QStringLiteral("Gerät"));
      putText(dlg, "ORT", QStringLiteral("Turnhalle"));
      putText(dlg, "MENGE", QStringLiteral("2"));
      dlg.pshOk();
    });
  });
  // 77777 is free in SP, so no "taken" box comes; No keeps SP's last number as it was.
  ui.answer(MsgAnswer::Ok);  // the hint
  ui.answer(MsgAnswer::Ok);  // success
  ui.answer(MsgAnswer::No);  // not as the last number
  w.pshInventar();
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(dialogOwner, &w);
  ASSERT_EQ(records(), before + 1);
  auto inv = open("INVENTAR.DBF");
  inv->goTo(before + 1);
  EXPECT_EQ(field(*inv, "FACH"), "SP   ");
  EXPECT_EQ(field(*inv, "ARCH_NR").trimmed(), "77777");
  // Text fields are compared trimmed; the date must match exactly.
  EXPECT_EQ(field(*inv, "TITEL").trimmed(), leistung.trimmed());
  EXPECT_EQ(field(*inv, "WANN"), bDatum);
  EXPECT_EQ(field(*inv, "WO").trimmed(), empf.trimmed());
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"PREIS_EU").toNumber(), betrag);
  EXPECT_DOUBLE_EQ(inv->fieldGet(u"MENGE").toNumber(), 2);

  // The bookings window wrote nothing and stays on its booking.
  EXPECT_FALSE(w.changed());
  EXPECT_EQ(bookings->recNo(), booking);
  EXPECT_TRUE(inventarisieren(w));
  QFile f(data() + "ETAT2.DBF");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), etat2);
  // Cleared again so later tests start without the transfer.
  DtaBuchung::setInventoryTransfer({});
}

}  // namespace
}  // namespace vz::test
