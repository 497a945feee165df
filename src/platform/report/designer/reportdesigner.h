#pragma once

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>

#include "platform/report/designer/datasource.h"
#include "platform/report/designer/designdocument.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace vz::report {

class DesignCanvas;

// Where a designer window works: its owner (the main window; an MDI frame gets the designer as
// a child), the tables it offers, the report directory it saves into and the data directory
// its preview reads.
struct DesignerSetup {
  QWidget* owner = nullptr;
  DataSources sources;
  QString reportDirectory;
  QString dataDirectory;
};

// The report designer: the page with its bands, a palette and the table's fields to drop onto
// it, the properties of the element, band or report, undo and redo, save and save as into the
// report directory, and a preview on the real data through the engine. Label definitions show
// their label format, cross-tab definitions their rows, columns and values beside the page.
// The window lives on its own and is deleted when it closes.
class ReportDesigner : public QMainWindow {
  Q_OBJECT
 public:
  explicit ReportDesigner(const DesignerSetup& setup);

  // Shows the window: an MDI child when the owner is an MDI frame, else a window of its own.
  void showDesigner();

  DesignDocument* document() { return &m_doc; }
  DesignCanvas* canvas() const { return m_canvas; }
  const TableInfo& table() const { return m_table; }
  QListWidget* fieldList() const { return m_fields; }
  QListWidget* palette() const { return m_palette; }

  // Starts on a new definition (not yet saved).
  void startNew(const QJsonObject& definition, bool unsaved = false);
  // Opens a definition file after the engine read it; a broken file gives a message and false.
  bool openFile(const QString& path);

  // The element an entry of the field list or the palette adds.
  QJsonObject fieldElement(const QString& field) const;
  QJsonObject paletteElement(int row) const;
  // Adds an element to the selected band (else the detail or first band) below what is there.
  int addToCurrentBand(QJsonObject element);

  // Commands (toolbar); false where nothing was done.
  bool save();
  bool saveAs();
  bool saveTo(const QString& chosenPath);
  bool preview();
  void showHelp();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* buildElementPage();
  QWidget* buildBandPage();
  QWidget* buildReportPage();
  void loadTable();
  void updateTitle();
  void showProperties();
  void applyElement();
  void applyBand();
  void applyReport();
  void alignSelection(DesignDocument::Align how);
  QString displayName() const;

  DesignerSetup m_setup;
  DesignDocument m_doc;
  TableInfo m_table;
  DesignCanvas* m_canvas = nullptr;
  QListWidget* m_palette = nullptr;
  QListWidget* m_fields = nullptr;
  QStackedWidget* m_pages = nullptr;
  bool m_loading = false;

  // element page
  QLabel* m_elType = nullptr;
  QLineEdit *m_elText = nullptr, *m_elExpr = nullptr, *m_elName = nullptr, *m_elPicture = nullptr, *m_elFill = nullptr;
  QDoubleSpinBox *m_elX = nullptr, *m_elY = nullptr, *m_elW = nullptr, *m_elH = nullptr, *m_elSize = nullptr,
                 *m_elLine = nullptr;
  QFontComboBox* m_elFont = nullptr;
  bool m_fontPicked = false;  // the user chose a face since the element was shown
  QCheckBox *m_elBold = nullptr, *m_elItalic = nullptr, *m_elUnderline = nullptr, *m_elGrow = nullptr;
  QComboBox* m_elAlign = nullptr;
  // band page
  QLabel* m_bandName = nullptr;
  QDoubleSpinBox* m_bandHeight = nullptr;
  QLineEdit* m_groupExpr = nullptr;
  QCheckBox *m_groupNewPage = nullptr, *m_groupRepeat = nullptr;
  QWidget* m_groupBox = nullptr;
  // report page
  QLineEdit *m_title = nullptr, *m_filter = nullptr;
  QComboBox *m_paper = nullptr, *m_orientation = nullptr, *m_order = nullptr;
  QCheckBox *m_hasReportHeader = nullptr, *m_hasPageHeader = nullptr, *m_hasPageFooter = nullptr,
            *m_hasReportFooter = nullptr;
  QWidget* m_labelBox = nullptr;
  QSpinBox *m_across = nullptr, *m_down = nullptr;
  QDoubleSpinBox *m_labelW = nullptr, *m_labelH = nullptr, *m_hGap = nullptr, *m_vGap = nullptr;
  QWidget* m_crossBox = nullptr;
  QComboBox *m_ctRow = nullptr, *m_ctColumn = nullptr, *m_ctValue = nullptr, *m_ctAggregate = nullptr;
  QCheckBox *m_ctRowTotals = nullptr, *m_ctColumnTotals = nullptr;
  QLineEdit *m_ctRowCaption = nullptr, *m_ctTotalCaption = nullptr, *m_ctPicture = nullptr;
  QDoubleSpinBox *m_ctRowWidth = nullptr, *m_ctColumnWidth = nullptr;
};

}  // namespace vz::report
