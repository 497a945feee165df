#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::update {

// The main window's update, news and web-link commands: INETUPDATE, CHECKUPDATE,
// CHECKUPDATESTART, GETQXFEEDS, GETFEED, INTERNETHOTLINE, INTERNETFORUM, INTERNETHELPDESK,
// TELVARO, QXINTERNET. The update wizard offers a backup only when a "BACKUP" command exists.
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::update
