/*
 * Runs the login dialog. The constructor wires the two edit fields, and editChange keeps "Ok" and
 * the password row in step with what is typed. The event filter turns Enter into a click on "Ok",
 * and pshOk hands the stored check to confirmPassword, which the password change dialog uses too.
 * The attempt counter lives in the dialog, so refusals add up across tries until the dialog ends.
 */
#include "users/dlgpasswort.h"

#include <QKeyEvent>

#include "controls/slestandard.h"
#include "core/placement.h"
#include "platform/gui/controls.h"

namespace vz {
namespace {
constexpr int kUserLength = 15;  // the user name column of the workstation log

bool blank(const QString& s) { return s.trimmed().isEmpty(); }
}  // namespace

// Until setCheck gives a real test, the default check accepts any name and password.
DlgPasswort::DlgPasswort(QWidget* owner)
    : DialogWindow(owner, u"dlgPasswort_vo"), m_check([](const QString&, const QString&) { return true; }) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  m_user = new SleStandard(this, 101);      // SLEBENUTZER
  m_password = new SleStandard(this, 103);  // SLEPASSWORT
  m_passwordLabel = control<gui::FixedText>(u"TXTPASSWORT");
  m_ok = control<gui::PushButton>(u"PSHOK");
  m_user->setTextLimit(kUserLength);
  m_password->setTextLimit(kPasswordLength);
  m_password->setPassword(true);
  m_user->installEventFilter(this);
  m_password->installEventFilter(this);
  // Everything past the name starts disabled; editChange opens it as text arrives.
  m_ok->setEnabled(false);
  m_passwordLabel->setEnabled(false);
  m_password->setEnabled(false);
  m_user->setFocus();
}

QString DlgPasswort::benutzer() const { return m_user->text(); }
void DlgPasswort::setBenutzer(const Value& value) { m_user->setText(value.toString()); }
QString DlgPasswort::passwort() const { return m_password->text(); }

void DlgPasswort::setCheck(Check check) {
  if (check) m_check = std::move(check);
}

void DlgPasswort::editChange(const gui::ControlEvent& event) {
  // Recomputed on every change of either field, so blanking either one disables "Ok" again.
  m_ok->setEnabled(!blank(m_user->text()) && !blank(m_password->text()));
  if (event.control != m_user) return;
  const bool named = !blank(m_user->text());
  m_passwordLabel->setEnabled(named);
  m_password->setEnabled(named);
}

bool DlgPasswort::eventFilter(QObject* watched, QEvent* event) {
  // "Ok" is the default button; the edit fields would only move the focus on Enter.
  if (event->type() == QEvent::KeyPress && (watched == m_user || watched == m_password)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_ok->isEnabled()) {
      m_ok->click();
      return true;
    }
  }
  return gui::DialogWindow::eventFilter(watched, event);
}

void DlgPasswort::pshOk() {
  // "Ok" is the default button: Enter reaches here while it is disabled too.
  if (!m_ok->isEnabled()) return;
  // True means a refused password with tries left, so the field is emptied for the next try; on
  // false the dialog has already ended.
  if (!confirmPassword(*this, m_attempts, [this] { return m_check(benutzer(), passwort()); })) return;
  m_password->clear();
  m_password->setFocus();
}

bool confirmPassword(gui::DialogWindow& dialog, PasswordAttempts& attempts, const std::function<bool()>& check) {
  bool accepted = false;
  {
    const WaitCursor wait;  // the digest takes a moment
    accepted = check();
  }
  // The wait cursor is gone by this point, so neither the end nor the warning box runs under it.
  if (accepted) {
    dialog.endDialog(1);
    return false;
  }
  const PasswordAttempts::Failure failure = attempts.fail();
  messageBox(failure.box);
  if (failure.giveUp) {
    dialog.endDialog(2);
    return false;
  }
  return true;
}

}  // namespace vz
