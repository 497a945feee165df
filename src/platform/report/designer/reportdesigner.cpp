/*
 * The report designer window: a canvas in a scroll area in the middle, a left dock whose palette
 * and table-field lists are drag sources for new elements, a right dock with three stacked
 * property pages (report, band, element), and a toolbar of commands. Every edit goes through the
 * DesignDocument member m_doc, so each one becomes an undo step. The document's changed signal and
 * the canvas's selectionChanged signal both lead to showProperties. That method fills the page
 * widgets with m_loading set, so their change signals are ignored; when the user edits a widget,
 * applyReport, applyBand or applyElement write the values back. Saving validates the definition,
 * keeps reports inside the report directory with checked names, and preview hands a temporary copy
 * of the definition to RpReport.
 */
#include "platform/report/designer/reportdesigner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHash>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"
#include "platform/report/designer/designcanvas.h"
#include "platform/report/rpreport.h"

namespace vz::report {

namespace {

// Caption shared by the window title and every message box the designer shows.
const QString kCaption = QStringLiteral("Report-Designer");

// A list whose entries carry an element to drop onto the page.
class ElementList : public QListWidget {
 public:
  // Entries can only be dragged out, never dropped in; each item keeps the JSON element it stands
  // for under Qt::UserRole.
  explicit ElementList(QWidget* parent) : QListWidget(parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
  }

 protected:
  // Only the first dragged item is encoded, as compact JSON under the canvas's MIME type. An empty
  // list returns null, so no drag starts. The new QMimeData object is handed to Qt's drag
  // machinery, which takes ownership of it.
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(DesignCanvas::kMimeType),
                  QJsonDocument(items.first()->data(Qt::UserRole).toJsonObject()).toJson(QJsonDocument::Compact));
    return data;
  }
  // Offers only the canvas's MIME type, so the drag carries nothing else that another widget could
  // accept.
  QStringList mimeTypes() const override { return {QLatin1String(DesignCanvas::kMimeType)}; }
};

// Millimetre spin box from 0 to max, in half-millimetre steps with one decimal. Keyboard tracking
// is off, so valueChanged fires once on Enter or focus loss, not once per typed digit. Since every
// valueChanged is applied as an edit, typing "12.5" gives one undo step instead of several.
QDoubleSpinBox* mmBox(QWidget* parent, double max = 1000) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(0, max);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  box->setSuffix(QStringLiteral(" mm"));
  box->setKeyboardTracking(false);
  return box;
}

// Shows a message with the designer caption and only an OK-style reply; the answer is not used, so
// callers just report and carry on.
void ask(const QString& text, MsgIcon icon = MsgIcon::Exclamation) {
  MessageRequest box;
  box.icon = icon;
  box.caption = kCaption;
  box.text = text;
  UiService::instance().message(box);
}

// Field type codes 'N' and 'F' count as numeric; only these get a picture mask, right alignment,
// or a place in the Summe preset.
bool isNumeric(const db::FieldDef& f) { return f.type == u'N' || f.type == u'F'; }

// Builds a display mask of 9s for a numeric field, empty for others. The integer part is the field
// length minus the decimals and the point, at least one digit, with a comma before every group of
// three. Example: length 10, decimals 2 gives 10 - 3 = 7 digits, so "9,999,999" plus ".99" is
// "9,999,999.99". Length 2 with decimals 2 would give 2 - 3 = -1, raised to 1, so "9.99".
QString pictureOf(const db::FieldDef& f) {
  if (!isNumeric(f)) return {};
  QString integer;
  const int digits = std::max(1, f.length - (f.decimals > 0 ? f.decimals + 1 : 0));
  for (int i = 0; i < digits; ++i) {
    // The string is built from the right, so a comma goes in before every third digit counted from
    // the units: at i = 3 and i = 6 for seven digits.
    if (i > 0 && i % 3 == 0) integer.prepend(QLatin1Char(','));
    integer.prepend(QLatin1Char('9'));
  }
  return f.decimals > 0 ? integer + QLatin1Char('.') + QString(f.decimals, QLatin1Char('9')) : integer;
}

}  // namespace

