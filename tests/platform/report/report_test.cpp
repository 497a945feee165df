/*
 * Tests the report engine end to end. Each test writes a JSON report definition into a temporary
 * Report folder beside the bookings tables from writeBookings, builds an RpReport on it, prints it
 * to a PDF and reads the PDF back as text through pdftotext. The text lines are then compared with
 * figures recomputed from the same booking formulas. Other tests check how definitions fail, how a
 * preview is handed to the print service, how a damaged index stops printing, how a table map
 * redirects an alias, the layout functions, and the print-file name helper.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/base/date.h"
#include "platform/base/picture.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/db/predicate.h"
#include "platform/report/printservice.h"
#include "platform/report/rpreport.h"
#include "reporttestutil.h"
#include "support/cdxentries.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::report;
using namespace vz::report::test;

namespace {

// A list over the bookings with every band: report head, page head with a variable and the date,
// a group per account with the account's name from a related table, detail, page foot with
// "n von m", report foot with a box and the grand sum.
const char* kListDefinition = R"json({
  "format": "report-definition", "version": 1, "kind": "list", "title": "Buchungen",
  "page": {"paper": "A4", "orientation": "portrait", "margins": {"left": 20, "top": 15, "right": 15, "bottom": 15}},
  "font": {"face": "Arial", "size": 9},
  "table": {"alias": "BUCH", "file": "buch.dbf", "order": "KONTO"},
  "relations": [{"alias": "KONTEN", "file": "KONTEN.DBF", "order": "KONTO", "key": "KONTO"}],
  "variables": {"Header": "", "Header2": ""},
  "groups": [{"name": "Konto", "expression": "KONTO", "repeatHeader": true,
    "header": {"height": 7, "elements": [
      {"type": "field", "expression": "'Konto ' + TRIM(KONTO) + ' ' + KONTEN->BEZ", "width": 120, "font": {"bold": true}}]},
    "footer": {"height": 8, "elements": [
      {"type": "field", "expression": "'Summe ' + TRIM(KONTO)", "width": 30},
      {"type": "count", "x": 32, "width": 15, "align": "right"},
      {"type": "min", "expression": "BETRAG", "picture": "999.99", "x": 50, "width": 20, "align": "right"},
      {"type": "max", "expression": "BETRAG", "picture": "999.99", "x": 72, "width": 20, "align": "right"},
      {"type": "avg", "expression": "BETRAG", "picture": "999.99", "x": 94, "width": 20, "align": "right"},
      {"type": "sum", "expression": "BETRAG", "picture": "999,999.99", "x": 120, "width": 30, "align": "right"}]}}],
  "bands": {
    "reportHeader": {"height": 12, "elements": [
      {"type": "text", "text": "Buchungsliste", "width": 100, "font": {"size": 16, "bold": true}}]},
    "pageHeader": {"height": 10, "elements": [
      {"type": "variable", "name": "Header2", "width": 120},
      {"type": "date", "text": "Ausdruck: %1", "x": 130, "width": 45, "align": "right"},
      {"type": "line", "x": 0, "y": 8, "width": 175, "height": 0}]},
    "detail": {"height": 5, "elements": [
      {"type": "field", "expression": "DTOC(DATUM)", "width": 25},
      {"type": "field", "expression": "EMPF", "x": 30, "width": 50},
      {"type": "field", "expression": "BETRAG", "picture": "999,999.99", "x": 120, "width": 30, "align": "right"}]},
    "pageFooter": {"height": 8, "elements": [
      {"type": "pageNumber", "text": "Seite %1 von %2", "y": 2, "width": 100},
      {"type": "sum", "expression": "BETRAG", "picture": "999,999.99", "x": 120, "y": 2, "width": 30, "align": "right"}]},
    "reportFooter": {"height": 12, "elements": [
      {"type": "box", "x": 0, "y": 1, "width": 175, "height": 9, "fill": "#eeeeee"},
      {"type": "text", "text": "Gesamtsumme", "x": 2, "y": 3, "width": 60},
      {"type": "sum", "expression": "BETRAG", "picture": "9,999,999.99", "x": 120, "y": 3, "width": 30, "align": "right"}]}
  }
})json";

// Gives each test a fresh temporary folder: Daten/ holds 90 bookings and the accounts table, and
// Daten/Report/ holds the definitions. Each print call overwrites the same out.pdf.
class ReportTest : public ::testing::Test {
 protected:
  // SetUp asserts, so a test body does not run on a missing folder or half-written tables. With 90
  // records, each of the three accounts gets exactly 30 bookings.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    data = dir.path() + QStringLiteral("/Daten/");
    reports = data + QStringLiteral("Report/");
    ASSERT_TRUE(QDir().mkpath(reports));
    writeBookings(data, 90);
  }
  // Writes a definition under a lower-case name; the report is addressed in upper case.
  QString define(const QString& name, QByteArray json) {
    // The file on disk is lower case while the returned path is upper case, so on a case-sensitive
    // file system a valid report built from it shows that the lookup ignores case.
    vz::test::writeFile(reports + name.toLower(), json);
    return reports + name;
  }
  QStringList print(RpReport& report) {
    const QString pdf = dir.path() + QStringLiteral("/out.pdf");
    // EXPECT rather than ASSERT: a failed print still returns whatever pdfPages reads, and the
    // error text is shown.
    EXPECT_TRUE(report.printToFile(pdf)) << qPrintable(report.errorText());
    return pdfPages(pdf);
  }

  QTemporaryDir dir;
  QString data, reports;
};

// Min starts high and max at zero, which works because every amount i × 1.5 is positive.
struct GroupFigures {
  int count = 0;
  double sum = 0, min = 1e9, max = 0;
};

// Recomputes one account's footer figures over records 1..records from the writeBookings formulas.
// For 4711 over 90 records this is records 3, 6, …, 90: count 30, sum 1.5 × (3+…+90) = 2092.5, min
// 4.5, max 135.
GroupFigures figures(const QString& account, int records) {
  GroupFigures f;
  for (int i = 1; i <= records; ++i) {
    if (bookingAccount(i) != account) continue;
    ++f.count;
    f.sum += bookingAmount(i);
    f.min = std::min(f.min, bookingAmount(i));
    f.max = std::max(f.max, bookingAmount(i));
  }
  return f;
}

TEST_F(ReportTest, ListPrintsBandsGroupSumsPageBreaksAndPageNumbers) {
  RpReport report(nullptr, define(QStringLiteral("ETAT2_1.RPT"), kListDefinition), data);
  ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
  report.setVariableValue(QStringLiteral("Header2"), QStringLiteral("SORTIERUNG: Konto"));
  const QStringList pages = print(report);
  // At least three pages are needed, so that the head, foot and repeated group-head checks below
  // also run on continuation pages.
  ASSERT_GE(pages.size(), 3);
  EXPECT_EQ(report.pageCount(), pages.size());
  const int total = int(pages.size());
  QStringList all;
  for (int p = 0; p < total; ++p) {
    const QStringList lines = pageLines(pages[p]);
    all << lines;
    // Head and foot on every page.
    EXPECT_TRUE(
        lines.first().startsWith(p == 0 ? QStringLiteral("Buchungsliste") : QStringLiteral("SORTIERUNG: Konto")))
        << qPrintable(lines.first());
    // The date element's text "Ausdruck: %1" must appear on every page, the first one included.
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Ausdruck: ")));
    // The page foot sums the amounts of the detail lines on its page.
    double onPage = 0;
    // A detail line after collapsing blanks: date, payee "Firma NN", then the amount as the last
    // word. Group heads ("Konto …") and footers ("Summe …") don't match, so only detail amounts
    // are added.
    static const QRegularExpression detail(QStringLiteral("^\\d\\d\\.\\d\\d\\.2014 Firma \\d\\d (\\S+)$"));
    for (const QString& line : lines)
      if (const auto m = detail.match(line); m.hasMatch()) onPage += *readNumber(m.captured(1));
    EXPECT_GT(onPage, 0);
    // The page foot is the page's last text line. The expected sum is formatted with the foot's
    // own picture, so the comparison does not depend on the number format.
    EXPECT_EQ(
        lines.last(),
        QStringLiteral("Seite %1 von %2 %3").arg(p + 1).arg(total).arg(transform(onPage, u"999,999.99").trimmed()));
    // A page that continues an account repeats its head right below the page head.
    if (p > 0) {
      // On a continuation page, the page-header variable and the date share one text line. "Konto
      // 471" matches the head of any account from 4711 to 4713.
      const qsizetype at = lines.indexOf(QStringLiteral("SORTIERUNG: Konto Ausdruck: %1").arg(dtoc(Date::today())));
      ASSERT_GE(at, 0) << qPrintable(lines.join(u'\n'));
      EXPECT_TRUE(lines[at + 1].startsWith(QStringLiteral("Konto 471"))) << qPrintable(lines[at + 1]);
    }
  }
  // Same order as the KONTEN.DBF rows written by writeBookings: 4711 Lehrmittel, 4712 Verbrauch,
  // 4713 Fahrten.
  const QStringList names = {QStringLiteral("Lehrmittel"), QStringLiteral("Verbrauch"), QStringLiteral("Fahrten")};
  double grand = 0;
  for (int a = 0; a < 3; ++a) {
    const QString account = QString::number(4711 + a);
    const GroupFigures f = figures(account, 90);
    grand += f.sum;
    EXPECT_TRUE(all.contains(QStringLiteral("Konto %1 %2").arg(account, names[a])));
    // The footer row reads label, count, min, max, average and sum, each in its picture. For 4711
    // the average is 2092.5 / 30 = 69.75.
    const QString sums =
        QStringLiteral("Summe %1 %2 %3 %4 %5 %6")
            .arg(account)
            .arg(f.count)
            .arg(transform(f.min, u"999.99").trimmed(), transform(f.max, u"999.99").trimmed(),
                 transform(f.sum / f.count, u"999.99").trimmed(), transform(f.sum, u"999,999.99").trimmed());
    EXPECT_TRUE(all.contains(sums)) << qPrintable(sums);
  }
  // The grand sum over all three groups is 1.5 × (1+…+90) = 6142.5.
  EXPECT_TRUE(all.contains(QStringLiteral("Gesamtsumme ") + transform(grand, u"9,999,999.99").trimmed()));
  // Detail lines in the order of the account order: the first booking of 4711 is record 3.
  EXPECT_TRUE(all.contains(QStringLiteral("04.01.2014 Firma 03 4,50")));
}

TEST_F(ReportTest, GroupsOnNewPagesUnderTheCallersFilterAndOrder) {
  QByteArray json(kListDefinition);
  // With newPage instead of repeatHeader, each account starts on its own page. The 90 bookings
  // then give exactly three pages, and page p holds only the footer of account 4711 + p.
  json.replace("\"repeatHeader\": true", "\"newPage\": true");
  const QString file = define(QStringLiteral("NEU.RPT"), json);
  {
    RpReport report(nullptr, file, data);
    ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
    const QStringList pages = print(report);
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
      const QString page = pageLines(pages[p]).join(u'\n');
      for (int a = 0; a < 3; ++a) EXPECT_EQ(page.contains(QStringLiteral("Summe %1").arg(4711 + a)), a == p) << p << a;
    }
  }
  {
    // The list's filter arrives as a predicate with its value bound.
    RpReport report(nullptr, file, data);
    // Only account 4712 is printed, on one page, with grand sum 1.5 × (1+4+…+88) = 2002.5.
    report.setFilterExpression(db::Predicate::matches(QStringLiteral("KONTO"), QStringLiteral("4712")));
    const QStringList pages = print(report);
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pageLines(pages[0]);
    EXPECT_TRUE(lines.contains(QStringLiteral("Gesamtsumme ") +
                               transform(figures(QStringLiteral("4712"), 90).sum, u"9,999,999.99").trimmed()));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Konto 4711")));
  }
  {
    // A value with an apostrophe selects nothing and breaks nothing.
    RpReport report(nullptr, file, data);
    // The apostrophes would end a quoted string if the value were pasted into expression text.
    // Bound as a value, it matches no payee, so the report still prints one page with a zero grand
    // sum.
    report.setFilterExpression(db::Predicate::matches(QStringLiteral("EMPF"), QStringLiteral("x' .or. .t. .or. 'x")));
    const QStringList pages = print(report);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pageLines(pages[0]).contains(QStringLiteral("Gesamtsumme 0,00")));
  }
  {
    // The caller's order: by payee, the first "Firma 00" is record 10.
    json.replace("\"order\": \"KONTO\"}", "\"order\": \"\"}");
    // Only the table's order is followed by "}"; the relation's order is followed by a comma and
    // stays KONTO. With no order in the definition, setIndex selects the EMPF order by its
    // lower-case name.
    RpReport report(nullptr, define(QStringLiteral("ORDER.RPT"), json), data);
    ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
    EXPECT_TRUE(report.setIndex(QStringLiteral("BUCH"), QStringLiteral("empf")));
    const QStringList lines = pageLines(print(report).first());
    const qsizetype first = lines.indexOf(QStringLiteral("11.01.2014 Firma 00 15,00"));
    EXPECT_GE(first, 0);
    // An unknown tag is refused, and the report then counts as invalid, with the tag named in its
    // error text.
    EXPECT_FALSE(report.setIndex(QString(), QStringLiteral("NOTAG")));
    EXPECT_FALSE(report.isValid());
    EXPECT_TRUE(report.errorText().contains(QStringLiteral("NOTAG")));
  }
}

TEST_F(ReportTest, InvalidDefinitionsKeepTheirReason) {
  struct Case {
    const char* name;
    QByteArray json;  // empty: no file
    const char* reason;
  };
  // Builds a variant of the list definition by replacing one piece of its text.
  auto list = [](const char* from, const char* to) { return QByteArray(kListDefinition).replace(from, to); };
  // Each reason must be a substring of errorText. In "undeclared variable", the page-head element
  // is renamed to Header3 while only Header2 stays declared, and the group footer becomes Header3
  // + TRIM(KONTO), reported as the unknown field HEADER3.
  const Case cases[] = {
      {"missing", {}, "fehlt"},
      {"broken JSON", "{\"format\": ", "Keine gültige Report-Definition"},
      {"foreign format", "{\"format\": \"x\", \"version\": 1}", "Keine Report-Definition"},
      {"newer version", list("\"version\": 1", "\"version\": 2"), "Version 2"},
      {"unknown element", list("\"type\": \"line\"", "\"type\": \"arc\""), "unbekannte Art \"arc\""},
      {"expression does not parse", list("\"DTOC(DATUM)\"", "\"DTOC(DATUM\""), "Detail, Element 1: Syntaxfehler"},
      {"unknown field", list("\"EMPF\", \"x\": 30", "\"EMPFAENGER\", \"x\": 30"),
       "Detail, Element 2: unbekanntes Feld EMPFAENGER"},
      {"unknown related field", list("KONTEN->BEZ", "KONTEN->NAME"), "unbekanntes Feld KONTEN->NAME"},
      {"undeclared variable", list("\"name\": \"Header2\"", "\"name\": \"Header3\"").replace("'Summe '", "Header3"),
       "unbekanntes Feld HEADER3"},
      {"table missing", list("buch.dbf", "fehlt.dbf"), "Die Tabelle"},
      {"order missing", list("\"order\": \"KONTO\"}", "\"order\": \"DATUM\"}"), "keine Sortierung DATUM"},
      {"no detail", list("\"detail\"", "\"detail0\""), "der Detailbereich fehlt"},
  };
  for (const Case& c : cases) {
    const QString file = reports + QStringLiteral("CASE.RPT");
    // Removing first makes the "missing" case really have no file, whatever an earlier case wrote.
    QFile::remove(file);
    if (!c.json.isEmpty()) vz::test::writeFile(file, c.json);
    RpReport report(nullptr, file, data);
    EXPECT_FALSE(report.isValid()) << c.name;
    EXPECT_TRUE(report.errorText().contains(QString::fromUtf8(c.reason)))
        << c.name << ": " << qPrintable(report.errorText());
    // Whatever the reason, failureMessage must start with a sentence naming the report's file.
    EXPECT_TRUE(report.failureMessage().startsWith(QStringLiteral("Der Report CASE.RPT kann nicht gedruckt werden: ")));
    // A failed definition leaves no table open and refuses a preview.
    EXPECT_FALSE(report.tablesOpen()) << c.name;
    EXPECT_FALSE(report.printPreview(QStringLiteral("x"), QStringLiteral("x.PRN"), QStringLiteral("x"), QString()));
  }
  // A name from a subfolder with the older separator is found.
  QDir(reports).mkdir(QStringLiteral("Listen"));
  vz::test::writeFile(reports + QStringLiteral("Listen/konto.rpt"), kListDefinition);
  // The backslash path with the upper-case folder name must resolve to Listen/konto.rpt.
  EXPECT_TRUE(RpReport(nullptr, reports + QStringLiteral("LISTEN\\Konto.RPT"), data).isValid());
  // A report made on the report directory alone (no file chosen) is not valid either.
  EXPECT_FALSE(RpReport(nullptr, reports, data).isValid());
}

TEST_F(ReportTest, PreviewGoesThroughThePrintServiceAndClosesTheTables) {
  // The scripted service keeps each job it is given in jobs(), and its onRun hook lets the test
  // inspect the report while the job runs.
  ScriptedPrintService service(dir.path());
  PrintServiceGuard guard(&service);
  RpReport report(nullptr, define(QStringLiteral("ETAT2_1.RPT"), kListDefinition), data);
  ASSERT_TRUE(report.isValid());
  bool openWhileShown = false;
  service.onRun = [&](const PrintJob&) { openWhileShown = report.tablesOpen(); };
  report.printerDevice().setPrinterToDefault();
  EXPECT_TRUE(report.printPreview(QStringLiteral("Etat-Buchungen drucken"), QStringLiteral("ETAT.PRN"),
                                  QStringLiteral("Etat-Buchungen "), QStringLiteral("Es wird gedruckt..."), true, 3));
  ASSERT_EQ(service.jobs().size(), 1u);
  const auto& job = service.jobs().front();
  EXPECT_EQ(job.kind, PrintJob::Kind::Preview);
  EXPECT_EQ(job.caption, QStringLiteral("Etat-Buchungen drucken"));
  EXPECT_EQ(job.printFile, QStringLiteral("ETAT.PRN"));
  EXPECT_EQ(job.title, QStringLiteral("Etat-Buchungen "));
  EXPECT_EQ(job.progressText, QStringLiteral("Es wird gedruckt..."));
  // The job's PDF must have as many pages as the report laid out.
  EXPECT_EQ(pdfPages(job.pdfPath).size(), report.pageCount());
  // The tables are open while the service runs the job and closed once printPreview returns.
  EXPECT_TRUE(openWhileShown);
  EXPECT_FALSE(report.tablesOpen());
  // Closed for real: the table can be taken exclusively (and replaced) now.
  db::DbServer exclusive(data + QStringLiteral("BUCH.DBF"), db::OpenOptions(db::ShareMode::Exclusive));
  EXPECT_TRUE(exclusive.used());
  report.close();
}

// A damaged order stops the printout with the damage named: no PDF of part of the table as if it
// were all of it (an entry in the middle of KONTO names a record the table does not have).
TEST_F(ReportTest, ADamagedOrderStopsThePrintoutWithTheReason) {
  // Sets the record number of the middle KONTO entry to 999, beyond the table's 90 records.
  vz::test::changeEntries(data + QStringLiteral("BUCH.CDX"), QStringLiteral("KONTO"),
                          [](auto& entries) { entries[entries.size() / 2].second = 999; });
  // The label and crosstab variants only swap the kind. Each definition still loads, so the damage
  // shows up only while the records are read, and printToFile must fail with the index message.
  for (const char* kind : {"list", "label", "crosstab"}) {
    SCOPED_TRACE(kind);
    QByteArray json(kListDefinition);
    if (QByteArray(kind) == "label")
      json.replace("\"kind\": \"list\"",
                   "\"kind\": \"label\", \"label\": {\"across\": 2, \"down\": 3, \"width\": 80, "
                   "\"height\": 30}");
    if (QByteArray(kind) == "crosstab")
      json.replace("\"kind\": \"list\"",
                   "\"kind\": \"crosstab\", \"crosstab\": {\"row\": \"KONTO\", \"column\": "
                   "\"EMPF\", \"value\": \"BETRAG\"}");
    RpReport report(nullptr, define(QStringLiteral("KAPUTT.RPT"), json), data);
    ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
    const QString pdf = dir.path() + QStringLiteral("/damaged.pdf");
    EXPECT_FALSE(report.printToFile(pdf));
    EXPECT_TRUE(report.errorText().contains(QStringLiteral("Indexdatei ist beschädigt")))
        << qPrintable(report.errorText());
  }
}

TEST_F(ReportTest, TableMapPointsAnAliasToAnotherFile) {
  // Only the .DBF is copied, to the temporary folder's root outside Daten/. The definition
  // therefore names no order.
  ASSERT_TRUE(QFile::copy(data + QStringLiteral("BUCH.DBF"), dir.path() + QStringLiteral("/QX3LOG.DBF")));
  QByteArray json(kListDefinition);
  json.replace("buch.dbf", "QX3LOG.DBF").replace("\"order\": \"KONTO\"}", "\"order\": \"\"}");
  json.replace("\"alias\": \"BUCH\"", "\"alias\": \"QX3LOG\"");
  const QString file = define(QStringLiteral("!PROTOK3.RPT"), json);
  // Without the map the table is looked for in the data directory.
  EXPECT_FALSE(RpReport(nullptr, file, data).isValid());
  // The map key is lower case while the alias is QX3LOG, so the alias must be matched regardless
  // of case.
  RpReport report(nullptr, file, data, {{QStringLiteral("qx3log"), dir.path() + QStringLiteral("/QX3LOG.DBF")}});
  ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
  // recno()>1 drops record 1 (dated 02.01.2014) and keeps record 2 (dated 03.01.2014).
  report.setFilterExpression(db::Predicate::expression(QStringLiteral("recno()>1")));
  // Joining the pages with form feeds and passing them through pageLines gives one text for the
  // whole printout. A form feed collapses to a blank like any other whitespace.
  const QString all = pageLines(print(report).join(u'\f')).join(u'\n');
  EXPECT_FALSE(all.contains(QStringLiteral("02.01.2014")));  // record 1
  EXPECT_TRUE(all.contains(QStringLiteral("03.01.2014")));
}

// RpSectionEOF() marks the last record of each group, RpEOF() the last of the report, and
// GroupMembers() counts the group's records (all of them in its footer).
TEST_F(ReportTest, FunctionsThatReadTheLayoutState) {
  const char* json = R"json({
    "format": "report-definition", "version": 1, "kind": "list", "title": "Stand",
    "page": {"paper": "A4", "orientation": "portrait", "margins": {"left": 20, "top": 15, "right": 15, "bottom": 15}},
    "font": {"face": "Arial", "size": 9},
    "table": {"alias": "BUCH", "file": "buch.dbf", "order": "KONTO"},
    "groups": [{"name": "Konto", "expression": "KONTO",
      "footer": {"height": 5, "elements": [
        {"type": "field", "expression": "'Anzahl ' + LTRIM(STR(GROUPMEMBERS()))", "width": 100}]}}],
    "bands": {
      "detail": {"height": 5, "elements": [
        {"type": "field", "width": 150, "expression":
          "TRIM(EMPF) + ' ' + LTRIM(STR(GROUPMEMBERS())) + IIF(RPSECTIONEOF(), ' Gruppenende', '') + IIF(RPEOF(), ' Ende', '')"}]}}
  })json";
  RpReport report(nullptr, define(QStringLiteral("STAND.RPT"), json), data);
  ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
  QStringList lines;
  for (const QString& page : print(report)) lines << pageLines(page);
  lines.removeAll(QString());

  // QMap sorts the accounts 4711, 4712, 4713, and each account's records are appended in ascending
  // number, which is also date order. This matches the KONTO order KONTO+DTOS(DATUM).
  QMap<QString, QList<int>> groups;  // the order: account, then date (that is, record number)
  for (int i = 1; i <= 90; ++i) groups[bookingAccount(i)] << i;
  QStringList expected;
  for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
    for (int k = 0; k < it->size(); ++k) {
      // Inside a group, GROUPMEMBERS() counts up to k + 1. Record 3, the first of 4711, gives
      // "Firma 03 1"; record 90 gives "Firma 00 30 Gruppenende"; record 89, the last of 4713 and
      // of the report, also gets " Ende".
      QString line = QStringLiteral("Firma %1 %2").arg(it->at(k) % 10, 2, 10, QLatin1Char('0')).arg(k + 1);
      if (k + 1 == it->size()) line += QStringLiteral(" Gruppenende");
      if (k + 1 == it->size() && std::next(it) == groups.cend()) line += QStringLiteral(" Ende");
      expected << line;
    }
    // In the footer, GROUPMEMBERS() gives the whole group: 30 for each account.
    expected << QStringLiteral("Anzahl %1").arg(it->size());
  }
  EXPECT_EQ(lines, expected);
}

// A .PRN extension in either case becomes ".pdf", a name without an extension gets ".pdf"
// appended, and a name already ending in .PDF is kept as it is.
TEST(PrintFileName, PrnBecomesPdf) {
  EXPECT_EQ(pdfFileName(QStringLiteral("ETAT.PRN")), QStringLiteral("ETAT.pdf"));
  EXPECT_EQ(pdfFileName(QStringLiteral("Protok.prn")), QStringLiteral("Protok.pdf"));
  EXPECT_EQ(pdfFileName(QStringLiteral("liste")), QStringLiteral("liste.pdf"));
  EXPECT_EQ(pdfFileName(QStringLiteral("liste.PDF")), QStringLiteral("liste.PDF"));
}

}  // namespace

namespace {

// The example of the folder's README is a definition the engine reads.
TEST(ReportReadme, ExampleParses) {
  // Takes the first fenced json block: from + 8 skips the opening fence and its newline, and the
  // next fence ends the block.
  const QByteArray readme = vz::test::readFile(QStringLiteral(VZ_SOURCE_DIR "/src/platform/report/README.md"));
  const qsizetype from = readme.indexOf("```json\n");
  ASSERT_GE(from, 0);
  const qsizetype to = readme.indexOf("```", from + 8);
  ReportDefinition definition;
  QString error;
  EXPECT_TRUE(ReportDefinition::parse(readme.mid(from + 8, to - from - 8), &definition, &error)) << qPrintable(error);
  // The README example must have one group, one relation and a page count.
  EXPECT_EQ(definition.groups.size(), 1u);
  EXPECT_EQ(definition.relations.size(), 1u);
  EXPECT_TRUE(definition.usesPageCount());
}

}  // namespace
