#include "platform/db/cdxstore.h"

#include "platform/db/cdxfile.h"

#include <fcntl.h>
#include <malloc.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/base/error.h"
#include "platform/db/fileio.h"

namespace vz::db::cdxstore {

using namespace cdxpage;

namespace {

constexpr int kMaxDepth = 32;
constexpr std::size_t kPathReserve = 6;  // a tree of millions of keys is four or five levels deep
// Decoded pages kept: leaves, and interior pages (those of a tree of a million keys).
constexpr std::size_t kLeafCacheLimit = 128;
constexpr std::size_t kInteriorCacheLimit = 1024;
constexpr std::size_t kWriteBuffer = 64 * 1024;

int osCodeOf(int err) { return err == ENOENT ? oscode::kFileNotFound : err; }

// Collects the pages of a build and writes them in large blocks. The pages come mostly in file
// order; an interior node's page is taken when the node is opened and written when it is full,
// so it arrives late: a gap is held for it in the block (or it is written alone when the block
// has gone out already).
class PageWriter {
 public:
  explicit PageWriter(Store& store) : m_store(store) { m_buffer.reserve(kWriteBuffer); }
  void put(std::uint32_t offset, const char* page) {
    const std::uint64_t end = m_start + m_buffer.size();
    if (!m_buffer.empty() && offset >= m_start && offset < end) {
      std::memcpy(m_buffer.data() + (offset - m_start), page, kPageSize);
      return;
    }
    // A late page whose place has gone out already (as a gap, or behind pages written since).
    if (offset < m_frontier) {
      m_store.writeAt(offset, page, kPageSize);
      return;
    }
    if (!m_buffer.empty() && (offset - end > kMaxGap || offset - end + kPageSize > kWriteBuffer - m_buffer.size()))
      flush();
    if (m_buffer.empty()) m_start = offset;
    m_buffer.resize(offset - m_start, '\0');  // the gap of pages still to come
    m_buffer.insert(m_buffer.end(), page, page + kPageSize);
    m_frontier = static_cast<std::uint64_t>(offset) + kPageSize;
    if (m_buffer.size() + kPageSize > kWriteBuffer) flush();
  }
  void flush() {
    if (m_buffer.empty()) return;
    m_store.writeAt(m_start, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
  }

 private:
  static constexpr std::uint64_t kMaxGap = 16 * kPageSize;
  Store& m_store;
  std::vector<char> m_buffer;
  std::uint64_t m_start = 0;
  std::uint64_t m_frontier = 0;  // the end of the highest page put so far: gaps lie behind it
};

}  // namespace

// ---- Store ----

Store::Store(QString path, bool readOnly, bool shared)
    : m_path(std::move(path)), m_readOnly(readOnly), m_shared(shared), m_cache(kLeafCacheLimit + kInteriorCacheLimit) {}

Store::~Store() { close(); }

void Store::open(bool create) {
  const QByteArray name = QFile::encodeName(m_path);
  const int flags = create ? (O_RDWR | O_CREAT | O_TRUNC) : (m_readOnly ? O_RDONLY : O_RDWR);
  m_fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
  if (m_fd < 0) {
    const int err = errno;
    fail(create ? gencode::kCreate : gencode::kOpen,
         create ? QStringLiteral("Die Indexdatei kann nicht angelegt werden.")
                : QStringLiteral("Die Indexdatei kann nicht geöffnet werden."),
         osCodeOf(err));
  }
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) fail(gencode::kRead, QStringLiteral("Die Indexdatei kann nicht gelesen werden."), errno);
  m_size = static_cast<std::uint64_t>(st.st_size);
}

void Store::close() {
  try {
    writePending();
  } catch (const VzError&) {
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  const bool cached = !m_cache.empty();
  m_cache = NodeCache(kLeafCacheLimit + kInteriorCacheLimit);
  // The decoded pages lie scattered over the heap: give their memory back to the system rather
  // than keep it for a program that may not read an index again for a long time.
  if (cached) ::malloc_trim(0);
}

void Store::fail(int genCode, const QString& description, int osCode) const {
  ErrorInfo info;
  info.genCode = genCode;
  info.osCode = osCode;
  info.description = description;
  info.subSystem = QStringLiteral("DBFCDX");
  info.fileName = m_path;
  throw VzError(std::move(info));
}

void Store::corrupt(const QString& what, std::uint32_t offset) const {
  fail(gencode::kCorruption, QStringLiteral("Die Indexdatei ist beschädigt: %1 (Position %2).").arg(what).arg(offset));
}

void Store::readAt(std::uint64_t offset, char* data, std::size_t size) const {
  if (m_fd < 0) fail(gencode::kRead, QStringLiteral("Die Indexdatei ist nicht geöffnet."));
  if (m_pendingOffset != kNoPending && offset < m_pendingOffset + kPageSize && m_pendingOffset < offset + size)
    writePending();
  const ssize_t n = preadFull(m_fd, data, size, static_cast<off_t>(offset));
  if (n < 0) fail(gencode::kRead, QStringLiteral("Die Indexdatei kann nicht gelesen werden."), errno);
  if (static_cast<std::size_t>(n) < size) corrupt(QStringLiteral("Datei zu kurz"), static_cast<std::uint32_t>(offset));
}

// Inside a change the last page written waits until the next write elsewhere: a leaf that an
// update changes twice (its old entry out, the new one in) reaches the file once. Every write
// still reaches the file in the order it was made, before the change counter.
void Store::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
  if (m_fd < 0 || m_readOnly) fail(gencode::kWrite, QStringLiteral("Die Indexdatei ist nur zum Lesen geöffnet."));
  if (m_changeDepth > 0 && size == static_cast<std::size_t>(kPageSize) && offset % kPageSize == 0) {
    if (m_pendingOffset != offset) writePending();
    std::memcpy(m_pendingPage.data(), data, kPageSize);
    m_pendingOffset = offset;
    m_size = std::max<std::uint64_t>(m_size, offset + size);
    m_written = true;
    return;
  }
  writePending();
  if (!pwriteFull(m_fd, data, size, static_cast<off_t>(offset)))
    fail(gencode::kWrite, QStringLiteral("Die Indexdatei kann nicht geschrieben werden."), errno);
  m_size = std::max<std::uint64_t>(m_size, offset + size);
  m_written = true;
}

void Store::writePending() const {
  if (m_pendingOffset == kNoPending) return;
  const std::uint64_t at = m_pendingOffset;
  m_pendingOffset = kNoPending;
  if (!pwriteFull(m_fd, m_pendingPage.data(), kPageSize, static_cast<off_t>(at)))
    fail(gencode::kWrite, QStringLiteral("Die Indexdatei kann nicht geschrieben werden."), errno);
}

// Some FUSE file systems (a FAT stick through FUSE) refuse ftruncate; a file that only grows
// gets its zeros written instead.
static bool growByWriting(int fd, std::uint64_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || std::uint64_t(st.st_size) > size) return false;
  static const char zeros[4096] = {};
  for (std::uint64_t at = std::uint64_t(st.st_size); at < size; at += sizeof zeros)
    if (!pwriteFull(fd, zeros, std::min<std::uint64_t>(sizeof zeros, size - at), off_t(at))) return false;
  return true;
}