// The window deletes itself on close. When no data directory is given, it is derived from the
// configured sources, and loadTable later resolves table files against it.
ReportDesigner::ReportDesigner(const DesignerSetup& setup) : QMainWindow(nullptr), m_setup(setup) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("ReportDesigner"));
  if (m_setup.dataDirectory.isEmpty()) m_setup.dataDirectory = dataDirectoryOf(m_setup.sources);

  // The canvas draws and edits m_doc directly. The scroll area reparents the canvas when it
  // becomes its widget.
  m_canvas = new DesignCanvas(&m_doc);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(m_canvas);
  // Not resizable, so the canvas keeps its own page-sized extent and the scroll area scrolls it
  // instead of squeezing it.
  scroll->setWidgetResizable(false);
  scroll->setBackgroundRole(QPalette::Dark);
  setCentralWidget(scroll);

  // Palette and fields.
  auto* left = new QDockWidget(QStringLiteral("Elemente"), this);
  left->setObjectName(QStringLiteral("Elemente"));
  // The docks cannot be moved, floated or closed, so the palette and the properties always stay
  // visible.
  left->setFeatures(QDockWidget::NoDockWidgetFeatures);
  auto* leftBox = new QWidget(left);
  auto* leftLayout = new QVBoxLayout(leftBox);
  leftLayout->setContentsMargins(4, 4, 4, 4);
  leftLayout->addWidget(new QLabel(QStringLiteral("Palette"), leftBox));
  m_palette = new ElementList(leftBox);
  // Each palette entry pairs a caption with the template element it inserts; widths and heights
  // are in millimetres, like all element geometry in the definition.
  const QList<QPair<QString, QJsonObject>> entries = {
      {QStringLiteral("Text"), {{"type", "text"}, {"text", "Text"}, {"width", 30}}},
      {QStringLiteral("Linie"), {{"type", "line"}, {"width", 50}, {"height", 0}}},
      {QStringLiteral("Rahmen"), {{"type", "box"}, {"width", 50}, {"height", 10}}},
      {QStringLiteral("Summe"), {{"type", "sum"}, {"width", 30}, {"align", "right"}}},
      {QStringLiteral("Anzahl"), {{"type", "count"}, {"width", 15}, {"align", "right"}}},
      {QStringLiteral("Seitenzahl"), {{"type", "pageNumber"}, {"text", "Seite %1 von %2"}, {"width", 40}}},
      {QStringLiteral("Datum"), {{"type", "date"}, {"text", "%1"}, {"width", 25}}},
      {QStringLiteral("Variable"), {{"type", "variable"}, {"name", "Header"}, {"width", 80}}}};
  // The template goes into Qt::UserRole, where both ElementList::mimeData (drag) and
  // paletteElement (double-click) read it.
  for (const auto& [name, element] : entries) {
    auto* item = new QListWidgetItem(name, m_palette);
    item->setData(Qt::UserRole, element);
  }
  // Limits the palette to exactly its rows plus 8 pixels, so the field list below, added with
  // stretch 1, gets all the remaining height.
  m_palette->setMaximumHeight(m_palette->sizeHintForRow(0) * int(entries.size()) + 8);
  leftLayout->addWidget(m_palette);
  leftLayout->addWidget(new QLabel(QStringLiteral("Felder der Tabelle"), leftBox));
  m_fields = new ElementList(leftBox);
  leftLayout->addWidget(m_fields, 1);
  leftBox->setMaximumWidth(210);
  left->setWidget(leftBox);
  addDockWidget(Qt::LeftDockWidgetArea, left);
  // A double-click inserts like a drop does, into the current band. Palette items pass through
  // paletteElement so the Summe preset can pick a field; field items already hold a finished
  // element.
  connect(m_palette, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { addToCurrentBand(paletteElement(m_palette->row(item))); });
  connect(m_fields, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { addToCurrentBand(item->data(Qt::UserRole).toJsonObject()); });

  // Properties.
  auto* right = new QDockWidget(QStringLiteral("Eigenschaften"), this);
  right->setObjectName(QStringLiteral("Eigenschaften"));
  right->setFeatures(QDockWidget::NoDockWidgetFeatures);
  // The page order is fixed: 0 report, 1 band, 2 element. showProperties switches by these
  // indexes, so the order of the addWidget calls must not change.
  m_pages = new QStackedWidget(right);
  m_pages->addWidget(buildReportPage());
  m_pages->addWidget(buildBandPage());
  m_pages->addWidget(buildElementPage());
  m_pages->setMinimumWidth(300);
  m_pages->setMaximumWidth(340);
  right->setWidget(m_pages);
  addDockWidget(Qt::RightDockWidgetArea, right);

  // Commands.
  auto* tools = addToolBar(QStringLiteral("Designer"));
  tools->setObjectName(QStringLiteral("Designer"));
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Save is bound to the platform save shortcut and may fall through to saveAs when the current
  // path is not allowed.
  tools->addAction(QStringLiteral("Speichern"), this, [this] { save(); })->setShortcut(QKeySequence::Save);
  tools->addAction(QStringLiteral("Speichern unter..."), this, [this] { saveAs(); });
  tools->addSeparator();
  // These actions come from the undo stack itself, so their enabled state and their text follow
  // the stack without extra code.
  QAction* undo = m_doc.undoStack()->createUndoAction(this, QStringLiteral("Rückgängig"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = m_doc.undoStack()->createRedoAction(this, QStringLiteral("Wiederholen"));
  redo->setShortcut(QKeySequence::Redo);
  tools->addAction(undo);
  tools->addAction(redo);
  // Deletes the canvas selection from the current band in one call, which makes one undo step;
  // nothing happens when nothing is selected.
  tools->addAction(QStringLiteral("Löschen"), this, [this] {
    if (!m_canvas->selection().isEmpty()) m_doc.removeElements(m_canvas->currentBand(), m_canvas->selection());
  });
  tools->addSeparator();
  // The grid is toggled between 1 mm and off (0). setChecked runs before the connect, so the
  // initial check sends nothing to the canvas.
  auto* grid = tools->addAction(QStringLiteral("Raster"));
  grid->setCheckable(true);
  grid->setChecked(true);
  grid->setToolTip(QStringLiteral("Am 1-mm-Raster ausrichten"));
  connect(grid, &QAction::toggled, this, [this](bool on) { m_canvas->setGrid(on ? 1.0 : 0.0); });
  // The align actions only pass the current band and selection on; which element serves as the
  // reference is decided by DesignDocument::alignElements.
  tools->addAction(QStringLiteral("Links"), this, [this] { alignSelection(DesignDocument::Align::Left); })
      ->setToolTip(QStringLiteral("Links am zuerst gewählten Element ausrichten"));
  tools->addAction(QStringLiteral("Rechts"), this, [this] { alignSelection(DesignDocument::Align::Right); })
      ->setToolTip(QStringLiteral("Rechts am zuerst gewählten Element ausrichten"));
  tools->addAction(QStringLiteral("Oben"), this, [this] { alignSelection(DesignDocument::Align::Top); })
      ->setToolTip(QStringLiteral("Oben am zuerst gewählten Element ausrichten"));
  tools->addAction(QStringLiteral("Gleiche Breite"), this,
                   [this] { alignSelection(DesignDocument::Align::SameWidth); });
  tools->addSeparator();
  // Asks for a grouping expression. A cancelled or blank answer adds nothing; otherwise the
  // trimmed text becomes a new group through addGroup.
  tools->addAction(QStringLiteral("Gruppe..."), this, [this] {
    bool ok = false;
    const QString expr = QInputDialog::getText(this, kCaption, QStringLiteral("Gruppieren nach (Ausdruck):"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !expr.trimmed().isEmpty()) m_doc.addGroup(expr.trimmed());
  });
  tools->addAction(QStringLiteral("Vorschau"), this, [this] { preview(); });
  tools->addAction(QStringLiteral("Hilfe"), this, [this] { showHelp(); })->setShortcut(QKeySequence::HelpContents);

  // Any document change, undo and redo included, refreshes the title and reloads the property page
  // so the widgets match the definition.
  connect(&m_doc, &DesignDocument::changed, this, [this] {
    updateTitle();
    showProperties();
  });
  // cleanChanged covers the moments when the stack reaches or leaves its clean index, so the " *"
  // marker follows the saved state.
  connect(m_doc.undoStack(), &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
  connect(m_canvas, &DesignCanvas::selectionChanged, this, [this] { showProperties(); });
  resize(1100, 760);
}

// Embeds the designer as an MDI subwindow when the owner is a QMainWindow whose central widget is
// a QMdiArea; otherwise it shows as a top-level window. The subwindow also deletes itself on
// close, together with this window.
void ReportDesigner::showDesigner() {
  auto* frame = qobject_cast<QMainWindow*>(m_setup.owner);
  auto* area = frame ? qobject_cast<QMdiArea*>(frame->centralWidget()) : nullptr;
  if (area) {
    QMdiSubWindow* sub = area->addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(1000, 680);
    sub->show();
  } else {
    show();
  }
}

// A definition without a path has never been saved, so it gets a fixed caption instead of a file
// name.
QString ReportDesigner::displayName() const {
  return m_doc.filePath().isEmpty() ? QStringLiteral("Neuer Ausdruck") : QFileInfo(m_doc.filePath()).fileName();
}

// The " *" suffix follows isModified, which also covers a wizard's unsaved result whose undo stack
// is still clean.
void ReportDesigner::updateTitle() {
  setWindowTitle(kCaption + QStringLiteral(" - ") + displayName() +
                 (m_doc.isModified() ? QStringLiteral(" *") : QString()));
}

// Fills the field list, the sort-order combo and the cross-tab combos from the definition's table.
// A configured source is matched by file name, ignoring case, and the last match wins because the
// loop never stops early. With no match and a non-empty name, the file is looked up in the data
// directory.
void ReportDesigner::loadTable() {
  m_fields->clear();
  const QString file = m_doc.tableFile();
  DataSource source;
  for (const DataSource& s : m_setup.sources)
    if (QFileInfo(s.path).fileName().compare(file, Qt::CaseInsensitive) == 0) source = s;
  if (source.path.isEmpty() && !file.isEmpty()) source.path = QDir(m_setup.dataDirectory).filePath(file);
  m_table = readTableInfo(source);
  // On failure a single disabled line shows the error, or a fixed text when there is none, so the
  // list is never silently empty.
  if (!m_table.ok) {
    auto* item =
        new QListWidgetItem(m_table.error.isEmpty() ? QStringLiteral("Keine Tabelle") : m_table.error, m_fields);
    item->setFlags(Qt::NoItemFlags);
  }
  for (const db::FieldDef& f : m_table.fields) {
    // Captions are keyed by the upper-cased field name, so field names of any case find them.
    const QString caption = m_table.captions.value(f.name.toUpper());
    auto* item = new QListWidgetItem(
        caption.isEmpty() ? QStringLiteral("%1  (%2 %3)").arg(f.name).arg(f.type).arg(f.length)
                          : QStringLiteral("%1  (%2 %3 %4)").arg(caption, f.name).arg(f.type).arg(f.length),
        m_fields);
    item->setData(Qt::UserRole, fieldElement(f.name));
  }
  // Signals are blocked while rebuilding, because clearing and adding items changes the current
  // index, which would otherwise run applyReport and push an undo step.
  m_order->blockSignals(true);
  m_order->clear();
  // Entry 0 has empty data, and applyReport treats empty data as "no order key". showProperties
  // falls back to this index when the stored order is not found.
  m_order->addItem(QStringLiteral("(Satzreihenfolge)"), QString());
  for (const QString& tag : m_table.orders) m_order->addItem(m_table.orderCaptionOf(tag), tag);
  m_order->blockSignals(false);
  // The cross-tab combos keep the text they showed before, so a typed expression that is not a
  // field name survives the rebuild.
  for (QComboBox* box : {m_ctRow, m_ctColumn, m_ctValue}) {
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    for (const db::FieldDef& f : m_table.fields) box->addItem(f.name);
    box->setCurrentText(text);
    box->blockSignals(false);
  }
}

// Resets the document, loads its table, clears the selection and refreshes. loadTable must run
// before showProperties, so the order combo already holds the table's tags when the stored order
// is looked up.
void ReportDesigner::startNew(const QJsonObject& definition, bool unsaved) {
  m_doc.reset(definition, {}, unsaved);
  loadTable();
  m_canvas->select({}, {});
  showProperties();
  updateTitle();
}

// Loads into a separate probe document first, so a file that is not a definition leaves the
// current one and its undo history untouched.
bool ReportDesigner::openFile(const QString& path) {
  QString error;
  DesignDocument probe;
  if (!probe.load(resolvePath(path), &error)) {
    ask(QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2").arg(QDir::toNativeSeparators(path), error));
    return false;
  }
  // The resolved path is stored and `unsaved` stays false, so the freshly opened file counts as
  // unmodified.
  m_doc.reset(probe.root(), resolvePath(path));
  loadTable();
  m_canvas->select({}, {});
  showProperties();
  updateTitle();
  return true;
}

// Builds a field element sized from the table's field definition. Width is length x 1.8 mm,
// clamped to 12..80; dates are always 20. Numeric fields also get a picture and right alignment.
// Example: a character field of length 40 gives 72 mm; type N, length 10, decimals 2 gives 18 mm,
// "9,999,999.99", right. An unknown field gets just 30 mm.
QJsonObject ReportDesigner::fieldElement(const QString& field) const {
  const int i = m_table.fieldIndex(field);
  QJsonObject e{{"type", "field"}, {"expression", field}};
  if (i < 0) {
    e.insert(QStringLiteral("width"), 30);
    return e;
  }
  const db::FieldDef& f = m_table.fields[i];
  double width = std::clamp(f.length * 1.8, 12.0, 80.0);
  if (f.type == u'D') width = 20;
  e.insert(QStringLiteral("width"), width);
  if (isNumeric(f)) {
    e.insert(QStringLiteral("picture"), pictureOf(f));
    e.insert(QStringLiteral("align"), QStringLiteral("right"));
  }
  return e;
}

// Returns a copy of the palette template. For Summe it fills in the first numeric field of the
// table with its picture; a table without numbers leaves the sum without an expression.
QJsonObject ReportDesigner::paletteElement(int row) const {
  QJsonObject e = m_palette->item(row)->data(Qt::UserRole).toJsonObject();
  const QString type = e.value(QStringLiteral("type")).toString();
  if (type == QLatin1String("sum")) {
    // The first number field of the table is the likely one.
    for (const db::FieldDef& f : m_table.fields)
      if (isNumeric(f)) {
        e.insert(QStringLiteral("expression"), f.name);
        e.insert(QStringLiteral("picture"), pictureOf(f));
        break;
      }
  }
  return e;
}

// Inserts into the current band or, with none selected, into "detail" or else the first band; with
// no bands at all it returns -1. The new element goes below the lowest existing bottom, or back to
// the top when less than 4 mm would remain. Example: band height 10, lowest bottom 7: 7 + 4 > 10,
// so y = 0. A template without x starts at 0. The new element becomes the only selection.
int ReportDesigner::addToCurrentBand(QJsonObject element) {
  QString band = m_canvas->currentBand();
  const QStringList keys = m_doc.bandKeys();
  if (band.isEmpty()) band = keys.contains(QStringLiteral("detail")) ? QStringLiteral("detail") : keys.value(0);
  if (band.isEmpty()) return -1;
  // Below the lowest element of the band, or at its top.
  double y = 0;
  const QJsonArray elements = m_doc.elements(band);
  for (const QJsonValue& v : elements) y = std::max(y, m_canvas->elementMm(v.toObject()).bottom());
  if (y + 4 > m_doc.band(band).value(QStringLiteral("height")).toDouble()) y = 0;
  if (!element.contains(QStringLiteral("x"))) element.insert(QStringLiteral("x"), 0);
  element.insert(QStringLiteral("y"), snapToGrid(y, m_canvas->grid()));
  const int index = m_doc.addElement(band, element);
  m_canvas->select(band, {index});
  return index;
}

// Passes the current band and selection straight to the document; an empty selection is left for
// alignElements to handle.
void ReportDesigner::alignSelection(DesignDocument::Align how) {
  m_doc.alignElements(m_canvas->currentBand(), m_canvas->selection(), how);
}

// ---- property pages

QWidget* ReportDesigner::buildElementPage() {
  // Builds the element page. Each editor calls applyElement, which rereads every widget, so the
  // order of the fields here has no effect on the result.
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  m_elType = new QLabel(page);
  form->addRow(QStringLiteral("Art:"), m_elType);
  m_elText = new QLineEdit(page);
  form->addRow(QStringLiteral("Text:"), m_elText);
  m_elExpr = new QLineEdit(page);
  m_elExpr->setObjectName(QStringLiteral("elementExpression"));
  form->addRow(QStringLiteral("Ausdruck:"), m_elExpr);
  m_elName = new QLineEdit(page);
  form->addRow(QStringLiteral("Variable:"), m_elName);
  m_elPicture = new QLineEdit(page);
  m_elPicture->setToolTip(QStringLiteral("Maske, z. B. 9,999,999.99"));
  form->addRow(QStringLiteral("Maske:"), m_elPicture);
  m_elX = mmBox(page);
  m_elX->setObjectName(QStringLiteral("elementX"));
  form->addRow(QStringLiteral("Links:"), m_elX);
  m_elY = mmBox(page);
  form->addRow(QStringLiteral("Oben:"), m_elY);
  m_elW = mmBox(page);
  m_elW->setToolTip(QStringLiteral("0 = bis zum rechten Rand"));
  form->addRow(QStringLiteral("Breite:"), m_elW);
  m_elH = mmBox(page);
  form->addRow(QStringLiteral("Höhe:"), m_elH);
  m_elFont = new QFontComboBox(page);
  m_elFont->setMinimumContentsLength(12);
  m_elFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  form->addRow(QStringLiteral("Schrift:"), m_elFont);
  m_elSize = new QDoubleSpinBox(page);
  m_elSize->setRange(4, 72);
  m_elSize->setDecimals(1);
  m_elSize->setSuffix(QStringLiteral(" pt"));
  m_elSize->setKeyboardTracking(false);
  form->addRow(QStringLiteral("Größe:"), m_elSize);
  m_elBold = new QCheckBox(QStringLiteral("Fett"), page);
  m_elItalic = new QCheckBox(QStringLiteral("Kursiv"), page);
  m_elUnderline = new QCheckBox(QStringLiteral("Unterstrichen"), page);
  auto* styles = new QHBoxLayout;
  styles->addWidget(m_elBold);
  styles->addWidget(m_elItalic);
  styles->addWidget(m_elUnderline);
  form->addRow(QString(), styles);
  m_elAlign = new QComboBox(page);
  m_elAlign->addItem(QStringLiteral("links"), QStringLiteral("left"));
  m_elAlign->addItem(QStringLiteral("zentriert"), QStringLiteral("center"));
  m_elAlign->addItem(QStringLiteral("rechts"), QStringLiteral("right"));
  form->addRow(QStringLiteral("Ausrichtung:"), m_elAlign);
  m_elGrow = new QCheckBox(QStringLiteral("Mehrzeilig (wächst mit)"), page);
  form->addRow(QString(), m_elGrow);
  // Line width is limited to 0..5 mm with two decimals, since thin lines need hundredths.
  m_elLine = mmBox(page, 5);
  m_elLine->setDecimals(2);
  m_elLine->setSingleStep(0.1);
  form->addRow(QStringLiteral("Linienstärke:"), m_elLine);
  m_elFill = new QLineEdit(page);
  m_elFill->setToolTip(QStringLiteral("Füllfarbe eines Rahmens, z. B. #eeeeee; leer = keine"));
  form->addRow(QStringLiteral("Füllfarbe:"), m_elFill);

  // Text edits apply on editingFinished, so a half-typed text never becomes an undo step; spin
  // boxes apply per committed value, and check boxes and the combo on each change.
  for (QLineEdit* e : {m_elText, m_elExpr, m_elName, m_elPicture, m_elFill})
    connect(e, &QLineEdit::editingFinished, this, &ReportDesigner::applyElement);
  for (QDoubleSpinBox* b : {m_elX, m_elY, m_elW, m_elH, m_elSize, m_elLine})
    connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyElement);
  for (QCheckBox* c : {m_elBold, m_elItalic, m_elUnderline, m_elGrow})
    connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyElement);
  connect(m_elAlign, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyElement);
  // The font signal also fires when showProperties sets the font, so it is ignored while loading.
  // Otherwise m_fontPicked tells applyElement that the face shown was chosen by the user and must
  // be written.
  connect(m_elFont, &QFontComboBox::currentFontChanged, this, [this] {
    if (m_loading) return;
    m_fontPicked = true;
    applyElement();
  });
  return page;
}

// Builds the band page: name, height and, for group bands only, the group's settings and a remove
// button, all applied through applyBand.
QWidget* ReportDesigner::buildBandPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  m_bandName = new QLabel(page);
  form->addRow(QStringLiteral("Bereich:"), m_bandName);
  m_bandHeight = mmBox(page, 300);
  form->addRow(QStringLiteral("Höhe:"), m_bandHeight);
  m_groupBox = new QWidget(page);
  auto* groupForm = new QFormLayout(m_groupBox);
  groupForm->setContentsMargins(0, 0, 0, 0);
  m_groupExpr = new QLineEdit(m_groupBox);
  groupForm->addRow(QStringLiteral("Gruppieren nach:"), m_groupExpr);
  m_groupNewPage = new QCheckBox(QStringLiteral("Jede Gruppe auf neuer Seite"), m_groupBox);
  groupForm->addRow(QString(), m_groupNewPage);
  m_groupRepeat = new QCheckBox(QStringLiteral("Gruppenkopf auf Folgeseiten wiederholen"), m_groupBox);
  groupForm->addRow(QString(), m_groupRepeat);
  auto* remove = new QPushButton(QStringLiteral("Gruppe entfernen"), m_groupBox);
  groupForm->addRow(QString(), remove);
  form->addRow(m_groupBox);
  connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyBand);
  connect(m_groupExpr, &QLineEdit::editingFinished, this, &ReportDesigner::applyBand);
  connect(m_groupNewPage, &QCheckBox::toggled, this, &ReportDesigner::applyBand);
  connect(m_groupRepeat, &QCheckBox::toggled, this, &ReportDesigner::applyBand);
  // Removes the group of the current band; for a band that is not a group band groupOf gives -1,
  // and nothing happens.
  connect(remove, &QPushButton::clicked, this, [this] {
    const int g = DesignDocument::groupOf(m_canvas->currentBand());
    if (g >= 0) m_doc.removeGroup(g);
  });
  return page;
}

