/*
 * Registers the update and internet commands with the shell, each as a callback that forwards to a
 * function of the update module. The two update-check commands differ only in the atStart flag.
 * Both start the wizard through the shell's INETUPDATE command, which runs runWizard.
 */
#include "update/updatecommands.h"

#include "core/winshell.h"
#include "update/dlginetupdate.h"
#include "update/newsfeed.h"
#include "update/updatecheck.h"

namespace vz {
namespace {

void runWizard(WinShell& shell) {
  std::function<void()> backup;
  // The wizard gets a backup hook only when the shell offers a BACKUP command; otherwise it
  // receives an empty function.
  if (shell.hasCommand(u"BACKUP")) backup = [&shell] { shell.runCommand(u"BACKUP"); };
  inetUpdate(&shell, backup);
}

}  // namespace

void registerUpdateCommands() {
  WinShell::registerCommand(QStringLiteral("INETUPDATE"), runWizard);
  WinShell::registerCommand(QStringLiteral("CHECKUPDATE"),
                            [](WinShell& shell) { checkUpdate(false, [&shell] { shell.runCommand(u"INETUPDATE"); }); });
  WinShell::registerCommand(QStringLiteral("CHECKUPDATESTART"),
                            [](WinShell& shell) { checkUpdate(true, [&shell] { shell.runCommand(u"INETUPDATE"); }); });
  WinShell::registerCommand(QStringLiteral("GETQXFEEDS"), [](WinShell& shell) { getQxFeeds(&shell); });
  WinShell::registerCommand(QStringLiteral("GETFEED"), [](WinShell& shell) { getFeed(&shell); });
  WinShell::registerCommand(QStringLiteral("INTERNETHOTLINE"), [](WinShell&) { internetHotline(); });
  WinShell::registerCommand(QStringLiteral("INTERNETFORUM"), [](WinShell&) { internetForum(); });
  WinShell::registerCommand(QStringLiteral("INTERNETHELPDESK"), [](WinShell&) { internetHelpDesk(); });
  WinShell::registerCommand(QStringLiteral("TELVARO"), [](WinShell&) { telvaro(); });
  WinShell::registerCommand(QStringLiteral("QXINTERNET"), [](WinShell&) { qxInternet(); });
}

}  // namespace vz
