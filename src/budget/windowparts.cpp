/*
 * Opens the bookings table of the directory named by the CDATPFAD global, then sets its
 * deleted-record filter, index and order.
 */
#include "budget/windowparts.h"

#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"

namespace vz {

db::DbServer* openBookingsTable(QObject* parent) {
  const QString dir = globalText("CDATPFAD");
  auto* server =
      new db::DbServer(resolvePath(dir + QStringLiteral("ETAT2.DBF")), db::OpenOptions(db::ShareMode::Shared), parent);
  if (!server->used()) {
    utlMessageStop(QStringLiteral("Die Buchungen (ETAT2.DBF) lassen sich im Moment nicht öffnen."),
                   QStringLiteral("Fehler"));
    // The unopened server is still returned, with no index or order set, so callers must check
    // used().
    return server;
  }
  server->setDeletedHidden(true);
  server->setIndex(resolvePath(dir + QStringLiteral("ETAT2.CDX")));
  server->setOrder(QStringLiteral("DATUM"));
  return server;
}

}  // namespace vz