// Builds the report page: title, paper, orientation, sort order, filter and optional bands, with
// label and cross-tab sections that showProperties shows only for their kind.
QWidget* ReportDesigner::buildReportPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  m_title = new QLineEdit(page);
  form->addRow(QStringLiteral("Titel:"), m_title);
  m_paper = new QComboBox(page);
  m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A5"), QStringLiteral("Letter"),
                     QStringLiteral("Legal")});
  form->addRow(QStringLiteral("Papier:"), m_paper);
  m_orientation = new QComboBox(page);
  m_orientation->addItem(QStringLiteral("Hochformat"), QStringLiteral("portrait"));
  m_orientation->addItem(QStringLiteral("Querformat"), QStringLiteral("landscape"));
  form->addRow(QStringLiteral("Ausrichtung:"), m_orientation);
  m_order = new QComboBox(page);
  form->addRow(QStringLiteral("Sortierung:"), m_order);
  m_filter = new QLineEdit(page);
  m_filter->setToolTip(QStringLiteral("Feste Bedingung des Reports, z. B. BETRAG > 0"));
  form->addRow(QStringLiteral("Bedingung:"), m_filter);
  m_hasReportHeader = new QCheckBox(QStringLiteral("Berichtskopf"), page);
  m_hasPageHeader = new QCheckBox(QStringLiteral("Seitenkopf"), page);
  m_hasPageFooter = new QCheckBox(QStringLiteral("Seitenfuß"), page);
  m_hasReportFooter = new QCheckBox(QStringLiteral("Berichtsfuß"), page);
  auto* bands = new QGridLayout;
  bands->addWidget(m_hasReportHeader, 0, 0);
  bands->addWidget(m_hasPageHeader, 0, 1);
  bands->addWidget(m_hasPageFooter, 1, 0);
  bands->addWidget(m_hasReportFooter, 1, 1);
  form->addRow(QStringLiteral("Bereiche:"), bands);

  // Label format.
  m_labelBox = new QWidget(page);
  auto* labelForm = new QFormLayout(m_labelBox);
  labelForm->setContentsMargins(0, 0, 0, 0);
  labelForm->addRow(new QLabel(QStringLiteral("<b>Etikettenformat</b>"), m_labelBox));
  m_across = new QSpinBox(m_labelBox);
  m_across->setRange(1, 10);
  labelForm->addRow(QStringLiteral("Nebeneinander:"), m_across);
  m_down = new QSpinBox(m_labelBox);
  m_down->setRange(1, 40);
  labelForm->addRow(QStringLiteral("Untereinander:"), m_down);
  m_labelW = mmBox(m_labelBox, 400);
  labelForm->addRow(QStringLiteral("Etikettbreite:"), m_labelW);
  m_labelH = mmBox(m_labelBox, 400);
  labelForm->addRow(QStringLiteral("Etiketthöhe:"), m_labelH);
  m_hGap = mmBox(m_labelBox, 50);
  labelForm->addRow(QStringLiteral("Abstand waagerecht:"), m_hGap);
  m_vGap = mmBox(m_labelBox, 50);
  labelForm->addRow(QStringLiteral("Abstand senkrecht:"), m_vGap);
  form->addRow(m_labelBox);

  // Cross-tab.
  m_crossBox = new QWidget(page);
  auto* crossForm = new QFormLayout(m_crossBox);
  crossForm->setContentsMargins(0, 0, 0, 0);
  crossForm->addRow(new QLabel(QStringLiteral("<b>Kreuztabelle</b>"), m_crossBox));
  // Editable combos, so a row, column or value expression that is not a plain field name can still
  // be typed in.
  auto editableBox = [this] {
    auto* box = new QComboBox(m_crossBox);
    box->setEditable(true);
    return box;
  };
  m_ctRow = editableBox();
  crossForm->addRow(QStringLiteral("Zeilen:"), m_ctRow);
  m_ctColumn = editableBox();
  crossForm->addRow(QStringLiteral("Spalten:"), m_ctColumn);
  m_ctValue = editableBox();
  crossForm->addRow(QStringLiteral("Wert:"), m_ctValue);
  m_ctAggregate = new QComboBox(m_crossBox);
  m_ctAggregate->addItem(QStringLiteral("Summe"), QStringLiteral("sum"));
  m_ctAggregate->addItem(QStringLiteral("Anzahl"), QStringLiteral("count"));
  m_ctAggregate->addItem(QStringLiteral("Mittelwert"), QStringLiteral("avg"));
  m_ctAggregate->addItem(QStringLiteral("Minimum"), QStringLiteral("min"));
  m_ctAggregate->addItem(QStringLiteral("Maximum"), QStringLiteral("max"));
  crossForm->addRow(QStringLiteral("Zusammenfassung:"), m_ctAggregate);
  m_ctRowTotals = new QCheckBox(QStringLiteral("Zeilensummen"), m_crossBox);
  m_ctColumnTotals = new QCheckBox(QStringLiteral("Spaltensummen"), m_crossBox);
  crossForm->addRow(QString(), m_ctRowTotals);
  crossForm->addRow(QString(), m_ctColumnTotals);
  m_ctRowCaption = new QLineEdit(m_crossBox);
  crossForm->addRow(QStringLiteral("Zeilenüberschrift:"), m_ctRowCaption);
  m_ctTotalCaption = new QLineEdit(m_crossBox);
  crossForm->addRow(QStringLiteral("Summenüberschrift:"), m_ctTotalCaption);
  m_ctPicture = new QLineEdit(m_crossBox);
  crossForm->addRow(QStringLiteral("Maske:"), m_ctPicture);
  m_ctRowWidth = mmBox(m_crossBox, 200);
  crossForm->addRow(QStringLiteral("Zeilenbreite:"), m_ctRowWidth);
  m_ctColumnWidth = mmBox(m_crossBox, 200);
  crossForm->addRow(QStringLiteral("Spaltenbreite:"), m_ctColumnWidth);
  form->addRow(m_crossBox);

  // The cross-tab combos apply on currentTextChanged rather than on index change, so typed text is
  // written as well as picked items.
  for (QLineEdit* e : {m_title, m_filter, m_ctRowCaption, m_ctTotalCaption, m_ctPicture})
    connect(e, &QLineEdit::editingFinished, this, &ReportDesigner::applyReport);
  for (QComboBox* b : {m_paper, m_orientation, m_order, m_ctAggregate})
    connect(b, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyReport);
  for (QComboBox* b : {m_ctRow, m_ctColumn, m_ctValue})
    connect(b, &QComboBox::currentTextChanged, this, &ReportDesigner::applyReport);
  for (QCheckBox* c : {m_ctRowTotals, m_ctColumnTotals})
    connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyReport);
  for (QSpinBox* b : {m_across, m_down}) connect(b, &QSpinBox::valueChanged, this, &ReportDesigner::applyReport);
  for (QDoubleSpinBox* b : {m_labelW, m_labelH, m_hGap, m_vGap, m_ctRowWidth, m_ctColumnWidth})
    connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyReport);
  // Each box adds or removes its band through setBandPresent, an undo step of its own, instead of
  // going through applyReport.
  const QList<QPair<QCheckBox*, QString>> bandBoxes = {{m_hasReportHeader, QStringLiteral("reportHeader")},
                                                       {m_hasPageHeader, QStringLiteral("pageHeader")},
                                                       {m_hasPageFooter, QStringLiteral("pageFooter")},
                                                       {m_hasReportFooter, QStringLiteral("reportFooter")}};
  for (const auto& [box, key] : bandBoxes)
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
      if (!m_loading) m_doc.setBandPresent(key, on);
    });
  return page;
}

