// Screenshots of the report designer with a report open and of every page of the three wizards:
// vuzire-designershot OUTDIR DATADIR REPORT. Run it under Xvfb (tools/designershots.sh).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <cstdio>

#include "platform/report/designer/designcanvas.h"
#include "platform/report/designer/reportdesigner.h"
#include "platform/report/designer/reportwizards.h"

using namespace vz::report;

namespace {

// Grabs the widget itself rather than the screen, so the shot does not depend on where the window
// sits. Prints "wrote" or "FAILED" and returns the result so main can fold it into its exit code.
bool save(QWidget* w, const QString& out, const QString& name) {
  QApplication::processEvents();
  const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
  const bool ok = w->grab().save(file);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
  return ok;
}

// Looks the list up by object name and checks at most `count` items, fewer if the list is shorter;
// a missing list is skipped without a message.
void checkAll(QWizard& w, const char* list, int count) {
  if (auto* l = w.findChild<QListWidget*>(QLatin1String(list)))
    for (int i = 0; i < l->count() && i < count; ++i) l->item(i)->setCheckState(Qt::Checked);
}

// Clamps the index to the last entry, e.g. 4 on a three-item box picks 2; on an empty box the
// index becomes -1 and nothing is selected.
void pick(QWizard& w, const char* box, int index) {
  if (auto* c = w.findChild<QComboBox*>(QLatin1String(box))) c->setCurrentIndex(std::min(index, c->count() - 1));
}

// Walks a wizard's pages; `fill` answers the page just shown.
// The designer on what a wizard made (label and cross-tab editors).
bool shootDesigner(const DesignerSetup& setup, const QJsonObject& definition, const QString& out, const QString& name) {
  // A fresh designer on the wizard's definition at the same 1200×800 as the report shots; it is
  // destroyed when this returns.
  ReportDesigner designer(setup);
  designer.startNew(definition);
  designer.resize(1200, 800);
  designer.show();
  return save(&designer, out, name);
}

// Shows and restarts the wizard so it begins on its first page, and selects row journalRow of its
// "tables" list, which must exist. Pages are counted from 1, so the shots are named e.g.
// "wizard-standard-1", "wizard-standard-2".
template <class Fill>
bool shootWizard(QWizard& w, const QString& out, const QString& name, int journalRow, Fill fill) {
  bool ok = true;
  w.show();
  w.restart();
  w.findChild<QListWidget*>(QStringLiteral("tables"))->setCurrentRow(journalRow);
  for (int page = 1;; ++page) {
    // fill runs before the grab, so each shot shows the page with its answers entered.
    fill(page);
    ok &= save(&w, out, QStringLiteral("%1-%2").arg(name).arg(page));
    // A negative next id means the last page has been shot.
    if (w.nextId() < 0) break;
    w.next();
  }
  // Hidden afterwards; main still reads w.definition() from the hidden wizard.
  w.hide();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: vuzire-designershot OUTDIR DATADIR REPORT\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString data = QString::fromLocal8Bit(argv[2]);
  const QString report = QString::fromLocal8Bit(argv[3]);
  QDir().mkpath(out);
  // Each pair is a file name in DATADIR and the caption it is offered under; the order here is the
  // order of `sources`.
  const char* const tables[][2] = {{"ETAT1.DBF", "Buchungen (Summen)"},
                                   {"ETAT2.DBF", "Buchungsjournal"},
                                   {"ETAT3.DBF", "Lieferanten-Daten"},
                                   {"INVENTAR.DBF", "Inventar-Daten"}};
  DataSources sources;
  for (const auto& [file, text] : tables)
    sources.push_back({QDir(data).filePath(QLatin1String(file)), QString::fromUtf8(text)});
  bool ok = true;

  // Both folders end in a slash: the report's own folder and the data folder.
  DesignerSetup setup{nullptr, sources, QFileInfo(report).absolutePath() + QLatin1Char('/'), data + QLatin1Char('/')};
  // Created on the heap and deleted before the wizards run, so only one designer window exists at
  // a time.
  auto* designer = new ReportDesigner(setup);
  // Exits with 1 and writes no shots when the report cannot be opened.
  if (!designer->openFile(report)) return 1;
  designer->resize(1200, 800);
  designer->show();
  ok &= save(designer, out, QStringLiteral("designer-report"));
  // The same designer is grabbed three times: as opened, with entry 2 of the detail band selected,
  // and with the page footer selected with an empty list.
  designer->canvas()->select(QStringLiteral("detail"), {2});
  ok &= save(designer, out, QStringLiteral("designer-element"));
  designer->canvas()->select(QStringLiteral("pageFooter"), {});
  ok &= save(designer, out, QStringLiteral("designer-band"));
  delete designer;

  {
    StandardReportWizard w(nullptr, sources);
    // Answers page 2 (five fields checked), page 3 (order and group picks) and page 4 (one total
    // and a title); other pages are shot as the wizard shows them.
    ok &= shootWizard(w, out, QStringLiteral("wizard-standard"), 1, [&](int page) {
      if (page == 2) checkAll(w, "fields", 5);
      if (page == 3) {
        pick(w, "order", 1);
        pick(w, "group", 2);
      }
      if (page == 4) {
        checkAll(w, "totals", 1);
        w.findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("Buchungen nach Konto"));
      }
    });
    ok &= shootDesigner(setup, w.definition(), out, QStringLiteral("designer-wizardlist"));
  }
  {
    LabelReportWizard w(nullptr, sources);
    ok &= shootWizard(w, out, QStringLiteral("wizard-label"), 1, [&](int page) {
      if (page == 3) {
        pick(w, "line1a", 2);
        pick(w, "line2a", 1);
        pick(w, "line2b", 4);
      }
    });
    ok &= shootDesigner(setup, w.definition(), out, QStringLiteral("designer-label"));
  }
  {
    CrossTabReportWizard w(nullptr, sources);
    ok &= shootWizard(w, out, QStringLiteral("wizard-crosstab"), 1, [&](int page) {
      if (page == 2) {
        pick(w, "row", 1);
        pick(w, "column", 0);
        w.findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("Empfänger je Konto"));
      }
    });
    ok &= shootDesigner(setup, w.definition(), out, QStringLiteral("designer-crosstab"));
  }
  // Exits with 1 if any shot, of any wizard or designer, failed to save.
  return ok ? 0 : 1;
}
