#pragma once

namespace vz {

namespace gui {
class Menu;
class ShellWindow;
}  // namespace gui

// Where the start gets its main window and menu from. The start creates the window hidden, shows
// it after the log-on and then gives it the menu. Beyond that it calls the window's own commands
// by name when it has them (putMenu, fileCheck, checkJahr, checkUpdateStart, getFeed), so a shell
// class with these methods takes them over without a change here.

// The main window (the shell class plugs in here).
gui::ShellWindow* createMainWindow();

// The main menu with its toolbar and item pictures. Items whose command nothing in the program
// answers yet (no method of the shell, no window class of that name) are disabled.
gui::Menu* createMainMenu(gui::ShellWindow& shell);

// The active budget year into CRECHNUNGSJAHR and into the captions of the budget and journal
// items, for a main window without a putMenu of its own.
void putMenu(gui::ShellWindow& shell);

}  // namespace vz
