#pragma once

// Page store and B-tree of the CDX engine; used only by cdxfile.cpp and its tests.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/cdxkey.h"
#include "platform/db/cdxpage.h"

namespace vz::db::cdxstore {

using cdxpage::Node;

// Decoded pages by offset. Open addressing: a lookup on every level of every descent costs a
// multiply and a compare, and a page coming in allocates nothing here.
class NodeCache {
 public:
  using Entry = std::shared_ptr<const Node>;
  // `planned`: the most pages the owner keeps. A cache that outgrows its first few slots goes
  // straight to the size for that many: the arrays it would grow through stayed behind in the
  // heap and raised the peak memory.
  explicit NodeCache(std::size_t planned = 0) : m_planned(planned) {}
  // The page at `offset`, or nullptr. A page put in its place must be of the same kind.
  const Entry* find(std::uint32_t offset) const;
  Entry* find(std::uint32_t offset) { return const_cast<Entry*>(std::as_const(*this).find(offset)); }
  // Adds a page not cached yet.
  void add(Entry node);
  void erase(std::uint32_t offset);
  // Drops the pages of one kind (leaves or interior pages).
  void eraseKind(bool leaves);
  void clear();
  std::size_t size() const { return m_size; }
  std::size_t leaves() const { return m_leaves; }
  bool empty() const { return m_size == 0; }

 private:
  struct Slot {
    std::uint32_t offset = 0;
    bool leaf = false;  // the node's kind, at hand without going to the node
    Entry node;         // null: the slot is free
  };
  std::size_t home(std::uint32_t offset) const;
  // The slot holding `offset`, or m_slots.size().
  std::size_t slotOf(std::uint32_t offset) const;
  void eraseAt(std::size_t at);
  void grow();
  std::vector<Slot> m_slots;
  std::size_t m_size = 0;
  std::size_t m_leaves = 0;
  std::size_t m_planned;
  int m_bits = 0;
};

// The open file: raw reads and writes, a cache of decoded pages, the free list and the change
// counter. Every failure leaves as a vz::VzError.
class Store {
 public:
  Store(QString path, bool readOnly, bool shared);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  void open(bool create);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const QString& path() const { return m_path; }
  bool readOnly() const { return m_readOnly; }
  bool shared() const { return m_shared; }

  [[noreturn]] void fail(int genCode, const QString& description, int osCode = 0) const;
  [[noreturn]] void corrupt(const QString& what, std::uint32_t offset) const;

  void readAt(std::uint64_t offset, char* data, std::size_t size) const;
  void writeAt(std::uint64_t offset, const char* data, std::size_t size);
  std::uint64_t size() const { return m_size; }
  void truncate(std::uint64_t size);
  // Upper bound of the pages a walk can visit; a longer walk runs in a loop.
  std::uint64_t pageLimit() const { return m_size / cdxpage::kPageSize + 1; }

  // Reads the header's free list and change counter; true (and the cache dropped) when the
  // counter differs from the last one seen.
  bool readState();
  void setState(std::uint32_t freeList, std::uint32_t version);
  std::uint32_t version() const { return m_version; }

  // Throws the corruption error unless `pages` pages at `offset` lie inside the file's node area.
  void checkPage(std::uint32_t offset, int pages = 1) const;
  // A decoded page; `keep` false leaves the cache as it is (visits of a whole tree).
  std::shared_ptr<const Node> node(std::uint32_t offset, int keyLength, char fill, bool keep = true);
  void writeNode(const Node& node, char fill);
  // A decoded page to change and write back: the cache lets it go, and when nothing else holds
  // it (a cursor may), it is handed over instead of copied.
  Node takeForChange(std::shared_ptr<const Node> node);
  // Writes a leaf when it fits in a page (the node then moves into the cache); false (nothing
  // written, the node as it was) when it does not.
  bool writeLeafIfFits(Node& node, char fill);
  // Overwrites one 4-byte little-endian field of a page (sibling pointers).
  void patchPointer(std::uint32_t offset, int at, std::uint32_t value);
  std::uint32_t allocPage();
  void freePage(std::uint32_t offset);
  // The same for many pages (a whole tree): pages that lie side by side go out in one write.
  void freePages(std::vector<std::uint32_t> offsets);
  // Pages appended at the end of the file (not from the free list).
  std::uint32_t appendPages(int count);
  // Makes sure `pages` more pages can be written at the end of the file; throws the write error
  // (disk full) when they cannot.
  void reserve(int pages);
  void clearCache() { m_cache.clear(); }

