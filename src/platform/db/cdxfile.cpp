/*
 * Implements a compound index on top of a page store. CdxFile opens or creates the store and reads
 * the tag directory, a tree keyed by tag name whose record numbers are the offsets of the tag
 * headers; from it CdxFile builds one CdxTag per entry. CdxTag turns key edits into tree calls,
 * each inside a ChangeScope that is committed only after the tree call returns. CdxCursor keeps a
 * tree position plus its own copy of the key, record number and store version, so it can find its
 * place again after the file changes. Every tag and cursor operation goes through CdxTag::tree,
 * which calls CdxFile::sync first; sync may reload the directory and replace or drop trees.
 */
#include "platform/db/cdxfile.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/db/bytebuffer.h"
#include "platform/db/cdxsort.h"
#include "platform/db/cdxstore.h"

namespace vz::db {

using namespace cdxpage;
using cdxstore::ChangeScope;
using cdxstore::Pos;
using cdxstore::Store;
using cdxstore::Tree;
using cdxstore::Walk;

namespace {

// Tag names are capped at the directory key length, so a valid name always fits in its directory
// key.
constexpr int kMaxTagName = kDirectoryKeyLength;

// The Latin-1 name is brought to the directory key length by the same routine that completes short
// character keys.
QByteArray directoryKey(const QString& name) { return cdxCharacterKey(QByteArrayView(name.toLatin1()), kMaxTagName); }

// Accepts upper-case letters and underscore anywhere, and digits everywhere but the first place:
// "NAME_2" passes, while "2NAME" and "name" fail. Callers upper-case the name first.
bool validTagName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxTagName) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || c == u'_';
    if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
  }
  return true;
}

}  // namespace

// ---- CdxTag ----

CdxTag::CdxTag(CdxFile* file, CdxTagInfo info, std::uint32_t header, std::uint32_t root)
    : m_file(file),
      m_info(std::move(info)),
      m_tree(std::make_unique<Tree>(*file->m_store, header, root, m_info.keyLength, m_info.keyType)) {}

CdxTag::~CdxTag() = default;

// sync runs first because a directory reload may have replaced this tag's tree, or reset it when
// the tag left the file. A null tree (detached, or the file closed) ends in a corruption error.
Tree& CdxTag::tree(bool write) {
  m_file->sync();
  if (write) m_file->checkWritable();
  if (!m_tree)
    m_file->m_store->fail(gencode::kCorruption,
                          QStringLiteral("Die Ordnung %1 ist nicht mehr in der Indexdatei.").arg(m_info.name));
  return *m_tree;
}

// A key of the exact length is copied. A shorter character key is completed: with key length 10,
// "AB" becomes cdxCharacterKey("AB", 10). A longer key, or a numeric key of the wrong length,
// fails with kBadArgument.
QByteArray CdxTag::fullKey(QByteArrayView key) const {
  if (key.size() == m_info.keyLength) return key.toByteArray();
  if (m_info.keyType == CdxKeyType::Character && key.size() < m_info.keyLength)
    return cdxCharacterKey(key, m_info.keyLength);
  m_file->m_store->fail(gencode::kBadArgument,
                        QStringLiteral("Der Schlüssel hat nicht die Länge der Ordnung %1.").arg(m_info.name));
}

// The scope is committed even when the tree refuses the entry (duplicate entry, or duplicate key
// in a unique tag); only the boolean reports it.
bool CdxTag::insert(QByteArrayView key, std::uint32_t recno) {
  Tree& t = tree(true);
  const QByteArray k = fullKey(key);
  ChangeScope scope(*m_file->m_store);
  const bool done = t.insert(k.constData(), recno, m_info.unique);
  scope.commit();
  return done;
}

bool CdxTag::remove(QByteArrayView key, std::uint32_t recno) {
  Tree& t = tree(true);
  const QByteArray k = fullKey(key);
  ChangeScope scope(*m_file->m_store);
  const bool done = t.remove(k.constData(), recno);
  scope.commit();
  return done;
}

