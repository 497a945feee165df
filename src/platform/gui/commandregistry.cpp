/*
 * Keeps the shell's commands and the window factories of dialog templates in two hashes keyed by
 * the lower-cased name, so lookups ignore case while names() returns the spelling stored with each
 * entry. A command either calls a function or opens a window of a registered window class. state()
 * checks the class at call time, so registering it later makes the opener ready. commands()
 * returns the single program-wide registry.
 */
#include "platform/gui/commandregistry.h"

#include "platform/base/actionnote.h"
#include "platform/gui/shellwindow.h"

namespace vz::gui {

namespace {
QString key(QStringView name) { return name.toString().toLower(); }
}  // namespace

void CommandRegistry::add(const QString& name, Run run) {
  // An empty function removes the command rather than storing one that could never run.
  if (!run) return remove(name);
  // A later add under the same name in any case replaces the entry, and names() then reports its
  // spelling.
  m_entries.insert(key(name), Entry{name, std::move(run), {}, {}});
}

void CommandRegistry::addOpener(const QString& name, const QString& windowClass, Show show) {
  m_entries.insert(key(name), Entry{name, {}, windowClass, std::move(show)});
}

void CommandRegistry::remove(const QString& name) { m_entries.remove(key(name)); }

CommandRegistry::State CommandRegistry::state(QStringView name) const {
  const auto it = m_entries.constFind(key(name));
  if (it == m_entries.constEnd()) return State::Unknown;
  if (it->run) return State::Ready;
  // An opener is ready only while its window class is registered; with no class or an unknown one
  // it stays planned.
  if (!it->windowClass.isEmpty() && WindowClasses::contains(it->windowClass)) return State::Ready;
  return State::Planned;
}

bool CommandRegistry::run(QStringView name, ShellWindow& shell, QWidget* owner) const {
  if (state(name) != State::Ready) return false;
  noteAction(QStringLiteral("Befehl ") + name.toString());
  const Entry entry = m_entries.value(key(name));  // a command may change the registry while it runs
  if (entry.run) {
    entry.run(shell);
    return true;
  }
  // The menu's window becomes the owner only when the shell shows the window itself; an opener
  // with its own Show always gets the shell as owner.
  QWidget* w = WindowClasses::create(entry.windowClass, owner && !entry.show ? owner : &shell);
  if (!w) return false;
  if (entry.show)
    entry.show(shell, w);
  else
    shell.openWindow(w);
  return true;
}

QStringList CommandRegistry::names() const {
  QStringList out;
  for (const Entry& e : m_entries) out << e.name;
  out.sort(Qt::CaseInsensitive);
  return out;
}

void CommandRegistry::addWindow(const QString& templateName, WindowFactory create) {
  if (create)
    m_windows.insert(key(templateName), std::move(create));
  else
    m_windows.remove(key(templateName));
}

WindowFactory CommandRegistry::window(QStringView templateName) const { return m_windows.value(key(templateName)); }

QStringList CommandRegistry::windowTemplates() const {
  // Keys are lower-cased, so template names come back in lower case.
  QStringList out = m_windows.keys();
  out.sort();
  return out;
}

CommandRegistry& commands() {
  static CommandRegistry registry;
  return registry;
}

}  // namespace vz::gui
