#pragma once

#include <QHash>
#include <QList>
#include <cstdint>
#include <vector>

#include "platform/db/expression.h"

namespace vz::db {
class DbServer;
}

namespace vz::grid {

// Rows of a grid over a table server: the records its navigation visits (its order, under its
// filter and deleted-records setting), numbered from 0, found without moving the server.
//
// Rows are found on demand: discover() walks on from the last row found, so a grid over a
// million records opens at once and counts to the end only when asked. Memory stays small: a
// checkpoint (the record of every 1024th row) and a few blocks of 1024 record numbers.
class RowIndex {
 public:
  static constexpr int kBlock = 1024;

  explicit RowIndex(db::DbServer* server = nullptr);
  void setServer(db::DbServer* server) {
    m_server = server;
    reset();
  }
  // Forgets every row (filter, order or records changed).
  void reset();

  int knownRows() const { return m_known; }
  bool complete() const { return m_complete; }
  // Finds up to `count` more rows; returns how many it found.
  int discover(int count);
  // Finds every row.
  void discoverAll();

  // The record of a known row; 0 for a row out of range.
  std::uint32_t recnoAt(int row);
  // The row of a record, finding rows up to it; -1 when the record is not among the rows.
  int rowOf(std::uint32_t recno);
  // Whether the server's navigation shows the record.
  bool visible(std::uint32_t recno);
  // The row of a record among the rows held in memory, -1 when it is not there.
  int cachedRow(std::uint32_t recno) const;
  // Whether a known row still stands where the order and filter put its record (after the
  // record changed).
  bool inPlace(int row);
  // After a record was appended: true when it became the last row (rows complete and the record
  // follows the last one in the order); false when the rows must be found anew.
  bool appendAt(std::uint32_t recno);

 private:
  std::uint32_t nextVisible(std::uint32_t recno);  // 0: from the first
  std::uint32_t previousVisible(std::uint32_t recno);
  void addRow(std::uint32_t recno);
  const std::vector<std::uint32_t>& block(int b);

  db::DbServer* m_server;
  db::Expression m_deleted;
  std::vector<std::uint32_t> m_checkpoints;  // record of row k * kBlock
  QHash<std::uint32_t, int> m_checkpointRow;
  int m_known = 0;
  std::uint32_t m_last = 0;  // record of the last known row
  bool m_complete = false;
  // A few blocks of record numbers, the most recently used last.
  QList<std::pair<int, std::vector<std::uint32_t>>> m_blocks;
};

}  // namespace vz::grid
