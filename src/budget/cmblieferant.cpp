/*
 * Builds the supplier picker: the constructor fills list box LST1 from etat::lieferantenListe over
 * the data path in the global "CDATPFAD", and a selection ends the dialog with 1, after which
 * lieferant() reads the chosen row.
 */
#include "budget/cmblieferant.h"

#include "budget/etatkonten.h"
#include "platform/gui/helpdisplay.h"
#include "core/globalstore.h"
#include "platform/gui/controls.h"

namespace vz {

CmbLieferant::CmbLieferant(QWidget* owner, const Value&)
    : DlgWindow(owner, u"cmbLieferant_vo"), m_list(control<gui::ListBox>(u"LST1")) {
  QPalette p = m_list->palette();
  p.setColor(QPalette::Base, Qt::cyan);
  m_list->setPalette(p);
  for (const QString& name : getLieferant()) m_list->addItem(name);
  // No row starts current, so lieferant() stays empty until the user picks a name.
  m_list->setCurrentRow(-1);
  gui::addHelpKey(this, QStringLiteral("Lieferanten"));
}

QStringList CmbLieferant::getLieferant() { return etat::lieferantenListe(globalText("CDATPFAD")); }

QString CmbLieferant::lieferant() const {
  const int row = m_list->currentIndex();
  // Both a valid current row and a non-empty selection are needed; a row left current without a
  // selection still gives an empty result.
  return row < 0 || m_list->selectedItems().isEmpty() ? QString() : m_list->itemText(row).leftJustified(20, u' ');
}

void CmbLieferant::listBoxSelect(const gui::ControlEvent&) {
  if (!m_list->selectedItems().isEmpty()) endDialog(1);
}

}  // namespace vz
