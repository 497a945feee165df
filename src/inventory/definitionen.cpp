/*
 * Changes the definitions tables of subjects, rooms and kinds, and carries each rename into the
 * items of INVENTAR.DBF. The public functions check their input and hand every rename to rename().
 * rename() locks the definitions table first and the items table second, writes the definition's
 * fields, then rewrites each item that still holds the old value through rewriteItems() and
 * recordsWith(). Locks are released in reverse order, and the definitions server is put back on
 * its record.
 */
#include "inventory/definitionen.h"

#include <QList>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/qxuserini.h"
#include "data/records.h"
#include "inventory/numbering.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/db/lockretry.h"

namespace vz::inventory {

namespace {

QString fieldText(const db::DbServer& s, const QString& field) { return s.fieldGet(field).toString(); }

// The records of the file (deleted ones left out) whose field equals `value` over the whole field.
QList<std::uint32_t> recordsWith(db::DbServer& server, const QString& field, const QString& value) {
  // The comparison is exact, trailing blanks included, so callers pass the value padded as it is
  // stored; subjectInUse() pads the code to 5 for this reason.
  QList<std::uint32_t> found;
  server.scan([&](const db::RecordView& r) {
    if (r.deleted()) return true;
    const int i = r.fieldIndex(field);
    if (i >= 0 && r.fieldValue(i).toString() == value) found << r.recNo();
    return true;
  });
  return found;
}

// Under a file lock the caller already holds: every item whose field equals `alt` gets `neu`.
// Returns the number written, -1 on a failed write.
int rewriteItems(db::DbServer& items, const QString& field, const QString& alt, const QString& neu) {
  const QList<std::uint32_t> records = recordsWith(items, field, alt);
  // Stops at the first goTo, fieldPut or commit that fails; items committed before that keep the
  // new value.
  for (std::uint32_t recno : records)
    if (!items.goTo(recno) || !items.fieldPut(field, neu) || !items.commit()) return -1;
  return static_cast<int>(records.size());
}

// Renames the current record of `definitions` and the items that carry its old value in
// `itemField`, under the file locks of both tables.
DefResult rename(db::DbServer& definitions, const QList<std::pair<QString, QString>>& writes, const QString& keyField,
                 const QString& itemField) {
  const QString alt = fieldText(definitions, keyField);
  const QString neu = writes.front().second;
  // When the items cannot be opened or locked, the definitions lock taken here is released again
  // and nothing is written.
  if (!lockFile(definitions)) return {DefStatus::Locked, 0};
  // The duplicate test under the lock: nobody adds the name between the test and the write.
  if (neu.trimmed() != alt.trimmed() && nameTaken(definitions, keyField, neu)) {
    definitions.unlock();
    return {DefStatus::Duplicate, 0};
  }
  auto items = openDataTable(QStringLiteral("INVENTAR.DBF"));
  if (!items || !lockFile(*items)) {
    definitions.unlock();
    return {DefStatus::Locked, 0};
  }
  DefResult result;
  // Kept so the server stands on the renamed definition again once both locks are released.
  const std::uint32_t recno = definitions.recNo();
  bool ok = true;
  for (const auto& [field, value] : writes) ok = ok && definitions.fieldPut(field, value);
  ok = ok && definitions.commit();
  // Items are rewritten only when the new value differs from the old one as stored. A failed item
  // write makes the result Failed, with result.items left at -1.
  if (ok && neu != alt) {
    result.items = rewriteItems(*items, itemField, alt, neu);
    ok = result.items >= 0;
  }
  items->unlock();
  definitions.unlock();
  definitions.goTo(recno);
  if (!ok) result.status = DefStatus::Failed;
  return result;
}

}  // namespace

std::unique_ptr<db::DbServer> openDataTable(const QString& file, const QString& index) {
  const QString dir = globalText("CDATPFAD");
  auto server = std::make_unique<db::DbServer>(resolvePath(dir + file), db::OpenOptions(db::ShareMode::Shared));
  if (!server->used()) return nullptr;
  server->setDeletedHidden(true);
  if (!index.isEmpty()) server->setIndex(resolvePath(dir + index));
  return server;
}

bool lockFile(db::DbServer& server) {
  return db::retryLock([&server] { return server.fLock(); });
}

bool nameTaken(db::DbServer& definitions, const QString& field, const QString& name) {
  const QString key = name.trimmed();
  // At end of file there is no current record, and record number 0 excludes none, so every record
  // is compared.
  const std::uint32_t self = definitions.eof() ? 0 : definitions.recNo();
  bool taken = false;
  definitions.scan([&](const db::RecordView& r) {
    if (r.deleted() || r.recNo() == self) return true;
    const int i = r.fieldIndex(field);
    taken = i >= 0 && r.fieldValue(i).toString().trimmed() == key;
    // Returning false ends the scan at the first hit, so taken stays true.
    return !taken;
  });
  return taken;
}

DefResult renameSubject(db::DbServer& subjects, const QString& fachNeu, const QString& bezNeu) {
  // No current subject, a blank code or a blank name is refused before any lock is tried.
  if (subjects.eof() || fachNeu.trimmed().isEmpty() || bezNeu.trimmed().isEmpty()) return {DefStatus::Blank, 0};
  // The trimmed code is padded to the 5 characters of the stored field and the name to 25, so
  // recordsWith() can match the items' stored code exactly.
  const QString fach = padded(fachNeu.trimmed(), 5);
  return rename(subjects,
                {{FachRecord::FACH.toString(), fach}, {FachRecord::BEZEICHN.toString(), padded(bezNeu.trimmed(), 25)}},
                FachRecord::FACH.toString(), InventarRecord::FACH.toString());
}

DefResult renameName(db::DbServer& definitions, const QString& field, const QString& itemField, const QString& neu) {
  if (definitions.eof() || neu.trimmed().isEmpty()) return {DefStatus::Blank, 0};
  return rename(definitions, {{field, padded(neu.trimmed(), 20)}}, field, itemField);
}

bool subjectInUse(const QString& fach) {
  auto items = openDataTable(QStringLiteral("INVENTAR.DBF"));
  if (!items) return true;
  return !recordsWith(*items, InventarRecord::FACH.toString(), padded(fach, 5)).isEmpty();
}

bool appendDefinition(db::DbServer& definitions, const QList<std::pair<QString, QString>>& fields, int nrLaenge) {
  QList<std::pair<int, Value>> values;
  for (const auto& [field, value] : fields) values.append({definitions.fieldPos(field), value});
  // A negative nrLaenge, the default -1, leaves NR_LAENGE out of the appended record.
  if (nrLaenge >= 0) values.append({definitions.fieldPos(FachRecord::NR_LAENGE), nrLaenge});
  return definitions.appendRecord(values);
}

DefResult setNumberLength(db::DbServer& subjects, int n) {
  if (n < 1 || n > kMaxNummerLaenge) return {DefStatus::Blank, 0};
  if (!lockFile(subjects)) return {DefStatus::Locked, 0};
  bool ok = true;
  // The loop stops at the first failed write. commit() still runs after a failure, because it
  // stands before ok in the condition below.
  for (subjects.goTop(); ok && !subjects.eof(); subjects.skip(1)) ok = subjects.fieldPut(FachRecord::NR_LAENGE, n);
  ok = subjects.commit() && ok;
  subjects.goTop();
  subjects.unlock();
  subjects.goTop();
  if (!ok) return {DefStatus::Failed, 0};
  // The settings file is written only after the table was; a table failure returns Failed without
  // touching it.
  IniFile ini(qxuser::dataFile());
  ini.writeString(qxuser::kInventar, qxuser::kNummerLaenge, QString::number(n));
  return {ini.failed() ? DefStatus::Failed : DefStatus::Done, 0};
}

}  // namespace vz::inventory
