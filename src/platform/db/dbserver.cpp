#include "platform/db/dbserver.h"

#include <algorithm>
#include <cstring>

#include "platform/db/dbffile.h"
#include "platform/db/dbsettings.h"
#include "platform/db/tablepath.h"

namespace vz::db {

namespace {
constexpr int kAppendLockTimeoutMs = 5000;

QString op(const char* name) { return QString::fromLatin1(name); }
}  // namespace

// -------------------------------------------------------------------------------------------
// RecordView

RecordView::RecordView(const DbServer& server, QByteArrayView image, std::uint32_t recno)
    : m_file(server.m_file.get()), m_image(image), m_recno(recno) {}

int RecordView::fieldIndex(QStringView name) const { return m_file ? m_file->fieldIndex(name) : -1; }

Value RecordView::fieldValue(int index) const {
  if (!m_file || index < 0 || index >= m_file->fields().size() || m_image.size() < m_file->recordLength())
    return Value();
  return m_file->decode(index, m_image.data());
}

std::uint64_t RecordView::layoutKey() const { return m_file ? m_file->layoutKey() : 0; }

// -------------------------------------------------------------------------------------------
// Record-number order

class DbServer::RecordOrder : public NavigationOrder {
 public:
  explicit RecordOrder(DbfFile* file) : m_file(file) {}
  std::uint32_t first() override { return count() > 0 ? 1 : 0; }
  std::uint32_t last() override { return m_file->refreshCount(); }
  std::uint32_t next(std::uint32_t recno) override {
    // Others may have appended since the count was read; look again only at the end.
    if (recno < m_file->count() || recno < m_file->refreshCount()) return recno + 1;
    return 0;
  }
  std::uint32_t previous(std::uint32_t recno) override {
    if (recno > count()) return count();
    return recno > 1 ? recno - 1 : 0;
  }

