#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/base/value.h"
#include "platform/db/expression.h"
#include "platform/db/fielddef.h"
#include "platform/db/navigationorder.h"
#include "platform/db/predicate.h"
#include "platform/db/recordhook.h"

namespace vz::db {

class CdxTag;
class DbfFile;
class DbServer;
class IndexSet;

enum class ShareMode { Default, Shared, Exclusive };

struct OpenOptions {
  OpenOptions(ShareMode s = ShareMode::Default, bool ro = false, std::optional<CodePage> cp = std::nullopt)
      : share(s), readOnly(ro), codePage(cp) {}
  // Default follows the program-wide setting (exclusiveDefault(), shared at start-up).
  ShareMode share = ShareMode::Default;
  bool readOnly = false;
  // Overrides the code page that the table's header names (Windows-1252 when it names none).
  std::optional<CodePage> codePage;
};

// What orderInfo() tells of an order (the xBase order-information kinds).
enum class OrderInfoKind {
  Condition = 1,   // FOR condition (text, empty for none)
  Expression = 2,  // key expression (text)
  Name = 5,        // tag name
  Number = 6,      // order number
  BagName = 7,     // index file name without directory and extension
  BagExt = 8,      // ".CDX"
  OrderCount = 9,  // number of orders in the order's index file
  IsCond = 11,     // has a FOR condition
  IsDesc = 12,     // descending
  Unique = 13,     // unique keys
  FullPath = 20,   // index file path
  KeyType = 24,    // "C", "N" or "D"
  KeySize = 25,    // key length in bytes
  KeyCount = 26,   // number of keys
};

// Settings for the orders that createOrder builds (xBase SET ORDER CONDITION); they stay in
// force until the next setOrderCondition.
struct OrderCondition {
  QString forCondition;  // program text; records for which it is not .T. get no key
  // Called every `step` records while an order is built; returning false cancels the build,
  // which then leaves the index file as it was.
  std::function<bool(std::uint32_t done, std::uint32_t total)> eval;
  std::uint32_t step = 0;
  bool descending = false;
};

// One record image read as a RecordContext: for key expressions on the images a RecordHook
// receives, and for DbServer::scan.
class RecordView : public RecordContext {
 public:
  RecordView(const DbServer& server, QByteArrayView image, std::uint32_t recno);
  int fieldIndex(QStringView name) const override;
  Value fieldValue(int index) const override;
  std::uint32_t recNo() const override { return m_recno; }
  bool deleted() const override { return m_image.size() > 0 && m_image[0] == '*'; }
  std::uint64_t layoutKey() const override;

 private:
  const DbfFile* m_file;
  QByteArrayView m_image;
  std::uint32_t m_recno;
};

// A table server: one open DBF table with a current record, navigation in an order under a
// filter, field access, locks, append, delete, pack and zap, and change notifications for the
// windows bound to it.
//
// Errors: a failing operation returns false (fieldGet a nil value), keeps the error record in
// status() and hands it to the program-wide error callback (dbsettings.h), which may ask for a
// retry. Codes: open failure 21 with OSCODE 2 (file missing) or 32 (another user holds the
// table), lock violation 33, append lock 40 (both 21/32 and 40 also raise netErr()), missing
// memo file SUBCODE 2035, number too wide for its field 36. A refused rLock/fLock only returns
// false (status() tells why); callers show their own "im Moment nicht möglich!" box.
//
// In shared mode writes go to the file at once, and a write needs the record lock; with the
// default concurrency control a server takes it for the write by itself when the caller holds
// none. In exclusive mode a record's writes reach the file when the server turns to another
// record, commits or closes (README.md); close() reports a failure of that last write.
//
// Record numbers start at 1. At the end of the view recNo() is lastRec() + 1 and the fields read
// blank, as in xBase. Field positions (fieldPos, fieldGet(int)) start at 1; RecordContext field
// indexes start at 0.
class DbServer : public QObject, public RecordContext {
  Q_OBJECT

 public:
  enum class Notify { FieldChange, RecordChange, FileChange, Append, Delete, Close };
  Q_ENUM(Notify)
  // None: the server never locks by itself (the caller's locks only); Optimistic: a write to an
  // unlocked record takes the record lock for the write.
  enum class ConcurrencyControl { None = 0, Optimistic = 1 };

  explicit DbServer(QObject* parent = nullptr);
  // Opens at once; test used() or status().
  explicit DbServer(const QString& file, const OpenOptions& options = {}, QObject* parent = nullptr);
  ~DbServer() override;