void Store::truncate(std::uint64_t size) {
  writePending();
  if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0 && !growByWriting(m_fd, size))
    fail(gencode::kWrite, QStringLiteral("Die Indexdatei kann nicht gekürzt werden."), errno);
  m_size = size;
  m_reservedEnd = 0;  // cutting the file gives its reserved blocks back
  m_written = true;
  clearCache();
}

bool Store::readState() {
  char b[12];
  readAt(0, b, sizeof b);
  const std::uint32_t freeList = pagePointer(getLe32(b + 4));
  const std::uint32_t version = getLe32(b + 8);
  if (version == m_version && freeList == m_freeList) return false;
  if (m_lockFree) throw CdxNeedsLock();
  m_version = version;
  m_freeList = freeList;
  clearCache();
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) fail(gencode::kRead, QStringLiteral("Die Indexdatei kann nicht gelesen werden."), errno);
  m_size = static_cast<std::uint64_t>(st.st_size);
  m_reservedEnd = 0;  // another process may have cut the file
  return true;
}

bool Store::unchanged() const {
  char b[12];
  if (m_fd < 0 || preadFull(m_fd, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return false;
  return getLe32(b + 8) == m_version && pagePointer(getLe32(b + 4)) == m_freeList;
}

void Store::setState(std::uint32_t freeList, std::uint32_t version) {
  m_freeList = freeList;
  m_version = version;
}

void Store::checkPage(std::uint32_t offset, int pages) const {
  if (offset % kPageSize != 0 || offset < static_cast<std::uint32_t>(kHeaderSize))
    corrupt(QStringLiteral("Seitenverweis ungültig"), offset);
  if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(pages) * kPageSize > m_size)
    corrupt(QStringLiteral("Seitenverweis hinter dem Dateiende"), offset);
}

// ---- NodeCache ----

std::size_t NodeCache::home(std::uint32_t offset) const {
  // Pages are 512 bytes apart; the multiply spreads neighbours over the table.
  return static_cast<std::size_t>(((offset / kPageSize) * 0x9E3779B9u) >> (32 - m_bits));
}

std::size_t NodeCache::slotOf(std::uint32_t offset) const {
  if (m_size == 0) return m_slots.size();
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = home(offset);; i = (i + 1) & mask) {
    const Slot& s = m_slots[i];
    if (!s.node) return m_slots.size();
    if (s.offset == offset) return i;
  }
}

const NodeCache::Entry* NodeCache::find(std::uint32_t offset) const {
  const std::size_t i = slotOf(offset);
  return i < m_slots.size() ? &m_slots[i].node : nullptr;
}

void NodeCache::add(Entry node) {
  // At most three quarters full, so that a search ends soon at a free slot.
  if ((m_size + 1) * 4 > m_slots.size() * 3) grow();
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home(node->offset);
  while (m_slots[i].node) i = (i + 1) & mask;
  m_slots[i].offset = node->offset;
  m_slots[i].leaf = node->isLeaf();
  m_slots[i].node = std::move(node);
  ++m_size;
  if (m_slots[i].leaf) ++m_leaves;
}

void NodeCache::grow() {
  std::vector<Slot> old = std::exchange(m_slots, {});
  constexpr int kFirstBits = 6;
  int bits = m_bits == 0 ? kFirstBits : m_bits + 1;
  if (m_bits == kFirstBits)
    while ((std::size_t{1} << bits) * 3 < m_planned * 4) ++bits;
  m_bits = bits;
  m_slots.resize(std::size_t{1} << m_bits);
  m_size = 0;
  m_leaves = 0;
  for (Slot& s : old)
    if (s.node) add(std::move(s.node));
}

void NodeCache::erase(std::uint32_t offset) {
  if (const std::size_t i = slotOf(offset); i < m_slots.size()) eraseAt(i);
}

// Frees a slot and moves up the entries behind it that would no longer be found.
void NodeCache::eraseAt(std::size_t at) {
  if (m_slots[at].leaf) --m_leaves;
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = at;
  for (std::size_t i = (at + 1) & mask; m_slots[i].node; i = (i + 1) & mask) {
    // An entry may fill the hole when its home slot does not lie after the hole (cyclically, up
    // to the entry itself).
    const std::size_t h = home(m_slots[i].offset);
    if (((i - h) & mask) >= ((i - hole) & mask)) {
      m_slots[hole] = std::move(m_slots[i]);
      hole = i;
    }
  }
  m_slots[hole].node.reset();
  --m_size;
}

