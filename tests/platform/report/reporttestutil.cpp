/*
 * Builds the test data the report tests share and turns printed PDFs back into comparable text.
 * writeBookings derives every field of record i from bookingAccount, bookingAmount and i itself,
 * so tests recompute expected figures instead of storing them. pdfPages and pageLines then reduce
 * a PDF to trimmed lines with single blanks.
 */
#include "reporttestutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "platform/base/date.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

namespace vz::report::test {

QString bookingAccount(int i) {
  static const char* accounts[] = {"4711", "4712", "4713"};
  // i % 3 picks the account: record 1 gets 4712, record 2 gets 4713, record 3 gets 4711.
  return QString::fromLatin1(accounts[i % 3]);
}

double bookingAmount(int i) { return i * 1.5; }

void writeBookings(const QString& dir, int count) {
  using namespace vz::db;
  const QString buch = QDir(dir).filePath(QStringLiteral("BUCH.DBF"));
  ASSERT_TRUE(DbServer::create(
      buch, {FieldDef(QStringLiteral("KONTO"), u'C', 6), FieldDef(QStringLiteral("EMPF"), u'C', 20),
             FieldDef(QStringLiteral("BETRAG"), u'N', 10, 2), FieldDef(QStringLiteral("DATUM"), u'D', 8)}));
  {
    // The bookings table is filled and closed inside its own scope, so its handle is released
    // before KONTEN.DBF is created.
    DbServer server(buch, OpenOptions(ShareMode::Exclusive));
    ASSERT_TRUE(server.used());
    for (int i = 1; i <= count; ++i) {
      ASSERT_TRUE(server.append());
      EXPECT_TRUE(server.fieldPut(u"KONTO", bookingAccount(i)));
      EXPECT_TRUE(server.fieldPut(u"EMPF", QStringLiteral("Firma %1").arg(i % 10, 2, 10, QLatin1Char('0'))));
      EXPECT_TRUE(server.fieldPut(u"BETRAG", bookingAmount(i)));
      EXPECT_TRUE(server.fieldPut(u"DATUM", Date::fromYmd(2014, 1, 1).addDays(i)));
    }
    // KONTO+DTOS(DATUM) sorts by account, then by date; UPPER(EMPF) sorts by payee ignoring case.
    ASSERT_TRUE(server.createOrder(QStringLiteral("KONTO"), {}, QStringLiteral("KONTO+DTOS(DATUM)")));
    ASSERT_TRUE(server.createOrder(QStringLiteral("EMPF"), {}, QStringLiteral("UPPER(EMPF)")));
    server.close();
  }
  const QString konten = QDir(dir).filePath(QStringLiteral("KONTEN.DBF"));
  ASSERT_TRUE(DbServer::create(
      konten, {FieldDef(QStringLiteral("KONTO"), u'C', 6), FieldDef(QStringLiteral("BEZ"), u'C', 30)}));
  DbServer server(konten, OpenOptions(ShareMode::Exclusive));
  ASSERT_TRUE(server.used());
  const QStringList names = {QStringLiteral("Lehrmittel"), QStringLiteral("Verbrauch"), QStringLiteral("Fahrten")};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(server.append());
    EXPECT_TRUE(server.fieldPut(u"KONTO", QString::number(4711 + i)));
    EXPECT_TRUE(server.fieldPut(u"BEZ", names[i]));
  }
  ASSERT_TRUE(server.createOrder(QStringLiteral("KONTO"), {}, QStringLiteral("KONTO")));
  server.close();
}

QStringList pdfPages(const QString& pdf) {
  // "-" sends the text to standard output; -layout keeps the columns, so the elements of one band
  // row end up on one line.
  const vz::test::ProgramRun run =
      vz::test::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(run.ok) << run.errors.constData();
  QStringList pages = QString::fromUtf8(run.output).split(QLatin1Char('\f'));
  // pdftotext ends the last page with a form feed too.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

QStringList pageLines(const QString& page) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList lines;
  for (const QString& line : page.split(QLatin1Char('\n'))) {
    // Any run of whitespace, tabs and form feeds included, becomes one blank; lines that are empty
    // after trimming are dropped.
    const QString collapsed = QString(line).replace(blanks, QStringLiteral(" ")).trimmed();
    if (!collapsed.isEmpty()) lines << collapsed;
  }
  return lines;
}

}  // namespace vz::report::test
