#include "budget/dlgkilljahr.h"

#include "budget/budgetyears.h"
#include "platform/gui/helpdisplay.h"
#include "core/globalstore.h"
#include "platform/gui/controls.h"

namespace vz {

DlgKillJahr::DlgKillJahr(QWidget* owner)
    : DlgWindow(owner, u"dlgKillJahr_vo"), m_list(control<gui::ListBox>(u"LBJAHR")) {
  for (const QString& year : getJahr()) m_list->addItem(year);
  m_list->setCurrentRow(-1);
  gui::addHelpKey(this, QStringLiteral("Rechnungsjahr"));
  // A click chooses; the arrow keys only move the selection.
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (item) pshOk();
  });
}

QStringList DlgKillJahr::getJahr() { return jahre::inaktiveJahre(dataDirectory()); }

QString DlgKillJahr::jahr() const {
  if (m_list->selectedItems().isEmpty()) return {};
  return m_list->currentItemText();
}

void DlgKillJahr::listBoxClick(const gui::ControlEvent&) {
  if (!m_list->selectedItems().isEmpty()) pshOk();
}

}  // namespace vz
