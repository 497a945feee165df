#pragma once

#include <QPointer>
#include <functional>

#include "controls/dtawindow.h"
#include "data/records.h"
#include "platform/db/predicate.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}
class DtaEtat;

// The bookings of one account of the active year ("ETAT2.DBF", filtered to the account): new,
// edit, delete, sum, sort, print, rebooking to another account and the suppliers window. Closing
// it writes the account's totals (B_BETR, R_BETR and, when this window changed a booking,
// L_BUCH) and refreshes the budget window. An MDI child of the main window without system menu.
class DtaBuchung : public DtaWindow {
  Q_OBJECT
 public:
  // The owner (the main window), the account's bookings filter, the budget window (may be null)
  // and the account key as the accounts table holds it.
  DtaBuchung(QWidget* owner, const db::Predicate& filter, DtaEtat* etat, const QString& key);
  ~DtaBuchung() override;

  db::DbServer* buchungen() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }
  QString kontoBezeichnung() const { return m_key; }
  bool changed() const { return m_changed; }
  QString sortText() const;

  // Whether a bookings window of this process shows the account.
  static bool isOpenFor(const QString& key);

  // Turns a booking (fields as stored) into an inventory item (the inventory lends it); unset,
  // "&Inventarisieren" stays disabled.
  using InventoryTransfer = std::function<void(QWidget* owner, const BuchungRecord& buchung)>;
  static void setInventoryTransfer(InventoryTransfer transfer);

  Q_INVOKABLE void pshNeu();
  Q_INVOKABLE void pshEdit();
  Q_INVOKABLE void pshKill();
  Q_INVOKABLE void pshSumme();
  Q_INVOKABLE void pshSortier();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshInventar();
  Q_INVOKABLE void pshLieferanten();
  Q_INVOKABLE void pshUmbuchen();
  Q_INVOKABLE void pshClose();
  Q_INVOKABLE void pshHilfe();

  void postInit() override;
  bool queryClose() override;

 private:
  void closeSteps();
  QWidget* button(const char* name) const;
  void hinweis(const QString& text);

  QWidget* m_owner;
  QString m_key;
  db::Predicate m_filter;
  QPointer<DtaEtat> m_etat;
  db::DbServer* m_server = nullptr;
  grid::DataBrowser* m_browser;
  bool m_changed = false;
  bool m_closing = false;
};

}  // namespace vz
