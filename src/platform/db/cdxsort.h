#pragma once

// Sorting the entries of a new tag in bounded memory; used only by the CDX engine.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/cdxkey.h"

namespace vz::db::cdxstore {

// Collects (key, record number) entries and gives them back in the tag's order: keys by the
// collation of their type, equal keys by record number. Memory stays within a fixed budget
// whatever the number of entries: a full buffer is sorted and written to a temporary file as a
// run, and the runs are merged at the end. Failures of the temporary file throw VzError.
class KeySorter {
 public:
  KeySorter(int keyLength, CdxKeyType type, QString tempDirectory, std::size_t memory = kDefaultMemory);
  ~KeySorter();
  KeySorter(const KeySorter&) = delete;
  KeySorter& operator=(const KeySorter&) = delete;

  static constexpr std::size_t kDefaultMemory = std::size_t(384) << 10;

  // A key of exactly keyLength bytes; record numbers must come in increasing order.
  void add(const char* key, std::uint32_t recno);
  // Ends the input; entries are read with next() from then on.
  void finish();
  // The next entry in order (keyLength key bytes followed by the record number in native byte
  // order); nullptr after the last.
  const char* next();

 private:
  struct Run;
  // A short entry (at most 16 bytes in sort form) as two big-endian numbers: it is sorted as it
  // stands, without the entry bytes beside it.
  struct Packed {
    std::uint64_t first;   // bytes 0..7 of the sort form (zero-padded)
    std::uint64_t second;  // bytes 8..15
  };
  // A longer entry: its first 16 bytes for quick comparisons and its place in the buffer.
  struct Slot {
    std::uint64_t first;
    std::uint64_t second;
    std::uint32_t index;
  };
  // The current entry of a run in the merge: its first 24 bytes as three numbers (enough for
  // keys of up to 20 bytes with their record number), and where it lies (nullptr once the run
  // is used up; the numbers are then the largest).
  struct Head {
    std::uint64_t first;
    std::uint64_t second;
    std::uint64_t third;
    const char* entry;
  };
  bool packed() const { return m_entrySize <= 16; }
  // The 16 bytes of a short entry's sort form.
  static void unpack(const Packed& p, char* e);
  void encode(const char* key, std::uint32_t recno, char* out) const;
  void decode(const char* in);
  void sortBuffer();
  void sortPacked();
  void spill();
  void refill(Run& run);
  void setHead(std::size_t run);
  // Whether run a's current entry comes before run b's.
  bool before(std::uint32_t a, std::uint32_t b) const;
  // Plays the run that gave the last entry up the tree of losers to find the next winner.
  void replay(std::uint32_t run);
  [[noreturn]] void fail(int err) const;

  int m_keyLength;
  CdxKeyType m_type;
  QString m_tempDirectory;
  std::size_t m_entrySize;  // sort form: weighted key bytes and big-endian record number
  std::size_t m_capacity;   // entries per run
  std::size_t m_memory;
  std::unique_ptr<char[]> m_buffer;  // entries in sort form (long entries), not zero-filled
  std::vector<Slot> m_order;
  std::vector<Packed> m_packed;
  std::vector<Packed> m_spare;  // the second array of the radix sort
  std::size_t m_count = 0;
  std::size_t m_next = 0;  // reading the single in-memory run
  int m_fd = -1;           // temporary file of the runs
  std::uint64_t m_written = 0;
  std::vector<Run> m_runs;
  std::size_t m_perRun = 0;  // entries a run reads at a time while merging
  std::vector<Head> m_heads;
  // Tournament tree of the merge: node n (1 ≤ n < runs) holds the run that lost there, node 0
  // the overall winner; run r plays from leaf runs + r.
  std::vector<std::uint32_t> m_losers;
  std::vector<char> m_out;  // the entry handed out by next(), in key form
  bool m_finished = false;
};

}  // namespace vz::db::cdxstore
