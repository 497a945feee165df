#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/predicate.h"
#include "platform/report/printservice.h"
#include "platform/report/reportdefinition.h"

class QWidget;

namespace vz::report {

class ReportRenderer;

// A table of the report read from another file than the definition names.
struct TableMapEntry {
  QString alias;
  QString path;
};

// Where a report prints: set to the system's default printer before the preview opens.
class ReportPrinterDevice {
 public:
  void setPrinterToDefault() { m_default = true; }
  bool isDefault() const { return m_default; }

 private:
  bool m_default = false;
};

// The report object: a definition file bound to the data directory, its variables, an order
// and a filter, printed through the print service.
//
//   RpReport report(window, reportDir + "ETAT2_1.RPT", dataDir);
//   if (report.isValid()) {
//     report.setVariableValue("Header2", heading);
//     report.setIndex(indexFile, tag);
//     report.setFilterExpression(listFilter);          // a db::Predicate, never text from data
//     report.printerDevice().setPrinterToDefault();
//     report.printPreview("Etat-Buchungen drucken", "ETAT.PRN", "Etat-Buchungen ", "Es wird gedruckt...");
//   } else {
//     report.showError();                               // "Der Report … kann nicht gedruckt werden: …"
//   }
//   report.close();
//
// The definition is checked when the object is made: file, format, tables, orders and every
// expression against the tables' fields and the declared variables. The tables stay open
// (shared, read only) until the preview closes or close() is called.
class RpReport {
 public:
  RpReport(QWidget* owner, const QString& reportFile, const QString& dataDirectory,
           const QList<TableMapEntry>& tableMap = {});
  ~RpReport();
  RpReport(const RpReport&) = delete;
  RpReport& operator=(const RpReport&) = delete;

  bool isValid() const { return m_valid; }
  // Why the report cannot run (empty while it can).
  const QString& errorText() const { return m_error; }
  // "Der Report NAME kann nicht gedruckt werden: REASON"
  QString failureMessage() const;
  // Shows failureMessage() in a box through the UI service.
  void showError() const;

  QWidget* owner() const { return m_owner; }
  const QString& reportFile() const { return m_reportFile; }
  const QString& dataDirectory() const { return m_dataDirectory; }
  const ReportDefinition& definition() const { return m_definition; }

  void setVariableValue(const QString& name, const QString& text);
  QString variableValue(const QString& name) const;
  // Order of the main table: an index file (name or path; empty: the table's own) and its tag.
  bool setIndex(const QString& indexFile, const QString& tag);
  // The calling list's filter, on top of the definition's own.
  void setFilterExpression(const db::Predicate& filter);
  const db::Predicate& filterExpression() const { return m_filter; }
  ReportPrinterDevice& printerDevice() { return m_printer; }

  // Shows the print preview; returns when it is closed, and the tables are closed then. The
  // two further arguments are accepted for the callers' sake.
  bool printPreview(const QString& caption, const QString& printFile, const QString& title, const QString& progressText,
                    bool flag = false, int number = 0);
  // Prints on the default printer without a preview.
  bool print(const QString& title, const QString& progressText);
  // Writes the pages as a PDF file (print file, bench).
  bool printToFile(const QString& pdfPath, const PrintProgress& progress = {}, int resolution = 600);
  // Pages of the last run.
  int pageCount() const { return m_pages; }
  qint64 recordsRead() const { return m_records; }
  // Work of the last run (ReportRenderer::work()).
  qint64 work() const { return m_work; }

  // Releases the tables; the object cannot print afterwards.
  void close();
  bool tablesOpen() const { return m_main != nullptr; }

 private:
  bool fail(const QString& reason);
  bool open(const QList<TableMapEntry>& tableMap);
  QString tablePath(const TableSpec& spec, const QList<TableMapEntry>& tableMap) const;
  PrintJob job(PrintJob::Kind kind, const QString& caption, const QString& printFile, const QString& title,
               const QString& progressText);

  QWidget* m_owner;
  QString m_reportFile;
  QString m_dataDirectory;
  ReportDefinition m_definition;
  bool m_valid = false;
  QString m_error;
  QHash<QString, QString> m_variables;  // upper-case name -> text
  db::Predicate m_filter;
  ReportPrinterDevice m_printer;
  std::unique_ptr<db::DbServer> m_main;
  std::vector<std::unique_ptr<db::DbServer>> m_related;
  std::unique_ptr<ReportRenderer> m_renderer;
  int m_pages = 0;
  qint64 m_records = 0;
  qint64 m_work = 0;
};

}  // namespace vz::report
