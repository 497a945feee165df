/*
 * Builds the designer's data sources from four tables of the data directory, each carrying
 * captions for its fields and index orders, and keeps the last built list in a function-local
 * static that rddDbs() returns. Every command below calls initRddDbs() before it opens the
 * designer or a wizard, so the stored list always matches the command run last. The run and export
 * language names are plain file-scope strings changed only through setRpLangDll. openReport loads
 * a chosen report into the designer and then only reports, without blocking, whether the report
 * engine accepts it against the tables.
 */
#include "printouts/designercommands.h"

#include <QDir>
#include <QFileInfo>

#include "core/globalstore.h"
#include "data/displaynames.h"
#include "data/tables.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/shellwindow.h"
#include "platform/base/uiservice.h"
#include "platform/report/designer/rpdesigner.h"
#include "platform/report/rpreport.h"
#include "printouts/reportfunctions.h"

namespace vz {

namespace {

// A function-local static, created on first use, so rddDbs() called before any initRddDbs()
// returns an empty list.
report::DataSources& sourcesStore() {
  static report::DataSources sources;
  return sources;
}

// Both empty until setRpLangDll receives a non-empty name; in this file exportLang is only ever
// cleared.
QString runLang, exportLang;

QString reportDirectory() { return globalText("CREPPFAD"); }

}  // namespace

// The order of the rows fixes the order of the sources in the list; each source's path is the data
// directory text followed directly by the file name.
report::DataSources initRddDbs() {
  static const char* const tables[][2] = {{"ETAT1.DBF", "Buchungen (Summen)"},
                                          {"ETAT2.DBF", "Buchungsjournal"},
                                          {"ETAT3.DBF", "Lieferanten-Daten"},
                                          {"INVENTAR.DBF", "Inventar-Daten"}};
  const QString dataDir = dataDirectory();
  report::DataSources sources;
  for (const auto& [file, description] : tables) {
    report::DataSource source{dataDir + QLatin1String(file), QString::fromUtf8(description), QStringLiteral("DBFCDX"),
                              false};
    // The words the program's windows use, for the wizards and the designer; the definition's
    // caption for a field no window shows.
    if (const TableClassInfo* info = tableClassOfFile(QLatin1String(file))) {
      for (const FieldDescEntry& f : info->fieldDesc()) {
        QString caption = fieldCaption(QString::fromLatin1(file), f.name);
        // The caption from the program's windows comes first; the field definition's label is only
        // the fallback, and a field with neither gets no entry at all.
        if (caption.isEmpty() && f.spec) caption = f.spec->hyperLabel().caption;
        // Keys are upper-cased field names, so the mixed-case names of the definitions still find
        // their caption.
        if (!caption.isEmpty()) source.captions.insert(f.name.toUpper(), caption);
      }
      // indexList is tested before it is called; orders whose tag has no caption are left out
      // instead of being stored empty.
      if (info->indexList)
        for (const IndexBag& bag : info->indexList())
          for (const OrderDesc& order : bag.orders)
            if (const QString caption = orderCaption(QString::fromLatin1(file), order.tag); !caption.isEmpty())
              source.orderCaptions.insert(order.tag.toUpper(), caption);
    }
    sources.push_back(source);
  }
  // The copy is stored before it is returned, so rddDbs() and the caller see the same list.
  sourcesStore() = sources;
  return sources;
}

const report::DataSources& rddDbs() { return sourcesStore(); }

void setRpLangDll(const QString& library) {
  if (library.isEmpty()) return;
  runLang = library;
  exportLang.clear();
}

QString rpRunLangDll() { return runLang; }
QString rpExportLangDll() { return exportLang; }

// Each command hands the designer a freshly built source list and the current report directory.
void newReport(QWidget* shell) { report::RpDesignReport(shell, initRddDbs(), reportDirectory()).newRpt(); }

void newLabelReport(QWidget* shell) { report::RpDesignReport(shell, initRddDbs(), reportDirectory()).newLabelRpt(); }

void newCrossTabReport(QWidget* shell) {
  report::RpDesignReport(shell, initRddDbs(), reportDirectory()).newCrossTabRpt();
}

void standardReportWizard(QWidget* shell) { report::standardReportWizard(shell, initRddDbs(), reportDirectory()); }

void labelReportWizard(QWidget* shell) { report::labelReportWizard(shell, initRddDbs(), reportDirectory()); }

void crossTabReportWizard(QWidget* shell) { report::crossTabReportWizard(shell, initRddDbs(), reportDirectory()); }

void openReport(QWidget* shell) {
  const QString reportDir = reportDirectory();
  const QString dataDir = dataDirectory();
  // Built before the file dialog, so the stored list is refreshed even when the user cancels.
  const report::DataSources sources = initRddDbs();
  FileRequest request;
  request.kind = FileDialogKind::Open;
  request.caption = QStringLiteral("Report öffnen");
  request.directory = reportDir;
  request.filters = {QStringLiteral("Reports (*.RPT *.rpt)")};
  const QStringList chosen = UiService::instance().chooseFiles(request);
  if (chosen.isEmpty()) return;
  // Unlike the new-report commands, loading also passes the data directory; a null designer means
  // loading failed and nothing more is done.
  report::ReportDesigner* designer = report::RpDesignReport(shell, sources, reportDir, dataDir).loadRpt(chosen.first());
  if (!designer) return;
  // The designer opens what the engine reads; whether it fits the tables is told, not enforced,
  // so that a report on a changed table can be mended here.
  report::RpReport check(shell, chosen.first(), dataDir);
  if (!check.isValid()) {
    MessageRequest box;
    box.icon = MsgIcon::Information;
    box.caption = QStringLiteral("Report-Designer");
    box.text = QStringLiteral("Hinweis: %1").arg(check.failureMessage());
    UiService::instance().message(box);
  }
  // Closed on both paths, whether or not the hint was shown.
  check.close();
}

// Expression functions and the language are set up before the commands are added; each lambda
// hands the shell window to the command as the owner widget.
void registerDesignerCommands(gui::CommandRegistry& r) {
  registerReportFunctions();
  setRpLangDll(QStringLiteral("RP2GER32.dll"));
  r.add(QStringLiteral("NEWREPORT"), [](gui::ShellWindow& shell) { newReport(&shell); });
  r.add(QStringLiteral("NEWLABELREPORT"), [](gui::ShellWindow& shell) { newLabelReport(&shell); });
  r.add(QStringLiteral("NEWCROSSTABREPORT"), [](gui::ShellWindow& shell) { newCrossTabReport(&shell); });
  r.add(QStringLiteral("STANDARDREPORTWIZARD"), [](gui::ShellWindow& shell) { standardReportWizard(&shell); });
  r.add(QStringLiteral("LABELREPORTWIZARD"), [](gui::ShellWindow& shell) { labelReportWizard(&shell); });
  r.add(QStringLiteral("CROSSTABREPORTWIZARD"), [](gui::ShellWindow& shell) { crossTabReportWizard(&shell); });
  r.add(QStringLiteral("OPENREPORT"), [](gui::ShellWindow& shell) { openReport(&shell); });
}

}  // namespace vz
