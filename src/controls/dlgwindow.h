#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

// The base of the program's dialogs built from templates: the layout classes derive from it and
// pass their owner, their template's name and whether they are modal.
class DlgWindow : public gui::DialogWindow {
  Q_OBJECT
 public:
  DlgWindow(QWidget* owner, QStringView templateName, bool modal = true)
      : gui::DialogWindow(owner, templateName, modal) {}
};

}  // namespace vz
