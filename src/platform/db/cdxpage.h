#pragma once

// Byte layout of the compact compound index file: headers, interior and leaf pages. Used only
// by the CDX engine itself.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace vz::db::cdxpage {

inline constexpr int kPageSize = 512;
inline constexpr int kHeaderSize = 1024;  // a header and its expression pool
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;
inline constexpr int kNodeHeaderSize = 12;  // attributes, count, left and right sibling
inline constexpr int kLeafHeaderSize = 24;  // plus free space, masks and bit widths
inline constexpr int kLeafArea = kPageSize - kLeafHeaderSize;
inline constexpr int kInteriorArea = kPageSize - kNodeHeaderSize;
inline constexpr int kDirectoryKeyLength = 10;  // tag names
inline constexpr int kExpressionPool = 512;

inline constexpr std::uint8_t kOptUnique = 0x01;
inline constexpr std::uint8_t kOptFor = 0x08;
inline constexpr std::uint8_t kOptCompact = 0x20;
inline constexpr std::uint8_t kOptCompound = 0x40;
inline constexpr std::uint8_t kOptDirectory = 0x80;
inline constexpr std::uint8_t kSignature = 1;

inline constexpr std::uint16_t kAttrRoot = 1;
inline constexpr std::uint16_t kAttrLeaf = 2;

// Thrown by the decoders; the file layer turns it into the corruption error with its file name.
struct Damage {
  QString what;
  std::uint32_t offset = 0;
};

std::uint16_t getLe16(const char* p);
std::uint32_t getLe32(const char* p);
std::uint32_t getBe32(const char* p);
void putLe16(char* p, std::uint16_t v);
void putLe32(char* p, std::uint32_t v);
void putBe32(char* p, std::uint32_t v);

// A sibling or free-list pointer; the null forms 0 and -1 both mean "none".
inline std::uint32_t pagePointer(std::uint32_t raw) { return raw == 0 ? kNoPage : raw; }

// The file header and each tag header.
struct Header {
  std::uint32_t root = 0;
  std::uint32_t freeList = kNoPage;  // kept in the file header only
  std::uint32_t version = 0;         // change counter, kept in the file header only
  int keyLength = 0;
  std::uint8_t options = kOptCompact | kOptCompound;
  bool descending = false;
  QByteArray keyExpression;  // ANSI, without the terminating zero
  QByteArray forExpression;
};

// Reads a header of kHeaderSize bytes; throws Damage when it is not one of ours to read.
Header parseHeader(const char* data, std::uint32_t offset, bool directory);
// The kHeaderSize bytes of a header.
QByteArray buildHeader(const Header& header, bool directory);

struct Node {
  std::uint32_t offset = 0;
  std::uint16_t attributes = 0;
  std::uint32_t left = kNoPage;
  std::uint32_t right = kNoPage;
  int keyLength = 0;
  int count = 0;
  QByteArray keys;  // count * keyLength bytes, full keys
  std::vector<std::uint32_t> recnos;
  std::vector<std::uint32_t> children;  // interior nodes only
  // A leaf's page as last written or read (kPageSize bytes; empty when it is not the page
  // encodeLeaf writes), and the entries the inserts and removes since then touched:
  // [editFrom, editTo) of the leaf now took the place of the entries between them in the page;
  // patchLeaf writes the page anew from it by moving bytes.
  QByteArray page;
  bool edited = false;
  int editFrom = 0;
  int editTo = 0;

  bool isLeaf() const { return attributes & kAttrLeaf; }
  bool isRoot() const { return attributes & kAttrRoot; }
  const char* key(int i) const { return keys.constData() + static_cast<qsizetype>(i) * keyLength; }
  void insert(int at, const char* key, std::uint32_t recno, std::uint32_t child = 0);
  void remove(int at);
  // Keeps items [from, to).
  Node slice(int from, int to) const;

 private:
  void noteEdit(int from, int to);
};

// Decodes a page; `fill` is the byte that stands for the compressed tail of leaf keys.
Node decodeNode(const char* page, std::uint32_t offset, int keyLength, char fill);

inline int interiorCapacity(int keyLength) { return kInteriorArea / (keyLength + 8); }

// Bytes a leaf with these items needs in its entry and key area (at most kLeafArea to fit).
int leafSize(const Node& leaf, char fill);
// Encodes a leaf that fits (see leafSize) into a page of kPageSize bytes.
void encodeLeaf(const Node& leaf, char fill, char* page);
// The same for any leaf: false (the page unusable) when it does not fit.
bool encodeLeafIfFits(const Node& leaf, char fill, char* page);
void encodeInterior(const Node& node, char* page);
// The page of a leaf after its edits (see Node::page), built from the page before them: the
// same bytes encodeLeafIfFits writes, at the cost of moving the keys behind the edits. False when
// that does not apply (no page, another entry width) or does not fit; the caller then encodes
// the leaf in full.
bool patchLeaf(const Node& leaf, char fill, char* page);
// Keeps the page a leaf was written to, for the next patch.
void keepPage(Node& leaf, const char* page);

// Where to split items [0, count) of an overfull leaf so that both halves fit: the first index
// of the right half.
int leafSplitPoint(const Node& leaf, char fill);

// Width of one leaf entry (record number and the two counts) for these keys and records.
int leafEntryBytes(int keyLength, std::uint32_t maxRecno);
// Key bytes a leaf stores for `key` after `prev` (nullptr for the first entry of a leaf).
int storedKeyBytes(const char* prev, const char* key, int keyLength, char fill);

}  // namespace vz::db::cdxpage
