/*
 * Tests the inventory printouts. For each of six print choices, inventarDruckFilter builds the
 * selection from the window's filter, the choice and the current item's subject, and printList
 * turns that into a report file and two header lines. A GUI test follows the user's path from a
 * window filter through the print dialogs into a PDF whose text is checked. The last tests check
 * that the retired-items printout deletes exactly what it printed after a successful run, and
 * offers nothing when the report fails. RecordingPrintService records jobs instead of printing.
 * Dialog handlers queued with dialog() answer the dialogs in the order they open.
 */
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "inventory/definitionen.h"
#include "controls/sle_num.h"
#include "inventory/dtainventar.h"
#include "inventory/inventardruck.h"
#include "inventory/inventarliste.h"
#include "inventory/numbering.h"
#include "platform/gui/controls.h"
#include "printouts/dlgausdruck.h"
#include "printouts/dlginvdruck.h"
#include "printouts/printprotocol.h"
#include "platform/gui/guitest.h"
#include "printouts/printtest.h"
#include "reporttestutil.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

class InventoryPrint : public PrintFixture {
 protected:
  // Opens INVENTAR.DBF in the given order with deleted rows hidden and stands on record 7, so the
  // current subject is PH.
  std::unique_ptr<db::DbServer> window(const QString& tag) {
    auto s = list(QStringLiteral("INVENTAR.DBF"), tag);
    s->setDeletedHidden(true);
    s->goTo(7);  // PH 00001
    return s;
  }
  // Declared before its guard, so the guard is destroyed first and the recorder outlives its
  // installation.
  RecordingPrintService m_print;
  report::PrintServiceGuard m_printGuard{&m_print};
};

// FACH is compared with the stored five-character value.
const db::Predicate kChemie = db::Predicate::equals(QStringLiteral("FACH"), QStringLiteral("CH   "));

