#pragma once

#include <QString>
#include <functional>

#include "platform/base/value.h"
#include "platform/gui/dialogwindow.h"
#include "users/passwordstore.h"

namespace vz {

namespace gui {
class PushButton;
class FixedText;
}  // namespace gui
class SleStandard;

// The login: a user name (any, up to 15 characters) and the program password (up to 10, masked,
// taken exactly as typed). "Ok" is enabled once both hold more than blanks; it asks the check the
// creator gave, and Enter in either field acts as "Ok" while it is enabled (else Enter moves on). A wrong password
// is answered with a warning and the password field is emptied; the third ends the dialog as
// "Abbruch" does, with 2. Accepted: 1.
class DlgPasswort : public gui::DialogWindow {
  Q_OBJECT
 public:
  using Check = std::function<bool(const QString& user, const QString& password)>;

  explicit DlgPasswort(QWidget* owner);

  QString benutzer() const;
  void setBenutzer(const Value& value);
  QString passwort() const;
  // An empty check is ignored; without one every entry is accepted.
  void setCheck(Check check);
  int failures() const { return m_attempts.failures(); }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  void editChange(const gui::ControlEvent& event) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SleStandard* m_user;
  SleStandard* m_password;
  gui::FixedText* m_passwordLabel;
  gui::PushButton* m_ok;
  Check m_check;
  PasswordAttempts m_attempts{PasswordAttempts::Dialog::Login};
};

// The confirm step of the password dialogs: asks `check` under a wait cursor. Accepted: the
// dialog ends with 1. Refused: the warning of `attempts`, and the last allowed attempt ends the
// dialog with 2 as "Abbruch" does. True when the user may try again.
bool confirmPassword(gui::DialogWindow& dialog, PasswordAttempts& attempts, const std::function<bool()>& check);

}  // namespace vz