void NodeCache::eraseKind(bool leaves) {
  // An entry moved into the slot just freed is looked at again; entries move only towards the
  // slot being looked at, never past it, so none is missed.
  for (std::size_t i = 0; i < m_slots.size(); ++i)
    while (m_slots[i].node && m_slots[i].leaf == leaves) eraseAt(i);
}

void NodeCache::clear() {
  for (Slot& s : m_slots) s.node.reset();
  m_size = 0;
  m_leaves = 0;
}

// ---- Store ----

std::shared_ptr<const Node> Store::node(std::uint32_t offset, int keyLength, char fill, bool keep) {
  if (const auto* cached = m_cache.find(offset); cached && (*cached)->keyLength == keyLength) return *cached;
  // A page read without the lock could be half of someone's change.
  if (m_lockFree) throw CdxNeedsLock();
  char page[kPageSize];
  std::shared_ptr<const Node> n;
  if (m_optimistic) {
    // Here a page that makes no sense may be half of someone's change, not damage: the caller
    // reads again under the lock.
    if (offset % kPageSize != 0 || offset < static_cast<std::uint32_t>(kHeaderSize) ||
        static_cast<std::uint64_t>(offset) + kPageSize > m_size || m_pendingOffset != kNoPending ||
        preadFull(m_fd, page, kPageSize, static_cast<off_t>(offset)) != static_cast<ssize_t>(kPageSize))
      throw CdxNeedsLock();
    try {
      n = std::make_shared<Node>(decodeNode(page, offset, keyLength, fill));
    } catch (const Damage&) {
      throw CdxNeedsLock();
    }
    m_readOptimistically = true;
  } else {
    checkPage(offset);
    readAt(offset, page, kPageSize);
    try {
      n = std::make_shared<Node>(decodeNode(page, offset, keyLength, fill));
    } catch (const Damage& d) {
      corrupt(d.what, d.offset);
    }
  }
  if (keep) cachePut(n);
  return n;
}

Node Store::takeForChange(std::shared_ptr<const Node> node) {
  m_cache.erase(node->offset);
  // Nodes are made as non-const objects (see node()), so the last holder may take one over.
  if (node.use_count() == 1) return std::move(const_cast<Node&>(*node));
  return *node;
}

bool Store::writeLeafIfFits(Node& node, char fill) {
  char page[kPageSize];
  if (!patchLeaf(node, fill, page) && !encodeLeafIfFits(node, fill, page)) return false;
  writeAt(node.offset, page, kPageSize);
  keepPage(node, page);
  cachePut(std::make_shared<Node>(std::move(node)));
  return true;
}

void Store::writeNode(const Node& node, char fill) {
  char page[kPageSize];
  if (node.isLeaf())
    encodeLeaf(node, fill, page);
  else
    encodeInterior(node, page);
  writeAt(node.offset, page, kPageSize);
  cachePut(std::make_shared<Node>(node));
}

void Store::cachePut(std::shared_ptr<const Node> node) {
  const bool leaf = node->isLeaf();
  // A page written anew takes the place of the one read.
  if (auto* cached = m_cache.find(node->offset); cached && (*cached)->isLeaf() == leaf) {
    *cached = std::move(node);
    return;
  }
  m_cache.erase(node->offset);
  // A full kind starts afresh; the other kind stays.
  const std::size_t leaves = m_cache.leaves();
  if (leaf ? leaves >= kLeafCacheLimit : m_cache.size() - leaves >= kInteriorCacheLimit) m_cache.eraseKind(leaf);
  m_cache.add(std::move(node));
}

void Store::patchPointer(std::uint32_t offset, int at, std::uint32_t value) {
  checkPage(offset);
  char b[4];
  putLe32(b, value);
  writeAt(static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(at), b, sizeof b);
  // The cached page follows the patch, so a split does not read its neighbour back.
  auto* cached = m_cache.find(offset);
  if (!cached) return;
  if (at != 4 && at != 8) {
    m_cache.erase(offset);
    return;
  }
  auto patched = std::make_shared<Node>(**cached);
  (at == 4 ? patched->left : patched->right) = pagePointer(value);
  if (patched->page.size() == kPageSize) std::memcpy(patched->page.data() + at, b, sizeof b);
  *cached = std::move(patched);
}

std::uint32_t Store::allocPage() {
  while (m_freeList != kNoPage) {
    const std::uint32_t offset = m_freeList;
    bool usable = offset % kPageSize == 0 && offset >= static_cast<std::uint32_t>(kHeaderSize) &&
                  static_cast<std::uint64_t>(offset) + kPageSize <= m_size;
    char page[kPageSize];
    std::uint32_t next = kNoPage;
    if (usable) {
      readAt(offset, page, kPageSize);
      next = pagePointer(getLe32(page));
      // A page of the free list holds nothing but the pointer to the next one.
      usable = next != offset && std::all_of(page + 4, page + kPageSize, [](char c) { return c == 0; });
    }
    if (!usable) {
      // A free list that is not ours to trust is given up: its pages stay unused.
      m_freeList = kNoPage;
      break;
    }
    m_freeList = next;
    m_written = true;
    return offset;
  }
  return appendPages(1);
}

void Store::freePage(std::uint32_t offset) {
  char page[kPageSize] = {};
  putLe32(page, m_freeList == kNoPage ? 0 : m_freeList);
  writeAt(offset, page, kPageSize);
  m_cache.erase(offset);
  m_freeList = offset;
}

void Store::freePages(std::vector<std::uint32_t> offsets) {
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  if (offsets.empty()) return;
  // The list runs through the pages in file order and then on to the pages free before.
  constexpr std::size_t kRunPages = kWriteBuffer / kPageSize;
  std::vector<char> block;
  const std::size_t n = offsets.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    while (end < n && end - i < kRunPages && offsets[end] == offsets[end - 1] + kPageSize) ++end;
    block.assign((end - i) * kPageSize, '\0');
    for (std::size_t k = i; k < end; ++k) {
      const std::uint32_t next = k + 1 < n ? offsets[k + 1] : m_freeList;
      putLe32(block.data() + (k - i) * kPageSize, next == kNoPage ? 0 : next);
      m_cache.erase(offsets[k]);
    }
    writeAt(offsets[i], block.data(), block.size());
    i = end;
  }
  m_freeList = offsets.front();
}

