#include "core/globalstore.h"

#include <QStringList>
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include <optional>
#include <utility>
#include <vector>

namespace vz {
namespace {

struct GlobalEntry {
  Symbol key;
  Value value;
};

// Created on first use, dropped by the release.
std::optional<std::vector<GlobalEntry>>& store() {
  static std::optional<std::vector<GlobalEntry>> s;
  return s;
}

// The program's folders: the resolver reads the folders above each once, when it is set.
const char* const kFolderKeys[] = {"CDATPFAD", "CINIPFAD", "CREPPFAD", "CUPDATEPFAD", "CPRGPFAD"};

void noteFolder(const Symbol& key, const Value& value, bool removed) {
  for (const char* k : kFolderKeys)
    if (key.name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
      setProgramFolder(QLatin1String(k), removed || !value.isString() ? QString() : value.toString());
}

}  // namespace

Value funGlobal(const Symbol& key, Value value, const Symbol& action) {
  auto& s = store();
  if (action.name == QLatin1String("AXIT")) {
    for (const char* k : kFolderKeys) setProgramFolder(QLatin1String(k), QString());
    if (s) {
      // Moved out first, so that a destructor that reads the store sees it already empty.
      std::vector<GlobalEntry> doomed = std::move(*s);
      s.reset();
      doomed.clear();
    }
    return {};
  }
  if (!s) s.emplace();

  auto it = s->begin();
  while (it != s->end() && !(it->key == key)) ++it;
  const bool present = it != s->end();
  const bool store = action.name == QLatin1String("ADD") || action.name == QLatin1String("SET");

  if (store) noteFolder(key, value, false);
  if (!present && store) {
    s->push_back({key, value});
    return value;
  }
  if (!present) return {};
  if (action.name == QLatin1String("KILL")) {
    noteFolder(key, {}, true);
    // A copy, not a move: GCC 12 at -O3 takes the moved-from variant for uninitialised here.
    const Value removed = it->value;
    s->erase(it);
    return removed;
  }
  if (store) return std::exchange(it->value, std::move(value));
  return it->value;
}

Value getGlobal(const Symbol& key) { return funGlobal(key, {}, Symbol(QStringLiteral("GET"))); }
Value setGlobal(const Symbol& key, Value value) {
  return funGlobal(key, std::move(value), Symbol(QStringLiteral("SET")));
}
Value addGlobal(const Symbol& key, Value value) {
  return funGlobal(key, std::move(value), Symbol(QStringLiteral("ADD")));
}
void axitGlobal() { funGlobal({}, {}, Symbol(QStringLiteral("AXIT"))); }

QStringList globalKeys() {
  QStringList keys;
  if (store())
    for (const GlobalEntry& e : *store()) keys << e.key.name;
  return keys;
}

Value globalValue(const char* key) { return getGlobal(Symbol(QString::fromLatin1(key))); }

QString globalText(const char* key) {
  const Value v = globalValue(key);
  if (v.isNil()) return {};
  return v.isString() ? v.toString() : v.display();
}

QString dataDirectory() {
  const QString dir = globalText("CDATPFAD");
  return dir.isEmpty() ? QString() : checkPath(dir);
}

}  // namespace vz
