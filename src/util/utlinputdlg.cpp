/*
 * Runs a modal prompt whose controls are looked up by name in the dialog's layout. show() puts a
 * preset input into the edit field. okPb copies the field back before ending with 1, so input
 * changes only on OK and stays as it was on cancel, which ends with 2.
 */
#include "util/utlinputdlg.h"

#include <QKeySequence>
#include <QShortcut>

#include "platform/gui/helpdisplay.h"

namespace vz {

UtlInputDlg::UtlInputDlg(QWidget* owner) : gui::DialogWindow(owner, u"UtlInputDlg") {
  m_edit = control<gui::SingleLineEdit>(u"VALUETEXT");
  m_ok = control<gui::PushButton>(u"OKPB");
  m_cancel = control<gui::PushButton>(u"CANCELPB");
  m_prompt = control<gui::FixedText>(u"PROMPTTEXT");
  setCaption(QStringLiteral("Caption"));
  setObjectName(QStringLiteral("UTLINPUTDLG"));
  m_help = new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { m_help->show(QStringLiteral("UtlInputDlg")); });
}

QString UtlInputDlg::setPrompt(const QString& text) {
  m_prompt->setText(text);
  return text;
}

UtlInputDlg& UtlInputDlg::show() {
  if (!input.isEmpty()) m_edit->setText(input);
  if (exec() == 1) input = m_edit->text();
  return *this;
}

void UtlInputDlg::okPb() {
  input = m_edit->text();
  endDialog(1);
}

void UtlInputDlg::cancelPb() { endDialog(2); }

}  // namespace vz
