/*
 * Turns a registered menu template into Qt pop-ups and actions, keeps each numbered item's label,
 * and sends clicks, accelerators and toolbar buttons through trigger, which emits commandTriggered
 * and hands the command name to dispatchCommand. Templates register during static initialisation
 * under a lower-cased name, so lookups ignore case. build walks the entries in template order,
 * tracking the open pop-up of each level. enableItem and updatePopups then derive each pop-up's
 * enabled state from its entries and its own switch. A ToolBar given to setToolBar is owned by the
 * menu and copies its items' enabled states.
 */
#include "platform/gui/menu.h"

#include <QAction>
#include <QMenu>
#include <QtGlobal>
#include <stdexcept>

#include "platform/gui/images.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"

namespace vz::gui {

namespace {
// A function-local static is built on first use, so registrars in any translation unit can insert
// into it during static initialisation whatever their order.
QHash<QString, const MenuTemplate*>& menuRegistry() {
  static QHash<QString, const MenuTemplate*> r;
  return r;
}
}  // namespace

// Both sides are lower-cased, so "MENSHELL_VO" finds the template registered as "menShell_vo"; an
// unknown name gives nullptr.
const MenuTemplate* findMenuTemplate(QStringView name) { return menuRegistry().value(name.toString().toLower()); }

detail::MenuRegistrar::MenuRegistrar(const MenuTemplate& t) {
  const QString key = QString::fromUtf8(t.name).toLower();
  // A second template whose name matches in any case aborts the program rather than replacing the
  // first. Only the pointer is kept, so a registered template must outlive every lookup.
  if (menuRegistry().contains(key)) qFatal("menu template \"%s\" is defined twice", t.name);
  menuRegistry().insert(key, &t);
}

Menu::Menu(QObject* parent) : QObject(parent) {}

Menu::Menu(const MenuTemplate& t, QObject* parent) : QObject(parent) { build(t); }

Menu::Menu(QStringView templateName, QObject* parent) : QObject(parent) {
  const MenuTemplate* t = findMenuTemplate(templateName);
  if (!t) throw std::invalid_argument("no menu template named \"" + templateName.toString().toStdString() + "\"");
  build(*t);
}

// Bar-level pop-ups are made without a Qt parent, so the menu deletes them, and inner pop-ups go
// with them. The toolbar is deleted explicitly because the menu owns it whatever its Qt parent is;
// once it is gone the QPointer is null and the delete does nothing.
Menu::~Menu() {
  qDeleteAll(m_popups);
  delete m_toolBar.data();
}

void Menu::build(const MenuTemplate& t) {
  // For popup(0), item(1), separator(1), item(1), open becomes [the bar pop-up], and each level-1
  // entry goes into open[0].
  QList<QMenu*> open;  // open[level]: the pop-up of that level whose entries follow
  for (const MenuEntry& e : t.entries) {
    // An entry deeper than the open pop-ups allow has no holder and is skipped with a warning. For
    // example, a level-2 entry while only a level-0 pop-up is open: open.size() is 1.
    QMenu* holder = e.level > 0 && e.level <= open.size() ? open[e.level - 1] : nullptr;
    if (e.level > 0 && !holder) {
      qWarning("menu %s: entry \"%s\" has no pop-up above it", t.name, e.caption);
      continue;
    }
    const QString caption = QString::fromUtf8(e.caption);
    switch (e.kind) {
      case MenuEntryKind::Separator:
        if (holder) holder->addSeparator();
        break;
      case MenuEntryKind::Popup: {
        // A pop-up added with addMenu belongs to its holder; a bar pop-up is created free-standing
        // and goes into m_popups.
        QMenu* popup = holder ? holder->addMenu(caption) : new QMenu(caption);
        m_allPopups.append(popup);
        if (!holder) {
          m_popups.append(popup);
          m_bar.append(popup->menuAction());
        }
        // Truncating closes the deeper pop-ups of an earlier branch. After popup(1,A), popup(2,B),
        // popup(1,C), open has size 2, so a following item(3) is refused instead of landing in B.
        open.resize(e.level + 1);
        open[e.level] = popup;
        if (e.id) m_actions.insert(e.id, popup->menuAction());
        break;
      }
      case MenuEntryKind::Item: {
        // Bar-level items have no QMenu to own them, so the menu itself parents them.
        QAction* a = newAction(e.id, caption, holder ? static_cast<QObject*>(holder) : this);
        if (holder)
          holder->addAction(a);
        else
          m_bar.append(a);
        break;
      }
    }
    // Items and pop-ups with a nonzero id register their labels; separators never do. Registering
    // sets the action's text and status tip again.
    if (e.kind != MenuEntryKind::Separator && e.id)
      registerItem(e.id, {Symbol(QString::fromUtf8(e.event)), caption, QString::fromUtf8(e.description)});
  }
  for (const AcceleratorEntry& a : t.accelerators) addAccelerator(QKeySequence(QString::fromLatin1(a.keys)), a.id);
  // Derives the pop-ups' starting states once every entry exists.
  updatePopups();
}

QAction* Menu::newAction(int id, const QString& caption, QObject* parent) {
  auto* a = new QAction(caption, parent);
  if (id) {
    m_actions.insert(id, a);
    // A click runs through trigger, which checks the enabled state again; actions with id 0 get no
    // connection and run nothing.
    connect(a, &QAction::triggered, this, [this, id] { trigger(id); });
  }
  return a;
}

std::optional<HyperLabel> Menu::hyperLabel(int id) const {
  for (const Registration& r : m_items)
    if (r.id == id) return r.label;
  return std::nullopt;
}

void Menu::registerItem(int id, const HyperLabel& label) {
  // Removing first keeps at most one registration per id, so hyperLabel and idOf see only the
  // newest label.
  unregisterItem(id);
  m_items.append({id, label});
  if (QAction* a = action(id)) {
    a->setText(label.caption);
    a->setStatusTip(label.description);
  }
}

void Menu::unregisterItem(int id) {
  m_items.removeIf([id](const Registration& r) { return r.id == id; });
}

int Menu::idOf(QStringView eventName) const {
  for (const Registration& r : m_items)
    if (eventName.compare(r.label.name.name, Qt::CaseInsensitive) == 0) return r.id;
  return 0;
}

void Menu::enableItem(int id, bool on) {
  // The rule can only veto enabling; disabling always goes through.
  if (on && m_enableRule && !m_enableRule(id)) on = false;
  if (QAction* a = action(id)) {
    // A pop-up's wish is stored as a property, not on the action, so updatePopups can combine it
    // with its entries' states instead of being overwritten by them.
    if (a->menu())
      a->setProperty(kOwnState, on);  // a pop-up: its entries decide as well
    else
      a->setEnabled(on);
  }
  // The toolbar button gets the same value even when the id has no menu action.
  if (m_toolBar)
    if (QAction* b = m_toolBar->button(id)) b->setEnabled(on);
  updatePopups();
}

void Menu::updatePopups() {
  // Inner pop-ups come after their holders: from the last one up, each sees its inner ones done.
  for (qsizetype i = m_allPopups.size() - 1; i >= 0; --i) {
    QMenu* popup = m_allPopups[i];
    bool anyEntry = false, anyEnabled = false;
    for (const QAction* a : popup->actions()) {
      if (a->isSeparator()) continue;
      anyEntry = true;
      anyEnabled = anyEnabled || a->isEnabled();
    }
    const QVariant own = popup->menuAction()->property(kOwnState);
    // A pop-up is enabled when its own switch is unset or true, and it either has no non-separator
    // entries or at least one enabled entry. A pop-up with two disabled items is disabled even
    // with its switch on; an empty pop-up follows its switch alone.
    popup->menuAction()->setEnabled((!own.isValid() || own.toBool()) && (!anyEntry || anyEnabled));
  }
}

bool Menu::isItemEnabled(int id) const {
  const QAction* a = action(id);
  return a && a->isEnabled();
}

void Menu::setPicture(int id, const QIcon& picture) {
  if (QAction* a = action(id)) a->setIcon(picture);
}

QAction* Menu::action(int id) const { return m_actions.value(id); }

void Menu::addAccelerator(const QKeySequence& keys, int id) {
  auto* a = new QAction(this);
  a->setShortcut(keys);
  a->setShortcutContext(Qt::WindowShortcut);
  connect(a, &QAction::triggered, this, [this, id] { trigger(id); });
  m_accelerators.append(a);
}

void Menu::setToolBar(ToolBar* toolBar) {
  // Passing the current toolbar again does nothing; any other value deletes the old toolbar before
  // taking the new one.
  if (m_toolBar == toolBar) return;
  delete m_toolBar.data();
  m_toolBar = toolBar;
  if (!toolBar) return;
  toolBar->setMenu(this);
  for (int id : toolBar->menuIds())
    if (QAction* b = toolBar->button(id)) b->setEnabled(isItemEnabled(id) || !action(id));
}

// Held as the window's widget in a QPointer, so a destroyed window reads as no owner; owner()
// recovers the Window by dynamic_cast.
void Menu::setOwner(Window* owner) { m_owner = owner ? owner->widget() : nullptr; }

Window* Menu::owner() const { return m_owner ? dynamic_cast<Window*>(m_owner.data()) : nullptr; }

bool Menu::trigger(int id) {
  QAction* a = action(id);
  // Pop-up actions never run a command, and neither do unknown or disabled ids.
  if (!a || !a->isEnabled() || a->menu()) return false;
  const std::optional<HyperLabel> label = hyperLabel(id);
  const QString event = label ? label->name.name : QString();
  // The signal is emitted even when the item has no command name; in that case trigger then
  // returns false without dispatching.
  emit commandTriggered(id, event);
  if (event.isEmpty()) return false;
  return dispatchCommand(owner(), event);
}

// ---- ToolBar

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setIconSize(m_size);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ToolBar::appendItem(int picture, int menuId, const QString& toolTip) {
  QAction* a = addAction(QString());
  a->setToolTip(toolTip);
  a->setText(toolTip);
  connect(a, &QAction::triggered, this, [this, menuId] {
    if (m_menu) m_menu->trigger(menuId);
  });
  m_buttons.append({a, picture, menuId});
  // A button added after the menu is attached copies the item's state at once.
  if (m_menu) a->setEnabled(m_menu->isItemEnabled(menuId) || !m_menu->action(menuId));
  updatePictures();
}

void ToolBar::setToolTip(int menuId, const QString& toolTip) {
  if (QAction* a = button(menuId)) {
    a->setToolTip(toolTip);
    a->setText(toolTip);
  }
}

void ToolBar::setBitmap(const QPixmap& strip) {
  m_strip = strip;
  updatePictures();
}

void ToolBar::setButtonSize(QSize size) {
  m_size = size;
  setIconSize(size);
  updatePictures();
}

QAction* ToolBar::button(int menuId) const {
  for (const Button& b : m_buttons)
    if (b.menuId == menuId) return b.action;
  return nullptr;
}

QList<int> ToolBar::menuIds() const {
  QList<int> ids;
  for (const Button& b : m_buttons) ids.append(b.menuId);
  return ids;
}

void ToolBar::updatePictures() {
  for (const Button& b : std::as_const(m_buttons)) {
    const QPixmap p = stripPicture(m_strip, b.picture, m_size);
    // A picture that the strip cannot supply leaves the button with an empty icon.
    b.action->setIcon(p.isNull() ? QIcon() : QIcon(p));
  }
}

}  // namespace vz::gui
