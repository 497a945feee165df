#pragma once

#include <functional>
#include <optional>

#include "budget/buchungdialog.h"
#include "data/records.h"

namespace vz {

class MySle;

// A new booking of one account. It is given the bookings window's account filter text
// ("Konto=='" + key + "'") and shows the key in its caption; it starts with today's booking date
// and the first supplier as payee, and shows "(DM)" or "(Euro)" by the active year.
class DlgNeuBuchung : public BuchungDialog {
  Q_OBJECT
 public:
  DlgNeuBuchung(QWidget* owner, const QString& filterText);

  double betrag() const override;

  // The standard bookings of the account (given the owner and the filter text); nullopt when the
  // user took none. Unset: "Standard&buchung" stays disabled.
  using StandardPicker = std::function<std::optional<StandardRecord>(QWidget* owner, const QString& filterText)>;
  static void setStandardPicker(StandardPicker picker);

  Q_INVOKABLE void pshStandard();
  void postInit() override;

 protected:
  QString betragText() const override;

 private:
  QString m_filter;
  MySle* m_betrag;
};

}  // namespace vz