// Moves a record's entry between keys, where a missing key means the record is not in the tag.
void CdxTag::replace(std::uint32_t recno, const std::optional<QByteArray>& oldKey,
                     const std::optional<QByteArray>& newKey) {
  // Returns without syncing when both keys are absent or both are present and equal. An absent old
  // key with "B" as the new key reaches the insert branch.
  if (oldKey.has_value() == newKey.has_value() && (!oldKey || *oldKey == *newKey)) return;
  Tree& t = tree(true);
  ChangeScope scope(*m_file->m_store);
  // With both keys present the tree moves the entry in one call, honouring uniqueness for the new
  // key.
  if (oldKey && newKey)
    t.move(fullKey(*oldKey).constData(), fullKey(*newKey).constData(), recno, m_info.unique);
  else if (oldKey)
    t.remove(fullKey(*oldKey).constData(), recno);
  else
    t.insert(fullKey(*newKey).constData(), recno, m_info.unique);
  scope.commit();
}

std::uint64_t CdxTag::keyCount() { return tree(false).count(); }

void CdxTag::forEachEntry(const std::function<bool(const char* key, std::uint32_t recno)>& visit) {
  tree(false).forEachEntry(visit);
}

// ---- CdxCursor ----

struct CdxCursor::Impl {
  // pos is the current place, and walk is the path state that the next and prev calls reuse.
  // version is the store version at the moment the key was copied out.
  Pos pos;
  Walk walk;
  std::uint32_t version = 0;
};

CdxCursor::CdxCursor(CdxTag& tag) : m_tag(&tag), m_impl(std::make_unique<Impl>()) {}

CdxCursor::~CdxCursor() = default;

// Copies the key and record number out of the page so the cursor can relocate after its page
// changes. assignBytes reuses m_key's buffer when it is unshared and already the right length.
void CdxCursor::take() {
  m_state = State::On;
  assignBytes(m_key, m_impl->pos.key(), m_tag->keyLength());
  m_recno = m_impl->pos.recno();
  m_impl->version = m_tag->m_file->m_store->version();
}

// Leaving an entry clears key, record number and position, so key() is empty at either end.
void CdxCursor::setState(State s) {
  m_state = s;
  m_key.clear();
  m_recno = 0;
  m_impl->pos = {};
}

// physicalFirst is top XOR descending. On a descending tag, goTop gives top=true and
// descending=true, so it starts from the last physical entry, the largest key. An empty tree
// leaves the cursor at End.
bool CdxCursor::edge(bool top) {
  Tree& t = m_tag->tree(false);
  m_impl->walk = {};
  const bool physicalFirst = top != m_tag->info().descending;
  m_impl->pos = physicalFirst ? t.first(m_impl->walk) : t.last(m_impl->walk);
  if (!m_impl->pos.onEntry()) {
    setState(State::End);
    return false;
  }
  take();
  return true;
}

bool CdxCursor::goTop() { return edge(true); }

bool CdxCursor::goBottom() { return edge(false); }

// Non-character keys must have the full length. A character key is compared over length = min(key
// size, key length) bytes, so a shorter key matches as a prefix and a longer one is cut at the key
// length.
bool CdxCursor::seek(QByteArrayView key, bool soft) {
  Tree& t = m_tag->tree(false);
  const int keyLength = m_tag->keyLength();
  if (m_tag->keyType() != CdxKeyType::Character && key.size() != keyLength)
    m_tag->m_file->m_store->fail(gencode::kBadArgument,
                                 QStringLiteral("Der Suchschlüssel passt nicht zur Ordnung %1.").arg(m_tag->name()));
  const int length = static_cast<int>(std::min<qsizetype>(key.size(), keyLength));
  // The caller's bytes stay put throughout: nothing here writes the key.
  const char* k = key.data();
  m_impl->walk = {};
  Pos pos;
  if (!m_tag->info().descending) {
    pos = t.lowerBound(k, length, false, m_impl->walk);
    if (!pos.onEntry()) {
      setState(State::End);
      return false;
    }
  } else {
    // The last entry not above the key comes first in descending order.
    pos = t.lowerBound(k, length, true, m_impl->walk);
    // prev fails when no entry lies at or below the key; in descending order nothing then follows,
    // so the cursor goes to End.
    if (!t.prev(pos, m_impl->walk)) {
      setState(State::End);
      return false;
    }
  }
  // found compares only the first length bytes. A soft seek keeps the neighbouring entry and
  // returns false; an exact seek goes to End.
  const bool found = t.compare(pos.key(), k, length) == 0;
  if (!found && !soft) {
    setState(State::End);
    return false;
  }
  m_impl->pos = pos;
  take();
  return found;
}

