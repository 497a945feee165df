#include "inventory/dlgfachwahl.h"

#include <QShortcut>

#include "inventory/numbering.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/controls.h"

namespace vz::inventory {

DlgFachWahl::DlgFachWahl(QWidget* owner, const QString& preselect)
    : DlgWindow(owner, u"dlgFachWahl_vo"), m_list(control<gui::ListBox>(u"LSTFACH")) {
  for (const QString& fach : defFaecher()) m_list->addItem(fach);
  int line = 0;
  if (!preselect.isEmpty())
    for (const QString& fach : defFaecher())
      if (fach.startsWith(preselect)) {
        line = qMax(0, m_list->findItem(fach));
        break;
      }
  if (m_list->itemCount() > 0) m_list->selectItem(line);
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [help] { help->show(QStringLiteral("Fachwahl")); });
}

void DlgFachWahl::pshOk() {
  m_auswahl = m_list->currentIndex() >= 0 ? m_list->currentItemText() : QString();
  endDialog(1);
}

void DlgFachWahl::listBoxSelect(const gui::ControlEvent& event) {
  if (event.control == m_list) pshOk();
}

}  // namespace vz::inventory
