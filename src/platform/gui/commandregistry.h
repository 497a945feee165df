#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

#include "platform/gui/dispatch.h"

namespace vz::gui {

class ShellWindow;

// The shell's commands: what a menu item, toolbar button or accelerator of the main menu runs,
// found by the menu's command name in any case. Each subsystem adds its commands, its window
// openers and the windows of its templates from its own folder (`registerCommands(registry)`,
// called once by the program's start); the shell knows none of them by name.
//
// A name is in one of three states: unknown (a misspelling; a test fails on it), planned (an
// opener whose window class is not registered: its item stays disabled) or ready.
class CommandRegistry {
 public:
  using Run = std::function<void(ShellWindow& shell)>;
  // Called after an opener created its window (caption, table, then show it); unset: the shell
  // shows it (ShellWindow::openWindow).
  using Show = std::function<void(ShellWindow& shell, QWidget* window)>;
  enum class State { Unknown, Planned, Ready };

  // A command; replaces one of the same name.
  void add(const QString& name, Run run);
  // A method of the shell class, checked by the compiler; does nothing in a shell of another class.
  template <class Shell, class R>
  void add(const QString& name, R (Shell::*method)()) {
    add(name, [method](ShellWindow& shell) {
      if (auto* s = dynamic_cast<Shell*>(&shell)) (s->*method)();
    });
  }
  // An opener: a new window of the window class (WindowClasses) with the shell as owner. Planned
  // while the class is not registered, so the item follows the class.
  void addOpener(const QString& name, const QString& windowClass, Show show = {});
  void remove(const QString& name);

  State state(QStringView name) const;
  bool isReady(QStringView name) const { return state(name) == State::Ready; }
  // Runs a ready command with the shell; false when it is not ready. An opener without a Show of
  // its own creates its window with `owner` when given (the window whose menu chose it).
  bool run(QStringView name, ShellWindow& shell, QWidget* owner = nullptr) const;
  QStringList names() const;

  // The behaviour class of a dialog template, so that every template can be built with its
  // class (the registry test checks that each push button reaches a method).
  void addWindow(const QString& templateName, WindowFactory create);
  WindowFactory window(QStringView templateName) const;
  QStringList windowTemplates() const;

 private:
  struct Entry {
    QString name;
    Run run;
    QString windowClass;
    Show show;
  };
  QHash<QString, Entry> m_entries;
  QHash<QString, WindowFactory> m_windows;
};

// The program's registry.
CommandRegistry& commands();

}  // namespace vz::gui