// Needs an exact (key, record number) match; a short character key is completed first.
bool CdxCursor::goTo(QByteArrayView key, std::uint32_t recno) {
  Tree& t = m_tag->tree(false);
  const QByteArray k = m_tag->fullKey(key);
  m_impl->walk = {};
  Pos pos;
  if (!t.locate(k.constData(), recno, pos, m_impl->walk)) {
    setState(State::End);
    return false;
  }
  m_impl->pos = pos;
  take();
  return true;
}

// Returns false even when it stands on the following entry, so callers tell the cases apart with
// isValid().
bool CdxCursor::goNear(QByteArrayView key, std::uint32_t recno) {
  Tree& t = m_tag->tree(false);
  const QByteArray k = m_tag->fullKey(key);
  m_impl->walk = {};
  Pos pos;
  if (t.locate(k.constData(), recno, pos, m_impl->walk)) {
    m_impl->pos = pos;
    take();
    return true;
  }
  // `pos` is the place behind the entry in file order; in a descending tag the entry that
  // follows lies before it.
  if (m_tag->info().descending ? !t.prev(pos, m_impl->walk) : !pos.onEntry()) {
    setState(State::End);
    return false;
  }
  m_impl->pos = pos;
  take();
  return false;
}

bool CdxCursor::next() { return logicalStep(true); }

bool CdxCursor::prev() { return logicalStep(false); }

// A fresh cursor starts at the top for next and at the bottom for prev. From End only prev moves,
// to the last entry; from Begin only next moves, to the first. On an entry, the physical direction
// is forward XOR descending, so next on a descending tag steps physically backwards.
bool CdxCursor::logicalStep(bool forward) {
  switch (m_state) {
    case State::None:
      return edge(forward);
    case State::End:
      return forward ? false : edge(false);
    case State::Begin:
      return forward ? edge(true) : false;
    case State::On:
      break;
  }
  if (physicalStep(forward != m_tag->info().descending)) return true;
  // Running off the end leaves the cursor at End when moving forward and at Begin when moving
  // backwards.
  setState(forward ? State::End : State::Begin);
  return false;
}

// Steps one entry in file order. If the store version moved since take(), the entry is first
// located again by its saved key and record number.
bool CdxCursor::physicalStep(bool forward) {
  Tree& t = m_tag->tree(false);
  Pos& pos = m_impl->pos;
  if (m_impl->version != m_tag->m_file->m_store->version()) {
    // The file changed: find the entry again, or the place where it was.
    const bool exact = t.locate(m_key.constData(), m_recno, pos, m_impl->walk);
    // When the entry is gone, locate leaves pos on the entry that follows its old place. Moving
    // forward, that entry is already the next one and is taken without stepping. Example: (K,5)
    // was deleted and pos lands on (L,2); next returns (L,2) rather than skipping it. Moving
    // backwards, prev from that place gives the entry before.
    if (forward && !exact) {
      if (!pos.onEntry()) return false;
      take();
      return true;
    }
  }
  if (!(forward ? t.next(pos, m_impl->walk) : t.prev(pos, m_impl->walk))) return false;
  take();
  return true;
}

// ---- CdxFile ----

CdxFile::CdxFile(std::unique_ptr<Store> store, TypeResolver types)
    : m_store(std::move(store)), m_types(std::move(types)) {}

CdxFile::~CdxFile() = default;

// The store is opened before the CdxFile exists; if loadDirectory throws, the unique_ptr frees
// both.
std::unique_ptr<CdxFile> CdxFile::open(const QString& path, Access access, TypeResolver types, bool shared) {
  auto store = std::make_unique<Store>(path, access == Access::ReadOnly, shared);
  store->open(false);
  std::unique_ptr<CdxFile> file(new CdxFile(std::move(store), std::move(types)));
  file->loadDirectory();
  return file;
}

