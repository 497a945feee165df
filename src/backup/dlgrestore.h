#pragma once

#include <QString>
#include <array>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

// The choice of the backup to restore: a source drive, then one of its seven weekday slots
// (each shown with the date and time of its info file; a weekday without a slot cannot be
// chosen) or a folder of the user's own. It opens on the drive of the last backup (or the first
// drive holding one). Changing the drive keeps the chosen weekday only when the new drive has that
// slot, so the choice always names a slot of the drive shown.
class DlgRestore : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgRestore(QWidget* owner = nullptr);

  // The letter of the chosen drive; empty when none is chosen.
  QString laufwerk() const;
  // "1" … "7" for a weekday, "8" for a folder of one's own, empty when nothing is pressed.
  QString tag() const;
  // Fills the seven weekday lines for the drive.
  void tageInfos(const QString& drive);

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel();
  void listBoxSelect(const gui::ControlEvent& event) override;

 private:
  void clearDay();
  void preselectDrive(const QString& lastDrive);
  static bool holdsBackup(const QString& drive);
  gui::ComboBox* m_drives;
  gui::RadioButtonGroup* m_days;
  std::array<gui::RadioButton*, 8> m_buttons{};
  std::array<gui::FixedText*, 7> m_lines{};
};

}  // namespace vz
