/*
 * Prints label, crosstab, growing-field and page-function reports from inline JSON definitions
 * over generated booking records and compares the text extracted from the PDF pages. run() writes
 * the definition to KIND.RPT, expects it to read as valid and to print, and returns one text per
 * page. pageLines() turns a page into text lines in which elements on the same line appear joined
 * by spaces. Expected crosstab values are recomputed from bookingAccount() and bookingAmount() and
 * formatted with the same picture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>

#include "platform/base/date.h"
#include "platform/base/picture.h"
#include "platform/report/rpreport.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::report;
using namespace vz::report::test;

namespace {

class ReportKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    data = dir.path() + QStringLiteral("/");
  }
  QStringList run(const QByteArray& json) {
    const QString file = data + QStringLiteral("KIND.RPT");
    vz::test::writeFile(file, json);
    RpReport report(nullptr, file, data);
    EXPECT_TRUE(report.isValid()) << qPrintable(report.errorText());
    const QString pdf = data + QStringLiteral("kind.pdf");
    EXPECT_TRUE(report.printToFile(pdf));
    return pdfPages(pdf);
  }
  QTemporaryDir dir;
  QString data;
};

TEST_F(ReportKindsTest, LabelsFillAcrossThenDownThenTheNextPage) {
  // Eight labels at six per page (2 across, 3 down) fill page 1 with records 1 to 6 and put 7 and
  // 8 on page 2.
  writeBookings(data, 8);
  const QStringList pages = run(R"json({
    "format": "report-definition", "version": 1, "kind": "label",
    "page": {"margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
    "table": {"file": "BUCH.DBF"},
    "label": {"across": 2, "down": 3, "width": 80, "height": 30, "hGap": 5, "vGap": 2},
    "bands": {"detail": {"height": 30, "elements": [
      {"type": "field", "expression": "'Nr. ' + LTRIM(STR(RECNO()))", "width": 78},
      {"type": "field", "expression": "EMPF", "y": 6, "width": 78},
      {"type": "box", "width": 80, "height": 30}]}}
  })json");
  ASSERT_EQ(pages.size(), 2);
  const QStringList first = pageLines(pages[0]);
  // Two labels side by side on one line of text.
  EXPECT_TRUE(first.contains(QStringLiteral("Nr. 1 Nr. 2"))) << qPrintable(first.join(u'\n'));
  EXPECT_TRUE(first.contains(QStringLiteral("Nr. 5 Nr. 6")));
  EXPECT_TRUE(first.contains(QStringLiteral("Firma 01 Firma 02")));
  const QStringList second = pageLines(pages[1]);
  EXPECT_TRUE(second.contains(QStringLiteral("Nr. 7 Nr. 8"))) << qPrintable(second.join(u'\n'));
  // The box draws no text, so page 2 holds only the number line and the name line of labels 7 and
  // 8.
  EXPECT_EQ(second.size(), 2);
}

TEST_F(ReportKindsTest, CrossTabSumsRowsColumnsAndTotals) {
  writeBookings(data, 61);  // 02.01.2014 to 03.03.2014: each account in each month
  const QStringList pages = run(R"json({
    "format": "report-definition", "version": 1, "kind": "crosstab",
    "table": {"file": "BUCH.DBF"},
    "bands": {"reportHeader": {"height": 10, "elements": [{"type": "text", "text": "Buchungen je Monat", "width": 100}]}},
    "crosstab": {"row": "KONTO", "column": "MONTH(DATUM)", "value": "BETRAG", "aggregate": "sum",
                 "rowCaption": "Konto", "totalCaption": "Summe", "picture": "99,999.99",
                 "rowWidth": 30, "columnWidth": 25}
  })json");
  ASSERT_EQ(pages.size(), 1);
  const QStringList lines = pageLines(pages[0]);
  // Expected sums per account and month; std::map keeps the accounts in ascending order, which is
  // the order the rows are expected in.
  std::map<QString, std::map<int, double>> cells;
  std::map<int, double> columns;
  double grand = 0;
  for (int i = 1; i <= 61; ++i) {
    // Record i is dated i days after 1 January 2014, so record 1 falls on 2 January and record 61
    // on 3 March.
    const int month = Date::fromYmd(2014, 1, 1).addDays(i).month();
    cells[bookingAccount(i)][month] += bookingAmount(i);
    columns[month] += bookingAmount(i);
    grand += bookingAmount(i);
  }
  auto money = [](double v) { return transform(v, u"99,999.99").trimmed(); };
  EXPECT_EQ(lines[0], QStringLiteral("Buchungen je Monat"));
  // MONTH(DATUM) is numeric, so the column captions are 1 2 3.
  EXPECT_EQ(lines[1], QStringLiteral("Konto 1 2 3 Summe"));
  int row = 2;
  for (const auto& [account, months] : cells) {
    QString expected = account;
    double total = 0;
    for (int m = 1; m <= 3; ++m) {
      // at() throws if an account had no booking in one of the three months.
      expected += QLatin1Char(' ') + money(months.at(m));
      total += months.at(m);
    }
    EXPECT_EQ(lines[row++], expected + QLatin1Char(' ') + money(total));
  }
  // The last line is the totals row: one sum per month, then the grand total.
  EXPECT_EQ(
      lines[row],
      QStringLiteral("Summe %1 %2 %3 %4").arg(money(columns[1]), money(columns[2]), money(columns[3]), money(grand)));
}

TEST_F(ReportKindsTest, CountAggregateInACrossTab) {
  writeBookings(data, 9);
  const QStringList pages = run(R"json({
    "format": "report-definition", "version": 1, "kind": "crosstab", "table": {"file": "BUCH.DBF"},
    "crosstab": {"row": "EMPF", "column": "KONTO", "aggregate": "count", "picture": "999", "rowTotals": false,
                 "columnTotals": false, "rowCaption": "Empfänger"}
  })json");
  ASSERT_EQ(pages.size(), 1);
  const QStringList lines = pageLines(pages[0]);
  // The three accounts become columns, and with both totals off there is no Summe column or row.
  EXPECT_EQ(lines[0], QStringLiteral("Empfänger 4711 4712 4713"));
  EXPECT_EQ(lines[1], QStringLiteral("Firma 01 1"));  // record 1: account 4712 only
  // The header plus one row per recipient: 1 + 9 = 10 lines.
  EXPECT_EQ(lines.size(), 10);
}

TEST_F(ReportKindsTest, GrowingFieldPushesTheNextRecordDown) {
  writeBookings(data, 3);
  // Three copies of the name do not fit into a width of 18, so the field wraps over three lines
  // and the next record starts below the last of them, not one band height lower.
  const QStringList pages = run(R"json({
    "format": "report-definition", "version": 1, "table": {"file": "BUCH.DBF"},
    "bands": {"detail": {"height": 5, "elements": [
      {"type": "field", "expression": "'Nr. ' + LTRIM(STR(RECNO()))", "width": 20},
      {"type": "field", "expression": "TRIM(EMPF) + ' ' + TRIM(EMPF) + ' ' + TRIM(EMPF)", "x": 30, "width": 18,
       "canGrow": true}]}}
  })json");
  ASSERT_EQ(pages.size(), 1);
  const QStringList expected = {
      QStringLiteral("Nr. 1 Firma 01"), QStringLiteral("Firma 01"), QStringLiteral("Firma 01"),
      QStringLiteral("Nr. 2 Firma 02"), QStringLiteral("Firma 02"), QStringLiteral("Firma 02"),
      QStringLiteral("Nr. 3 Firma 03"), QStringLiteral("Firma 03"), QStringLiteral("Firma 03")};
  EXPECT_EQ(pageLines(pages[0]), expected);
}

TEST_F(ReportKindsTest, PageFunctionsInExpressions) {
  // 80 records of height 5 plus the header on each page need two pages.
  writeBookings(data, 80);
  const QStringList pages = run(R"json({
    "format": "report-definition", "version": 1, "table": {"file": "BUCH.DBF"},
    "bands": {
      "pageHeader": {"height": 6, "elements": [
        {"type": "field", "expression": "'Blatt ' + LTRIM(STR(PGNO())) + '/' + LTRIM(STR(PGCOUNT()))", "width": 50}]},
      "detail": {"height": 5, "elements": [{"type": "field", "expression": "EMPF", "width": 50}]}}
  })json");
  ASSERT_EQ(pages.size(), 2);
  // PGCOUNT() already gives 2 on the first page.
  EXPECT_EQ(pageLines(pages[0]).first(), QStringLiteral("Blatt 1/2"));
  EXPECT_EQ(pageLines(pages[1]).first(), QStringLiteral("Blatt 2/2"));
}

}  // namespace
