#pragma once

#include "budget/buchungen.h"
#include "controls/dlgwindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}
class CmbStandard;
class Sle_Num;
class SleStandard;

// The standard bookings of one account ("STANDARD.DBF"): given the account filter text
// ("Konto=='" + key + "'"); "&Übernehmen" hands the current one back (ergebnis() true), "&Neu"
// and "&Löschen" add and remove templates. Templates are not changed.
class DlgStandard : public DlgWindow {
  Q_OBJECT
 public:
  DlgStandard(QWidget* owner, const QString& filterText);

  bool ergebnis() const { return m_ergebnis; }
  const StandardRecord& vorlage() const { return m_vorlage; }
  QString konto() const { return m_key; }
  db::DbServer* standard() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel();
  Q_INVOKABLE void pshNeu2();
  Q_INVOKABLE void pshKill2();

 private:
  QString m_key;
  db::DbServer* m_server;
  grid::DataBrowser* m_browser;
  bool m_ergebnis = false;
  StandardRecord m_vorlage;
};

// A new standard booking: payee (from the supplier list or typed), service, amount, buyer.
class DlgStandardNeu : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgStandardNeu(QWidget* owner);

  bool ergebnis() const { return m_ergebnis; }
  StandardRecord vorlage() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel();
  void postInit() override;

 private:
  CmbStandard* m_lieferant;
  SleStandard* m_leistung;
  Sle_Num* m_betrag;
  SleStandard* m_kaeufer;
  bool m_ergebnis = false;
};

}  // namespace vz
