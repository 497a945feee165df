/*
 * Builds the shell's menu from the shared template and adds a toolbar and item pictures cut from
 * one strip. It also offers helpers that change items by number or by command name. The
 * constructor reads the strip once and passes it both to the toolbar and to each picture cut, so
 * both use the same 16 × 16 cells.
 */
#include "shell/menshell.h"

#include "shell/menshell_def.h"
#include "shell/myribbon.h"
#include "platform/gui/images.h"

namespace vz {

MenShell::MenShell(QObject* parent) : gui::Menu(menShellTemplate(), parent) {
  const QPixmap strip = MyRibbon::strip();
  const QSize cell(kRibbonPictureSize, kRibbonPictureSize);

  auto* bar = new gui::ToolBar;
  bar->setObjectName(QStringLiteral("menShellToolBar"));
  for (const MenShellToolButton& b : menShellToolBar()) {
    // Rows with id 0 mark separators; their picture and tooltip are not read.
    if (b.id == 0) {
      bar->appendSeparator();
      continue;
    }
    bar->appendItem(b.picture, b.id);
    bar->setToolTip(b.id, b.tooltip);
  }
  bar->setBitmap(strip);
  bar->setButtonSize(cell);
  setToolBar(bar);

  for (const auto& [id, picture] : menShellPictures()) {
    const QPixmap p = gui::stripPicture(strip, picture, cell);
    // A number outside the strip gives a null pixmap, and that item then gets no picture.
    if (!p.isNull()) setPicture(id, QIcon(p));
  }
}

MenShell* MenShell::setMenuItem(int id, const std::optional<QString>& event, const std::optional<QString>& caption,
                                const std::optional<QString>& helpText) {
  // An unknown id starts from an empty label, so any part not given becomes empty rather than
  // kept.
  const gui::HyperLabel present = hyperLabel(id).value_or(gui::HyperLabel{});
  registerItem(id, {event ? Symbol(*event) : present.name, caption.value_or(present.caption),
                    helpText.value_or(present.description)});
  return this;
}

void menuEnableAll(gui::Menu* menu, bool enable, const std::optional<QStringList>& items,
                   const std::optional<QStringList>& except) {
  if (!menu) return;
  if (items) {
    for (const QString& event : *items)
      if (const int id = menuGetId(menu, event)) menu->enableItem(id, enable);
    return;
  }
  for (const gui::Menu::Registration& r : menu->items()) {
    if (except && except->contains(r.label.name.name, Qt::CaseInsensitive)) continue;
    if (r.id) menu->enableItem(r.id, enable);
  }
}

int menuGetId(const gui::Menu* menu, const QString& event) { return menu ? menu->idOf(event) : 0; }

}  // namespace vz
