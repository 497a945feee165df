/*
 * Tests the report designer: the ReportDesigner window with its field list, palette and canvas,
 * the DesignDocument model and its undo stack, the RpDesignReport entry points, and the help
 * pages. Most tests build a Fixture with a BUCH.DBF booking table and an empty report directory.
 * They then install a ScriptedUiService whose queued answers reply to file dialogs and message
 * boxes. They check the document's JSON elements and, where printing matters, the text the report
 * engine produces from a saved definition. Saving is checked against the report directory and
 * against the names checkedReportFileName accepts.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QDropEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"
#include "platform/report/designer/designcanvas.h"
#include "platform/report/designer/designdocument.h"
#include "platform/report/designer/reportdesigner.h"
#include "platform/report/designer/rpdesigner.h"
#include "platform/report/printservice.h"
#include "platform/report/rpreport.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::report;
using namespace vz::report::test;

namespace {

// Owns the data and report directories for the test's lifetime; BUCH.DBF with 12 bookings is the
// only data source, shown as Buchungen.
struct Fixture {
  QTemporaryDir data, reports;
  DataSources sources;
  Fixture() {
    writeBookings(data.path(), 12);
    sources = {{QDir(data.path()).filePath(QStringLiteral("BUCH.DBF")), QStringLiteral("Buchungen")}};
  }
  DesignerSetup setup() const {
    // Both directories are passed with a trailing slash, and the save tests compare the dialog's
    // start directory with reportDirectory exactly as given here.
    return {nullptr, sources, reports.path() + QLatin1Char('/'), data.path() + QLatin1Char('/')};
  }
  // Absolute path of a file in the report directory, whether or not it exists yet.
  QString report(const QString& name) const { return QDir(reports.path()).filePath(name); }
};

// Prints the report file through the engine into a PDF in a temporary directory and returns all
// pages' text joined by newlines. An invalid report records a test failure and yields an empty
// string.
QString printedText(const QString& reportFile, const QString& dataDir) {
  QTemporaryDir out;
  RpReport report(nullptr, reportFile, dataDir);
  EXPECT_TRUE(report.isValid()) << qPrintable(report.errorText());
  if (!report.isValid()) return {};
  const QString pdf = out.filePath(QStringLiteral("out.pdf"));
  EXPECT_TRUE(report.printToFile(pdf)) << qPrintable(report.errorText());
  return pdfPages(pdf).join(QLatin1Char('\n'));
}

// Items read as the field name followed by a space and more, so matching name plus space keeps
// EMPF from matching a longer name that starts with it. Returns null when no item matches.
QListWidgetItem* fieldItem(QListWidget* list, const QString& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(name + QLatin1Char(' '))) return list->item(i);
  return nullptr;
}

}  // namespace

// Add a field from the field list, move it with the mouse onto the grid, undo and redo, save
// into the report directory, open again: the definition and the engine's print agree.
TEST(ReportDesigner, AddMoveUndoSaveReopenRoundTrip) {
  Fixture f;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ReportDesigner designer(f.setup());
  designer.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  designer.show();
  // BUCH.DBF's four fields are listed, one item each.
  ASSERT_EQ(designer.fieldList()->count(), 4);
  QListWidgetItem* empf = fieldItem(designer.fieldList(), QStringLiteral("EMPF"));
  ASSERT_NE(empf, nullptr);
  // Emitting the signal takes the double-click path without mouse events and adds the field to the
  // detail band at x 0.
  emit designer.fieldList()->itemDoubleClicked(empf);
  DesignDocument* doc = designer.document();
  ASSERT_EQ(doc->elements(QStringLiteral("detail")).size(), 1);
  EXPECT_EQ(doc->element(QStringLiteral("detail"), 0).value(QStringLiteral("expression")).toString(),
            QStringLiteral("EMPF"));

  // Drag by 10.1 mm to the right and 0.4 mm down: snapped to 10 and 0 on the 1 mm grid.
  DesignCanvas* canvas = designer.canvas();
  const QRectF r = canvas->elementRect(QStringLiteral("detail"), 0);
  const QPoint from = r.center().toPoint();
  const QPoint to = from + QPoint(qRound(10.1 * canvas->scale()), qRound(0.4 * canvas->scale()));
  // Press, move and release arrive as separate events, so the canvas sees a real drag and records
  // the move as a single undo step.
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  QTest::mouseMove(canvas, to);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  auto x = [&] { return doc->element(QStringLiteral("detail"), 0).value(QStringLiteral("x")).toDouble(); };
  auto y = [&] { return doc->element(QStringLiteral("detail"), 0).value(QStringLiteral("y")).toDouble(); };
  EXPECT_DOUBLE_EQ(x(), 10);
  EXPECT_DOUBLE_EQ(y(), 0);
  // The first undo takes back the move and the second the addition; the two redos restore both in
  // order.
  doc->undoStack()->undo();
  EXPECT_DOUBLE_EQ(x(), 0);
  doc->undoStack()->undo();
  EXPECT_TRUE(doc->elements(QStringLiteral("detail")).isEmpty());
  doc->undoStack()->redo();
  doc->undoStack()->redo();
  EXPECT_DOUBLE_EQ(x(), 10);

  // The queued file answer is what the save dialog returns, and the lower-case extension is stored
  // as .RPT.
  ui.answerFiles({f.report(QStringLiteral("meine_liste.rpt"))});
  ASSERT_TRUE(designer.save());
  const QString saved = f.report(QStringLiteral("meine_liste.RPT"));
  EXPECT_TRUE(QFile::exists(saved));
  EXPECT_FALSE(doc->isModified());
  EXPECT_FALSE(QFile::exists(saved + QStringLiteral(".tmp")));

  ReportDesigner again(f.setup());
  ASSERT_TRUE(again.openFile(saved));
  // Reopening must give back the same JSON root and an unmodified document, and the engine then
  // prints a recipient from the data using the saved file.
  EXPECT_EQ(again.document()->root(), doc->root());
  EXPECT_FALSE(again.document()->isModified());
  EXPECT_TRUE(printedText(saved, f.data.path()).contains(QStringLiteral("Firma 01")));
  // No message box was raised at any step of the round trip.
  EXPECT_TRUE(ui.messages().empty());
}

// Save as: only a plain name, only into the report directory, and an existing report only on
// confirmation; a refused save writes nothing.
TEST(ReportDesigner, SaveAsChecksNameAndPlace) {
  Fixture f;
  QTemporaryDir elsewhere;
  // ALT.RPT is an existing report whose bytes must survive every refused save.
  QFile::copy(QStringLiteral(VZ_SOURCE_DIR "/bench/journal.rpt"), f.report(QStringLiteral("ALT.RPT")));
  const QByteArray old = vz::test::readFile(f.report(QStringLiteral("ALT.RPT")));
  struct Case {
    QString chosen;
    QList<MsgAnswer> answers;
    bool saved;
    QString file;
  };
  // Refused cases: a space in the name, letters outside the tables' code page, an empty base name,
  // another directory, and overwriting ALT.RPT answered No. Accepted cases: a name without
  // extension gains .RPT, umlauts pass, and alt.rpt answered Yes replaces ALT.RPT, matched
  // regardless of case. That overwrite comes last, so every refused case before it still finds the
  // old bytes.
  const QList<Case> cases = {
      {f.report(QStringLiteral("mit leer.rpt")), {}, false, {}},
      {f.report(QStringLiteral("Ελλάδα.rpt")), {}, false, {}},  // letters the tables' code page lacks
      {f.report(QStringLiteral(".rpt")), {}, false, {}},
      {QDir(elsewhere.path()).filePath(QStringLiteral("GUT.RPT")), {}, false, {}},
      {f.report(QStringLiteral("alt.rpt")), {MsgAnswer::No}, false, {}},
      {f.report(QStringLiteral("Neu-1")), {}, true, QStringLiteral("Neu-1.RPT")},
      {f.report(QStringLiteral("Übersicht_ä.rpt")), {}, true, QStringLiteral("Übersicht_ä.RPT")},
      {f.report(QStringLiteral("alt.rpt")), {MsgAnswer::Yes}, true, QStringLiteral("ALT.RPT")},
  };
  // Each case gets its own UI service and designer, so queued answers and messages never carry
  // over to the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    ScriptedUiService ui;
    UiServiceGuard guard(&ui);
    ReportDesigner designer(f.setup());
    designer.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
    ui.answerFiles({c.chosen});
    for (MsgAnswer a : c.answers) ui.answer(a);
    EXPECT_EQ(designer.saveAs(), c.saved);
    // The save dialog opens in the report directory, whichever name is then chosen.
    EXPECT_EQ(ui.requests().front().file.directory, f.setup().reportDirectory);
    if (c.saved) {
      EXPECT_EQ(designer.document()->filePath(), f.report(c.file));
      EXPECT_NE(vz::test::readFile(f.report(c.file)), old);
    } else {
      // Each refusal explains itself in a message and leaves ALT.RPT as it was.
      EXPECT_FALSE(ui.messages().empty());
      EXPECT_EQ(vz::test::readFile(f.report(QStringLiteral("ALT.RPT"))), old);
    }
  }
  // The refused save into another directory left nothing there.
  EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("GUT.RPT"))));
}

// A file that is no definition opens no designer and says why; a designer is never shown on it.
TEST(ReportDesigner, BrokenFileGivesMessage) {
  Fixture f;
  // Four inputs: text that is no JSON, an unknown version, a valid layout whose field expression
  // EMPF + is incomplete, and an empty file.
  const QList<QByteArray> broken = {
      "kein JSON", "{\"format\": \"report-definition\", \"version\": 7}",
      "{\"format\": \"report-definition\", \"version\": 1, \"table\": {\"file\": \"BUCH.DBF\"},"
      " \"bands\": {\"detail\": {\"height\": 5, \"elements\": [{\"type\": \"field\", "
      "\"expression\": \"EMPF +\"}]}}}",
      QByteArray()};
  for (const QByteArray& text : broken) {
    ScriptedUiService ui;
    UiServiceGuard guard(&ui);
    // The same file is rewritten for each input, so each message must name KAPUTT.RPT.
    vz::test::writeFile(f.report(QStringLiteral("KAPUTT.RPT")), text);
    RpDesignReport report(nullptr, f.sources, f.reports.path());
    // loadRpt returns null for each input and raises exactly one message, so no designer window is
    // made.
    EXPECT_EQ(report.loadRpt(f.report(QStringLiteral("KAPUTT.RPT"))), nullptr) << text.constData();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("KAPUTT.RPT")));
  }
}

// Grouping, band heights and aligning are undo steps, and the bands stand in page order.
TEST(ReportDesigner, GroupsBandsAndAlign) {
  DesignDocument doc;
  doc.reset(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  // Element 0 spans x 12..42 and element 1 spans x 40..50.
  doc.addElement(QStringLiteral("detail"),
                 {{"type", "field"}, {"expression", "EMPF"}, {"x", 12}, {"y", 0}, {"width", 30}});
  doc.addElement(QStringLiteral("detail"),
                 {{"type", "field"}, {"expression", "KONTO"}, {"x", 40}, {"y", 2}, {"width", 10}});
  // Aligning left takes element 1 to x 12. Aligning right then puts its right edge at element 0's,
  // 42, so x = 42 − 10 = 32. Same width copies 30.
  doc.alignElements(QStringLiteral("detail"), {0, 1}, DesignDocument::Align::Left);
  EXPECT_DOUBLE_EQ(doc.element(QStringLiteral("detail"), 1).value(QStringLiteral("x")).toDouble(), 12);
  doc.alignElements(QStringLiteral("detail"), {0, 1}, DesignDocument::Align::Right);
  EXPECT_DOUBLE_EQ(doc.element(QStringLiteral("detail"), 1).value(QStringLiteral("x")).toDouble(), 32);
  doc.alignElements(QStringLiteral("detail"), {0, 1}, DesignDocument::Align::SameWidth);
  EXPECT_DOUBLE_EQ(doc.element(QStringLiteral("detail"), 1).value(QStringLiteral("width")).toDouble(), 30);
  // The first group added is group 0, the outer one: its header comes first and its footer last,
  // around group 1 and the detail band.
  doc.addGroup(QStringLiteral("KONTO"));
  doc.addGroup(QStringLiteral("EMPF"));
  EXPECT_EQ(doc.bandKeys(), (QStringList{"pageHeader", "group:0:header", "group:1:header", "detail", "group:1:footer",
                                         "group:0:footer", "pageFooter"}));
  doc.setBandHeight(QStringLiteral("group:1:footer"), 9);
  // A report footer, once present, stands after the page footer.
  doc.setBandPresent(QStringLiteral("reportFooter"), true);
  EXPECT_EQ(doc.bandKeys().last(), QStringLiteral("reportFooter"));
  EXPECT_DOUBLE_EQ(doc.band(QStringLiteral("group:1:footer")).value(QStringLiteral("height")).toDouble(), 9);
  QString error;
  // check() accepts the result and otherwise puts the reason into error.
  EXPECT_TRUE(doc.check(&error)) << qPrintable(error);
  // Three undos take back the report footer, the footer height and the second group, leaving group
  // 0 alone.
  for (int i = 0; i < 3; ++i) doc.undoStack()->undo();
  EXPECT_EQ(doc.bandKeys(), (QStringList{"pageHeader", "group:0:header", "detail", "group:0:footer", "pageFooter"}));
}

TEST(ReportDesigner, SnapAndNames) {
  struct Snap {
    double v, grid, want;
  };
  // Values round to the nearest grid step: 10.4 and 10.6 go to 10 and 11, and 7.3 on a 2.5 grid
  // goes to 7.5. -3 gives 0, and a grid of 0 leaves the value as it is.
  for (const Snap& s : {Snap{10.4, 1, 10}, Snap{10.6, 1, 11}, Snap{-3, 1, 0}, Snap{7.3, 2.5, 7.5}, Snap{7.33, 0, 7.33}})
    EXPECT_DOUBLE_EQ(snapToGrid(s.v, s.grid), s.want) << s.v << " " << s.grid;
  struct Name {
    const char* in;
    const char* out;
  };
  // A valid name gets the extension .RPT in upper case. A path separator, a parent step, an empty
  // name, a space or another extension such as .txt gives an empty string, as do Greek letters and
  // a superscript two.
  for (const Name& n :
       {Name{"ETAT2_1", "ETAT2_1.RPT"}, Name{"liste.rpt", "liste.RPT"}, Name{"a-b", "a-b.RPT"}, Name{"../x", ""},
        Name{"a/b", ""}, Name{"", ""}, Name{"mit leer", ""}, Name{"x.txt", ""},
        // letters are letters with umlauts too, as far as the tables' code page keeps them
        Name{"Bücherliste", "Bücherliste.RPT"}, Name{"Größe_ÄÖÜ", "Größe_ÄÖÜ.RPT"}, Name{"Ελλάδα", ""}, Name{"x²", ""}})
    EXPECT_EQ(checkedReportFileName(QString::fromUtf8(n.in)), QString::fromUtf8(n.out)) << n.in;
}

// A new report asks for its table and opens the designer on that table's fields.
TEST(ReportDesigner, NewReportOnChosenTable) {
  Fixture f;
  DataSources offered;
  // sourceChooser() returns a reference to the chooser, so the test swaps in one that records the
  // offered sources and always takes the first, and later puts the old one back.
  auto previous = RpDesignReport::sourceChooser();
  RpDesignReport::sourceChooser() = [&](QWidget*, const DataSources& s) {
    offered = s;
    return 0;
  };
  RpDesignReport report(nullptr, f.sources, f.reports.path());
  QPointer<ReportDesigner> list = report.newRpt();
  QPointer<ReportDesigner> label = report.newLabelRpt();
  QPointer<ReportDesigner> cross = report.newCrossTabRpt();
  // Restored before any assertion could return early from the test.
  RpDesignReport::sourceChooser() = previous;
  ASSERT_TRUE(list && label && cross);
  EXPECT_EQ(offered.size(), 1);
  EXPECT_EQ(list->document()->tableFile(), QStringLiteral("BUCH.DBF"));
  EXPECT_EQ(list->fieldList()->count(), 4);
  // A label report has the detail band only.
  EXPECT_EQ(label->document()->bandKeys(), QStringList{QStringLiteral("detail")});
  EXPECT_EQ(cross->document()->kind(), DesignDocument::Kind::CrossTab);
  // Closing each window leads to its deletion once deferred-delete events are run, which the
  // QPointers show by turning null.
  for (ReportDesigner* d : {list.data(), label.data(), cross.data()}) d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(!list && !label && !cross);
}

// The property panel writes what was changed and nothing else, one undo step per change.
TEST(ReportDesigner, PropertyPanelEditsTheSelection) {
  Fixture f;
  ReportDesigner designer(f.setup());
  designer.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  designer.show();
  // addToCurrentBand returns the new element's index in the current band, here detail.
  const int i = designer.addToCurrentBand(designer.fieldElement(QStringLiteral("BETRAG")));
  const QJsonObject before = designer.document()->element(QStringLiteral("detail"), i);
  EXPECT_EQ(before.value(QStringLiteral("picture")).toString(), QStringLiteral("9,999,999.99"));
  EXPECT_EQ(before.value(QStringLiteral("align")).toString(), QStringLiteral("right"));
  // Undo count before editing, so that each panel change can be counted as one step.
  const int steps = designer.document()->undoStack()->count();
  // The spin box writes x as soon as its value changes, while the expression is written only when
  // editing finishes.
  designer.findChild<QDoubleSpinBox*>(QStringLiteral("elementX"))->setValue(42);
  auto* expr = designer.findChild<QLineEdit*>(QStringLiteral("elementExpression"));
  expr->setText(QStringLiteral("BETRAG * 2"));
  emit expr->editingFinished();
  QJsonObject after = designer.document()->element(QStringLiteral("detail"), i);
  EXPECT_EQ(designer.document()->undoStack()->count(), steps + 2);
  EXPECT_DOUBLE_EQ(after.value(QStringLiteral("x")).toDouble(), 42);
  EXPECT_EQ(after.value(QStringLiteral("expression")).toString(), QStringLiteral("BETRAG * 2"));
  // With the two edited keys set back to their old values, the element must equal the original key
  // for key.
  after.insert(QStringLiteral("x"), before.value(QStringLiteral("x")));
  after.insert(QStringLiteral("expression"), before.value(QStringLiteral("expression")));
  EXPECT_EQ(after, before) << QJsonDocument(after).toJson().constData();  // no font, no other key added
}

// The designer's and the wizards' help topics have pages of their own, listed in the index.
TEST(ReportDesigner, HelpPages) {
  // Help files are read from the source tree.
  gui::HelpDisplay::setHelpDirectory(QStringLiteral(VZ_SOURCE_DIR "/help"));
  gui::HelpDisplay help(QStringLiteral("vuzire.chm"));
  const QByteArray index = vz::test::readFile(QStringLiteral(VZ_SOURCE_DIR "/help/index.html"));
  for (const QString& topic :
       {QStringLiteral("Reportdesigner"), QStringLiteral("ReportAssistent"), QStringLiteral("EtikettenreportAssistent"),
        QStringLiteral("KreuztabellenreportAssistent")}) {
    // Each topic resolves to its lower-case name plus .html, and index.html must contain that file
    // name.
    const QString page = help.resolve(topic).fileName();
    EXPECT_EQ(page, topic.toLower() + QStringLiteral(".html"));
    EXPECT_TRUE(index.contains(page.toUtf8())) << qPrintable(page);
  }
}

// In an MDI frame the designer is a child window of the frame; closing it with unsaved changes
// asks first: Abbrechen keeps it, Nein closes it without a file.
TEST(ReportDesigner, MdiChildAndCloseQuestion) {
  Fixture f;
  QMainWindow frame;
  auto* area = new QMdiArea(&frame);
  frame.setCentralWidget(area);
  auto previous = RpDesignReport::sourceChooser();
  // The chooser picks the first table without asking.
  RpDesignReport::sourceChooser() = [](QWidget*, const DataSources&) { return 0; };
  // With the main window as parent, newRpt puts the designer into the frame's MDI area as its only
  // subwindow.
  QPointer<ReportDesigner> designer = RpDesignReport(&frame, f.sources, f.reports.path()).newRpt();
  RpDesignReport::sourceChooser() = previous;
  ASSERT_TRUE(designer);
  ASSERT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(area->subWindowList().first()->widget(), designer.data());
  // Adding a palette element marks the document modified, so closing it asks first.
  designer->addToCurrentBand(designer->paletteElement(0));
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  // The answer is queued before the close; Cancel keeps the designer alive even after deferred
  // deletes have run.
  ui.answer(MsgAnswer::Cancel);
  area->subWindowList().first()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(designer);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages().front().buttons, MsgButtons::YesNoCancel);
  // A report without a file yet is named in words, in the question and in the title.
  EXPECT_EQ(ui.messages().front().text, "Die Änderungen an dem neuen Ausdruck speichern?");
  EXPECT_TRUE(designer->windowTitle().contains("Neuer Ausdruck")) << designer->windowTitle().toStdString();
  // No closes the subwindow and deletes the designer, and no file is written to the report
  // directory.
  ui.answer(MsgAnswer::No);
  area->subWindowList().first()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(designer);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_TRUE(QDir(f.reports.path()).entryList(QDir::Files).isEmpty());
}

// The preview runs the definition as it stands, saved or not, on the real data; a definition
// with an unknown field says why instead.
TEST(ReportDesigner, PreviewOnRealData) {
  Fixture f;
  QTemporaryDir jobs;
  // Print jobs go to a directory of their own, apart from the fixture's.
  ScriptedPrintService printer(jobs.path());
  PrintServiceGuard printGuard(&printer);
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ReportDesigner designer(f.setup());
  designer.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  designer.addToCurrentBand(designer.fieldElement(QStringLiteral("EMPF")));
  // The unsaved definition is previewed as one print job, and its text includes a recipient from
  // the data.
  ASSERT_TRUE(designer.preview());
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_TRUE(pdfPages(printer.jobs().front().pdfPath).join(QString()).contains(QStringLiteral("Firma 07")));
  EXPECT_TRUE(ui.messages().empty());
  // An unknown field makes preview fail before any job is made: the job count stays at one, one
  // message names the field, and the document still has no file.
  designer.addToCurrentBand(designer.fieldElement(QStringLiteral("GIBTSNICHT")));
  EXPECT_FALSE(designer.preview());
  EXPECT_EQ(printer.jobs().size(), 1u);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("GIBTSNICHT")));
  EXPECT_TRUE(designer.document()->filePath().isEmpty());
}

// A palette entry dropped onto a band lands there at the drop point, on the grid; a sum takes
// the table's first number field.
TEST(ReportDesigner, DropFromPalette) {
  Fixture f;
  ReportDesigner designer(f.setup());
  designer.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  designer.show();
  DesignCanvas* canvas = designer.canvas();
  // Row of the palette entry captioned Summe, or -1 if the palette has none.
  int sumRow = -1;
  for (int i = 0; i < designer.palette()->count(); ++i)
    if (designer.palette()->item(i)->text() == QLatin1String("Summe")) sumRow = i;
  ASSERT_GE(sumRow, 0);
  auto* mime = new QMimeData;
  // The drop carries the palette element as JSON under the canvas's MIME type.
  mime->setData(QLatin1String(DesignCanvas::kMimeType), QJsonDocument(designer.paletteElement(sumRow)).toJson());
  const QRectF band = canvas->bandRect(QStringLiteral("pageFooter"));
  // 50.3 mm and 2.2 mm into the page footer band, which the 1 mm grid snaps to 50 and 2.
  const QPointF at = band.topLeft() + QPointF(50.3 * canvas->scale(), 2.2 * canvas->scale());
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(canvas)->event(&drop);  // straight to the widget: no drag runs here
  // QDropEvent does not take ownership of its MIME data, so the data is deleted here after the
  // event.
  delete mime;
  ASSERT_EQ(designer.document()->elements(QStringLiteral("pageFooter")).size(), 1);
  const QJsonObject e = designer.document()->element(QStringLiteral("pageFooter"), 0);
  EXPECT_EQ(e.value(QStringLiteral("type")).toString(), QStringLiteral("sum"));
  EXPECT_EQ(e.value(QStringLiteral("expression")).toString(), QStringLiteral("BETRAG"));
  EXPECT_DOUBLE_EQ(e.value(QStringLiteral("x")).toDouble(), 50);
  EXPECT_DOUBLE_EQ(e.value(QStringLiteral("y")).toDouble(), 2);
  // The drop also makes the footer the current band and selects the new element, index 0.
  EXPECT_EQ(canvas->currentBand(), QStringLiteral("pageFooter"));
  EXPECT_EQ(canvas->selection(), QList<int>{0});
}

// Saving a report opened from another directory asks for a name in the report directory and
// leaves the original alone; a missing table is named in the field list.
TEST(ReportDesigner, SaveOfAForeignFileGoesToTheReportDirectory) {
  Fixture f;
  QTemporaryDir elsewhere;
  const QString foreign = QDir(elsewhere.path()).filePath(QStringLiteral("FREMD.RPT"));
  DesignDocument doc;
  doc.reset(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  QString error;
  // The report is written outside the report directory and then opened from there.
  ASSERT_TRUE(doc.save(foreign, &error)) << qPrintable(error);
  const QByteArray original = vz::test::readFile(foreign);
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ReportDesigner designer(f.setup());
  ASSERT_TRUE(designer.openFile(foreign));
  designer.addToCurrentBand(designer.fieldElement(QStringLiteral("KONTO")));
  ui.answerFiles({f.report(QStringLiteral("EIGEN"))});
  // save() on such a file asks for a new name exactly once, and the answer EIGEN gains the
  // extension .RPT.
  ASSERT_TRUE(designer.save());
  ASSERT_EQ(ui.requests().size(), 1u);
  EXPECT_EQ(ui.requests().front().kind, UiRequest::Kind::File);
  EXPECT_EQ(vz::test::readFile(foreign), original);
  EXPECT_TRUE(QFile::exists(f.report(QStringLiteral("EIGEN.RPT"))));

  ReportDesigner missing(f.setup());
  // A table that cannot be found yields a single disabled field list entry that names its file.
  missing.startNew(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("FEHLT.DBF")));
  ASSERT_EQ(missing.fieldList()->count(), 1);
  EXPECT_TRUE(missing.fieldList()->item(0)->text().contains(QStringLiteral("FEHLT.DBF")));
  EXPECT_EQ(missing.fieldList()->item(0)->flags(), Qt::NoItemFlags);
}

// The designer's file steps name their failure in German words, not in Qt's English.
TEST(ReportDesigner, FileErrorsAreToldInGermanWords) {
  QTemporaryDir dir;
  DesignDocument doc;
  doc.reset(DesignDocument::newDefinition(DesignDocument::Kind::List, QStringLiteral("BUCH.DBF")));
  QString error;
  // The directory fehlt does not exist, so the file cannot be created.
  const QString nowhere = dir.filePath(QStringLiteral("fehlt/EIGEN.RPT"));
  EXPECT_FALSE(doc.save(nowhere, &error));
  EXPECT_EQ(
      error,
      QStringLiteral("Die Datei %1 kann nicht geschrieben werden: Datei oder Verzeichnis nicht gefunden").arg(nowhere));

  // Loading a directory in place of a file fails when it is opened.
  EXPECT_FALSE(doc.load(dir.path(), &error));
  EXPECT_EQ(
      error,
      QStringLiteral("Die Datei %1 kann nicht gelesen werden: Die Datei lässt sich nicht öffnen").arg(dir.path()));
  const QString broken = dir.filePath(QStringLiteral("KAPUTT.RPT"));
  // Truncated JSON: the message gives the parse position and the parser's reason, which for this
  // input may be either of the two endings accepted below.
  vz::test::writeFile(broken, "{\"format\": ");
  EXPECT_FALSE(doc.load(broken, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Keine gültige Report-Definition (JSON an Stelle ")))
      << qPrintable(error);
  EXPECT_TRUE(error.endsWith(QStringLiteral(": ungültiger Wert)")) ||
              error.endsWith(QStringLiteral(": ein Objekt ist nicht abgeschlossen)")))
      << qPrintable(error);
}