  // Lock-free reading (CdxFile::LockFreeRead): anything that would need the disk throws
  // CdxNeedsLock instead.
  void setLockFree(bool on) { m_lockFree = on; }
  // Optimistic reading (CdxFile::OptimisticRead): pages may come from the disk without the
  // lock; whatever a page read could not make sense of throws CdxNeedsLock instead of an error.
  void setOptimistic(bool on) {
    m_optimistic = on;
    m_readOptimistically = false;
  }
  bool readOptimistically() const { return m_readOptimistically; }
  // True when the header still names the change counter and free list last read.
  bool unchanged() const;

  // Changes nest; the outermost end writes the free list and raises the change counter.
  void beginChange();
  void endChange();
  void abortChange() noexcept;
  // Starts the file afresh: only the header region stays, the free list is emptied.
  void reset();

 private:
  // Writes the page that waits (see writeAt).
  void writePending() const;
  void cachePut(std::shared_ptr<const Node> node);
  static constexpr std::uint64_t kNoPending = ~std::uint64_t{0};
  QString m_path;
  int m_fd = -1;
  bool m_readOnly;
  bool m_shared;
  std::uint64_t m_size = 0;
  std::uint32_t m_version = 0;
  std::uint32_t m_freeList = cdxpage::kNoPage;
  int m_changeDepth = 0;
  bool m_written = false;  // a page was written in the open change
  bool m_lockFree = false;
  bool m_optimistic = false;
  bool m_readOptimistically = false;  // a page came from the disk in the optimistic read
  std::uint64_t m_reservedEnd = 0;    // the file can grow to here without running out of space
  // Decoded pages. Interior pages are few and on every path: they stay while leaves come and go.
  NodeCache m_cache;
  // The last page written in the open change, not in the file yet.
  mutable std::uint64_t m_pendingOffset = kNoPending;
  std::array<char, cdxpage::kPageSize> m_pendingPage{};
};

// Keeps a change open for the scope; commit() ends it, leaving the scope early ends it too.
class ChangeScope {
 public:
  explicit ChangeScope(Store& store) : m_store(store) { m_store.beginChange(); }
  ~ChangeScope() {
    if (!m_done) m_store.abortChange();
  }
  void commit() {
    m_done = true;
    m_store.endChange();
  }

 private:
  Store& m_store;
  bool m_done = false;
};

// A place in a tag: an entry of a leaf, or index == count for the place behind its last entry.
struct Pos {
  std::shared_ptr<const Node> leaf;
  int index = 0;
  bool onEntry() const { return leaf && index >= 0 && index < leaf->count; }
  const char* key() const { return leaf->key(index); }
  std::uint32_t recno() const { return leaf->recnos[static_cast<std::size_t>(index)]; }
};

// Counts the leaf hops of a walk so that a looping chain of pages ends in an error.
struct Walk {
  std::uint64_t hops = 0;
};

// One B-tree (a tag or the tag directory) in the store.
class Tree {
 public:
  Tree(Store& store, std::uint32_t header, std::uint32_t root, int keyLength, CdxKeyType type);

  std::uint32_t header() const { return m_header; }
  std::uint32_t root() const { return m_root; }
  void setRootOffset(std::uint32_t root) { m_root = root; }
  int keyLength() const { return m_keyLength; }
  CdxKeyType type() const { return m_type; }
  char fill() const { return cdxFillByte(m_type); }
  int compare(const char* a, const char* b, int length) const { return cdxCompareKeys(m_type, a, b, length); }

