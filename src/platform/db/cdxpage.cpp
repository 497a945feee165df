#include "platform/db/cdxpage.h"

#include "platform/db/bytebuffer.h"
#include "platform/db/cdxkey.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace vz::db::cdxpage {

namespace {

// Bits needed to hold the values 0..n.
int bitsFor(std::uint64_t n) {
  int bits = 1;
  while (bits < 64 && (n >> bits) != 0) ++bits;
  return bits;
}

struct LeafLayout {
  int recBits = 0;
  int countBits = 0;  // for the duplicate and for the trailing count
  int bytes = 0;
};

// A mask of the low `count` bytes of a word (none below 1, all from 8).
std::uint64_t lowBytes(int count) {
  return count <= 0 ? std::uint64_t{0} : count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// The bits of the `width`-byte leaf entry at `at` of a page: one 8-byte load where the page goes
// on that far (seeks decode a leaf on every cache miss).
std::uint64_t leafEntryBits(const char* page, int at, int width) {
  if (at + 8 <= kPageSize) return qFromLittleEndian<quint64>(page + at) & lowBytes(width);
  std::uint64_t v = 0;
  for (int b = width - 1; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(page[at + b]);
  return v;
}

// Writes one leaf entry: record number, duplicate and trailing count, little-endian.
void putLeafEntry(char* e, const LeafLayout& l, std::uint32_t recno, int dup, int trail) {
  std::uint64_t v = recno | (static_cast<std::uint64_t>(dup) << l.recBits) |
                    (static_cast<std::uint64_t>(trail) << (l.recBits + l.countBits));
  for (int b = 0; b < l.bytes; ++b) {
    e[b] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}

LeafLayout leafLayout(int keyLength, std::uint32_t maxRecno) {
  LeafLayout l;
  l.countBits = bitsFor(static_cast<std::uint64_t>(keyLength));
  const int need = bitsFor(maxRecno) + 2 * l.countBits;
  l.bytes = std::max(3, (need + 7) / 8);
  l.recBits = l.bytes * 8 - 2 * l.countBits;
  return l;
}

std::uint32_t maxRecno(const Node& leaf) {
  std::uint32_t m = 0;
  for (std::uint32_t r : leaf.recnos) m = std::max(m, r);
  return m;
}

// Both counts run eight bytes at a time: keys of one page share most of their bytes.
int trailCount(const char* key, int length, char fill) {
  std::uint64_t word;
  std::memset(&word, static_cast<unsigned char>(fill), sizeof word);
  int n = 0;
  while (n + 8 <= length) {
    std::uint64_t w;
    std::memcpy(&w, key + length - n - 8, sizeof w);
    if (w != word) break;
    n += 8;
  }
  while (n < length && key[length - 1 - n] == fill) ++n;
  return n;
}

int dupCount(const char* prev, const char* key, int length, int trail) {
  const int limit = length - trail;
  int n = 0;
  while (n + 8 <= limit) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, prev + n, sizeof a);
    std::memcpy(&b, key + n, sizeof b);
    if (a != b) break;
    n += 8;
  }
  while (n < limit && prev[n] == key[n]) ++n;
  return n;
}

// Key pieces are a few bytes long: word moves beat the string instructions an inlined copy of
// unknown length becomes.
void copyShort(char* to, const char* from, int n) {
  for (; n >= 8; n -= 8, to += 8, from += 8) {
    std::uint64_t w;
    std::memcpy(&w, from, sizeof w);
    std::memcpy(to, &w, sizeof w);
  }
  if (n >= 4) {
    std::uint32_t w;
    std::memcpy(&w, from, sizeof w);
    std::memcpy(to, &w, sizeof w);
    n -= 4;
    to += 4;
    from += 4;
  }
  for (; n > 0; --n) *to++ = *from++;
}

// Stored key bytes of item i given its predecessor.
int storedBytes(const Node& leaf, int i, char fill) {
  const int len = leaf.keyLength;
  const char* key = leaf.key(i);
  const int trail = trailCount(key, len, fill);
  const int dup = i == 0 ? 0 : dupCount(leaf.key(i - 1), key, len, trail);
  return len - dup - trail;
}

Damage damage(std::uint32_t offset, const char* what) { return Damage{QString::fromUtf8(what), offset}; }

}  // namespace

int leafEntryBytes(int keyLength, std::uint32_t maxRecno) { return leafLayout(keyLength, maxRecno).bytes; }

int storedKeyBytes(const char* prev, const char* key, int keyLength, char fill) {
  const int trail = trailCount(key, keyLength, fill);
  const int dup = prev ? dupCount(prev, key, keyLength, trail) : 0;
  return keyLength - dup - trail;
}

std::uint16_t getLe16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}

