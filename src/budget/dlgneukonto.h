#pragma once

#include "controls/dlgwindow.h"

namespace vz {

class SleStandard;

// A new budget account: "&OK" refuses an empty field and a key that the accounts table already
// holds; the caller appends the account.
class DlgNeuKonto : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgNeuKonto(QWidget* owner);

  // The fields as typed.
  QString nummer() const;
  QString bezeichner() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  SleStandard* m_nummer;
  SleStandard* m_bezeichnung;
};

}  // namespace vz
