#pragma once

namespace vz {

namespace gui {
class Menu;
class ShellWindow;
}  // namespace gui
class WinShell;

// Where the start gets its main window and menu from. The start creates the window hidden, shows
// it after the log-on and then gives it the menu; beyond that it calls the window's own commands
// by name (putMenu, fileCheck, checkJahr, checkUpdateStart, getFeed) when it has them.

// The main window, with the commands of the users and budget subsystems registered: the log-off
// at the exit ("LOGAUS", "ABMELDUNG" with its backup offer), the password change, and the active
// budget year for the menu.
WinShell* createMainWindow();

// The main window's menu with its toolbar and item pictures. Items whose command nothing in the
// program answers yet are disabled.
gui::Menu* createMainMenu(gui::ShellWindow& shell);

}  // namespace vz
