/*
 * Opens a dBASE table and keeps one current record image with its number and EOF/BOF flags, moving
 * through the current order: the record-number order or a tag order of the IndexSet, which open()
 * puts first in the list of record hooks. Every record change goes through changeRecord() or
 * appendImage(), which bracket the hooks with HookScope and tell them old and new images. A new
 * record is held back from the hooks that collect appends until releaseHeld() lets it go, so
 * navigation, seeks and order queries first call releaseHeldOnFile(), which also releases what
 * other servers of the same thread hold on the same file. Failures go through raise() to the error
 * callback, which may ask for another try, or through fail(), which only keeps them in the status.
 */
#include "platform/db/dbserver.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/base/pathresolver.h"
#include "platform/db/bytebuffer.h"
#include "platform/db/cdxfile.h"
#include "platform/db/dbffile.h"
#include "platform/db/dbindex.h"
#include "platform/db/dbsettings.h"
#include "platform/db/tablepath.h"

namespace vz::db {

namespace {
// Wait for the table header lock in appendImage() before an append gives up with an append-lock
// error.
constexpr int kAppendLockTimeoutMs = 5000;

// The servers that hold an appended record back from their orders, with their threads: before
// a server uses an order of a table, the servers of its thread let theirs go, so that within a
// thread every server sees every other's records in the orders. One list for all threads, so
// that a server ended in another thread than it appended in still leaves it.
struct Holding {
  DbServer* server;
  std::thread::id thread;
};
// Guards g_holding; hold(), releaseHeld() and releaseHeldOnFile() take it only for brief list
// work, never across a hook call.
std::mutex g_holdingMutex;
// One entry per holding server: hold() adds it when m_held goes from 0 to a record, releaseHeld()
// removes every entry of that server.
std::vector<Holding> g_holding;
// Kept next to the list so that releaseHeldOnFile() can skip the mutex when no server holds
// anything; the relaxed read is only a shortcut.
std::atomic<int> g_holdingCount{0};

// The operation name that ErrorInfo carries in its operation and funcSym fields, from a Latin-1
// literal.
QString op(const char* name) { return QString::fromLatin1(name); }

// A record lock taken for one write goes again on every way out, also when the error callback
// aborts by throwing. No file: nothing to give back.
struct RecordUnlock {
  DbfFile* file = nullptr;
  std::uint32_t recno = 0;
  // With `file` null the destructor does nothing, so a caller arms it only once the lock is really
  // its own (changeRecord) or leaves it unarmed to keep the lock (appendRecord with keepLock).
  ~RecordUnlock() {
    if (file) file->unlockRecord(recno);
  }
};
}  // namespace

// -------------------------------------------------------------------------------------------
// RecordView

RecordView::RecordView(const DbServer& server, QByteArrayView image, std::uint32_t recno)
    : m_file(server.m_file.get()), m_image(image), m_recno(recno) {}

// -1 when no table is open, the same answer as an unknown name.
int RecordView::fieldIndex(QStringView name) const { return m_file ? m_file->fieldIndex(name) : -1; }

Value RecordView::fieldValue(int index) const {
  // A view shorter than the record length, or an index outside the fields, gives a nil Value, so
  // decode() never reads past the view's bytes.
  if (!m_file || index < 0 || index >= m_file->fields().size() || m_image.size() < m_file->recordLength())
    return Value();
  return m_file->decode(index, m_image.data());
}

// 0 when no table is open.
std::uint64_t RecordView::layoutKey() const { return m_file ? m_file->layoutKey() : 0; }

// -------------------------------------------------------------------------------------------
// Record-number order

class DbServer::RecordOrder : public NavigationOrder {
 public:
  // Holds the raw DbfFile pointer; the server builds it after a successful open and drops it in
  // close().
  explicit RecordOrder(DbfFile* file) : m_file(file) {}
  // 0 stands for "no record" in every step of an order; seekVisible() and the navigation loops
  // stop on it.
  std::uint32_t first() override { return count() > 0 ? 1 : 0; }
  // Reads the count from the header again so that records others appended show up at the bottom.
  std::uint32_t last() override { return m_file->refreshCount(); }
  std::uint32_t next(std::uint32_t recno) override {
    // Others may have appended since the count was read; look again only at the end.
    if (recno < m_file->count() || recno < m_file->refreshCount()) return recno + 1;
    return 0;
  }
  std::uint32_t previous(std::uint32_t recno) override {
    // From past the end (the EOF position is count + 1) the step back lands on the last record.
    if (recno > count()) return count();
    return recno > 1 ? recno - 1 : 0;
  }

