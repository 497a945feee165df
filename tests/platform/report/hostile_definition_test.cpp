/*
 * Feeds report definitions that break limits to RpReport and checks that each one ends in a reason
 * in errorText() or in a bounded printout, with no PDF left after a failure. Three small valid
 * definitions (a list, labels and a crosstab) serve as bases. with() swaps one piece of text in
 * them, and the fixture writes the result to CASE.RPT next to twelve booking records in a
 * temporary data directory. The cases cover numbers out of bounds, deep or long expressions, text
 * limits reached while printing, crosstab columns, table paths outside the data directory,
 * per-record work bounds, cancelling and seeded random mutations. Reports are judged by isValid()
 * after construction and then by printToFile().
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/base/uiservice.h"
#include "platform/report/printservice.h"
#include "platform/report/reportrenderer.h"
#include "platform/report/rpreport.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::report;
using namespace vz::report::test;

namespace {

// Report definitions are exchanged between schools: whatever a file holds, the report ends in a
// German reason or a bounded, correct printout.

const char* kList = R"json({
  "format": "report-definition", "version": 1, "kind": "list",
  "page": {"margins": {"left": 20, "top": 15, "right": 15, "bottom": 15}},
  "font": {"face": "Arial", "size": 9},
  "table": {"file": "BUCH.DBF", "order": "KONTO"},
  "groups": [{"expression": "KONTO", "footer": {"height": 6, "elements": [
    {"type": "sum", "expression": "BETRAG", "picture": "999,999.99", "x": 120, "width": 30}]}}],
  "bands": {
    "pageHeader": {"height": 8, "elements": [{"type": "text", "text": "Liste", "width": 60}]},
    "detail": {"height": 5, "elements": [
      {"type": "field", "expression": "EMPF", "width": 50},
      {"type": "field", "expression": "BETRAG", "picture": "999,999.99", "x": 120, "width": 30, "align": "right"},
      {"type": "line", "x": 0, "y": 4, "width": 150, "height": 0, "lineWidth": 0.2}]},
    "pageFooter": {"height": 6, "elements": [{"type": "pageNumber", "width": 60}]}
  }
})json";

// Two across and three down give six labels per page.
const char* kLabels = R"json({
  "format": "report-definition", "version": 1, "kind": "label",
  "table": {"file": "BUCH.DBF"},
  "label": {"across": 2, "down": 3, "width": 80, "height": 30, "hGap": 5, "vGap": 2},
  "bands": {"detail": {"height": 30, "elements": [{"type": "field", "expression": "EMPF", "width": 78}]}}
})json";

const char* kCrossTab = R"json({
  "format": "report-definition", "version": 1, "kind": "crosstab",
  "table": {"file": "BUCH.DBF"},
  "crosstab": {"row": "KONTO", "column": "STR(MONTH(DATUM), 2)", "value": "BETRAG", "picture": "999,999.99",
    "rowWidth": 40, "columnWidth": 25, "lineHeight": 5}
})json";

class HostileDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    data = dir.path() + QStringLiteral("/");
    // Twelve booking records are written into the data directory for the definitions to read.
    writeBookings(data, 12);
  }
  QString define(const QByteArray& json) {
    // Every call overwrites the same CASE.RPT, so each report is constructed before the next
    // define().
    const QString file = data + QStringLiteral("CASE.RPT");
    vz::test::writeFile(file, json);
    return file;
  }
  QTemporaryDir dir;
  QString data;
};

QByteArray with(const char* json, const char* from, const QByteArray& to) {
  // QByteArray::replace swaps every occurrence, not only the first. The expectation fails the test
  // when `from` is missing, since the base would otherwise be tested unchanged.
  QByteArray out(json);
  EXPECT_TRUE(out.contains(from)) << from;
  return out.replace(from, to);
}

TEST_F(HostileDefinition, NumbersOutsideSaneBoundsAreRefusedWhenRead) {
  struct Case {
    const char* name;
    QByteArray json;
    const char* reason;
  };
  // Each value is out of the range that reading allows, a fraction where a whole number is needed,
  // or not a number at all. Two crosstab values are the exception: 1e-300 and 0 stay within range
  // and fail only the check that widths and line height are positive. "height": 5 occurs only in
  // the detail band, so that case changes just that band.
  const Case cases[] = {
      {"labels across", with(kLabels, "\"across\": 2", "\"across\": 2147483647"), "Etiketten: \"across\" muss"},
      {"labels down", with(kLabels, "\"down\": 3", "\"down\": 1e9"), "Etiketten: \"down\" muss"},
      {"labels fraction", with(kLabels, "\"across\": 2", "\"across\": 1.5"), "\"across\" muss eine ganze Zahl sein"},
      {"label width", with(kLabels, "\"width\": 80", "\"width\": 1e308"), "Etiketten: \"width\" muss"},
      {"label gap", with(kLabels, "\"hGap\": 5", "\"hGap\": -5"), "Etiketten: \"hGap\" muss"},
      {"element position",
       with(kList, "\"x\": 120, \"width\": 30, \"align\"", "\"x\": 1e308, \"width\": 30, \"align\""),
       "Detail, Element 2: \"x\" muss eine Zahl von -1.000 bis 1.000 sein"},
      {"element size", with(kList, "\"width\": 150", "\"width\": -1e300"), "Detail, Element 3: \"width\" muss"},
      {"line width", with(kList, "\"lineWidth\": 0.2", "\"lineWidth\": 1e30"), "\"lineWidth\" muss"},
      {"band height", with(kList, "\"height\": 5", "\"height\": 1e308"), "Detail: \"height\" muss"},
      {"font size", with(kList, "\"size\": 9", "\"size\": 1e308"), "Schrift: \"size\" muss"},
      {"margin", with(kList, "\"left\": 20", "\"left\": -1e308"), "Seitenränder: \"left\" muss"},
      {"not a number", with(kList, "\"left\": 20", "\"left\": \"wide\""), "Seitenränder: \"left\" muss"},
      {"row width", with(kCrossTab, "\"rowWidth\": 40", "\"rowWidth\": 1e308"), "Kreuztabelle: \"rowWidth\" muss"},
      {"column width", with(kCrossTab, "\"columnWidth\": 25", "\"columnWidth\": 1e-300"),
       "Breiten und Zeilenhöhe müssen positiv sein"},
      {"line height", with(kCrossTab, "\"lineHeight\": 5", "\"lineHeight\": 0"),
       "Breiten und Zeilenhöhe müssen positiv sein"},
  };
  for (const Case& c : cases) {
    RpReport report(nullptr, define(c.json), data);
    EXPECT_FALSE(report.isValid()) << c.name;
    EXPECT_TRUE(report.errorText().contains(QString::fromUtf8(c.reason)))
        << c.name << ": " << qPrintable(report.errorText());
  }
  // The bounds leave room for every real layout.
  for (const char* json : {kList, kLabels, kCrossTab}) {
    RpReport report(nullptr, define(json), data);
    EXPECT_TRUE(report.isValid()) << qPrintable(report.errorText());
    EXPECT_TRUE(report.printToFile(data + QStringLiteral("ok.pdf"), {}, 72)) << qPrintable(report.errorText());
  }
}

TEST_F(HostileDefinition, DeepExpressionsAndHugeTextsGiveTheirReason) {
  // 20,000 opening and 20,000 closing parentheses around one field name.
  const QByteArray deep = QByteArray(20000, '(') + "EMPF" + QByteArray(20000, ')');
  // A flat sum of 50,001 terms: the expected reason is nesting depth, although no parentheses are
  // written.
  const QByteArray chain = "BETRAG" + QByteArray("+BETRAG").repeated(50000);
  // The group case stacks 5000 '!' before .T. and the crosstab case stacks 5000 '-' before BETRAG.
  // PADL is asked for 1,000,000,000 characters, which is refused while the definition is read.
  const struct {
    const char* name;
    QByteArray json;
    const char* reason;
  } cases[] = {
      {"parentheses", with(kList, "\"EMPF\"", "\"" + deep + "\""), "Detail, Element 1: Syntaxfehler"},
      {"a chain of +",
       with(kList, "\"expression\": \"BETRAG\", \"picture\": \"999,999.99\", \"x\": 120, \"width\": 30, \"align\"",
            "\"expression\": \"" + chain + "\", \"picture\": \"999,999.99\", \"x\": 120, \"width\": 30, \"align\""),
       "zu tief geschachtelt"},
      {"group", with(kList, "\"expression\": \"KONTO\"", "\"expression\": \"" + QByteArray(5000, '!') + ".T.\""),
       "Gruppe 1: Syntaxfehler"},
      {"crosstab", with(kCrossTab, "\"value\": \"BETRAG\"", "\"value\": \"" + QByteArray(5000, '-') + "BETRAG\""),
       "Kreuztabelle, Wert: Syntaxfehler"},
      {"padl", with(kList, "\"EMPF\"", "\"PADL(EMPF, 1000000000)\""),
       "Detail, Element 1: PADL ergäbe einen Text von mehr als 65535 Zeichen"},
  };
  for (const auto& c : cases) {
    RpReport report(nullptr, define(c.json), data);
    EXPECT_FALSE(report.isValid()) << c.name;
    EXPECT_TRUE(report.errorText().contains(QString::fromUtf8(c.reason)))
        << c.name << ": " << qPrintable(report.errorText().left(300));
    // However long the input, the message shown stays under 400 characters.
    EXPECT_LT(report.failureMessage().size(), 400) << c.name;
  }
}

// A text that outgrows the limit only on a later record stops the printout with the reason: the
// preview's caller is told, and no print file is left.
TEST_F(HostileDefinition, TextLimitReachedWhilePrintingStopsTheReport) {
  // PADL grows to 99999 characters only for records whose BETRAG exceeds 10, so the definition
  // reads as valid and the limit is reached while printing.
  const QByteArray json = with(kList, "\"EMPF\"", "\"PADL(EMPF, IIF(BETRAG > 10, 99999, 10))\"");
  {
    RpReport report(nullptr, define(json), data);
    ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
    const QString pdf = data + QStringLiteral("long.pdf");
    EXPECT_FALSE(report.printToFile(pdf, {}, 72));
    EXPECT_TRUE(report.errorText().contains(QStringLiteral("PADL ergäbe einen Text von mehr als 65535 Zeichen")))
        << qPrintable(report.errorText());
    EXPECT_FALSE(QFile::exists(pdf));
  }
  // The guards install scripted UI and print services for the rest of the test; the preview's
  // failure reaches the user as one message through the UI service.
  ScriptedUiService ui;
  UiServiceGuard uiGuard(&ui);
  ScriptedPrintService service(dir.path());
  PrintServiceGuard guard(&service);
  RpReport report(nullptr, define(json), data);
  ASSERT_TRUE(report.isValid());
  EXPECT_FALSE(
      report.printPreview(QStringLiteral("Liste"), QStringLiteral("LISTE.PRN"), QStringLiteral("Liste"), QString()));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("Der Report CASE.RPT kann nicht gedruckt werden: ")));
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("65535")));
}

// RECNO() against RECNO(): one column per record. The report stops at the column bound at once
// instead of laying out pages for minutes.
TEST_F(HostileDefinition, CrossTabWithAColumnPerRecordStopsAtTheBound) {
  QTemporaryDir many;
  // Five records more than the column bound, so the bound is crossed before the data runs out.
  writeBookings(many.path() + QStringLiteral("/"), int(ReportRenderer::kMaxCrossTabColumns) + 5);
  // Only the column replacement goes through with() and its check; the row replacement chained
  // after it is a plain replace.
  vz::test::writeFile(many.path() + QStringLiteral("/X.RPT"),
                      with(kCrossTab, "\"column\": \"STR(MONTH(DATUM), 2)\"", "\"column\": \"RECNO()\"")
                          .replace("\"row\": \"KONTO\"", "\"row\": \"RECNO()\""));
  RpReport report(nullptr, many.path() + QStringLiteral("/X.RPT"), many.path() + QStringLiteral("/"));
  ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
  const QString pdf = many.path() + QStringLiteral("/x.pdf");
  EXPECT_FALSE(report.printToFile(pdf, {}, 72));
  EXPECT_EQ(report.errorText(), QStringLiteral("Die Kreuztabelle hätte mehr als 1000 Spalten."));
  EXPECT_FALSE(QFile::exists(pdf));
}

// Mutated definitions (bytes, numbers, expressions) with a fixed seed: each gives a reason or a
// printout; none crashes, hangs or trips the sanitizers.
TEST_F(HostileDefinition, MutatedDefinitionsGiveAReasonOrAPrintout) {
  const QByteArray bases[] = {kList, kLabels, kCrossTab};
  // Numbers at and past the bounds, plus a string and null where a number is expected.
  const QByteArray numbers[] = {"1e308", "-1e308", "0", "-1", "2147483648", "1e-300", "99999", "0.5", "\"x\"", "null"};
  const QByteArray expressions[] = {"RECNO()",
                                    "PADL(EMPF, RECNO() * 9000)",
                                    "REPLICATE(EMPF, 99999)",
                                    "SPACE(99999)",
                                    "1/0",
                                    "STR(BETRAG, 1000000)",
                                    "(((((EMPF)))))",
                                    "EMPF + EMPF + EMPF",
                                    "IIF(.T., EMPF, 1)",
                                    "DTOC(DATUM + 99999999)"};
  // With a fixed seed and the classic linear congruential step, every run makes the same
  // mutations, so a failing round number can be reproduced.
  uint32_t state = 20261215;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  int valid = 0;
  for (int round = 0; round < 240; ++round) {
    QByteArray json = bases[round % 3];
    // One to three edits per round.
    const int edits = 1 + int(next() % 3);
    for (int e = 0; e < edits; ++e) {
      switch (next() % 4) {
        case 0: {  // a byte
          // The high bits pick a printable ASCII character from ' ' to '~' (95 values), since the
          // low bits of this generator repeat with short periods.
          json[int(next() % json.size())] = char(' ' + (next() >> 16) % 95);
          break;
        }
        case 1: {  // a number
          // From a random position, finds the next digit and then the run of digits and dots after
          // it. A minus sign before the run stays in place, and with no digit before the end
          // nothing changes.
          int at = int(next() % json.size());
          while (at < json.size() && !(json[at] >= '0' && json[at] <= '9')) ++at;
          int end = at;
          while (end < json.size() && ((json[end] >= '0' && json[end] <= '9') || json[end] == '.')) ++end;
          if (end > at) json.replace(at, end - at, numbers[next() % std::size(numbers)]);
          break;
        }
        case 2: {  // an expression
          const int at = json.indexOf("\"expression\": \"", int(next() % json.size()));
          if (at < 0) break;
          // 15 is the length of "expression": " including its quotes, so `from` points at the
          // first character of the expression text.
          const int from = at + 15;
          const int end = json.indexOf('"', from);
          json.replace(from, end - from, expressions[next() % std::size(expressions)]);
          break;
        }
        default:  // cut short
          // Cuts the definition off at a random position.
          json.truncate(int(next() % json.size()));
      }
    }
    RpReport report(nullptr, define(json), data);
    if (!report.isValid()) {
      // A refused definition still has to name its reason.
      EXPECT_FALSE(report.errorText().isEmpty()) << round;
      continue;
    }
    ++valid;
    const QString pdf = data + QStringLiteral("fuzz.pdf");
    if (!report.printToFile(pdf, {}, 72)) {
      // A failed print may give no reason here, but it must not leave the PDF.
      EXPECT_FALSE(QFile::exists(pdf)) << round;
    }
    // Removing the PDF after each round keeps one round's file from being taken as left by the
    // next.
    QFile::remove(pdf);
  }
  // Enough mutated definitions must still read as valid for the printing path to be exercised, not
  // only the refusals.
  EXPECT_GT(valid, 20);
}

}  // namespace

namespace {

// A list whose detail band holds `elements` (JSON array text).
QByteArray listWith(const QByteArray& elements) {
  // The detail band's first element, the EMPF field, is replaced by `elements`; the BETRAG field
  // and the line stay after them, so the band holds two more elements than given.
  return with(kList, R"json("detail": {"height": 5, "elements": [
      {"type": "field", "expression": "EMPF", "width": 50},)json",
              "\"detail\": {\"height\": 5, \"elements\": [" + elements + ",");
}

QByteArray repeated(const QByteArray& element, int count) {
  QByteArrayList parts;
  // Copies separated by commas, ready to go inside a JSON array.
  for (int i = 0; i < count; ++i) parts << element;
  return parts.join(',');
}

// A sum of 2^levels terms, balanced so that it nests only `levels` deep.
QByteArray balancedSum(int levels) {
  // Each level doubles the terms: balancedSum(2) is ((BETRAG+BETRAG)+(BETRAG+BETRAG)), and 18
  // levels give 262,144 terms.
  if (levels == 0) return "BETRAG";
  const QByteArray half = balancedSum(levels - 1);
  return "(" + half + "+" + half + ")";
}

}  // namespace

// Tables come from the data directory only: a definition passed on from another user must not
// print another school's tables by a path.
TEST_F(HostileDefinition, TablesComeFromTheDataDirectoryOnly) {
  QTemporaryDir other;
  writeBookings(other.path() + QStringLiteral("/"), 3);
  // The other directory's absolute path, as bytes to paste into the JSON text.
  const QByteArray outside = QFile::encodeName(other.path());
  const QByteArray relation =
      R"json(, "relations": [{"alias": "K", "file": "KONTEN.DBF", "order": "KONTO", "key": "KONTO"}])json";
  // The paths tried are an absolute path, a parent step into the other temporary directory, and
  // backslashes (the C++ and JSON escapes leave ..\x\BUCH.DBF). Then come a drive prefix, a
  // subfolder, and a related table given by absolute path, inserted right after the main table.
  const struct {
    const char* name;
    QByteArray json;
  } cases[] = {
      {"absolute", with(kList, "\"file\": \"BUCH.DBF\"", "\"file\": \"" + outside + "/BUCH.DBF\"")},
      {"parent", with(kList, "\"file\": \"BUCH.DBF\"",
                      "\"file\": \"../" + QFileInfo(other.path()).fileName().toUtf8() + "/BUCH.DBF\"")},
      {"older separator", with(kList, "\"file\": \"BUCH.DBF\"", "\"file\": \"..\\\\x\\\\BUCH.DBF\"")},
      {"drive", with(kList, "\"file\": \"BUCH.DBF\"", "\"file\": \"C:BUCH.DBF\"")},
      {"subfolder", with(kList, "\"file\": \"BUCH.DBF\"", "\"file\": \"sub/BUCH.DBF\"")},
      {"relation",
       with(kList, "\"order\": \"KONTO\"},",
            "\"order\": \"KONTO\"}" + QByteArray(relation).replace("KONTEN.DBF", outside + "/KONTEN.DBF") + ",")},
  };
  for (const auto& c : cases) {
    RpReport report(nullptr, define(c.json), data);
    EXPECT_FALSE(report.isValid()) << c.name;
    EXPECT_TRUE(report.errorText().contains(QStringLiteral("liegt nicht im Datenverzeichnis")))
        << c.name << ": " << qPrintable(report.errorText());
    // The refusal leaves no table open.
    EXPECT_FALSE(report.tablesOpen()) << c.name;
  }
  // A plain name in any case is the data directory's table.
  RpReport plain(nullptr, define(with(kList, "\"file\": \"BUCH.DBF\"", "\"file\": \"buch\"")), data);
  EXPECT_TRUE(plain.isValid()) << qPrintable(plain.errorText());
}

// Definitions that ask for unbounded work within every bound of their numbers: refused when read
// or opened, or stopped at the first record that costs more than a record may, with the reason.
// Each case ends within the work bounds (no clock is asked).
TEST_F(HostileDefinition, WorkBeyondItsBoundsIsRefusedWithTheReason) {
  const QByteArray text = R"json({"type": "text", "text": "x", "width": 5})json";
  const QByteArray costly = R"json({"type": "field", "expression": "LEN(PADL('x', 60000))", "width": 5})json";
  // Cheap when the report checks its expressions and on a group's first record, costly after.
  const QByteArray later =
      R"json({"type": "field", "expression": "LEN(PADL('x', IIF(GROUPMEMBERS() > 1, 60000, 1)))", "width": 5})json";
  // Refused when read: 200,000 elements against the 1,000-element bound, 262,144 terms against the
  // 4,000-character length, and 990 costly fields whose cost shows as soon as the expressions are
  // checked. Refused only while printing: fields that turn costly from a group's second record,
  // and a 65,535-character text wrapped into 1.5 width units.
  const struct {
    const char* name;
    QByteArray json;
    bool opens;  // refused only when printing
    const char* reason;
  } cases[] = {
      {"200,000 text elements", listWith(repeated(text, 200000)), false,
       "Detail: Die Definition hat mehr als 1.000 Elemente."},
      {"a balanced sum of 262,144 terms",
       with(kList, "\"expression\": \"BETRAG\", \"picture\"",
            "\"expression\": \"" + balancedSum(18) + "\", \"picture\""),
       false, "Der Ausdruck ist länger als 4.000 Zeichen."},
      {"1,000 fields of LEN(PADL('x', 60000)) when checked", listWith(repeated(costly, 990)), false,
       "Die Report-Definition ist zu aufwendig: ein Datensatz bräuchte mehr als 50.000.000 Arbeitsschritte."},
      {"900 fields costly from the second record", listWith(repeated(later, 900)), true,
       "Die Report-Definition ist zu aufwendig: ein Datensatz bräuchte mehr als 50.000.000 Arbeitsschritte."},
      {"65,535 characters wrapped into 1.5 mm",
       listWith(
           R"json({"type": "field", "expression": "PADL('x', 65535, 'x')", "x": 60, "width": 1.5, "canGrow": true})json"),
       true, "Ein Feld bräuchte umbrochen mehr als 1.000 Zeilen (ein Text von 65.535 Zeichen in 1,5 mm Breite)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RpReport report(nullptr, define(c.json), data);
    const QString pdf = data + QStringLiteral("work.pdf");
    if (c.opens) {
      ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText().left(300));
      EXPECT_FALSE(report.printToFile(pdf, {}, 72));
      EXPECT_FALSE(QFile::exists(pdf));
      // Stopping at the second record keeps the work within three record bounds and the records
      // read at two.
      EXPECT_LE(report.work(), 3 * ReportRenderer::kMaxRecordWork);
      EXPECT_LE(report.recordsRead(), 2);
    } else {
      EXPECT_FALSE(report.isValid());
    }
    EXPECT_TRUE(report.errorText().contains(QString::fromUtf8(c.reason))) << qPrintable(report.errorText().left(300));
  }
  // Large but within bounds: a thousand elements print.
  RpReport large(nullptr, define(listWith(repeated(text, 990))), data);
  ASSERT_TRUE(large.isValid()) << qPrintable(large.errorText());
  EXPECT_TRUE(large.printToFile(data + QStringLiteral("large.pdf"), {}, 72)) << qPrintable(large.errorText());
  // All twelve records are read.
  EXPECT_EQ(large.recordsRead(), 12);
}

// The progress callback is asked while one costly record is laid out, not only every few
// thousand records, so a preview or print can be cancelled at any time.
TEST_F(HostileDefinition, ACostlyRecordCanBeCancelled) {
  const QByteArray costly = R"json({"type": "field", "expression": "LEN(PADL('x', 60000))", "width": 5})json";
  // 500 costly fields make the first record long enough to reach a progress step inside it.
  RpReport report(nullptr, define(listWith(repeated(costly, 500))), data);
  ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
  int asked = 0;
  const QString pdf = data + QStringLiteral("cancel.pdf");
  EXPECT_FALSE(report.printToFile(
      pdf,
      [&](qint64 done, qint64) {
        ++asked;
        EXPECT_EQ(done, 1);  // still in the first record
        // Returning false cancels the print.
        return false;
      },
      72));
  EXPECT_EQ(asked, 1);
  // A cancel is not an error, so no reason is set.
  EXPECT_TRUE(report.errorText().isEmpty()) << qPrintable(report.errorText());
  EXPECT_FALSE(QFile::exists(pdf));
  // The work stops within one progress step plus a tenth of a record's work bound, so the cancel
  // takes effect soon after it is asked.
  EXPECT_LE(report.work(), ReportRenderer::kProgressStep + ReportRenderer::kMaxRecordWork / 10);
}

// Seeded definitions near the bounds (many elements, long expressions of costly functions,
// narrow wrapped fields, many records' worth of work): each gives a reason or a printout, and no
// run does more work than its bounds allow.
TEST_F(HostileDefinition, LargeDefinitionsWithinTheBoundsStayWithinTheWorkBound) {
  // A cheap text, a costly sum of two lengths, a wrapped field of 3000 characters, a
  // 60,000-character field wrapped into a width of 2, a costly sum element, and a short wrapped
  // field.
  const QByteArray pieces[] = {
      R"json({"type": "text", "text": "Text", "x": 1, "width": 20})json",
      R"json({"type": "field", "expression": "LEN(PADL('x', 60000)) + LEN(PADL('x', 60000))", "width": 5})json",
      R"json({"type": "field", "expression": "PADL(EMPF, 3000, '-')", "width": 40, "canGrow": true})json",
      R"json({"type": "field", "expression": "PADL(EMPF, 60000, '-')", "width": 2, "canGrow": true})json",
      R"json({"type": "sum", "expression": "LEN(PADL('x', 30000))", "width": 20})json",
      R"json({"type": "field", "expression": "EMPF", "width": 20, "canGrow": true})json",
  };
  uint32_t state = 4242;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    QByteArrayList elements;
    // 1 to 900 elements, plus the two the base keeps.
    const int count = 1 + int(next() % 900);
    // Only the first three elements are drawn at random and the rest are plain text, so each round
    // carries at most three costly elements in front of many cheap ones.
    for (int i = 0; i < count; ++i) elements << pieces[i < 3 ? next() % std::size(pieces) : 0];
    RpReport report(nullptr, define(listWith(elements.join(','))), data);
    if (!report.isValid()) {
      EXPECT_FALSE(report.errorText().isEmpty());
      continue;
    }
    const bool ok = report.printToFile(data + QStringLiteral("f.pdf"), {}, 72);
    // Unlike in the mutation test, a failed print must give its reason here.
    EXPECT_TRUE(ok || !report.errorText().isEmpty());
    // Both passes, every record within its bound (and the pages around it).
    EXPECT_LE(report.work(), 2 * (report.recordsRead() + 2) * ReportRenderer::kMaxRecordWork);
  }
}
