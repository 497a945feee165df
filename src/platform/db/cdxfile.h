#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/cdxkey.h"

namespace vz::db {

namespace cdxstore {
class Store;
class Tree;
}  // namespace cdxstore

class CdxFile;

// Thrown inside CdxFile::LockFreeRead when an operation cannot be served without the lock.
struct CdxNeedsLock {};

// One order of a compound index as the file describes it.
struct CdxTagInfo {
  QString name;  // upper case, at most 10 characters
  QString keyExpression;
  QString forExpression;  // empty: every record
  CdxKeyType keyType = CdxKeyType::Character;
  int keyLength = 0;  // numeric and date keys: 8
  bool descending = false;
  bool unique = false;
};

// Supplies the keys of a tag record by record; the table layer implements it with its
// expression engine (key expression and FOR condition).
class CdxKeySource {
 public:
  virtual ~CdxKeySource() = default;
  virtual std::uint32_t recordCount() = 0;
  // The key of record `recno` (1-based) in the tag's key length, or false when the FOR
  // condition leaves the record out.
  virtual bool keyOf(std::uint32_t recno, QByteArray& key) = 0;
  // Every key has been read (memory kept for reading can go before the keys are merged).
  virtual void scanned() {}
};

// A key source over a function, for small callers and tests.
class CdxFunctionKeySource : public CdxKeySource {
 public:
  using Function = std::function<bool(std::uint32_t recno, QByteArray& key)>;
  CdxFunctionKeySource(std::uint32_t count, Function f) : m_count(count), m_f(std::move(f)) {}
  std::uint32_t recordCount() override { return m_count; }
  bool keyOf(std::uint32_t recno, QByteArray& key) override { return m_f(recno, key); }

 private:
  std::uint32_t m_count;
  Function m_f;
};

// Progress of a tag build: `callback(done, total)` runs every `step` records; returning false
// cancels the build, which then leaves the file as it was.
struct CdxProgress {
  std::uint32_t step = 0;
  std::function<bool(std::uint32_t done, std::uint32_t total)> callback;
};

// One tag of an open compound index. It lives as long as its file; when the tag disappears
// from the file (deleted here or by another process) it becomes invalid and its operations
// fail with an error.
class CdxTag {
 public:
  ~CdxTag();
  CdxTag(const CdxTag&) = delete;
  CdxTag& operator=(const CdxTag&) = delete;

  const CdxTagInfo& info() const { return m_info; }
  const QString& name() const { return m_info.name; }
  int keyLength() const { return m_info.keyLength; }
  CdxKeyType keyType() const { return m_info.keyType; }
  bool isValid() const { return m_tree != nullptr; }
  CdxFile& file() const { return *m_file; }

  // Adds an entry; false when it is there already or, in a unique tag, its key is.
  bool insert(QByteArrayView key, std::uint32_t recno);
  // Removes an entry; false when there is none.
  bool remove(QByteArrayView key, std::uint32_t recno);
  // Moves a record's entry after a change; nullopt stands for "not in the tag" (FOR
  // condition). Nothing happens when both are equal.
  void replace(std::uint32_t recno, const std::optional<QByteArray>& oldKey, const std::optional<QByteArray>& newKey);
  // Number of entries (walks the leaves).
  std::uint64_t keyCount();
  // Calls visit(key, recno) for every entry in ascending key order (also in a descending tag)
  // until it returns false; the key has the tag's key length.
  void forEachEntry(const std::function<bool(const char* key, std::uint32_t recno)>& visit);

 private:
  friend class CdxFile;
  friend class CdxCursor;
  CdxTag(CdxFile* file, CdxTagInfo info, std::uint32_t header, std::uint32_t root);
  cdxstore::Tree& tree(bool write);
  QByteArray fullKey(QByteArrayView key) const;
  // The same without a copy when the key has the full length already.
  QByteArray fullKey(const QByteArray& key) const {
    return key.size() == keyLength() ? key : fullKey(QByteArrayView(key));
  }

