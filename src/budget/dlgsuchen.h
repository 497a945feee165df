#pragma once

#include "controls/dlgwindow.h"

namespace vz {

class SleStandard;

// A search text of at most 40 characters; "&Gehe zu" ends with 1.
class DlgSuchen : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgSuchen(QWidget* owner);

  QString suchText() const;

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  SleStandard* m_suche;
};

}  // namespace vz
