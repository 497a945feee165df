/*
 * Implements the browse grid as a QTableView over a ServerModel whose current row and the server's
 * current record follow each other. The grid moves the server in currentChanged, and the server
 * moves the grid through currentRecordChanged into followServer. The m_following flag stops each
 * direction from starting the other. Frozen columns are a second QTableView over the same model
 * and selection model, laid over the left columns, with its vertical scroll bar linked both ways,
 * and placeFrozen sets its geometry again after each width, header or size change. When the
 * enclosing MDI subwindow becomes active, the row values are read anew.
 */
#include "platform/grid/databrowser.h"

#include <QEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "platform/gui/textbox.h"
#include "platform/gui/window.h"

namespace vz::grid {

DataBrowser::DataBrowser(gui::Window* owner, int id) : DataBrowser(owner, templateOf(owner, id)) {}

DataBrowser::DataBrowser(gui::Window* owner, const gui::ControlTemplate& t)
    : QTableView(surfaceOf(owner)), Control(this, owner, t), m_model(new ServerModel(this)) {
  setModel(m_model);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setReadOnly(true);  // a list shows; a window made for writing in its cells opts in
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are the font height plus 6 pixels, e.g. 20 px for a 14 px font, and in Fixed mode they
  // share that one height, which the frozen view copies so both views line up.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setHighlightSections(false);
  // The server-to-grid direction: the model reports a new current record and the grid moves to its
  // row.
  connect(m_model, &ServerModel::currentRecordChanged, this, &DataBrowser::followServer);
  // A reset (new server, relayout) brings the columns back with default widths, so the set or
  // computed widths are applied again.
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
  connect(m_model, &ServerModel::lockRefused, this, [] {
    gui::TextBox(QStringLiteral("Hinweis"), QStringLiteral("Eintrag im Moment nicht möglich!"), MsgButtons::Ok,
                 MsgIcon::Information)
        .show();
  });
  connect(m_model, &ServerModel::valueRefused, this, [](const QString& text) {
    gui::TextBox(QStringLiteral("Eingabe nicht möglich"), text, MsgButtons::Ok, MsgIcon::Exclamation).show();
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!Control::owner() || !index.isValid()) return;
    gui::ControlEvent e;
    e.control = this;
    // Only the column is passed, counted from 1 as the layouts count; the row is the server's
    // current record, which the grid already moved to.
    e.column = index.column() + 1;
    Control::owner()->cellDoubleClick(e);
  });
  attach(t);
}

void DataBrowser::applyStyle(gui::Styles s) {
  // Only turns read-only on; a style without the flag leaves the current setting as it is.
  if (s & gui::dlg::ReadOnly) setReadOnly(true);
}

void DataBrowser::use(db::DbServer* server, const QStringList& fields) {
  m_model->setServer(server, fields);
  applyWidths();
  // At end of file there is no record to show, so the grid keeps no current row.
  if (server && !server->eof()) followServer(server->recNo());
}

void DataBrowser::addColumn(const GridColumn& column) {
  m_model->addColumn(column);
  applyWidths();
  updateFrozen();
}

void DataBrowser::setCaption(int n, const QString& caption) {
  // Column numbers outside 1 … columnCount are ignored; the model's section is n - 1, so only that
  // header section repaints.
  if (n < 1 || n > columnCount()) return;
  column(n).caption = caption;
  emit m_model->headerDataChanged(Qt::Horizontal, n - 1, n - 1);
}

void DataBrowser::setWidth(int n, int pixels) {
  if (n < 1 || n > columnCount()) return;
  column(n).width = pixels;
  applyWidths();
}

void DataBrowser::setAlignment(int n, Qt::Alignment alignment) {
  if (n < 1 || n > columnCount()) return;
  column(n).alignment = alignment;
  // The model reads the alignment in data() for TextAlignmentRole, so a repaint is all that is
  // needed.
  viewport()->update();
}

bool DataBrowser::addColorCondition(int n, const QString& expression, const QColor& text, const QBrush& background) {
  const db::Expression e = db::Expression::parse(expression);
  // An expression that does not parse, or an n outside 0 … columnCount, adds nothing and returns
  // false.
  if (!e.isValid() || n < 0 || n > columnCount()) return false;
  const ColorCondition c{e, text, background};
  if (n == 0)
    m_model->addRowColor(c);
  else
    column(n).colors << c;
  // The model's cached rows hold colours worked out earlier, so they are rebuilt for the new
  // condition to show.
  m_model->refresh();
  return true;
}

void DataBrowser::setAlternatingBackgrounds(const QList<QBrush>& backgrounds) {
  m_model->setAlternatingBackgrounds(backgrounds);
}

