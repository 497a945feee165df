#pragma once

#include "platform/gui/shellwindow.h"

namespace vz {

// The main window until the program's shell class takes its place: the title, the status bar
// with its clock, the menu the start gives it, and the way out through the quit question with
// the workstation's log-off. It answers "&Ende" and "&Passwort ändern"; the other commands come
// with their windows.
class StartShell : public gui::ShellWindow {
  Q_OBJECT
 public:
  explicit StartShell(QWidget* parent = nullptr);

  Q_INVOKABLE void ende() { close(); }
  Q_INVOKABLE void neuPasswort();
  // "Programm wirklich beenden?"; on Yes the menu goes, the workstation logs off (log table, then
  // QXuser.INI with the backup offer) and the child windows close.
  bool queryClose() override;
  // The product's name in the middle of the empty window area.
  void expose(QPainter& painter, const QRect& rect) override;
};

}  // namespace vz
