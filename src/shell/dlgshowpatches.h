#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

// The change history "BitteLesen.txt" of the update directory, read once when the dialog opens.
// "Drucken" prints its lines as the change-history printout.
class DlgShowPatches : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgShowPatches(QWidget* owner);

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshPrint();
  void postInit() override;

  // The text the dialog shows for the file (CUPDATEPFAD + "BitteLesen.txt").
  static QString changeHistoryText();
};

}  // namespace vz