// Loads the page that matches the canvas state: exactly one selected element shows page 2, a band
// with none or several selected shows page 1, no band shows page 0. m_loading stays true until the
// end, so every setValue or setChecked below reaches the apply slots and returns there without
// writing.
void ReportDesigner::showProperties() {
  m_loading = true;
  const QString band = m_canvas->currentBand();
  const QList<int>& sel = m_canvas->selection();
  const QJsonObject root = m_doc.root();
  // The report's base font gives the defaults for any key the element's own font lacks; without it
  // the face is Arial and the size is 9 pt.
  const QJsonObject base = root.value(QStringLiteral("font")).toObject();
  if (!band.isEmpty() && sel.size() == 1) {
    m_pages->setCurrentIndex(2);
    const QJsonObject e = m_doc.element(band, sel.first());
    const QString type = e.value(QStringLiteral("type")).toString();
    // Captions for known element types; any other type is shown by its raw name.
    static const QHash<QString, QString> typeNames = {{QStringLiteral("text"), QStringLiteral("Text")},
                                                      {QStringLiteral("field"), QStringLiteral("Feld")},
                                                      {QStringLiteral("variable"), QStringLiteral("Variable")},
                                                      {QStringLiteral("sum"), QStringLiteral("Summe")},
                                                      {QStringLiteral("count"), QStringLiteral("Anzahl")},
                                                      {QStringLiteral("avg"), QStringLiteral("Mittelwert")},
                                                      {QStringLiteral("min"), QStringLiteral("Minimum")},
                                                      {QStringLiteral("max"), QStringLiteral("Maximum")},
                                                      {QStringLiteral("pageNumber"), QStringLiteral("Seitenzahl")},
                                                      {QStringLiteral("date"), QStringLiteral("Datum")},
                                                      {QStringLiteral("line"), QStringLiteral("Linie")},
                                                      {QStringLiteral("box"), QStringLiteral("Rahmen")}};
    m_elType->setText(typeNames.value(type, type));
    m_elText->setText(e.value(QStringLiteral("text")).toString());
    m_elExpr->setText(e.value(QStringLiteral("expression")).toString());
    m_elName->setText(e.value(QStringLiteral("name")).toString());
    m_elPicture->setText(e.value(QStringLiteral("picture")).toString());
    m_elFill->setText(e.value(QStringLiteral("fill")).toString());
    m_elX->setValue(e.value(QStringLiteral("x")).toDouble());
    m_elY->setValue(e.value(QStringLiteral("y")).toDouble());
    m_elW->setValue(e.value(QStringLiteral("width")).toDouble());
    m_elH->setValue(e.value(QStringLiteral("height")).toDouble());
    const QJsonObject f = e.value(QStringLiteral("font")).toObject();
    m_elFont->setCurrentFont(
        QFont(f.value(QStringLiteral("face"))
                  .toString(base.value(QStringLiteral("face")).toString(QStringLiteral("Arial")))));
    m_elSize->setValue(f.value(QStringLiteral("size")).toDouble(base.value(QStringLiteral("size")).toDouble(9)));
    m_elBold->setChecked(f.value(QStringLiteral("bold")).toBool(base.value(QStringLiteral("bold")).toBool()));
    m_elItalic->setChecked(f.value(QStringLiteral("italic")).toBool(base.value(QStringLiteral("italic")).toBool()));
    m_elUnderline->setChecked(
        f.value(QStringLiteral("underline")).toBool(base.value(QStringLiteral("underline")).toBool()));
    // findData returns -1 for a missing or unknown alignment, which std::max turns into index 0,
    // "left".
    m_elAlign->setCurrentIndex(
        std::max(0, m_elAlign->findData(e.value(QStringLiteral("align")).toString(QStringLiteral("left")))));
    m_elGrow->setChecked(e.value(QStringLiteral("canGrow")).toBool());
    m_elLine->setValue(e.value(QStringLiteral("lineWidth")).toDouble(0.2));
    // Line and box elements have no text, so only they use the line width; the others use the
    // font, alignment and grow settings. The enabled states matter beyond looks: applyElement
    // skips disabled text edits, so keys that do not fit the type are left as stored.
    const bool shows = type != QLatin1String("line") && type != QLatin1String("box");
    const bool hasExpr = type == QLatin1String("field") || type == QLatin1String("sum") ||
                         type == QLatin1String("count") || type == QLatin1String("avg") ||
                         type == QLatin1String("min") || type == QLatin1String("max");
    m_elText->setEnabled(type == QLatin1String("text") || type == QLatin1String("pageNumber") ||
                         type == QLatin1String("date"));
    m_elExpr->setEnabled(hasExpr);
    m_elName->setEnabled(type == QLatin1String("variable"));
    m_elPicture->setEnabled(hasExpr);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_elFont, m_elSize, m_elBold, m_elItalic, m_elUnderline, m_elAlign, m_elGrow})
      w->setEnabled(shows);
    m_elLine->setEnabled(!shows);
    m_elFill->setEnabled(type == QLatin1String("box"));
  } else if (!band.isEmpty()) {
    m_pages->setCurrentIndex(1);
    m_bandName->setText(m_doc.bandCaption(band));
    m_bandHeight->setValue(m_doc.band(band).value(QStringLiteral("height")).toDouble());
    const int g = DesignDocument::groupOf(band);
    m_groupBox->setVisible(g >= 0);
    if (g >= 0) {
      // The group is taken at index g of the groups array; a missing entry reads as an empty
      // object, which gives empty widgets.
      const QJsonObject group = root.value(QStringLiteral("groups")).toArray().at(g).toObject();
      m_groupExpr->setText(group.value(QStringLiteral("expression")).toString());
      m_groupNewPage->setChecked(group.value(QStringLiteral("newPage")).toBool());
      m_groupRepeat->setChecked(group.value(QStringLiteral("repeatHeader")).toBool());
    }
  } else {
    m_pages->setCurrentIndex(0);
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    const QJsonObject table = root.value(QStringLiteral("table")).toObject();
    m_title->setText(root.value(QStringLiteral("title")).toString());
    m_paper->setCurrentText(page.value(QStringLiteral("paper")).toString(QStringLiteral("A4")));
    m_orientation->setCurrentIndex(std::max(
        0, m_orientation->findData(page.value(QStringLiteral("orientation")).toString(QStringLiteral("portrait")))));
    // MatchFixedString makes the lookup ignore case; a tag the table no longer has falls back to
    // index 0, the record order.
    const int order =
        m_order->findData(table.value(QStringLiteral("order")).toString(), Qt::UserRole, Qt::MatchFixedString);
    m_order->setCurrentIndex(std::max(0, order));
    m_filter->setText(table.value(QStringLiteral("filter")).toString());
    const QJsonObject bands = root.value(QStringLiteral("bands")).toObject();
    m_hasReportHeader->setChecked(bands.value(QStringLiteral("reportHeader")).isObject());
    m_hasPageHeader->setChecked(bands.value(QStringLiteral("pageHeader")).isObject());
    m_hasPageFooter->setChecked(bands.value(QStringLiteral("pageFooter")).isObject());
    m_hasReportFooter->setChecked(bands.value(QStringLiteral("reportFooter")).isObject());
    const bool label = m_doc.kind() == DesignDocument::Kind::Label;
    const bool cross = m_doc.kind() == DesignDocument::Kind::CrossTab;
    // Label definitions have no optional header or footer bands, so their boxes are disabled.
    for (QCheckBox* c : {m_hasReportHeader, m_hasPageHeader, m_hasPageFooter, m_hasReportFooter}) c->setEnabled(!label);
    m_labelBox->setVisible(label);
    m_crossBox->setVisible(cross);
    const QJsonObject l = root.value(QStringLiteral("label")).toObject();
    m_across->setValue(l.value(QStringLiteral("across")).toInt(1));
    m_down->setValue(l.value(QStringLiteral("down")).toInt(1));
    m_labelW->setValue(l.value(QStringLiteral("width")).toDouble());
    m_labelH->setValue(l.value(QStringLiteral("height")).toDouble());
    m_hGap->setValue(l.value(QStringLiteral("hGap")).toDouble());
    m_vGap->setValue(l.value(QStringLiteral("vGap")).toDouble());
    const QJsonObject c = root.value(QStringLiteral("crosstab")).toObject();
    m_ctRow->setCurrentText(c.value(QStringLiteral("row")).toString());
    m_ctColumn->setCurrentText(c.value(QStringLiteral("column")).toString());
    m_ctValue->setCurrentText(c.value(QStringLiteral("value")).toString());
    m_ctAggregate->setCurrentIndex(
        std::max(0, m_ctAggregate->findData(c.value(QStringLiteral("aggregate")).toString(QStringLiteral("sum")))));
    // Row and column totals default to on when the definition does not say.
    m_ctRowTotals->setChecked(c.value(QStringLiteral("rowTotals")).toBool(true));
    m_ctColumnTotals->setChecked(c.value(QStringLiteral("columnTotals")).toBool(true));
    m_ctRowCaption->setText(c.value(QStringLiteral("rowCaption")).toString());
    m_ctTotalCaption->setText(c.value(QStringLiteral("totalCaption")).toString(QStringLiteral("Summe")));
    m_ctPicture->setText(c.value(QStringLiteral("picture")).toString());
    m_ctRowWidth->setValue(c.value(QStringLiteral("rowWidth")).toDouble(50));
    m_ctColumnWidth->setValue(c.value(QStringLiteral("columnWidth")).toDouble(25));
  }
  m_loading = false;
}

