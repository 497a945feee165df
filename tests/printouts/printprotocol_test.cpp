/*
 * Drives printList through every print list with scripted dialogs and message answers, and checks
 * what it handed to the report and the print service. The Answer helpers build dialog replies that
 * are queued with dialog(). Message answers and inventory choices go in through the request. Each
 * Case row names the list, its table, order and filter, and the expected report file, variables,
 * index, filter, preview texts and questions; an empty file means nothing may be made. PrintTable
 * copies report files to the names the own definitions use and routes print jobs to a recording
 * service for the whole test. Two further tests check that the date range and the list filter
 * select by bound values, and that a report that cannot run or a name outside the report directory
 * is told in one short message.
 */
#include <QDialog>

#include "platform/base/date.h"
#include "printouts/dlgausdruck.h"
#include "printouts/dlgausdruckwahl.h"
#include "printouts/dlggrenzen.h"
#include "printouts/printprotocol.h"
#include "controls/datesle.h"
#include "printtest.h"
#include "users/logtable.h"

using namespace vz;
using vz::test::PrintFixture;
using vz::test::RecordingPrintService;

namespace {

using Answer = std::function<int(gui::DialogWindow&)>;
using Vars = QList<QPair<QString, QString>>;

Answer standard() {
  // Presses the standard-printout button and accepts with 1.
  return [](gui::DialogWindow& d) {
    dynamic_cast<DlgAusdruck&>(d).pshStandard();
    return 1;
  };
}
Answer own() {
  return [](gui::DialogWindow& d) {
    dynamic_cast<DlgAusdruck&>(d).pshEigene();
    return 1;
  };
}
// Returns 2, the cancel result, without touching the dialog.
Answer cancel() {
  return [](gui::DialogWindow&) { return 2; };
}
// Picks the definition with that file name in the own-printouts picker.
Answer pick(const QString& file) {
  return [file](gui::DialogWindow& d) {
    auto& picker = dynamic_cast<DlgAusdruckWahl&>(d);
    db::DbServer* s = picker.server();
    // Checks that the picker has an open table.
    EXPECT_TRUE(s && s->used());
    for (s->goTop(); !s->eof(); s->skip())
      if (s->fieldGet(u"DATEINAME").toString().trimmed() == file) break;
    // If no row has that name, the walk ends at eof and the test fails here. The picker then
    // prints whatever is current.
    EXPECT_FALSE(s->eof()) << file.toStdString();
    picker.pshDrucken();
    return 1;
  };
}
Answer range(const char* from, const char* to) {
  return [from, to](gui::DialogWindow& d) {
    auto& r = dynamic_cast<DlgGrenzen&>(d);
    // Every range dialog in this file is expected to carry the journal caption.
    EXPECT_EQ(r.caption(), "Journaldruck");
    r.sleVon()->setValue(ctod(QString::fromLatin1(from)));
    r.sleBis()->setValue(ctod(QString::fromLatin1(to)));
    r.pshOk();
    // Returns the dialog's own result, so a range that pshOk refused counts as not accepted.
    return static_cast<QDialog&>(d).result();
  };
}

struct Case {
  // Every field has a default, so each row sets only what differs. A row without a table gives
  // printList no list at all.
  const char* name;
  PrintList list = PrintList::Journal;
  QString table = {}, tag = {};
  db::Predicate filter = {};  // the list's
  std::vector<Answer> dialogs = {};
  std::vector<MsgAnswer> answers = {};
  InventoryChoice inventory = {};
  db::Predicate inventoryFilter = {};
  QString ownFile = {}, ownDescription = {}, workstation = {};
  // What the report object got; an empty file: nothing was made.
  QString file = {};
  Vars variables = {};
  QString indexFile = {};  // with the order; empty: no order
  bool filterSet = false;
  QString filterText = {};
  QString caption = {}, printFile = {}, title = {};
  bool plus = false;
  QStringList asked = {};  // texts of the questions and notices, in order
};

const db::Predicate kPayee = db::Predicate::matches(QStringLiteral("EMPF"), QStringLiteral("Barauslage"));
const db::Predicate kSubject = db::Predicate::equals(QStringLiteral("FACH"), QStringLiteral("CH"));
const QString kRangeQuestion = QStringLiteral("Ausdruck zeitlich eingrenzen?");
// The expected filter text for the 2014 range on the booking date. With a list filter it is joined
// after " .and. ".
const QString kRange2014 =
    QStringLiteral("(ctod(b_Datum)>=ctod('01.01.2014') .and. ctod(b_Datum)<=ctod('31.12.2014'))");
const QString kSums = QStringLiteral("Ausdruck mit Zwischensummen\r\nauf Haushaltsstellen?");
// The notice for an order that has no standard report, such as record order or the budget-position
// order of the bookings list.
const QString kNoReport = QStringLiteral("Für diese Sortierung gibt es keinen Standard-Ausdruck.");

class PrintTable : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    // The own definitions' report files (one in a sub-folder).
    QDir().mkpath(reports() + "eigene");
    // BuchKaeufer, Kontenrest and LiefKdNr are copies of standard reports. Inventur2025 goes into
    // the eigene sub-folder so a definition can point at a relative path.
    QFile::copy(reports() + "ETAT2_1.RPT", reports() + "BuchKaeufer.rpt");
    QFile::copy(reports() + "ETAT1_2.RPT", reports() + "Kontenrest.rpt");
    QFile::copy(reports() + "ETAT3.RPT", reports() + "LiefKdNr.rpt");
    QFile::copy(reports() + "INVENT3.RPT", reports() + "eigene/Inventur2025.rpt");
  }
  // m_print is declared before the guard, so the guard is built after the recording service and
  // destroyed before it.
  RecordingPrintService m_print;
  report::PrintServiceGuard m_printGuard{&m_print};
};

}  // namespace