// The six printouts: what the filter reads and selects, and the report's file and headings.
TEST_F(InventoryPrint, SixChoicesGiveTheirFiltersAndHeadings) {
  // selected is the number of records the filter picks; hint is whether the caller must be told
  // that the current subject was used.
  struct Case {
    const char* name;
    const char* druckwahl;
    db::Predicate windowFilter = {};
    const char* wert = "";
    const char* location = "";
    bool range2010 = false;
    QString filterText = {};
    int selected = 0;
    bool hint = false;
    QString file = {}, header1 = {}, header2 = {};
  };
  // The heading of order INVENT2, which every case prints in.
  const QString sort = QStringLiteral("SORTIERUNG: Ort+Fach+Art");
  const QString range = QStringLiteral("ctod(wann)>=ctod('01.01.2010') .and. ctod(wann)<=ctod('31.12.2010')");
  // Choice 1 without a window filter falls back to the current item's subject and raises the hint.
  // Choice 4 reads "12,50" as 12.50 and an empty value as 0, which selects all 2996 items. Choice
  // 5 ignores the window filter but still names it in the heading. Choice 6 keeps the room padded
  // as stored.
  const std::vector<Case> cases = {
      {.name = "1 without filter: the current item's subject",
       .druckwahl = "1",
       .filterText = "fach='PH   '",
       .selected = 255,
       .hint = true,
       .file = "INVENT2L.RPT",
       .header1 = "INVENTAR: Fachbereichs-Ausdruck (Lehrer)",
       .header2 = sort},
      {.name = "2 with a double-click filter: the filter's items",
       .druckwahl = "2",
       .windowFilter = kChemie,
       .filterText = kChemie.text(),
       .selected = 274,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Fachbereichs-Ausdruck",
       .header2 = sort + "   FILTER: nur Fach CH"},
      {.name = "2 with a range only: no subject",
       .druckwahl = "2",
       .range2010 = true,
       .filterText = range,
       .selected = 61,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Fachbereichs-Ausdruck",
       .header2 = sort + "  /  Zeitliche Eingrenzung: von 01.01.2010 bis 31.12.2010"},
      {.name = "3 with filter and range",
       .druckwahl = "3",
       .windowFilter = kChemie,
       .range2010 = true,
       .filterText = kChemie.text() + " .and. (" + range + ")",
       .selected = 2,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Gesamtausdruck",
       .header2 = sort + "   FILTER: nur Fach CH" + "  /  Zeitliche Eingrenzung: von 01.01.2010 bis 31.12.2010"},
      {.name = "4 from 12,50 Euro",
       .druckwahl = "4",
       .wert = "12,50",
       .filterText = "fach=fach.and. (Preis_Eu=12.50.or. preis_Eu>12.50)",
       .selected = 2550,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Wertabhängiger Ausdruck",
       .header2 = sort + " Einzelwert ab 12.50 Euro"},
      {.name = "4 without a value: every item",
       .druckwahl = "4",
       .filterText = "fach=fach.and. (Preis_Eu=0.or. preis_Eu>0)",
       .selected = 2996,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Wertabhängiger Ausdruck",
       .header2 = sort + " Einzelwert ab 0 Euro"},
      {.name = "5 ignores the filter but names it",
       .druckwahl = "5",
       .windowFilter = kChemie,
       .filterText = "raus<>'  .  .    ' .and. .not. empty(raus)",
       .selected = 273,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Ausgeschiedenes Inventar",
       .header2 = sort + "   FILTER: nur Fach CH"},
      {.name = "6 by the room as stored",
       .druckwahl = "6",
       .location = "Aula                ",
       .filterText = "fach=fach.and. ort='Aula                '",
       .selected = 97,
       .file = "INVENT2.RPT",
       .header1 = "INVENTAR: Standort-Ausdruck:  Aula                ",
       .header2 = sort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case, so no filter or position carries over.
    auto server = window(QStringLiteral("INVENT2"));
    server->setFilter(c.windowFilter);
    // Back on record 7 after filtering, so every case passes PH as the current subject.
    server->goTo(7);
    InventoryChoice choice;
    choice.druckwahl = QString::fromLatin1(c.druckwahl);
    choice.wert = QString::fromLatin1(c.wert);
    choice.location = QString::fromLatin1(c.location);
    // The comma operator sets both ends of the 2010 range in one statement.
    if (c.range2010) choice.from = QDate(2010, 1, 1), choice.to = QDate(2010, 12, 31);
    const InventarDruckFilter f = inventarDruckFilter(server->filter(), choice, server->fieldGet(u"FACH").toString());
    EXPECT_EQ(f.filter.text(), c.filterText);
    EXPECT_TRUE(f.filter.isValid()) << f.filter.error().toStdString();
    EXPECT_EQ(f.fachHinweis, c.hint);
    EXPECT_EQ(inventarAuswahl(f.filter).size(), c.selected);

    PrintRequest request;
    request.list = server.get();
    request.ergebnis = 1;
    request.inventory = choice;
    // For the value printout, the typed amount text is converted by inventarWert before it goes
    // into the request.
    if (choice.druckwahl == "4") request.inventory.wert = inventarWert(choice.wert);
    request.inventoryFilter = f.filter;
    // This display text is what appears in Header2 as "FILTER: nur Fach CH".
    if (!c.windowFilter.isEmpty()) request.listFilterAnzeige = QStringLiteral("nur Fach CH");
    const PrintRun run = printList(PrintList::Inventory, request);
    EXPECT_TRUE(run.valid);
    EXPECT_EQ(run.reportFile, reports() + c.file);
    // Exactly two variables, in this order, are handed to the report.
    EXPECT_EQ(run.variables, (QList<QPair<QString, QString>>{{"Header1", c.header1}, {"Header2", c.header2}}));
    EXPECT_EQ(run.filter.text(), c.filterText);
  }
}

// Answers the print choice with a printout.
std::function<int(gui::DialogWindow&)> druck(const char* wahl) {
  // Picks the printout in the choice's radio group and confirms; 1 reports the dialog as accepted.
  return [wahl](gui::DialogWindow& d) {
    auto& dlg = dynamic_cast<DlgInvDruck&>(d);
    dlg.group()->setValue(QString::fromLatin1(wahl));
    dlg.pshOk();
    return 1;
  };
}
std::function<int(gui::DialogWindow&)> standard() {
  // Answers the print-target dialog with its standard button.
  return [](gui::DialogWindow& d) {
    dynamic_cast<DlgAusdruck&>(d).pshStandard();
    return 1;
  };
}

// The user's road: a double-click filter in the window, "&Drucken", the value printout with the
// amount typed into the field that has the focus and Enter. The head names the filter and the
// value in words.
TEST_F(InventoryPrint, ValuePrintoutFromTheWindowNamesItsFilterInWords) {
  // Takes over from the recorder for this test and produces PDF files in the temporary directory,
  // so the printed text can be read back.
  report::ScriptedPrintService pdfs(m_dir.path(), 96);
  report::PrintServiceGuard pdfGuard(&pdfs);
  DtaInventar window(nullptr);
  window.show();
  db::DbServer* inv = window.inventar();
  // The location of record 7 is what the double-click filter will select.
  ASSERT_TRUE(inv->goTo(7));
  const QString ort = inv->fieldGet(u"ORT").toString().trimmed();
  // The double-click on column 4 asks a question; Yes sets the location filter, and clear drops
  // that message so only the filter's description is counted.
  m_ui.answer(MsgAnswer::Yes);
  window.doubleClick(4);  // "Standort"
  m_ui.clear();
  window.pshFilter();
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].text, "nur Standort " + ort);

  bool amountHasFocus = false;
  // Three dialogs open in order: print target, printout choice 4, then the amount.
  dialog(standard());
  dialog(druck("4"));
  dialog([&](gui::DialogWindow& d) {
    auto& wert = dynamic_cast<DlgWert&>(d);
    return runModal(wert, [&] {
      // The window is activated and events processed so that focus has settled before it is read.
      wert.activateWindow();
      QApplication::processEvents();
      QWidget* focus = QApplication::focusWidget();
      amountHasFocus = focus == static_cast<QWidget*>(wert.field());
      // Without focus nothing is typed, and the check after the printout fails showing "none".
      if (!focus) return;
      QTest::keyClicks(focus, QStringLiteral("150"));
      // Enter in the amount takes it and prints, as "&OK" does.
      QTest::keyClick(focus, Qt::Key_Return);
    });
  });
  window.pshDrucken();
  EXPECT_TRUE(amountHasFocus) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                              : "none");
  ASSERT_EQ(pdfs.jobs().size(), 1u);
  // Pages are joined and whitespace simplified so line breaks inside the heading do not matter.
  const QString text = report::test::pdfPages(pdfs.jobs()[0].pdfPath).join("\n").simplified();
  EXPECT_TRUE(text.contains("SORTIERUNG: Fach+Art+Ort+Titel FILTER: nur Standort " + ort))
      << text.left(600).toStdString();
  EXPECT_TRUE(text.contains("Einzelwert ab 150")) << text.left(600).toStdString();
  // The heading must describe the filter in words, never show a raw comparison.
  EXPECT_FALSE(text.contains("==")) << text.left(600).toStdString();
}