void DataBrowser::setCellMode(bool on) {
  setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  // Both views share one selection model, so the frozen view must select in the same way.
  if (m_frozen) m_frozen->setSelectionBehavior(selectionBehavior());
}

void DataBrowser::setRecordSelector(bool on) {
  verticalHeader()->setVisible(on);
  // The selector is as wide as the marker glyph plus 10 pixels; the frozen view starts right of
  // it, so it is placed again.
  if (on) verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 10);
  placeFrozen();
}

void DataBrowser::setFrozenColumns(int n) {
  // A negative count is taken as 0, which removes the frozen view.
  m_frozenCount = qMax(0, n);
  updateFrozen();
}

void DataBrowser::setCaptionHeight(int pixels) {
  horizontalHeader()->setFixedHeight(pixels);
  if (m_frozen) m_frozen->horizontalHeader()->setFixedHeight(pixels);
  // The frozen view's height includes the caption height, so its geometry is set again.
  placeFrozen();
}

void DataBrowser::setCaptionFont(const QFont& font) {
  horizontalHeader()->setFont(font);
  if (m_frozen) m_frozen->horizontalHeader()->setFont(font);
}

void DataBrowser::setDataFont(const QFont& font) {
  setFont(font);
  // The row height follows the new font, and the automatic column widths depend on its digit
  // width, hence applyWidths below.
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
  if (m_frozen) {
    m_frozen->setFont(font);
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  }
  applyWidths();
}

void DataBrowser::setReadOnly(bool on) {
  m_model->setReadOnly(on);
  // Without edit triggers a typed key searches the current column (QAbstractItemView's keyboard
  // search), as in any list of the desktop.
  setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                     : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // The frozen view mirrors the triggers, so editing starts the same way in either view.
  if (m_frozen) m_frozen->setEditTriggers(editTriggers());
}

int DataBrowser::currentColumn() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() + 1 : 0;
}

bool DataBrowser::event(QEvent* e) {
  // Only after Show or a change of parent may the grid sit inside an MDI subwindow, so the watch
  // is set up then. When preDispatch returns true, QTableView never sees the event.
  if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) watchActivation();
  return preDispatch(e) || QTableView::event(e);
}

// Another workstation may have changed the rows while this window stood in the background.
void DataBrowser::watchActivation() {
  QMdiSubWindow* frame = nullptr;
  // Walks up the parents to the nearest enclosing QMdiSubWindow.
  for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
  QMdiArea* area = frame ? frame->mdiArea() : nullptr;
  // Being in no area, or in the area already watched, changes nothing; a move into another area
  // moves the connection. m_watchedArea is a QPointer, so an area that was deleted reads as null.
  if (!area || area == m_watchedArea) return;
  if (m_watchedArea) disconnect(m_watchedArea, &QMdiArea::subWindowActivated, this, nullptr);
  m_watchedArea = area;
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
    // Reacts only when the subwindow that became active contains this grid.
    if (active && active->isAncestorOf(this)) rereadRows();
  });
}

void DataBrowser::rereadRows() { m_model->rereadValues(); }

void DataBrowser::refresh() {
  m_model->refresh();
  if (server() && !server()->eof()) followServer(server()->recNo());
}

void DataBrowser::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Ignores changes made by followServer, an invalid index and moves within one row: only a change
  // of row moves the server.
  if (m_following || !current.isValid() || (previous.isValid() && previous.row() == current.row())) return;
  // The user moved: the server follows.
  db::DbServer* s = server();
  // 0 when the row is not known; the server then stays where it is.
  const std::uint32_t recno = m_model->recnoAt(current.row());
  if (s && recno != 0 && s->recNo() != recno) {
    // The flag keeps a currentRecordChanged coming back from goTo from running followServer while
    // the grid is already on that row.
    m_following = true;
    s->goTo(recno);
    m_following = false;
  }
}

QModelIndex DataBrowser::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Ctrl+End finds rows until the order ends; Page Down finds one more batch, and only while rows
  // remain. The do-while fetches at least once.
  if (action == MoveEnd || (action == MovePageDown && m_model->canFetchMore({}))) {
    // The rows below are not all found yet: find them (up to the end for Ctrl+End).
    do m_model->fetchMore({});
    while (action == MoveEnd && m_model->canFetchMore({}));
  }
  return QTableView::moveCursor(action, modifiers);
}

void DataBrowser::followServer(std::uint32_t recno) {
  if (m_following) return;
  // rowOf may find rows up to the record, and the model tells the views about them. Record 0, or a
  // record among no rows, clears the current row.
  const int row = recno == 0 ? -1 : m_model->rowOf(recno);
  m_following = true;
  if (row < 0) {
    selectionModel()->clearCurrentIndex();
    clearSelection();
  } else {
    // currentIndex() has column -1 when there is none; the grid then lands in the first column.
    const int col = qMax(0, currentIndex().column());
    setCurrentIndex(m_model->index(row, col));
    scrollTo(m_model->index(row, col));
  }
  m_following = false;
}

