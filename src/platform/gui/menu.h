#pragma once

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <functional>

#include "platform/base/hyperlabel.h"
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace vz::gui {

class Window;
class ToolBar;

// A menu as data, typed in src/resources/ like the dialog templates:
//
//   using namespace vz::gui::mnu;
//   const MenuTemplate menShell_vo{"menShell_vo",
//       {popup(0, 25415, "&Daten", "_DATEN"),
//        item(1, 25416, "&Etat\tSTRG+E", "ETAT", "Etatverwaltung öffnen"),
//        separator(1),
//        item(1, 25430, "&Ende\tALT+F4", "ENDE", "Programm beenden")},
//       {{"Ctrl+E", 25416}, {"Alt+F4", 25430}}};
//   VZ_REGISTER_MENU(menShell_vo);
//
// Levels: 0 is the menu bar, 1 a pop-up of the bar, 2 a pop-up inside that one … An entry belongs
// to the last pop-up above it with a level one less. The caption's "&" marks the access letter;
// text after "\t" shows in the right-hand column. The event is the command's name.
enum class MenuEntryKind { Item, Popup, Separator };

struct MenuEntry {
  int level = 0;
  MenuEntryKind kind = MenuEntryKind::Item;
  int id = 0;
  const char* caption = "";
  const char* event = "";
  const char* description = "";  // shown in the status bar while the item is highlighted
};

struct AcceleratorEntry {
  const char* keys = "";  // QKeySequence text: "Ctrl+E", "Alt+F4"
  int id = 0;             // the menu item it chooses
};

struct MenuTemplate {
  const char* name = "";
  std::vector<MenuEntry> entries{};
  std::vector<AcceleratorEntry> accelerators{};
};

namespace mnu {
constexpr MenuEntry item(int level, int id, const char* caption, const char* event, const char* description = "") {
  return {level, MenuEntryKind::Item, id, caption, event, description};
}
constexpr MenuEntry popup(int level, int id, const char* caption, const char* event = "",
                          const char* description = "") {
  return {level, MenuEntryKind::Popup, id, caption, event, description};
}
constexpr MenuEntry separator(int level) { return {level, MenuEntryKind::Separator, 0, "", "", ""}; }
}  // namespace mnu

const MenuTemplate* findMenuTemplate(QStringView name);

namespace detail {
struct MenuRegistrar {
  explicit MenuRegistrar(const MenuTemplate& t);
};
}  // namespace detail

#define VZ_REGISTER_MENU(var) \
  static const ::vz::gui::detail::MenuRegistrar vzMenuRegistrar_##var { var }

// What a registration says of an item: the command's name, caption and status-bar text.
using HyperLabel = ::vz::HyperLabel;

// A menu with item numbers. Every item, pop-up included, is registered with its label; a command
// runs through the window the menu belongs to (dispatchCommand): an MDI child's method of the
// command's name, else the command registry with the shell.
class Menu : public QObject {
  Q_OBJECT
 public:
  explicit Menu(QObject* parent = nullptr);
  explicit Menu(const MenuTemplate& t, QObject* parent = nullptr);
  // Throws when no menu template bears the name.
  explicit Menu(QStringView templateName, QObject* parent = nullptr);
  ~Menu() override;

  struct Registration {
    int id = 0;
    HyperLabel label;
  };
  // In the order they were made.
  const QList<Registration>& items() const { return m_items; }
  std::optional<HyperLabel> hyperLabel(int id) const;
  // Registers `id` anew (an earlier registration of it goes); its item shows the new caption.
  void registerItem(int id, const HyperLabel& label);
  void unregisterItem(int id);
  // The first registration with this command name (any case), 0 when there is none.
  int idOf(QStringView eventName) const;

  // Enabling an item asks the enable rule first: an item the rule refuses stays disabled.
  void enableItem(int id, bool on = true);
  void disableItem(int id) { enableItem(id, false); }
  bool isItemEnabled(int id) const;
  // Whether an item may be enabled now (its command exists, nothing holds it back); no rule lets
  // every item be enabled. The owner of the rule applies it anew where its answers change.
  void setEnableRule(std::function<bool(int id)> rule) { m_enableRule = std::move(rule); }
  // Picture beside the item.
  void setPicture(int id, const QIcon& picture);

  // The item's action (a pop-up's: the action that opens it); nullptr for an unknown number.
  QAction* action(int id) const;
  // What goes into the menu bar, in order.
  QList<QAction*> barActions() const { return m_bar; }

  void addAccelerator(const QKeySequence& keys, int id);
  QList<QAction*> acceleratorActions() const { return m_accelerators; }

  // The toolbar shown with the menu (owned by the menu).
  void setToolBar(ToolBar* toolBar);
  ToolBar* toolBar() const { return m_toolBar; }

  // The window the menu belongs to; its commands start there.
  void setOwner(Window* owner);
  Window* owner() const;

  // Runs the command of item `id` as a click would; a disabled or unknown item does nothing.
  bool trigger(int id);

 signals:
  void commandTriggered(int id, const QString& event);

 private:
  void build(const MenuTemplate& t);
  QAction* newAction(int id, const QString& caption, QObject* parent);

  QList<Registration> m_items;
  QHash<int, QAction*> m_actions;
  QList<QAction*> m_bar;
  QList<QMenu*> m_popups;     // top-level pop-ups (they own the inner ones)
  QList<QMenu*> m_allPopups;  // every pop-up, in the order of the template
  // A pop-up whose entries are all disabled is disabled too; its own switch is kept apart.
  static constexpr const char* kOwnState = "vzOwnEnabled";
  void updatePopups();
  QList<QAction*> m_accelerators;
  QPointer<ToolBar> m_toolBar;
  QPointer<QWidget> m_owner;
  std::function<bool(int)> m_enableRule;
};

// Buttons bound to menu items: a button runs its item's command, follows its enabled state and
// shows a picture of a strip (counted from 1) with a tooltip.
class ToolBar : public QToolBar {
  Q_OBJECT
 public:
  explicit ToolBar(QWidget* parent = nullptr);

  void appendItem(int picture, int menuId, const QString& toolTip = {});
  void appendSeparator() { addSeparator(); }
  void setToolTip(int menuId, const QString& toolTip);
  void setBitmap(const QPixmap& strip);
  void setButtonSize(QSize size);
  QAction* button(int menuId) const;
  QList<int> menuIds() const;

 private:
  friend class Menu;
  void setMenu(Menu* menu) { m_menu = menu; }
  void updatePictures();

  struct Button {
    QAction* action;
    int picture;
    int menuId;
  };
  QList<Button> m_buttons;
  QPixmap m_strip;
  QSize m_size{16, 16};
  QPointer<Menu> m_menu;
};

}  // namespace vz::gui
