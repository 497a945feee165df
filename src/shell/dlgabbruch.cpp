/*
 * Builds the red refusal dialog: the window and its message control get a red background, and the
 * message shows as yellow plain text with Windows line breaks turned into newlines.
 */
#include "shell/dlgabbruch.h"

#include "platform/gui/controls.h"

namespace vz {

namespace {
const QColor kRed(255, 0, 0);
}

DlgAbbruch::DlgAbbruch(QWidget* owner, const QString& text) : DialogWindow(owner, u"dlgAbbruch_vo") {
  QPalette red = palette();
  red.setColor(QPalette::Window, kRed);
  setPalette(red);
  setAutoFillBackground(true);
  auto* message = control<gui::FixedText>(u"TXTMELDUNG");
  message->setTextFormat(Qt::PlainText);
  message->setBackground(kRed);
  message->setTextColor(Qt::yellow);
  QString shown = text;
  message->setText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

}  // namespace vz