std::uint32_t getLe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
         (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

std::uint32_t getBe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (static_cast<std::uint32_t>(u[0]) << 24) | (static_cast<std::uint32_t>(u[1]) << 16) |
         (static_cast<std::uint32_t>(u[2]) << 8) | static_cast<std::uint32_t>(u[3]);
}

void putLe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

void putLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putBe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[3 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

Header parseHeader(const char* data, std::uint32_t offset, bool directory) {
  Header h;
  h.root = getLe32(data);
  h.freeList = pagePointer(getLe32(data + 4));
  h.version = getLe32(data + 8);
  h.keyLength = getLe16(data + 12);
  h.options = static_cast<std::uint8_t>(data[14]);
  const auto signature = static_cast<std::uint8_t>(data[15]);
  if (signature != kSignature || !(h.options & kOptCompact))
    throw damage(offset, directory ? "keine CDX-Indexdatei (falsche Kennung)" : "Kopf einer Ordnung ungültig");
  if (directory && (h.keyLength != kDirectoryKeyLength || !(h.options & kOptCompound)))
    throw damage(offset, "keine CDX-Indexdatei (falsche Kennung)");
  if (h.keyLength < 1 || h.keyLength > 240) throw damage(offset, "Schlüssellänge ungültig");
  h.descending = getLe16(data + 502) != 0;
  const int forLength = getLe16(data + 506);
  const int keyStart = getLe16(data + 508);
  const int keyLength = getLe16(data + 510);
  if (keyStart + keyLength + forLength > kExpressionPool) throw damage(offset, "Ausdruckslängen im Kopf ungültig");
  const char* pool = data + kPageSize;
  auto text = [&](int start, int length) {
    if (length <= 0) return QByteArray();
    const char* p = pool + start;
    const auto* end = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(length)));
    return QByteArray(p, end ? end - p : length);
  };
  if (!directory) {
    h.keyExpression = text(keyStart, keyLength);
    // The condition follows the key expression in the pool.
    h.forExpression = text(keyStart + keyLength, forLength);
    if (h.keyExpression.trimmed().isEmpty()) throw damage(offset, "Schlüsselausdruck fehlt");
  }
  return h;
}

QByteArray buildHeader(const Header& h, bool directory) {
  QByteArray data(kHeaderSize, '\0');
  char* p = data.data();
  putLe32(p, h.root);
  putLe32(p + 4, h.freeList == kNoPage ? 0 : h.freeList);
  putLe32(p + 8, h.version);
  putLe16(p + 12, static_cast<std::uint16_t>(h.keyLength));
  std::uint8_t options = h.options | kOptCompact | kOptCompound;
  if (directory) options |= kOptDirectory;
  if (!h.forExpression.isEmpty()) options |= kOptFor;
  p[14] = static_cast<char>(options);
  p[15] = static_cast<char>(kSignature);
  const int keyPool = static_cast<int>(h.keyExpression.size()) + 1;
  const int forPool = static_cast<int>(h.forExpression.size()) + 1;
  putLe16(p + 502, h.descending ? 1 : 0);
  putLe16(p + 504, static_cast<std::uint16_t>(keyPool));  // where the condition starts
  putLe16(p + 506, static_cast<std::uint16_t>(forPool));
  putLe16(p + 508, 0);
  putLe16(p + 510, static_cast<std::uint16_t>(keyPool));
  std::memcpy(p + kPageSize, h.keyExpression.constData(), static_cast<size_t>(h.keyExpression.size()));
  std::memcpy(p + kPageSize + keyPool, h.forExpression.constData(), static_cast<size_t>(h.forExpression.size()));
  return data;
}