// Writes a header whose root is a new empty directory tree, inside one committed scope, then loads
// it exactly as open does.
std::unique_ptr<CdxFile> CdxFile::create(const QString& path, TypeResolver types, bool shared) {
  auto store = std::make_unique<Store>(path, false, shared);
  store->open(true);
  {
    ChangeScope scope(*store);
    store->reset();
    Header header;
    header.root = Tree::buildEmpty(*store, kDirectoryKeyLength, CdxKeyType::Character, true);
    header.keyLength = kDirectoryKeyLength;
    const QByteArray bytes = buildHeader(header, true);
    store->writeAt(0, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    scope.commit();
  }
  std::unique_ptr<CdxFile> file(new CdxFile(std::move(store), std::move(types)));
  file->loadDirectory();
  return file;
}

// Resetting the trees makes every CdxTag the caller holds report isValid() false; the objects
// themselves stay owned by the file.
void CdxFile::close() {
  for (auto& t : m_tags) t->m_tree.reset();
  m_directory.reset();
  m_store->close();
}

const QString& CdxFile::path() const { return m_store->path(); }

bool CdxFile::isReadOnly() const { return m_store->readOnly(); }

std::uint32_t CdxFile::version() const { return m_store->version(); }

void CdxFile::setLockFree(bool on) { m_store->setLockFree(on); }

// m_optimistic makes sync skip reading the change counter while this object lives.
CdxFile::OptimisticRead::OptimisticRead(CdxFile& file) : m_file(file) {
  m_file.m_optimistic = true;
  m_file.m_store->setOptimistic(true);
}

CdxFile::OptimisticRead::~OptimisticRead() {
  // Without a successful unchanged() call, pages read optimistically are dropped from the cache
  // before the flags are cleared.
  if (!m_held && m_file.m_store->readOptimistically()) m_file.m_store->clearCache();
  m_file.m_store->setOptimistic(false);
  m_file.m_optimistic = false;
}

bool CdxFile::OptimisticRead::unchanged() {
  m_held = m_file.m_store->isOpen() && m_file.m_store->unchanged();
  return m_held;
}

void CdxFile::checkWritable() const {
  if (m_store->readOnly()) m_store->fail(gencode::kWrite, QStringLiteral("Die Indexdatei ist nur zum Lesen geöffnet."));
}

// With a lock epoch of 7, the first call reads the state and records 7; later calls under 7 return
// early, and epoch 8 reads again. Without a lock the epoch is 0, so the counter is read on every
// call.
void CdxFile::sync() {
  if (!m_store->isOpen()) m_store->fail(gencode::kRead, QStringLiteral("Die Indexdatei ist nicht geöffnet."));
  if (!m_store->shared() || m_optimistic) return;
  const std::uint64_t epoch = m_lockEpoch ? *m_lockEpoch : 0;
  if (epoch != 0 && epoch == m_syncedEpoch) return;  // read under this same lock already
  // readState reports true when another process changed the file; only then is the directory
  // reloaded.
  if (m_store->readState()) loadDirectory();
  m_syncedEpoch = epoch;
}

namespace {
// A new entry splits at most one page on each level and adds a root.
constexpr int kPagesPerTag = 10;
}  // namespace

// With reserve, three tags set aside 3*10+1 = 31 pages before anything is written.
void CdxFile::prepareChange(int tags, bool reserve) {
  checkWritable();
  sync();
  if (reserve) m_store->reserve(tags * kPagesPerTag + 1);
}

// Uses the number of tags known now and does not sync first.
void CdxFile::reserveForAllTags() {
  checkWritable();
  m_store->reserve(static_cast<int>(m_tags.size()) * kPagesPerTag + 1);
}

// The destructor aborts the change unless commit ran.
CdxFile::ChangeGroup::ChangeGroup(CdxFile& file) : m_file(file) { m_file.m_store->beginChange(); }

CdxFile::ChangeGroup::~ChangeGroup() {
  if (!m_done) m_file.m_store->abortChange();
}

// m_done is set before endChange, so an exception from endChange does not also trigger
// abortChange.
void CdxFile::ChangeGroup::commit() {
  m_done = true;
  m_file.m_store->endChange();
}

bool CdxFile::refresh() {
  if (!m_store->readState()) return false;
  loadDirectory();
  return true;
}

// A tag header spans two pages. Format damage is turned into a corruption error at the reported
// offset. The key type stays Character here; loadDirectory sets the real one.
std::unique_ptr<CdxTag> CdxFile::loadTag(const QByteArray& name, std::uint32_t header) {
  m_store->checkPage(header, 2);
  char data[kHeaderSize];
  m_store->readAt(header, data, sizeof data);
  Header h;
  try {
    h = parseHeader(data, header, false);
  } catch (const Damage& d) {
    m_store->corrupt(d.what, d.offset);
  }
  m_store->checkPage(h.root);
  CdxTagInfo info;
  info.name = QString::fromLatin1(name).trimmed().toUpper();
  info.keyExpression = fromAnsi(h.keyExpression);
  info.forExpression = fromAnsi(h.forExpression);
  info.keyLength = h.keyLength;
  info.descending = h.descending;
  info.unique = h.options & kOptUnique;
  return std::unique_ptr<CdxTag>(new CdxTag(this, info, header, h.root));
}

// The file must hold at least the header plus one page. After the free list and version are taken
// from the header, the cache is cleared because cached pages may come from an older state.
void CdxFile::loadDirectory() {
  char data[kHeaderSize];
  if (m_store->size() < static_cast<std::uint64_t>(kHeaderSize + kPageSize))
    m_store->corrupt(QStringLiteral("Datei zu kurz"), 0);
  m_store->readAt(0, data, sizeof data);
  Header h;
  try {
    h = parseHeader(data, 0, true);
  } catch (const Damage& d) {
    m_store->corrupt(d.what, d.offset);
  }
  m_store->setState(h.freeList, h.version);
  m_store->clearCache();
  m_store->checkPage(h.root);
  m_directory = std::make_unique<Tree>(*m_store, 0, h.root, kDirectoryKeyLength, CdxKeyType::Character);

  std::vector<std::pair<std::uint32_t, QByteArray>> entries;
  Walk walk;
  Pos pos = m_directory->first(walk);
  while (pos.onEntry()) {
    // Each entry pairs the header offset (the record number) with the name, whose NUL bytes become
    // spaces.
    entries.emplace_back(pos.recno(), QByteArray(pos.key(), kDirectoryKeyLength).replace('\0', ' '));
    if (!m_directory->next(pos, walk)) break;
  }
  // Sorting by header offset sets the order of m_tags and puts equal offsets side by side, so a
  // single pass finds duplicates.
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].first == entries[i - 1].first)
      m_store->corrupt(QStringLiteral("Ordnungen doppelt"), entries[i].first);

  std::vector<std::unique_ptr<CdxTag>> tags;
  for (const auto& [header, name] : entries) {
    std::unique_ptr<CdxTag> fresh = loadTag(name, header);
    // Old tags are matched by name so the CdxTag pointers callers hold stay valid across reloads.
    auto old = std::find_if(m_tags.begin(), m_tags.end(), [&](const auto& t) { return t->name() == fresh->name(); });
    CdxKeyType type = CdxKeyType::Character;
    // A tag at the same header offset keeps its old type without asking the resolver. Otherwise
    // the resolver decides, then the old type, then Character.
    if (old != m_tags.end() && (*old)->m_tree && (*old)->m_tree->header() == header)
      type = (*old)->keyType();  // the same tag as before
    else if (m_types)
      type = m_types(fresh->info());
    else if (old != m_tags.end())
      type = (*old)->keyType();
    if (type != CdxKeyType::Character && fresh->keyLength() != kCdxNumericKeyLength)
      m_store->corrupt(QStringLiteral("Schlüssellänge passt nicht zum Schlüssel"), header);
    fresh->m_info.keyType = type;
    // The old object takes the new info and a new tree built with the resolved type, then moves
    // into the new list.
    if (old != m_tags.end()) {
      // Keep the object the caller holds.
      (*old)->m_info = fresh->m_info;
      (*old)->m_tree = std::make_unique<Tree>(*m_store, header, fresh->m_tree->root(), fresh->keyLength(), type);
      tags.push_back(std::move(*old));
      m_tags.erase(old);
    } else {
      fresh->m_tree = std::make_unique<Tree>(*m_store, header, fresh->m_tree->root(), fresh->keyLength(), type);
      tags.push_back(std::move(fresh));
    }
  }
  // Tags missing from the directory lose their tree and move to m_detached, so pointers to them
  // stay valid but their operations fail.
  for (auto& gone : m_tags) {
    gone->m_tree.reset();
    m_detached.push_back(std::move(gone));
  }
  m_tags = std::move(tags);
}