  CdxFile* m_file;
  CdxTagInfo m_info;
  std::unique_ptr<cdxstore::Tree> m_tree;
};

// A position in one tag, in the tag's order (descending tags run from the largest key). A
// cursor survives changes of the file: after any change it finds its entry again, or the
// place where it was.
class CdxCursor {
 public:
  explicit CdxCursor(CdxTag& tag);
  ~CdxCursor();
  CdxCursor(const CdxCursor&) = delete;
  CdxCursor& operator=(const CdxCursor&) = delete;

  bool goTop();
  bool goBottom();
  // Finds the first entry (in the tag's order) whose key starts with `key` (character keys
  // may be shorter than the key length). When there is none, a soft seek stays at the entry
  // that would follow and an exact one goes to the end. Returns whether it was found.
  bool seek(QByteArrayView key, bool soft = false);
  // Goes to exactly this entry; false (and at the end) when it is not in the tag.
  bool goTo(QByteArrayView key, std::uint32_t recno);
  // Goes to this entry (true) or, when it is not in the tag, to the place where it would stand:
  // the cursor then stands on the entry that would follow it in the tag's order, or at the end
  // (false). next() and prev() then move as if the entry were there.
  bool goNear(QByteArrayView key, std::uint32_t recno);
  // False when the move ran past an end; the cursor then stands at that end without an entry.
  // From the end, prev() goes to the last entry; from the beginning, next() to the first.
  bool next();
  bool prev();

  bool isValid() const { return m_state == State::On; }
  bool atEnd() const { return m_state == State::End; }
  bool atBegin() const { return m_state == State::Begin; }
  // The entry's key and record number (valid only on an entry).
  const QByteArray& key() const { return m_key; }
  std::uint32_t recno() const { return m_recno; }
  CdxTag& tag() const { return *m_tag; }

 private:
  enum class State { None, On, Begin, End };
  struct Impl;
  bool physicalStep(bool forward);
  bool logicalStep(bool forward);
  bool edge(bool top);
  void take();
  void setState(State s);

  CdxTag* m_tag;
  std::unique_ptr<Impl> m_impl;
  State m_state = State::None;
  QByteArray m_key;
  std::uint32_t m_recno = 0;
};

// A compound index file (".CDX") in the compact layout: 512-byte pages, a tag directory and one
// B-tree per tag. Every failure is a vz::VzError; a damaged or foreign file gives
// gencode::kCorruption and is never trusted further.
//
// In shared use the caller serialises access with the table's locks (a read lock around
// reads, a write lock around changes); each operation first reads the file's change counter
// and drops what it has cached when another process changed the file.
class CdxFile {
 public:
  enum class Access { ReadOnly, ReadWrite };
  // Tells the key type of a tag (the file does not record it); called when a tag is loaded.
  using TypeResolver = std::function<CdxKeyType(const CdxTagInfo& tag)>;

  ~CdxFile();
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  // `shared` false: no other process changes the file while it is open, so the change counter
  // need not be read before each operation.
  static std::unique_ptr<CdxFile> open(const QString& path, Access access, TypeResolver types, bool shared = true);
  // Creates an empty compound index (an existing file of that name is replaced).
  static std::unique_ptr<CdxFile> create(const QString& path, TypeResolver types = {}, bool shared = true);
  void close();

  const QString& path() const;
  bool isReadOnly() const;

  // Tags in the order of their creation (order 1 is the first).
  int tagCount();
  CdxTag* tag(int index);
  CdxTag* tag(QStringView name);  // case-insensitive; nullptr when there is none
  QList<CdxTagInfo> tagInfos();

  // Builds a tag from the source's records, replacing a tag of the same name. The keys are
  // sorted in memory (key bytes and record numbers only) and written in one pass. Returns
  // nullptr when the progress callback cancelled; the file is then unchanged.
  CdxTag* createTag(const CdxTagInfo& definition, CdxKeySource& source, const CdxProgress& progress = {});
  bool deleteTag(QStringView name);
  // Empties every tag, keeping the definitions and the order of the tags, and shrinks the file.
  void zap();

