/*
 * Supplies the Qt table model for the browse grid: RowIndex gives the rows, and each GridColumn
 * evaluates its expression at a row's record number without moving the server. row() builds a
 * record's values and colours once and caches them by record number. Edits go through setData,
 * where toFieldValue checks the text against the field's type and size, and the value is written
 * under a record lock. serverNotified keeps the current record, the cache and the rows in step
 * with the server. Depending on what changed, it repaints a row, adds a row or lays the rows out
 * again. Rows are found kFetch at a time, and views are told of each row found.
 */
#include "platform/grid/servermodel.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/base/date.h"
#include "platform/base/picture.h"
#include "platform/db/numbertext.h"

namespace vz::grid {

namespace {
// When full, the cache is cleared as a whole rather than record by record.
constexpr int kCacheRows = 2048;

QString numberPicture(int length, int decimals) {
  if (decimals <= 0) return QString(qMax(1, length), u'9');
  // Length 8 with 2 decimals gives 5 nines, a point and 2 nines; length 5 with none gives 5 nines.
  return QString(qMax(1, length - decimals - 1), u'9') + u'.' + QString(decimals, u'9');
}

bool isNumeric(QChar type) { return type == u'N' || type == u'F'; }
}  // namespace

ServerModel::ServerModel(QObject* parent) : QAbstractTableModel(parent) {}

void ServerModel::setServer(db::DbServer* server, const QStringList& fields) {
  beginResetModel();
  // Notifications from the old server stop reaching this model.
  if (m_server) disconnect(m_server, nullptr, this, nullptr);
  m_server = server;
  m_rows.setServer(server);
  m_cache.clear();
  m_columns.clear();
  m_current = 0;
  if (server) {
    connect(server, &db::DbServer::notified, this, &ServerModel::serverNotified);
    // A server destroyed while bound is dropped, so the model keeps no pointer to it.
    connect(server, &QObject::destroyed, this, [this] { setServer(nullptr); });
    QStringList names = fields;
    if (names.isEmpty())
      for (int i = 1; i <= server->fCount(); ++i) names << server->fieldName(i);
    for (const QString& f : names) m_columns << fieldColumn(f);
    // At end of file the model has no current record (0).
    m_current = server->eof() ? 0 : server->recNo();
    m_rows.discover(kFetch);
  }
  endResetModel();
}

GridColumn ServerModel::fieldColumn(const QString& field) const {
  GridColumn c;
  c.name = field.toUpper();
  c.caption = c.name;
  c.expression = db::Expression::parse(field);
  if (m_server) {
    c.fieldPos = m_server->fieldPos(field);
    // A name that is no field keeps fieldPos at 0 or below, which flags() treats as not writable.
    if (c.fieldPos > 0) {
      const db::FieldDef def = m_server->dbStruct().at(c.fieldPos - 1);
      c.name = def.name;
      c.caption = def.name;
      c.type = def.type;
      c.length = def.length;
      c.decimals = def.decimals;
    }
  }
  return c;
}

GridColumn ServerModel::expressionColumn(const QString& name, const QString& expression) const {
  GridColumn c;
  c.name = name;
  c.caption = name;
  c.expression = db::Expression::parse(expression);
  c.editable = false;
  // The type is guessed from the value at record 1; an empty table leaves the defaults.
  if (m_server && m_server->used() && m_server->recCount() > 0) {
    const Value v = m_server->evaluateAt(c.expression, 1);
    if (v.isNumber()) c.type = u'N';
    if (v.isDate()) c.type = u'D';
    if (v.isLogic()) c.type = u'L';
    if (v.isString()) c.length = int(v.toString().size());
  }
  return c;
}

void ServerModel::setColumns(const QList<GridColumn>& columns) {
  beginResetModel();
  m_columns = columns;
  m_cache.clear();
  endResetModel();
}

void ServerModel::addColumn(const GridColumn& column) {
  beginInsertColumns({}, int(m_columns.size()), int(m_columns.size()));
  m_columns << column;
  // Cached rows hold one value per column, so they are built again.
  m_cache.clear();
  endInsertColumns();
}

int ServerModel::columnIndex(QStringView name) const {
  for (qsizetype i = 0; i < m_columns.size(); ++i)
    if (name.compare(m_columns[i].name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

void ServerModel::addRowColor(const ColorCondition& condition) {
  m_rowColors << condition;
  m_cache.clear();
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ServerModel::setAlternatingBackgrounds(const QList<QBrush>& backgrounds) {
  m_alternating = backgrounds;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ServerModel::refresh() {
  // refresh rebuilds the rows from scratch, whereas rereadValues keeps them and only reads their
  // values again.
  if (m_server) m_server->forgetCachedRecords();
  relayout();
}

void ServerModel::rereadValues() {
  if (m_server) m_server->forgetCachedRecords();
  m_cache.clear();
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ServerModel::rowOf(std::uint32_t recno) {
  const int before = m_rows.knownRows();
  const int row = m_rows.rowOf(recno);
  const int after = m_rows.knownRows();
  // rowOf may have found rows on its way to the record, and views only see rows announced through
  // insertRows.
  if (after > before) {
    // rowOf found rows on the way: tell the views.
    beginInsertRows({}, before, after - 1);
    endInsertRows();
  }
  return row;
}

QString ServerModel::displayText(const GridColumn& column, const Value& value) {
  if (value.isNil()) return {};
  if (value.isNumber()) {
    // Field columns use the field's own picture; expression columns are formatted without one.
    const QString picture = column.fieldPos > 0 ? numberPicture(column.length, column.decimals) : QString();
    return transform(value.toNumber(), picture).trimmed();
  }
  if (value.isDate()) return dtoc(value.toDate());
  if (value.isLogic()) return value.toLogic() ? QStringLiteral("T") : QStringLiteral("F");
  QString text = value.toString();
  while (text.endsWith(u' ')) text.chop(1);
  // A text column marked dateText whose trimmed text is ".  ." shows nothing.
  if (column.dateText && text.trimmed() == QLatin1String(".  .")) return {};
  return text;
}

const ServerModel::Row& ServerModel::row(int r) const {
  const std::uint32_t recno = m_rows.recnoAt(r);
  auto it = m_cache.constFind(recno);
  if (it != m_cache.constEnd()) return *it;
  // Keyed by record number, so a record keeps its entry while its row number shifts.
  if (m_cache.size() >= kCacheRows) m_cache.clear();
  Row row;
  const size_t n = size_t(m_columns.size());
  row.values.resize(n);
  row.text.resize(n);
  row.background.resize(n, QBrush(Qt::NoBrush));
  QColor rowText;
  QBrush rowBackground(Qt::NoBrush);
  // Record 0 (a row out of range) gets empty values and no colours.
  if (m_server && recno != 0) {
    for (const ColorCondition& c : m_rowColors)
      if (m_server->evaluateAt(c.condition, recno).toLogic()) {
        // Among the row conditions that hold, the first to give a text colour wins, and background
        // is chosen on its own the same way.
        if (c.text.isValid() && !rowText.isValid()) rowText = c.text;
        if (c.background.style() != Qt::NoBrush && rowBackground.style() == Qt::NoBrush) rowBackground = c.background;
      }
    for (size_t i = 0; i < n; ++i) {
      const GridColumn& col = m_columns[qsizetype(i)];
      row.values[i] = m_server->evaluateAt(col.expression, recno);
      row.text[i] = rowText;
      row.background[i] = rowBackground;
      // A column's own conditions come before the row's.
      for (const ColorCondition& c : col.colors)
        if (m_server->evaluateAt(c.condition, recno).toLogic()) {
          if (c.text.isValid()) row.text[i] = c.text;
          if (c.background.style() != Qt::NoBrush) row.background[i] = c.background;
          // Only the first column condition that holds applies, and it overrides just the parts it
          // sets.
          break;
        }
    }
  }
  return *m_cache.insert(recno, std::move(row));
}

int ServerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.knownRows(); }

int ServerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant ServerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= m_columns.size()) return {};
  const GridColumn& column = m_columns[index.column()];
  const size_t c = size_t(index.column());
  switch (role) {
    case Qt::DisplayRole:
      // A check box column shows its state only, not text.
      if (column.checkBox) return {};
      return displayText(column, row(index.row()).values[c]);
    case Qt::EditRole:
      return displayText(column, row(index.row()).values[c]);
    case Qt::CheckStateRole:
      if (!column.checkBox) return {};
      return row(index.row()).values[c].toLogic() ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole: {
      const QColor& color = row(index.row()).text[c];
      return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::BackgroundRole: {
      const QBrush& brush = row(index.row()).background[c];
      if (brush.style() != Qt::NoBrush) return brush;
      // Brushes take turns by row: with two brushes, even rows get the first.
      if (!m_alternating.isEmpty()) return m_alternating[index.row() % m_alternating.size()];
      return {};
    }
    case Qt::TextAlignmentRole:
      // An explicit alignment keeps vertical centring; otherwise N and F columns align right.
      if (column.alignment) return int(column.alignment | Qt::AlignVCenter);
      return int((isNumeric(column.type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant ServerModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].caption;
    return {};
  }
  // The record selector: a mark on the server's current record.
  if (role == Qt::DisplayRole)
    return m_current != 0 && m_rows.cachedRow(m_current) == section ? QStringLiteral("▶") : QString();
  return {};
}

Qt::ItemFlags ServerModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const GridColumn& column = m_columns[index.column()];
  // Writable only when the grid and the server allow writing, the column allows it and it shows a
  // real field.
  const bool writable = !m_readOnly && column.editable && column.fieldPos > 0 && m_server && !m_server->isReadOnly();
  if (writable) f |= column.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return f;
}

namespace {

const QString kOldValueStays = QStringLiteral("\r\nDer alte Wert bleibt erhalten.");

// "1,50" into a field of one decimal: the digits beyond the field's decimals are not all zero.
bool moreDecimalsThan(QStringView text, int decimals) {
  const qsizetype comma = text.indexOf(u',');
  if (comma < 0) return false;
  const QStringView beyond = text.mid(comma + 1 + qMax(0, decimals));
  // "1,25" into a field of one decimal leaves "5" beyond and is refused; only a comma counts as
  // the separator.
  return std::any_of(beyond.begin(), beyond.end(), [](QChar c) { return c != u'0'; });
}

// The year of a date entry that ctod took: the digits after the last separator.
bool fourDigitYear(QStringView text) {
  // With no separator, last is -1 and the whole text is the year. "1.4.2025" passes; "1.4.25" does
  // not.
  const qsizetype last = std::max({text.lastIndexOf(u'.'), text.lastIndexOf(u'/'), text.lastIndexOf(u'-')});
  return text.mid(last + 1).trimmed().size() == 4;
}

}  // namespace

bool ServerModel::storable(const QString& text) const {
  bool lossless = true;
  (void)encode(m_server ? m_server->codePage() : CodePage::Ansi, text, &lossless);
  return lossless;
}

bool ServerModel::toFieldValue(const GridColumn& column, const QVariant& value, int role, Value& out,
                               QString& why) const {
  if (column.checkBox && role == Qt::CheckStateRole) {
    out = value.toInt() == Qt::Checked;
    return true;
  }
  const QString text = value.toString();
  const QString shown = text.trimmed();
  const QString field = column.name;
  switch (column.type.unicode()) {
    case u'N':
    case u'F': {
      // Empty or unreadable text gets a message that depends on which it was.
      const std::optional<double> number = readNumber(shown);
      const QString room =
          QStringLiteral("Das Feld %1 nimmt Zahlen mit höchstens %2 Zeichen auf, davon %3 nach dem Komma.")
              .arg(field)
              .arg(column.length)
              .arg(column.decimals);
      if (!number) {
        why = (shown.isEmpty()
                   ? QStringLiteral("Im Feld %1 muss eine Zahl stehen.").arg(field)
                   : QStringLiteral("„%1“ ist keine Zahl.\r\nDas Feld %2 nimmt nur Zahlen auf.").arg(shown, field)) +
              kOldValueStays;
        return false;
      }
      if (moreDecimalsThan(shown, column.decimals) ||
          db::formatNumber(*number, column.length, column.decimals).isEmpty()) {
        why = QStringLiteral("Die Zahl %1 passt nicht in das Feld.\r\n").arg(shown) + room + kOldValueStays;
        return false;
      }
      // Rounded half away from zero to the field's decimals.
      out = db::roundHalfAway(*number, column.decimals);
      return true;
    }
    case u'D': {
      const Date date = ctod(shown);
      const QString form = QStringLiteral("Das Feld %1 nimmt ein Datum in der Form TT.MM.JJJJ auf oder bleibt leer.");
      // An empty entry passes and stores an empty date.
      if (!shown.isEmpty() && date.isEmpty()) {
        why = QStringLiteral("„%1“ ist kein Datum.\r\n").arg(shown) + form.arg(field) + kOldValueStays;
        return false;
      }
      // "12.05.202" would be the year 202, "1.4.25" a century guessed: the year is written whole.
      if (!date.isEmpty() && !fourDigitYear(shown)) {
        why = QStringLiteral("„%1“ ist kein Datum: Das Jahr braucht vier Ziffern.\r\n").arg(shown) + form.arg(field) +
              kOldValueStays;
        return false;
      }
      out = date;
      return true;
    }
    case u'L': {
      QString t = shown.toUpper();
      // ".T." and the like count as "T".
      if (t.size() == 3 && t.startsWith(u'.') && t.endsWith(u'.')) t = t.mid(1, 1);
      if (t == u"T" || t == u"J" || t == u"Y") {
        out = true;
      } else if (t == u"F" || t == u"N") {
        out = false;
      } else {
        why =
            QStringLiteral(
                "„%1“ ist kein logischer Wert.\r\nDas Feld %2 nimmt nur T, J oder Y (wahr) und F oder N (falsch) auf.")
                .arg(shown, field) +
            kOldValueStays;
        return false;
      }
      return true;
    }
    case u'M':
      // A memo is stored in the table's code page as well: a sign it lacks would become "?".
      if (!storable(text)) {
        why = QStringLiteral("Der Text enthält Zeichen, die das Feld %1 nicht speichern kann.").arg(field) +
              kOldValueStays;
        return false;
      }
      out = text;
      return true;
    default: {
      if (!storable(text)) {
        why = QStringLiteral("Der Text enthält Zeichen, die das Feld %1 nicht speichern kann.").arg(field) +
              kOldValueStays;
        return false;
      }
      // Blanks at the end are the field's padding; anything else must fit.
      QString kept = text;
      while (kept.endsWith(u' ')) kept.chop(1);
      // Only the text after trailing blanks are chopped counts: length 10 takes "abc" followed by
      // blanks.
      if (kept.size() > column.length) {
        why = QStringLiteral("Der Text ist %1 Zeichen lang; das Feld %2 nimmt höchstens %3 Zeichen auf.")
                  .arg(kept.size())
                  .arg(field)
                  .arg(column.length) +
              kOldValueStays;
        return false;
      }
      out = kept;
      return true;
    }
  }
}

bool ServerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Cells that flags() leaves neither editable nor checkable refuse any write.
  if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) || !m_server) return false;
  if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
  const GridColumn column = m_columns[index.column()];
  if (role == Qt::CheckStateRole && !column.checkBox) return false;
  const std::uint32_t recno = m_rows.recnoAt(index.row());
  if (recno == 0) return false;
  // An entry left as the cell showed it is no change: nothing is locked or written.
  const QVariant shown = data(index, role);
  // Compares with what data() shows for the same role, so retyping the shown text returns true
  // without a write.
  if (role == Qt::CheckStateRole ? shown.toInt() == value.toInt() : shown.toString() == value.toString()) return true;
  Value stored;
  QString why;
  if (!toFieldValue(column, value, role, stored, why)) {
    emit valueRefused(why);
    return false;
  }
  // The server moves to the record first, which also moves the grid's current row there.
  if (m_server->recNo() != recno) m_server->goTo(recno);
  // Written under the record lock: the user's own lock when the record holds one, else one
  // taken for this write and given back at once.
  const bool held = m_server->isExclusive() || m_server->lockList().contains(recno);
  if (!held && !m_server->rLock(recno)) {
    emit lockRefused();
    return false;
  }
  // The FieldChange the write may raise is ignored while the flag is set; the single call below
  // then reports the change after the lock is given back.
  m_writing = true;
  const bool ok = m_server->fieldPut(column.fieldPos, stored);
  m_writing = false;
  if (!held) m_server->unlock(recno);
  serverNotified(db::DbServer::Notify::FieldChange, recno);
  return ok;
}

bool ServerModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_rows.complete(); }

void ServerModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || m_rows.complete()) return;
  const int before = m_rows.knownRows();
  m_rows.discover(kFetch);
  // Views hear only about rows actually found; an ended order adds none.
  if (m_rows.knownRows() > before) {
    beginInsertRows({}, before, m_rows.knownRows() - 1);
    endInsertRows();
  }
}

