#pragma once

#include "controls/dlgwindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}

// The account a booking moves to: every account of the active year in key order. "OK" ends with
// 1 and the chosen key (27 characters as the table holds it), "Abbruch" with 2.
class DlgKontoWahl : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgKontoWahl(QWidget* owner);

  QString auswahl() const { return m_auswahl; }
  db::DbServer* konten() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  db::DbServer* m_server;
  grid::DataBrowser* m_browser;
  QString m_auswahl;
};

// The accounts grid of the picker and of the account rename: one column "Konto", cyan rows.
grid::DataBrowser* kontenBrowser(gui::Window* owner, int id, db::DbServer* server, int captionHeight);
// The accounts of the active year, shared, in key order, deleted ones hidden.
db::DbServer* openKonten(QObject* parent);

}  // namespace vz
