/*
 * Copies records from one open table to another. Each source record becomes one list of target
 * values, using the given field pairs or fields matched by name, and that list is appended in one
 * call. Records come either from the source's current view (goTop, then skip) or from a raw scan
 * that passes over deleted records. The first failure stops the copy and fills the outcome's
 * reason.
 */
#include "platform/db/copyrecords.h"

#include "platform/db/dbserver.h"

namespace vz::db {

// For each source field only the first target field with the same name counts, and both positions
// are shifted to start at 1. Example: source (A,B) and target (b,c) give just (2,1).
QList<std::pair<int, int>> fieldsByName(const DbStructure& source, const DbStructure& target) {
  QList<std::pair<int, int>> pairs;
  for (int s = 0; s < source.size(); ++s)
    for (int t = 0; t < target.size(); ++t)
      if (source[s].name.compare(target[t].name, Qt::CaseInsensitive) == 0) {
        pairs.append({s + 1, t + 1});
        break;
      }
  return pairs;
}

bool copyRecords(DbServer& source, DbServer& target, const CopySpec& spec, CopyOutcome* outcome) {
  CopyOutcome local;
  // A null outcome still gets somewhere to write, so the code below never checks for it.
  CopyOutcome& out = outcome ? *outcome : local;
  out = CopyOutcome{};
  if (!source.used() || !target.used()) {
    out.why = QStringLiteral("Die Tabelle ist nicht geöffnet.");
    return false;
  }
  const QList<std::pair<int, int>> fields =
      spec.fields.isEmpty() ? fieldsByName(source.dbStruct(), target.dbStruct()) : spec.fields;
  std::uint32_t visited = 0;
  bool ok = true;
  bool stopped = false;  // by the progress function

  // One record: the values first (a value that does not fit stops before anything is written),
  // then one append of the whole record.
  const auto copyOne = [&](std::uint32_t recno, const std::function<Value(int)>& valueOf) {
    QList<std::pair<int, Value>> values;
    values.reserve(fields.size());
    for (const auto& [from, to] : fields) {
      Value v = valueOf(from);
      if (spec.convert) {
        std::optional<Value> c = spec.convert(from, to, v);
        if (!c) {
          out.why = QStringLiteral("Satz %1: Wert nicht übertragbar").arg(recno);
          return false;
        }
        v = std::move(*c);
      }
      values.append({to, std::move(v)});
    }
    if (!target.appendRecord(values, {.keepLock = false, .commit = false})) {
      out.error = target.status();
      out.why = out.error ? out.error->description : QStringLiteral("Schreibfehler");
      return false;
    }
    ++out.copied;
    return true;
  };

  if (spec.records == CopySpec::Records::Undeleted) {
    const bool scanned = source.scan([&](const RecordView& view) {
      ++visited;
      // Scan views number fields from 0 and the pairs from 1, hence f - 1. Deleted records count
      // as visited but are not copied.
      if (!view.deleted() && !copyOne(view.recNo(), [&view](int f) { return view.fieldValue(f - 1); })) {
        ok = false;
        return false;
      }
      stopped = spec.progress && !spec.progress(visited);
      return !stopped;
    });
    // A scan that ended early without a copy failure or a progress stop counts as a read failure.
    if (!scanned && ok && !stopped) ok = false;
  } else {
    ok = source.goTop();
    while (ok && !source.eof()) {
      ++visited;
      ok = copyOne(source.recNo(), [&source](int f) { return source.fieldGet(f); });
      // A progress stop leaves ok true, so the copy still reports success.
      if (ok && spec.progress && !spec.progress(visited)) break;
      ok = ok && source.skip();
    }
  }
  // An empty reason means no copy step failed, so the failure came from reading the source.
  if (!ok && out.why.isEmpty()) {
    out.error = source.status();
    out.why = out.error ? out.error->description : QStringLiteral("Lesefehler");
  }
  return ok;
}

}  // namespace vz::db
