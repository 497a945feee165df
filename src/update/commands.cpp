/*
 * Binds the update, news and web-link command names to the update module's functions, and
 * registers the factory for the update dialog window. Each handler receives the shell window it
 * runs in. Both update checks hand checkUpdate a callback that runs INETUPDATE through the shell,
 * instead of calling the wizard themselves.
 */
#include "update/commands.h"

#include "platform/gui/commandregistry.h"
#include "platform/gui/shellwindow.h"
#include "update/dlginetupdate.h"
#include "update/newsfeed.h"
#include "update/updatecheck.h"
#include "update/updateplugin.h"

namespace vz::update {
namespace {

// The backup callback stays empty unless the shell knows a BACKUP command, and inetUpdate offers a
// backup only when the callback is non-empty. The lambda holds the shell by reference, which is
// valid because inetUpdate only calls it during its own run.
void runWizard(gui::ShellWindow& shell) {
  std::function<void()> backup;
  if (shell.hasCommand(u"BACKUP")) backup = [&shell] { shell.runCommand(u"BACKUP"); };
  inetUpdate(&shell, backup);
}

}  // namespace

void registerCommands(gui::CommandRegistry& r) {
  r.add(QStringLiteral("INETUPDATE"), runWizard);
  // No menu item reaches it; the plug-in form of the update for the administrator's own tool.
  r.add(QStringLiteral("INETUPDATE_ALT"), [](gui::ShellWindow& shell) { inetUpdateAlt(&shell); });
  // This passes false to checkUpdate, and CHECKUPDATESTART passes true; otherwise the two commands
  // are the same.
  r.add(QStringLiteral("CHECKUPDATE"),
        [](gui::ShellWindow& shell) { checkUpdate(false, [&shell] { shell.runCommand(u"INETUPDATE"); }); });
  r.add(QStringLiteral("CHECKUPDATESTART"),
        [](gui::ShellWindow& shell) { checkUpdate(true, [&shell] { shell.runCommand(u"INETUPDATE"); }); });
  r.add(QStringLiteral("GETQXFEEDS"), [](gui::ShellWindow& shell) { getQxFeeds(&shell); });
  r.add(QStringLiteral("GETFEED"), [](gui::ShellWindow& shell) { getFeed(&shell); });
  r.add(QStringLiteral("INTERNETHOTLINE"), [](gui::ShellWindow&) { internetHotline(); });
  r.add(QStringLiteral("INTERNETFORUM"), [](gui::ShellWindow&) { internetForum(); });
  r.add(QStringLiteral("INTERNETHELPDESK"), [](gui::ShellWindow&) { internetHelpDesk(); });
  r.add(QStringLiteral("TELVARO"), [](gui::ShellWindow&) { telvaro(); });
  r.add(QStringLiteral("QXINTERNET"), [](gui::ShellWindow&) { qxInternet(); });
  // The factory is registered under the same resource name that the DlgInetUpdate constructor
  // passes to DialogWindow.
  r.addWindow(QStringLiteral("dlgInetUpdate_vo"), [](QWidget* o) { return new DlgInetUpdate(o); });
}

}  // namespace vz::update