std::uint32_t Store::appendPages(int count) {
  const std::uint64_t offset = (m_size + kPageSize - 1) / kPageSize * kPageSize;
  const std::uint64_t end = offset + static_cast<std::uint64_t>(count) * kPageSize;
  if (end > 0xFFFFFFFFull) fail(gencode::kWrite, QStringLiteral("Die Indexdatei wird zu groß."));
  m_size = end;
  return static_cast<std::uint32_t>(offset);
}

void Store::reserve(int pages) {
  const std::uint64_t end =
      (m_size + kPageSize - 1) / kPageSize * kPageSize + static_cast<std::uint64_t>(pages) * kPageSize;
  if (end <= m_reservedEnd) return;
  // Blocks beyond the end of the file, taken without changing its size (see DbfFile::reserve).
  constexpr std::uint64_t kStep = 128 * kPageSize;
  for (const std::uint64_t want : {end + kStep, end}) {
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_size), static_cast<off_t>(want - m_size)) == 0) {
      m_reservedEnd = want;
      return;
    }
    if (errno != ENOSPC && errno != EDQUOT) {
      m_reservedEnd = ~std::uint64_t{0};
      return;
    }
  }
  fail(gencode::kWrite, QStringLiteral("Die Indexdatei kann nicht wachsen: kein Platz auf dem Datenträger."), ENOSPC);
}

void Store::beginChange() {
  if (m_readOnly) fail(gencode::kWrite, QStringLiteral("Die Indexdatei ist nur zum Lesen geöffnet."));
  if (m_changeDepth++ == 0) m_written = false;
}

void Store::endChange() {
  if (--m_changeDepth > 0 || !m_written) return;
  ++m_version;
  char b[8];
  putLe32(b, m_freeList == kNoPage ? 0 : m_freeList);
  putLe32(b + 4, m_version);
  writeAt(4, b, sizeof b);
  m_written = false;
}

void Store::abortChange() noexcept {
  // Pages may have changed before the failure: other processes must still see a new counter.
  m_changeDepth = std::max(m_changeDepth, 1);
  try {
    m_written = true;
    endChange();
  } catch (...) {
    m_changeDepth = 0;
  }
  clearCache();
}

void Store::reset() {
  truncate(kHeaderSize);
  m_freeList = kNoPage;
}

// ---- Tree ----

Tree::Tree(Store& store, std::uint32_t header, std::uint32_t root, int keyLength, CdxKeyType type)
    : m_store(store), m_header(header), m_root(root), m_keyLength(keyLength), m_type(type) {}

template <class Geq>
int Tree::lowerIndex(const Node& node, Geq geq) {
  int lo = 0;
  int hi = node.count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (geq(node.key(mid), node.recnos[static_cast<std::size_t>(mid)]))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

auto Tree::atOrAfter(const char* key, std::uint32_t recno) const {
  return [this, key, recno](const char* k, std::uint32_t r) {
    const int c = compare(k, key, m_keyLength);
    return c > 0 || (c == 0 && r >= recno);
  };
}

bool Tree::isEntry(const Node& node, int index, const char* key, std::uint32_t recno) const {
  return index < node.count && node.recnos[static_cast<std::size_t>(index)] == recno &&
         compare(node.key(index), key, m_keyLength) == 0;
}

// Goes down from the root to the leaf where `geq` first holds, handing each step to `visit`.
template <class Geq, class Visit>
void Tree::walkDown(Geq geq, Visit visit) const {
  std::array<std::uint32_t, kMaxDepth> seen;
  std::uint32_t offset = m_root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    seen[static_cast<std::size_t>(depth)] = offset;
    auto n = m_store.node(offset, m_keyLength, fill());
    int lo = lowerIndex(*n, geq);
    if (n->isLeaf()) {
      visit(Step{std::move(n), lo});
      return;
    }
    if (lo == n->count) lo = n->count - 1;
    offset = n->children[static_cast<std::size_t>(lo)];
    visit(Step{std::move(n), lo});
    for (int i = 0; i <= depth; ++i)
      if (seen[static_cast<std::size_t>(i)] == offset)
        m_store.corrupt(QStringLiteral("Schleife in den Seitenverweisen"), offset);
  }
  m_store.corrupt(QStringLiteral("Baum zu tief"), m_root);
}

template <class Geq>
Tree::Path Tree::descend(Geq geq) const {
  Path path;
  path.reserve(kPathReserve);
  walkDown(geq, [&](Step&& s) { path.push_back(std::move(s)); });
  return path;
}

// The same for a caller that needs the leaf only: no path is kept.
template <class Geq>
Tree::Step Tree::descendToLeaf(Geq geq) const {
  Step leaf;
  walkDown(geq, [&](Step&& s) {
    if (s.node->isLeaf()) leaf = std::move(s);
  });
  return leaf;
}

Tree::Path Tree::edgePath(bool last) const {
  Path path;
  path.reserve(kPathReserve);
  std::uint32_t offset = m_root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    auto n = m_store.node(offset, m_keyLength, fill());
    const int index = last ? std::max(0, n->count - 1) : 0;
    path.push_back({n, index});
    if (n->isLeaf()) return path;
    offset = n->children[static_cast<std::size_t>(index)];
    for (const Step& s : path)
      if (s.node->offset == offset) m_store.corrupt(QStringLiteral("Schleife in den Seitenverweisen"), offset);
  }
  m_store.corrupt(QStringLiteral("Baum zu tief"), m_root);
}

