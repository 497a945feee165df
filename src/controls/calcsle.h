#pragma once

#include "controls/rightsle.h"

namespace vz {

// The context menu of the calculator fields: "&Calculator" (24328).
class CalcSleContextMenu : public gui::Menu {
  Q_OBJECT
 public:
  explicit CalcSleContextMenu(QObject* owner);
};

// A right-aligned field that opens the calculator on a double-click or its menu command, when it
// is numeric and writable; a single click lets the next key edit at the caret.
class CalcSle : public RightSle {
  Q_OBJECT
 public:
  CalcSle(gui::Window* owner, int id);

 protected:
  bool dispatch(QEvent* event) override;
  void menuCommand(int id) override;

 private:
  bool opensCalculator() const;
};

// A calculator field with the calculator button at its right end.
class PbCalcSle : public CalcSle {
  Q_OBJECT
 public:
  PbCalcSle(gui::Window* owner, int id);
};

}  // namespace vz