  Pos first(Walk& walk) const;
  Pos last(Walk& walk) const;
  // The first entry whose first `length` key bytes are >= key (> key when strict).
  Pos lowerBound(const char* key, int length, bool strict, Walk& walk) const;
  // The entry itself (true), or else the first entry after it.
  bool locate(const char* key, std::uint32_t recno, Pos& pos, Walk& walk) const;
  // Moves to the next/previous entry; false (and `pos` unchanged in meaning) at the end.
  bool next(Pos& pos, Walk& walk) const;
  bool prev(Pos& pos, Walk& walk) const;

  bool insert(const char* key, std::uint32_t recno, bool unique);
  bool remove(const char* key, std::uint32_t recno);
  // The entry of `recno` under `oldKey` goes and the one under `newKey` comes (either may
  // find nothing to do, as remove and insert do).
  void move(const char* oldKey, const char* newKey, std::uint32_t recno, bool unique);
  std::uint64_t count() const;
  // Calls visit(key, recno) for every entry in key order until it returns false. The walk goes
  // down through the interior pages and checks the tree's own order on the way, throwing the
  // corruption error: every key of a child lies between the separator before it and its own
  // (what a descent relies on), the separators of a page ascend, the leaves lie at one depth
  // and their chain names them in the same order as the pages above them.
  using EntryVisit = std::function<bool(const char* key, std::uint32_t recno)>;
  void forEachEntry(const EntryVisit& visit) const;
  // Offsets of every page of the tree.
  std::vector<std::uint32_t> pages() const;
  void verify() const;

  // Sorted entries for build: key bytes followed by the record number (native byte order);
  // nullptr after the last.
  class EntrySource {
   public:
    virtual ~EntrySource() = default;
    virtual const char* next() = 0;
  };
  // Writes the tree of the sorted entries to pages appended to the store and returns the
  // root's offset.
  static std::uint32_t build(Store& store, int keyLength, CdxKeyType type, EntrySource& entries);
  // Writes an empty root leaf to a new page and returns its offset.
  static std::uint32_t buildEmpty(Store& store, int keyLength, CdxKeyType type, bool append);

 private:
  struct Step {
    std::shared_ptr<const Node> node;
    int index = 0;
  };
  using Path = std::vector<Step>;
  struct Item {
    QByteArray key;
    std::uint32_t recno = 0;
    std::uint32_t child = 0;
  };

  // The first entry of `node` where `geq` holds (its count when none).
  template <class Geq>
  static int lowerIndex(const Node& node, Geq geq);
  // `geq` of the order of (key, record number) pairs, for the entry of `recno` under `key`.
  auto atOrAfter(const char* key, std::uint32_t recno) const;
  // Whether entry `index` of `node` is the one of `recno` under `key`.
  bool isEntry(const Node& node, int index, const char* key, std::uint32_t recno) const;
  template <class Geq, class Visit>
  void walkDown(Geq geq, Visit visit) const;
  template <class Geq>
  Path descend(Geq geq) const;
  template <class Geq>
  Step descendToLeaf(Geq geq) const;
  Path edgePath(bool last) const;
  bool findPath(const char* key, std::uint32_t recno, Path& path) const;
  bool advancePath(Path& path, Walk& walk) const;
  Pos normalize(Pos pos, Walk& walk) const;
  std::shared_ptr<const Node> sibling(const Node& from, bool right, Walk& walk) const;

  void commit(Path& path, Node leaf);
  std::vector<Item> writeSplitting(Node node);
  void commitRoot(Node root);
  void newRoot(std::vector<Item> items);
  void setRoot(std::uint32_t offset);
  void unlinkAndFree(const Node& node);
  struct CheckedWalk;
  bool walkChecked(CheckedWalk& walk, std::uint32_t offset, int depth, const char* low, const char* high) const;
  void verifyNode(std::uint32_t offset, int depth, int& leafDepth, std::vector<std::uint32_t>& seen,
                  std::vector<std::uint32_t>& leaves, QByteArray& lastKey, std::uint32_t& lastRecno) const;

  Store& m_store;
  std::uint32_t m_header;
  std::uint32_t m_root;
  int m_keyLength;
  CdxKeyType m_type;
};

}  // namespace vz::db::cdxstore