std::shared_ptr<const Node> Tree::sibling(const Node& from, bool right, Walk& walk) const {
  const std::uint32_t offset = right ? from.right : from.left;
  if (offset == kNoPage) return nullptr;
  auto n = m_store.node(offset, m_keyLength, fill());
  if (++walk.hops > m_store.pageLimit()) m_store.corrupt(QStringLiteral("Schleife in den Seitenverweisen"), offset);
  if (!n->isLeaf() || (right ? n->left : n->right) != from.offset)
    m_store.corrupt(QStringLiteral("Seitenverweise widersprüchlich"), offset);
  return n;
}

Pos Tree::normalize(Pos pos, Walk& walk) const {
  while (pos.index >= pos.leaf->count) {
    auto n = sibling(*pos.leaf, true, walk);
    if (!n) return pos;
    pos = {n, 0};
  }
  return pos;
}

Pos Tree::first(Walk& walk) const { return normalize({edgePath(false).back().node, 0}, walk); }

Pos Tree::last(Walk& walk) const {
  auto leaf = edgePath(true).back().node;
  Pos pos{leaf, leaf->count};
  if (leaf->count > 0) {
    pos.index = leaf->count - 1;
    return pos;
  }
  prev(pos, walk);
  return pos;
}

bool Tree::next(Pos& pos, Walk& walk) const {
  if (pos.index + 1 < pos.leaf->count) {
    ++pos.index;
    return true;
  }
  auto n = pos.leaf;
  while ((n = sibling(*n, true, walk))) {
    if (n->count > 0) {
      pos = {n, 0};
      return true;
    }
  }
  return false;
}

bool Tree::prev(Pos& pos, Walk& walk) const {
  if (pos.index > 0 && pos.index <= pos.leaf->count) {
    --pos.index;
    return true;
  }
  auto n = pos.leaf;
  while ((n = sibling(*n, false, walk))) {
    if (n->count > 0) {
      pos = {n, n->count - 1};
      return true;
    }
  }
  return false;
}

Pos Tree::lowerBound(const char* key, int length, bool strict, Walk& walk) const {
  Step leaf = descendToLeaf([&](const char* k, std::uint32_t) {
    const int c = compare(k, key, length);
    return strict ? c > 0 : c >= 0;
  });
  return normalize({std::move(leaf.node), leaf.index}, walk);
}

bool Tree::advancePath(Path& path, Walk& walk) const {
  if (++walk.hops > m_store.pageLimit()) m_store.corrupt(QStringLiteral("Schleife in den Seitenverweisen"), m_root);
  int level = static_cast<int>(path.size()) - 2;
  while (level >= 0 &&
         path[static_cast<std::size_t>(level)].index + 1 >= path[static_cast<std::size_t>(level)].node->count)
    --level;
  if (level < 0) return false;
  Step& s = path[static_cast<std::size_t>(level)];
  ++s.index;
  std::uint32_t offset = s.node->children[static_cast<std::size_t>(s.index)];
  path.resize(static_cast<std::size_t>(level) + 1);
  while (true) {
    if (path.size() >= static_cast<std::size_t>(kMaxDepth)) m_store.corrupt(QStringLiteral("Baum zu tief"), offset);
    auto n = m_store.node(offset, m_keyLength, fill());
    path.push_back({n, 0});
    if (n->isLeaf()) return true;
    offset = n->children[0];
  }
}

bool Tree::findPath(const char* key, std::uint32_t recno, Path& path) const {
  path = descend(atOrAfter(key, recno));
  if (isEntry(*path.back().node, path.back().index, key, recno)) return true;
  // Files of other writers need not keep equal keys in record order: look through the run.
  path = descend([&](const char* k, std::uint32_t) { return compare(k, key, m_keyLength) >= 0; });
  Walk walk;
  while (true) {
    Step& s = path.back();
    if (s.index >= s.node->count) {
      if (!advancePath(path, walk)) return false;
      continue;
    }
    if (compare(s.node->key(s.index), key, m_keyLength) != 0) return false;
    if (s.node->recnos[static_cast<std::size_t>(s.index)] == recno) return true;
    ++s.index;
  }
}

bool Tree::locate(const char* key, std::uint32_t recno, Pos& pos, Walk& walk) const {
  Path path;
  if (findPath(key, recno, path)) {
    pos = {path.back().node, path.back().index};
    return true;
  }
  path = descend(atOrAfter(key, recno));
  pos = normalize({path.back().node, path.back().index}, walk);
  return false;
}

bool Tree::insert(const char* key, std::uint32_t recno, bool unique) {
  if (unique) {
    Walk walk;
    const Pos pos = lowerBound(key, m_keyLength, false, walk);
    if (pos.onEntry() && compare(pos.key(), key, m_keyLength) == 0) return false;
  }
  Path path = descend(atOrAfter(key, recno));
  const Step& s = path.back();
  if (isEntry(*s.node, s.index, key, recno)) return false;
  Node leaf = m_store.takeForChange(std::move(path.back().node));
  leaf.insert(s.index, key, recno);
  commit(path, std::move(leaf));
  return true;
}

bool Tree::remove(const char* key, std::uint32_t recno) {
  Path path;
  if (!findPath(key, recno, path)) return false;
  Node leaf = m_store.takeForChange(std::move(path.back().node));
  leaf.remove(path.back().index);
  commit(path, std::move(leaf));
  return true;
}

void Tree::move(const char* oldKey, const char* newKey, std::uint32_t recno, bool unique) {
  Path path;
  if (unique || !findPath(oldKey, recno, path)) {
    remove(oldKey, recno);
    insert(newKey, recno, unique);
    return;
  }
  Node leaf = m_store.takeForChange(std::move(path.back().node));
  leaf.remove(path.back().index);
  const int lo = lowerIndex(leaf, atOrAfter(newKey, recno));
  // Between two entries of the same leaf the new entry changes nothing above it: the leaf is
  // written once, without a second descent.
  const bool between = lo > 0 && lo < leaf.count && !isEntry(leaf, lo, newKey, recno);
  if (between) leaf.insert(lo, newKey, recno);
  commit(path, std::move(leaf));
  if (!between) insert(newKey, recno, false);
}