TEST_F(PrintTable, EveryRowHandsTheReportItsFileHeadingsOrderFilterAndPreviewTexts) {
  InventoryChoice teachers;
  InventoryChoice byValue;
  // Choice "4" prints by value: the value "150,5" appears in Header2 as "Einzelwert ab 150,5
  // Euro". Choice "6" prints by location: the room and the 2014 range appear in the headers.
  // Choice "5" prints retired items. teachers keeps InventoryChoice's defaults.
  byValue.druckwahl = "4";
  byValue.wert = "150,5";
  InventoryChoice byRoom;
  byRoom.druckwahl = "6";
  byRoom.location = "R 103";
  byRoom.from = QDate(2014, 1, 1);
  byRoom.to = QDate(2014, 12, 31);
  InventoryChoice retired;
  retired.druckwahl = "5";

  // Rows of note. A journal range answered No still sets an empty filter. Answered Yes, the range
  // goes into both filter and Header2. A cancelled range dialog or choice makes nothing, and
  // record order gives kNoReport. The budget question picks ETAT1_1 on Yes and ETAT1_2 on No or a
  // closed box. Own printouts keep the list's order and filter, but use the table's own .PRN name.
  // The user log for workstation QX3 prints "!PROTOK3.RPT" with filter recno()>1. The
  // own-printouts window without a file makes nothing.
  const std::vector<Case> cases = {
      {.name = "journal by date",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "DATUM",
       .dialogs = {standard()},
       .answers = {MsgAnswer::No},
       .file = "ETAT2_1.RPT",
       .variables = {{"Header2", "SORTIERUNG: Buchungsdatum /  Filter: "}},
       .indexFile = "ETAT2",
       .filterSet = true,
       .caption = "Etat-Buchungen drucken",
       .printFile = "ETAT.PRN",
       .title = "Etat-Buchungen ",
       .plus = true,
       .asked = {kRangeQuestion}},
      {.name = "journal by invoice date, unfiltered",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "RDATUM",
       .dialogs = {standard()},
       .answers = {MsgAnswer::No},
       .file = "ETAT2_7.RPT",
       .variables = {{"Header2", "SORTIERUNG: Rechungsdatum /  Filter: "}},
       .indexFile = "ETAT2",
       .filterSet = true,
       .caption = "Etat-Buchungen drucken",
       .printFile = "ETAT.PRN",
       .title = "Etat-Buchungen ",
       .plus = true,
       .asked = {kRangeQuestion}},
      {.name = "journal with the 2014 range",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "DATUM",
       .dialogs = {standard(), range("01.01.2014", "31.12.2014")},
       .answers = {MsgAnswer::Yes},
       .file = "ETAT2_1.RPT",
       .variables =
           {{"Header2",
             "SORTIERUNG: Buchungsdatum /  Filter:   /  Zeitliche Eingrenzung: von 01.01.2014 bis 31.12.2014"}},
       .indexFile = "ETAT2",
       .filterSet = true,
       .filterText = kRange2014,
       .caption = "Etat-Buchungen drucken",
       .printFile = "ETAT.PRN",
       .title = "Etat-Buchungen ",
       .plus = true,
       .asked = {kRangeQuestion}},
      {.name = "journal filtered, with a range by payee order",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "EMPF",
       .filter = kPayee,
       .dialogs = {standard(), range("01.01.2014", "31.12.2014")},
       .answers = {MsgAnswer::Yes},
       .file = "ETAT2_4.RPT",
       .variables = {{"Header2", "SORTIERUNG: Empfänger /  Filter: " + kPayee.text() +
                                     "  /  Zeitliche Eingrenzung: von 01.01.2014 bis 31.12.2014"}},
       .indexFile = "ETAT2",
       .filterSet = true,
       .filterText = kPayee.text() + " .and. " + kRange2014,
       .caption = "Etat-Buchungen drucken",
       .printFile = "ETAT.PRN",
       .title = "Etat-Buchungen ",
       .plus = true,
       .asked = {kRangeQuestion}},
      {.name = "journal, date dialog cancelled",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "DATUM",
       .dialogs = {standard(), cancel()},
       .answers = {MsgAnswer::Yes},
       .asked = {kRangeQuestion}},
      {.name = "journal, choice cancelled",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "DATUM",
       .dialogs = {cancel()}},
      {.name = "journal in record order",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .dialogs = {standard()},
       .asked = {kNoReport}},
      {.name = "own journal printout",
       .list = PrintList::Journal,
       .table = "ETAT2.DBF",
       .tag = "DATUM",
       .filter = kPayee,
       .dialogs = {own(), pick("BuchKaeufer")},
       .file = "BuchKaeufer.rpt",
       .variables = {{"Header2", ""}},
       .indexFile = "ETAT2",
       .filterSet = true,
       .filterText = kPayee.text(),
       .caption = "Eigener Report drucken",
       .printFile = "ETAT2.PRN",
       .title = "Buchungen"},
      {.name = "bookings by amount",
       .list = PrintList::Bookings,
       .table = "ETAT2.DBF",
       .tag = "BETRAG",
       .filter = kPayee,
       .file = "ETAT2_6.RPT",
       .variables = {{"Header2", "SORTIERUNG: Betrag /  Filter: " + kPayee.text()}},
       .indexFile = "ETAT2.cdx",
       .filterSet = true,
       .filterText = kPayee.text(),
       .caption = "Etat-Buchungen drucken",
       .printFile = "ETAT.PRN",
       .title = "Etat-Buchungen ",
       .plus = true},
      {.name = "bookings by budget position",
       .list = PrintList::Bookings,
       .table = "ETAT2.DBF",
       .tag = "HHST",
       .asked = {kNoReport}},
      {.name = "budget with subtotals",
       .list = PrintList::Budget,
       .table = "ETAT1.DBF",
       .tag = "ETAT1",
       .dialogs = {standard()},
       .answers = {MsgAnswer::Yes},
       .file = "ETAT1_1.RPT",
       .variables = {{"Header", "Gesamtübersicht aller Konten"}},
       .indexFile = "ETAT1",
       .filterSet = true,
       .caption = "Etat-Gesamtüberblick drucken",
       .printFile = "ETAT1.PRN",
       .title = "Etat-Gesamtüberblick ",
       .asked = {kSums}},
      {.name = "budget question answered No",
       .list = PrintList::Budget,
       .table = "ETAT1.DBF",
       .tag = "ETAT1",
       .dialogs = {standard()},
       .answers = {MsgAnswer::No},
       .file = "ETAT1_2.RPT",
       .variables = {{"Header", "Gesamtübersicht aller Konten"}},
       .indexFile = "ETAT1",
       .filterSet = true,
       .caption = "Etat-Gesamtüberblick drucken",
       .printFile = "ETAT1.PRN",
       .title = "Etat-Gesamtüberblick ",
       .asked = {kSums}},
      {.name = "budget question box closed",
       .list = PrintList::Budget,
       .table = "ETAT1.DBF",
       .tag = "ETAT1",
       .dialogs = {standard()},
       .answers = {MsgAnswer::None},
       .file = "ETAT1_2.RPT",
       .variables = {{"Header", "Gesamtübersicht aller Konten"}},
       .indexFile = "ETAT1",
       .filterSet = true,
       .caption = "Etat-Gesamtüberblick drucken",
       .printFile = "ETAT1.PRN",
       .title = "Etat-Gesamtüberblick ",
       .asked = {kSums}},
      {.name = "own budget printout",
       .list = PrintList::Budget,
       .table = "ETAT1.DBF",
       .tag = "ETAT1",
       .dialogs = {own(), pick("Kontenrest")},
       .file = "Kontenrest.rpt",
       .indexFile = "ETAT1",
       .filterSet = true,
       .caption = "Eigener Report drucken",
       .printFile = "ETAT1.PRN",
       .title = "Buchungen"},
      {.name = "suppliers",
       .list = PrintList::Suppliers,
       .table = "ETAT3.DBF",
       .tag = "ETAT3",
       .filter = kPayee,
       .dialogs = {standard()},
       .file = "ETAT3.RPT",
       .indexFile = "ETAT3",
       .caption = "Etat-Lieferantenüberblick drucken",
       .printFile = "ETAT3.PRN",
       .title = "Etat-Lieferanten "},
      {.name = "own suppliers printout",
       .list = PrintList::Suppliers,
       .table = "ETAT3.DBF",
       .tag = "ETAT3",
       .dialogs = {own(), pick("LiefKdNr")},
       .file = "LiefKdNr.rpt",
       .indexFile = "ETAT3",
       .caption = "Eigener Report drucken",
       .printFile = "ETAT3.PRN",
       .title = "Lieferanten-Daten"},
      {.name = "inventory, teachers' list of a subject",
       .list = PrintList::Inventory,
       .table = "INVENTAR.DBF",
       .tag = "INVENT1",
       .dialogs = {standard()},
       .inventory = teachers,
       .inventoryFilter = kSubject,
       .file = "INVENT1L.RPT",
       .variables = {{"Header1", "INVENTAR: Fachbereichs-Ausdruck (Lehrer)"},
                     {"Header2", "SORTIERUNG: Fach+Art+Ort+Titel"}},
       .indexFile = "INVENTAR",
       .filterSet = true,
       .filterText = kSubject.text(),
       .caption = "Inventar drucken",
       .printFile = "INVENTAR.PRN",
       .title = "Inventar ",
       .plus = true},
      {.name = "inventory by value",
       .list = PrintList::Inventory,
       .table = "INVENTAR.DBF",
       .tag = "INVENT3",
       .dialogs = {standard()},
       .inventory = byValue,
       .file = "INVENT3.RPT",
       .variables = {{"Header1", "INVENTAR: Wertabhängiger Ausdruck"},
                     {"Header2", "SORTIERUNG: Fach+Nummer Einzelwert ab 150,5 Euro"}},
       .indexFile = "INVENTAR",
       .filterSet = true,
       .caption = "Inventar drucken",
       .printFile = "INVENTAR.PRN",
       .title = "Inventar ",
       .plus = true},
      {.name = "inventory by location, filtered, with a range",
       .list = PrintList::Inventory,
       .table = "INVENTAR.DBF",
       .tag = "INVENT2",
       .filter = kSubject,
       .dialogs = {standard()},
       .inventory = byRoom,
       .file = "INVENT2.RPT",
       .variables = {{"Header1", "INVENTAR: Standort-Ausdruck:  R 103"},
                     {"Header2",
                      "SORTIERUNG: Ort+Fach+Art   FILTER: nur Fach CH"
                      "  /  Zeitliche Eingrenzung: von 01.01.2014 bis 31.12.2014"}},
       .indexFile = "INVENTAR",
       .filterSet = true,
       .filterText = kSubject.text(),
       .caption = "Inventar drucken",
       .printFile = "INVENTAR.PRN",
       .title = "Inventar ",
       .plus = true},
      {.name = "inventory, retired items by purchase date",
       .list = PrintList::Inventory,
       .table = "INVENTAR.DBF",
       .tag = "INVENT5",
       .dialogs = {standard()},
       .inventory = retired,
       .file = "INVENT5.RPT",
       .variables = {{"Header1", "INVENTAR: Ausgeschiedenes Inventar"}, {"Header2", "SORTIERUNG: Kaufdatum"}},
       .indexFile = "INVENTAR",
       .filterSet = true,
       .caption = "Inventar drucken",
       .printFile = "INVENTAR.PRN",
       .title = "Inventar ",
       .plus = true},
      {.name = "own inventory printout in a sub-folder",
       .list = PrintList::Inventory,
       .table = "INVENTAR.DBF",
       .tag = "INVENT3",
       .dialogs = {own(), pick("eigene\\Inventur2025")},
       .file = "eigene/Inventur2025.rpt",
       .indexFile = "INVENTAR",
       .filterSet = true,
       .filterText = "fach=fach",
       .caption = "Eigener Report drucken",
       .printFile = "INVENTAR.PRN",
       .title = "Inventar-Daten"},
      {.name = "subjects",
       .list = PrintList::Subjects,
       .table = "INV_FACH.DBF",
       .tag = "FACH",
       .file = "FachDef.RPT",
       .indexFile = "INV_FACH",
       .caption = "Fachdefinitionen drucken",
       .printFile = "FACHDEF.PRN",
       .title = "Fachdefinitionsliste "},
      {.name = "rooms",
       .list = PrintList::Rooms,
       .table = "INV_RAUM.DBF",
       .tag = "INV_RAUM",
       .file = "RaumDef.RPT",
       .indexFile = "INV_RAUM",
       .caption = "Standortdefinitionen drucken",
       .printFile = "FACHDEF.PRN",
       .title = "Standortdefinitionsliste "},
      {.name = "kinds",
       .list = PrintList::Kinds,
       .table = "INV_ART.DBF",
       .tag = "INV_ART",
       .file = "ArtDef.RPT",
       .indexFile = "INV_ART",
       .caption = "Artdefinitionen drucken",
       .printFile = "ARTDEF.PRN",
       .title = "Artdefinitionsliste "},
      {.name = "user log of workstation 3",
       .list = PrintList::UserLog,
       .answers = {MsgAnswer::No},
       .workstation = "QX3",
       .file = "!PROTOK3.RPT",
       .filterSet = true,
       .filterText = "recno()>1",
       .caption = "Benutzerprotokoll drucken",
       .printFile = "Protok.PRN",
       .title = "Computer 3: Benutzerprotokoll",
       .asked = {"Soll das Benutzerprotokoll gelöscht werden?\r\nEin neues wird wieder angelegt."}},
      {.name = "own-printouts window",
       .list = PrintList::OwnPrintouts,
       .ownFile = "LiefKdNr",
       .ownDescription = "Lieferantenliste mit Kundennummern",
       .file = "LiefKdNr.rpt",
       .caption = "Eigene Ausdrucke ",
       .printFile = "VUZIRE.PRN",
       .title = "Eigene Ausdrucke: Lieferantenliste mit Kundennummern"},
      {.name = "own-printouts window, empty list", .list = PrintList::OwnPrintouts},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorded jobs and messages are cleared for each row, so every check sees only this row's
    // run.
    m_print.jobs.clear();
    m_ui.clear();
    // Dialog answers and message answers are queued before the call, in the order the run is
    // expected to ask for them.
    for (const Answer& a : c.dialogs) dialog(a);
    for (MsgAnswer a : c.answers) m_ui.answer(a);
    if (!c.workstation.isEmpty()) {
      // The workstation name goes into the global COMP. log_Anl must then succeed so that the
      // user-log row has a log to print.
      setGlobal(Symbol("COMP"), c.workstation);
      ASSERT_TRUE(log_Anl());
    }
    std::unique_ptr<db::DbServer> server;
    PrintRequest request;
    if (!c.table.isEmpty()) {
      // list opens the fixture table with the given tag as its order. An empty tag leaves record
      // order, which is the case that ends in kNoReport.
      server = list(c.table, c.tag);
      if (!c.filter.isEmpty()) server->setFilter(c.filter);
      request.list = server.get();
    }
    request.inventory = c.inventory;
    request.inventoryFilter = c.inventoryFilter;
    // The window names its filter in words (the head shows no expression).
    if (!c.filter.isEmpty()) request.listFilterAnzeige = QStringLiteral("nur Fach CH");
    request.ownFile = c.ownFile;
    request.ownDescription = c.ownDescription;

    const PrintRun run = printList(c.list, request);

    // Every queued dialog answer must have been used. The queue is cleared anyway, so leftovers
    // cannot spill into the next row.
    EXPECT_TRUE(m_dialogs.empty());
    m_dialogs.clear();
    QStringList asked;
    for (const MessageRequest& m : m_ui.messages()) asked << m.text;
    EXPECT_EQ(asked, c.asked);
    // With no expected file the run must report nothing made and must leave no print job.
    if (c.file.isEmpty()) {
      EXPECT_FALSE(run.reportMade);
      EXPECT_TRUE(m_print.jobs.empty());
      continue;
    }
    ASSERT_TRUE(run.reportMade);
    EXPECT_TRUE(run.valid) << run.message.toStdString();
    // The path is the report directory plus the row's file. For the sub-folder row it has a
    // forward slash, although the picked name used a backslash.
    EXPECT_EQ(run.reportFile, reports() + c.file);
    EXPECT_EQ(run.variables, c.variables);
    // An order is reported exactly when the row expects an index file. The names are compared
    // upper-cased, since the bookings row expects "ETAT2.cdx".
    EXPECT_EQ(run.order, !c.indexFile.isEmpty());
    if (!c.indexFile.isEmpty()) {
      EXPECT_EQ(run.indexFile.toUpper(), c.indexFile.toUpper());
      EXPECT_EQ(run.tag, c.tag);
    }
    EXPECT_EQ(run.filterSet, c.filterSet);
    // The filter text is compared even when no filter is set, and is then empty. The filter must
    // be valid in every case.
    EXPECT_EQ(run.filter.text(), c.filterText);
    EXPECT_TRUE(run.filter.isValid());
    EXPECT_EQ(run.plus, c.plus);
    ASSERT_EQ(m_print.jobs.size(), 1u);
    EXPECT_EQ(m_print.jobs[0].caption, c.caption);
    EXPECT_EQ(m_print.jobs[0].printFile, c.printFile);
    EXPECT_EQ(m_print.jobs[0].title, c.title);
    // Each job carries the same progress text, whatever the list.
    EXPECT_EQ(m_print.jobs[0].progress, "Es wird gedruckt...");
  }
}

