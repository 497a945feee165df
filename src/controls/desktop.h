#pragma once

class QWidget;
class QMainWindow;

namespace vz {

// Window helpers that need the desktop (Qt Widgets).

// Moves a top-level window, keeping its size, to the middle of the primary screen and repaints
// it. Nothing happens for a null window.
void centerOnDesktop(QWidget* window);

// Width of the primary screen in pixels; 0 when there is no screen.
int getScreenX();

// The main shell window that owns the window directly or through a chain of owners, starting
// with the window's owner; nullptr when there is none.
QMainWindow* getShell(QWidget* window);

}  // namespace vz
