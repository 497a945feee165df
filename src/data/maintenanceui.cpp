/*
 * Supplies the default maintenance UI and the process-wide choice of which UI the maintenance
 * drives. The default's factories return boxes whose every call does nothing, and its progress
 * dialog never reports a cancel. instance() hands out whatever install() last set; the default is
 * a static object, so install(nullptr) falls back to it. install() returns nullptr instead of the
 * default's address, so a MaintenanceUiGuard that restores the returned value puts the default
 * back.
 */
#include "data/maintenanceui.h"

#include "platform/base/uiservice.h"

namespace vz {
namespace {

class NullProgressWin : public ProgressWin {
 public:
  void setCaption(const QString&) override {}
  void show() override {}
  void message(const QString&) override {}
  void percent(double) override {}
  void endDialog() override {}
};

class NullBusyBox : public BusyBox {
 public:
  void setCaption(const QString&) override {}
  void show() override {}
  void anzeige(const QString&) override {}
  void endDialog() override {}
};

class NullProgressDialog : public ProgressDialog {
 public:
  void setCaption(const QString&) override {}
  void setCancel(bool) override {}
  void setCount(int) override {}
  void show() override {}
  // Always true, so a run driven by the default UI never sees a cancel.
  bool update(int, const QString&) override { return true; }
  void endDialog() override {}
};

MaintenanceUi g_default;
// Never null: install() replaces a null argument with the default.
MaintenanceUi* g_current = &g_default;

}  // namespace

std::unique_ptr<ProgressWin> MaintenanceUi::callProgresWin() { return std::make_unique<NullProgressWin>(); }
std::unique_ptr<BusyBox> MaintenanceUi::dlgAnzeige() { return std::make_unique<NullBusyBox>(); }
std::unique_ptr<ProgressDialog> MaintenanceUi::dlgProgress() { return std::make_unique<NullProgressDialog>(); }

void MaintenanceUi::dlgRestore2(const QStringList& lines) {
  MessageRequest r;
  r.icon = MsgIcon::Information;
  r.caption = QString::fromUtf8(kAdjustedTablesCaption);
  // The lines are joined with CRLF, so each adjusted table stands on its own line of the box.
  r.text = lines.join(QStringLiteral("\r\n"));
  messageBox(r);
}

MaintenanceUi& MaintenanceUi::instance() { return *g_current; }

MaintenanceUi* MaintenanceUi::install(MaintenanceUi* ui) {
  // Reporting the default as nullptr lets callers restore it through install(nullptr), which never
  // stores an outside pointer to the static default.
  MaintenanceUi* prev = g_current == &g_default ? nullptr : g_current;
  g_current = ui ? ui : &g_default;
  return prev;
}

}  // namespace vz
