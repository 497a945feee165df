/*
 * Maps grid rows to record numbers by walking the server's navigation order and skipping records
 * that visible() rejects, never moving the server itself. discover adds rows at the end from the
 * last one found and keeps the record of every kBlock-th row as a checkpoint. block() rebuilds a
 * block of record numbers by walking from its checkpoint and keeps a few blocks, with the least
 * recently used dropped first. reset must follow any change of order, filter or records, because
 * the numbers held go stale.
 */
#include "platform/grid/rowindex.h"

#include "platform/db/dbserver.h"

namespace vz::grid {

namespace {
// At most 8 blocks of 1024, i.e. 8192 record numbers, stay in memory.
constexpr int kCachedBlocks = 8;
}

RowIndex::RowIndex(db::DbServer* server)
    : m_server(server), m_deleted(db::Expression::parse(QStringLiteral("DELETED()"))) {}

void RowIndex::reset() {
  m_checkpoints.clear();
  m_checkpointRow.clear();
  m_known = 0;
  m_last = 0;
  m_complete = false;
  m_blocks.clear();
}

bool RowIndex::visible(std::uint32_t recno) {
  if (recno == 0 || !m_server || !m_server->used() || recno > m_server->recCount()) return false;
  // Deleted records are skipped only while the server hides them.
  if (m_server->deletedHidden() && m_server->evaluateAt(m_deleted, recno).toLogic()) return false;
  const db::Predicate& filter = m_server->filter();
  if (filter.isEmpty()) return true;
  const Value v = m_server->evaluateAt(filter.condition(), recno);
  // A filter result that is not a logic value hides the record.
  return v.isLogic() && v.toLogic();
}

std::uint32_t RowIndex::nextVisible(std::uint32_t recno) {
  if (!m_server || !m_server->used()) return 0;
  db::NavigationOrder& order = m_server->navigationOrder();
  std::uint32_t r = recno == 0 ? order.first() : order.next(recno);
  while (r != 0 && !visible(r)) r = order.next(r);
  return r;
}

std::uint32_t RowIndex::previousVisible(std::uint32_t recno) {
  if (!m_server || !m_server->used()) return 0;
  db::NavigationOrder& order = m_server->navigationOrder();
  std::uint32_t r = order.previous(recno);
  while (r != 0 && !visible(r)) r = order.previous(r);
  return r;
}

void RowIndex::addRow(std::uint32_t recno) {
  // Rows 0, 1024, 2048 … become checkpoints.
  if (m_known % kBlock == 0) {
    m_checkpoints.push_back(recno);
    m_checkpointRow.insert(recno, m_known);
  }
  // A cached block that is still growing takes the row too.
  const int b = m_known / kBlock;
  for (auto& [index, records] : m_blocks)
    if (index == b && int(records.size()) == m_known % kBlock) records.push_back(recno);
  ++m_known;
  m_last = recno;
}

int RowIndex::discover(int count) {
  int found = 0;
  // Once the order has ended, further calls return 0 without walking.
  while (!m_complete && found < count) {
    const std::uint32_t r = nextVisible(m_last);
    if (r == 0) {
      m_complete = true;
      break;
    }
    addRow(r);
    ++found;
  }
  return found;
}

void RowIndex::discoverAll() {
  while (!m_complete) discover(64 * kBlock);
}

const std::vector<std::uint32_t>& RowIndex::block(int b) {
  for (qsizetype i = 0; i < m_blocks.size(); ++i)
    if (m_blocks[i].first == b) {
      // A hit moves the block to the end, the most recently used place.
      if (i != m_blocks.size() - 1) m_blocks.move(i, m_blocks.size() - 1);
      return m_blocks.last().second;
    }
  std::vector<std::uint32_t> records;
  // A full block, except for the last one: with 2500 known rows, block 2 holds 452. The caller
  // must pass a block below m_known, so its checkpoint exists.
  const int rows = qMin(kBlock, m_known - b * kBlock);
  records.reserve(size_t(rows));
  std::uint32_t r = m_checkpoints[size_t(b)];
  for (int i = 0; i < rows && r != 0; ++i) {
    records.push_back(r);
    if (i + 1 < rows) r = nextVisible(r);
  }
  // The front block, the one used least recently, makes room.
  if (m_blocks.size() >= kCachedBlocks) m_blocks.removeFirst();
  m_blocks.append({b, std::move(records)});
  return m_blocks.last().second;
}

std::uint32_t RowIndex::recnoAt(int row) {
  if (row < 0 || row >= m_known) return 0;
  // Row 3000 is block 2, place 952.
  const std::vector<std::uint32_t>& records = block(row / kBlock);
  const size_t i = size_t(row % kBlock);
  return i < records.size() ? records[i] : 0;
}

int RowIndex::rowOf(std::uint32_t recno) {
  if (recno == 0) return -1;
  if (const int cached = cachedRow(recno); cached >= 0) return cached;
  if (!visible(recno)) return -1;
  // Without rows there is no checkpoint; finding row 0 gives the first one.
  if (m_known == 0) discover(1);
  // Back through the order to a checkpoint not far away, counting the rows on the way …
  int steps = 0;
  std::uint32_t r = recno;
  // Checkpoints lie kBlock rows apart, so stepping back up to 2 × kBlock + 1 rows reaches one for
  // any record among the known rows. Checkpoint row 1024 reached after 5 steps gives row 1029.
  while (r != 0 && !m_checkpointRow.contains(r) && steps <= 2 * kBlock) {
    r = previousVisible(r);
    ++steps;
  }
  if (r != 0 && m_checkpointRow.contains(r)) {
    const int row = m_checkpointRow.value(r) + steps;
    if (row >= m_known) discover(row - m_known + 1);
    // The row is confirmed through recnoAt before it is returned.
    return row < m_known && recnoAt(row) == recno ? row : -1;
  }
  // … else on from the last known row until the record comes (it lies beyond the rows found).
  while (!m_complete) {
    const std::uint32_t next = nextVisible(m_last);
    if (next == 0) {
      m_complete = true;
      break;
    }
    addRow(next);
    if (next == recno) return m_known - 1;
  }
  return -1;
}

int RowIndex::cachedRow(std::uint32_t recno) const {
  for (const auto& [b, records] : m_blocks)
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i] == recno) return b * kBlock + int(i);
  return -1;
}

bool RowIndex::inPlace(int row) {
  const std::uint32_t recno = recnoAt(row);
  if (recno == 0 || !visible(recno)) return false;
  if (nextVisible(row > 0 ? recnoAt(row - 1) : 0) != recno) return false;
  if (row + 1 < m_known) return nextVisible(recno) == recnoAt(row + 1);
  // Known rows are checked against their neighbours in the order. For the last known row with rows
  // still to find nothing follows yet; once complete, the record must end the order.
  return !m_complete || nextVisible(recno) == 0;
}

bool RowIndex::appendAt(std::uint32_t recno) {
  if (!m_complete || !visible(recno)) return false;
  // Only a record directly after the last row, and last in the order, is added; anything else asks
  // the caller to relayout.
  if (m_known > 0 ? nextVisible(m_last) != recno : nextVisible(0) != recno) return false;
  if (nextVisible(recno) != 0) return false;
  addRow(recno);
  return true;
}

}  // namespace vz::grid
