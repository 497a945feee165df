#include "app/mainwindow.h"

#include "app/startshell.h"
#include "budget/budgetyears.h"
#include "core/globalstore.h"
#include "core/menshell_def.h"
#include "core/myribbon.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/menu.h"

namespace vz {

gui::ShellWindow* createMainWindow() { return new StartShell; }

gui::Menu* createMainMenu(gui::ShellWindow& shell) {
  auto* menu = new gui::Menu(menShellTemplate(), &shell);
  auto* bar = new gui::ToolBar;
  bar->setBitmap(MyRibbon::strip());
  for (const MenShellToolButton& b : menShellToolBar()) {
    if (b.id == 0)
      bar->appendSeparator();
    else
      bar->appendItem(b.picture, b.id, b.tooltip);
  }
  menu->setToolBar(bar);
  for (const auto& [id, picture] : menShellPictures()) menu->setPicture(id, MyRibbon::picture(picture));
  for (const MenShellEntry& e : menShellEntries()) {
    if (e.kind != MenuEntryKind::Item) continue;
    if (!gui::hasMethod(&shell, e.event) && !gui::WindowClasses::contains(e.event)) menu->disableItem(e.id);
  }
  return menu;
}

void putMenu(gui::ShellWindow& shell) {
  const QString year = getRechnungsJahr();
  setGlobal(Symbol(QStringLiteral("CRECHNUNGSJAHR")), year);
  gui::Menu* menu = shell.menu();
  if (!menu) return;
  for (const auto& [id, caption] :
       {std::pair{menuid::kEtat, etatMenuCaption(year)}, std::pair{menuid::kJournal, journalMenuCaption(year)}}) {
    std::optional<gui::HyperLabel> label = menu->hyperLabel(id);
    if (!label) continue;
    label->caption = caption;
    menu->registerItem(id, *label);
  }
}

}  // namespace vz
