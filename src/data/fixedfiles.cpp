/*
 * Keeps the adjusted-tables list as an object in the global store under FIXEDFILES.
 * appendFixedFile creates it on demand and returns an index for setFixedFileReason.
 */
#include "data/fixedfiles.h"

#include <algorithm>
#include <memory>

#include "core/globalstore.h"

namespace vz {
namespace {

// The store keeps the list as an object; only this file puts one there.
struct FixedFileList {
  QList<FixedFile> entries;
};

const Symbol& key() {
  static const Symbol k(QStringLiteral("FIXEDFILES"));
  return k;
}

FixedFileList* current() {
  const Value v = getGlobal(key());
  // A value that is not an object counts as no list.
  return v.isObject() ? static_cast<FixedFileList*>(v.toObject().get()) : nullptr;
}

}  // namespace

void resetFixedFiles() { setGlobal(key(), Value(ObjectRef(std::make_shared<FixedFileList>()))); }

QList<FixedFile> fixedFiles() {
  const FixedFileList* list = current();
  return list ? list->entries : QList<FixedFile>();
}

int appendFixedFile(const QString& table, const QString& reason) {
  if (!current()) resetFixedFiles();
  FixedFileList* list = current();
  list->entries.append({table, reason});
  return int(list->entries.size()) - 1;
}

void setFixedFileReason(int position, const QString& reason) {
  FixedFileList* list = current();
  // A missing list or an out-of-range position is ignored.
  if (list && position >= 0 && position < list->entries.size()) list->entries[position].reason = reason;
}

QStringList dlgRestore2Lines() {
  QStringList lines;
  for (const FixedFile& f : fixedFiles())
    lines.append(f.reason.isEmpty() ? f.table : f.table + QStringLiteral(": ") + f.reason);
  // Sorting drops the order of adding, which fixedFiles still keeps.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace vz
