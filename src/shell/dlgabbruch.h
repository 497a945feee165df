#pragma once

#include <QString>

#include "platform/gui/dialogwindow.h"

namespace vz {

// The red refusal that ends the start: the message and one button, "VU-ZIRE beenden". The
// program ends however the dialog ends.
class DlgAbbruch : public gui::DialogWindow {
  Q_OBJECT
 public:
  DlgAbbruch(QWidget* owner, const QString& text);

  Q_INVOKABLE void pshJa() { endDialog(1); }
  Q_INVOKABLE void pshNein() { endDialog(2); }
};

}  // namespace vz
