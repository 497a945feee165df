#pragma once

#include <QList>
#include <QPointer>
#include <functional>

#include "controls/dtawindow.h"
#include "platform/db/predicate.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}

// The budget accounts window: the accounts of the active year ("ETAT1.DBF") in a grid with the
// allotted, spent and remaining amounts. New and delete account, the allotted amount (double
// click on it), the selection by the parts of the key (double click on the key), search, totals
// and the bookings windows of an account. An MDI child of the main window without system menu;
// every way of closing it runs the same closing steps.
class DtaEtat : public DtaWindow {
  Q_OBJECT
 public:
  explicit DtaEtat(QWidget* owner);

  db::DbServer* etatServer() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }

  // Opens the bookings window of an account: given this window, its accounts server, the
  // bookings filter and the key; the window calls makeNew() when it closes. Unset: "&Buchungen"
  // stays disabled.
  using BookingsOpener =
      std::function<QWidget*(DtaEtat* etat, db::DbServer* server, const db::Predicate& filter, const QString& key)>;
  static void setBookingsOpener(BookingsOpener opener);

  Q_INVOKABLE void pshClose();
  Q_INVOKABLE void pshSumme();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshKillKonto();
  Q_INVOKABLE void pshNeuKonto();
  Q_INVOKABLE void pshBuchen();
  Q_INVOKABLE void pshSuchen();
  Q_INVOKABLE void pshHilfe();
  void cellDoubleClick(const gui::ControlEvent& event) override;
  // A bookings window of this one closes: the grid shows the new amounts; "&Schließen" comes back
  // once no bookings window of this one is open.
  void makeNew(QWidget* closing = nullptr);
  // Bookings windows of this window that are open.
  int openBookings() const;

  void postInit() override;
  bool queryClose() override;

 private:
  void closeSteps();
  void updateCloseButton();
  void editAmount();
  void selectByKey();
  QWidget* button(const char* name) const;

  QWidget* m_owner;
  db::DbServer* m_server = nullptr;
  grid::DataBrowser* m_browser;
  bool m_closing = false;
  bool m_emptyAtStart = false;
  QList<QPointer<QWidget>> m_bookings;
};

}  // namespace vz