 private:
  // The cached count unless it is 0, in which case the header is read in case records came
  // meanwhile.
  std::uint32_t count() { return m_file->count() > 0 ? m_file->count() : m_file->refreshCount(); }
  DbfFile* m_file;
};

// -------------------------------------------------------------------------------------------
// Opening and closing

DbServer::DbServer(QObject* parent) : QObject(parent) {}

// A failure to open leaves no table; used() and status() tell.
DbServer::DbServer(const QString& file, const OpenOptions& options, QObject* parent) : QObject(parent) {
  open(file, options);
}

DbServer::~DbServer() {
  // The indexes go first so that a held append still reaches them while the table is open; then
  // every lock of this server is given back.
  closeIndexes();
  if (m_file) {
    m_file->unlockAll();
    m_file->close();
  }
}

bool DbServer::create(const QString& file, const DbStructure& fields, CodePage codePage, ErrorInfo* error) {
  const QString path = resolveTablePath(file);
  // Tries again only while the error callback asks for it and the failure was a sharing violation;
  // without a callback the first failure ends it.
  for (;;) {
    ErrorInfo e;
    if (DbfFile::create(path, fields, codePage, e)) return true;
    e.canRetry = e.osCode == oscode::kSharingViolation;
    e.canDefault = true;
    bool retry = false;
    if (const ErrorHandler& h = errorHandler()) retry = h(e) && e.canRetry;
    if (!retry) {
      // The error goes back to the caller, not into this server's status.
      if (error) *error = e;
      return false;
    }
  }
}

// Creates a new table with the open table's fields and code page; a failure stays in the status.
bool DbServer::copyStructure(const QString& file) {
  if (!requireOpen("COPYSTRUCTURE")) return false;
  ErrorInfo e;
  if (create(file, dbStruct(), codePage(), &e)) return true;
  m_status = e;
  return false;
}

// The four fields of a structure-extended table, one row per field, which createFrom() reads.
DbStructure DbServer::structureExtended() {
  return {{QStringLiteral("FIELD_NAME"), QLatin1Char('C'), 10},
          {QStringLiteral("FIELD_TYPE"), QLatin1Char('C'), 1},
          {QStringLiteral("FIELD_LEN"), QLatin1Char('N'), 3},
          {QStringLiteral("FIELD_DEC"), QLatin1Char('N'), 3}};
}

// Reads one field definition per row of a structure-extended table, then creates the table from
// them.
bool DbServer::createFrom(const QString& file, const QString& structureTable, CodePage codePage, ErrorInfo* error) {
  DbStructure fields;
  {
    // Scoped so that the source table is closed again before the new table is created.
    DbServer source(structureTable, {ShareMode::Shared, true});
    if (!source.used()) {
      if (error && source.status()) *error = *source.status();
      return false;
    }
    // Deleted rows do not become fields.
    source.setDeletedHidden(true);
    for (source.goTop(); !source.eof(); source.skip()) {
      const QString type = source.fieldGet(QStringLiteral("FIELD_TYPE")).toString().trimmed().toUpper();
      // Names are trimmed, an empty type becomes a null character, length and decimals are cut to
      // int.
      fields.append(FieldDef(source.fieldGet(QStringLiteral("FIELD_NAME")).toString().trimmed(),
                             type.isEmpty() ? QChar() : type[0],
                             int(source.fieldGet(QStringLiteral("FIELD_LEN")).toNumber()),
                             int(source.fieldGet(QStringLiteral("FIELD_DEC")).toNumber())));
    }
  }
  return create(file, fields, codePage, error);
}

bool DbServer::open(const QString& file, const OpenOptions& options) {
  // Any table open before is closed first, with its pending writes.
  if (m_file) close();
  m_status.reset();
  QString path = resolveTablePath(file);
  // ShareMode::Default leaves the choice to exclusiveDefault().
  const bool exclusive =
      options.share == ShareMode::Exclusive || (options.share == ShareMode::Default && exclusiveDefault());
  bool lookedAgain = false;
  for (;;) {
    // A fresh DbfFile for every try; it becomes m_file only once it opened, so a failed try leaves
    // nothing behind.
    auto f = std::make_unique<DbfFile>();
    ErrorInfo e;
    if (f->open(path, exclusive, options.readOnly, options.codePage, e)) {
      m_file = std::move(f);
      break;
    }
    // Not where the resolver's kept listing said: another workstation may have just renamed it.
    if (!lookedAgain && !QFileInfo::exists(path)) {
      lookedAgain = true;
      const QString again = resolvePathAfresh(path);
      if (again != path) {
        path = again;
        continue;
      }
    }
    // Every open failure may be retried or skipped; raise() returns true only when the callback
    // asks for another try.
    e.canDefault = true;
    e.canRetry = true;
    if (!raise(e)) return false;
  }
  setNetErr(false);
  // A successful open starts in record order without filter, suspension or seek result.
  m_recordOrder = std::make_shared<RecordOrder>(m_file.get());
  m_order = m_recordOrder;
  m_filter = Predicate();
  m_deletedHidden = deletedHidden();
  m_suspend = 0;
  m_found = false;
  m_indexStatus.reset();
  // A new IndexSet per open; prepended so that it hears every change before hooks added by
  // addRecordHook(), which appends.
  m_index = std::make_unique<IndexSet>(*this, *m_file);
  m_hooks.prepend(m_index.get());
  const QString production = productionIndexPath();
  // The remembered name of the production index is kept only while it matches the name found now,
  // ignoring case (see productionIndexPath()).
  if (production.compare(m_productionIndex, Qt::CaseInsensitive) != 0) m_productionIndex.clear();
  if (QFileInfo::exists(production)) {
    m_productionIndex = production;
    try {
      m_index->openBag(production);
    } catch (const VzError& e) {
      // A damaged production index does not stop the open: the table opens in record order and the
      // failure is kept in the index status.
      m_indexStatus = e.info();
    }
  } else if (m_file->hasProductionIndexFlag() && m_file->exclusive() && !m_file->readOnly()) {
    // The flag promises other xBase tools an index that is gone.
    ErrorInfo ignored;
    // The flag is cleared only when the table is exclusive and writable; a failure to clear it is
    // ignored.
    m_file->setProductionIndexFlag(false, ignored);
  }
  // Ends on the first record, or at the end of an empty table.
  goTop();
  return true;
}

void DbServer::closeIndexes() {
  // The held append reaches the IndexSet while it is still a hook; only then is the set taken
  // down.
  releaseHeld();
  if (!m_index) return;
  // Navigation leaves the tag order before the IndexSet that the order refers to goes away.
  m_order = m_recordOrder;
  m_hooks.removeAll(m_index.get());
  m_index->closeAll();
  m_index.reset();
}

bool DbServer::close() {
  if (!m_file) return true;
  ErrorInfo e;
  // Pending writes go to disk first; a failure is raised but the table is closed anyway, and the
  // result tells the caller.
  const bool written = m_file->writePending(e);
  if (!written) raise(e);
  closeIndexes();
  m_file->unlockAll();
  m_file->close();
  m_file.reset();
  // Aliases, orders, record image and position all go with the table, leaving the server at EOF
  // and BOF.
  m_aliases.clear();
  m_order.reset();
  m_recordOrder.reset();
  m_record.clear();
  m_recno = 0;
  m_eof = m_bof = true;
  emitNotify(Notify::Close);
  return written;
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
  // The network-error flag goes up for a sharing violation on open and for a failed append lock.
  if ((error.genCode == gencode::kOpen && error.osCode == oscode::kSharingViolation) ||
      error.genCode == gencode::kAppendLock)
    setNetErr(true);
  m_status = error;
  if (const ErrorHandler& h = errorHandler()) {
    // The error is stored again after the callback; a retry needs both the callback's yes and
    // canRetry on the error.
    const bool retry = h(error);
    m_status = error;
    return retry && error.canRetry;
  }
  // Without a callback nothing is tried again.
  return false;
}

// A failure the caller expects and tests for itself: kept, not raised.
bool DbServer::fail(ErrorInfo error) const {
  // Kept in the status only; no callback runs.
  m_status = std::move(error);
  return false;
}

bool DbServer::requireOpen(const char* operation) const {
  if (used()) return true;
  // Built with makeError, not with the file's error(), since no file is open.
  raise(makeError(dbcode::kNoTable, 0, QStringLiteral("Keine Tabelle geöffnet"), op(operation)));
  return false;
}

bool DbServer::requireWritable(const char* operation) const {
  if (!requireOpen(operation)) return false;
  if (!m_file->readOnly()) return true;
  raise(m_file->error(dbcode::kReadOnly, 0, QStringLiteral("Die Tabelle ist nur zum Lesen geöffnet"), op(operation)));
  return false;
}

bool DbServer::requireField(int pos, const char* operation) const {
  // Field positions are 1-based: 1 … field count.
  if (pos >= 1 && pos <= m_file->fields().size()) return true;
  ErrorInfo e =
      m_file->error(gencode::kNoField, 0, QStringLiteral("Feld Nummer %1 gibt es nicht").arg(pos), op(operation));
  // The failing position also goes into `arg`.
  e.arg = QString::number(pos);
  raise(e);
  return false;
}

int DbServer::requireField(QStringView name, const char* operation) const {
  const int pos = fieldPos(name);
  // fieldPos() gives 0 for an unknown name, which this overload also returns after raising.
  if (pos != 0) return pos;
  ErrorInfo e = m_file->error(gencode::kNoField, 0, QStringLiteral("Unbekanntes Feld %1").arg(name), op(operation));
  e.arg = name.toString();
  raise(e);
  return 0;
}

// -------------------------------------------------------------------------------------------
// Structure and fields

int DbServer::fCount() const { return m_file ? int(m_file->fields().size()) : 0; }

QString DbServer::fieldName(int pos) const {
  // 1-based; an empty string outside the fields or without a table.
  if (!m_file || pos < 1 || pos > m_file->fields().size()) return {};
  return m_file->fields()[pos - 1].def.name;
}

int DbServer::fieldPos(QStringView name) const {
  if (!m_file) return 0;
  const int pos = m_file->fieldIndex(name) + 1;
  // A real field name wins; aliases are looked at only when the name is not a field. Aliases are
  // stored trimmed and upper case, so " cust " finds an alias set as "Cust".
  if (pos > 0 || m_aliases.isEmpty()) return pos;
  return m_aliases.value(name.trimmed().toString().toUpper(), 0);
}

bool DbServer::setFieldAlias(int pos, const QString& alias) {
  if (!requireOpen("FIELDINFO")) return false;
  const QString name = alias.trimmed().toUpper();
  // An empty alias or a position outside the fields is refused without an error.
  if (pos < 1 || pos > m_file->fields().size() || name.isEmpty()) return false;
  // Any earlier alias of that field goes, so a field has at most one alias; an alias equal to the
  // field's own name just removes it.
  m_aliases.removeIf([pos](const QHash<QString, int>::iterator& it) { return it.value() == pos; });
  if (name != m_file->fields()[pos - 1].def.name) m_aliases.insert(name, pos);
  return true;
}

QString DbServer::fieldAlias(int pos) const {
  // The field's alias when it has one, otherwise its name.
  for (auto it = m_aliases.cbegin(); it != m_aliases.cend(); ++it)
    if (it.value() == pos) return it.key();
  return fieldName(pos);
}

DbStructure DbServer::dbStruct() const {
  DbStructure s;
  // Only the field definitions of the open table; empty without one.
  if (m_file)
    for (const DbfFile::Field& f : m_file->fields()) s.append(f.def);
  return s;
}

Value DbServer::fieldGet(int pos) const {
  if (!requireOpen("FIELDGET")) return Value();
  if (!requireField(pos, "FIELDGET")) return Value();
  // Only a memo's read can fail.
  if (m_file->fields()[pos - 1].def.type != QLatin1Char('M')) return m_file->decode(pos - 1, m_record.constData());
  ErrorInfo e;
  // genCode 0 beforehand, so that a changed code afterwards means the memo read failed.
  e.genCode = 0;
  Value v = m_file->decode(pos - 1, m_record.constData(), &e);
  if (e.genCode != 0) raise(e);
  return v;
}

Value DbServer::fieldGet(QStringView name) const {
  if (!requireOpen("FIELDGET")) return Value();
  const int pos = requireField(name, "FIELDGET");
  return pos == 0 ? Value() : fieldGet(pos);
}

bool DbServer::fieldPut(QStringView name, const Value& value) {
  if (!requireOpen("FIELDPUT")) return false;
  const int pos = requireField(name, "FIELDPUT");
  // Unknown names are raised by requireField() and give false.
  return pos != 0 && fieldPut(pos, value);
}

bool DbServer::fieldPut(int pos, const Value& value) {
  if (!requireWritable("FIELDPUT")) return false;
  if (!requireField(pos, "FIELDPUT")) return false;
  // The edit encodes into a copy of the image and tells changeRecord() which bytes to write:
  // exactly the field's.
  const DbfFile::Field& field = m_file->fields()[pos - 1];
  const bool ok = changeRecord(
      RecordChange::Kind::Update,
      [&](QByteArray& image, int& offset, int& length, ErrorInfo& e) {
        offset = field.offset;
        length = field.def.length;
        return m_file->encode(pos - 1, value, image.data(), e);
      },
      "FIELDPUT");
  // Listeners hear of the change only when it went through.
  if (ok) emitNotify(Notify::FieldChange);
  return ok;
}

bool DbServer::putFields(const QList<std::pair<int, Value>>& values) {
  if (!requireWritable("FIELDPUT")) return false;
  // All positions are checked before any value is written, so a bad position changes nothing.
  for (const auto& [pos, value] : values)
    if (!requireField(pos, "FIELDPUT")) return false;
  // An empty list succeeds without touching the record.
  if (values.isEmpty()) return true;
  const bool ok = changeRecord(
      RecordChange::Kind::Update,
      [&](QByteArray& image, int& offset, int& length, ErrorInfo& e) {
        int first = m_file->recordLength();
        int end = 0;
        for (const auto& [pos, value] : values) {
          const DbfFile::Field& field = m_file->fields()[pos - 1];
          // A value that does not fit stops the edit; it worked on a copy, so the current record
          // is unchanged and changeRecord() raises the error.
          if (!m_file->encode(pos - 1, value, image.data(), e)) return false;
          first = std::min(first, field.offset);
          end = std::max(end, field.offset + field.def.length);
        }
        // One range from the lowest field start to the highest field end. Example: fields at
        // offset 1 length 10 and offset 30 length 5 give offset 1, length 34; the bytes between go
        // out unchanged.
        offset = first;
        length = end - first;
        return true;
      },
      "FIELDPUT");
  if (ok) emitNotify(Notify::FieldChange);
  return ok;
}

// 0-based index, going through fieldPos() so that aliases count.
int DbServer::fieldIndex(QStringView name) const { return fieldPos(name) - 1; }

Value DbServer::fieldValue(int index) const {
  if (!m_file || index < 0 || index >= m_file->fields().size()) return Value();
  // Reads from the current record image, without the checks fieldGet() raises.
  return m_file->decode(index, m_record.constData());
}

std::uint64_t DbServer::layoutKey() const { return m_file ? m_file->layoutKey() : 0; }

// The first byte of a record image is its deletion flag; at EOF nothing counts as deleted.
bool DbServer::deleted() const { return !m_eof && !m_record.isEmpty() && m_record[0] == '*'; }

// The header count, read again every time.
std::uint32_t DbServer::recCount() const { return m_file ? m_file->refreshCount() : 0; }

// -------------------------------------------------------------------------------------------
// Navigation

bool DbServer::visible(std::uint32_t recno, Move move) {
  // Without a filter and with deleted records shown every record is visible, and nothing is read.
  if (!m_deletedHidden && m_filter.isEmpty()) return true;
  const char* image = m_file->record(
      recno, move == Move::Backward ? DbfFile::Access::Backward
                                    : (move == Move::Forward ? DbfFile::Access::Forward : DbfFile::Access::Random));
  // A record that cannot be read is treated as invisible, so walks pass over it.
  if (!image) return false;
  if (m_deletedHidden && image[0] == '*') return false;
  if (m_filter.isEmpty()) return true;
  // The filter sees the record through a RecordView of the image just read.
  return m_filter.test(RecordView(*this, QByteArrayView(image, m_file->recordLength()), recno));
}

std::uint32_t DbServer::seekVisible(std::uint32_t recno, bool forward) {
  // Steps on in the given direction until a visible record or 0. Example: records 3 and 4 deleted
  // and hidden: a forward call at 3 passes 3 and 4 and returns 5.
  while (recno != 0 && !visible(recno, forward ? Move::Forward : Move::Backward))
    recno = forward ? m_order->next(recno) : m_order->previous(recno);
  return recno;
}

void DbServer::position(std::uint32_t recno, Move move) {
  const char* image = m_file->record(
      recno, move == Move::Backward ? DbfFile::Access::Backward
                                    : (move == Move::Forward ? DbfFile::Access::Forward : DbfFile::Access::Random));
  // A record that cannot be read puts the server at the end instead.
  if (!image) {
    positionEnd();
    return;
  }
  assignBytes(m_record, image, m_file->recordLength());
  m_recno = recno;
  m_eof = m_bof = false;
}

void DbServer::positionEnd() {
  // At the end the image is a blank record and the number is count + 1; BOF is left for the caller
  // to set.
  m_record = m_file->blankRecord();
  m_recno = m_file->count() + 1;
  m_eof = true;
}

bool DbServer::indexOrderActive() const {
  // True only when the navigation order is the IndexSet's current tag order.
  return m_index && m_index->currentOrder() && m_order.get() == m_index->currentOrder().get();
}

// Runs a move in the current order with the index's failures raised. The order's steps take
// the index lock as they need it; `locked` holds it over the whole move.
template <class F>
bool DbServer::navigate(const char* operation, F&& body, bool locked) {
  // Record order raises no index errors, so the body runs as it is.
  if (!indexOrderActive()) {
    body();
    return true;
  }
  try {
    // Optional so that a move without `locked` takes no lock of its own.
    std::optional<IndexSet::ReadGuard> guard;
    if (locked) guard.emplace(*m_index);
    body();
    return true;
  } catch (const VzError& e) {
    // An index failure out of any step ends the move at the end of the table.
    return indexFailure(e, operation);
  }
}

bool DbServer::indexFailure(const VzError& error, const char* operation) {
  ErrorInfo e = error.info();
  // The operation is the move's name; an empty subsystem gets this layer's.
  e.operation = e.funcSym = op(operation);
  if (e.subSystem.isEmpty()) e.subSystem = QString::fromLatin1(kSubSystem);
  if (e.genCode == gencode::kCorruption && m_index) {
    // A damaged index is never trusted again: it is closed, navigation falls back to record order.
    const int bag = m_index->bagOf(e.fileName);
    if (bag >= 0) m_index->dropBag(bag);
    m_indexStatus = e;
  }
  positionEnd();
  raise(e);
  return false;
}

bool DbServer::goTop() {
  if (!requireOpen("GOTOP")) return false;
  // Held appends of this thread on this file reach the orders before the walk.
  releaseHeldOnFile();
  const bool ok = navigate("GOTOP", [&] {
    const std::uint32_t r = seekVisible(m_order->first(), true);
    // An empty view puts the server at the end with BOF set as well.
    if (r == 0) {
      positionEnd();
      m_bof = true;
    } else {
      position(r, Move::Forward);
    }
  });
  // Listeners are told also when the move failed.
  emitNotify(Notify::RecordChange);
  return ok;
}

bool DbServer::goBottom() {
  if (!requireOpen("GOBOTTOM")) return false;
  releaseHeldOnFile();
  const bool ok = navigate("GOBOTTOM", [&] {
    // The same as goTop() from the other end, reading backwards.
    const std::uint32_t r = seekVisible(m_order->last(), false);
    if (r == 0) {
      positionEnd();
      m_bof = true;
    } else {
      position(r, Move::Backward);
    }
  });
  emitNotify(Notify::RecordChange);
  return ok;
}

bool DbServer::skip(qint64 count) {
  if (!requireOpen("SKIP")) return false;
  releaseHeldOnFile();
  if (count == 0) {
    // skip(0) reads the current record again from the file.
    const bool ok = reloadCurrent();
    emitNotify(Notify::RecordChange);
    return ok;
  }
  // Forward from EOF stays at EOF and only clears BOF.
  if (count > 0 && m_eof) {
    m_bof = false;
    emitNotify(Notify::RecordChange);
    return true;
  }
  const bool ok = navigate("SKIP", [&] {
    if (count > 0) {
      std::uint32_t r = m_recno;
      for (qint64 i = 0; i < count; ++i) {
        // Each step counts only visible records. Example: skip(2) from 5 with 6 hidden goes 7,
        // then the next visible after 7.
        r = seekVisible(m_order->next(r), true);
        if (r == 0) break;
      }
      // Running out forward leaves the server at EOF with BOF clear.
      if (r == 0) {
        positionEnd();
        m_bof = false;
      } else {
        position(r, Move::Forward);
      }
      return;
    }
    std::uint32_t r = m_recno;
    for (qint64 i = 0; i > count; --i) {
      // From EOF the first step back starts at the order's last record, since EOF's number (count
      // + 1) is in no order.
      r = seekVisible(m_eof && i == 0 ? m_order->last() : m_order->previous(r), false);
      if (r == 0) break;
    }
    if (r == 0) {
      // Before the first record: stand on the first record with BOF set, as xBase does.
      const std::uint32_t top = seekVisible(m_order->first(), true);
      if (top == 0) {
        // When nothing is visible at all the server stays at the end, with BOF set.
        positionEnd();
      } else {
        position(top, Move::Forward);
      }
      m_bof = true;
    } else {
      position(r, Move::Backward);
    }
  });
  emitNotify(Notify::RecordChange);
  return ok;
}

bool DbServer::goTo(std::uint32_t recno) {
  if (!requireOpen("GOTO")) return false;
  // Only this server's own held append is let go here; goTo does not walk an order.
  releaseHeld();
  // Records never go while the table is open (pack and zap need it exclusively): the header is
  // read again only for a number behind the count known.
  if (recno == 0 || (recno > m_file->count() && recno > m_file->refreshCount())) {
    positionEnd();
    m_bof = false;
    emitNotify(Notify::RecordChange);
    return true;
  }
  // Read straight into the record's buffer: a failure leaves the server at the end anyway.
  ErrorInfo e;
  // A failed read leaves the server at the end and raises the error.
  if (!m_file->readRecord(recno, m_record, e)) {
    positionEnd();
    raise(e);
    return false;
  }
  m_recno = recno;
  m_eof = m_bof = false;
  emitNotify(Notify::RecordChange);
  return true;
}

bool DbServer::reloadCurrent() {
  // At EOF there is nothing to read; it succeeds.
  if (m_eof) return true;
  QByteArray image;
  ErrorInfo e;
  // Read into a separate buffer, so that a failure leaves the current image as it was.
  if (!m_file->readRecord(m_recno, image, e)) {
    raise(e);
    return false;
  }
  m_record = image;
  // The image is now fresh if this server holds the record's lock (see recordFresh()).
  markFresh();
  return true;
}

// -------------------------------------------------------------------------------------------
// Filter

bool DbServer::setFilter(const Predicate& filter) {
  if (!requireOpen("SETFILTER")) return false;
  // A filter that did not parse is raised as a syntax error with its text.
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
    // Unknown fields, type errors and syntax errors show on a blank record with number 0 and are
    // refused; other failures on the blank record depend on data and are let through.
    if (!filter.condition().check(RecordView(*this, blank, 0), &e) &&
        (e.genCode == gencode::kNoField || e.genCode == gencode::kDataType || e.genCode == dbcode::kSyntax)) {
      e.fileName = m_file->path();
      e.operation = e.funcSym = op("SETFILTER");
      e.arg = filter.text();
      raise(e);
      return false;
    }
  }
  // Stored as it is; the record position does not change.
  m_filter = filter;
  emitNotify(Notify::FileChange);
  return true;
}