  // Creates an empty table (and its memo file when a field is 'M'); an existing table of that
  // name is replaced unless someone has it open. The name is completed as for open().
  [[nodiscard]] static bool create(const QString& file, const DbStructure& fields, CodePage codePage = CodePage::Ansi,
                                   ErrorInfo* error = nullptr);
  // Creates an empty table with this table's structure and code page.
  [[nodiscard]] bool copyStructure(const QString& file);
  // The xBase structure form: a table with one record per field (FIELD_NAME C10, FIELD_TYPE C1,
  // FIELD_LEN N3, FIELD_DEC N3). structureExtended() gives its fields; createFrom() creates a
  // table from such a table's records.
  static DbStructure structureExtended();
  [[nodiscard]] static bool createFrom(const QString& file, const QString& structureTable,
                                       CodePage codePage = CodePage::Ansi, ErrorInfo* error = nullptr);

  // A bare name lies in the default directory, ".dbf" is added when the name has no extension,
  // and an existing file is found whatever its case.
  bool open(const QString& file, const OpenOptions& options = {});
  bool close();
  bool used() const;
  QString fileName() const;
  bool isExclusive() const;
  bool isReadOnly() const;
  CodePage codePage() const;
  // The error of the last failed operation; empty after a successful open.
  const std::optional<ErrorInfo>& status() const { return m_status; }
  // Records taken over at open behind the header's count (see DbfFile::recoveredRecords).
  std::uint32_t recoveredRecords() const;

  // Structure.
  int fCount() const;
  QString fieldName(int pos) const;
  int fieldPos(QStringView name) const;  // 0 when there is no such field (aliases count)
  // A second name for the field at pos, for fieldPos/fieldGet/fieldPut and expressions on the
  // server (xBase FIELDINFO alias); kept until the table is closed.
  bool setFieldAlias(int pos, const QString& alias);
  QString fieldAlias(int pos) const;
  DbStructure dbStruct() const;

  // Fields of the current record.
  Value fieldGet(int pos) const;
  Value fieldGet(QStringView name) const;
  [[nodiscard]] bool fieldPut(int pos, const Value& value);
  [[nodiscard]] bool fieldPut(QStringView name, const Value& value);
  // Writes several fields of the current record in one write (position, value), as one change.
  [[nodiscard]] bool putFields(const QList<std::pair<int, Value>>& values);

  // Navigation in the current order, under the filter and the deleted-records setting.
  bool goTop();
  bool goBottom();
  bool skip(qint64 count = 1);
  // Goes to a record by its number, whatever the filter; beyond the last record: end of view.
  bool goTo(std::uint32_t recno);
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  bool deleted() const override;
  // The number of records in the file, deleted ones included; other users' appends count.
  std::uint32_t recCount() const;
  std::uint32_t lastRec() const { return recCount(); }

  // Filter.
  bool setFilter(const Predicate& filter);
  // Fixed program text only (never text with user data; use a Predicate for that). An empty
  // text removes the filter.
  bool setFilter(const QString& expression);
  bool clearFilter() { return setFilter(Predicate()); }
  const Predicate& filter() const { return m_filter; }
  QString filterText() const { return m_filter.text(); }
  // Whether deleted records are hidden; taken from the program-wide setting at open.
  void setDeletedHidden(bool hidden) { m_deletedHidden = hidden; }
  bool deletedHidden() const { return m_deletedHidden; }

  // Changes.
  // Appends a blank record that becomes current (whatever the filter) and is locked for this
  // server; with releaseLocks the server's other record locks go first.
  [[nodiscard]] bool append(bool releaseLocks = true);
  // Appends a whole record in one step: the fields (position, value) are filled in before the
  // record reaches the file, then it is committed. On any failure nothing stays (a record already
  // written is deleted again) and the result is false. The server's other record locks go first;
  // the new record becomes current and stays locked for this server only with keepLock. A bulk
  // copy leaves out the commit of each record and commits once at its end.
  struct AppendOptions {
    bool keepLock = false;
    bool commit = true;
    // Born deleted: a draft that only a recall brings to light, so that a process that dies
    // before it is saved leaves nothing that anyone sees.
    bool deleted = false;
  };
  [[nodiscard]] bool appendRecord(const QList<std::pair<int, Value>>& values, AppendOptions options);
  [[nodiscard]] bool appendRecord(const QList<std::pair<int, Value>>& values) { return appendRecord(values, {}); }
  [[nodiscard]] bool deleteRecord();
  [[nodiscard]] bool recall();
  // Need the exclusive open. Pack keeps the records not marked deleted (new file, swapped in when
  // complete); zap removes all records.
  [[nodiscard]] bool pack();
  [[nodiscard]] bool zap();
  // Forces the table to disk.
  [[nodiscard]] bool commit();
  // Moves the open table's file to another name in the same directory tree, replacing a file of
  // that name in one step (rename(2)); needs the exclusive open, which goes along with the file.
  // The memo file keeps its name; open index files are not moved.
  [[nodiscard]] bool renameFile(const QString& newPath);

