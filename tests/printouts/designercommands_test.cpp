/*
 * Checks the report-designer commands against temporary data and report directories that are held
 * in the global settings CDATPFAD and CREPPFAD. Paths writes two data directories with the same
 * five tables, told apart by one marker field, and points the globals at them. Tests switch
 * directories between calls to show that initRddDbs and the new-report commands read the setting
 * anew each time. Designers opened by commands are found among the top-level widgets and closed,
 * with deferred deletes flushed, so that no test sees another's windows. Other tests cover opening
 * report files, the language library setting, command registration, and the captions shown for
 * fields and orders.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "platform/gui/commandregistry.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/report/designer/designdocument.h"
#include "platform/report/designer/reportdesigner.h"
#include "platform/report/designer/reportwizards.h"
#include "platform/report/designer/rpdesigner.h"
#include "printouts/designercommands.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

// A data directory holding the four tables and one more (a subjects table nobody offers), each
// with a field named after its directory so that the designer's field list tells them apart.
void writeTables(const QString& dir, const QString& marker) {
  // INV_FACH.DBF is written as well, so a directory always holds a table that initRddDbs must
  // leave out; the first test expects exactly four sources. Each table has KONTO as its first
  // field and the marker field second.
  for (const char* name : {"ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF", "INVENTAR.DBF", "INV_FACH.DBF"})
    ASSERT_TRUE(db::DbServer::create(QDir(dir).filePath(QLatin1String(name)),
                                     {db::FieldDef(QStringLiteral("KONTO"), u'C', 6), db::FieldDef(marker, u'C', 10)}));
}

// All three directories live as long as the object. After construction CDATPFAD points at a and
// CREPPFAD at reports, both with a trailing slash, which the path checks below rely on, e.g.
// a.path() + "/ETAT1.DBF".
struct Paths {
  QTemporaryDir a, b, reports;
  Paths() {
    writeTables(a.path(), QStringLiteral("FELD_A"));
    writeTables(b.path(), QStringLiteral("FELD_B"));
    use(a);
    setGlobal(Symbol(QStringLiteral("CREPPFAD")), reports.path() + QLatin1Char('/'));
  }
  // Moves only the data directory. The report directory is left as it is.
  void use(const QTemporaryDir& d) { setGlobal(Symbol(QStringLiteral("CDATPFAD")), d.path() + QLatin1Char('/')); }
};

// The commands are called with a null parent, so the designers they open are top-level widgets and
// can be counted here.
QList<report::ReportDesigner*> designers() {
  QList<report::ReportDesigner*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<report::ReportDesigner*>(w)) out << d;
  return out;
}

// Sending the posted DeferredDelete events carries out deletions queued by closing without running
// an event loop, so the next designers() call does not still count these windows.
void closeDesigners() {
  for (report::ReportDesigner* d : designers()) d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Exactly the four tables of the current data directory, built anew each time.
TEST(DesignerCommands, DataSourcesFollowTheDataDirectory) {
  // The directory is set before initRddDbs is called, so the expected paths carry a's prefix. The
  // sources come in the order ETAT1, ETAT2, ETAT3, INVENTAR.
  Paths p;
  const report::DataSources first = initRddDbs();
  ASSERT_EQ(first.size(), 4);
  const QStringList files = {"ETAT1.DBF", "ETAT2.DBF", "ETAT3.DBF", "INVENTAR.DBF"};
  const QStringList texts = {"Buchungen (Summen)", "Buchungsjournal", "Lieferanten-Daten", "Inventar-Daten"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(first[i].path, p.a.path() + QLatin1Char('/') + files[i]);
    EXPECT_EQ(first[i].description, texts[i]);
    EXPECT_EQ(first[i].driver, QStringLiteral("DBFCDX"));
    EXPECT_FALSE(first[i].flag);
  }
  // The words of the program's windows go with them.
  EXPECT_EQ(first[1].captions.value("B_DATUM"), "Buchungs-Datum");
  EXPECT_EQ(first[3].captions.value("ARCH_NR"), "Nummer");
  EXPECT_EQ(first[3].orderCaptions.value("INVENT5"), "Kaufdatum");
  // A second call after switching directories returns b's paths, so the first result is not
  // cached. rddDbs still holds four entries afterwards.
  p.use(p.b);
  EXPECT_EQ(initRddDbs().first().path, p.b.path() + QStringLiteral("/ETAT1.DBF"));
  EXPECT_EQ(rddDbs().size(), 4);
}

// After the data directory changed, the next command offers the new directory's tables, and
// the designer shows the new table's fields; the current directory stays as it was.
TEST(DesignerCommands, NextCommandOffersNewDirectory) {
  Paths p;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  report::DataSources offered;
  auto previous = report::RpDesignReport::sourceChooser();
  // The static chooser is swapped so that no dialog blocks. It records what was offered and picks
  // index 1, which is ETAT2.DBF in the order checked above.
  report::RpDesignReport::sourceChooser() = [&](QWidget*, const report::DataSources& s) {
    offered = s;
    return 1;  // the journal
  };
  // Saved so the test can check afterwards that the commands do not change the process's working
  // directory.
  const QString cwd = QDir::currentPath();
  newReport(nullptr);
  ASSERT_EQ(offered.size(), 4);
  EXPECT_TRUE(offered[1].path.startsWith(p.a.path()));
  p.use(p.b);
  // The directory was switched between two commands, so this offer must already carry b's paths.
  newLabelReport(nullptr);
  EXPECT_TRUE(offered[1].path.startsWith(p.b.path()));
  newCrossTabReport(nullptr);
  // The chooser is restored before the checks below so later tests get the real one back.
  report::RpDesignReport::sourceChooser() = previous;
  const QList<report::ReportDesigner*> open = designers();
  ASSERT_EQ(open.size(), 3);
  QStringList fields;
  for (report::ReportDesigner* d : open) {
    EXPECT_EQ(d->document()->tableFile(), QStringLiteral("ETAT2.DBF"));
    // Item 1 is the second field, the marker, because KONTO comes first. These made-up tables have
    // no captions, so the first word of the entry is the field name.
    fields << d->fieldList()->item(1)->text().section(QLatin1Char(' '), 0, 0);
  }
  // Sorting makes the check independent of the order in which the top-level windows are listed.
  fields.sort();
  EXPECT_EQ(fields, (QStringList{"FELD_A", "FELD_B", "FELD_B"}));
  EXPECT_EQ(QDir::currentPath(), cwd);
  closeDesigners();
}

// Open: the dialog starts in the report directory; cancelling does nothing; a broken file gives
// a message and no designer; a good one opens, with a notice when it does not fit the tables.
TEST(DesignerCommands, OpenReport) {
  Paths p;
  const QString cwd = QDir::currentPath();
  const QString good = QDir(p.reports.path()).filePath(QStringLiteral("GUT.RPT"));
  const QString foreign = QDir(p.reports.path()).filePath(QStringLiteral("FREMD.RPT"));
  const QString broken = QDir(p.reports.path()).filePath(QStringLiteral("KAPUTT.RPT"));
  // A report definition on ETAT1.DBF, cut off inside the first field expression. The good file
  // closes it with FELD_A, which a's ETAT1 has; the foreign one uses a field the table lacks.
  const QByteArray head =
      R"({"format": "report-definition", "version": 1, "table": {"file": "ETAT1.DBF"}, "bands": {"detail": {"height": 5, "elements": [{"type": "field", "expression": ")";
  vz::test::writeFile(good, head + "FELD_A\"}]}}}");
  vz::test::writeFile(foreign, head + "NICHTDA\"}]}}}");
  vz::test::writeFile(broken, "{ nicht zu Ende");
  struct Case {
    QString file;
    int designers;
    int messages;
  };
  // The empty name stands for a cancelled file dialog, which gives nothing. The broken file gives
  // only a message. The good file gives a designer. The foreign file gives a designer plus one
  // notice.
  for (const Case& c : {Case{QString(), 0, 0}, Case{broken, 0, 1}, Case{good, 1, 0}, Case{foreign, 1, 1}}) {
    SCOPED_TRACE(c.file.toStdString());
    // A fresh scripted service for each case, so the message count starts at zero.
    ScriptedUiService ui;
    UiServiceGuard guard(&ui);
    ui.answerFiles(c.file.isEmpty() ? QStringList() : QStringList{c.file});
    openReport(nullptr);
    ASSERT_FALSE(ui.requests().empty());
    // The first request is the file dialog. Its directory must equal the CREPPFAD value, trailing
    // slash included.
    EXPECT_EQ(ui.requests().front().file.directory, p.reports.path() + QLatin1Char('/'));
    EXPECT_EQ(designers().size(), c.designers);
    EXPECT_EQ(int(ui.messages().size()), c.messages);
    EXPECT_EQ(QDir::currentPath(), cwd);
    closeDesigners();
  }
}

TEST(DesignerCommands, LanguageLibrary) {
  // Setting a name affects the run library only; the export library stays empty. Setting an empty
  // name afterwards leaves the run name as it was.
  setRpLangDll(QStringLiteral("RP2GER32.dll"));
  EXPECT_EQ(rpRunLangDll(), QStringLiteral("RP2GER32.dll"));
  EXPECT_TRUE(rpExportLangDll().isEmpty());
  setRpLangDll(QString());
  EXPECT_EQ(rpRunLangDll(), QStringLiteral("RP2GER32.dll"));
}

// The main window knows the seven commands once they are registered.
TEST(DesignerCommands, Registered) {
  gui::CommandRegistry registry;
  // Registration must make each of the seven command names report ready.
  registerDesignerCommands(registry);
  for (const char* name : {"NEWREPORT", "NEWLABELREPORT", "NEWCROSSTABREPORT", "STANDARDREPORTWIZARD",
                           "LABELREPORTWIZARD", "CROSSTABREPORTWIZARD", "OPENREPORT"})
    EXPECT_TRUE(registry.isReady(QString::fromLatin1(name))) << name;
}

// On a school's inventory the wizard and the designer name fields and orders in the words of the
// inventory window, never by the bare names of the file; the report keeps the names.
TEST(DesignerCommands, FieldsAndOrdersInTheWindowsWords) {
  QTemporaryDir data, reports;
  // The .CDX files are copied with the tables because they carry the index orders that the
  // wizard's order box lists.
  for (const char* f : {"ETAT1", "ETAT2", "ETAT3", "INVENTAR"})
    for (const char* ext : {".DBF", ".CDX"})
      test::copyFixture(QStringLiteral("school/%1%2").arg(QLatin1String(f), QLatin1String(ext)), data);
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), data.path() + QLatin1Char('/'));
  setGlobal(Symbol(QStringLiteral("CREPPFAD")), reports.path() + QLatin1Char('/'));
  const report::DataSources sources = initRddDbs();
  report::StandardReportWizard w(nullptr, sources);
  w.restart();
  // Row 3 is INVENTAR, the fourth source in initRddDbs order.
  w.findChild<QListWidget*>(QStringLiteral("tables"))->setCurrentRow(3);
  w.next();
  auto* fields = w.findChild<QListWidget*>(QStringLiteral("fields"));
  QStringList shown;
  for (int i = 0; i < fields->count(); ++i) {
    shown << fields->item(i)->text();
    // UserRole holds the raw field name while the text holds the caption, so the field is found
    // and checked by its raw name.
    if (fields->item(i)->data(Qt::UserRole).toString() == QLatin1String("LP_BER"))
      fields->item(i)->setCheckState(Qt::Checked);
  }
  for (const char* word : {"Lehrplan-Bereich", "Klassen", "Bezugs-Quelle", "Kaufpreis €", "Wert €", "Nummer"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(word))) << word << ": " << shown.join(u',').toStdString();
  // These are raw names and their plain reformattings; none of them may appear when the window has
  // a caption for the field.
  for (const char* raw : {"Lp Ber", "Kl St", "Wo", "Wert Eu", "LP_BER"})
    EXPECT_FALSE(shown.contains(QString::fromUtf8(raw))) << raw;
  w.next();
  auto* order = w.findChild<QComboBox*>(QStringLiteral("order"));
  ASSERT_NE(order, nullptr);
  QStringList orders;
  // Entry 0 is skipped; entries 1 to 5 are the five index orders in their captioned form.
  for (int i = 1; i < order->count(); ++i) orders << order->itemText(i);
  EXPECT_EQ(orders, (QStringList{"Fach+Art+Ort+Titel", "Ort+Fach+Art", "Fach+Nummer", "Nummer", "Kaufdatum"}));
  // Index 5 shows "Kaufdatum". The answer must hold its tag, INVENT5, not the caption.
  order->setCurrentIndex(5);
  EXPECT_EQ(w.answers().order, QStringLiteral("INVENT5"));

  report::ReportDesigner designer(
      {nullptr, sources, reports.path() + QLatin1Char('/'), data.path() + QLatin1Char('/')});
  designer.startNew(
      report::DesignDocument::newDefinition(report::DesignDocument::Kind::List, QStringLiteral("ETAT2.DBF")));
  QStringList listed;
  for (int i = 0; i < designer.fieldList()->count(); ++i) listed << designer.fieldList()->item(i)->text();
  // The expected entry has the form caption, two spaces, then raw name, type and width in
  // parentheses.
  EXPECT_TRUE(listed.contains(QStringLiteral("Buchungs-Datum  (B_DATUM C 10)"))) << listed.join(u',').toStdString();
  bool rechnungsdatum = false;
  // No combo box may show the bare RDATUM, but one must show "Rechnungsdatum" with RDATUM as its
  // item data.
  for (QComboBox* box : designer.findChildren<QComboBox*>())
    for (int i = 0; i < box->count(); ++i) {
      EXPECT_NE(box->itemText(i), QStringLiteral("RDATUM"));
      if (box->itemText(i) == QLatin1String("Rechnungsdatum") && box->itemData(i).toString() == QLatin1String("RDATUM"))
        rechnungsdatum = true;
    }
  EXPECT_TRUE(rechnungsdatum);
}