  // The change counter in the file header, raised by every change made through this class.
  std::uint32_t version() const;
  // Re-reads the header; true when another process changed the file since the last look.
  bool refresh();

  // Walks every tag and checks its structure; throws the corruption error at the first fault.
  void verify();

  // The caller's lock: while *epoch is not 0 and stays the same, nobody else can change the
  // file, so its change counter is read once for that value instead of before every
  // operation. The pointer must outlive the file (or be reset with nullptr).
  void setLockEpoch(const std::uint64_t* epoch) { m_lockEpoch = epoch; }

  // Before a change of up to `tags` tags: brings the file up to date and makes sure the pages the
  // change may add can be written (a full disk refuses the change here, before anything is
  // written); without `reserve` only the first (the space was set aside by reserveForAllTags).
  void prepareChange(int tags, bool reserve = true);
  // Sets aside the pages a change of every tag known may add, without reading the file.
  void reserveForAllTags();

  // Groups the changes of several tags into one: the header's change counter is written once,
  // when the outermost group ends.
  class ChangeGroup {
   public:
    explicit ChangeGroup(CdxFile& file);
    ~ChangeGroup();
    ChangeGroup(const ChangeGroup&) = delete;
    ChangeGroup& operator=(const ChangeGroup&) = delete;
    void commit();

   private:
    CdxFile& m_file;
    bool m_done = false;
  };

  // Reading without the caller's lock, for the steps of a walk: while one lives, an operation
  // goes through only when it is served from the pages read before and the file's change
  // counter is unchanged (nobody finished a change since, so what was read still holds).
  // Anything else throws CdxNeedsLock before it changes any state; the caller then takes its
  // lock and tries again.
  class LockFreeRead {
   public:
    explicit LockFreeRead(CdxFile& file) : m_file(file) { m_file.setLockFree(true); }
    ~LockFreeRead() { m_file.setLockFree(false); }
    LockFreeRead(const LockFreeRead&) = delete;
    LockFreeRead& operator=(const LockFreeRead&) = delete;

   private:
    CdxFile& m_file;
  };

  // Reading without the caller's lock, for a seek: the pages come from the cache or the disk
  // without looking at the change counter first. What was read holds only when the caller,
  // after making sure nobody is half-way through a change (no one holds the index write lock),
  // finds `unchanged()`: the counter and free list still those of the cached pages. A page that
  // makes no sense throws CdxNeedsLock. Pages read in an attempt that did not hold are dropped.
  class OptimisticRead {
   public:
    explicit OptimisticRead(CdxFile& file);
    ~OptimisticRead();
    OptimisticRead(const OptimisticRead&) = delete;
    OptimisticRead& operator=(const OptimisticRead&) = delete;
    bool unchanged();

   private:
    CdxFile& m_file;
    bool m_held = false;
  };

 private:
  friend class CdxTag;
  friend class CdxCursor;
  explicit CdxFile(std::unique_ptr<cdxstore::Store> store, TypeResolver types);
  void loadDirectory();
  void sync();
  void checkWritable() const;
  std::unique_ptr<CdxTag> loadTag(const QByteArray& name, std::uint32_t header);
  CdxTag* insertTag(std::unique_ptr<CdxTag> tag);
  void detach(CdxTag* tag);
  void setLockFree(bool on);

  std::unique_ptr<cdxstore::Store> m_store;
  TypeResolver m_types;
  std::unique_ptr<cdxstore::Tree> m_directory;
  std::vector<std::unique_ptr<CdxTag>> m_tags;      // creation order
  std::vector<std::unique_ptr<CdxTag>> m_detached;  // tags that left the file
  const std::uint64_t* m_lockEpoch = nullptr;
  std::uint64_t m_syncedEpoch = 0;
  bool m_optimistic = false;
};

}  // namespace vz::db
