#pragma once

#include <QMdiArea>
#include <QPointer>
#include <QTableView>

#include "platform/gui/control.h"
#include "platform/grid/servermodel.h"

namespace vz::grid {

// The browse grid: a table view over a table server, placed from a window's template like any
// control (`new DataBrowser(this, 100)` in place of the template's grid entry). Its current row
// is the server's current record both ways: moving in the grid moves the server, moving the
// server (a data window's navigation, a search) moves the grid. A double click tells the window
// through cellDoubleClick() with the column counted from 1.
class DataBrowser : public QTableView, public gui::Control {
  Q_OBJECT
 public:
  DataBrowser(gui::Window* owner, int id);
  DataBrowser(gui::Window* owner, const gui::ControlTemplate& t);

  // Binds the server (not owned): a column per named field, or per field of the table.
  void use(db::DbServer* server, const QStringList& fields = {});
  db::DbServer* server() const { return m_model->server(); }
  ServerModel* serverModel() const { return m_model; }

  // Columns, counted from 1 as the layouts count them.
  int columnCount() const { return m_model->columnCount(); }
  GridColumn& column(int n) { return m_model->column(n - 1); }
  int columnNumber(QStringView name) const { return m_model->columnIndex(name) + 1; }
  void addColumn(const GridColumn& column);
  void setCaption(int n, const QString& caption);
  void setWidth(int n, int pixels);
  void setAlignment(int n, Qt::Alignment alignment);
  // A colour condition on an expression (program text) for column n, or for the whole row when
  // n is 0. `text` invalid or `background` Qt::NoBrush: that part stays.
  bool addColorCondition(int n, const QString& expression, const QColor& text, const QBrush& background);
  void setAlternatingBackgrounds(const QList<QBrush>& backgrounds);

  // Cell mode moves a cell cursor; row mode selects whole rows.
  void setCellMode(bool on);
  bool cellMode() const { return selectionBehavior() == QAbstractItemView::SelectItems; }
  // The column of the record selector at the left, marking the current record.
  void setRecordSelector(bool on);
  // The first n columns stay in place while the others scroll sideways.
  void setFrozenColumns(int n);
  int frozenColumns() const { return m_frozenCount; }
  void setCaptionHeight(int pixels);
  void setCaptionFont(const QFont& font);
  void setDataFont(const QFont& font);
  // Whether cells can be edited. A grid is read-only until its window calls setReadOnly(false);
  // then each column may still forbid it (GridColumn::editable).
  void setReadOnly(bool on);
  bool isReadOnly() const { return m_model->isReadOnly(); }
  // The current column, counted from 1 (0: none).
  int currentColumn() const;
  // Reads the rows anew (other users' changes show) and takes the server's current record.
  void refresh();
  // Reads the shown rows' values anew, leaving rows, place and current record as they are. Runs
  // by itself whenever the browser's window becomes the active one in the main window.
  void rereadRows();

 protected:
  bool event(QEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Ctrl+End goes to the last record, finding the rows up to it.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void updateGeometries() override;
  void applyStyle(gui::Styles s) override;

 private:
  void followServer(std::uint32_t recno);
  void watchActivation();
  void applyWidths();
  void updateFrozen();
  void placeFrozen();

  ServerModel* m_model;
  QTableView* m_frozen = nullptr;
  int m_frozenCount = 0;
  bool m_following = false;
  QPointer<QMdiArea> m_watchedArea;
};

}  // namespace vz::grid
