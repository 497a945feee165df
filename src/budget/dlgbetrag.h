#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

class MySle;

// The allotted amount of an account, shown and typed under the amount picture.
class DlgBetrag : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgBetrag(QWidget* owner);

  void setBetrag(double amount);
  // The field's text as shown; the caller turns it into a number.
  QString neuBetrag() const;

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  MySle* m_betrag;
};

}  // namespace vz
