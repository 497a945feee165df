#include "data/commands.h"

#include "data/dlgrestore2.h"
#include "data/filecheck.h"
#include "data/reorganisation.h"
#include "platform/gui/commandregistry.h"

namespace vz::data {

void registerCommands(gui::CommandRegistry& r, std::function<int()> userCount) {
  r.add(QStringLiteral("FILECHECK"), [](gui::ShellWindow&) { fileCheck(); });
  r.add(QStringLiteral("REORGANISATION"),
        [userCount](gui::ShellWindow&) { reorganisation(userCount ? userCount() : 1); });
  r.addWindow(QStringLiteral("dlgRestore2_vo"), [](QWidget* o) { return new DlgRestore2(o, {}); });
}

}  // namespace vz::data
