#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "platform/base/value.h"
#include "platform/db/fielddef.h"

class QWidget;

namespace vz {

namespace grid {
class DataBrowser;
}

// The export of a list window's grid to the spreadsheet, shared by the journal and the
// inventory window: one call, exportList(window, grid), from the window's "Excel-Export".
//
// The grid's shown columns (in display order) and the records its table server lets through
// (in its order, under its filter) become the export table "dbExp.dbf" of the settings directory
// (OEM code page, texts trimmed) and a spreadsheet file "dbExp.xlsx" beside it (sheet
// "QX-Export", bold frozen header of the field names, texts as text cells, numbers with the
// field's decimals, dates shown "DD.MM.YYYY", widths from the field widths), which the desktop's
// spreadsheet program opens. The spreadsheet is filled from the rows as read, so characters the
// OEM code page lacks ("€") arrive unchanged.

// The spreadsheet's name of column n: 1 "A" … 26 "Z", 27 "AA" … 702 "ZZ"; empty outside 1…702.
QString excelColumn(std::uint32_t n);

// The rows of an export: one field per shown column (name, type, length, decimals of the
// column's field) and one row of values per record; texts trimmed on both sides.
struct ExportTable {
  db::DbStructure fields;
  QList<QList<Value>> rows;
  QString error;  // why the rows stop short of the view (a step in the table failed); empty when whole
};

// Reads the grid's shown columns and every record its server lets through, from the first; the
// server ends on its first record. A step that fails (a damaged order raises its damage) ends the
// rows with the reason in `error`.
ExportTable exportRows(grid::DataBrowser& grid);

// Writes the export table (replacing an older one) in the OEM code page; false with `error`
// when it cannot be created or filled.
[[nodiscard]] bool writeExportTable(const QString& path, const ExportTable& table, QString* error = nullptr);

// Writes the spreadsheet file under a temporary name in the same folder and renames it into
// place; on failure no file of either name is left and `error` says what failed.
[[nodiscard]] bool writeSpreadsheet(const QString& path, const ExportTable& table, QString* error = nullptr);

// Whether the desktop has a program for spreadsheet files (the registry stand-in's answer).
bool spreadsheetProgramAvailable();

// SHOWEXCELALLGEMEIN: writes "dbExp.xlsx" in the settings directory and opens it with the
// desktop's spreadsheet program. Without such a program (or when it does not start) a box says
// where the file and the export table lie. Every failure is reported in a box; true when the
// program was asked to open the file.
bool showExcelAllgemein(const ExportTable& table);

// The whole export of a window: the window is disabled and the wait cursor shown while it runs;
// the boxes "EXPORT-Datei konnte nicht angelegt werden!" and "Es sind keine zu exportierenden
// Daten vorhanden." as the cases are. Rows that stop short of the view are not written: a box
// names the reason.
void exportList(QWidget* window, grid::DataBrowser* grid);

inline constexpr const char* kExportTable = "dbExp.dbf";
inline constexpr const char* kExportSpreadsheet = "dbExp.xlsx";
inline constexpr const char* kExportSheet = "QX-Export";

}  // namespace vz