TEST_F(InventoryPrint, RetiredPrintoutDeletesExactlyThePrintedItemsAfterASuccessfulPrint) {
  auto server = window(QStringLiteral("INVENT1"));
  // Filtered to chemistry, yet all 273 retired items are expected to go.
  server->setFilter(kChemie);  // the printout ignores the window's filter
  server->goTop();
  const QList<std::uint32_t> retired =
      inventarAuswahl(db::Predicate::expression(QStringLiteral("raus<>'  .  .    ' .and. .not. empty(raus)")));
  ASSERT_EQ(retired.size(), 273);
  // While the preview is open another workstation retires an item: it was not printed and stays.
  QList<std::uint32_t> deletedBefore;
  // Rows already deleted beforehand are collected, so the final check can tell them from the new
  // deletions.
  list(QStringLiteral("INVENTAR.DBF"))->scan([&](const db::RecordView& r) {
    if (r.deleted()) deletedBefore << r.recNo();
    return true;
  });
  // A separate table server acts as another workstation.
  auto other = openDataTable(QStringLiteral("INVENTAR.DBF"));
  // Runs while the print job runs: record 5 is retired after the selection was made, so it was not
  // printed and must stay.
  m_print.onRun = [&](const report::PrintJob&) {
    ASSERT_TRUE(other->goTo(5));
    ASSERT_TRUE(other->fieldPut(QStringLiteral("RAUS"), QStringLiteral("01.02.2025")));
    EXPECT_TRUE(other->commit());
    other->unlock();
  };
  dialog(standard());
  dialog(druck("5"));
  // Yes to the question of deleting the printed items.
  m_ui.answer(MsgAnswer::Yes);
  inventarDrucken(nullptr, *server);
  ASSERT_EQ(m_print.jobs.size(), 1u);
  const auto texts = m_ui.messages();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Soll das ausgedruckte Inventar in der Datei gelöscht werden?");
  EXPECT_EQ(texts[1].text, "Daten wurden gelöscht!");
  int left = 0;
  auto check = list(QStringLiteral("INVENTAR.DBF"));
  check->scan([&](const db::RecordView& r) {
    const bool wasRetired = retired.contains(r.recNo());
    // A row is deleted exactly when it was printed as retired or was deleted before.
    EXPECT_EQ(r.deleted(), wasRetired || deletedBefore.contains(r.recNo())) << r.recNo();
    if (!r.deleted() && isRetired(r.fieldValue(r.fieldIndex(u"RAUS")).toString())) ++left;
    return true;
  });
  // The one retired item left is record 5, retired during the print.
  EXPECT_EQ(left, 1);
  check->goTo(5);
  EXPECT_EQ(check->fieldGet(u"RAUS").toString(), "01.02.2025");
}

TEST_F(InventoryPrint, NoDeletionOfferedWhenTheReportDidNotRun) {
  // Without the report file the print cannot run.
  ASSERT_TRUE(QFile::remove(reports() + "INVENT1.RPT"));
  auto server = window(QStringLiteral("INVENT1"));
  dialog(standard());
  dialog(druck("5"));
  // Acknowledges the report's error box; no other answer is queued.
  m_ui.answer(MsgAnswer::Ok);  // the report's error box
  inventarDrucken(nullptr, *server);
  EXPECT_TRUE(m_print.jobs.empty());
  for (const MessageRequest& m : m_ui.messages())
    EXPECT_NE(m.text, "Soll das ausgedruckte Inventar in der Datei gelöscht werden?");
  // All 273 retired items are still present.
  EXPECT_EQ(
      inventarAuswahl(db::Predicate::expression(QStringLiteral("raus<>'  .  .    ' .and. .not. empty(raus)"))).size(),
      273);
}

}  // namespace
}  // namespace vz::test
