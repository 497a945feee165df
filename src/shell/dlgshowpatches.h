#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

// The change history "BitteLesen.txt" of the update directory, read once when the dialog opens.
// Printing it comes with the printouts; until then "Drucken" is disabled.
class DlgShowPatches : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgShowPatches(QWidget* owner);

  Q_INVOKABLE void pshOk() { endDialog(1); }
  void postInit() override;

  // The text the dialog shows for the file (CUPDATEPFAD + "BitteLesen.txt").
  static QString changeHistoryText();
};

}  // namespace vz
