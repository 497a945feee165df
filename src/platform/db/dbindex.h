#pragma once

// The open indexes of one DbServer: its compound index files ("bags"), the tags they hold in
// order-number sequence, the key of a record in each tag, the index lock, and the order that
// navigation follows. Internal to the table layer; DbServer offers its operations.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "platform/db/expression.h"
#include "platform/db/navigationorder.h"
#include "platform/db/recordhook.h"

namespace vz::db {

class DbServer;
class DbfFile;
class TagOrder;

// How long a server waits for another workstation's index change before it gives up.
inline constexpr int kIndexLockTimeoutMs = 5000;

class IndexSet : public RecordHook {
 public:
  IndexSet(DbServer& server, DbfFile& file);
  ~IndexSet() override;
  IndexSet(const IndexSet&) = delete;
  IndexSet& operator=(const IndexSet&) = delete;

  // Opens a compound index file; every failure throws VzError (a damaged or foreign file:
  // gencode::kCorruption). Opening a file that is open already does nothing. Returns its bag
  // number.
  int openBag(const QString& path);
  // Creates the file when it is missing, and replaces one that is damaged or whose keys do not
  // fit the table; returns its bag number.
  int openOrCreateBag(const QString& path);
  void closeAll();
  // Drops one bag after a failure, keeping nothing of it.
  void dropBag(int bag);
  bool empty() const { return m_bags.empty(); }
  int bagCount() const { return static_cast<int>(m_bags.size()); }
  // The bag of a file path or of a tag; -1 when none.
  int bagOf(const QString& path) const;
  int bagOf(const CdxTag& tag) const;
  const QString& bagPath(int bag) const { return m_bags[static_cast<std::size_t>(bag)].path; }
  CdxFile& bagFile(int bag) const { return *m_bags[static_cast<std::size_t>(bag)].file; }

  // Tags over all bags in order-number sequence (order 1 is the first tag of the first bag).
  int orderCount();
  CdxTag* tagAt(int number);  // 1-based; nullptr when out of range
  // By name (any case), in `bag` or else in the first bag that has it.
  CdxTag* tagNamed(const QString& name, int bag = -1);
  int numberOf(const CdxTag& tag);  // 0 when the tag is no longer there

  // The key of a record in a tag, nullopt when the FOR condition leaves it out (unless
  // `applyFor` is false). Throws VzError when an expression fails on the record.
  std::optional<QByteArray> keyOf(CdxTag& tag, const RecordContext& record, bool applyFor = true);
  // The key that a value gives in a tag (partial for character tags); throws on a type that
  // does not fit.
  QByteArray seekKey(CdxTag& tag, const Value& value) const;

  // Builds (or replaces) a tag in a bag from the table's records; nullptr when the callback
  // cancelled. Throws VzError on a bad expression or a file failure.
  struct Build {
    QString tag;
    QString key;
    QString forCondition;
    bool descending = false;
    bool unique = false;
    std::uint32_t step = 0;
    std::function<bool(std::uint32_t done, std::uint32_t total)> progress;
  };
  CdxTag* createTag(int bag, const Build& build);
  // Builds every tag of every bag anew from the table's records.
  void rebuildAll();
  // Checks a tag against the table (under the caller's read lock): every entry names a record
  // (1 … count) once, the entries are in key order, and each entry's key is the key of the
  // record it names; the tree's own order holds (Tree::forEachEntry). Every record the
  // condition takes in must have its entry too, except, in shared use, a record another server
  // has locked (its append may still be on its way into the orders). Returns why the tag is
  // damaged, nullopt when it is sound; throws VzError when the file cannot be read or its pages
  // are out of order.
  std::optional<QString> damage(CdxTag& tag);

  // The navigation order over a tag (one at a time; a new one replaces the old).
  std::shared_ptr<TagOrder> orderFor(CdxTag& tag);
  const std::shared_ptr<TagOrder>& currentOrder() const { return m_order; }
  void forgetOrder() { m_order.reset(); }

  // Index lock, counted so that guards may nest. Throws VzError (lock error) on a timeout.
  class ReadGuard {
   public:
    explicit ReadGuard(IndexSet& set) : m_set(set) { m_set.lock(false); }
    ~ReadGuard() { m_set.unlock(); }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

   private:
    IndexSet& m_set;
  };
  class WriteGuard {
   public:
    explicit WriteGuard(IndexSet& set) : m_set(set) { m_set.lock(true); }
    ~WriteGuard() { m_set.unlock(); }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

   private:
    IndexSet& m_set;
  };

  // RecordHook
  bool beginChange(DbServer& server, ChangeStage stage, ErrorInfo& error) override;
  // Only with an index file open: a table without orders has nothing to collect.
  bool collectsAppends() const override { return !m_bags.empty(); }
  void endChange(DbServer& server) override;
  bool recordChanged(DbServer& server, const RecordChange& change, ErrorInfo& error) override;
  bool tableRebuilt(DbServer& server, ErrorInfo& error) override;