  // Locks, shared with other servers and processes (filelocks.h).
  [[nodiscard]] bool rLock();                     // the current record; releases this server's other record locks
  [[nodiscard]] bool rLock(std::uint32_t recno);  // adds one record to the locks
  [[nodiscard]] bool fLock();                     // the whole file
  bool unlock();                                  // every lock of this server
  bool unlock(std::uint32_t recno);               // one record lock
  QList<std::uint32_t> lockList() const;
  void setConcurrencyControl(ConcurrencyControl mode) { m_concurrency = mode; }
  ConcurrencyControl concurrencyControl() const { return m_concurrency; }

  // Notifications to bound windows; suspended while the count is above 0.
  void suspendNotification() { ++m_suspend; }
  void resetNotification() { m_suspend = m_suspend > 0 ? m_suspend - 1 : 0; }
  bool notificationSuspended() const { return m_suspend > 0; }
  void notify(Notify kind);

  // RecordContext of the current record, so expressions evaluate against the server.
  int fieldIndex(QStringView name) const override;
  Value fieldValue(int index) const override;
  std::uint32_t recNo() const override { return m_recno; }
  std::uint64_t layoutKey() const override;

  // For indexes, reports and bulk work: the value of an expression on record recno without
  // moving the server (cheap in record order: the block cache serves it).
  Value evaluateAt(const Expression& expression, std::uint32_t recno, ErrorInfo* error = nullptr);
  // The next reads of records go to the file, not to the block read ahead a moment ago: for a
  // window that is asked to show what other workstations changed.
  void forgetCachedRecords();
  // Visits every record of the file in record order, deleted ones included, without moving the
  // server; stops when the visitor returns false.
  bool scan(const std::function<bool(const RecordView&)>& visitor);

  // Orders (compound index files, ".cdx"). The table's production index (its base name with
  // ".cdx", found whatever its case) opens with the table and is kept right by every change, but
  // navigation stays in record order until an order is chosen (setIndex, setOrder,
  // createOrder). An order is named by number (1 is the first tag of the first index file; 0
  // is record order) or by tag name in any case; a nil `order` means the controlling one.
  // Index file names without directory lie in the table's directory; ".cdx" is added to a name
  // without extension. A production index that cannot be used (damaged, foreign, a key that
  // does not fit the table) is left closed, with the reason in indexStatus(), so that the
  // structure check finds its orders missing and builds the file anew.
  //
  // Adds an index file (false, not raised, when it is missing or damaged: status() tells why);
  // with no controlling order its first order takes control and the server goes to the top.
  bool setIndex(const QString& indexFile);
  // Closes every index file: nothing maintains them any more; record order.
  bool clearIndex();
  // Selects the controlling order; false (kept in status(), not raised) when there is none of
  // that number or name. The current record stays.
  bool setOrder(const Value& order, const QString& indexFile = {});
  int orderCount() const;
  int indexOrd() const;  // number of the controlling order, 0 in record order
  Value orderInfo(OrderInfoKind kind, const Value& order = {}) const;
  QString orderKey(const Value& order = {}) const;
  QString orderFor(const Value& order = {}) const;
  bool orderIsUnique(const Value& order = {}) const;
  bool orderDescend(const Value& order = {}) const;
  QString orderBagName(const Value& order = {}) const;
  QString indexExt() const { return QStringLiteral(".CDX"); }
  const std::optional<ErrorInfo>& indexStatus() const { return m_indexStatus; }
  // The condition for the orders that createOrder builds from now on (false, raised, when its
  // FOR text cannot be read).
  bool setOrderCondition(const OrderCondition& condition);
  // Builds an order from every record (deleted ones too) into the index file (empty: the
  // production index; created when missing, replaced when damaged), replacing an order of the
  // same name, under the current order condition; the new order takes control and the server
  // goes to the top. False when the condition's callback cancelled (nothing changed, nothing
  // raised) or the build failed (raised).
  [[nodiscard]] bool createOrder(const QString& tag, const QString& indexFile, const QString& keyExpression,
                                 bool unique = false);
  // Builds every order of every open index file anew.
  [[nodiscard]] bool reindex();
  // Checks an order (nil: the controlling one) against the table: false, with the reason in
  // status() and indexStatus(), when its file is damaged, its tree is out of order (a separator
  // of an interior page against the keys of the pages below it: seeks would miss keys), an
  // entry names no record (0, behind the last one) or one named before, the entries are out of
  // order, an entry's key is not the key of the record it names, or a record lacks its entry
  // (in shared use: unless another server has the record locked, as its append on the way into
  // the orders). Reads every entry and every record once.
  bool checkOrder(const Value& order = {});
  // Looks for a key in the controlling order: a string finds the first key that starts with
  // it, a number or date the equal key; filter and deleted setting apply. Not found: the end of
  // the view, or with softSeek the record with the next greater key. Returns found().
  bool seek(const Value& key, bool softSeek = false);
  bool found() const { return m_found; }

