/*
 * Adds "FILECHECK", which runs fileCheck(true), and "REORGANISATION", which runs reorganisation()
 * with the logged-on workstation count.
 */
#include "data/commands.h"

#include "data/filecheck.h"
#include "data/reorganisation.h"
#include "platform/gui/commandregistry.h"

namespace vz::data {

void registerCommands(gui::CommandRegistry& r, std::function<int()> userCount) {
  r.add(QStringLiteral("FILECHECK"), [](gui::ShellWindow&) { fileCheck(true); });
  // Without a count function, 1 workstation is assumed.
  r.add(QStringLiteral("REORGANISATION"),
        [userCount](gui::ShellWindow&) { reorganisation(userCount ? userCount() : 1); });
}

}  // namespace vz::data
