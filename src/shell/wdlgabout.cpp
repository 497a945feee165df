/*
 * Opens the about dialog from its template and writes texts into its named fields, skipping a name
 * that has no control.
 */
#include "shell/wdlgabout.h"

#include "platform/gui/control.h"

namespace vz {

WdlgAbout::WdlgAbout(QWidget* owner) : DialogWindow(owner, u"wdlgAbout_GEN") {}

void WdlgAbout::setField(QStringView name, const QString& text) {
  if (gui::Control* c = control(name)) c->setText(text);
}

}  // namespace vz
