/*
 * Fills the system-information dialog: the folder list with nothing selected, the facts text on a
 * pale yellow background, focus on OK, and the stored placement. OK saves the placement under
 * "SystemInfo". The explorer button opens the chosen folder in the desktop's file manager and
 * reports when it cannot.
 */
#include "shell/dlgsysinfo.h"

#include <QDir>

#include "core/calltrace.h"
#include "core/messageboxes.h"
#include "core/sysinfo.h"
#include "controls/widgetplacement.h"
#include "platform/desk/shellopen.h"
#include "platform/gui/controls.h"

namespace vz {

namespace {
const QString kSection = QStringLiteral("SystemInfo");
}

DlgSysInfo::DlgSysInfo(QWidget* owner) : DialogWindow(owner, u"DLGSYSINFO_VO") {
  VZ_TRACE();
  if (auto* folders = control<gui::ComboBox>(u"CMBPFADE")) {
    for (const QString& entry : sysInfoFolderEntries()) folders->addItem(entry);
    // Index -1 leaves nothing selected, so the explorer button does nothing until the user picks a
    // folder.
    folders->selectItem(-1);
  }
  if (gui::Control* text = control(u"MLINFO")) {
    text->setText(sysInfoText(currentSysInfoFacts()));
    text->setBackground(QColor(255, 255, 187));
  }
  if (gui::Control* ok = control(u"PSHOK")) ok->asWidget()->setFocus();
  restoreFenster(kSection, this);
}

void DlgSysInfo::pshOk() {
  saveFenster(kSection, this);
  endDialog(1);
}

void DlgSysInfo::pshExplorer() {
  VZ_TRACE();
  const auto* folders = control<gui::ComboBox>(u"CMBPFADE");
  // Combo indices start at 0, while sysInfoFolder counts from 1. No selection (-1) or a missing
  // control gives 0, and the method returns early.
  const int selection = folders ? folders->currentIndex() + 1 : 0;
  if (selection <= 0) return;
  const QString folder = sysInfoFolder(selection);
  // An empty directory (no data directory set) has nothing to show.
  if (folder.isEmpty() || desk::shellOpen(folder)) return;
  utlMessageInfo(QStringLiteral("Der Ordner\r\n%1\r\nkann nicht angezeigt werden: Auf diesem Rechner ist kein "
                                "Dateimanager eingerichtet, der Ordner öffnet.\r\n\r\nSie finden den Ordner über den "
                                "oben angezeigten Pfad.")
                     .arg(QDir::toNativeSeparators(folder)),
                 QStringLiteral("Hinweis"));
}

}  // namespace vz
