#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

// Facts about the workstation, the program and its directories; the chosen directory opens in
// the desktop's file manager. The dialog comes back where it was when it last closed with OK.
class DlgSysInfo : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgSysInfo(QWidget* owner);

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshExplorer();
  // Kept for the dialog's interface: there is no database server whose version it could tell.
  QString getAdsVersion(const QString&) const { return {}; }
};

}  // namespace vz
