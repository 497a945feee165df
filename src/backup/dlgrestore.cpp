/*
 * The restore dialog lets the user choose a drive and either one of seven weekday backup slots or
 * an own choice (value 8). At start, the drive of the last registered backup is preselected if it
 * holds a backup, otherwise the first non-A drive that holds one. tageInfos fills each weekday
 * line with the date and time read from that slot's __BACKUP.QXKE and enables only the slots it
 * found. Choosing another drive refreshes the lines. pshOk ends with 1 after a confirmation (the
 * own choice needs none), and cancel ends with 2.
 */
#include "backup/dlgrestore.h"

#include <QButtonGroup>
#include <QFile>
#include <QShortcut>

#include "backup/backup.h"
#include "backup/drives.h"
#include "backup/restore.h"
#include "controls/myfixedtext.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

namespace {
// The order fixes the values: entry i gets i + 1, so RBDMONTAG is 1, RBDSONNTAG is 7 and RBDEIGEN
// is 8. tag() returns these numbers, and m_buttons and m_lines are indexed by value − 1.
const char* kButtons[] = {"RBDMONTAG",  "RBDDIENSTAG", "RBDMITTWOCH", "RBDDONNERSTAG",
                          "RBDFREITAG", "RBDSAMSTAG",  "RBDSONNTAG",  "RBDEIGEN"};
}

DlgRestore::DlgRestore(QWidget* owner) : DialogWindow(owner, u"dlgRestore_vo") {
  m_drives = control<gui::ComboBox>(u"CMBDRIVES");
  m_days = control<gui::RadioButtonGroup>(u"RBDGROUPTAGE");
  std::vector<std::pair<QString, Value>> values;
  for (int i = 0; i < 8; ++i) {
    m_buttons[i] = control<gui::RadioButton>(QString::fromLatin1(kButtons[i]));
    values.emplace_back(QString::fromLatin1(kButtons[i]), Value(double(i + 1)));
  }
  m_days->fillUsing(values);
  new MyFixedText(this, 112);
  new MyFixedText(this, 113);
  new MyFixedText(this, 114);
  for (int i = 0; i < 7; ++i) {
    new MyFixedText(this, 120 + i);
    m_lines[i] = control<gui::FixedText>(QStringLiteral("TXTTAG%1").arg(i + 1));
    m_lines[i]->setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 8));
  }
  // Each entry's text is the drive's display text and its value is the letter.
  for (const QString& letter : getAllDisks()) m_drives->addItem(driveText(letter, true), letter);

  const IniFile ini(globalText("CINIPFAD") + globalText("QXINIDATEI"));
  const QString section = QStringLiteral("Sicherheitskopie");
  const QString last = ini.getString(section, QStringLiteral("Laufwerk"));
  // Only the first letter of the setting is used, upper-cased, so " e:\" gives "E".
  preselectDrive(last.trimmed().left(1).toUpper());
  control(u"TXTDATUM")->setText(ini.getString(section, QStringLiteral("Datum")));
  control(u"TXTUHRZEIT")->setText(ini.getString(section, QStringLiteral("Uhrzeit")));
  control(u"TXTLAUFWERK")->setText(last.trimmed().isEmpty() ? last : driveText(last));
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this);
  connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
          [help] { help->show(QStringLiteral("Einlesen")); });
}

QString DlgRestore::laufwerk() const {
  const int i = m_drives->currentIndex();
  // The selected entry counts only while the edit text still equals its text.
  if (i >= 0 && m_drives->itemText(i) == m_drives->currentText()) return m_drives->itemValue(i).toString();
  // A typed text names the drive by its name.
  for (int k = 0; k < m_drives->itemCount(); ++k)
    if (m_drives->itemText(k).compare(m_drives->currentText().trimmed(), Qt::CaseInsensitive) == 0)
      return m_drives->itemValue(k).toString();
  // Text that matches no entry gives "?", and blank text gives an empty result.
  return m_drives->currentText().trimmed().isEmpty() ? QString() : QStringLiteral("?");
}

QString DlgRestore::tag() const {
  const Value v = m_days->value();
  return v.isNil() ? QString() : QString::number(int(v.toNumber()));
}

