/*
 * Runs the report wizards end to end. Each test steps a standard list, label or cross-tab wizard
 * through its pages by the object names of its widgets, builds the definition from the answers,
 * prints it through RpReport and looks for expected lines in the PDF text. Data offers two
 * sources, KONTEN.DBF first and BUCH.DBF with nine bookings second, so picking row 1 shows that
 * the table page's choice is used. Further tests cover the entry point that opens a designer on a
 * finished wizard, a missing table, thousands grouping of large totals, and field captions from
 * the table definition.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/report/designer/designdocument.h"
#include "platform/report/designer/reportdesigner.h"
#include "platform/report/designer/reportwizards.h"
#include "platform/report/designer/rpdesigner.h"
#include "platform/report/rpreport.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::report;
using namespace vz::report::test;

namespace {

struct Data {
  QTemporaryDir dir;
  DataSources sources;
  Data() {
    // writeBookings fills the directory with both tables listed below.
    writeBookings(dir.path(), 9);
    // The second source is the one the wizards pick, so that the table page's choice counts.
    sources = {{QDir(dir.path()).filePath(QStringLiteral("KONTEN.DBF")), QStringLiteral("Konten")},
               {QDir(dir.path()).filePath(QStringLiteral("BUCH.DBF")), QStringLiteral("Buchungen")}};
  }
};

// restart() returns to the table page first, so the row is chosen there whatever page was showing.
void pickTable(QWizard& w, int row) {
  w.restart();
  w.findChild<QListWidget*>(QStringLiteral("tables"))->setCurrentRow(row);
}

// Items are matched on the field name kept in Qt::UserRole rather than the shown text, so captions
// do not change which items get checked. Unmatched items are left as they are.
void check(QListWidget* list, const QStringList& names) {
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < list->count(); ++i)
    if (names.contains(list->item(i)->data(Qt::UserRole).toString())) list->item(i)->setCheckState(Qt::Checked);
}

// Selects by item data, the field or option key, not by shown text; a missing box or value fails
// the test and returns before anything changes.
void choose(QWizard& w, const char* box, const QString& value) {
  auto* combo = w.findChild<QComboBox*>(QLatin1String(box));
  ASSERT_NE(combo, nullptr) << box;
  const int i = combo->findData(value);
  ASSERT_GE(i, 0) << box << " " << value.toStdString();
  combo->setCurrentIndex(i);
}

// Writes the definition, prints it through the engine and answers the text of all pages.
QString printed(const QJsonObject& definition, const QString& dataDir) {
  QTemporaryDir out;
  const QString file = out.filePath(QStringLiteral("WIZARD.RPT"));
  vz::test::writeFile(file, QJsonDocument(definition).toJson());
  RpReport report(nullptr, file, dataDir);
  EXPECT_TRUE(report.isValid()) << qPrintable(report.errorText());
  const QString pdf = out.filePath(QStringLiteral("out.pdf"));
  EXPECT_TRUE(report.printToFile(pdf)) << qPrintable(report.errorText());
  // Runs of spaces and tabs become one space, so that table columns can be matched as plain lines
  // such as KONTO EMPF BETRAG.
  return pdfPages(pdf)
      .join(QLatin1Char('\n'))
      .replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
}

}  // namespace

TEST(ReportWizards, StandardListEndToEnd) {
  Data d;
  StandardReportWizard w(nullptr, d.sources);
  pickTable(w, 1);
  w.next();
  EXPECT_FALSE(w.currentPage()->isComplete());  // no field yet
  check(w.findChild<QListWidget*>(QStringLiteral("fields")), {"KONTO", "EMPF", "BETRAG"});
  EXPECT_TRUE(w.currentPage()->isComplete());
  w.next();
  choose(w, "group", QStringLiteral("KONTO"));  // takes the order beginning with KONTO
  EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("order"))->currentData().toString(), QStringLiteral("KONTO"));
  w.next();
  // On the last page: totals and title.
  check(w.findChild<QListWidget*>(QStringLiteral("totals")), {"BETRAG"});
  w.findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("Buchungen nach Konto"));
  const StandardAnswers a = w.answers();
  EXPECT_EQ(a.fields, (QStringList{"KONTO", "EMPF", "BETRAG"}));
  const QString text = printed(w.definition(), d.dir.path());
  // 9 bookings: 4711 takes 3, 6, 9 (27.00 in all), 4712 1, 4, 7, 4713 2, 5, 8; 67.50 altogether.
  for (const char* want : {"Buchungen nach Konto", "KONTO EMPF BETRAG", "4711 Firma 03 4,50", "Summe 4711 27,00",
                           "Summe 4713 22,50", "Gesamtsumme 67,50", "Seite 1 von 1"})
    EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
  // Group footers follow the group order, so 4711's sum prints before 4712's.
  EXPECT_LT(text.indexOf(QLatin1String("Summe 4711")), text.indexOf(QLatin1String("Summe 4712")));
}

TEST(ReportWizards, LabelsEndToEnd) {
  Data d;
  LabelReportWizard w(nullptr, d.sources);
  pickTable(w, 1);
  w.next();
  // Format 0 is 3 labels across and 8 down, as answers() confirms below.
  w.findChild<QComboBox*>(QStringLiteral("format"))->setCurrentIndex(0);
  w.next();
  // The lines page stays incomplete until a field is chosen.
  EXPECT_FALSE(w.currentPage()->isComplete());
  // line2a and line2b share the second label line, so account and amount print side by side, as in
  // 4712 1.50.
  choose(w, "line1a", QStringLiteral("EMPF"));
  choose(w, "line2a", QStringLiteral("KONTO"));
  choose(w, "line2b", QStringLiteral("BETRAG"));
  EXPECT_TRUE(w.currentPage()->isComplete());
  const LabelAnswers a = w.answers();
  EXPECT_EQ(a.format.across, 3);
  EXPECT_EQ(a.format.down, 8);
  const QString text = printed(w.definition(), d.dir.path());
  for (const char* want : {"Firma 01", "4712 1.50", "Firma 09", "4711 13.50"})
    EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
}

TEST(ReportWizards, CrossTabEndToEnd) {
  Data d;
  CrossTabReportWizard w(nullptr, d.sources);
  pickTable(w, 1);
  w.next();
  // One row per recipient, one column per account, summing BETRAG.
  choose(w, "row", QStringLiteral("EMPF"));
  choose(w, "column", QStringLiteral("KONTO"));
  choose(w, "value", QStringLiteral("BETRAG"));
  choose(w, "aggregate", QStringLiteral("sum"));
  w.findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("Firmen je Konto"));
  const QString text = printed(w.definition(), d.dir.path());
  // The last line sums each account column: 27,00 + 18,00 + 22,50 = 67,50.
  for (const char* want :
       {"Firmen je Konto", "EMPF 4711 4712 4713 Summe", "Firma 03 4,50 4,50", "Summe 27,00 18,00 22,50 67,50"})
    EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
}

// The table page decides which fields the later pages offer.
TEST(ReportWizards, FieldsFollowTheChosenTable) {
  Data d;
  StandardReportWizard w(nullptr, d.sources);
  pickTable(w, 0);
  w.next();
  EXPECT_EQ(w.findChild<QListWidget*>(QStringLiteral("fields"))->count(), 2);  // KONTO, BEZ
  w.back();
  // Going back and choosing BUCH.DBF refills the field page with that table's four fields.
  w.findChild<QListWidget*>(QStringLiteral("tables"))->setCurrentRow(1);
  w.next();
  EXPECT_EQ(w.findChild<QListWidget*>(QStringLiteral("fields"))->count(), 4);
  EXPECT_EQ(w.answers().table.file, QStringLiteral("BUCH.DBF"));
}

// The wizard's entry point ends, when the wizard is finished, in a designer window on the new
// definition; a cancelled wizard opens nothing. The modal wizard is answered by a queued call.
TEST(ReportWizards, EntryPointEndsInTheDesigner) {
  Data d;
  QTemporaryDir reports;
  for (bool finish : {false, true}) {
    QJsonObject made;
    // The zero-time single shot fires inside the modal wizard's own event loop, once the wizard is
    // showing. ASSERT_NE there leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<CrossTabReportWizard*>(QApplication::activeModalWidget());
      ASSERT_NE(w, nullptr);
      // The first pass cancels, so the entry point returns no designer.
      if (!finish) return w->reject();
      w->findChild<QListWidget*>(QStringLiteral("tables"))->setCurrentRow(1);
      w->next();
      choose(*w, "row", QStringLiteral("EMPF"));
      choose(*w, "column", QStringLiteral("KONTO"));
      made = w->definition();
      w->accept();
    });
    // crossTabReportWizard runs the wizard modally and returns only after the queued call has
    // ended it.
    QPointer<ReportDesigner> designer = crossTabReportWizard(nullptr, d.sources, reports.path());
    if (!finish) {
      EXPECT_TRUE(designer.isNull());
      continue;
    }
    ASSERT_FALSE(designer.isNull());
    EXPECT_TRUE(designer->isVisible());
    // The designer holds exactly the wizard's definition, with no file yet and with BUCH.DBF's
    // four fields listed.
    EXPECT_EQ(designer->document()->root(), made);
    EXPECT_TRUE(designer->document()->filePath().isEmpty());
    EXPECT_EQ(designer->fieldList()->count(), 4);
    // The wizard's work is not thrown away unasked: closing asks; "Abbrechen" keeps the window,
    // "Ja" saves under the name chosen, with umlauts as the user typed it.
    ScriptedUiService ui;
    UiServiceGuard guard(&ui);
    EXPECT_TRUE(designer->document()->isModified());
    ui.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(designer->close());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().front().buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(designer->isVisible());
    const QString file = QDir(reports.path()).filePath(QStringLiteral("Übersicht.RPT"));
    // Yes leads to a file dialog, which is answered with Übersicht.RPT; close() then succeeds, and
    // the saved crosstab part equals the wizard's.
    ui.answer(MsgAnswer::Yes);
    ui.answerFiles({file});
    EXPECT_TRUE(designer->close());
    const QJsonObject saved = QJsonDocument::fromJson(vz::test::readFile(file)).object();
    EXPECT_EQ(saved.value(QStringLiteral("crosstab")), made.value(QStringLiteral("crosstab")));
  }
  // Runs the deferred deletes so the closed designer is destroyed before the test ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A table that is missing stops the wizard on its first page with a message.
TEST(ReportWizards, MissingTableStopsOnTheFirstPage) {
  Data d;
  // A third source, at row 2, whose file does not exist.
  d.sources.push_back({QDir(d.dir.path()).filePath(QStringLiteral("FEHLT.DBF")), QStringLiteral("Fehlt")});
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  LabelReportWizard w(nullptr, d.sources);
  pickTable(w, 2);
  w.next();
  // next() does not leave the start page, and exactly one message names the file.
  EXPECT_EQ(w.currentId(), w.startId());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("FEHLT.DBF")));
}

// Totals of a million and more keep the thousands grouping whatever the field's width.
TEST(ReportWizards, LargeTotalsAreGroupedInThrees) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("GROSS.DBF"));
  // BETRAG has width 9 with 2 decimals, too narrow for the total once grouping marks are added.
  ASSERT_TRUE(db::DbServer::create(
      path, {db::FieldDef(QStringLiteral("KONTO"), 'C', 4), db::FieldDef(QStringLiteral("BETRAG"), 'N', 9, 2)}));
  {
    // Opened exclusively to append the rows, then closed so the report can read the table.
    db::DbServer t(path, db::OpenOptions(db::ShareMode::Exclusive));
    // 3 × 999999.99 + 98172.73 = 3098172.70, expected in print as 3.098.172,70.
    for (double amount : {999999.99, 999999.99, 999999.99, 98172.73}) {
      ASSERT_TRUE(t.append());
      ASSERT_TRUE(t.fieldPut(u"KONTO", QStringLiteral("4711")));
      ASSERT_TRUE(t.fieldPut(u"BETRAG", amount));
    }
    ASSERT_TRUE(t.close());
  }
  StandardAnswers a;
  // readTableInfo supplies the table's fields, and standardDefinition builds the list from these
  // answers without a wizard.
  a.table = readTableInfo(path);
  ASSERT_TRUE(a.table.ok) << a.table.error.toStdString();
  a.fields = {QStringLiteral("KONTO"), QStringLiteral("BETRAG")};
  a.totals = {QStringLiteral("BETRAG")};
  const QString text = printed(standardDefinition(a), dir.path());
  EXPECT_TRUE(text.simplified().contains(QLatin1String("Gesamtsumme 3.098.172,70"))) << text.toStdString();
}

// Where the table's definition gives captions, the wizards and the designer show them; what is
// stored stays the field name.
TEST(ReportWizards, CaptionsOfTheDefinitionInPlaceOfFieldNames) {
  Data d;
  // Captions for BUCH.DBF, the second source.
  d.sources[1].captions = {{QStringLiteral("EMPF"), QStringLiteral("Empfänger")},
                           {QStringLiteral("BETRAG"), QStringLiteral("Betrag in Euro")}};
  StandardReportWizard w(nullptr, d.sources);
  pickTable(w, 1);
  w.next();
  auto* fields = w.findChild<QListWidget*>(QStringLiteral("fields"));
  QStringList shown;
  for (int i = 0; i < fields->count(); ++i) shown << fields->item(i)->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("Empfänger"))) << shown.join(u',').toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("KONTO")));
  EXPECT_FALSE(shown.contains(QStringLiteral("EMPF")));
  // check matches field names, so EMPF is checked even though its item shows Empfänger.
  check(fields, {"KONTO", "EMPF", "BETRAG"});
  w.next();
  auto* group = w.findChild<QComboBox*>(QStringLiteral("group"));
  EXPECT_GE(group->findText(QStringLiteral("Empfänger")), 0);
  EXPECT_EQ(group->findText(QStringLiteral("EMPF")), -1);
  w.next();
  check(w.findChild<QListWidget*>(QStringLiteral("totals")), {"BETRAG"});
  EXPECT_EQ(w.answers().fields, (QStringList{"KONTO", "EMPF", "BETRAG"}));
  EXPECT_EQ(w.answers().totals, QStringList{"BETRAG"});
  const QString text = printed(w.definition(), d.dir.path());
  // The PDF text may carry ä in decomposed form, so it is normalized to composed form before the
  // header is matched.
  EXPECT_TRUE(text.normalized(QString::NormalizationForm_C).contains(QStringLiteral("KONTO Empfänger Betrag in Euro")))
      << text.toStdString();

  QTemporaryDir reports;
  ReportDesigner designer({nullptr, d.sources, reports.path() + QLatin1Char('/'), d.dir.path() + QLatin1Char('/')});
  designer.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  QStringList listed;
  for (int i = 0; i < designer.fieldList()->count(); ++i) listed << designer.fieldList()->item(i)->text();
  // The designer's field list shows the caption, two spaces, then name, type and width in
  // parentheses.
  EXPECT_TRUE(listed.contains(QStringLiteral("Empfänger  (EMPF C 20)"))) << listed.join(u',').toStdString();
}
