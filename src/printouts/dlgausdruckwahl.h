#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}

// The own printouts of one table ("Etat1", "Etat2", "Etat3", "Inventar"), sorted by description.
// "&Drucken" gives result 1 and report() the picked definition's file name + ".rpt" (".rpt" on an
// empty list); "&Abbrechen", the frame and Escape give 2 and an empty report().
class DlgAusdruckWahl : public gui::DialogWindow {
  Q_OBJECT
 public:
  // `source` selects the definitions; the table is data directory + "AUSDRUCK_S.DBF".
  DlgAusdruckWahl(QWidget* owner, const QString& source, const QString& dataDirectory);
  ~DlgAusdruckWahl() override;

  QString report() const { return m_report; }
  grid::DataBrowser* browser() const { return m_browser; }
  db::DbServer* server() const { return m_server; }

  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  grid::DataBrowser* m_browser;
  db::DbServer* m_server = nullptr;
  QString m_report;
};

}  // namespace vz
