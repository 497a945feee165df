#pragma once

#include <QString>

#include "platform/report/designer/datasource.h"

class QWidget;

namespace vz::gui {
class CommandRegistry;
}

namespace vz {

// The program-wide data sources of the designer: the four tables of the data directory
// (CDATPFAD) with their descriptions, built anew on each call so that they follow the current
// data directory.
report::DataSources initRddDbs();
// The list of the last initRddDbs().
const report::DataSources& rddDbs();

// The engine's language library: a non-empty name becomes the run language (the export
// language is cleared); an empty name changes nothing.
void setRpLangDll(const QString& library);
QString rpRunLangDll();
QString rpExportLangDll();

// The designer commands of the "&Report" menu, on the main window as owner.
void newReport(QWidget* shell);
void newLabelReport(QWidget* shell);
void newCrossTabReport(QWidget* shell);
void standardReportWizard(QWidget* shell);
void labelReportWizard(QWidget* shell);
void crossTabReportWizard(QWidget* shell);
void openReport(QWidget* shell);

// Registers the commands above with the main window and the report expression functions, and
// sets the engine's German texts.
void registerDesignerCommands(gui::CommandRegistry& registry);

}  // namespace vz
