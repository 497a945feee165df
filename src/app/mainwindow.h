#pragma once

namespace vz {

namespace gui {
class Menu;
class ShellWindow;
}  // namespace gui
class WinShell;

// Where the start gets its main window and menu from. The start creates the window hidden, shows
// it after the log-on and then gives it the menu.

// The main window, with every subsystem's commands registered (registerCommands) and the active
// budget year for the menu.
WinShell* createMainWindow();

// The main window's menu with its toolbar and item pictures. Items whose command nothing in the
// program answers yet are disabled.
gui::Menu* createMainMenu(gui::ShellWindow& shell);

}  // namespace vz
