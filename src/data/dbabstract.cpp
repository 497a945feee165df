/*
 * Holds clients as guarded pointers, so deleted clients drop out: clients() skips them and
 * unregistering prunes them, closing the server when the last one leaves and closing is allowed.
 */
#include "data/dbabstract.h"

namespace vz {

QList<QObject*> DbAbstract::clients() const {
  QList<QObject*> list;
  for (const QPointer<QObject>& c : m_clients)
    if (c) list.append(c.data());
  return list;
}

void DbAbstract::registerClient(QObject* client) {
  if (client && !clients().contains(client)) m_clients.append(client);
}

void DbAbstract::unregisterClient(QObject* client, bool allowClose) {
  m_clients.removeIf([client](const QPointer<QObject>& c) { return !c || c.data() == client; });
  if (allowClose && m_clients.isEmpty() && used()) close();
}

db::DbStructure DbAbstract::getStruct(const QList<QVariant>& fields) const {
  const db::DbStructure all = dbStruct();
  db::DbStructure result;
  for (const QVariant& f : fields) {
    // A string is looked up by name; anything else is taken as a 1-based position, and positions
    // outside 1 to the field count are skipped.
    const int pos = f.typeId() == QMetaType::QString ? fieldPos(f.toString()) : f.toInt();
    if (pos >= 1 && pos <= all.size()) result.append(all[pos - 1]);
  }
  return result;
}

}  // namespace vz
