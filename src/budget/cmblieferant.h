#pragma once

#include "controls/dlgwindow.h"
#include "platform/base/value.h"

namespace vz::gui {
class ListBox;
}

namespace vz {

// The supplier picker: the supplier names, read once when it is built; a click on a name or
// "&OK" ends it with 1. It has no cancel button; closing it otherwise gives 2.
class CmbLieferant : public DlgWindow {
  Q_OBJECT
 public:
  // The second argument (the caller's current value) preselects nothing.
  explicit CmbLieferant(QWidget* owner, const Value& current = {});

  // The chosen name padded to 20 characters; empty when none is chosen.
  QString lieferant() const;
  // The supplier names in the order of the suppliers' index.
  static QStringList getLieferant();

  Q_INVOKABLE void pshOk() { endDialog(1); }
  void listBoxSelect(const gui::ControlEvent& event) override;

 private:
  gui::ListBox* m_list;
};

}  // namespace vz
