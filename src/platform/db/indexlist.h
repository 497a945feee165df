#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace vz::db {

class DbServer;

// The index files a table server keeps (its index list), checked and opened the same way for
// every server class: the table classes, the generic servers and the shell's servers.
struct IndexFile {
  QString path;    // the file, already resolved
  int orders = 1;  // orders built into it (the keys a rebuild needs per record)
};

struct IndexListCheck {
  bool complete = true;           // every file exists
  std::uint64_t missingKeys = 0;  // keys the missing files need: records × their orders
};

// Which of the files exist, and what building the missing ones takes for the server's table.
IndexListCheck checkIndexFiles(const DbServer& server, const QList<IndexFile>& files);
// Opens the files that exist, in list order; true when every one of them was opened.
bool openIndexFiles(DbServer& server, const QList<IndexFile>& files);

}  // namespace vz::db
