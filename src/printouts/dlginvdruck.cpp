/*
 * Holds the inventory printout dialogs and the order in which askInventoryPrint runs them:
 * printout type, then a date range when ticked, then an amount for choice "4", then a room for
 * choice "6". Each dialog must end with 1 to go on; a cancel at any step returns false at once.
 */
#include "printouts/dlginvdruck.h"

#include <QKeyEvent>

#include "controls/sle_num.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/dlggrenzen.h"
#include "printouts/printprotocol.h"

namespace vz {

DlgInvDruck::DlgInvDruck(QWidget* owner)
    : DialogWindow(owner, u"dlgInvDruck_vo"),
      m_group(control<gui::RadioButtonGroup>(u"RBGINVDRUCK")),
      m_grenze(control<gui::CheckBox>(u"CHKGRENZE")),
      m_help(gui::addHelpKey(this, QStringLiteral("Inventar-Druck"))) {
  std::vector<std::pair<QString, Value>> buttons;
  // Buttons RBD1 to RBD6 carry the values "1" to "6" as text, which is why callers compare
  // druckwahl() with strings.
  for (int i = 1; i <= 6; ++i) buttons.emplace_back(QStringLiteral("RBD%1").arg(i), QString::number(i));
  m_group->fillUsing(buttons);
  m_group->setValue(QStringLiteral("1"));
  m_grenze->setValue(false);
}

QString DlgInvDruck::druckwahl() const { return m_group->value().toString(); }
bool DlgInvDruck::grenze() const { return m_grenze->value().toLogic(); }
void DlgInvDruck::pshHilfe() { m_help->show(QStringLiteral("Inventar-Druck")); }

DlgWert::DlgWert(QWidget* owner) : DialogWindow(owner, u"dlgWert_vo"), m_wert(new Sle_Num(this, 104)) {
  m_wert->setLen(9, 2);
  gui::addHelpKey(this, QStringLiteral("Inventar-Druck"));
  // Starts empty, so wert() stays empty until something is typed.
  m_wert->setBuffer(QString());
  // The amount is what the dialog asks: typing goes there at once, and Enter takes it.
  m_wert->setFocus();
  m_wert->installEventFilter(this);
}

bool DlgWert::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the amount confirms the dialog, where an edit field would only move on to "&OK".
  if (watched == m_wert && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<const QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Going through the button's click gives Enter the same path as a mouse click on "&OK".
      control<gui::PushButton>(u"PSHOK")->click();
      return true;
    }
  }
  return DialogWindow::eventFilter(watched, event);
}

QString DlgWert::wert() const { return m_wert->text().trimmed(); }

bool askInventoryPrint(QWidget* owner, InventoryChoice& choice,
                       const std::function<bool(QString& location)>& pickRoom) {
  DlgInvDruck druck(owner);
  if (druck.exec() != 1) return false;
  // Reset only after the first dialog is accepted, so cancelling there leaves the caller's choice
  // untouched; cancelling later leaves it partly filled.
  choice = InventoryChoice();
  choice.druckwahl = druck.druckwahl();
  if (druck.grenze()) {
    DlgGrenzen range(owner);
    if (range.exec() != 1) return false;
    choice.from = range.von();
    choice.to = range.bis();
  }
  if (choice.druckwahl == QLatin1String("4")) {
    DlgWert wert(owner);
    if (wert.exec() != 1) return false;
    // An empty amount becomes "0", so the value-dependent printout then starts at zero.
    choice.wert = wert.wert().isEmpty() ? QStringLiteral("0") : wert.wert();
  }
  if (choice.druckwahl == QLatin1String("6")) {
    // A missing pickRoom counts as a cancel.
    if (!pickRoom || !pickRoom(choice.location)) return false;
  }
  return true;
}

}  // namespace vz