void Tree::commit(Path& path, Node leaf) {
  Node current = std::move(leaf);
  for (std::size_t level = path.size() - 1; level > 0; --level) {
    std::vector<Item> replacement;
    if (current.count == 0)
      unlinkAndFree(current);
    else
      replacement = writeSplitting(std::move(current));
    Node parent = *path[level - 1].node;
    const int i = path[level - 1].index;
    const auto at = static_cast<std::size_t>(i);
    if (replacement.size() == 1 && replacement[0].child == parent.children[at] &&
        replacement[0].recno == parent.recnos[at] &&
        std::memcmp(replacement[0].key.constData(), parent.key(i), static_cast<std::size_t>(m_keyLength)) == 0)
      return;
    parent.remove(i);
    for (std::size_t k = 0; k < replacement.size(); ++k)
      parent.insert(i + static_cast<int>(k), replacement[k].key.constData(), replacement[k].recno,
                    replacement[k].child);
    current = std::move(parent);
  }
  commitRoot(std::move(current));
}

std::vector<Tree::Item> Tree::writeSplitting(Node node) {
  node.attributes &= static_cast<std::uint16_t>(~kAttrRoot);
  const int last = node.count - 1;
  Item item{QByteArray(node.key(last), m_keyLength), node.recnos[static_cast<std::size_t>(last)], node.offset};
  const bool fits = node.isLeaf() ? m_store.writeLeafIfFits(node, fill()) : node.count <= interiorCapacity(m_keyLength);
  if (fits) {
    if (!node.isLeaf()) m_store.writeNode(node, fill());
    return {std::move(item)};
  }
  const int k = node.isLeaf() ? leafSplitPoint(node, fill()) : node.count / 2;
  Node left = node.slice(0, k);
  Node right = node.slice(k, node.count);
  right.offset = m_store.allocPage();
  right.left = node.offset;
  right.right = node.right;
  left.right = right.offset;
  if (node.right != kNoPage) m_store.patchPointer(node.right, 4, right.offset);
  // The right half first: a further split of the left half links to it.
  std::vector<Item> b = writeSplitting(std::move(right));
  std::vector<Item> a = writeSplitting(std::move(left));
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Tree::commitRoot(Node root) {
  root.left = kNoPage;
  root.right = kNoPage;
  if (root.isLeaf()) {
    root.attributes = kAttrLeaf | kAttrRoot;
    if (m_store.writeLeafIfFits(root, fill())) return;
    newRoot(writeSplitting(std::move(root)));
    return;
  }
  if (root.count == 0) {
    Node empty;
    empty.offset = root.offset;
    empty.attributes = kAttrLeaf | kAttrRoot;
    empty.keyLength = m_keyLength;
    m_store.writeNode(empty, fill());
    return;
  }
  root.attributes = kAttrRoot;
  if (root.count > interiorCapacity(m_keyLength)) {
    newRoot(writeSplitting(std::move(root)));
    return;
  }
  m_store.writeNode(root, fill());
  // A root with a single child gives way to it.
  while (!root.isLeaf() && root.count == 1) {
    Node child = *m_store.node(root.children[0], m_keyLength, fill());
    child.attributes |= kAttrRoot;
    child.left = kNoPage;
    child.right = kNoPage;
    m_store.writeNode(child, fill());
    setRoot(child.offset);
    m_store.freePage(root.offset);
    root = std::move(child);
  }
}

void Tree::newRoot(std::vector<Item> items) {
  Node root;
  root.offset = m_store.allocPage();
  root.attributes = kAttrRoot;
  root.keyLength = m_keyLength;
  for (const Item& item : items) root.insert(root.count, item.key.constData(), item.recno, item.child);
  if (root.count > interiorCapacity(m_keyLength)) {
    newRoot(writeSplitting(std::move(root)));
    return;
  }
  m_store.writeNode(root, fill());
  setRoot(root.offset);
}

void Tree::setRoot(std::uint32_t offset) {
  m_root = offset;
  char b[4];
  putLe32(b, offset);
  m_store.writeAt(m_header, b, sizeof b);
}

void Tree::unlinkAndFree(const Node& node) {
  if (node.left != kNoPage) m_store.patchPointer(node.left, 8, node.right);
  if (node.right != kNoPage) m_store.patchPointer(node.right, 4, node.left);
  m_store.freePage(node.offset);
}

std::uint64_t Tree::count() const {
  Walk walk;
  auto leaf = edgePath(false).back().node;
  std::uint64_t total = static_cast<std::uint64_t>(leaf->count);
  while ((leaf = sibling(*leaf, true, walk))) total += static_cast<std::uint64_t>(leaf->count);
  return total;
}

std::vector<std::uint32_t> Tree::pages() const {
  // Every leaf lies at the depth of the first one: the level above names them, and they are not
  // read (a rebuild gives back the pages of a whole tree).
  const int leafDepth = static_cast<int>(edgePath(false).size()) - 1;
  std::vector<std::uint32_t> result;
  std::unordered_set<std::uint32_t> seen;
  const auto take = [&](std::uint32_t offset) {
    if (!seen.insert(offset).second) m_store.corrupt(QStringLiteral("Seite mehrfach verwendet"), offset);
    result.push_back(offset);
  };
  std::vector<std::pair<std::uint32_t, int>> todo{{m_root, 0}};
  while (!todo.empty()) {
    const auto [offset, depth] = todo.back();
    todo.pop_back();
    if (depth >= kMaxDepth) m_store.corrupt(QStringLiteral("Baum zu tief"), offset);
    take(offset);
    auto n = m_store.node(offset, m_keyLength, fill(), false);
    if (n->isLeaf()) continue;
    for (std::uint32_t child : n->children) {
      if (depth + 1 < leafDepth) {
        todo.emplace_back(child, depth + 1);
      } else {
        m_store.checkPage(child);
        take(child);
      }
    }
  }
  return result;
}

struct Tree::CheckedWalk {
  const EntryVisit& visit;
  int leafDepth = -1;
  std::uint32_t previousLeaf = kNoPage;
  std::uint32_t previousRight = kNoPage;
  std::uint64_t leaves = 0;
  bool stopped = false;
};

// One page and everything below it; `low` and `high` (nullptr: open) are the separators around
// it in its parent. False when the visitor stopped the walk.
bool Tree::walkChecked(CheckedWalk& walk, std::uint32_t offset, int depth, const char* low, const char* high) const {
  if (depth >= kMaxDepth) m_store.corrupt(QStringLiteral("Baum zu tief"), offset);
  const auto outside = [&](const char* key) {
    return (low && compare(key, low, m_keyLength) < 0) || (high && compare(key, high, m_keyLength) > 0);
  };
  const bool leaf = walk.leafDepth < 0 || depth >= walk.leafDepth;
  auto n = m_store.node(offset, m_keyLength, fill(), !leaf);
  if (n->isLeaf()) {
    if (walk.leafDepth < 0) walk.leafDepth = depth;
    if (depth != walk.leafDepth) m_store.corrupt(QStringLiteral("Blattseiten in verschiedener Tiefe"), offset);
    if (++walk.leaves > m_store.pageLimit()) m_store.corrupt(QStringLiteral("Schleife in den Seitenverweisen"), offset);
    if (n->left != walk.previousLeaf || (walk.previousLeaf != kNoPage && walk.previousRight != offset))
      m_store.corrupt(QStringLiteral("Seitenverweise widersprüchlich"), offset);
    walk.previousLeaf = offset;
    walk.previousRight = n->right;
    if (n->count > 0 && (outside(n->key(0)) || outside(n->key(n->count - 1))))
      m_store.corrupt(QStringLiteral("Schlüssel einer inneren Seite passt nicht zur Unterseite"), offset);
    for (int i = 0; i < n->count; ++i)
      if (!walk.visit(n->key(i), n->recnos[static_cast<std::size_t>(i)])) return false;
    return true;
  }
  if (n->count == 0 || (walk.leafDepth >= 0 && depth >= walk.leafDepth))
    m_store.corrupt(QStringLiteral("Innere Seite an falscher Stelle"), offset);
  for (int i = 0; i < n->count; ++i) {
    const char* separator = n->key(i);
    if (outside(separator) || (i > 0 && compare(n->key(i - 1), separator, m_keyLength) > 0))
      m_store.corrupt(QStringLiteral("Schlüssel einer inneren Seite nicht sortiert"), offset);
    if (!walkChecked(walk, n->children[static_cast<std::size_t>(i)], depth + 1, i > 0 ? n->key(i - 1) : low, separator))
      return false;
  }
  return true;
}

void Tree::forEachEntry(const EntryVisit& visit) const {
  CheckedWalk walk{visit};
  if (!walkChecked(walk, m_root, 0, nullptr, nullptr)) return;
  if (walk.previousRight != kNoPage)
    m_store.corrupt(QStringLiteral("Seitenverweise widersprüchlich"), walk.previousLeaf);
}

void Tree::verifyNode(std::uint32_t offset, int depth, int& leafDepth, std::vector<std::uint32_t>& seen,
                      std::vector<std::uint32_t>& leaves, QByteArray& lastKey, std::uint32_t& lastRecno) const {
  if (depth >= kMaxDepth) m_store.corrupt(QStringLiteral("Baum zu tief"), offset);
  if (std::find(seen.begin(), seen.end(), offset) != seen.end())
    m_store.corrupt(QStringLiteral("Seite mehrfach verwendet"), offset);
  seen.push_back(offset);
  auto n = m_store.node(offset, m_keyLength, fill(), false);
  if (n->isLeaf()) {
    if (leafDepth < 0) leafDepth = depth;
    if (leafDepth != depth) m_store.corrupt(QStringLiteral("Blattseiten in verschiedener Tiefe"), offset);
    if (n->count == 0 && depth > 0) m_store.corrupt(QStringLiteral("leere Blattseite"), offset);
    for (int i = 0; i < n->count; ++i) {
      if (!lastKey.isEmpty() && compare(n->key(i), lastKey.constData(), m_keyLength) < 0)
        m_store.corrupt(QStringLiteral("Schlüssel nicht sortiert"), offset);
      lastKey = QByteArray(n->key(i), m_keyLength);
      lastRecno = n->recnos[static_cast<std::size_t>(i)];
    }
    leaves.push_back(offset);
    return;
  }
  for (int i = 0; i < n->count; ++i) {
    verifyNode(n->children[static_cast<std::size_t>(i)], depth + 1, leafDepth, seen, leaves, lastKey, lastRecno);
    if (lastKey.isEmpty() || compare(n->key(i), lastKey.constData(), m_keyLength) != 0 ||
        n->recnos[static_cast<std::size_t>(i)] != lastRecno)
      m_store.corrupt(QStringLiteral("Schlüssel einer inneren Seite passt nicht zur Unterseite"), offset);
  }
}

void Tree::verify() const {
  int leafDepth = -1;
  std::vector<std::uint32_t> seen;
  std::vector<std::uint32_t> leaves;
  QByteArray lastKey;
  std::uint32_t lastRecno = 0;
  verifyNode(m_root, 0, leafDepth, seen, leaves, lastKey, lastRecno);
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    auto n = m_store.node(leaves[i], m_keyLength, fill(), false);
    const std::uint32_t left = i > 0 ? leaves[i - 1] : kNoPage;
    const std::uint32_t right = i + 1 < leaves.size() ? leaves[i + 1] : kNoPage;
    if (n->left != left || n->right != right)
      m_store.corrupt(QStringLiteral("Seitenverweise widersprüchlich"), leaves[i]);
  }
}