bool DbServer::setFilter(const QString& expression) {
  // A blank expression removes the filter.
  if (expression.trimmed().isEmpty()) return setFilter(Predicate());
  return setFilter(Predicate::expression(expression));
}

// -------------------------------------------------------------------------------------------
// Changes

// Keeps the hooks' beginChange/endChange in pairs on every way out. `which` picks the hooks:
// all, those that follow every change (Plain) or those that collect appends (Collecting);
// `stage` is what the collecting ones are told.
class DbServer::HookScope {
 public:
  // Nothing runs until begin(); the destructor ends whatever begin() started.
  HookScope(DbServer& server, Hooks which, ChangeStage stage) : m_server(server), m_which(which), m_stage(stage) {}
  ~HookScope() { end(); }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;
  // Calls beginChange on each hook picked, in list order; collecting hooks get the scope's stage,
  // others ChangeStage::Change. The first failure ends those already begun and returns false with
  // `failure` filled.
  bool begin(ErrorInfo& failure) {
    for (RecordHook* hook : m_server.m_hooks) {
      if (!picks(m_which, hook)) continue;
      if (!hook->beginChange(m_server, hook->collectsAppends() ? m_stage : ChangeStage::Change, failure)) {
        end();
        return false;
      }
      m_begun.append(hook);
    }
    return true;
  }
  // Ends the begun hooks in reverse order and empties the list, so a second call does nothing.
  void end() {
    while (!m_begun.isEmpty()) {
      RecordHook* hook = m_begun.back();
      m_begun.removeLast();
      hook->endChange(m_server);
    }
  }
  static bool picks(Hooks which, const RecordHook* hook) {
    // All picks every hook; Collecting only hooks that collect appends; Plain only those that do
    // not.
    return which == Hooks::All || hook->collectsAppends() == (which == Hooks::Collecting);
  }