void Node::insert(int at, const char* key, std::uint32_t recno, std::uint32_t child) {
  if (at == count) {
    keys.append(key, keyLength);
    recnos.push_back(recno);
    if (!isLeaf()) children.push_back(child);
  } else {
    keys.insert(static_cast<qsizetype>(at) * keyLength, key, keyLength);
    recnos.insert(recnos.begin() + at, recno);
    if (!isLeaf()) children.insert(children.begin() + at, child);
  }
  ++count;
  // The edited entries behind the new one move up by one.
  noteEdit(at, edited ? std::max(at < editTo ? editTo + 1 : editTo, at + 1) : at + 1);
}

void Node::noteEdit(int from, int to) {
  if (page.isEmpty()) return;  // nothing to patch (a node being built, or read from the file)
  if (!edited) {
    edited = true;
    editFrom = from;
    editTo = to;
    return;
  }
  editFrom = std::min(editFrom, from);
  editTo = to;
}

void Node::remove(int at) {
  keys.remove(static_cast<qsizetype>(at) * keyLength, keyLength);
  recnos.erase(recnos.begin() + at);
  if (!isLeaf()) children.erase(children.begin() + at);
  --count;
  noteEdit(at, edited ? std::max(at < editTo ? editTo - 1 : editTo, at) : at);
}

Node Node::slice(int from, int to) const {
  Node n = *this;
  n.count = to - from;
  n.keys = keys.mid(static_cast<qsizetype>(from) * keyLength, static_cast<qsizetype>(n.count) * keyLength);
  n.recnos.assign(recnos.begin() + from, recnos.begin() + to);
  if (!isLeaf()) n.children.assign(children.begin() + from, children.begin() + to);
  n.page.clear();
  n.edited = false;
  return n;
}