// Rebuilds the selected element from the page widgets on a copy and stores it with setElement as
// one undo step. It does nothing while loading or unless exactly one element of a band is
// selected.
void ReportDesigner::applyElement() {
  const QString band = m_canvas->currentBand();
  if (m_loading || band.isEmpty() || m_canvas->selection().size() != 1) return;
  const int index = m_canvas->selection().first();
  QJsonObject e = m_doc.element(band, index);
  const QString type = e.value(QStringLiteral("type")).toString();
  // Disabled edits are skipped, so a key that does not fit the type stays as it was. An empty text
  // removes its key, except for the expression, which is kept as an empty string.
  auto setText = [&](const char* key, QLineEdit* edit) {
    if (!edit->isEnabled()) return;
    if (edit->text().isEmpty() && QLatin1String(key) != QLatin1String("expression"))
      e.remove(QLatin1String(key));
    else
      e.insert(QLatin1String(key), edit->text());
  };
  setText("text", m_elText);
  setText("expression", m_elExpr);
  setText("name", m_elName);
  setText("picture", m_elPicture);
  setText("fill", m_elFill);
  // A number left out means 0; it stays left out while it is 0.
  auto setNumber = [&](const char* key, double v) {
    if (e.contains(QLatin1String(key)) || v != 0) e.insert(QLatin1String(key), v);
  };
  setNumber("x", m_elX->value());
  setNumber("y", m_elY->value());
  setNumber("width", m_elW->value());
  setNumber("height", m_elH->value());
  // Line and box elements get no font, alignment or grow keys; only their line width is written.
  if (type != QLatin1String("line") && type != QLatin1String("box")) {
    // Only what differs from the report's font is kept with the element.
    const QJsonObject base = m_doc.root().value(QStringLiteral("font")).toObject();
    QJsonObject f;
    // The box shows the installed stand-in of a face; only a face the user picked is written.
    const QString face = m_elFont->currentFont().family();
    const QJsonValue oldFace = e.value(QStringLiteral("font")).toObject().value(QStringLiteral("face"));
    // Without a user pick, an existing stored face is kept and no face is added, so the family the
    // combo happens to show never overwrites the definition.
    if (m_fontPicked)
      f.insert(QStringLiteral("face"), face);
    else if (oldFace.isString())
      f.insert(QStringLiteral("face"), oldFace);
    // The size is compared against the base size or 9; a size equal to it is left out, so the
    // element follows later changes of the report font.
    if (m_elSize->value() != base.value(QStringLiteral("size")).toDouble(9))
      f.insert(QStringLiteral("size"), m_elSize->value());
    if (m_elBold->isChecked() != base.value(QStringLiteral("bold")).toBool())
      f.insert(QStringLiteral("bold"), m_elBold->isChecked());
    if (m_elItalic->isChecked() != base.value(QStringLiteral("italic")).toBool())
      f.insert(QStringLiteral("italic"), m_elItalic->isChecked());
    if (m_elUnderline->isChecked() != base.value(QStringLiteral("underline")).toBool())
      f.insert(QStringLiteral("underline"), m_elUnderline->isChecked());
    // An element whose font matches the base in every key loses its font object entirely.
    if (f.isEmpty())
      e.remove(QStringLiteral("font"));
    else
      e.insert(QStringLiteral("font"), f);
    const QString align = m_elAlign->currentData().toString();
    // Left is the default alignment and is stored by leaving the key out.
    if (align == QLatin1String("left"))
      e.remove(QStringLiteral("align"));
    else
      e.insert(QStringLiteral("align"), align);
    if (m_elGrow->isChecked())
      e.insert(QStringLiteral("canGrow"), true);
    else
      e.remove(QStringLiteral("canGrow"));
  } else {
    // The width is written when the key already exists or differs from the 0.2 default; the 1e-9
    // tolerance keeps rounding in the spin box from counting as a change.
    if (e.contains(QStringLiteral("lineWidth")) || std::abs(m_elLine->value() - 0.2) > 1e-9)
      e.insert(QStringLiteral("lineWidth"), m_elLine->value());
  }
  m_doc.setElement(band, index, e, QStringLiteral("Eigenschaft ändern"));
}

