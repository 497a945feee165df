#include "data/maintenancelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/sidefiles.h"
#include "platform/base/paths.h"
#include "platform/db/tablepath.h"

namespace vz {
namespace {

enum class Restore { None, Restored, InUse };

bool isSharingViolation(const std::optional<ErrorInfo>& e) {
  return e && e->genCode == gencode::kOpen && e->osCode == oscode::kSharingViolation;
}

// Files of the directory whose name starts with `prefix` (any case), or equals it when exact.
QStringList filesLike(const QString& dir, const QString& prefix, bool exact) {
  QStringList found;
  const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries) {
    const bool match = exact ? e.compare(prefix, Qt::CaseInsensitive) == 0 : e.startsWith(prefix, Qt::CaseInsensitive);
    if (match) found.append(QDir(dir).filePath(e));
  }
  return found;
}

}  // namespace

QString newTablePath(const QString& tablePath) {
  return fileDirectory(tablePath) + QLatin1Char('~') + fileBaseName(tablePath) + QStringLiteral(".neu") +
         fileExtension(tablePath);
}

QString keptTablePath(const QString& tablePath) {
  return fileDirectory(tablePath) + QLatin1Char('~') + fileBaseName(tablePath) + QStringLiteral(".alt") +
         fileExtension(tablePath);
}

QuietTableErrors::QuietTableErrors() : m_previous(db::setErrorHandler([](ErrorInfo&) { return false; })) {}
QuietTableErrors::~QuietTableErrors() { db::setErrorHandler(m_previous); }

MaintenanceLock::MaintenanceLock(QString dataDir) : m_dataDir(checkPath(dataDir)) {}

MaintenanceLock::~MaintenanceLock() { release(); }

void MaintenanceLock::release() {
  for (HeldTable& t : m_tables)
    if (t.server) {
      t.server->close();
      t.server.reset();
    }
  m_tables.clear();
}

HeldTable* MaintenanceLock::find(const QString& name) {
  for (HeldTable& t : m_tables)
    if (t.table.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// True unless another user has the table open; the state tells what became of it.
bool MaintenanceLock::open(HeldTable& t) {
  t.server = std::make_unique<db::DbServer>();
  if (t.server->open(t.path, db::OpenOptions(db::ShareMode::Exclusive))) {
    t.state = HeldTable::State::Held;
    t.problem.clear();
    return true;
  }
  const std::optional<ErrorInfo> e = t.server->status();
  t.server.reset();
  if (isSharingViolation(e)) return false;
  if (e && e->subCode == subcode::kMissingMemo) {
    t.state = HeldTable::State::MemoMissing;
    t.problem = e->fileName;
  } else if (e && e->genCode == gencode::kOpen && e->osCode == oscode::kFileNotFound) {
    t.state = HeldTable::State::Missing;
  } else {
    t.state = HeldTable::State::Damaged;
    t.problem = e ? e->description : QString();
  }
  return true;
}

bool MaintenanceLock::hold(HeldTable& t) {
  if (!open(t)) return false;
  if (t.state == HeldTable::State::Held) removeLeftovers(t);
  return t.state == HeldTable::State::Held;
}

bool MaintenanceLock::acquire(const QList<CheckedTable>& tables) {
  release();
  m_inUse.clear();
  for (const CheckedTable& ct : tables) {
    HeldTable t;
    t.table = ct;
    t.path = db::resolveTablePath(m_dataDir + ct.name);
    bool free = true;
    if (QFileInfo::exists(t.path)) {
      free = open(t);
    } else {
      restoreKeptCopy(t);
      free = m_inUse.isEmpty();
    }
    if (!free) {
      m_inUse = ct.name;
      release();
      return false;
    }
    if (t.state == HeldTable::State::Held) removeLeftovers(t);
    m_tables.push_back(std::move(t));
  }
  return true;
}

// A structure change that was cut off between moving the old table aside and putting the new
// one in its place leaves the table missing and its old file kept: that file goes back.
void MaintenanceLock::restoreKeptCopy(HeldTable& t) {
  const QString kept = db::resolveTablePath(keptTablePath(t.path));
  if (!QFileInfo::exists(kept)) return;
  auto server = std::make_unique<db::DbServer>();
  if (!server->open(kept, db::OpenOptions(db::ShareMode::Exclusive))) {
    // Held by a structure change running elsewhere right now.
    if (isSharingViolation(server->status())) m_inUse = t.table.name;
    return;
  }
  // The kept copy carries the table's own spelling between "~" and ".alt".
  const QString keptName = QFileInfo(kept).fileName();
  const QString ext = fileExtension(keptName);
  const QString original = m_dataDir + keptName.mid(1, keptName.size() - 1 - ext.size() - 4) + ext;
  if (QFileInfo::exists(db::resolveTablePath(original))) return;
  if (!server->renameFile(original)) return;
  t.path = original;
  t.server = std::move(server);
  t.state = HeldTable::State::Held;
  t.restored = true;
}

// Files a cut-off run left beside a table we now hold: nobody else can be writing them.
void MaintenanceLock::removeLeftovers(const HeldTable& t) {
  const QString fileName = QFileInfo(t.path).fileName();
  const QString newName = QFileInfo(newTablePath(t.path)).fileName();
  QStringList doomed;
  doomed += filesLike(m_dataDir, newName, true);
  doomed +=
      filesLike(m_dataDir, QFileInfo(db::companionFile(newTablePath(t.path), QStringLiteral(".fpt"))).fileName(), true);
  doomed +=
      filesLike(m_dataDir, QFileInfo(db::companionFile(newTablePath(t.path), QStringLiteral(".cdx"))).fileName(), true);
  doomed += filesLike(m_dataDir, QFileInfo(keptTablePath(t.path)).fileName(), true);
  for (const QString& name : {fileName, newName}) {
    doomed += filesLike(m_dataDir, QLatin1Char('.') + name + QStringLiteral(".new-"), false);
    doomed += filesLike(m_dataDir, QLatin1Char('.') + name + QStringLiteral(".pack-"), false);
  }
  // Only ever one of the program's side files, whatever a table's name looks like.
  for (const QString& f : doomed)
    if (isSideFile(QFileInfo(f).fileName())) QFile::remove(f);
}

}  // namespace vz
