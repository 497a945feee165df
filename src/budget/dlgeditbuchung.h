#pragma once

#include <QVariantList>

#include "budget/buchungdialog.h"
#include "platform/base/value.h"

namespace vz {

class RightSle;

// A booking changed: shows the booking's values (texts trimmed) and cuts a buyer, service or
// invoice number that is longer than its field.
class DlgEditBuchung : public BuchungDialog {
  Q_OBJECT
 public:
  // The booking: payee, service, amount, booking date, invoice date, invoice number, buyer.
  DlgEditBuchung(QWidget* owner, const QList<Value>& werte);

  double betrag() const override;
  void editChange(const gui::ControlEvent& event) override;

 protected:
  QString betragText() const override;

 private:
  RightSle* m_betrag;
};

}  // namespace vz