 private:
  std::uint32_t count() { return m_file->count() > 0 ? m_file->count() : m_file->refreshCount(); }
  DbfFile* m_file;
};

// -------------------------------------------------------------------------------------------
// Opening and closing

DbServer::DbServer(QObject* parent) : QObject(parent) {}

DbServer::DbServer(const QString& file, const OpenOptions& options, QObject* parent) : QObject(parent) {
  open(file, options);
}

DbServer::~DbServer() {
  if (m_file) {
    m_file->unlockAll();
    m_file->close();
  }
}

bool DbServer::create(const QString& file, const DbStructure& fields, CodePage codePage, ErrorInfo* error) {
  const QString path = resolveTablePath(file);
  for (;;) {
    ErrorInfo e;
    if (DbfFile::create(path, fields, codePage, e)) return true;
    e.canRetry = e.osCode == oscode::kSharingViolation;
    e.canDefault = true;
    bool retry = false;
    if (const ErrorHandler& h = errorHandler()) retry = h(e) && e.canRetry;
    if (!retry) {
      if (error) *error = e;
      return false;
    }
  }
}

bool DbServer::copyStructure(const QString& file) {
  if (!requireOpen("COPYSTRUCTURE")) return false;
  ErrorInfo e;
  if (create(file, dbStruct(), codePage(), &e)) return true;
  m_status = e;
  return false;
}

DbStructure DbServer::structureExtended() {
  return {{QStringLiteral("FIELD_NAME"), QLatin1Char('C'), 10},
          {QStringLiteral("FIELD_TYPE"), QLatin1Char('C'), 1},
          {QStringLiteral("FIELD_LEN"), QLatin1Char('N'), 3},
          {QStringLiteral("FIELD_DEC"), QLatin1Char('N'), 3}};
}

bool DbServer::createFrom(const QString& file, const QString& structureTable, CodePage codePage, ErrorInfo* error) {
  DbStructure fields;
  {
    DbServer source(structureTable, {ShareMode::Shared, true});
    if (!source.used()) {
      if (error && source.status()) *error = *source.status();
      return false;
    }
    source.setDeletedHidden(true);
    for (source.goTop(); !source.eof(); source.skip()) {
      const QString type = source.fieldGet(QStringLiteral("FIELD_TYPE")).toString().trimmed().toUpper();
      fields.append(FieldDef(source.fieldGet(QStringLiteral("FIELD_NAME")).toString().trimmed(),
                             type.isEmpty() ? QChar() : type[0],
                             int(source.fieldGet(QStringLiteral("FIELD_LEN")).toNumber()),
                             int(source.fieldGet(QStringLiteral("FIELD_DEC")).toNumber())));
    }
  }
  return create(file, fields, codePage, error);
}

bool DbServer::open(const QString& file, const OpenOptions& options) {
  if (m_file) close();
  m_status.reset();
  const QString path = resolveTablePath(file);
  const bool exclusive =
      options.share == ShareMode::Exclusive || (options.share == ShareMode::Default && exclusiveDefault());
  for (;;) {
    auto f = std::make_unique<DbfFile>();
    ErrorInfo e;
    if (f->open(path, exclusive, options.readOnly, options.codePage, e)) {
      m_file = std::move(f);
      break;
    }
    e.canDefault = true;
    e.canRetry = true;
    if (!raise(e)) return false;
  }
  setNetErr(false);
  m_recordOrder = std::make_shared<RecordOrder>(m_file.get());
  m_order = m_recordOrder;
  m_filter = Predicate();
  m_deletedHidden = deletedHidden();
  m_suspend = 0;
  goTop();
  return true;
}

bool DbServer::close() {
  if (!m_file) return true;
  m_file->unlockAll();
  m_file->close();
  m_file.reset();
  m_aliases.clear();
  m_order.reset();
  m_recordOrder.reset();
  m_record.clear();
  m_recno = 0;
  m_eof = m_bof = true;
  emitNotify(Notify::Close);
  return true;
}

bool DbServer::used() const { return m_file && m_file->isOpen(); }
QString DbServer::fileName() const { return m_file ? m_file->path() : QString(); }
bool DbServer::isExclusive() const { return m_file && m_file->exclusive(); }
bool DbServer::isReadOnly() const { return m_file && m_file->readOnly(); }
CodePage DbServer::codePage() const { return m_file ? m_file->codePage() : CodePage::Ansi; }
std::uint32_t DbServer::recoveredRecords() const { return m_file ? m_file->recoveredRecords() : 0; }

// -------------------------------------------------------------------------------------------
// Errors

// Keeps the error, raises the network-error flag where xBase does, and asks the program's
// error callback; true means: try again.
bool DbServer::raise(ErrorInfo error) const {
  if ((error.genCode == gencode::kOpen && error.osCode == oscode::kSharingViolation) ||
      error.genCode == gencode::kAppendLock)
    setNetErr(true);
  m_status = error;
  if (const ErrorHandler& h = errorHandler()) {
    const bool retry = h(error);
    m_status = error;
    return retry && error.canRetry;
  }
  return false;
}

// A failure the caller expects and tests for itself: kept, not raised.
bool DbServer::fail(ErrorInfo error) const {
  m_status = std::move(error);
  return false;
}

bool DbServer::requireOpen(const char* operation) const {
  if (used()) return true;
  raise(makeError(dbcode::kNoTable, 0, QStringLiteral("Keine Tabelle geöffnet"), op(operation)));
  return false;
}

bool DbServer::requireWritable(const char* operation) const {
  if (!requireOpen(operation)) return false;
  if (!m_file->readOnly()) return true;
  raise(m_file->error(dbcode::kReadOnly, 0, QStringLiteral("Die Tabelle ist nur zum Lesen geöffnet"), op(operation)));
  return false;
}

// -------------------------------------------------------------------------------------------
// Structure and fields

int DbServer::fCount() const { return m_file ? int(m_file->fields().size()) : 0; }

QString DbServer::fieldName(int pos) const {
  if (!m_file || pos < 1 || pos > m_file->fields().size()) return {};
  return m_file->fields()[pos - 1].def.name;
}

int DbServer::fieldPos(QStringView name) const {
  if (!m_file) return 0;
  const int pos = m_file->fieldIndex(name) + 1;
  if (pos > 0 || m_aliases.isEmpty()) return pos;
  return m_aliases.value(name.trimmed().toString().toUpper(), 0);
}

bool DbServer::setFieldAlias(int pos, const QString& alias) {
  if (!requireOpen("FIELDINFO")) return false;
  const QString name = alias.trimmed().toUpper();
  if (pos < 1 || pos > m_file->fields().size() || name.isEmpty()) return false;
  m_aliases.removeIf([pos](const QHash<QString, int>::iterator& it) { return it.value() == pos; });
  if (name != m_file->fields()[pos - 1].def.name) m_aliases.insert(name, pos);
  return true;
}

QString DbServer::fieldAlias(int pos) const {
  for (auto it = m_aliases.cbegin(); it != m_aliases.cend(); ++it)
    if (it.value() == pos) return it.key();
  return fieldName(pos);
}

DbStructure DbServer::dbStruct() const {
  DbStructure s;
  if (m_file)
    for (const DbfFile::Field& f : m_file->fields()) s.append(f.def);
  return s;
}

Value DbServer::fieldGet(int pos) const {
  if (!requireOpen("FIELDGET")) return Value();
  if (pos < 1 || pos > m_file->fields().size()) {
    ErrorInfo e =
        m_file->error(gencode::kNoField, 0, QStringLiteral("Feld Nummer %1 gibt es nicht").arg(pos), op("FIELDGET"));
    e.arg = QString::number(pos);
    raise(e);
    return Value();
  }
  ErrorInfo e;
  e.genCode = 0;
  Value v = m_file->decode(pos - 1, m_record.constData(), &e);
  if (e.genCode != 0) raise(e);
  return v;
}

Value DbServer::fieldGet(QStringView name) const {
  if (!requireOpen("FIELDGET")) return Value();
  const int pos = fieldPos(name);
  if (pos == 0) {
    ErrorInfo e = m_file->error(gencode::kNoField, 0, QStringLiteral("Unbekanntes Feld %1").arg(name), op("FIELDGET"));
    e.arg = name.toString();
    raise(e);
    return Value();
  }
  return fieldGet(pos);
}

bool DbServer::fieldPut(QStringView name, const Value& value) {
  if (!requireOpen("FIELDPUT")) return false;
  const int pos = fieldPos(name);
  if (pos == 0) {
    ErrorInfo e = m_file->error(gencode::kNoField, 0, QStringLiteral("Unbekanntes Feld %1").arg(name), op("FIELDPUT"));
    e.arg = name.toString();
    raise(e);
    return false;
  }
  return fieldPut(pos, value);
}

bool DbServer::fieldPut(int pos, const Value& value) {
  if (!requireWritable("FIELDPUT")) return false;
  if (pos < 1 || pos > m_file->fields().size()) {
    ErrorInfo e =
        m_file->error(gencode::kNoField, 0, QStringLiteral("Feld Nummer %1 gibt es nicht").arg(pos), op("FIELDPUT"));
    e.arg = QString::number(pos);
    raise(e);
    return false;
  }
  const DbfFile::Field field = m_file->fields()[pos - 1];
  const bool ok = changeRecord(
      RecordChange::Kind::Update,
      [&](QByteArray& image, int& offset, int& length, ErrorInfo& e) {
        offset = field.offset;
        length = field.def.length;
        return m_file->encode(pos - 1, value, image.data(), e);
      },
      "FIELDPUT");
  if (ok) emitNotify(Notify::FieldChange);
  return ok;
}

bool DbServer::putFields(const QList<std::pair<int, Value>>& values) {
  if (!requireWritable("FIELDPUT")) return false;
  for (const auto& [pos, value] : values) {
    if (pos >= 1 && pos <= m_file->fields().size()) continue;
    ErrorInfo e =
        m_file->error(gencode::kNoField, 0, QStringLiteral("Feld Nummer %1 gibt es nicht").arg(pos), op("FIELDPUT"));
    e.arg = QString::number(pos);
    raise(e);
    return false;
  }
  if (values.isEmpty()) return true;
  const bool ok = changeRecord(
      RecordChange::Kind::Update,
      [&](QByteArray& image, int& offset, int& length, ErrorInfo& e) {
        int first = m_file->recordLength();
        int end = 0;
        for (const auto& [pos, value] : values) {
          const DbfFile::Field& field = m_file->fields()[pos - 1];
          if (!m_file->encode(pos - 1, value, image.data(), e)) return false;
          first = std::min(first, field.offset);
          end = std::max(end, field.offset + field.def.length);
        }
        offset = first;
        length = end - first;
        return true;
      },
      "FIELDPUT");
  if (ok) emitNotify(Notify::FieldChange);
  return ok;
}

int DbServer::fieldIndex(QStringView name) const { return fieldPos(name) - 1; }

Value DbServer::fieldValue(int index) const {
  if (!m_file || index < 0 || index >= m_file->fields().size()) return Value();
  return m_file->decode(index, m_record.constData());
}

std::uint64_t DbServer::layoutKey() const { return m_file ? m_file->layoutKey() : 0; }

bool DbServer::deleted() const { return !m_eof && !m_record.isEmpty() && m_record[0] == '*'; }

std::uint32_t DbServer::recCount() const { return m_file ? m_file->refreshCount() : 0; }

// -------------------------------------------------------------------------------------------
// Navigation

bool DbServer::visible(std::uint32_t recno, Move move) const {
  if (!m_deletedHidden && m_filter.isEmpty()) return true;
  const char* image = m_file->record(
      recno, move == Move::Backward ? DbfFile::Access::Backward
                                    : (move == Move::Forward ? DbfFile::Access::Forward : DbfFile::Access::Random));
  if (!image) return false;
  if (m_deletedHidden && image[0] == '*') return false;
  if (m_filter.isEmpty()) return true;
  return m_filter.test(RecordView(*this, QByteArrayView(image, m_file->recordLength()), recno));
}

std::uint32_t DbServer::seekVisible(std::uint32_t recno, bool forward) const {
  while (recno != 0 && !visible(recno, forward ? Move::Forward : Move::Backward))
    recno = forward ? m_order->next(recno) : m_order->previous(recno);
  return recno;
}

void DbServer::position(std::uint32_t recno, Move move) {
  const char* image = m_file->record(
      recno, move == Move::Backward ? DbfFile::Access::Backward
                                    : (move == Move::Forward ? DbfFile::Access::Forward : DbfFile::Access::Random));
  if (!image) {
    positionEnd();
    return;
  }
  m_record = QByteArray(image, m_file->recordLength());
  m_recno = recno;
  m_eof = m_bof = false;
}

void DbServer::positionEnd() {
  m_record = m_file->blankRecord();
  m_recno = m_file->count() + 1;
  m_eof = true;
}

bool DbServer::goTop() {
  if (!requireOpen("GOTOP")) return false;
  const std::uint32_t r = seekVisible(m_order->first(), true);
  if (r == 0) {
    positionEnd();
    m_bof = true;
  } else {
    position(r, Move::Forward);
  }
  emitNotify(Notify::RecordChange);
  return true;
}

bool DbServer::goBottom() {
  if (!requireOpen("GOBOTTOM")) return false;
  const std::uint32_t r = seekVisible(m_order->last(), false);
  if (r == 0) {
    positionEnd();
    m_bof = true;
  } else {
    position(r, Move::Backward);
  }
  emitNotify(Notify::RecordChange);
  return true;
}

bool DbServer::skip(qint64 count) {
  if (!requireOpen("SKIP")) return false;
  if (count == 0) {
    const bool ok = reloadCurrent();
    emitNotify(Notify::RecordChange);
    return ok;
  }
  if (count > 0) {
    if (m_eof) {
      m_bof = false;
      emitNotify(Notify::RecordChange);
      return true;
    }
    std::uint32_t r = m_recno;
    for (qint64 i = 0; i < count; ++i) {
      r = seekVisible(m_order->next(r), true);
      if (r == 0) break;
    }
    if (r == 0) {
      positionEnd();
      m_bof = false;
    } else {
      position(r, Move::Forward);
    }
  } else {
    std::uint32_t r = m_recno;
    for (qint64 i = 0; i > count; --i) {
      r = seekVisible(m_eof && i == 0 ? m_order->last() : m_order->previous(r), false);
      if (r == 0) break;
    }
    if (r == 0) {
      // Before the first record: stand on the first record with BOF set, as xBase does.
      const std::uint32_t top = seekVisible(m_order->first(), true);
      if (top == 0) {
        positionEnd();
      } else {
        position(top, Move::Forward);
      }
      m_bof = true;
    } else {
      position(r, Move::Backward);
    }
  }
  emitNotify(Notify::RecordChange);
  return true;
}

bool DbServer::goTo(std::uint32_t recno) {
  if (!requireOpen("GOTO")) return false;
  if (recno == 0 || recno > m_file->refreshCount()) {
    positionEnd();
    m_bof = false;
    emitNotify(Notify::RecordChange);
    return true;
  }
  QByteArray image;
  ErrorInfo e;
  if (!m_file->readRecord(recno, image, e)) {
    positionEnd();
    raise(e);
    return false;
  }
  m_record = image;
  m_recno = recno;
  m_eof = m_bof = false;
  emitNotify(Notify::RecordChange);
  return true;
}

bool DbServer::reloadCurrent() {
  if (m_eof) return true;
  QByteArray image;
  ErrorInfo e;
  if (!m_file->readRecord(m_recno, image, e)) {
    raise(e);
    return false;
  }
  m_record = image;
  return true;
}

// -------------------------------------------------------------------------------------------
// Filter

bool DbServer::setFilter(const Predicate& filter) {
  if (!requireOpen("SETFILTER")) return false;
  if (!filter.isValid()) {
    ErrorInfo e = m_file->error(dbcode::kSyntax, 0, filter.error(), op("SETFILTER"));
    e.arg = filter.text();
    raise(e);
    return false;
  }
  if (!filter.isEmpty()) {
    // Unknown fields and type errors show on any record; a blank one will do.
    const QByteArray blank = m_file->blankRecord();
    ErrorInfo e;
    if (!filter.condition().check(RecordView(*this, blank, 0), &e) &&
        (e.genCode == gencode::kNoField || e.genCode == gencode::kDataType || e.genCode == dbcode::kSyntax)) {
      e.fileName = m_file->path();
      e.operation = e.funcSym = op("SETFILTER");
      e.arg = filter.text();
      raise(e);
      return false;
    }
  }
  m_filter = filter;
  emitNotify(Notify::FileChange);
  return true;
}

bool DbServer::setFilter(const QString& expression) {
  if (expression.trimmed().isEmpty()) return setFilter(Predicate());
  return setFilter(Predicate::expression(expression));
}

// -------------------------------------------------------------------------------------------
// Changes

// Tells the hooks; the first failure is raised, or handed back in *failure when the caller
// still holds locks that must go before the error callback runs.
bool DbServer::runHooks(const RecordChange& change, ErrorInfo* failure) {
  for (RecordHook* hook : m_hooks) {
    ErrorInfo e;
    if (!hook->recordChanged(*this, change, e)) {
      if (failure)
        *failure = e;
      else
        raise(e);
      return false;
    }
  }
  return true;
}

// The one road of every record change: take the record lock when the caller holds none and the
// concurrency control asks for it, edit a fresh image, write the changed bytes, tell the hooks.
bool DbServer::changeRecord(RecordChange::Kind kind,
                            const std::function<bool(QByteArray&, int&, int&, ErrorInfo&)>& edit,
                            const char* operation) {
  if (m_eof) {
    fail(m_file->error(gencode::kWrite, 0, QStringLiteral("Kein Datensatz ausgewählt (Dateiende)"), op(operation)));
    return false;
  }
  const std::uint32_t recno = m_recno;
  // The lock taken for this write goes again on every way out, also when the error callback
  // aborts by throwing.
  struct AutoLock {
    DbfFile* file = nullptr;
    std::uint32_t recno = 0;
    ~AutoLock() {
      if (file) file->unlockRecord(recno);
    }
  } autoLock;
  if (!m_file->exclusive() && !m_file->recordLocked(recno) && m_concurrency == ConcurrencyControl::Optimistic) {
    for (;;) {
      if (m_file->lockRecord(recno) == locks::Result::Ok) break;
      ErrorInfo e = m_file->error(gencode::kLock, oscode::kLockViolation,
                                  QStringLiteral("Der Datensatz %1 ist von einem anderen Benutzer gesperrt").arg(recno),
                                  op(operation));
      e.canRetry = true;
      e.canDefault = true;
      if (!raise(e)) return false;
    }
    autoLock = {m_file.get(), recno};
    if (!reloadCurrent()) return false;
  }
  for (;;) {
    const QByteArray before = m_record;
    QByteArray after = m_record;
    int offset = 0, length = 0;
    ErrorInfo e;
    if (edit(after, offset, length, e) && m_file->writeRange(recno, after.constData(), offset, length, e)) {
      m_record = after;
      return runHooks(RecordChange{kind, recno, before, after});
    }
    // A value that does not fit can be skipped; a failed write can also be tried again.
    e.canDefault = true;
    e.canRetry = e.genCode == gencode::kWrite || e.genCode == gencode::kLock;
    if (!raise(e)) return false;
  }
}

bool DbServer::append(bool releaseLocks) {
  if (!requireWritable("APPEND")) return false;
  for (;;) {
    ErrorInfo e;
    std::uint32_t recno = 0;
    if (releaseLocks) m_file->unlockRecords();
    if (!m_file->lockHeader(kAppendLockTimeoutMs)) {
      e = m_file->error(gencode::kAppendLock, oscode::kLockViolation,
                        QStringLiteral("Die Tabelle ist zum Anhängen gesperrt"), op("APPEND"));
    } else {
      bool ok = m_file->prepareAppend(recno, e);
      if (ok && !m_file->exclusive() && m_file->lockRecord(recno) != locks::Result::Ok) {
        ok = false;
        e = m_file->error(gencode::kAppendLock, oscode::kLockViolation,
                          QStringLiteral("Die Tabelle ist von einem anderen Benutzer gesperrt"), op("APPEND"));
      }
      const QByteArray image = m_file->blankRecord();
      if (ok && !m_file->writeAppend(recno, image, e)) {
        m_file->unlockRecord(recno);
        ok = false;
      }
      ErrorInfo hookError;
      const bool hooksOk =
          !ok || runHooks(RecordChange{RecordChange::Kind::Append, recno, QByteArrayView(), image}, &hookError);
      m_file->unlockHeader();
      if (ok) {
        setNetErr(false);
        m_record = image;
        m_recno = recno;
        m_eof = m_bof = false;
        emitNotify(Notify::Append);
        if (!hooksOk) raise(hookError);
        return hooksOk;
      }
    }
    e.canRetry = true;
    e.canDefault = true;
    if (!raise(e)) return false;
  }
}

bool DbServer::deleteRecord() {
  if (!requireWritable("DELETE")) return false;
  const bool ok = changeRecord(
      RecordChange::Kind::Delete,
      [](QByteArray& image, int& offset, int& length, ErrorInfo&) {
        image[0] = '*';
        offset = 0;
        length = 1;
        return true;
      },
      "DELETE");
  if (ok) emitNotify(Notify::Delete);
  return ok;
}

bool DbServer::recall() {
  if (!requireWritable("RECALL")) return false;
  const bool ok = changeRecord(
      RecordChange::Kind::Recall,
      [](QByteArray& image, int& offset, int& length, ErrorInfo&) {
        image[0] = ' ';
        offset = 0;
        length = 1;
        return true;
      },
      "RECALL");
  if (ok) emitNotify(Notify::Delete);
  return ok;
}

bool DbServer::pack() {
  if (!requireWritable("PACK")) return false;
  if (!m_file->exclusive()) {
    raise(m_file->error(dbcode::kShared, 0, QStringLiteral("Packen braucht die Tabelle exklusiv"), op("PACK")));
    return false;
  }
  std::uint32_t kept = 0;
  ErrorInfo e;
  if (!m_file->pack(kept, e)) {
    raise(e);
    return false;
  }
  bool ok = true;
  for (RecordHook* hook : m_hooks) {
    ErrorInfo he;
    if (!hook->tableRebuilt(*this, he)) {
      raise(he);
      ok = false;
    }
  }
  goTop();
  emitNotify(Notify::FileChange);
  return ok;
}

bool DbServer::zap() {
  if (!requireWritable("ZAP")) return false;
  if (!m_file->exclusive()) {
    raise(m_file->error(dbcode::kShared, 0, QStringLiteral("Leeren braucht die Tabelle exklusiv"), op("ZAP")));
    return false;
  }
  ErrorInfo e;
  if (!m_file->zap(e)) {
    raise(e);
    return false;
  }
  bool ok = true;
  for (RecordHook* hook : m_hooks) {
    ErrorInfo he;
    if (!hook->tableRebuilt(*this, he)) {
      raise(he);
      ok = false;
    }
  }
  goTop();
  emitNotify(Notify::FileChange);
  return ok;
}

bool DbServer::renameFile(const QString& newPath) {
  if (!requireWritable("RENAME")) return false;
  ErrorInfo e;
  if (m_file->rename(newPath, e)) return true;
  raise(e);
  return false;
}

bool DbServer::commit() {
  if (!requireOpen("COMMIT")) return false;
  ErrorInfo e;
  if (m_file->flush(e)) return true;
  raise(e);
  return false;
}

// -------------------------------------------------------------------------------------------
// Locks

bool DbServer::rLock() {
  if (!requireOpen("RLOCK")) return false;
  if (m_eof) return fail(m_file->error(gencode::kLock, 0, QStringLiteral("Kein Datensatz ausgewählt"), op("RLOCK")));
  if (!m_file->recordLocked(m_recno)) m_file->unlockRecords();
  return rLock(m_recno);
}

bool DbServer::rLock(std::uint32_t recno) {
  if (!requireOpen("RLOCK")) return false;
  if (recno == 0 || recno > m_file->refreshCount())
    return fail(m_file->error(gencode::kLock, 0, QStringLiteral("Datensatz %1 gibt es nicht").arg(recno), op("RLOCK")));
  if (m_file->exclusive()) return true;
  const locks::Result r = m_file->lockRecord(recno);
  if (r != locks::Result::Ok)
    return fail(m_file->error(gencode::kLock, oscode::kLockViolation,
                              QStringLiteral("Der Datensatz %1 ist von einem anderen Benutzer gesperrt").arg(recno),
                              op("RLOCK")));
  // What others wrote before we got the lock is what we must build on.
  if (recno == m_recno && !m_eof) reloadCurrent();
  return true;
}

bool DbServer::fLock() {
  if (!requireOpen("FLOCK")) return false;
  if (m_file->exclusive()) return true;
  if (m_file->lockFile() != locks::Result::Ok)
    return fail(m_file->error(gencode::kLock, oscode::kLockViolation,
                              QStringLiteral("Die Tabelle ist von einem anderen Benutzer gesperrt"), op("FLOCK")));
  reloadCurrent();
  return true;
}

bool DbServer::unlock() {
  if (!requireOpen("UNLOCK")) return false;
  m_file->unlockAll();
  return true;
}

bool DbServer::unlock(std::uint32_t recno) {
  if (!requireOpen("UNLOCK")) return false;
  m_file->unlockRecord(recno);
  return true;
}

QList<std::uint32_t> DbServer::lockList() const {
  QList<std::uint32_t> list;
  if (m_file)
    for (std::uint32_t r : m_file->recordLocks()) list.append(r);
  return list;
}

// -------------------------------------------------------------------------------------------
// Notifications, expressions, index support

void DbServer::emitNotify(Notify kind) {
  if (m_suspend == 0) emit notified(kind, m_recno);
}

void DbServer::notify(Notify kind) { emitNotify(kind); }

Value DbServer::evaluateAt(const Expression& expression, std::uint32_t recno, ErrorInfo* error) {
  if (!requireOpen("EVALUATE")) {
    if (error && m_status) *error = *m_status;
    return Value();
  }
  const char* image = m_file->record(recno, DbfFile::Access::Forward);
  if (!image && recno <= m_file->refreshCount()) image = m_file->record(recno, DbfFile::Access::Forward);
  if (!image) {
    if (error)
      *error =
          m_file->error(gencode::kRead, 0, QStringLiteral("Datensatz %1 gibt es nicht").arg(recno), op("EVALUATE"));
    return Value();
  }
  return expression.evaluate(RecordView(*this, QByteArrayView(image, m_file->recordLength()), recno), error);
}

bool DbServer::scan(const std::function<bool(const RecordView&)>& visitor) {
  if (!requireOpen("SCAN")) return false;
  const std::uint32_t n = m_file->refreshCount();
  for (std::uint32_t r = 1; r <= n; ++r) {
    const char* image = m_file->record(r, DbfFile::Access::Forward);
    if (!image) {
      raise(m_file->error(gencode::kRead, 0, QStringLiteral("Datensatz %1 kann nicht gelesen werden").arg(r),
                          op("SCAN")));
      return false;
    }
    if (!visitor(RecordView(*this, QByteArrayView(image, m_file->recordLength()), r))) break;
  }
  return true;
}

void DbServer::setNavigationOrder(std::shared_ptr<NavigationOrder> order) {
  m_order = order ? std::move(order) : m_recordOrder;
  emitNotify(Notify::FileChange);
}

void DbServer::addRecordHook(RecordHook* hook) {
  if (hook && !m_hooks.contains(hook)) m_hooks.append(hook);
}

void DbServer::removeRecordHook(RecordHook* hook) { m_hooks.removeAll(hook); }

}  // namespace vz::db