// The drive shown at first is the one of the last registered backup, else the first that holds a
// backup; the lines then show what can be chosen, and "Weiter" needs no further drive choice.
void DlgRestore::preselectDrive(const QString& lastDrive) {
  int chosen = -1;
  // The first loop tries only the recorded drive. The second skips letters starting with A, so
  // drive A is never probed here.
  for (int i = 0; i < m_drives->itemCount() && chosen < 0; ++i)
    if (!lastDrive.isEmpty() && m_drives->itemValue(i).toString() == lastDrive && holdsBackup(lastDrive)) chosen = i;
  for (int i = 0; i < m_drives->itemCount() && chosen < 0; ++i) {
    const QString letter = m_drives->itemValue(i).toString();
    if (!letter.startsWith(QLatin1Char('A'), Qt::CaseInsensitive) && holdsBackup(letter)) chosen = i;
  }
  m_drives->selectItem(chosen);
  clearDay();
  if (chosen >= 0) {
    tageInfos(m_drives->itemValue(chosen).toString());
  } else {
    // When no drive holds a backup, every day stays selectable and the lines are blank.
    for (gui::FixedText* line : m_lines) line->setText(QString());
    for (gui::RadioButton* b : m_buttons) b->setEnabled(true);
  }
}

bool DlgRestore::holdsBackup(const QString& drive) {
  const QString root = driveRoot(drive);
  if (root.isEmpty()) return false;
  for (int day = 1; day <= 7; ++day)
    if (QFile::exists(slotFolder(root, day) + QStringLiteral("__BACKUP.QXKE"))) return true;
  return false;
}

void DlgRestore::clearDay() {
  // The buttons form an exclusive group, which never lets the last checked one go by itself.
  for (gui::RadioButton* b : m_buttons) {
    QButtonGroup* group = b->group();
    if (group) group->setExclusive(false);
    b->setChecked(false);
    if (group) group->setExclusive(true);
  }
}

void DlgRestore::tageInfos(const QString& drive) {
  const QString root = driveRoot(drive);
  for (int day = 1; day <= 7; ++day) {
    QString date = QStringLiteral("--"), time = QStringLiteral("--");
    QFile info(root.isEmpty() ? QString() : slotFolder(root, day) + QStringLiteral("__BACKUP.QXKE"));
    const bool found = !root.isEmpty() && info.open(QIODevice::ReadOnly);
    if (found) {
      // The first 20 bytes are padded with spaces, so a short file still splits safely: 10
      // characters of date, then 8 of time. A missing file shows "--" for both.
      const QString head = QString::fromLatin1(info.read(20)).leftJustified(20, QLatin1Char(' '));
      date = head.left(10);
      time = head.mid(10, 8);
    }
    m_buttons[day - 1]->setEnabled(found);
    m_lines[day - 1]->setText(date + QStringLiteral("  /  ") + time);
  }
}

void DlgRestore::listBoxSelect(const gui::ControlEvent& event) {
  DialogWindow::listBoxSelect(event);
  if (event.control != m_drives) return;
  const QString letter = laufwerk();
  // A blank choice and drives starting with A leave the lines of the previous drive in place.
  if (letter.isEmpty() || letter.startsWith(QLatin1Char('A'), Qt::CaseInsensitive)) return;
  tageInfos(letter);
  // A weekday stays chosen when the new drive has that slot too.
  const QString day = tag();
  // The own choice (8) always stays chosen. A weekday is cleared only when the new drive lacks
  // that slot.
  if (!day.isEmpty() && day != QLatin1String("8") && !m_buttons[day.toInt() - 1]->isEnabled()) clearDay();
}

void DlgRestore::pshOk() {
  // Only blank text is refused here. Text that matches no drive passes.
  if (m_drives->currentText().trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Bitte ein Laufwerk auswählen!"), QStringLiteral("Info"));
    m_drives->setFocus();
    return;
  }
  const QString day = tag();
  if (day.isEmpty()) {
    utlMessageInfo(QStringLiteral("Es wurde kein Tag zum Einlesen gewählt."), QStringLiteral("Info"));
    return;
  }
  // The own choice ends at once without the confirmation question.
  if (day == QLatin1String("8")) {
    endDialog(1);
    return;
  }
  // The question names the backup and what happens to the data now in use.
  MessageRequest question;
  question.icon = MsgIcon::Question;
  question.caption = QStringLiteral("Abfrage");
  question.text = QStringLiteral(
                      "Wollen Sie die gewählte Sicherung tatsächlich einlesen?\r\n\r\n%1:  %2\r\n\r\n"
                      "Die jetzigen Daten werden dabei durch die Daten der Sicherung ersetzt.")
                      .arg(weekdayName(day.toInt()), m_lines[day.toInt() - 1]->text());
  question.buttons = MsgButtons::YesNoCancel;
  question.defaultButton = MsgAnswer::Cancel;
  // No leaves the dialog open so the user can choose again. Cancel, which is also the default
  // button, ends with 2.
  switch (UiService::instance().message(question)) {
    case MsgAnswer::Yes:
      endDialog(1);
      break;
    case MsgAnswer::Cancel:
      endDialog(2);
      break;
    default:
      break;
  }
}

void DlgRestore::pshCancel() { endDialog(2); }

}  // namespace vz
