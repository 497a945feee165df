#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/expression.h"
#include "platform/grid/rowindex.h"

namespace vz::grid {

// A colour condition: where the expression is true on a record, its text and background take
// these colours (an invalid colour or Qt::NoBrush leaves that part as it is).
struct ColorCondition {
  db::Expression condition;
  QColor text;
  QBrush background;
};

// One column of a grid: a field of the table or an expression over the record.
struct GridColumn {
  QString name;  // the field's name, or a name for an expression column
  db::Expression expression;
  QString caption;
  int fieldPos = 0;   // 1-based field position; 0 for an expression column
  QChar type = u'C';  // the field's type, or that of the expression's first value
  int length = 10;
  int decimals = 0;
  int width = -1;           // pixels; -1: from the field's length and the caption
  Qt::Alignment alignment;  // none: numbers right, everything else left
  bool editable = true;     // field columns only
  bool checkBox = false;    // logical values as check boxes
  bool dateText = false;    // a date kept as text "DD.MM.YYYY": the empty-date text shows as blank
  QList<ColorCondition> colors;
};

// The rows and columns of a table server for a grid: rows are the records the server's
// navigation visits, found on demand (RowIndex); cells are read without moving the server. The
// model follows the server's notifications: a changed record shows at once, an appended one
// becomes a row, a new filter or order lays the rows out anew. Cells are written only once the
// grid is made writable (setReadOnly(false)), and then under the record lock; an entry the field
// cannot hold (no date, no number, a number too wide, text too long …) is refused before anything
// is locked or written, and an entry left as it was writes nothing.
class ServerModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kFetch = 1024;

  explicit ServerModel(QObject* parent = nullptr);

  // Binds a server (not owned) with a column per field named, or per field of the table.
  void setServer(db::DbServer* server, const QStringList& fields = {});
  db::DbServer* server() const { return m_server; }

  // Columns.
  GridColumn fieldColumn(const QString& field) const;
  GridColumn expressionColumn(const QString& name, const QString& expression) const;
  void setColumns(const QList<GridColumn>& columns);
  void addColumn(const GridColumn& column);
  const QList<GridColumn>& columns() const { return m_columns; }
  GridColumn& column(int index) { return m_columns[index]; }
  // 0-based, -1 for an unknown name (any case).
  int columnIndex(QStringView name) const;
  // Conditions over the whole row (after those of the column).
  void addRowColor(const ColorCondition& condition);
  // Row backgrounds in turn, used where no condition gives one.
  void setAlternatingBackgrounds(const QList<QBrush>& backgrounds);
  // No cell is written until the grid's window allows it.
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool isReadOnly() const { return m_readOnly; }

  // Finds the rows anew and drops what was read (changes of other users show).
  void refresh();
  // Reads the values of the rows found anew, keeping the rows and the views' places.
  void rereadValues();
  RowIndex& rows() { return m_rows; }
  std::uint32_t recnoAt(int row) { return m_rows.recnoAt(row); }
  int rowOf(std::uint32_t recno);
  // The record the server stands on (the record selector's row).
  std::uint32_t currentRecno() const { return m_current; }

  // The text a value shows in a column.
  static QString displayText(const GridColumn& column, const Value& value);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  // The server moved to another record (by whatever means).
  void currentRecordChanged(std::uint32_t recno);
  // A write was refused because another user holds the record.
  void lockRefused();
  // A typed value was refused because its field cannot hold it; `text` says why, for the user.
  void valueRefused(const QString& text);

 private:
  struct Row {
    std::vector<Value> values;
    std::vector<QColor> text;
    std::vector<QBrush> background;
  };
  const Row& row(int r) const;
  void serverNotified(db::DbServer::Notify kind, quint32 recno);
  void relayout();
  // The value a cell's entry gives its field; false with the reason when the field cannot hold it.
  bool toFieldValue(const GridColumn& column, const QVariant& value, int role, Value& out, QString& why) const;
  // Whether the text survives the table's code page (a sign it lacks would be stored as "?").
  bool storable(const QString& text) const;

  QPointer<db::DbServer> m_server;
  QList<GridColumn> m_columns;
  QList<ColorCondition> m_rowColors;
  QList<QBrush> m_alternating;
  mutable RowIndex m_rows;
  mutable QHash<std::uint32_t, Row> m_cache;
  std::uint32_t m_current = 0;
  bool m_readOnly = true;
  bool m_writing = false;
};

}  // namespace vz::grid
