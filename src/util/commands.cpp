/*
 * Registers UtlInputDlg with the registry under that name, built for an owner widget.
 */
#include "util/commands.h"

#include "platform/gui/commandregistry.h"
#include "util/utlinputdlg.h"

namespace vz::util {

void registerCommands(gui::CommandRegistry& r) {
  r.addWindow(QStringLiteral("UtlInputDlg"), [](QWidget* o) { return new UtlInputDlg(o); });
}

}  // namespace vz::util