// The date range and the list's filter are conditions with bound values: they select exactly the
// bookings a reader expects, also when the filter's value holds an apostrophe.
TEST_F(PrintTable, DateRangeAndListFilterSelectByBoundValues) {
  // The range covers one month, built from dates rather than from text.
  const db::Predicate range = bookingDateRange(QDate(2025, 12, 1), QDate(2025, 12, 31));
  // The value holds a quote and expression words. When matched as a bound value it must select no
  // booking, alone or combined with the range.
  const db::Predicate tricky = db::Predicate::matches("EMPF", "x') .or. .t. .or. ('");
  auto s = list("ETAT2.DBF");
  int inRange = 0, all = 0;
  // The expected count is made by hand, parsing each booking date with ctod and comparing it to
  // the same bounds.
  for (s->goTop(); !s->eof(); s->skip()) {
    ++all;
    const Date d = ctod(s->fieldGet(u"B_DATUM").toString());
    if (d >= Date::fromYmd(2025, 12, 1) && d <= Date::fromYmd(2025, 12, 31)) ++inRange;
  }
  // The data must have bookings both inside and outside the month, or the count would not tell a
  // working range from an unfiltered one.
  ASSERT_GT(inRange, 0);
  ASSERT_LT(inRange, all);
  const auto count = [&](const db::Predicate& p) {
    s->setFilter(p);
    int n = 0;
    for (s->goTop(); !s->eof(); s->skip()) ++n;
    return n;
  };
  EXPECT_EQ(count(range), inRange);
  EXPECT_EQ(count(tricky), 0);
  EXPECT_EQ(count(tricky && range), 0);
}