  // Index support: the order in which navigation visits records (null: record order), and the
  // hooks that see every change (not owned; remove a hook before deleting it).
  void setNavigationOrder(std::shared_ptr<NavigationOrder> order);
  // Held appends of this table go into the orders first, so that the order has every record.
  NavigationOrder& navigationOrder() const;
  void addRecordHook(RecordHook* hook);
  void removeRecordHook(RecordHook* hook);

 signals:
  void notified(vz::db::DbServer::Notify kind, quint32 recno);

 private:
  friend class RecordView;
  class RecordOrder;
  class HookScope;
  enum class Move { Forward, Backward, Random };

  bool raise(ErrorInfo error) const;
  bool fail(ErrorInfo error) const;
  bool requireOpen(const char* operation) const;
  bool requireWritable(const char* operation) const;
  // Writes a new record with this image behind the last one, locked for this server.
  bool appendImage(const QByteArray& image, bool releaseLocks);
  // A field by number or name, raising "no such field" when there is none; the name form
  // answers the position, 0 when raised.
  bool requireField(int pos, const char* operation) const;
  int requireField(QStringView name, const char* operation) const;
  bool visible(std::uint32_t recno, Move move);
  std::uint32_t seekVisible(std::uint32_t recno, bool forward);
  void position(std::uint32_t recno, Move move);
  void positionEnd();
  bool reloadCurrent();
  // edit(image, offset, length, error): changes the image, tells the bytes it changed.
  template <class Edit>
  bool changeRecord(RecordChange::Kind kind, Edit&& edit, const char* operation);
  // Whether m_record is known to be what the file holds: read or written under a record or file
  // lock held ever since.
  bool recordFresh() const;
  void markFresh();
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;
  bool setDeletionFlag(RecordChange::Kind kind, char flag, const char* operation);
  // Pack and zap: the exclusive open, the file's own rebuild, then every hook's tableRebuilt.
  bool rebuildFile(const char* operation, const QString& needsExclusive,
                   const std::function<bool(ErrorInfo&)>& rebuild);
  enum class Hooks { All, Plain, Collecting };
  bool runHooks(const RecordChange& change, ErrorInfo* failure = nullptr, Hooks which = Hooks::All);
  // Hands the appended record this server holds to the hooks that collect appends (see
  // recordhook.h); every move, append, commit, unlock, close and use of an order calls it first.
  bool releaseHeld();
  // The same for every server of this thread that holds an appended record of this table.
  bool releaseHeldOnFile();
  void hold(std::uint32_t recno);
  bool indexOrderActive() const;
  template <class F>
  bool navigate(const char* operation, F&& body, bool locked = false);
  bool indexFailure(const VzError& error, const char* operation);
  QString indexPath(const QString& indexFile) const;
  QString productionIndexPath() const;
  bool isProductionIndex(const QString& path) const;
  CdxTag* findOrder(const Value& order, const QString& indexFile = {}) const;
  void closeIndexes();
  void emitNotify(Notify kind);

  std::unique_ptr<DbfFile> m_file;
  QHash<QString, int> m_aliases;  // upper-case alias -> field position
  mutable std::optional<ErrorInfo> m_status;
  std::unique_ptr<IndexSet> m_index;
  // The production index as the folder spelt it when last seen: built anew, it keeps that name.
  QString m_productionIndex;
  std::optional<ErrorInfo> m_indexStatus;
  OrderCondition m_orderCondition;
  bool m_found = false;
  std::shared_ptr<NavigationOrder> m_order;
  std::shared_ptr<NavigationOrder> m_recordOrder;
  QList<RecordHook*> m_hooks;
  Predicate m_filter;
  QByteArray m_record;  // image of the current record (blank at the end of the view)
  QByteArray m_spare;   // the image a change is built in or a seek reads (then swapped with m_record)
  std::uint32_t m_freshRecno = 0;
  std::uint64_t m_freshGeneration = 0;
  ErrorInfo m_changeError;  // reused by every change, so the common path builds no error record
  mutable ErrorInfo m_hookError;
  // Connections to notified(), so that an unwatched server skips the signal; -1: ask Qt.
  int m_notifyReceivers = 0;
  std::uint32_t m_recno = 0;
  std::uint32_t m_held = 0;  // the appended record the collecting hooks have not got yet
  bool m_eof = true;
  bool m_bof = true;
  bool m_deletedHidden = true;
  ConcurrencyControl m_concurrency = ConcurrencyControl::Optimistic;
  int m_suspend = 0;
};

}  // namespace vz::db
