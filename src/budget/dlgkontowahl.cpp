/*
 * Opens the accounts table, builds the read-only accounts grid shared by the account picker and
 * the rename dialog, and implements the picker. openKonten and kontenBrowser return their object
 * even when the table could not be opened. In that case the table is left without index and the
 * grid unbound, so callers test used() before reading.
 */
#include "budget/dlgkontowahl.h"

#include "core/globalstore.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"

namespace vz {

db::DbServer* openKonten(QObject* parent) {
  const QString dir = globalText("CDATPFAD");
  auto* s =
      new db::DbServer(resolvePath(dir + QStringLiteral("ETAT1.DBF")), db::OpenOptions(db::ShareMode::Shared), parent);
  // A table that failed to open is handed back as it is, with no index set and no move made.
  if (!s->used()) return s;
  s->setDeletedHidden(true);
  s->setIndex(resolvePath(dir + QStringLiteral("ETAT1.CDX")));
  s->goTop();
  return s;
}

grid::DataBrowser* kontenBrowser(gui::Window* owner, int id, db::DbServer* server, int captionHeight) {
  auto* b = new grid::DataBrowser(owner, id);
  b->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  if (!server->used()) return b;
  b->use(server, fieldNames({KontoRecord::KONTO}));
  b->setCaption(1, QStringLiteral("Konto"));
  b->setCellMode(true);
  b->setCaptionFont(gui::makeFont(u"Arial", 8, true));
  b->setCaptionHeight(captionHeight);
  // The condition is always true, so every row of column 1 gets the cyan background.
  b->addColorCondition(1, QStringLiteral(".t.=.t."), QColor(), QBrush(Qt::cyan));
  b->setReadOnly(true);
  b->refresh();
  return b;
}

DlgKontoWahl::DlgKontoWahl(QWidget* owner)
    : DlgWindow(owner, u"DLGKONTOWAHL_VO"),
      m_server(openKonten(this)),
      m_browser(kontenBrowser(this, 101, m_server, 20)) {}

void DlgKontoWahl::pshOk() {
  // With no current account no key is taken and the dialog stays open.
  if (!m_server->used() || m_server->eof()) return;
  m_auswahl = m_server->fieldGet(KontoRecord::KONTO).toString();
  endDialog(1);
}

}  // namespace vz
