#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/gui/menu.h"

namespace vz {

// The main menu of the shell: the menu "menShell_vo" with its accelerators, the toolbar and the
// pictures beside the items, all from the strip "myRibbon".
class MenShell : public gui::Menu {
  Q_OBJECT
 public:
  explicit MenShell(QObject* parent = nullptr);

  // Replaces an item's registration; what is not given keeps the item's present value.
  MenShell* setMenuItem(int id, const std::optional<QString>& event = std::nullopt,
                        const std::optional<QString>& caption = std::nullopt,
                        const std::optional<QString>& helpText = std::nullopt);
};

// Enables (or disables) items of a menu: those of the given command names, else every registered
// item but those of the except list. Command names without an item are skipped.
void menuEnableAll(gui::Menu* menu, bool enable = true, const std::optional<QStringList>& items = std::nullopt,
                   const std::optional<QStringList>& except = std::nullopt);
// The number of the first item registered with the command name (any case); 0 when none is.
int menuGetId(const gui::Menu* menu, const QString& event);

}  // namespace vz