  // A key read straight from the record image (see planDirectKey).
  struct DirectKey {
    enum class Kind { None, Bytes, Number, Ctod };
    Kind kind = Kind::None;
    int offset = 0;
    int length = 0;
  };
  DirectKey planDirectKey(const QString& keyText, CdxKeyType type, int keyLength) const;
  // The key from the image by the plan; false when the plan does not serve this record.
  bool directKey(const DirectKey& plan, const char* image, QByteArray& key) const;

  bool locked() const { return m_lockDepth > 0; }
  // Whether walks may step without the lock (shared use on a local disk; see TagOrder::read).
  bool lockFreeReads() const { return m_lockFreeReads; }
  DbServer& server() const { return m_server; }
  DbfFile& table() const { return m_file; }

 private:
  struct Compiled {
    QString keyText;
    QString forText;
    Expression key;
    Expression forCondition;
    // The bytes of a record image the key and condition read ([from, to) ranges); `anyBytes`
    // when that cannot be told from the text. A change outside them leaves the entry alone.
    std::vector<std::pair<int, int>> reads;
    bool anyBytes = true;
    bool usesRecno = true;
    // The entry of a blank record (what append writes first), once worked out.
    std::optional<std::optional<QByteArray>> blankKey;
    DirectKey direct;
  };
  struct Bag {
    QString path;
    std::unique_ptr<CdxFile> file;
  };

  std::unique_ptr<CdxFile> openFile(const QString& path, bool create);
  CdxKeyType resolveType(const CdxTagInfo& info);
  Compiled& compiled(CdxTag& tag);
  void analyse(Compiled& c) const;
  bool changeNeeded(const Compiled& c, int first, int last) const;
  CdxTag* buildTag(CdxFile& file, const CdxTagInfo& info, const Expression& key, const Expression& forCondition,
                   const CdxProgress& progress);
  void lock(bool write);
  void unlock();

  DbServer& m_server;
  DbfFile& m_file;
  bool m_lockFreeReads = false;
  bool m_changeLocked = false;
  bool m_holding = false;  // the change under way is an append the server holds (HeldAppend)
  std::vector<Bag> m_bags;
  std::unordered_map<const CdxTag*, Compiled> m_compiled;
  std::shared_ptr<TagOrder> m_order;
  int m_lockDepth = 0;
  bool m_lockWrite = false;
  // Not 0 while the lock is held; a new value for every time it is taken (CdxFile::setLockEpoch).
  std::uint64_t m_lockEpoch = 0;
  std::uint64_t m_lockCount = 0;
};

// Navigation in one tag's order; positions itself on a record by the record's key.
class TagOrder : public NavigationOrder {
 public:
  TagOrder(IndexSet& set, CdxTag& tag);
  std::uint32_t first() override;
  std::uint32_t last() override;
  std::uint32_t next(std::uint32_t recno) override;
  std::uint32_t previous(std::uint32_t recno) override;

  // The seek without the index lock: `settle(recno, found)` takes what it found (0: nothing)
  // and returns false when it cannot; false when the result may not hold (then seek under the
  // lock).
  bool seekWithoutLock(const QByteArray& key, const std::function<bool(std::uint32_t, bool)>& settle);
  // Soft seek for a (partial) key; the record found (0 at the end) and whether its key
  // starts with `key`.
  std::uint32_t seek(const QByteArray& key, bool* found);
  // Whether the entry the cursor stands on starts with `key`.
  bool cursorMatches(const QByteArray& key) const;
  // The cursor no longer stands where the record's entry is (the record changed).
  void forget(std::uint32_t recno);

  CdxTag& tag() const { return *m_tag; }

 private:
  // Puts the cursor on the record's entry, or where it would stand; true when it is there. The
  // record the last step landed on goes back to the entry it landed on.
  bool placeAt(std::uint32_t recno);
  template <class F>
  std::uint32_t read(F&& step);
  // Throws the corruption error when the cursor stands on an entry that names no record of the
  // table (CdxNeedsLock first when the step runs without the lock).
  void checkEntry();
  // The record of the entry the cursor stands on (0 at an end), remembered as the walk's place;
  // land() checks the entry first.
  std::uint32_t land();
  std::uint32_t remember();
  std::uint32_t here() const { return m_cursor->isValid() ? m_cursor->recno() : 0; }

  IndexSet& m_set;
  CdxTag* m_tag;
  std::optional<CdxCursor> m_cursor;
  // The entry the last step landed on (record 0: none).
  QByteArray m_placeKey;
  std::uint32_t m_placeRecno = 0;
};

}  // namespace vz::db