Node decodeNode(const char* page, std::uint32_t offset, int keyLength, char fill) {
  Node n;
  n.offset = offset;
  n.keyLength = keyLength;
  n.attributes = getLe16(page);
  n.count = getLe16(page + 2);
  n.left = pagePointer(getLe32(page + 4));
  n.right = pagePointer(getLe32(page + 8));
  if (n.attributes > 3) throw damage(offset, "Seitenart ungültig");
  n.recnos.reserve(static_cast<size_t>(n.count));
  if (!n.isLeaf()) {
    if (n.count < 1 || n.count > interiorCapacity(keyLength)) throw damage(offset, "Schlüsselanzahl ungültig");
    n.keys.resize(static_cast<qsizetype>(n.count) * keyLength);
    n.recnos.resize(static_cast<size_t>(n.count));
    n.children.resize(static_cast<size_t>(n.count));
    char* keys = n.keys.data();
    for (int i = 0; i < n.count; ++i) {
      const char* item = page + kNodeHeaderSize + i * (keyLength + 8);
      std::memcpy(keys + static_cast<qsizetype>(i) * keyLength, item, static_cast<size_t>(keyLength));
      n.recnos[static_cast<size_t>(i)] = qFromBigEndian<quint32>(item + keyLength);
      n.children[static_cast<size_t>(i)] = qFromBigEndian<quint32>(item + keyLength + 4);
    }
    return n;
  }
  const std::uint32_t recMask = getLe32(page + 14);
  const auto dupMask = static_cast<std::uint8_t>(page[18]);
  const auto trailMask = static_cast<std::uint8_t>(page[19]);
  const int recBits = static_cast<std::uint8_t>(page[20]);
  const int dupBits = static_cast<std::uint8_t>(page[21]);
  const int trailBits = static_cast<std::uint8_t>(page[22]);
  const int bytes = static_cast<std::uint8_t>(page[23]);
  // The counts need at most 8 bits (keys up to 240 bytes) and the record number not much more
  // than 32: wider fields are damage, and would shift past the 64 bits of an entry.
  if (bytes < 1 || bytes > 8 || recBits < 1 || recBits > 48 || dupBits > 8 || trailBits > 8 ||
      recBits + dupBits + trailBits > bytes * 8)
    throw damage(offset, "Aufbau der Blattseite ungültig");
  const int entriesEnd = kLeafHeaderSize + n.count * bytes;
  if (entriesEnd > kPageSize) throw damage(offset, "Schlüsselanzahl ungültig");
  if (keyLength < 1 || keyLength > kCdxMaxKeyLength) throw damage(offset, "Schlüssellänge ungültig");
  // Room behind the last key: keys are written eight bytes at a time.
  n.keys.resize(static_cast<qsizetype>(n.count) * keyLength + 8);
  n.recnos.resize(static_cast<size_t>(n.count));
  // The key being built, as little-endian words: each word is put together in a register and
  // written whole (a key copied from the bytes of the previous one, just written in pieces,
  // would stall on every entry). The page is read through a copy with room behind it.
  std::array<std::uint64_t, (kCdxMaxKeyLength + 7) / 8> words{};
  const int wordCount = (keyLength + 7) / 8;
  char padded[kPageSize + 8];
  std::memcpy(padded, page, kPageSize);
  std::memset(padded + kPageSize, 0, 8);
  const std::uint64_t fillWord = 0x0101010101010101ull * static_cast<unsigned char>(fill);
  char* keys = n.keys.data();
  int pos = kPageSize;
  // Whether the page is the one encodeLeaf writes for these entries (longest shared prefix and
  // fill tail, nothing in the unused bits): only then may patchLeaf build on it.
  bool ours = true;
  std::uint32_t most = 0;
  for (int i = 0; i < n.count; ++i) {
    const std::uint64_t v = leafEntryBits(page, kLeafHeaderSize + i * bytes, bytes);
    const auto recno = static_cast<std::uint32_t>(v & recMask);
    const int dup = static_cast<int>((v >> recBits) & dupMask);
    const int trail = static_cast<int>((v >> (recBits + dupBits)) & trailMask);
    if (dup + trail > keyLength || (i == 0 && dup != 0)) throw damage(offset, "Schlüsseleintrag ungültig");
    const int stored = keyLength - dup - trail;
    pos -= stored;
    if (pos < entriesEnd) throw damage(offset, "Schlüsseldaten überlappen");
    // Key byte k: the previous key's below `dup`, then the page's from `pos`, then the fill.
    // Every word goes through the masks (a plain copy of the words kept would become a call).
    char* key = keys + static_cast<qsizetype>(i) * keyLength;
    for (int w = 0; w < wordCount; ++w) {
      const int at = 8 * w;
      const std::uint64_t keep = lowBytes(dup - at);
      const std::uint64_t upTo = lowBytes(dup + stored - at);
      std::uint64_t word = (words[static_cast<std::size_t>(w)] & keep) | (fillWord & ~upTo);
      if (upTo != keep) word |= qFromLittleEndian<quint64>(padded + pos + at - dup) & upTo & ~keep;
      words[static_cast<std::size_t>(w)] = word;
      qToLittleEndian<quint64>(word, key + at);
    }
    n.recnos[static_cast<size_t>(i)] = recno;
    most = std::max(most, recno);
    const int end = keyLength - trail;
    ours = ours && (end == 0 || key[end - 1] != fill) && (i == 0 || dup == end || key[dup] != key[dup - keyLength]) &&
           (recBits + dupBits + trailBits >= 64 || (v >> (recBits + dupBits + trailBits)) == 0);
  }
  n.keys.resize(static_cast<qsizetype>(n.count) * keyLength);
  if (ours) {
    const LeafLayout l = leafLayout(keyLength, most);
    const std::uint64_t mask = l.recBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << l.recBits) - 1;
    const auto countMask = static_cast<std::uint8_t>((1u << l.countBits) - 1);
    ours = l.bytes == bytes && l.recBits == recBits && l.countBits == dupBits && l.countBits == trailBits &&
           recMask == static_cast<std::uint32_t>(std::min<std::uint64_t>(mask, 0xFFFFFFFFu)) && dupMask == countMask &&
           trailMask == countMask && getLe16(page + 12) == pos - entriesEnd &&
           std::all_of(page + entriesEnd, page + pos, [](char c) { return c == 0; });
  }
  if (ours) keepPage(n, page);
  return n;
}

int leafSize(const Node& leaf, char fill) {
  const LeafLayout l = leafLayout(leaf.keyLength, maxRecno(leaf));
  int size = leaf.count * l.bytes;
  for (int i = 0; i < leaf.count; ++i) size += storedBytes(leaf, i, fill);
  return size;
}

