/*
 * Places and finds windows: centres a window on the primary screen, reports that screen's width,
 * and walks the owner chain up to the nearest QMainWindow.
 */
#include "controls/desktop.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace vz {

void centerOnDesktop(QWidget* window) {
  if (!window) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect desk = screen->geometry();
  const QSize size = window->frameGeometry().size();
  // Each half is taken separately with integer division. A 1920-wide screen and an 801-wide window
  // give 960 - 400 = 560.
  window->move(desk.x() + desk.width() / 2 - size.width() / 2, desk.y() + desk.height() / 2 - size.height() / 2);
  window->update();
}

int getScreenX() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

QMainWindow* getShell(QWidget* window) {
  // The search starts at the parent, so a QMainWindow passed in is not returned for itself.
  for (QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* shell = qobject_cast<QMainWindow*>(w)) return shell;
  return nullptr;
}

}  // namespace vz
