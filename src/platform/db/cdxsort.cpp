#include "platform/db/cdxsort.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/error.h"
#include "platform/db/fileio.h"

namespace vz::db::cdxstore {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// The inverse of the collation weights (they are a permutation of the byte values).
const std::array<std::uint8_t, 256>& inverseCollation() {
  static const std::array<std::uint8_t, 256> inverse = [] {
    std::array<std::uint8_t, 256> inv{};
    const auto& w = cdxCollation();
    for (int b = 0; b < 256; ++b) inv[w[b]] = static_cast<std::uint8_t>(b);
    return inv;
  }();
  return inverse;
}

// An unnamed file that goes with its last descriptor, also when the process dies; where the
// file system cannot make one, a named file removed at once.
int openTemporary(const QString& directory) {
  const QByteArray dir = QFile::encodeName(directory);
  int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  QByteArray name = dir + "/.vz-sort-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.constData());
  return fd;
}

// The first 8 bytes as a big-endian number (zero-padded), so most comparisons are one integer
// comparison.
inline std::uint64_t prefixOf(const char* e, std::size_t size) {
  std::uint64_t v = 0;
  std::memcpy(&v, e, std::min<std::size_t>(size, 8));
  return __builtin_bswap64(v);
}

// Whether bytes [from, size) of a sort before those of b; eight bytes at a time (keys of one
// tag share long prefixes, where a call of memcmp costs more than the comparison).
inline bool tailLess(const char* a, const char* b, std::size_t from, std::size_t size) {
  for (std::size_t i = from; i < size; i += 8) {
    const std::uint64_t x = prefixOf(a + i, size - i);
    const std::uint64_t y = prefixOf(b + i, size - i);
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace

void KeySorter::unpack(const Packed& p, char* e) {
  const std::uint64_t words[2] = {__builtin_bswap64(p.first), __builtin_bswap64(p.second)};
  std::memcpy(e, words, sizeof words);
}

struct KeySorter::Run {
  std::uint64_t offset = 0;  // of the next entry not yet read
  std::size_t remaining = 0;
  std::vector<char> buffer;
  std::size_t pos = 0;
  std::size_t avail = 0;
  const char* current(std::size_t entrySize) const { return buffer.data() + pos * entrySize; }
};

KeySorter::KeySorter(int keyLength, CdxKeyType type, QString tempDirectory, std::size_t memory)
    : m_keyLength(keyLength),
      m_type(type),
      m_tempDirectory(std::move(tempDirectory)),
      m_entrySize(static_cast<std::size_t>(keyLength) + 4),
      m_memory(memory) {
  // Short entries need twice their size (the radix sort moves them to a second array and back).
  m_capacity = std::max<std::size_t>(64, memory / (packed() ? 2 * sizeof(Packed) : m_entrySize + sizeof(Slot)));
  m_out.resize(m_entrySize);
}

KeySorter::~KeySorter() {
  if (m_fd >= 0) ::close(m_fd);
}

void KeySorter::fail(int err) const {
  ErrorInfo info;
  info.genCode = gencode::kWrite;
  info.osCode = err;
  info.description = QStringLiteral("Die temporäre Datei zum Sortieren der Schlüssel kann nicht geschrieben werden.");
  info.subSystem = QStringLiteral("DBFCDX");
  info.fileName = m_tempDirectory;
  throw VzError(std::move(info));
}

void KeySorter::encode(const char* key, std::uint32_t recno, char* out) const {
  if (m_type == CdxKeyType::Character) {
    const auto& w = cdxCollation();
    for (int i = 0; i < m_keyLength; ++i) out[i] = static_cast<char>(w[static_cast<unsigned char>(key[i])]);
  } else {
    std::memcpy(out, key, static_cast<std::size_t>(m_keyLength));
  }
  out += m_keyLength;
  out[0] = static_cast<char>(recno >> 24);
  out[1] = static_cast<char>(recno >> 16);
  out[2] = static_cast<char>(recno >> 8);
  out[3] = static_cast<char>(recno);
}

void KeySorter::decode(const char* in) {
  char* out = m_out.data();
  if (m_type == CdxKeyType::Character) {
    const auto& inv = inverseCollation();
    for (int i = 0; i < m_keyLength; ++i) out[i] = static_cast<char>(inv[static_cast<unsigned char>(in[i])]);
  } else {
    std::memcpy(out, in, static_cast<std::size_t>(m_keyLength));
  }
  const auto* r = reinterpret_cast<const unsigned char*>(in + m_keyLength);
  const std::uint32_t recno =
      (std::uint32_t(r[0]) << 24) | (std::uint32_t(r[1]) << 16) | (std::uint32_t(r[2]) << 8) | r[3];
  std::memcpy(out + m_keyLength, &recno, sizeof recno);
}

void KeySorter::add(const char* key, std::uint32_t recno) {
  if (m_count == m_capacity) spill();
  if (packed()) {
    char e[16] = {};
    encode(key, recno, e);
    if (m_packed.capacity() < m_capacity) m_packed.reserve(m_capacity);
    if (m_packed.size() <= m_count) m_packed.resize(m_count + 1);
    m_packed[m_count] = Packed{prefixOf(e, 8), prefixOf(e + 8, 8)};
  } else {
    if (!m_buffer) m_buffer.reset(new char[m_capacity * m_entrySize]);
    encode(key, recno, m_buffer.get() + m_count * m_entrySize);
  }
  ++m_count;
}

// Least significant byte first over the key bytes only: each pass is stable and the entries
// come in record number order, so equal keys stay in that order. Bytes that are the same in
// every entry are passed over.
void KeySorter::sortPacked() {
  const std::size_t n = m_count;
  if (n < 2) return;
  const int keyBytes = m_keyLength;
  const auto byteAt = [](const Packed& p, int b) -> unsigned {
    return b < 8 ? unsigned(p.first >> (56 - 8 * b)) & 0xFFu : unsigned(p.second >> (56 - 8 * (b - 8))) & 0xFFu;
  };
  std::array<std::array<std::uint32_t, 256>, 12> counts{};
  for (std::size_t i = 0; i < n; ++i)
    for (int b = 0; b < keyBytes; ++b) ++counts[static_cast<std::size_t>(b)][byteAt(m_packed[i], b)];
  m_spare.resize(n);
  Packed* from = m_packed.data();
  Packed* to = m_spare.data();
  for (int b = keyBytes - 1; b >= 0; --b) {
    auto& c = counts[static_cast<std::size_t>(b)];
    if (c[byteAt(from[0], b)] == n) continue;
    std::array<std::uint32_t, 256> place;
    std::uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      place[static_cast<std::size_t>(v)] = sum;
      sum += c[static_cast<std::size_t>(v)];
    }
    for (std::size_t i = 0; i < n; ++i) to[place[byteAt(from[i], b)]++] = from[i];
    std::swap(from, to);
  }
  if (from != m_packed.data()) std::memcpy(m_packed.data(), from, n * sizeof(Packed));
}

void KeySorter::sortBuffer() {
  if (packed()) {
    sortPacked();
    return;
  }
  m_order.resize(m_count);
  const char* base = m_buffer.get();
  const std::size_t size = m_entrySize;
  for (std::size_t i = 0; i < m_count; ++i) {
    const char* e = base + i * size;
    m_order[i] = Slot{prefixOf(e, size), prefixOf(e + 8, size - 8), static_cast<std::uint32_t>(i)};
  }
  // Entries come in record number order, so among equal keys the earlier slot comes first:
  // a key of up to 16 bytes is settled by the two words and the slot's place.
  const bool shortKey = m_keyLength <= 16;
  std::sort(m_order.begin(), m_order.end(), [base, size, shortKey](const Slot& a, const Slot& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    if (shortKey) return a.index < b.index;
    return tailLess(base + a.index * size, base + b.index * size, 16, size);
  });
}

void KeySorter::spill() {
  sortBuffer();
  if (m_fd < 0) {
    m_fd = openTemporary(m_tempDirectory);
    if (m_fd < 0) fail(errno);
  }
  Run run;
  run.offset = m_written;
  run.remaining = m_count;
  const std::size_t size = m_entrySize;
  const auto write = [this](const char* data, std::size_t bytes) {
    if (!pwriteFull(m_fd, data, bytes, static_cast<off_t>(m_written))) fail(errno);
    m_written += bytes;
  };
  if (packed()) {
    // The entries in sort form, one after the other, in the memory of the sort: entry i goes
    // to bytes [i * size, (i + 1) * size), which only overlaps items up to i.
    char* out = reinterpret_cast<char*>(m_packed.data());
    for (std::size_t i = 0; i < m_count; ++i) {
      char e[16];
      unpack(m_packed[i], e);
      std::memcpy(out + i * size, e, size);
    }
    write(out, m_count * size);
  } else if (size <= sizeof(Slot)) {
    // The same over the slots, each read before its place is written.
    char* out = reinterpret_cast<char*>(m_order.data());
    for (std::size_t i = 0; i < m_count; ++i) {
      const std::uint32_t index = m_order[i].index;
      std::memcpy(out + i * size, m_buffer.get() + index * size, size);
    }
    write(out, m_count * size);
  } else {
    std::vector<char> chunk;
    chunk.reserve(kReadChunk);
    for (const Slot& slot : m_order) {
      if (chunk.size() + size > kReadChunk) {
        write(chunk.data(), chunk.size());
        chunk.clear();
      }
      const char* e = m_buffer.get() + slot.index * size;
      chunk.insert(chunk.end(), e, e + size);
    }
    write(chunk.data(), chunk.size());
  }
  m_runs.push_back(std::move(run));
  m_count = 0;
}

void KeySorter::finish() {
  m_finished = true;
  if (m_fd < 0) {
    sortBuffer();
    m_next = 0;
    return;
  }
  if (m_count > 0) spill();
  // The memory of the sort gives way to one read buffer per run.
  m_buffer.reset();
  std::vector<Slot>().swap(m_order);
  std::vector<Packed>().swap(m_packed);
  std::vector<Packed>().swap(m_spare);
  const std::size_t k = m_runs.size();
  // Three quarters of the memory read the runs; the pages of the new tree are collected in
  // the rest.
  m_perRun = std::max<std::size_t>(1, std::min(kReadChunk, m_memory / 4 * 3 / k) / m_entrySize);
  m_heads.resize(k);
  for (std::size_t i = 0; i < k; ++i) {
    refill(m_runs[i]);
    setHead(i);
  }
  // The first tournament, from the leaves up: each inner node keeps the loser of its two
  // children's winners.
  std::vector<std::uint32_t> winners(2 * k);
  for (std::size_t i = 0; i < k; ++i) winners[k + i] = static_cast<std::uint32_t>(i);
  m_losers.assign(k, 0);
  for (std::size_t n = k - 1; n >= 1; --n) {
    const std::uint32_t a = winners[2 * n];
    const std::uint32_t b = winners[2 * n + 1];
    const bool aWins = before(a, b);
    winners[n] = aWins ? a : b;
    m_losers[n] = aWins ? b : a;
  }
  m_losers[0] = winners[1];
}

void KeySorter::setHead(std::size_t r) {
  const Run& run = m_runs[r];
  Head& h = m_heads[r];
  if (run.pos == run.avail) {
    h = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, nullptr};
    return;
  }
  const char* e = run.current(m_entrySize);
  const std::size_t size = m_entrySize;
  h = {prefixOf(e, size), size > 8 ? prefixOf(e + 8, size - 8) : 0, size > 16 ? prefixOf(e + 16, size - 16) : 0, e};
}

inline bool KeySorter::before(std::uint32_t a, std::uint32_t b) const {
  const Head& x = m_heads[a];
  const Head& y = m_heads[b];
  if (x.first != y.first) return x.first < y.first;
  if (x.second != y.second) return x.second < y.second;
  if (x.third != y.third) return x.third < y.third;
  if (!x.entry || !y.entry) return x.entry != nullptr;  // a used-up run comes last
  return tailLess(x.entry, y.entry, 24, m_entrySize);
}

inline void KeySorter::replay(std::uint32_t w) {
  for (std::size_t n = (m_losers.size() + w) / 2; n > 0; n /= 2)
    if (before(m_losers[n], w)) std::swap(m_losers[n], w);
  m_losers[0] = w;
}

void KeySorter::refill(Run& run) {
  const std::size_t n = std::min(m_perRun, run.remaining);
  run.buffer.resize(n * m_entrySize);
  if (!preadExact(m_fd, run.buffer.data(), run.buffer.size(), static_cast<off_t>(run.offset)))
    fail(errno ? errno : EIO);
  run.offset += run.buffer.size();
  run.remaining -= n;
  run.pos = 0;
  run.avail = n;
}

const char* KeySorter::next() {
  if (m_fd < 0) {
    if (m_next >= m_count) return nullptr;
    if (packed()) {
      char e[16];
      unpack(m_packed[m_next++], e);
      decode(e);
    } else {
      decode(m_buffer.get() + m_order[m_next++].index * m_entrySize);
    }
    return m_out.data();
  }
  const std::uint32_t w = m_losers[0];
  const Head& h = m_heads[w];
  if (!h.entry) return nullptr;
  decode(h.entry);
  Run& run = m_runs[w];
  if (++run.pos == run.avail && run.remaining > 0) refill(run);
  setHead(w);
  replay(w);
  return m_out.data();
}

}  // namespace vz::db::cdxstore