// Writes the band height only when it differs from the stored one. For a group band it writes
// expression, new page and repeat header together; while the expression is blank nothing is
// written, so the group keeps its last expression.
void ReportDesigner::applyBand() {
  const QString band = m_canvas->currentBand();
  if (m_loading || band.isEmpty()) return;
  if (m_bandHeight->value() != m_doc.band(band).value(QStringLiteral("height")).toDouble())
    m_doc.setBandHeight(band, m_bandHeight->value());
  const int g = DesignDocument::groupOf(band);
  if (g >= 0 && !m_groupExpr->text().trimmed().isEmpty())
    m_doc.setGroup(g, {{"expression", m_groupExpr->text().trimmed()},
                       {"newPage", m_groupNewPage->isChecked()},
                       {"repeatHeader", m_groupRepeat->isChecked()}});
}

// Writes the whole report page in one change; DesignDocument::change pushes a step only when
// something differs. The label object is replaced as a whole, while the cross-tab object is merged
// into the existing one, so keys this page does not edit survive.
void ReportDesigner::applyReport() {
  if (m_loading) return;
  m_doc.change(QStringLiteral("Reporteigenschaften"), [this](QJsonObject& root) {
    root.insert(QStringLiteral("title"), m_title->text());
    QJsonObject page = root.value(QStringLiteral("page")).toObject();
    page.insert(QStringLiteral("paper"), m_paper->currentText());
    page.insert(QStringLiteral("orientation"), m_orientation->currentData().toString());
    root.insert(QStringLiteral("page"), page);
    QJsonObject table = root.value(QStringLiteral("table")).toObject();
    const QString order = m_order->currentData().toString();
    // Empty data is the "(Satzreihenfolge)" entry, stored as no order key at all.
    if (order.isEmpty())
      table.remove(QStringLiteral("order"));
    else
      table.insert(QStringLiteral("order"), order);
    if (m_filter->text().trimmed().isEmpty())
      table.remove(QStringLiteral("filter"));
    else
      table.insert(QStringLiteral("filter"), m_filter->text().trimmed());
    root.insert(QStringLiteral("table"), table);
    // Label and cross-tab settings are written only for their own kind, so hidden sections never
    // add keys to other definitions.
    if (m_doc.kind() == DesignDocument::Kind::Label) {
      root.insert(QStringLiteral("label"), QJsonObject{{"across", m_across->value()},
                                                       {"down", m_down->value()},
                                                       {"width", m_labelW->value()},
                                                       {"height", m_labelH->value()},
                                                       {"hGap", m_hGap->value()},
                                                       {"vGap", m_vGap->value()}});
    }
    if (m_doc.kind() == DesignDocument::Kind::CrossTab) {
      QJsonObject c = root.value(QStringLiteral("crosstab")).toObject();
      c.insert(QStringLiteral("row"), m_ctRow->currentText());
      c.insert(QStringLiteral("column"), m_ctColumn->currentText());
      c.insert(QStringLiteral("value"), m_ctValue->currentText());
      c.insert(QStringLiteral("aggregate"), m_ctAggregate->currentData().toString());
      c.insert(QStringLiteral("rowTotals"), m_ctRowTotals->isChecked());
      c.insert(QStringLiteral("columnTotals"), m_ctColumnTotals->isChecked());
      c.insert(QStringLiteral("rowCaption"), m_ctRowCaption->text());
      c.insert(QStringLiteral("totalCaption"), m_ctTotalCaption->text());
      if (m_ctPicture->text().isEmpty())
        c.remove(QStringLiteral("picture"));
      else
        c.insert(QStringLiteral("picture"), m_ctPicture->text());
      c.insert(QStringLiteral("rowWidth"), m_ctRowWidth->value());
      c.insert(QStringLiteral("columnWidth"), m_ctColumnWidth->value());
      root.insert(QStringLiteral("crosstab"), c);
    }
  });
}

