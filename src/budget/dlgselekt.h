#pragma once

#include "controls/dlgwindow.h"

namespace vz::gui {
class RadioButtonGroup;
}

namespace vz {

// Three choices whose captions the caller sets and "Selektion aufheben" (preselected); the
// choice comes back as "1" to "4".
class DlgSelekt : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgSelekt(QWidget* owner);

  void setWahl1(const QString& caption);
  void setWahl2(const QString& caption);
  void setWahl3(const QString& caption);
  QString wahl() const;

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  gui::RadioButtonGroup* m_group;
};

}  // namespace vz