void DataBrowser::applyWidths() {
  const QFontMetrics fm(font());
  const int digit = fm.horizontalAdvance(u'0');
  for (int i = 0; i < m_model->columnCount(); ++i) {
    const GridColumn& c = m_model->columns()[i];
    int width = c.width;
    // A width of 0 or less means automatic: the field length in characters (10 for D, 3 for L, at
    // most 60), measured in zeros, or the caption if that is wider, plus 12. Example: length 20
    // and a 7 px digit give 140, and with a 50 px caption the width is 152.
    if (width <= 0) {
      int chars = c.length;
      if (c.type == u'D') chars = 10;
      if (c.type == u'L') chars = 3;
      width = qMax(digit * qMin(chars, 60), horizontalHeader()->fontMetrics().horizontalAdvance(c.caption)) + 12;
    }
    setColumnWidth(i, width);
    if (m_frozen) m_frozen->setColumnWidth(i, width);
  }
  placeFrozen();
}

void DataBrowser::updateFrozen() {
  if (m_frozenCount == 0) {
    // No frozen columns: the overlay view is deleted and the main view shows every column itself.
    delete m_frozen;
    m_frozen = nullptr;
    return;
  }
  if (!m_frozen) {
    // A second view over the same rows lies on the left columns and scrolls only up and down.
    m_frozen = new QTableView(this);
    m_frozen->setModel(m_model);
    // A shared selection model keeps the current cell and the selection the same in both views.
    m_frozen->setSelectionModel(selectionModel());
    // Keyboard focus stays in the main view, which drives the server.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(verticalScrollMode());
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_frozen->horizontalHeader()->setFont(horizontalHeader()->font());
    // Only a fixed caption height, where minimum equals maximum as setFixedHeight leaves it, is
    // copied; otherwise each header keeps its own.
    if (horizontalHeader()->minimumHeight() == horizontalHeader()->maximumHeight())
      m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Linked both ways; setValue emits valueChanged only when the value changes, so the two links
    // do not loop.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // Resizing a frozen column in the main header resizes its copy and moves the overlay's right
    // edge with it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
      if (m_frozen && section < m_frozenCount) {
        m_frozen->setColumnWidth(section, size);
        placeFrozen();
      }
    });
    // A double click on a frozen cell arrives as the main view's doubleClicked and reaches the
    // owner's handler.
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    // The frozen view is painted over the main viewport, covering its left columns.
    viewport()->stackUnder(m_frozen);
    m_frozen->show();
  }
  for (int i = 0; i < m_model->columnCount(); ++i) {
    // Only the first m_frozenCount columns stay shown in the overlay; all columns take the main
    // view's widths.
    m_frozen->setColumnHidden(i, i >= m_frozenCount);
    m_frozen->setColumnWidth(i, columnWidth(i));
  }
  placeFrozen();
}

void DataBrowser::placeFrozen() {
  if (!m_frozen) return;
  int width = 0;
  // The frozen count may exceed the columns, so the sum stops at the last column. Example: frozen
  // widths 80 and 120 give an overlay 200 px wide.
  for (int i = 0; i < m_frozenCount && i < m_model->columnCount(); ++i) width += columnWidth(i);
  // The overlay starts right of the record selector and frame and reaches from the caption to the
  // bottom of the viewport.
  m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                        viewport()->height() + horizontalHeader()->height());
}

void DataBrowser::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  placeFrozen();
}

void DataBrowser::updateGeometries() {
  QTableView::updateGeometries();
  // Runs whenever headers or scroll bars change size, which moves the area the overlay must cover.
  placeFrozen();
}

void DataBrowser::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!m_frozen || !index.isValid()) {
    QTableView::scrollTo(index, hint);
    return;
  }
  if (index.column() < m_frozenCount) {
    // A frozen cell is always in sight sideways: scroll only up and down.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
    return;
  }
  // Keep the cell clear of the frozen columns lying over the view.
  QTableView::scrollTo(index, hint);
  // After the normal scroll, the cell may still lie under the overlay: the view scrolls left by
  // the overlap. Example: frozen width 200 and the cell's left edge at 150 lower the scroll value
  // by 50, so the cell starts at 200.
  int frozen = 0;
  for (int i = 0; i < m_frozenCount; ++i) frozen += columnWidth(i);
  const int left = visualRect(index).left();
  if (left < frozen) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozen - left));
}

}  // namespace vz::grid
