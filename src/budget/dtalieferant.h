#pragma once

#include <cstdint>
#include <functional>

#include "controls/dtawindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}

// The suppliers window: the suppliers of "ETAT3.DBF" in name order, shared by all budget years.
// New, edit (the record lock held while the dialog is open), delete, search by the start of the
// name and print (through the print procedure the printouts lend; unset, "&Drucken" is off).
class DtaLieferant : public DtaWindow {
  Q_OBJECT
 public:
  explicit DtaLieferant(QWidget* owner);
  ~DtaLieferant() override;

  db::DbServer* server() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }

  // The first supplier in name order whose name begins with the text (trimmed, case ignored);
  // 0 when none does. The server's notifications are held and it ends where it stood.
  static std::uint32_t sucheLieferant(db::DbServer& server, const QString& text);

  Q_INVOKABLE void pshNeu();
  Q_INVOKABLE void pshEdit();
  Q_INVOKABLE void pshKill();
  Q_INVOKABLE void pshSuchen();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshHilfe();
  Q_INVOKABLE void pshClose();

  void postInit() override;

 private:
  QWidget* m_owner;
  db::DbServer* m_server = nullptr;
  grid::DataBrowser* m_browser;
};

}  // namespace vz
