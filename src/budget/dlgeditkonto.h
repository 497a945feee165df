#pragma once

#include "controls/dlgwindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}
class SleStandard;

// The account rename: the accounts of the active year; the chosen one gets a new budget position
// and description, and its bookings and standard bookings the new key with it.
class DlgEditKonto : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgEditKonto(QWidget* owner);

  db::DbServer* konten() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }

  Q_INVOKABLE void pshDoIt();
  Q_INVOKABLE void pshClose() { endDialog(2); }
  void editChange(const gui::ControlEvent& event) override;
  void postInit() override;

 private:
  void doIt(const QString& oldKey);
  void updateButton();

  db::DbServer* m_server;
  grid::DataBrowser* m_browser;
  SleStandard* m_neu1;
  SleStandard* m_neu2;
};

}  // namespace vz
