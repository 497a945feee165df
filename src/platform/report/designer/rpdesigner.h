#pragma once

#include <QString>
#include <functional>

#include "platform/report/designer/reportdesigner.h"

namespace vz::report {

// The designer's report object: made on the owner and the data sources (and the data directory
// for an opened file); each call opens a designer window that then lives on its own.
//
//   RpDesignReport report(mainWindow, sources, reportDirectory);
//   report.newRpt();                       // asks for the table
//   report.loadRpt(reportDirectory + "ETAT2_1.RPT");
class RpDesignReport {
 public:
  RpDesignReport(QWidget* owner, const DataSources& sources, const QString& reportDirectory,
                 const QString& dataDirectory = {});

  // A definition file after the engine has read it; a broken file gives a message and nullptr.
  ReportDesigner* loadRpt(const QString& file);
  ReportDesigner* newRpt();
  ReportDesigner* newLabelRpt();
  ReportDesigner* newCrossTabRpt();

  // Asks which table a new report reads (-1: cancelled). Tests replace it.
  static std::function<int(QWidget* owner, const DataSources& sources)>& sourceChooser();

 private:
  ReportDesigner* startNew(int kind);
  DesignerSetup m_setup;
};

// The wizards: each ends, when finished, in a designer window on the new definition.
ReportDesigner* standardReportWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory);
ReportDesigner* labelReportWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory);
ReportDesigner* crossTabReportWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory);

}  // namespace vz::report
