#pragma once

#include "platform/gui/menu.h"

namespace vz::inventory {

// The inventory window's menu with its toolbar of the four moves and F5 to F8.
class MenData2 : public gui::Menu {
  Q_OBJECT
 public:
  explicit MenData2(QObject* parent = nullptr);

  // Every item on or off.
  void enableAll(bool on);
};

}  // namespace vz::inventory