 private:
  DbServer& m_server;
  Hooks m_which;
  ChangeStage m_stage;
  // Room for four hooks without a heap allocation.
  QVarLengthArray<RecordHook*, 4> m_begun;
};

// Tells the hooks; the first failure is raised, or handed back in *failure when the caller
// still holds locks that must go before the error callback runs.
bool DbServer::runHooks(const RecordChange& change, ErrorInfo* failure, Hooks which) {
  // One error record kept for the hooks, so that a change builds none when all goes well.
  ErrorInfo& e = m_hookError;
  // Hooks in list order, so the IndexSet (put first by open()) hears a change before added hooks;
  // the first failure stops the rest.
  for (RecordHook* hook : m_hooks) {
    if (!HookScope::picks(which, hook)) continue;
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

void DbServer::hold(std::uint32_t recno) {
  // Registered only when nothing was held before; a second hold replaces the number without a
  // second entry.
  if (m_held == 0) {
    const std::lock_guard<std::mutex> guard(g_holdingMutex);
    g_holding.push_back({this, std::this_thread::get_id()});
    ++g_holdingCount;
  }
  m_held = recno;
}

// The hooks that collect appends get the held record now, as it stands, as one append.
bool DbServer::releaseHeld() {
  if (m_held == 0) return true;
  const std::uint32_t recno = m_held;
  // Cleared before the hooks run, so that a call reached again from within them finds nothing
  // held.
  m_held = 0;
  {
    const std::lock_guard<std::mutex> guard(g_holdingMutex);
    g_holding.erase(
        std::remove_if(g_holding.begin(), g_holding.end(), [this](const Holding& h) { return h.server == this; }),
        g_holding.end());
    // The entry goes even when the hooks then fail; the record is not held any more either way.
    --g_holdingCount;
  }
  // Without a table there is nothing to hand over.
  if (!m_file) return true;
  QByteArray image;
  ErrorInfo& e = m_changeError;
  // The current image when the server still stands on the record, otherwise the record as the file
  // has it now.
  if (recno == m_recno && !m_eof) {
    image = m_record;
  } else if (!m_file->readRecord(recno, image, e)) {
    raise(e);
    return false;
  }
  for (;;) {
    HookScope hooks(*this, Hooks::Collecting, ChangeStage::Release);
    // Only the collecting hooks, with the Release stage, and an append with no old image.
    if (hooks.begin(e) &&
        runHooks(RecordChange{RecordChange::Kind::Append, recno, QByteArrayView(), image}, &e, Hooks::Collecting))
      return true;
    // The hooks end before the callback runs.
    hooks.end();
    e.canDefault = true;
    // A write or lock failure may be tried again; others may only be skipped.
    e.canRetry = e.genCode == gencode::kWrite || e.genCode == gencode::kLock;
    if (!raise(e)) return false;
  }
}

bool DbServer::recordFresh() const {
  // The image is fresh when it was read or written for this same record, no lock was taken or
  // dropped since (same lock generation), and the lock is still held: nobody else can have written
  // the record meanwhile.
  return m_freshRecno == m_recno && m_freshGeneration == m_file->lockGeneration() && m_file->recordLocked(m_recno);
}

void DbServer::markFresh() {
  // Without the record's lock nothing is marked, so the record is read again before an indexed
  // change.
  if (m_file->recordLocked(m_recno)) {
    m_freshRecno = m_recno;
    m_freshGeneration = m_file->lockGeneration();
  }
}

// The one road of every record change: take the record lock when the caller holds none and the
// concurrency control asks for it, edit a fresh image, write the changed bytes, tell the hooks.
template <class Edit>
bool DbServer::changeRecord(RecordChange::Kind kind, Edit&& edit, const char* operation) {
  if (m_eof) {
    // A change at EOF is kept in the status, not raised.
    fail(m_file->error(gencode::kWrite, 0, QStringLiteral("Kein Datensatz ausgewählt (Dateiende)"), op(operation)));
    return false;
  }
  const std::uint32_t recno = m_recno;
  RecordUnlock autoLock;  // set once this write takes the lock itself
  const bool shared = !m_file->exclusive();
  const bool indexed = m_index && !m_index->empty();
  // In shared use with optimistic control and no lock yet, this change takes the record lock
  // itself, asking the callback on each refusal.
  if (shared && !m_file->recordLocked(recno) && m_concurrency == ConcurrencyControl::Optimistic) {
    for (;;) {
      if (m_file->lockRecord(recno) == locks::Result::Ok) break;
      ErrorInfo e = m_file->error(gencode::kLock, oscode::kLockViolation,
                                  QStringLiteral("Der Datensatz %1 ist von einem anderen Benutzer gesperrt").arg(recno),
                                  op(operation));
      e.canRetry = true;
      e.canDefault = true;
      if (!raise(e)) return false;
    }
    // Set member by member: a temporary RecordUnlock would give the lock back at once.
    autoLock.file = m_file.get();
    autoLock.recno = recno;
    // With orders the record is read again under the index lock below anyway.
    if (!indexed && !reloadCurrent()) return false;
  }
  ErrorInfo& e = m_changeError;
  // The record this server appended and holds: the collecting hooks get it when it is let go.
  const Hooks which = m_held == recno ? Hooks::Plain : Hooks::All;
  // Before an indexed change of another record the held appends on this file reach the orders, so
  // the index is complete under its lock.
  if (which == Hooks::All && indexed && !releaseHeldOnFile()) return false;
  for (;;) {
    // A new scope for each try, so every try begins and ends the hooks in pairs.
    HookScope hooks(*this, which, ChangeStage::Change);
    if (hooks.begin(e)) {
      // Under the index lock the table and its indexes agree: read the record as it is now, so
      // that its old keys are the ones the index holds even when others wrote it meanwhile
      // (unless this server has held the record's lock since it last read or wrote it).
      if (indexed && shared && which == Hooks::All && !recordFresh() && !reloadCurrent()) return false;
      const int size = m_file->recordLength();
      // The edit works on the spare buffer, a copy of the current image, so a failed edit or write
      // leaves m_record as it was.
      if (m_spare.size() != size) m_spare.resize(size);
      std::memcpy(m_spare.data(), m_record.constData(), size_t(size));
      int offset = 0, length = 0;
      // Only the bytes the edit names are written.
      if (edit(m_spare, offset, length, e) && m_file->writeRange(recno, m_spare.constData(), offset, length, e)) {
        // After the swap m_record is the new image and m_spare the old one; the hooks get old and
        // new.
        std::swap(m_record, m_spare);
        markFresh();
        const bool ok = runHooks(RecordChange{kind, recno, m_spare, m_record}, &m_hookError, which);
        // The hooks end before the error callback runs, so what they hold (such as the index lock)
        // is given back first.
        hooks.end();
        if (!ok) raise(m_hookError);
        return ok;
      }
    }
    hooks.end();
    // A value that does not fit can be skipped; a failed write can also be tried again.
    e.canDefault = true;
    // A value that does not fit can only be skipped; a failed write or lock can also be tried
    // again.
    e.canRetry = e.genCode == gencode::kWrite || e.genCode == gencode::kLock;
    if (!raise(e)) return false;
  }
}

bool DbServer::releaseHeldOnFile() {
  // This server's own held record first.
  bool ok = releaseHeld();
  // When no server holds anything anywhere the mutex is not taken.
  if (g_holdingCount.load(std::memory_order_relaxed) == 0 || !m_file) return ok;
  const auto id = m_file->fileId();
  std::vector<DbServer*> others;
  {
    const std::lock_guard<std::mutex> guard(g_holdingMutex);
    // Only servers of this thread on the same file; collected under the mutex and released after
    // it, since releaseHeld() takes the same mutex itself.
    for (const Holding& h : g_holding)
      if (h.thread == std::this_thread::get_id() && h.server->m_file && h.server->m_file->fileId() == id)
        others.push_back(h.server);
  }
  // Every one is released even after a failure; the result is false when any failed.
  for (DbServer* other : others) ok = other->releaseHeld() && ok;
  return ok;
}

bool DbServer::append(bool releaseLocks) {
  if (!requireWritable("APPEND")) return false;
  // A blank record, with the record locks given back first.
  return appendImage(m_file->blankRecord(), releaseLocks);
}

bool DbServer::appendRecord(const QList<std::pair<int, Value>>& values, AppendOptions options) {
  if (!requireWritable("APPEND")) return false;
  // Positions are checked before anything is appended.
  for (const auto& [pos, value] : values)
    if (!requireField(pos, "APPEND")) return false;
  // The fields go into the image before it reaches the file, so that a value that does not fit
  // leaves no record behind and other workstations never see a blank one.
  QByteArray image = m_file->blankRecord();
  for (const auto& [pos, value] : values) {
    ErrorInfo e;
    // A value that does not fit stops before the file is touched.
    if (!m_file->encode(pos - 1, value, image.data(), e)) {
      raise(e);
      return false;
    }
  }
  // The new record can go in already deleted.
  if (options.deleted) image[0] = '*';
  if (!appendImage(image, true)) return false;
  // The record appendImage() left the server on.
  const std::uint32_t recno = m_recno;
  // The new record's lock goes again on every way out unless the caller keeps it.
  const RecordUnlock unlock{options.keepLock ? nullptr : m_file.get(), recno};
  // Without a commit the append is done; with one, success only when the flush succeeded.
  if (!options.commit || commit()) return true;
  // Not on disk for sure: the record goes again, so that a failure leaves nothing behind. The
  // status tells the commit's failure, or the undo's when that failed too.
  const std::optional<ErrorInfo> why = m_status;
  // The undo marks the record deleted, going back to it first when the server moved; only when
  // that succeeds is the commit's failure restored into the status.
  if ((m_recno == recno || goTo(recno)) && deleteRecord()) m_status = why;
  return false;
}

bool DbServer::appendImage(const QByteArray& image, bool releaseLocks) {
  // A record this server held before reaches the hooks first.
  if (!releaseHeld()) return false;
  for (;;) {
    ErrorInfo e;
    std::uint32_t recno = 0;
    // Record locks go before every try when the caller asks.
    if (releaseLocks) m_file->unlockRecords();
    // The header lock serialises appends between workstations while the record number is taken.
    if (!m_file->lockHeader(kAppendLockTimeoutMs)) {
      e = m_file->error(gencode::kAppendLock, oscode::kLockViolation,
                        QStringLiteral("Die Tabelle ist zum Anhängen gesperrt"), op("APPEND"));
    } else {
      // prepareAppend() gives the new record's number; in shared use that record is locked before
      // it is written.
      bool ok = m_file->prepareAppend(recno, e);
      if (ok && !m_file->exclusive() && m_file->lockRecord(recno) != locks::Result::Ok) {
        ok = false;
        e = m_file->error(gencode::kAppendLock, oscode::kLockViolation,
                          QStringLiteral("Die Tabelle ist von einem anderen Benutzer gesperrt"), op("APPEND"));
      }
      // The hooks that collect appends take the record when the server lets it go.
      HookScope hooks(*this, Hooks::All, ChangeStage::HeldAppend);
      if (ok && !hooks.begin(e)) {
        m_file->unlockRecord(recno);
        ok = false;
      }
      // Each failure after the lock gives the record lock back before the error goes to the
      // callback.
      if (ok && !m_file->writeAppend(recno, image, e)) {
        m_file->unlockRecord(recno);
        ok = false;
      }
      // An index that cannot take the record (a full disk) has taken back what it had done; the
      // record goes too, so that table and orders stay as they were.
      if (ok && !runHooks(RecordChange{RecordChange::Kind::Append, recno, QByteArrayView(), image}, &e)) {
        // Hooks that refused the record leave the table without it too.
        m_file->undoAppend(recno);
        m_file->unlockRecord(recno);
        ok = false;
      }
      hooks.end();
      // The hooks end first, then the header lock goes, on every path of the try.
      m_file->unlockHeader();
      if (ok) {
        setNetErr(false);
        // On success the server stands on the new record, image as written.
        m_record = image;
        m_recno = recno;
        m_eof = m_bof = false;
        // The record is held only when some hook collects appends.
        if (std::any_of(m_hooks.begin(), m_hooks.end(), [](const RecordHook* h) { return h->collectsAppends(); }))
          hold(recno);
        markFresh();
        emitNotify(Notify::Append);
        return true;
      }
    }
    // Every append failure may be tried again or skipped.
    e.canRetry = true;
    e.canDefault = true;
    if (!raise(e)) return false;
  }
}

bool DbServer::deleteRecord() { return setDeletionFlag(RecordChange::Kind::Delete, '*', "DELETE"); }

bool DbServer::recall() { return setDeletionFlag(RecordChange::Kind::Recall, ' ', "RECALL"); }

bool DbServer::setDeletionFlag(RecordChange::Kind kind, char flag, const char* operation) {
  if (!requireWritable(operation)) return false;
  const bool ok = changeRecord(
      kind,
      [flag](QByteArray& image, int& offset, int& length, ErrorInfo&) {
        // The deletion flag is byte 0, so the write is that one byte.
        image[0] = flag;
        offset = 0;
        length = 1;
        return true;
      },
      operation);
  if (ok) emitNotify(Notify::Delete);
  return ok;
}

bool DbServer::pack() {
  return rebuildFile("PACK", QStringLiteral("Packen braucht die Tabelle exklusiv"), [this](ErrorInfo& e) {
    std::uint32_t kept = 0;
    // The kept count is not used here.
    return m_file->pack(kept, e);
  });
}

bool DbServer::zap() {
  return rebuildFile("ZAP", QStringLiteral("Leeren braucht die Tabelle exklusiv"),
                     [this](ErrorInfo& e) { return m_file->zap(e); });
}

bool DbServer::rebuildFile(const char* operation, const QString& needsExclusive,
                           const std::function<bool(ErrorInfo&)>& rebuild) {
  // Both need the table writable and exclusive, with any held append released first.
  if (!requireWritable(operation)) return false;
  releaseHeld();
  if (!m_file->exclusive()) {
    raise(m_file->error(dbcode::kShared, 0, needsExclusive, op(operation)));
    return false;
  }
  ErrorInfo e;
  // A failed rebuild is raised and the hooks are not told.
  if (!rebuild(e)) {
    raise(e);
    return false;
  }
  bool ok = true;
  // Every hook is told the table changed; each failure is raised on its own and the others still
  // run.
  for (RecordHook* hook : m_hooks) {
    ErrorInfo he;
    if (!hook->tableRebuilt(*this, he)) {
      raise(he);
      ok = false;
    }
  }
  // Afterwards the server stands on the first record in the current order.
  goTop();
  emitNotify(Notify::FileChange);
  return ok;
}

bool DbServer::renameFile(const QString& newPath) {
  if (!requireWritable("RENAME")) return false;
  // The held append reaches the hooks before the file changes name.
  releaseHeld();
  ErrorInfo e;
  if (m_file->rename(newPath, e)) return true;
  raise(e);
  return false;
}

bool DbServer::commit() {
  if (!requireOpen("COMMIT")) return false;
  // The held append goes to the hooks first, so the flush writes their changes too.
  if (!releaseHeld()) return false;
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
  // Taking a lock on an unlocked current record first gives back every other record lock, so this
  // form keeps one lock at a time.
  if (!m_file->recordLocked(m_recno)) m_file->unlockRecords();
  return rLock(m_recno);
}

bool DbServer::rLock(std::uint32_t recno) {
  if (!requireOpen("RLOCK")) return false;
  // The header count is read again, so a record others appended can be locked; 0 and numbers past
  // it are refused into the status.
  if (recno == 0 || recno > m_file->refreshCount())
    return fail(m_file->error(gencode::kLock, 0, QStringLiteral("Datensatz %1 gibt es nicht").arg(recno), op("RLOCK")));
  // An exclusive table needs no record locks.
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
  // The current record is read again after the lock; at EOF nothing is read.
  reloadCurrent();
  return true;
}

bool DbServer::unlock() {
  if (!requireOpen("UNLOCK")) return false;
  // Every lock goes, and the held append with it.
  releaseHeld();
  m_file->unlockAll();
  return true;
}

bool DbServer::unlock(std::uint32_t recno) {
  if (!requireOpen("UNLOCK")) return false;
  // The held append is released only when it is this record.
  if (recno == m_held) releaseHeld();
  m_file->unlockRecord(recno);
  return true;
}

QList<std::uint32_t> DbServer::lockList() const {
  QList<std::uint32_t> list;
  // The record numbers this server has locked; empty without a table.
  if (m_file)
    for (std::uint32_t r : m_file->recordLocks()) list.append(r);
  return list;
}

// -------------------------------------------------------------------------------------------
// Notifications, expressions, index support

void DbServer::emitNotify(Notify kind) {
  // While notifications are suspended nothing is emitted.
  if (m_suspend != 0) return;
  // After a disconnect the count is asked for again here, outside Qt's connection lock.
  if (m_notifyReceivers < 0)
    m_notifyReceivers = isSignalConnected(QMetaMethod::fromSignal(&DbServer::notified)) ? 1 : 0;
  if (m_notifyReceivers > 0) emit notified(kind, m_recno);
}

// Both run under Qt's connection lock: they only note what changed.
void DbServer::connectNotify(const QMetaMethod& signal) {
  // Counts connections while the count is known.
  if (m_notifyReceivers >= 0 && signal == QMetaMethod::fromSignal(&DbServer::notified)) ++m_notifyReceivers;
}

// A disconnect may have removed any of the connections, so the count becomes unknown and is asked
// for again on the next notification.
void DbServer::disconnectNotify(const QMetaMethod&) { m_notifyReceivers = -1; }

void DbServer::notify(Notify kind) { emitNotify(kind); }

void DbServer::forgetCachedRecords() {
  // Drops the file's record cache, so later reads go to disk.
  if (m_file) m_file->dropCache();
}

Value DbServer::evaluateAt(const Expression& expression, std::uint32_t recno, ErrorInfo* error) {
  if (!requireOpen("EVALUATE")) {
    // The failure kept by requireOpen() goes to the caller as well.
    if (error && m_status) *error = *m_status;
    return Value();
  }
  const char* image = m_file->record(recno, DbfFile::Access::Forward);
  // When nothing came back, the header count is read again and the record tried once more if it is
  // within it.
  if (!image && recno <= m_file->refreshCount()) image = m_file->record(recno, DbfFile::Access::Forward);
  if (!image) {
    if (error)
      *error =
          m_file->error(gencode::kRead, 0, QStringLiteral("Datensatz %1 gibt es nicht").arg(recno), op("EVALUATE"));
    return Value();
  }
  // The expression reads the record through a view; its failure goes into `error`.
  return expression.evaluate(RecordView(*this, QByteArrayView(image, m_file->recordLength()), recno), error);
}

bool DbServer::scan(const std::function<bool(const RecordView&)>& visitor) {
  if (!requireOpen("SCAN")) return false;
  // The count is read once: records appended during the walk are not visited. Deleted records and
  // the filter are not looked at.
  const std::uint32_t n = m_file->refreshCount();
  for (std::uint32_t r = 1; r <= n; ++r) {
    const char* image = m_file->record(r, DbfFile::Access::Forward);
    if (!image) {
      raise(m_file->error(gencode::kRead, 0, QStringLiteral("Datensatz %1 kann nicht gelesen werden").arg(r),
                          op("SCAN")));
      return false;
    }
    // A visitor's false ends the walk; the result is still true.
    if (!visitor(RecordView(*this, QByteArrayView(image, m_file->recordLength()), r))) break;
  }
  return true;
}

// -------------------------------------------------------------------------------------------
// Orders

QString DbServer::productionIndexPath() const {
  if (!m_file) return QString();
  // The .cdx file that goes with the table.
  const QString found = companionFile(m_file->path(), QStringLiteral(".cdx"));
  // An index removed to be built anew comes back under the name the folder gave it.
  if (!m_productionIndex.isEmpty() && found.compare(m_productionIndex, Qt::CaseInsensitive) == 0 &&
      !QFileInfo::exists(found))
    return m_productionIndex;
  return found;
}

// A file that does not exist yet may be named in another case than the one a new production
// index would get; it is the same file all the same.
bool DbServer::isProductionIndex(const QString& path) const {
  return path.compare(productionIndexPath(), Qt::CaseInsensitive) == 0;
}

QString DbServer::indexPath(const QString& indexFile) const {
  QString name = indexFile.trimmed();
  // An empty name means the production index.
  if (name.isEmpty()) return productionIndexPath();
  // A bare name is taken in the table's folder; a missing extension becomes ".cdx". Example:
  // "orders" becomes orders.cdx beside the table.
  if (!name.contains(QLatin1Char('/'))) name = QFileInfo(m_file->path()).absoluteDir().filePath(name);
  QFileInfo info(name);
  if (!info.fileName().contains(QLatin1Char('.'))) name += QStringLiteral(".cdx");
  return resolvePath(name);
}

CdxTag* DbServer::findOrder(const Value& order, const QString& indexFile) const {
  if (!m_index) return nullptr;
  // Nil asks for the current tag, when a tag order is active.
  if (order.isNil()) return indexOrderActive() ? &m_index->currentOrder()->tag() : nullptr;
  // A number is an order number, 1-based over all bags.
  if (order.isNumber()) return m_index->tagAt(int(order.toNumber()));
  // With an index file named, the name is looked up in that bag; bagOf() gives -1 when the file is
  // not open.
  const int bag = indexFile.trimmed().isEmpty() ? -1 : m_index->bagOf(indexPath(indexFile));
  return m_index->tagNamed(order.toString(), bag);
}

bool DbServer::setIndex(const QString& indexFile) {
  if (!requireOpen("SETINDEX")) return false;
  releaseHeld();
  const QString path = indexPath(indexFile);
  // A missing file is kept in the status, not raised.
  if (!QFileInfo::exists(path))
    return fail(makeError(gencode::kOpen, oscode::kFileNotFound, QStringLiteral("Die Indexdatei wurde nicht gefunden"),
                          op("SETINDEX"), path));
  CdxTag* first = nullptr;
  try {
    // A file already open gives its bag again.
    const int bag = m_index->openBag(path);
    // A production index that opens clears any earlier index failure.
    if (isProductionIndex(path)) m_indexStatus.reset();
    IndexSet::ReadGuard guard(*m_index);
    // Only when no tag order is active does the bag's first tag become the order.
    if (!indexOrderActive()) first = m_index->bagFile(bag).tag(0);
  } catch (const VzError& e) {
    ErrorInfo info = e.info();
    info.operation = info.funcSym = op("SETINDEX");
    // A failing production index is also kept in the index status.
    if (isProductionIndex(path)) m_indexStatus = info;
    return fail(info);
  }
  if (first) {
    setNavigationOrder(m_index->orderFor(*first));
    goTop();
  }
  return true;
}

bool DbServer::clearIndex() {
  if (!requireOpen("CLEARINDEX")) return false;
  releaseHeld();
  // Record order first, then the bags close; the IndexSet itself stays for later setIndex() calls.
  m_order = m_recordOrder;
  m_index->closeAll();
  emitNotify(Notify::FileChange);
  return true;
}

bool DbServer::setOrder(const Value& order, const QString& indexFile) {
  if (!requireOpen("SETORDER")) return false;
  releaseHeldOnFile();
  // Order 0 goes back to record order.
  if (order.isNumber() && int(order.toNumber()) == 0) {
    m_index->forgetOrder();
    setNavigationOrder(nullptr);
    return true;
  }
  CdxTag* tag = nullptr;
  try {
    IndexSet::ReadGuard guard(*m_index);
    tag = findOrder(order, indexFile);
  } catch (const VzError& e) {
    // A failure while looking up the tag goes through indexFailure(), which ends at EOF and drops
    // a damaged bag.
    return indexFailure(e, "SETORDER");
  }
  if (!tag)
    return fail(makeError(gencode::kBadArgument, 0, QStringLiteral("Die Ordnung %1 gibt es nicht").arg(order.display()),
                          op("SETORDER"), m_file->path()));
  // Asking for the active tag again keeps its order and cursor as they are.
  if (!indexOrderActive() || &m_index->currentOrder()->tag() != tag) setNavigationOrder(m_index->orderFor(*tag));
  return true;
}

int DbServer::orderCount() const {
  if (!m_index) return 0;
  try {
    IndexSet::ReadGuard guard(*m_index);
    return m_index->orderCount();
  } catch (const VzError&) {
    return 0;
  }
}

int DbServer::indexOrd() const {
  if (!indexOrderActive()) return 0;
  try {
    IndexSet::ReadGuard guard(*m_index);
    return m_index->numberOf(m_index->currentOrder()->tag());
  } catch (const VzError&) {
    return 0;
  }
}

Value DbServer::orderInfo(OrderInfoKind kind, const Value& order) const {
  if (!m_index) return Value();
  // Counts and keys include the records this thread's servers hold on this file.
  const_cast<DbServer*>(this)->releaseHeldOnFile();  // counts and keys include held records
  try {
    IndexSet::ReadGuard guard(*m_index);
    CdxTag* tag = findOrder(order);
    // For a missing or invalid tag: empty text, false, the bag extension, or 0 for the numeric
    // kinds.
    if (!tag || !tag->isValid()) {
      switch (kind) {
        case OrderInfoKind::Condition:
        case OrderInfoKind::Expression:
        case OrderInfoKind::Name:
        case OrderInfoKind::BagName:
        case OrderInfoKind::FullPath:
        case OrderInfoKind::KeyType:
          return QString();
        case OrderInfoKind::BagExt:
          return indexExt();
        case OrderInfoKind::IsCond:
        case OrderInfoKind::IsDesc:
        case OrderInfoKind::Unique:
          return false;
        default:
          return 0;
      }
    }
    const CdxTagInfo& info = tag->info();
    const int bag = m_index->bagOf(*tag);
    switch (kind) {
      case OrderInfoKind::Condition:
        return info.forExpression;
      case OrderInfoKind::Expression:
        return info.keyExpression;
      case OrderInfoKind::Name:
        return info.name;
      case OrderInfoKind::Number:
        return m_index->numberOf(*tag);
      case OrderInfoKind::BagName:
        return QFileInfo(m_index->bagPath(bag)).completeBaseName();
      case OrderInfoKind::BagExt:
        return indexExt();
      case OrderInfoKind::OrderCount:
        return m_index->bagFile(bag).tagCount();
      case OrderInfoKind::IsCond:
        return !info.forExpression.isEmpty();
      case OrderInfoKind::IsDesc:
        return info.descending;
      case OrderInfoKind::Unique:
        return info.unique;
      case OrderInfoKind::FullPath:
        return m_index->bagPath(bag);
      case OrderInfoKind::KeyType:
        // Numeric keys give "N", dates "D", anything else "C".
        return QString(info.keyType == CdxKeyType::Numeric
                           ? QLatin1Char('N')
                           : (info.keyType == CdxKeyType::Date ? QLatin1Char('D') : QLatin1Char('C')));
      case OrderInfoKind::KeySize:
        return info.keyLength;
      case OrderInfoKind::KeyCount:
        return double(tag->keyCount());
    }
  } catch (const VzError& e) {
    // A failure leaves a nil Value, with the error in the status.
    m_status = e.info();
  }
  return Value();
}

QString DbServer::orderKey(const Value& order) const { return orderInfo(OrderInfoKind::Expression, order).toString(); }
QString DbServer::orderFor(const Value& order) const { return orderInfo(OrderInfoKind::Condition, order).toString(); }
bool DbServer::orderIsUnique(const Value& order) const { return orderInfo(OrderInfoKind::Unique, order).toLogic(); }
bool DbServer::orderDescend(const Value& order) const { return orderInfo(OrderInfoKind::IsDesc, order).toLogic(); }
QString DbServer::orderBagName(const Value& order) const { return orderInfo(OrderInfoKind::BagName, order).toString(); }

bool DbServer::setOrderCondition(const OrderCondition& condition) {
  // An empty condition is allowed; one that does not parse is raised, parsed again for its error
  // text.
  if (!condition.forCondition.trimmed().isEmpty() && !Expression::parse(condition.forCondition).isValid()) {
    const Expression e = Expression::parse(condition.forCondition);
    ErrorInfo info = makeError(dbcode::kSyntax, 0, e.error(), op("SETORDERCONDITION"), fileName());
    info.arg = condition.forCondition;
    raise(info);
    return false;
  }
  // Kept for the next createOrder(); this does not change an existing tag.
  m_orderCondition = condition;
  return true;
}

bool DbServer::createOrder(const QString& tag, const QString& indexFile, const QString& keyExpression, bool unique) {
  if (!requireWritable("CREATEORDER")) return false;
  // Held appends reach the index before the build reads the table.
  releaseHeldOnFile();
  const QString path = indexPath(indexFile);
  const bool production = isProductionIndex(path);
  IndexSet::Build build;
  build.tag = tag;
  build.key = keyExpression;
  build.forCondition = m_orderCondition.forCondition;
  build.descending = m_orderCondition.descending;
  build.unique = unique;
  build.step = m_orderCondition.step;
  // The FOR condition, direction, step and progress callback come from the last
  // setOrderCondition().
  build.progress = m_orderCondition.eval;
  CdxTag* created = nullptr;
  try {
    // The whole build runs under the write lock; the file is opened or created, or replaced when
    // damaged.
    IndexSet::WriteGuard guard(*m_index);
    const int bag = m_index->openOrCreateBag(path);
    if (production) m_indexStatus.reset();
    created = m_index->createTag(bag, build);
  } catch (const VzError& e) {
    ErrorInfo info = e.info();
    info.operation = info.funcSym = op("CREATEORDER");
    if (info.fileName.isEmpty()) info.fileName = path;
    if (info.subSystem.isEmpty()) info.subSystem = QString::fromLatin1(kSubSystem);
    raise(info);
    return false;
  }
  // A null tag means the progress callback cancelled; kept in the status, not raised.
  if (!created)
    return fail(makeError(gencode::kBadArgument, 0,
                          QStringLiteral("Der Aufbau der Ordnung %1 wurde abgebrochen").arg(tag), op("CREATEORDER"),
                          path));
  if (production) {
    ErrorInfo e;
    // A new tag in the production index sets the table's flag; a failure to set it is raised but
    // the order is still made.
    if (!m_file->setProductionIndexFlag(true, e)) raise(e);
  }
  // The new tag becomes the order and the server goes to its top.
  setNavigationOrder(m_index->orderFor(*created));
  goTop();
  return true;
}

bool DbServer::reindex() {
  if (!requireWritable("REINDEX")) return false;
  releaseHeldOnFile();
  try {
    IndexSet::WriteGuard guard(*m_index);
    m_index->rebuildAll();
  } catch (const VzError& e) {
    return indexFailure(e, "REINDEX");
  }
  // After the rebuild the cursor of the active order no longer stands on a valid entry.
  if (indexOrderActive()) m_index->currentOrder()->forget(0);
  goTop();
  return true;
}

bool DbServer::checkOrder(const Value& order) {
  if (!requireOpen("CHECKORDER")) return false;
  releaseHeldOnFile();
  try {
    IndexSet::ReadGuard guard(*m_index);
    CdxTag* tag = findOrder(order);
    if (!tag)
      return fail(makeError(gencode::kBadArgument, 0,
                            QStringLiteral("Die Ordnung %1 gibt es nicht").arg(order.display()), op("CHECKORDER"),
                            m_file->path()));
    // damage() gives the reason the tag is unsound; it is kept as the index status and in the
    // status, not raised, and the bag stays open.
    if (const std::optional<QString> why = m_index->damage(*tag)) {
      ErrorInfo e = makeError(gencode::kCorruption, 0, *why, op("CHECKORDER"), m_index->bagPath(m_index->bagOf(*tag)));
      e.subSystem = QString::fromLatin1(kSubSystem);
      m_indexStatus = e;
      return fail(e);
    }
  } catch (const VzError& e) {
    ErrorInfo info = e.info();
    info.operation = info.funcSym = op("CHECKORDER");
    // Only a corruption failure changes the index status.
    if (info.genCode == gencode::kCorruption) m_indexStatus = info;
    return fail(info);
  }
  return true;
}

bool DbServer::seek(const Value& key, bool softSeek) {
  if (!requireOpen("SEEK")) return false;
  releaseHeldOnFile();
  m_found = false;
  // Seeking needs a tag order; in record order it is raised.
  if (!indexOrderActive()) {
    raise(m_file->error(gencode::kBadArgument, 0, QStringLiteral("Suchen braucht eine Ordnung"), op("SEEK")));
    return false;
  }
  TagOrder& order = *m_index->currentOrder();
  bool found = false;
  // On the record found (read afresh: the index may be newer than the block cache), or 0: at
  // the end of the view.
  const auto land = [&](std::uint32_t at, QByteArray& image) {
    if (at != 0) {
      // The found image is swapped in; the buffer handed over gets the old one.
      std::swap(m_record, image);
      m_recno = at;
      m_eof = m_bof = false;
    } else {
      positionEnd();
      m_bof = false;
    }
  };
  // The lock-free attempt is made only without a filter, since the settle callback checks deletion
  // alone.
  if (m_filter.isEmpty()) {
    // First without the index lock: kept when the record read afresh is the one the index
    // named meanwhile (see TagOrder::seekWithoutLock) and visible; otherwise under the lock.
    // Read into the spare image: the record stays as it is unless the seek lands. The few
    // captures keep the callback free of an allocation.
    struct Attempt {
      std::uint32_t at = 0;
      bool found = false;
      bool soft = false;
    } attempt{0, false, softSeek};
    bool settled = false;
    try {
      settled = order.seekWithoutLock(m_index->seekKey(order.tag(), key), [this, &attempt](std::uint32_t r, bool hit) {
        attempt.found = hit;
        // A miss keeps a record only in a soft seek; otherwise the result is the end.
        attempt.at = r != 0 && (hit || attempt.soft) ? r : 0;
        if (attempt.at == 0) return true;
        ErrorInfo e;
        // The callback fails, sending the seek under the lock, when the record cannot be read or
        // is deleted and hidden.
        return m_file->readRecord(attempt.at, m_spare, e) && !(m_deletedHidden && m_spare.startsWith('*'));
      });
    } catch (const VzError&) {
      // Any index failure in the attempt just sends the seek under the lock.
      settled = false;
    }
    if (settled) {
      found = attempt.found;
      // The record was read into m_spare by the callback, so it lands from there.
      land(attempt.at, m_spare);
      m_found = found;
      emitNotify(Notify::RecordChange);
      return m_found;
    }
  }
  // Under the lock throughout, so that the record read is the one the index names.
  const bool ok = navigate(
      "SEEK",
      [&] {
        const QByteArray k = m_index->seekKey(order.tag(), key);
        std::uint32_t r = order.seek(k, &found);
        // An invisible record found moves on to the next visible one, and `found` holds only if
        // the cursor's entry still starts with the key.
        if (r != 0 && !visible(r, Move::Random)) {
          r = seekVisible(order.next(r), true);
          found = r != 0 && order.cursorMatches(k);
        }
        QByteArray image;
        // A miss lands at the end unless the seek is soft; a read failure leaves the move through
        // indexFailure().
        if (r != 0 && (found || softSeek)) {
          ErrorInfo e;
          if (!m_file->readRecord(r, image, e)) throw VzError(e);
        } else {
          r = 0;
        }
        land(r, image);
      },
      true);
  // False also when the move failed.
  m_found = ok && found;
  emitNotify(Notify::RecordChange);
  return m_found;
}

NavigationOrder& DbServer::navigationOrder() const {
  // The caller's walk sees the records this thread's servers hold on this file.
  const_cast<DbServer*>(this)->releaseHeldOnFile();
  return *m_order;
}

void DbServer::setNavigationOrder(std::shared_ptr<NavigationOrder> order) {
  // A null order means record order.
  m_order = order ? std::move(order) : m_recordOrder;
  emitNotify(Notify::FileChange);
}

void DbServer::addRecordHook(RecordHook* hook) {
  // A hook is added once, after those already there.
  if (hook && !m_hooks.contains(hook)) m_hooks.append(hook);
}

void DbServer::removeRecordHook(RecordHook* hook) { m_hooks.removeAll(hook); }

}  // namespace vz::db
