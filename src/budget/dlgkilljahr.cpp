#include "budget/dlgkilljahr.h"

#include "budget/budgetyears.h"
#include "platform/gui/helpdisplay.h"
#include "core/globalstore.h"
#include "platform/gui/controls.h"

namespace vz {

DlgKillJahr::DlgKillJahr(QWidget* owner)
    : DlgWindow(owner, u"dlgKillJahr_vo"), m_list(control<gui::ListBox>(u"LBJAHR")) {
  for (const QString& year : getJahr()) m_list->addItem(year);
  // The list opens on its first year: what it shows as current is what OK and Enter take.
  m_list->selectItem(m_list->itemCount() > 0 ? 0 : -1);
  gui::addHelpKey(this, QStringLiteral("Rechnungsjahr"));
  // A click chooses; the arrow keys only move the selection.
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (item) pshOk();
  });
}

QStringList DlgKillJahr::getJahr() { return jahre::inaktiveJahre(dataDirectory()); }

QString DlgKillJahr::jahr() const {
  if (!m_list->selectedItems().isEmpty()) return m_list->currentItemText();
  // A selection the user took back (Ctrl and a click) leaves the item the list shows as current.
  const QListWidgetItem* current = m_list->currentItem();
  return current ? current->text() : QString();
}

void DlgKillJahr::listBoxClick(const gui::ControlEvent&) {
  if (!m_list->selectedItems().isEmpty()) pshOk();
}

}  // namespace vz
