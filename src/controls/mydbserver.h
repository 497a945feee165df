#pragma once

#include <QString>

#include "platform/db/dbserver.h"

namespace vz {

// The table server with a bulk copy (db::copyRecords): appends one record for every record of
// another server that passes a filter, copying the fields whose names both tables have (types as
// the table layer converts them). The copy follows the source's order; fields the target lacks are dropped,
// fields the source lacks stay blank.
//
// Every append and field write is checked: the first failure stops the copy (no value is ever
// written into another record, and a record whose field write failed is deleted again), and the
// result is false; failure() or the source's status() tells why. A copy is not started while
// another one runs (false).
class MyDbServer : public db::DbServer {
  Q_OBJECT
 public:
  MyDbServer(const QString& file, bool shared = true, bool readOnly = false);

  // With the progress dialog (caption "Lese Daten ein..." unless given; it cannot be cancelled).
  [[nodiscard]] bool myAppendDb(db::DbServer& source, const db::Predicate& filter = {}, const QString& caption = {});
  // The same copy without a dialog.
  [[nodiscard]] bool myAppendDb2(db::DbServer& source, const db::Predicate& filter = {});

  // Records copied by the last copy.
  int appended() const { return m_appended; }
  // Why this server's append or field write failed in the last copy.
  const std::optional<ErrorInfo>& failure() const { return m_failure; }

 private:
  bool copy(db::DbServer& source, const db::Predicate& filter, const QString* caption);
  int m_appended = 0;
  std::optional<ErrorInfo> m_failure;
};

}  // namespace vz
