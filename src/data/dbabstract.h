#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "platform/db/dbserver.h"

namespace vz {

// A table server for tables described at run time: its clients (the windows and grids bound to
// it) and a structure query for chosen fields.
class DbAbstract : public db::DbServer {
  Q_OBJECT

 public:
  using db::DbServer::DbServer;

  // The registered clients, in the order they registered.
  QList<QObject*> clients() const;
  void registerClient(QObject* client);
  // Removes the client; with `allowClose` the server closes when it was the last one.
  virtual void unregisterClient(QObject* client, bool allowClose);

  // Name, type, length and decimals of the listed fields (names or positions 1…), in the order
  // of the list; a field the table does not have is left out.
  db::DbStructure getStruct(const QList<QVariant>& fields) const;

 private:
  QList<QPointer<QObject>> m_clients;
};

}  // namespace vz
