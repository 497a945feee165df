/*
 * Tests the functions that report expressions may call, each test first registering them with
 * registerReportFunctions. It checks that they are visible only in the report scope, that each
 * gives the wanted value and type, and that impossible arguments become a nil result with an error
 * description. Texts longer than 65535 characters end in their own error code, while huge counts
 * elsewhere are bounded. The last test looks up fields and variables by name, first in a bare
 * MapContext and then in a report printed to PDF with a related table.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/base/date.h"
#include "platform/db/dbsettings.h"
#include "platform/db/expression.h"
#include "platform/report/rpreport.h"
#include "printouts/reportfunctions.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz;

namespace {
// Parses in the report scope and evaluates against an empty MapContext, so only expressions built
// from literals make sense here. A parse failure fails the test but evaluation still runs, and the
// error info is dropped.
Value eval(const QString& source) {
  const db::Expression e = db::Expression::parse(source, db::FunctionScope::Report);
  EXPECT_TRUE(e.isValid()) << qPrintable(e.error());
  db::MapContext context;
  ErrorInfo error;
  return e.evaluate(context, &error);
}
}  // namespace

// Report expressions reach the functions; other expressions (filters, index keys) do not.
TEST(ReportFunctions, OnlyForReports) {
  // Each test registers the functions itself, so none depends on the order in which tests run.
  registerReportFunctions();
  for (const QString& name : reportFunctionNames()) {
    EXPECT_TRUE(db::functionRegistered(name, db::FunctionScope::Report)) << qPrintable(name);
    // The check without a scope must fail for every name, so filters and index keys cannot call
    // these functions.
    EXPECT_FALSE(db::functionRegistered(name)) << qPrintable(name);
  }
  // The same text is invalid outside the report scope, because PADC is unknown there.
  EXPECT_FALSE(db::Expression::parse(QStringLiteral("PADC('a', 3)")).isValid());
  EXPECT_TRUE(db::Expression::parse(QStringLiteral("PADC('a', 3)"), db::FunctionScope::Report).isValid());
}

TEST(ReportFunctions, Results) {
  registerReportFunctions();
  struct Case {
    const char* source;
    Value want;
  };
  // Worked cases: 2023 has no 29 February, so MAKEDATE gives an empty Date. PADC puts 4 pad
  // characters around 'ab', 2 on each side. With a fourth argument of 2, STRTRAN replaces only the
  // second '-'. STUFF drops 3 characters from position 2 ('ont') and inserts 'XY'. HOURSBETWEEN
  // counts 24 hours plus 6. RAT gives 6, the 1-based position of the last 'a'.
  const Case cases[] = {
      {"MAKEDATE(2024, 2, 29)", Value(Date::fromYmd(2024, 2, 29))},
      {"MAKEDATE(2023, 2, 29)", Value(Date())},
      {"PADC('ab', 6, '*')", Value("**ab**")},
      {"PROPERIZE('hans MÜLLER-lüdenscheid')", Value("Hans Müller-Lüdenscheid")},
      {"NUMTRIM(12.50)", Value("12.5")},
      {"OCCURSIN('a', 'banana')", Value(3)},
      {"STRTRAN('a-b-c', '-', '+')", Value("a+b+c")},
      {"STRTRAN('a-b-c', '-', '', 2)", Value("a-bc")},
      {"STUFF('Konto', 2, 3, 'XY')", Value("KXYo")},
      {"CDOW(MAKEDATE(2024, 12, 24))", Value("Dienstag")},
      {"DOW(MAKEDATE(2024, 12, 22))", Value(1)},
      {"CMONTH(MAKEDATE(2024, 3, 1))", Value("März")},
      {"NUM2CMONTH(12)", Value("Dezember")},
      {"ISBETWEEN(5, 1, 10)", Value(true)},
      {"ISBETWEEN('b', 'c', 'd')", Value(false)},
      {"MAX(3, 7)", Value(7)},
      {"MIN('b', 'a')", Value("a")},
      {"ATNOCASE('KON', 'das konto')", Value(5)},
      {"RAT('a', 'banana')", Value(6)},
      {"ELAPSEDTIME('08:00:00', '09:30:15')", Value("01:30:15")},
      {"HOURSBETWEEN(MAKEDATE(2024,1,1), '12:00:00', MAKEDATE(2024,1,2), '18:00:00')", Value(30)},
      {"REPLICATE('-', 3)", Value("---")},
      {"SPACE(2)", Value("  ")},
      {"CEILING(1.2)", Value(2)},
      {"MODULUS(7, 3)", Value(1)},
      {"POWER(2, 10)", Value(1024)},
      {"VALTYPE('x')", Value("C")},
      {"ASC('A')", Value(65)},
      {"CHR(66)", Value("B")},
      {"INTEGER(-2.7)", Value(-2)},
      {"MLCOUNT('eins zwei drei', 5)", Value(3)},
      {"ADDRESSBLK('Herrn', '', 'Max Muster')", Value("Herrn\nMax Muster")},
  };
  // Both the printed form and the type are compared, so a result that prints the same but has
  // another type still fails.
  for (const Case& c : cases) {
    const Value got = eval(QString::fromUtf8(c.source));
    EXPECT_EQ(got.toString(), c.want.toString()) << c.source;
    EXPECT_EQ(got.type(), c.want.type()) << c.source;
  }
}

// Impossible arguments give an error result, never a crash.
TEST(ReportFunctions, ErrorsAreResults) {
  registerReportFunctions();
  // Each source must parse yet give nil and a nonempty description: a negative root, the logarithm
  // of zero, and a remainder by zero.
  for (const char* source : {"SQRT(-1)", "LOG(0)", "MODULUS(1, 0)"}) {
    const db::Expression e = db::Expression::parse(QString::fromLatin1(source), db::FunctionScope::Report);
    ASSERT_TRUE(e.isValid());
    db::MapContext context;
    ErrorInfo error;
    EXPECT_TRUE(e.evaluate(context, &error).isNil()) << source;
    EXPECT_FALSE(error.description.isEmpty()) << source;
  }
}

// Counts from a definition cannot ask for gigabytes: a text beyond the limit is an error with
// its own code, found before the memory is taken; absurd numbers elsewhere are bounded.
TEST(ReportFunctions, TextsStopAtTheLimit) {
  registerReportFunctions();
  // Builds "1" followed by 308 zeros, a count far beyond any integer range.
  const QString huge = QStringLiteral("1") + QString(308, QLatin1Char('0'));
  // Each source needs more than 65535 characters: 90000, 3.6 billion, 70000, a million (1000
  // spaces each grown to 1000), and 80000 from the concatenation.
  for (const QString& source :
       {QStringLiteral("SPACE(%1)").arg(huge), QStringLiteral("REPLICATE('abc', 30000)"),
        QStringLiteral("REPLICATE(SPACE(60000), 60000)"), QStringLiteral("PADC('x', 70000)"),
        QStringLiteral("MEMOLINE('x', %1)").arg(huge), QStringLiteral("STRTRAN(SPACE(1000), ' ', SPACE(1000))"),
        QStringLiteral("SPACE(40000) + SPACE(40000)")}) {
    const db::Expression e = db::Expression::parse(source, db::FunctionScope::Report);
    ASSERT_TRUE(e.isValid()) << qPrintable(e.error());
    db::MapContext context;
    ErrorInfo error;
    EXPECT_TRUE(e.evaluate(context, &error).isNil()) << qPrintable(source);
    EXPECT_EQ(error.genCode, db::dbcode::kTextTooLong) << qPrintable(source);
    EXPECT_TRUE(error.description.contains(QStringLiteral("65535"))) << qPrintable(error.description);
  }
  // 2 × 32767 = 65534 characters is still allowed, just below the limit.
  EXPECT_EQ(eval(QStringLiteral("LEN(REPLICATE('ab', 32767))")), Value(65534));
  // A negative count and out-of-range numbers give an empty text. A start past the end makes STUFF
  // append 'x' and delete nothing.
  EXPECT_EQ(eval(QStringLiteral("SPACE(-%1)").arg(huge)), Value(QString()));
  EXPECT_EQ(eval(QStringLiteral("NUM2CDOW(%1)").arg(huge)), Value(QString()));
  EXPECT_EQ(eval(QStringLiteral("STUFF('abc', %1, %1, 'x')").arg(huge)), Value(QStringLiteral("abcx")));
}

// Fields and variables by name: on the record in hand, and in a printed report with a related
// table and a variable the caller set.
TEST(ReportFunctions, FieldsAndVariablesByName) {
  registerReportFunctions();
  db::MapContext context;
  // The name is stored in upper case but looked up as 'empf', so the lookup must ignore case.
  context.set(QStringLiteral("EMPF"), Value("Firma 01"));
  const db::Expression e = db::Expression::parse(QStringLiteral("RPFIELDGET('empf')"), db::FunctionScope::Report);
  EXPECT_EQ(e.evaluate(context).toString(), QStringLiteral("Firma 01"));
  ErrorInfo error;
  // An unknown name gives nil, and the error description must name the field.
  EXPECT_TRUE(db::Expression::parse(QStringLiteral("RPFIELDGET('NIX')"), db::FunctionScope::Report)
                  .evaluate(context, &error)
                  .isNil());
  EXPECT_TRUE(error.description.contains(QStringLiteral("NIX")));

  QTemporaryDir dir;
  // The helper writes the BUCH and KONTEN tables that the definition below names.
  report::test::writeBookings(dir.path(), 3);
  const QString file = QDir(dir.path()).filePath(QStringLiteral("NAMEN.RPT"));
  // The detail line combines a variable, a field of the main table, and a field of the KONTEN
  // table reached by its alias through the KONTO key.
  vz::test::writeFile(file, R"json({"format": "report-definition", "version": 1,
    "table": {"file": "BUCH.DBF"},
    "relations": [{"alias": "KONTEN", "file": "KONTEN.DBF", "order": "KONTO", "key": "KONTO"}],
    "variables": {"Header": ""},
    "bands": {"detail": {"height": 5, "elements": [{"type": "field", "width": 150,
      "expression": "RPVARVALUE('Header') + ': ' + TRIM(RPFIELDGET('EMPF')) + ' ' + RPDSGETFIELD('KONTEN', 'BEZ')"}]}}})json");
  report::RpReport report(nullptr, file, dir.path());
  ASSERT_TRUE(report.isValid()) << qPrintable(report.errorText());
  // The variable is set after loading and before printing, replacing the definition's empty
  // default.
  report.setVariableValue(QStringLiteral("Header"), QStringLiteral("Liste"));
  const QString pdf = QDir(dir.path()).filePath(QStringLiteral("namen.pdf"));
  ASSERT_TRUE(report.printToFile(pdf));
  const QString text = report::test::pdfPages(pdf).join(QString());
  EXPECT_TRUE(text.contains(QStringLiteral("Liste: Firma 01 Verbrauch"))) << text.toStdString();
}
