/*
 * Lets the user pick the backup's target drive. Entries come from the static moduleDriveList,
 * which getKopierziel fills with the target drives (or all drives) before opening the dialog;
 * pshAlle and postInit may refill it with every drive. postInit selects the first entry, or, when
 * the ISBACKUP global is set, the drive recorded as [Sicherheitskopie] Laufwerk. OK or a click on
 * the list ends with 1 and cancel with 2; getKopierziel then returns the selected value's first
 * letter.
 */
#include "backup/dlgkopierziel.h"

#include <QShortcut>

#include "backup/drives.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

DlgKopierziel::DlgKopierziel(QWidget* owner) : DialogWindow(owner, u"dlgKopierziel_vo") {
  m_drives = control<gui::ListBox>(u"LSTDRIVES");
  // A long mount folder would run out of the list: the entry keeps its name and the end of its
  // folder, with "…" between, and shows whole as its tooltip.
  m_drives->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_drives->setTextElideMode(Qt::ElideMiddle);
  fill();
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          [help] { help->show(QStringLiteral("Sicherheitskopie")); });
}

QStringList& DlgKopierziel::moduleDriveList() {
  // One list shared by every instance. It keeps its contents between openings of the dialog.
  static QStringList drives;
  return drives;
}

void DlgKopierziel::fill() {
  m_drives->clear();
  for (const QString& letter : moduleDriveList()) {
    const QString text = driveText(letter, true);
    // The entry shows driveText, while its value holds the drive letter that zielDisk and postInit
    // read.
    const int row = m_drives->addItem(text, letter);
    QListWidgetItem* item = m_drives->item(row);
    item->setToolTip(text);
    // A narrow hint: the row takes the list's width and its text is shortened to fit.
    item->setSizeHint(QSize(1, m_drives->sizeHintForRow(row)));
  }
}

QString DlgKopierziel::zielDisk() const {
  const int i = m_drives->currentIndex();
  return i < 0 ? QString() : m_drives->itemValue(i).toString();
}

void DlgKopierziel::postInit() {
  auto find = [this](const QString& letter) {
    for (int i = 0; i < m_drives->itemCount(); ++i)
      if (m_drives->itemValue(i).toString().startsWith(letter, Qt::CaseInsensitive)) return i;
    return -1;
  };
  int pick = m_drives->itemCount() > 0 ? 0 : -1;
  if (getGlobal(Symbol(QStringLiteral("ISBACKUP"))).toLogic()) {
    const QString last = IniFile(globalText("CINIPFAD") + globalText("QXINIDATEI"))
                             .getString(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk"))
                             .trimmed();
    if (!last.isEmpty()) {
      // If the recorded letter is not in the list, the list is widened to all drives once. If it
      // is still missing, nothing is selected.
      pick = find(last.left(1));
      if (pick < 0) {
        moduleDriveList() = getAllDisks();
        fill();
        pick = find(last.left(1));
      }
    }
  }
  m_drives->selectItem(pick);
}

void DlgKopierziel::pshOk() { endDialog(1); }

void DlgKopierziel::pshCancel() {
  utlMessageInfo(QStringLiteral("Vorgang durch Anwender abgebrochen."), QStringLiteral("Info"));
  endDialog(2);
}

void DlgKopierziel::pshAlle() {
  moduleDriveList() = getAllDisks();
  fill();
  // After listing all drives nothing is selected, so zielDisk stays empty until the user picks an
  // entry.
  m_drives->selectItem(-1);
}

void DlgKopierziel::listBoxClick(const gui::ControlEvent& event) {
  // A click both selects the entry and confirms it.
  DialogWindow::listBoxClick(event);
  pshOk();
}

QString getKopierziel() {
  QStringList drives = getTargetDisks();
  if (drives.isEmpty()) drives = getAllDisks();
  if (drives.isEmpty()) {
    utlMessageAlert(QStringLiteral("Es sind keine entfernbaren Speichermedien\r\n(USB-Sticks, Speicherkarten, etc.) "
                                   "vorhanden.\r\nAbspeichern ist deshalb nicht möglich!"),
                    QStringLiteral("Wichtiger Hinweis"));
    return {};
  }
  DlgKopierziel::moduleDriveList() = drives;
  DlgKopierziel dlg(nullptr);
  // Cancel (2) or any other ending gives an empty result.
  if (dlg.exec() != 1) return {};
  return dlg.zielDisk().left(1);
}

}  // namespace vz
