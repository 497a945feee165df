/*
 * Keeps one list of side-file patterns and tests names against it, so every reader of the data
 * directory skips the same files.
 */
#include "core/sidefiles.h"

#include <QRegularExpression>
#include <vector>

namespace vz {

const QList<SideFilePattern>& sideFilePatterns() {
  // Built once on first call; a pattern added here is seen by isSideFile too, which compiles its
  // tests from this list.
  static const QList<SideFilePattern> list = {
      {".*.lck", "the lock beside a settings file, taken by every write of it"},
      {kLogOnLockFile, "the workstations' log-on locks"},
      {".swap-*", "a swap's journal, its staging, lock and safety folders"},
      {kSwapSetAside, "files found at a live name after a cut-off swap, kept for the user"},
      {"~Jahreswechsel*", "an abandoned staging folder of the year commands"},
      {".einlesen-*", "abandoned staging folders of a restore"},
      {kSafetyFolder, "the data a restore replaced, kept for the user"},
      {".*.tmp", "a file being replaced atomically, under its temporary name"},
      {".*.new-*", "a table being created, under its temporary name"},
      {".*.pack-*", "a table being packed, under its temporary name"},
      {"~*.neu.*", "the new table of a structure change"},
      {"~*.alt.*", "the old table a structure change keeps until the new one is in place"},
      {".*.teil", "a file being extracted from an archive"},
      {".*.vzpart", "a file being copied"},
      {".vuzire-probe-*", "the test whether a directory can be written"},
      {".nfs*", "a file deleted while open, kept by the network file system until it is closed"},
  };
  return list;
}

bool isSideFile(const QString& name) {
  // Compiled once from the list on first call; each wildcard becomes a regex anchored to the whole
  // name, so ".*.tmp" matches ".etat.tmp" but not ".etat.tmp.bak".
  static const std::vector<QRegularExpression> compiled = [] {
    std::vector<QRegularExpression> out;
    for (const SideFilePattern& p : sideFilePatterns())
      out.emplace_back(QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(p.pattern)),
                       QRegularExpression::CaseInsensitiveOption);
    return out;
  }();
  // Only bare names qualify: an empty name or one holding a "/" is never a side file.
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return false;
  for (const QRegularExpression& re : compiled)
    if (re.match(name).hasMatch()) return true;
  return false;
}

}  // namespace vz