// ---- files, preview, help

bool ReportDesigner::save() {
  // A report from elsewhere, or one whose name the report directory would refuse, is saved
  // under a name chosen there.
  const QFileInfo file(m_doc.filePath());
  // canonicalPath resolves "..", symbolic links and different spellings, so only a file really
  // inside the report directory is saved in place.
  if (m_doc.filePath().isEmpty() || checkedReportFileName(file.fileName()).isEmpty() ||
      QDir(file.absolutePath()).canonicalPath() != QDir(m_setup.reportDirectory).canonicalPath())
    return saveAs();
  return saveTo(m_doc.filePath());
}

// Asks for a file name in the report directory and refuses any other directory. The name must pass
// checkedReportFileName, which also supplies the ".RPT" extension. Overwriting another existing
// report needs a Yes, with No as the default; saving over the document's own file asks nothing.
bool ReportDesigner::saveAs() {
  FileRequest request;
  request.kind = FileDialogKind::Save;
  request.caption = QStringLiteral("Report speichern unter");
  request.directory = m_setup.reportDirectory;
  request.fileName = m_doc.filePath().isEmpty() ? QString() : QFileInfo(m_doc.filePath()).fileName();
  request.filters = {QStringLiteral("Reports (*.RPT *.rpt)")};
  const QStringList chosen = UiService::instance().chooseFiles(request);
  if (chosen.isEmpty()) return false;
  const QString path = chosen.first();
  const QString dir = QFileInfo(path).absolutePath();
  if (QDir(dir).canonicalPath() != QDir(m_setup.reportDirectory).canonicalPath()) {
    ask(QStringLiteral("Reports werden im Report-Verzeichnis %1 gespeichert.")
            .arg(QDir::toNativeSeparators(m_setup.reportDirectory)));
    return false;
  }
  const QString name = checkedReportFileName(QFileInfo(path).fileName());
  if (name.isEmpty()) {
    ask(QStringLiteral("\"%1\" ist kein erlaubter Name für einen Report: erlaubt sind Buchstaben, Ziffern, _ und -, "
                       "höchstens 64 Zeichen.")
            .arg(QFileInfo(path).fileName()));
    return false;
  }
  // The target is built from the checked name, not from the chosen path, so the stored name always
  // has the form checkedReportFileName returns.
  const QString target = resolvePath(QDir(m_setup.reportDirectory).filePath(name));
  if (QFileInfo::exists(target) &&
      QFileInfo(target).canonicalFilePath() != QFileInfo(m_doc.filePath()).canonicalFilePath()) {
    MessageRequest box;
    box.icon = MsgIcon::Question;
    box.caption = kCaption;
    box.text = QStringLiteral("Der Report %1 besteht schon. Überschreiben?").arg(QFileInfo(target).fileName());
    box.buttons = MsgButtons::YesNo;
    box.defaultButton = MsgAnswer::No;
    if (UiService::instance().message(box) != MsgAnswer::Yes) return false;
  }
  return saveTo(target);
}

