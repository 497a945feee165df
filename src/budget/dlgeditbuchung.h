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
  DlgEditBuchung(QWidget* owner, const BuchungRecord& buchung);

  double betrag() const override;
  void editChange(const gui::ControlEvent& event) override;

 protected:
  QString betragText() const override;

 private:
  RightSle* m_betrag;
};

}  // namespace vz