void encodeLeaf(const Node& leaf, char fill, char* page) { encodeLeafIfFits(leaf, fill, page); }

bool encodeLeafIfFits(const Node& leaf, char fill, char* page) {
  const int len = leaf.keyLength;
  const LeafLayout l = leafLayout(len, maxRecno(leaf));
  const int entriesEnd = kLeafHeaderSize + leaf.count * l.bytes;
  if (entriesEnd > kPageSize) return false;
  std::memset(page, 0, kPageSize);
  putLe16(page, leaf.attributes);
  putLe16(page + 2, static_cast<std::uint16_t>(leaf.count));
  putLe32(page + 4, leaf.left);
  putLe32(page + 8, leaf.right);
  const std::uint64_t recMask = l.recBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << l.recBits) - 1;
  const std::uint64_t countMask = (std::uint64_t{1} << l.countBits) - 1;
  putLe32(page + 14, static_cast<std::uint32_t>(std::min<std::uint64_t>(recMask, 0xFFFFFFFFu)));
  page[18] = static_cast<char>(countMask);
  page[19] = static_cast<char>(countMask);
  page[20] = static_cast<char>(l.recBits);
  page[21] = static_cast<char>(l.countBits);
  page[22] = static_cast<char>(l.countBits);
  page[23] = static_cast<char>(l.bytes);
  int pos = kPageSize;
  for (int i = 0; i < leaf.count; ++i) {
    const char* key = leaf.key(i);
    const int trail = trailCount(key, len, fill);
    const int dup = i == 0 ? 0 : dupCount(leaf.key(i - 1), key, len, trail);
    const int stored = len - dup - trail;
    if (pos - stored < entriesEnd) return false;
    pos -= stored;
    copyShort(page + pos, key + dup, stored);
    putLeafEntry(page + kLeafHeaderSize + i * l.bytes, l, leaf.recnos[static_cast<size_t>(i)], dup, trail);
  }
  putLe16(page + 12, static_cast<std::uint16_t>(pos - kLeafHeaderSize - leaf.count * l.bytes));
  return true;
}

void keepPage(Node& leaf, const char* page) {
  // A leaf taken over from the cache brings a buffer of its own.
  assignBytes(leaf.page, page, kPageSize);
  leaf.edited = false;
}

