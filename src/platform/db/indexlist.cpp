/*
 * Checks a server's index list for missing files and opens the files that exist, through
 * pathExists and DbServer.
 */
#include "platform/db/indexlist.h"

#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"

namespace vz::db {

IndexListCheck checkIndexFiles(const DbServer& server, const QList<IndexFile>& files) {
  IndexListCheck check;
  // A server without a table counts no records, so missing files add no keys.
  const std::uint64_t records = server.used() ? server.lastRec() : 0;
  for (const IndexFile& f : files)
    if (!pathExists(f.path)) {
      check.complete = false;
      // 1000 records and a file with 3 orders need 3000 keys; orders of 0 or less count as 1.
      check.missingKeys += records * std::uint64_t(qMax(1, f.orders));
    }
  return check;
}

bool openIndexFiles(DbServer& server, const QList<IndexFile>& files) {
  if (!server.used()) return false;
  bool all = true;
  // `all` is placed last so that every file is tried even after an earlier one failed.
  for (const IndexFile& f : files) all = pathExists(f.path) && server.setIndex(resolvePath(f.path)) && all;
  return all;
}

}  // namespace vz::db
