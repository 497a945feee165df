/*
 * Runs the password dialog in two modes. Change asks for the current password and checks it
 * through confirmPassword when "&OK" is pressed; First skips that row and ends once two acceptable
 * new entries are given. editChange and editFocusChange feed applyOkRule, the one place that
 * decides whether "&OK" is enabled, and pshOk calls it again before acting. The two free functions
 * show the dialog modally and return the new password only when it ended with 1.
 */
#include "users/dlgpwneu.h"

#include "controls/slestandard.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"
#include "users/dlgpasswort.h"

namespace vz {
namespace {
const QString kNewLabel = QStringLiteral("Neues Passwort?");
const QString kRepeatLabel = QStringLiteral("2. Eingabe");

}  // namespace

DlgPwNeu::DlgPwNeu(QWidget* owner, Mode mode)
    : DialogWindow(owner, u"dlgPWNeu_vo"),
      m_mode(mode),
      m_old(new SleStandard(this, 101)),     // SLEPWALT
      m_new(new SleStandard(this, 102)),     // SLEPWNEU
      m_repeat(new SleStandard(this, 103)),  // SLEPWNEU2
      m_newLabel(control<gui::FixedText>(u"TXT2")),
      m_repeatLabel(control<gui::FixedText>(u"TXT3")),
      m_ok(control<gui::PushButton>(u"PSHOK")),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  for (SleStandard* edit : {m_old, m_new, m_repeat}) {
    edit->setTextLimit(kPasswordLength);
    edit->setPassword(true);
  }
  m_ok->setEnabled(false);
  m_new->setEnabled(false);
  m_repeat->setEnabled(false);
  // Every row says what it is for from the start, whether or not it is open yet.
  m_newLabel->setText(kNewLabel);
  m_repeatLabel->setText(kRepeatLabel);
  // With no current password the first row is hidden, and the new rows are open from the start.
  if (m_mode == Mode::First) {
    control<gui::FixedText>(u"TXT1")->setText(QStringLiteral("Passwort festlegen:"));
    m_old->hide();
    m_old->setEnabled(false);
    m_newLabel->setText(kNewLabel);
    m_new->setEnabled(true);
    m_repeat->setEnabled(true);
    m_new->setFocus();
  } else {
    m_old->setFocus();
  }
}

QString DlgPwNeu::passwort() const { return m_new->text(); }

void DlgPwNeu::setCheck(Check check) {
  if (check) m_check = std::move(check);
}

void DlgPwNeu::applyOkRule() {
  // In First mode the hidden first row counts as given, so only the new entries decide.
  const bool currentGiven = m_mode == Mode::First || !m_old->text().trimmed().isEmpty();
  m_ok->setEnabled(currentGiven && !m_new->text().trimmed().isEmpty() &&
                   newPasswordAcceptable(m_new->text(), m_repeat->text()));
}

void DlgPwNeu::editChange(const gui::ControlEvent& event) {
  if (event.control == m_old) {
    // The new rows open once something is typed; whether it is right is told at "&OK" only.
    if (!m_old->text().trimmed().isEmpty() && !m_new->isEnabled()) {
      m_newLabel->setText(kNewLabel);
      m_new->setEnabled(true);
      m_repeat->setEnabled(true);
    }
    applyOkRule();
  } else if (event.control == m_new) {
    // Once a new password is typed the current one is frozen; pshOk opens it again after a refused
    // try.
    if (m_mode == Mode::Change && !m_new->text().isEmpty()) m_old->setEnabled(false);
    applyOkRule();
  } else if (event.control == m_repeat) {
    applyOkRule();
    if (m_ok->isEnabled()) m_repeatLabel->setText(kRepeatLabel);
  }
}

void DlgPwNeu::editFocusChange(const gui::ControlEvent& event) {
  // Only the new row's loss of focus re-runs the rule; gaining focus, or events of other rows, do
  // nothing here.
  if (event.control != m_new || event.gotFocus) return;
  m_repeatLabel->setText(kRepeatLabel);
  applyOkRule();
}

void DlgPwNeu::pshOk() {
  applyOkRule();
  if (!m_ok->isEnabled()) return;
  if (m_mode == Mode::First) {
    endDialog(1);
    return;
  }
  // The check gets an empty user name and the current password; true means a refused try with
  // attempts left.
  if (!confirmPassword(*this, m_attempts, [this] { return m_check(QString(), m_old->text()); })) return;
  // The first row was disabled while a new password was typed, so it is opened and emptied here;
  // the rule then keeps "&OK" disabled until that row is filled again.
  m_old->setEnabled(true);
  m_old->clear();
  m_old->setFocus();
  applyOkRule();
}

void DlgPwNeu::pshHelp() { m_help->show(helpTopic()); }

void neuPasswortCommand(QWidget* shell) {
  // The dialog is handed to neuPasswort as a function. It yields nullopt on "&Abbruch" and after
  // the last wrong try, both of which end the dialog with 2.
  neuPasswort([shell]() -> std::optional<QString> {
    DlgPwNeu dialog(shell);
    if (dialog.exec() != 1) return std::nullopt;
    return dialog.passwort();
  });
}

std::optional<QString> askFirstPassword(QWidget* owner, const QString& caption) {
  DlgPwNeu dialog(owner, DlgPwNeu::Mode::First);
  dialog.setCaption(caption);
  dialog.center();
  if (dialog.exec() != 1) return std::nullopt;
  return dialog.passwort();
}

}  // namespace vz
