#include "data/reorganisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/messageboxes.h"
#include "core/startchecks.h"
#include "data/filecheck.h"
#include "data/maintenanceui.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/base/uiservice.h"
#include "platform/db/tablepath.h"

namespace vz {

bool reorganiseTable(HeldTable& t, QString* why) {
  if (t.state != HeldTable::State::Held || !t.server) return false;
  // The index describes record numbers that the pack changes: it goes first, while the table
  // is in place, so no moment leaves a packed table beside the old index.
  t.server->clearIndex();
  const QString index = db::companionFile(t.path, QStringLiteral(".cdx"));
  if (QFileInfo::exists(index) && !QFile::remove(index)) {
    if (why) *why = QStringLiteral("Die Indexdatei kann nicht gelöscht werden.");
    return false;
  }
  const bool packed = t.server->pack();
  const QString packError = t.server->status() ? t.server->status()->description : QString();
  // The orders are built at once, also when the pack failed and left the table as it was.
  QString indexError;
  const bool indexed = rebuildIndex(*t.server, t.table.info->indexList(), nullptr, &indexError);
  if (why) *why = !packed ? packError : indexError;
  return packed && indexed;
}

bool reorganisation(int userCount) {
  if (userCount > 1) {
    MessageRequest r;
    r.icon = MsgIcon::Stop;
    r.caption = QStringLiteral("Hinweis");
    r.text = QStringLiteral("Es sind noch andere Anwender aktiv.\r\nDatenreorganisation im Moment nicht möglich!");
    messageBox(r);
    return false;
  }
  const QString dir = dataDirectory();
  if (dir.isEmpty() || !directoryExists(dir)) {
    utlMessageAlert(
        QStringLiteral("Das Datenverzeichnis\r\n%1\r\nwurde nicht gefunden.\r\nReorganisation nicht möglich.").arg(dir),
        QStringLiteral("Hinweis"));
    return false;
  }
  if (refuseCaseClashes(dir)) return false;
  QuietTableErrors quiet;
  MaintenanceLock lock(resolvePath(dir));
  if (!lock.acquire(checkedTables())) {
    utlMessageAlert(QString::fromUtf8(kReorgInUseText), QStringLiteral("Hinweis"));
    return false;
  }

  MaintenanceUi& ui = MaintenanceUi::instance();
  std::unique_ptr<ProgressDialog> dlg = ui.dlgProgress();
  dlg->setCaption(QStringLiteral("Datenreorganisation"));
  dlg->setCancel(false);
  const QStringList names = mainTableNames();
  dlg->setCount(int(names.size()));
  dlg->show();
  int j = 0;
  bool allDone = true;
  for (const QString& name : names) {
    dlg->update(++j, name);
    HeldTable* t = lock.find(name);
    // A table that is missing or cannot be read is reported by the check that follows.
    if (!t || t->state != HeldTable::State::Held) continue;
    QString why;
    if (reorganiseTable(*t, &why)) continue;
    allDone = false;
    utlMessageInfo(QStringLiteral("Datenreorganisation von %1 ist nicht gelungen:\r\n%2\r\n\r\nDie Tabelle bleibt, wie "
                                  "sie war.")
                       .arg(name, why),
                   QStringLiteral("Hinweis"));
  }
  dlg->endDialog();

  runFileCheck(lock, allDone ? QStringLiteral("Die Daten wurden reorganisiert.\r\nAlle Datenbanken sind in Ordnung.")
                             : QString());
  return true;
}

}  // namespace vz
