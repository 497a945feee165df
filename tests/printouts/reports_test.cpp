/*
 * Prints each shipped report definition on the fixture school's tables and searches the PDF text
 * for its page head and closing line. It also compares the account subtotal report with a sum
 * taken straight from the table. Two tests check how installStandardReports and the path hook fill
 * a report directory. A definition the school has changed must be kept, even when its file name
 * differs only in case.
 */
#include <QFileInfo>
#include <QLocale>

#include "platform/report/reporttestutil.h"
#include "platform/report/rpreport.h"
#include "core/schooltree.h"
#include "printouts/printoutcommands.h"
#include "printouts/standardreports.h"
#include "printtest.h"
#include "users/logtable.h"

using namespace vz;
using vz::test::PrintFixture;

namespace {

// What one definition's PDF must show: the title and caption on the first page, and the sums text
// on any page.
struct Shipped {
  QString file;
  QString title;    // the heading of the list
  QString caption;  // a column caption
  QString sums;     // the text of the closing line
};

QList<Shipped> shipped() {
  QList<Shipped> list = {
      {"ETAT1_1.RPT", "Etat-Gesamtüberblick", "Haushaltsstelle", "Zwischensumme"},
      {"ETAT1_2.RPT", "Etat-Gesamtüberblick", "Gebucht", "Gesamtsumme"},
      {"ETAT3.RPT", "Etat-Lieferanten", "Kunden-Nr.", "Anzahl Lieferanten:"},
      {"FachDef.RPT", "Fachdefinitionen", "Bezeichnung", "Anzahl Fächer:"},
      {"RaumDef.RPT", "Standortdefinitionen", "Standort", "Anzahl Standorte:"},
      {"ArtDef.RPT", "Artdefinitionen", "Art", "Anzahl Arten:"},
  };
  // 6 fixed entries + 7 + 5 × 3 = 28, the count the test asserts.
  for (int n = 1; n <= 7; ++n)
    list.append({QStringLiteral("ETAT2_%1.RPT").arg(n), "Etat-Buchungen", "Empfänger", "Gesamtsumme"});
  for (int n = 1; n <= 5; ++n) {
    list.append({QStringLiteral("INVENT%1.RPT").arg(n), "Inventar", "Wert EUR", "Gesamtsumme"});
    list.append({QStringLiteral("INVENT%1L.RPT").arg(n), "Inventar (Lehrer)", "Autor", "Anzahl Positionen:"});
    // The digit in a protocol name picks the workstation QXn whose log it prints.
    list.append({QStringLiteral("!PROTOK%1.RPT").arg(n), QStringLiteral("Computer %1: Benutzerprotokoll").arg(n),
                 "Wochentag", "Einträge:"});
  }
  return list;
}

class ShippedReports : public PrintFixture {};

}  // namespace

// Every shipped definition runs on the school's tables (the log tables of the five
// workstations) and prints its page head: school, title, headings, date, "Seite n von m".
TEST_F(ShippedReports, EachPrintsAFixtureTableWithItsHeadings) {
  // COMP names each workstation in turn, so log_Anl and writeLogOn fill that station's log table
  // and every protocol report has rows.
  for (int n = 1; n <= 5; ++n) {
    setGlobal(Symbol("COMP"), QStringLiteral("QX%1").arg(n));
    ASSERT_TRUE(log_Anl());
    writeLogOn(QStringLiteral("Frau Öztürk"));
  }
  m_ui.clear();
  const QList<Shipped> list = shipped();
  ASSERT_EQ(list.size(), 28);
  EXPECT_EQ(standardReportNames().size(), list.size());
  const QString shots = qEnvironmentVariable("VZ_REPORT_SHOTS");
  for (const Shipped& s : list) {
    SCOPED_TRACE(s.file.toStdString());
    QList<report::TableMapEntry> map;
    if (s.file.startsWith('!')) {
      // "!PROTOK" is 7 characters long, so mid(7, 1) is the digit. For "!PROTOK3.RPT" the alias
      // QX3LOG maps to QX3LOG.DBF in the data directory.
      const QString n = s.file.mid(7, 1);
      map = {{"QX" + n + "LOG", data() + "QX" + n + "LOG.DBF"}};
    }
    report::RpReport rpt(nullptr, reports() + s.file, data(), map);
    ASSERT_TRUE(rpt.isValid()) << rpt.errorText().toStdString();
    rpt.setVariableValue("Schule", "Musterschule Reutlingen");
    rpt.setVariableValue("Header", "Gesamtübersicht aller Konten");
    rpt.setVariableValue("Header1", "INVENTAR: Gesamtausdruck");
    rpt.setVariableValue("Header2", "SORTIERUNG: Testsortierung");
    // A few pages are enough (the whole inventory would be a hundred).
    rpt.setFilterExpression(db::Predicate::expression(s.file.startsWith('!') ? "recno()>1" : "recno()<=90"));
    const QString pdf = m_dir.path() + "/" + QFileInfo(s.file).completeBaseName() + ".pdf";
    ASSERT_TRUE(rpt.printToFile(pdf, {}, 96));
    const QStringList pages = report::test::pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    const QString first = pages.first();
    // The total in "Seite 1 von N" must equal the number of pages actually found in the PDF.
    for (const QString& text : {QStringLiteral("Musterschule Reutlingen"), s.title, s.caption,
                                QStringLiteral("Seite 1 von %1").arg(pages.size()), QStringLiteral("Stand: ")})
      EXPECT_TRUE(first.contains(text)) << text.toStdString() << "\n" << first.toStdString();
    // Only the definitions outside these groups print Header2, so only they are checked for it.
    if (!s.file.startsWith("ETAT3") && !s.file.startsWith("ETAT1") && !s.file.startsWith("!") &&
        !s.file.contains("Def")) {
      EXPECT_TRUE(first.contains("SORTIERUNG: Testsortierung"));
    }
    EXPECT_TRUE(pages.join("\n").contains(s.sums)) << s.sums.toStdString();
    // Setting VZ_REPORT_SHOTS keeps a copy of each PDF in that directory.
    if (!shots.isEmpty()) QFile::copy(pdf, shots + "/" + QFileInfo(pdf).fileName());
  }
}