std::uint32_t Tree::buildEmpty(Store& store, int keyLength, CdxKeyType type, bool append) {
  Node leaf;
  leaf.offset = append ? store.appendPages(1) : store.allocPage();
  leaf.attributes = kAttrLeaf | kAttrRoot;
  leaf.keyLength = keyLength;
  store.writeNode(leaf, cdxFillByte(type));
  return leaf.offset;
}

std::uint32_t Tree::build(Store& store, int keyLength, CdxKeyType type, EntrySource& entries) {
  const char* entry = entries.next();
  if (!entry) return buildEmpty(store, keyLength, type, true);
  const char fill = cdxFillByte(type);
  PageWriter writer(store);
  char page[kPageSize];
  // The open interior node of each level above the leaves (levels[0] right above them): a
  // node is written as soon as it is full, so the build holds one node per level, whatever
  // the number of entries.
  std::vector<Node> levels;
  const int capacity = interiorCapacity(keyLength);
  const auto openNode = [&](std::uint32_t offset, std::uint32_t left) {
    Node n;
    n.offset = offset;
    n.keyLength = keyLength;
    n.left = left;
    return n;
  };
  // Adds the last entry and page of a node of the level below to level `at`.
  const auto addUp = [&](auto& self, std::size_t at, const char* key, std::uint32_t recno,
                         std::uint32_t child) -> void {
    if (at == levels.size()) levels.push_back(openNode(store.appendPages(1), kNoPage));
    if (levels[at].count == capacity) {
      const std::uint32_t next = store.appendPages(1);
      Node& full = levels[at];
      full.right = next;
      encodeInterior(full, page);
      writer.put(full.offset, page);
      const std::uint32_t fullOffset = full.offset;
      const std::uint32_t lastRecno = full.recnos.back();
      const QByteArray lastKey(full.key(full.count - 1), keyLength);
      levels[at] = openNode(next, fullOffset);
      self(self, at + 1, lastKey.constData(), lastRecno, fullOffset);
    }
    levels[at].insert(levels[at].count, key, recno, child);
  };

  // One leaf is filled after the other in the same buffers: its keys are copied in place, and a
  // new leaf allocates nothing.
  Node leaf;
  leaf.attributes = kAttrLeaf;
  leaf.keyLength = keyLength;
  leaf.offset = store.appendPages(1);
  const int mostEntries = kLeafArea / leafEntryBytes(keyLength, 0) + 1;
  leaf.keys.reserve(static_cast<qsizetype>(mostEntries) * keyLength);
  leaf.recnos.reserve(static_cast<std::size_t>(mostEntries));
  const auto addEntry = [&](const char* key, std::uint32_t recno) {
    const qsizetype at = leaf.keys.size();
    leaf.keys.resize(at + keyLength);
    std::memcpy(leaf.keys.data() + at, key, static_cast<std::size_t>(keyLength));
    leaf.recnos.push_back(recno);
    ++leaf.count;
  };
  int stored = 0;
  std::uint32_t maxRecno = 0;
  int width = 0;
  std::uint32_t widthMax = 0;  // the largest record number `width` holds
  const auto setWidth = [&](std::uint32_t most) {
    width = leafEntryBytes(keyLength, most);
    const int bits = most == 0 ? 1 : 32 - __builtin_clz(most);
    widthMax = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
  };
  setWidth(0);
  auto closeLeaf = [&](std::uint32_t right) {
    leaf.right = right;
    const bool root = right == kNoPage && leaf.left == kNoPage;
    if (root) leaf.attributes |= kAttrRoot;
    encodeLeaf(leaf, fill, page);
    writer.put(leaf.offset, page);
    if (!root)
      addUp(addUp, 0, leaf.key(leaf.count - 1), leaf.recnos[static_cast<std::size_t>(leaf.count - 1)], leaf.offset);
  };
  for (; entry; entry = entries.next()) {
    std::uint32_t recno = 0;
    std::memcpy(&recno, entry + keyLength, sizeof recno);
    int bytes = storedKeyBytes(leaf.count ? leaf.key(leaf.count - 1) : nullptr, entry, keyLength, fill);
    std::uint32_t newMax = std::max(maxRecno, recno);
    // The entry width changes only when the largest record number needs another bit.
    if (newMax > widthMax) setWidth(newMax);
    if (leaf.count > 0 && (leaf.count + 1) * width + stored + bytes > kLeafArea) {
      const std::uint32_t next = store.appendPages(1);
      closeLeaf(next);
      leaf.left = leaf.offset;
      leaf.offset = next;
      leaf.right = kNoPage;
      leaf.count = 0;
      leaf.keys.resize(0);
      leaf.recnos.clear();
      stored = 0;
      bytes = storedKeyBytes(nullptr, entry, keyLength, fill);
      newMax = recno;
      setWidth(newMax);
    }
    addEntry(entry, recno);
    stored += bytes;
    maxRecno = newMax;
  }
  closeLeaf(kNoPage);
  if (levels.empty()) {
    writer.flush();
    return leaf.offset;
  }

  // The last node of each level; the first level that has a single node holds the root.
  std::uint32_t root = kNoPage;
  for (std::size_t at = 0; root == kNoPage; ++at) {
    Node& n = levels[at];
    n.right = kNoPage;
    if (n.left == kNoPage) {
      n.attributes = kAttrRoot;
      root = n.offset;
    }
    encodeInterior(n, page);
    writer.put(n.offset, page);
    if (root == kNoPage) {
      const QByteArray lastKey(n.key(n.count - 1), keyLength);
      addUp(addUp, at + 1, lastKey.constData(), n.recnos.back(), n.offset);
    }
  }
  writer.flush();
  return root;
}

}  // namespace vz::db::cdxstore
