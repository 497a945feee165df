#pragma once

// Damages an index's entries as a bad sector or a foreign tool would: record numbers change
// or entries go missing while the keys stay. For the table layer's and the file check's tests
// (both link the table layer).

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/db/cdxfile.h"

namespace vz::test {

// The entries of one tag (key, record number) in the tag's order; `change` edits them (record
// numbers, as damage would, or entries taken out), and the file is made to hold the edited list.
inline void changeEntries(const QString& cdx, const QString& tag,
                          const std::function<void(std::vector<std::pair<QByteArray, std::uint32_t>>&)>& change,
                          db::CdxKeyType type = db::CdxKeyType::Character) {
  auto file = db::CdxFile::open(
      cdx, db::CdxFile::Access::ReadWrite, [type](const db::CdxTagInfo&) { return type; }, false);
  db::CdxTag* t = file->tag(QStringView(tag));
  if (!t) throw std::runtime_error("no such tag");
  std::vector<std::pair<QByteArray, std::uint32_t>> entries;
  {
    db::CdxCursor c(*t);
    for (bool on = c.goTop(); on; on = c.next()) entries.emplace_back(c.key(), c.recno());
  }
  auto changed = entries;
  change(changed);
  const auto holds = [](const auto& list, const auto& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  for (const auto& e : entries)
    if (!holds(changed, e)) t->remove(e.first, e.second);
  for (const auto& e : changed)
    if (!holds(entries, e)) t->insert(e.first, e.second);
  file->close();
}

}  // namespace vz::test
