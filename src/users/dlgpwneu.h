#pragma once

#include <QString>
#include <functional>

#include "platform/gui/dialogwindow.h"
#include "users/passwordstore.h"

namespace vz {

namespace gui {
class FixedText;
class HelpDisplay;
class PushButton;
class SingleLineEdit;
}  // namespace gui

// The password change: the current password in the first row, the new one in the second and
// again in the third. Nothing is said about the current password while it is typed (that would
// tell its length); it is checked when the user confirms with "&OK": a wrong one is answered
// with a warning and the first row is emptied for another try, and the third wrong one ends the
// dialog as "&Abbruch" does, with 2. "&OK" is enabled while the current password holds more than
// blanks and the two new entries agree by the rule for a new password. Accepted: 1, and
// passwort() is the new password.
//
// On the first start there is no current password: Mode::First asks for the new one twice only.
class DlgPwNeu : public gui::DialogWindow {
  Q_OBJECT
 public:
  enum class Mode { Change, First };
  using Check = std::function<bool(const QString& user, const QString& password)>;

  explicit DlgPwNeu(QWidget* owner, Mode mode = Mode::Change);

  QString passwort() const;
  // The test of the current password (the login's check by default); an empty one is ignored.
  void setCheck(Check check);
  int failures() const { return m_attempts.failures(); }
  gui::HelpDisplay* helpDisplay() const { return m_help; }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHelp();
  void editChange(const gui::ControlEvent& event) override;
  void editFocusChange(const gui::ControlEvent& event) override;

 private:
  void applyOkRule();

  Mode m_mode;
  gui::SingleLineEdit* m_old;
  gui::SingleLineEdit* m_new;
  gui::SingleLineEdit* m_repeat;
  gui::FixedText* m_newLabel;
  gui::FixedText* m_repeatLabel;
  gui::PushButton* m_ok;
  gui::HelpDisplay* m_help;
  Check m_check = checkPasswort;
  PasswordAttempts m_attempts{PasswordAttempts::Dialog::Change};
};

// The menu command "&Passwort ändern" of the main window: the dialog with the window as owner,
// then the question whether to take the new password over, storing it, and the notices.
void neuPasswortCommand(QWidget* shell);

// The first start's dialog for the password; nullopt when the user cancels.
std::optional<QString> askFirstPassword(QWidget* owner, const QString& caption);

}  // namespace vz
