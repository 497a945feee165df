/*
 * Paints warning dialogs red and builds the indexer warning, whose help button opens the help file
 * at the dialog's own help topic.
 */
#include "shell/dlgmsi.h"

#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

void paintWarningRed(gui::DialogWindow& dialog) {
  const QColor red(255, 0, 0);
  QPalette p = dialog.palette();
  p.setColor(QPalette::Window, red);
  p.setColor(QPalette::WindowText, Qt::white);
  dialog.setPalette(p);
  dialog.setAutoFillBackground(true);
  for (gui::Control* c : dialog.controls()) {
    // Only fixed texts and group boxes get the colours; buttons and other controls keep theirs.
    if (c->kind() != gui::ControlKind::FixedText && c->kind() != gui::ControlKind::GroupBox) continue;
    c->setBackground(red);
    c->setTextColor(Qt::white);
  }
}

DlgMsi::DlgMsi(QWidget* owner)
    : DialogWindow(owner, u"dlgMSI"), m_help(new gui::HelpDisplay(QStringLiteral("VUZire.HLP"), this)) {
  paintWarningRed(*this);
}

void DlgMsi::pshHilfe() { m_help->show(helpTopic()); }

}  // namespace vz