void ServerModel::relayout() {
  beginResetModel();
  m_rows.reset();
  m_cache.clear();
  if (m_server && m_server->used()) m_rows.discover(kFetch);
  endResetModel();
  // The current record is sent again so the grid finds it among the rebuilt rows.
  if (m_current != 0) emit currentRecordChanged(m_current);
}

void ServerModel::serverNotified(db::DbServer::Notify kind, quint32 recno) {
  using N = db::DbServer::Notify;
  switch (kind) {
    case N::RecordChange: {
      const std::uint32_t before = m_current;
      // At end of file there is no current record; a change repaints the whole vertical header so
      // the mark moves.
      m_current = m_server && !m_server->eof() ? recno : 0;
      if (before != m_current) {
        emit headerDataChanged(Qt::Vertical, 0, qMax(0, rowCount() - 1));
        emit currentRecordChanged(m_current);
      }
      return;
    }
    case N::FieldChange: {
      if (m_writing) return;  // setData reports once the write is complete
      m_cache.remove(recno);
      const int r = m_rows.cachedRow(recno);
      // A row still in place only repaints; a known row that moved, or a record that joined a
      // filter, forces a relayout.
      if (r >= 0 && m_rows.inPlace(r)) {
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
      } else if (r >= 0 || (!m_server->filter().isEmpty() && m_rows.visible(recno))) {
        relayout();  // the record moved in the order, or left or joined the filter
      }
      return;
    }
    case N::Append: {
      m_current = recno;
      const int before = m_rows.knownRows();
      // An appended record that ends the order becomes one new last row; a visible one elsewhere
      // needs a relayout, and a hidden one changes nothing.
      if (m_rows.appendAt(recno)) {
        beginInsertRows({}, before, before);
        endInsertRows();
        emit currentRecordChanged(recno);
      } else if (m_rows.visible(recno)) {
        relayout();  // the new record stands inside the rows (an index order)
      }
      return;
    }
    case N::Delete:
    case N::FileChange:
      // Rows shift on delete or file change, so everything is laid out again around the server's
      // current record.
      m_current = m_server && !m_server->eof() ? m_server->recNo() : 0;
      relayout();
      return;
    case N::Close:
      m_current = 0;
      // Unlike relayout, no rows are found, since the table is closed.
      beginResetModel();
      m_rows.reset();
      m_cache.clear();
      endResetModel();
      return;
  }
}

}  // namespace vz::grid