// Syncs first, so the count reflects changes by other processes.
int CdxFile::tagCount() {
  sync();
  return static_cast<int>(m_tags.size());
}

CdxTag* CdxFile::tag(int index) {
  sync();
  return index >= 0 && index < static_cast<int>(m_tags.size()) ? m_tags[static_cast<std::size_t>(index)].get()
                                                               : nullptr;
}

// " name " finds tag "NAME".
CdxTag* CdxFile::tag(QStringView name) {
  sync();
  const QString wanted = name.trimmed().toString().toUpper();
  for (auto& t : m_tags)
    if (t->name() == wanted) return t.get();
  return nullptr;
}

QList<CdxTagInfo> CdxFile::tagInfos() {
  sync();
  QList<CdxTagInfo> infos;
  for (auto& t : m_tags) infos.append(t->info());
  return infos;
}

// A pointer that is not a current tag is ignored.
void CdxFile::detach(CdxTag* tag) {
  auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](const auto& t) { return t.get() == tag; });
  if (it == m_tags.end()) return;
  (*it)->m_tree.reset();
  m_detached.push_back(std::move(*it));
  m_tags.erase(it);
}

// The name is normalised, numeric keys are forced to the numeric key length, and name, length and
// expression sizes are checked before any key is read.
CdxTag* CdxFile::createTag(const CdxTagInfo& definition, CdxKeySource& source, const CdxProgress& progress) {
  checkWritable();
  sync();
  CdxTagInfo def = definition;
  def.name = def.name.trimmed().toUpper();
  if (def.keyType != CdxKeyType::Character) def.keyLength = kCdxNumericKeyLength;
  const QByteArray keyText = toAnsi(def.keyExpression.trimmed());
  const QByteArray forText = toAnsi(def.forExpression.trimmed());
  if (!validTagName(def.name))
    m_store->fail(gencode::kBadArgument, QStringLiteral("Der Name der Ordnung \"%1\" ist ungültig.").arg(def.name));
  if (def.keyLength < 1 || def.keyLength > kCdxMaxKeyLength)
    m_store->fail(gencode::kBadArgument,
                  QStringLiteral("Die Schlüssellänge der Ordnung %1 ist ungültig.").arg(def.name));
  if (keyText.isEmpty() || keyText.size() + forText.size() + 2 > kExpressionPool)
    m_store->fail(gencode::kBadArgument,
                  QStringLiteral("Die Ausdrücke der Ordnung %1 sind leer oder zu lang.").arg(def.name));
  def.keyExpression = fromAnsi(keyText);
  def.forExpression = fromAnsi(forText);

  // The keys go through a sort of bounded memory (runs in a temporary file beyond it).
  const std::uint32_t total = source.recordCount();
  const int keyLength = def.keyLength;
  const CdxKeyType type = def.keyType;
  cdxstore::KeySorter sorter(keyLength, type, QDir::tempPath());
  QByteArray key;
  // Records run from 1 to total; a count of 0 builds an empty tag.
  for (std::uint32_t recno = 1; recno <= total; ++recno) {
    if (source.keyOf(recno, key)) {
      if (key.size() != keyLength) {
        if (type != CdxKeyType::Character || key.size() > keyLength)
          m_store->fail(gencode::kBadArgument,
                        QStringLiteral("Der Schlüssel hat nicht die Länge der Ordnung %1.").arg(def.name));
        key = cdxCharacterKey(QByteArrayView(key), keyLength);
      }
      sorter.add(key.constData(), recno);
    }
    // A cancel returns before any ChangeScope opens, so nothing has been written to the index.
    if (progress.callback && progress.step > 0 && recno % progress.step == 0 && !progress.callback(recno, total))
      return nullptr;
  }
  source.scanned();
  sorter.finish();
  // A unique tag keeps the first record of each key.
  class Entries : public Tree::EntrySource {
   public:
    // For a unique tag, an entry whose key bytes equal those of the last entry returned is
    // skipped, so only the first one the sorter yields survives: (A,3),(A,7),(B,1) gives
    // (A,3),(B,1). m_last is empty only before the first entry.
    Entries(cdxstore::KeySorter& sorter, int keyLength, bool unique)
        : m_sorter(sorter), m_keyLength(keyLength), m_unique(unique) {}
    const char* next() override {
      for (;;) {
        const char* e = m_sorter.next();
        if (!e || !m_unique) return e;
        if (!m_last.isEmpty() && std::memcmp(m_last.constData(), e, static_cast<std::size_t>(m_keyLength)) == 0)
          continue;
        m_last = QByteArray(e, m_keyLength);
        return e;
      }
    }

   private:
    cdxstore::KeySorter& m_sorter;
    int m_keyLength;
    bool m_unique;
    QByteArray m_last;
  } entries(sorter, keyLength, def.unique);

  // An existing tag of the same name is rebuilt in place. Its old pages are listed before the
  // scope opens; a damaged old tree is simply not freed.
  CdxTag* existing = tag(QStringView(def.name));
  std::vector<std::uint32_t> oldPages;
  if (existing) {
    try {
      oldPages = existing->m_tree->pages();
    } catch (const VzError&) {
      oldPages.clear();  // a damaged tree is left where it is
    }
  }
  ChangeScope scope(*m_store);
  // The existing header is reused; a new tag gets two appended pages.
  const std::uint32_t header = existing ? existing->m_tree->header() : m_store->appendPages(2);
  const std::uint32_t root = Tree::build(*m_store, keyLength, type, entries);
  Header h;
  h.root = root;
  h.keyLength = keyLength;
  h.descending = def.descending;
  h.options = def.unique ? kOptUnique : 0;
  h.keyExpression = keyText;
  h.forExpression = forText;
  const QByteArray bytes = buildHeader(h, false);
  m_store->writeAt(header, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  CdxTag* result = nullptr;
  if (existing) {
    // The old pages are freed only after the new tree and header are written.
    m_store->freePages(std::move(oldPages));
    existing->m_info = def;
    existing->m_tree = std::make_unique<Tree>(*m_store, header, root, keyLength, type);
    result = existing;
  } else {
    // The directory records the header offset as the record number, and the new tag goes to the
    // end of m_tags.
    const QByteArray dkey = directoryKey(def.name);
    m_directory->insert(dkey.constData(), header, false);
    m_tags.push_back(std::unique_ptr<CdxTag>(new CdxTag(this, def, header, root)));
    result = m_tags.back().get();
  }
  scope.commit();
  return result;
}

// tag() syncs first. The tree pages and both header pages are freed, and the tag is detached only
// after the scope commits.
bool CdxFile::deleteTag(QStringView name) {
  checkWritable();
  CdxTag* t = tag(name);
  if (!t) return false;
  std::vector<std::uint32_t> pages;
  try {
    pages = t->m_tree->pages();
  } catch (const VzError&) {
    pages.clear();
  }
  ChangeScope scope(*m_store);
  const QByteArray dkey = directoryKey(t->name());
  m_directory->remove(dkey.constData(), t->m_tree->header());
  pages.push_back(t->m_tree->header());
  pages.push_back(t->m_tree->header() + kPageSize);
  m_store->freePages(std::move(pages));
  scope.commit();
  detach(t);
  return true;
}

// After the store reset, a fresh directory and one empty tree per tag are written in the existing
// tag order. The CdxTag objects keep their identity and only get new trees.
void CdxFile::zap() {
  checkWritable();
  sync();
  ChangeScope scope(*m_store);
  m_store->reset();
  Header dir;
  dir.keyLength = kDirectoryKeyLength;
  dir.root = Tree::buildEmpty(*m_store, kDirectoryKeyLength, CdxKeyType::Character, true);
  dir.version = m_store->version();
  const QByteArray dirBytes = buildHeader(dir, true);
  m_store->writeAt(0, dirBytes.constData(), static_cast<std::size_t>(dirBytes.size()));
  m_directory = std::make_unique<Tree>(*m_store, 0, dir.root, kDirectoryKeyLength, CdxKeyType::Character);
  for (auto& t : m_tags) {
    const CdxTagInfo& info = t->info();
    const std::uint32_t header = m_store->appendPages(2);
    Header h;
    h.root = Tree::buildEmpty(*m_store, info.keyLength, info.keyType, true);
    h.keyLength = info.keyLength;
    h.descending = info.descending;
    h.options = info.unique ? kOptUnique : 0;
    h.keyExpression = toAnsi(info.keyExpression);
    h.forExpression = toAnsi(info.forExpression);
    const QByteArray bytes = buildHeader(h, false);
    m_store->writeAt(header, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const QByteArray dkey = directoryKey(info.name);
    m_directory->insert(dkey.constData(), header, false);
    t->m_tree = std::make_unique<Tree>(*m_store, header, h.root, info.keyLength, info.keyType);
  }
  scope.commit();
}

// The directory is checked first, then each tag; the first fault throws.
void CdxFile::verify() {
  sync();
  m_directory->verify();
  for (auto& t : m_tags) t->m_tree->verify();
}

}  // namespace vz::db