// The accounts with subtotals: one sum per budget position and the grand total, to the cent.
TEST_F(ShippedReports, AccountSubtotalsAddUpToTheGrandTotal) {
  report::RpReport rpt(nullptr, reports() + "ETAT1_1.RPT", data());
  ASSERT_TRUE(rpt.isValid()) << rpt.errorText().toStdString();
  const QString pdf = m_dir.path() + "/etat1.pdf";
  ASSERT_TRUE(rpt.printToFile(pdf, {}, 96));
  const QString text = report::test::pdfPages(pdf).join("\n");
  EXPECT_TRUE(text.contains("Zwischensumme 2300"));
  EXPECT_TRUE(text.contains("Gesamtsumme"));
  // The grand total of the allotted amounts, from the table.
  db::DbServer s(data() + "ETAT1.DBF");
  // Sums V_BETR over every record and formats it the German way with two decimals, e.g. 1234.5
  // gives "1.234,50". The PDF must hold exactly that text.
  double total = 0;
  for (s.goTop(); !s.eof(); s.skip()) total += s.fieldGet(u"V_BETR").toNumber();
  const QString expected = QLocale(QLocale::German).toString(total, 'f', 2);
  EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
}

TEST_F(ShippedReports, MissingDefinitionsAreCopiedAndChangedOnesKept) {
  // ETAT3.RPT is missing, and ETAT1_1 exists only as a changed lower-case file. The install must
  // copy ETAT3.RPT alone, leave the changed file as it is, and create no upper-case copy, so
  // existing names are matched without regard to case.
  QFile::remove(reports() + "ETAT3.RPT");
  test::writeFile(reports() + "etat1_1.rpt", "changed by the school");
  QFile::remove(reports() + "ETAT1_1.RPT");
  QString error;
  const QStringList copied = installStandardReports(reports(), &error);
  EXPECT_EQ(copied, QStringList{"ETAT3.RPT"}) << error.toStdString();
  EXPECT_EQ(test::readFile(reports() + "etat1_1.rpt"), "changed by the school");
  EXPECT_FALSE(QFileInfo::exists(reports() + "ETAT1_1.RPT"));
  // A new report directory gets them all.
  EXPECT_EQ(installStandardReports(m_dir.path() + "/neu/Report").size(), standardReportNames().size());
}

// At every start the school's report directory gets the definitions it lacks.
TEST_F(ShippedReports, TheSchoolsReportDirectoryIsFilledWhenThePathsAreSet) {
  const QString school = m_dir.path() + "/schule/";
  QDir().mkpath(school);
  // The INI in the school directory names daten2 as the data directory. Running pfade with the
  // hook installed must point CREPPFAD at daten2/Report/ and fill it with every definition.
  test::writeFile(school + "VUZIRE.INI", ("[Setup]\r\nDatenverzeichnis=" + m_dir.path() + "/daten2/\r\n").toUtf8());
  setGlobal(Symbol("CINIPFAD"), school);
  installReportDirectoryHook();
  pfade("002");
  EXPECT_EQ(globalText("CREPPFAD"), m_dir.path() + "/daten2/Report/");
  EXPECT_EQ(QDir(m_dir.path() + "/daten2/Report").entryList(QDir::Files).size(), standardReportNames().size());
  // Clears the hook so that later tests setting paths do not install reports.
  setReportDirectoryHook({});
}