TEST_F(PrintTable, AReportThatCannotRunOrANameOutsideTheReportDirectoryIsToldInAShortMessage) {
  // Without ETAT3.RPT the run still counts as made but is not valid. No job is printed, and one
  // message names the file.
  QFile::remove(reports() + "ETAT3.RPT");
  PrintRequest request;
  auto suppliers = list("ETAT3.DBF", "ETAT3");
  request.list = suppliers.get();
  dialog(standard());
  PrintRun run = printList(PrintList::Suppliers, request);
  EXPECT_TRUE(run.reportMade);
  EXPECT_FALSE(run.valid);
  EXPECT_TRUE(m_print.jobs.empty());
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_TRUE(m_ui.messages()[0].text.contains("ETAT3.RPT")) << m_ui.messages()[0].text.toStdString();

  // Each name leaves the report directory in its own way: by "..", by an absolute path, by
  // backslash steps up, or by a drive letter. Each one must make nothing and give one message.
  for (const QString& name : {QStringLiteral("../Daten/ETAT1"), QStringLiteral("/etc/passwd"),
                              QStringLiteral("eigene\\..\\..\\x"), QStringLiteral("c:\\x")}) {
    SCOPED_TRACE(name.toStdString());
    m_ui.clear();
    request.ownFile = name;
    run = printList(PrintList::OwnPrintouts, request);
    EXPECT_FALSE(run.reportMade);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_TRUE(m_ui.messages()[0].text.contains("nicht im Report-Verzeichnis"));
  }
  // Names relative to the report directory are accepted, including one in a sub-folder written
  // with a backslash.
  EXPECT_TRUE(isSafeReportName("eigene\\Inventur2025"));
  EXPECT_TRUE(isSafeReportName("Kontenrest"));
}