bool patchLeaf(const Node& leaf, char fill, char* page) {
  if (!leaf.edited || leaf.page.size() != kPageSize) return false;
  const char* old = leaf.page.constData();
  const int len = leaf.keyLength;
  const int n = leaf.count;
  const int oldCount = getLe16(old + 2);
  // The entries the edits rewrote: new [a, b] in place of old [a, ob]; b takes in the entry
  // after them, whose shared prefix may have changed. Those behind keep their bits and key
  // bytes, which move as a block.
  const int a = leaf.editFrom;
  const int b = std::min(leaf.editTo, n - 1);
  const int ob = b - (n - oldCount);
  if (a < 0 || a > n || leaf.editTo > n || ob < a - 1 || ob >= oldCount || b < a - 1) return false;
  const LeafLayout l = leafLayout(len, maxRecno(leaf));
  const int w = l.bytes;
  if (static_cast<std::uint8_t>(old[23]) != w || static_cast<std::uint8_t>(old[20]) != l.recBits ||
      static_cast<std::uint8_t>(old[21]) != l.countBits || static_cast<std::uint8_t>(old[22]) != l.countBits)
    return false;
  const std::uint64_t countMask = (std::uint64_t{1} << l.countBits) - 1;
  const auto oldStored = [&](int i) {
    const std::uint64_t v = leafEntryBits(old, kLeafHeaderSize + i * w, w);
    return len - static_cast<int>((v >> l.recBits) & countMask) -
           static_cast<int>((v >> (l.recBits + l.countBits)) & countMask);
  };
  const auto counts = [&](int i) {
    const int t = trailCount(leaf.key(i), len, fill);
    return std::pair{i == 0 ? 0 : dupCount(leaf.key(i - 1), leaf.key(i), len, t), t};
  };
  const int oldKeysStart = kLeafHeaderSize + oldCount * w + getLe16(old + 12);
  if (oldKeysStart > kPageSize || oldKeysStart < kLeafHeaderSize) return false;
  int oldSpan = 0;
  for (int i = a; i <= ob; ++i) oldSpan += oldStored(i);
  // Entries before the edits are the same in both pages; their key bytes are counted from the
  // shorter side (an append to a leaf edits its end).
  int before = 0;
  if (a <= oldCount - 1 - ob) {
    for (int i = 0; i < a; ++i) before += oldStored(i);
  } else {
    int behind = 0;
    for (int i = ob + 1; i < oldCount; ++i) behind += oldStored(i);
    before = kPageSize - oldKeysStart - oldSpan - behind;
    if (before < 0) return false;
  }
  int newSpan = 0;
  for (int i = a; i <= b; ++i) {
    const auto [d, t] = counts(i);
    newSpan += len - d - t;
  }
  const int tailEnd = kPageSize - before - oldSpan;
  if (oldKeysStart > tailEnd || oldKeysStart < kLeafHeaderSize) return false;
  const int keysStart = oldKeysStart - (newSpan - oldSpan);
  const int entriesEnd = kLeafHeaderSize + n * w;
  if (keysStart < entriesEnd) return false;

  if (page != old) std::memcpy(page, old, kPageSize);
  std::memmove(page + keysStart, old + oldKeysStart, static_cast<std::size_t>(tailEnd - oldKeysStart));
  std::memmove(page + kLeafHeaderSize + (b + 1) * w, old + kLeafHeaderSize + (ob + 1) * w,
               static_cast<std::size_t>((oldCount - ob - 1) * w));
  int pos = kPageSize - before;
  for (int i = a; i <= b; ++i) {
    const auto [dup, trail] = counts(i);
    const int stored = len - dup - trail;
    pos -= stored;
    copyShort(page + pos, leaf.key(i) + dup, stored);
    putLeafEntry(page + kLeafHeaderSize + i * w, l, leaf.recnos[static_cast<std::size_t>(i)], dup, trail);
  }
  std::memset(page + entriesEnd, 0, static_cast<std::size_t>(keysStart - entriesEnd));
  putLe16(page, leaf.attributes);
  putLe16(page + 2, static_cast<std::uint16_t>(n));
  putLe32(page + 4, leaf.left);
  putLe32(page + 8, leaf.right);
  putLe16(page + 12, static_cast<std::uint16_t>(keysStart - entriesEnd));
  return true;
}

void encodeInterior(const Node& node, char* page) {
  std::memset(page, 0, kPageSize);
  putLe16(page, node.attributes);
  putLe16(page + 2, static_cast<std::uint16_t>(node.count));
  putLe32(page + 4, node.left);
  putLe32(page + 8, node.right);
  for (int i = 0; i < node.count; ++i) {
    char* item = page + kNodeHeaderSize + i * (node.keyLength + 8);
    std::memcpy(item, node.key(i), static_cast<size_t>(node.keyLength));
    putBe32(item + node.keyLength, node.recnos[static_cast<size_t>(i)]);
    putBe32(item + node.keyLength + 4, node.children[static_cast<size_t>(i)]);
  }
}

int leafSplitPoint(const Node& leaf, char fill) {
  // The entry width of the whole leaf is an upper bound for either half.
  const int width = leafLayout(leaf.keyLength, maxRecno(leaf)).bytes;
  const int n = leaf.count;
  std::vector<int> stored(static_cast<size_t>(n));
  int total = 0;
  for (int i = 0; i < n; ++i) {
    stored[static_cast<size_t>(i)] = storedBytes(leaf, i, fill) + width;
    total += stored[static_cast<size_t>(i)];
  }
  int best = n / 2;
  int bestDiff = -1;
  int left = 0;
  for (int k = 1; k < n; ++k) {
    left += stored[static_cast<size_t>(k - 1)];
    // The first entry of the right half loses its shared prefix.
    const int first = width + leaf.keyLength - trailCount(leaf.key(k), leaf.keyLength, fill);
    const int right = total - left - stored[static_cast<size_t>(k)] + first;
    if (left > kLeafArea || right > kLeafArea) continue;
    const int diff = std::abs(left - right);
    if (bestDiff < 0 || diff < bestDiff) {
      bestDiff = diff;
      best = k;
    }
  }
  return best;
}

}  // namespace vz::db::cdxpage
