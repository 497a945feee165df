#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/base/error.h"
#include "platform/base/value.h"
#include "platform/db/fielddef.h"

namespace vz::db {

class DbServer;

// The field pairs (source position, target position, from 1) of a copy by name: every field of
// `source` whose name (any case) `target` has too. Fields the target lacks are dropped; fields
// the source lacks stay blank.
QList<std::pair<int, int>> fieldsByName(const DbStructure& source, const DbStructure& target);

struct CopySpec {
  // Which records: those the source's view shows (filter, order, deleted setting) from its top,
  // or every record not marked deleted in file order.
  enum class Records { View, Undeleted } records = Records::View;
  // Empty: fieldsByName of the two tables.
  QList<std::pair<int, int>> fields;
  // The value the target field gets; nullopt stops the copy (a value the target cannot hold).
  // Unset: the value as it is (the table layer converts types on writing).
  std::function<std::optional<Value>(int sourceField, int targetField, const Value&)> convert;
  // After each record looked at (copied or not) with the count so far; false stops the copy.
  std::function<bool(std::uint32_t visited)> progress;
};

struct CopyOutcome {
  std::uint32_t copied = 0;
  QString why;                     // German, empty on success
  std::optional<ErrorInfo> error;  // the target's failure, when one stopped the copy
};

// Appends to `target` one record for every record of `source` the spec takes, its fields written
// in one checked write. The first failure stops the copy: a record whose write failed is deleted
// again (no value lands in another record), and false comes back with the reason.
[[nodiscard]] bool copyRecords(DbServer& source, DbServer& target, const CopySpec& spec = {},
                               CopyOutcome* outcome = nullptr);

}  // namespace vz::db