// Runs check first, so a definition the engine cannot read is never written; the reason then comes
// from check, while a write failure shows save's own message with the stop icon.
bool ReportDesigner::saveTo(const QString& path) {
  QString error;
  if (!m_doc.check(&error)) {
    ask(QStringLiteral("Der Report kann so nicht gespeichert werden: %1").arg(error));
    return false;
  }
  if (!m_doc.save(path, &error)) {
    ask(error, MsgIcon::Stop);
    return false;
  }
  updateTitle();
  return true;
}

// Writes a copy of the definition to a temporary directory and opens it with RpReport, since the
// report takes a file path. Using a separate DesignDocument leaves m_doc's path and undo state
// untouched.
bool ReportDesigner::preview() {
  QString error;
  if (!m_doc.check(&error)) {
    ask(QStringLiteral("Keine Vorschau möglich: %1").arg(error));
    return false;
  }
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("VORSCHAU.RPT"));
  DesignDocument copy;
  copy.reset(m_doc.root());
  // When the temporary directory is not valid no error text is set, so the generic message is
  // shown.
  if (!dir.isValid() || !copy.save(file, &error)) {
    ask(error.isEmpty() ? QStringLiteral("Keine Vorschau möglich.") : error, MsgIcon::Stop);
    return false;
  }
  RpReport report(this, file, m_setup.dataDirectory);
  bool shown = false;
  if (report.isValid()) {
    // The preview uses the default printer.
    report.printerDevice().setPrinterToDefault();
    shown = report.printPreview(QStringLiteral("Vorschau"), QStringLiteral("VUZIRE.PRN"),
                                m_doc.root().value(QStringLiteral("title")).toString(),
                                QStringLiteral("Es wird gedruckt..."));
  } else {
    ask(QStringLiteral("Keine Vorschau möglich: %1").arg(report.errorText()));
  }
  // The report is closed before the QTemporaryDir goes out of scope and removes the file.
  report.close();
  return shown;
}

// One help window is shared by all designers and parented to the application. The QPointer becomes
// null when that window is deleted, so the next call creates a new one.
void ReportDesigner::showHelp() {
  static QPointer<gui::HelpDisplay> help;
  if (!help) help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), qApp);
  help->show(QStringLiteral("Reportdesigner"));
}

// A modified document asks Yes/No/Cancel. Cancel, or Yes followed by a failed or cancelled save,
// keeps the window open; No closes it and drops the changes.
void ReportDesigner::closeEvent(QCloseEvent* event) {
  if (m_doc.isModified()) {
    MessageRequest box;
    box.icon = MsgIcon::Question;
    box.caption = kCaption;
    box.text = m_doc.filePath().isEmpty() ? QStringLiteral("Die Änderungen an dem neuen Ausdruck speichern?")
                                          : QStringLiteral("Die Änderungen an %1 speichern?").arg(displayName());
    box.buttons = MsgButtons::YesNoCancel;
    const MsgAnswer answer = UiService::instance().message(box);
    if (answer == MsgAnswer::Cancel || (answer == MsgAnswer::Yes && !save())) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace vz::report
