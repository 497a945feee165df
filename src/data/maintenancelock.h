#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "data/tables.h"
#include "platform/base/error.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"

namespace vz {

// One table under the maintenance lock.
struct HeldTable {
  enum class State {
    Held,         // open exclusively in `server`
    Missing,      // no file of that name, in any spelling
    MemoMissing,  // the table needs a memo file that is not there
    Damaged,      // the file is no table that can be read
  };
  CheckedTable table;
  // The file found (in its own spelling), or the path under which a missing table is created.
  QString path;
  std::unique_ptr<db::DbServer> server;
  State state = State::Missing;
  QString problem;        // why it could not be opened
  bool restored = false;  // put back from the copy an interrupted structure change had kept
};

// Holds exclusive opens on the tables of a maintenance run (check or reorganisation) for the
// whole run, so that no workstation and no window opens one of them in between. On Linux a
// file can be renamed or deleted under another workstation's open, so the maintenance relies
// on these opens, not on a rename failing.
//
// Before a table is opened, what an interrupted run left beside it is settled: a table that is
// missing while the kept copy of a structure change ("~Etat1.alt.dbf") is there gets that copy
// back; half-built files are deleted once the table is held.
class MaintenanceLock {
 public:
  explicit MaintenanceLock(QString dataDir);
  ~MaintenanceLock();
  MaintenanceLock(const MaintenanceLock&) = delete;
  MaintenanceLock& operator=(const MaintenanceLock&) = delete;

  // Opens every existing table of the list exclusively. False, with every open given back,
  // when another workstation or window has one of them open: inUseTable() names it.
  bool acquire(const QList<CheckedTable>& tables);
  const QString& inUseTable() const { return m_inUse; }
  const QString& dataDir() const { return m_dataDir; }

  std::vector<HeldTable>& tables() { return m_tables; }
  HeldTable* find(const QString& name);
  // Opens a table that has been created during the run and adds it to the lock.
  bool hold(HeldTable& table);
  void release();

 private:
  bool open(HeldTable& table);
  void restoreKeptCopy(HeldTable& table);
  void removeLeftovers(const HeldTable& table);

  QString m_dataDir;
  std::vector<HeldTable> m_tables;
  QString m_inUse;
};

// Names of the files a structure change works with beside a table: the new table while it is
// built, and the copy of the old one kept until the new one is in place.
QString newTablePath(const QString& tablePath);
QString keptTablePath(const QString& tablePath);

// Keeps the table layer's errors away from the program-wide handler (and its error dialog)
// while a maintenance run reports them itself, table by table.
class QuietTableErrors {
 public:
  QuietTableErrors();
  ~QuietTableErrors();
  QuietTableErrors(const QuietTableErrors&) = delete;
  QuietTableErrors& operator=(const QuietTableErrors&) = delete;

 private:
  db::ErrorHandler m_previous;
};

}  // namespace vz
