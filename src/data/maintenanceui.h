#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace vz {

// The boxes that the table maintenance shows while it works. The maintenance only drives them;
// the windows themselves come from the installed MaintenanceUi (the GUI supplies one; the
// default shows nothing, and tests record what was shown).

// A box with a progress bar 0–100 and one text line, no cancel.
class ProgressWin {
 public:
  virtual ~ProgressWin() = default;
  virtual void setCaption(const QString& caption) = 0;
  virtual void show() = 0;
  // Sets the text line; the caller lets pending window messages run afterwards.
  virtual void message(const QString& text) = 0;
  // Moves the bar; values below 0 give 0, above 100 give 100.
  virtual void percent(double value) = 0;
  virtual void endDialog() = 0;
};

// A busy box with one text line.
class BusyBox {
 public:
  virtual ~BusyBox() = default;
  virtual void setCaption(const QString& caption) = 0;
  virtual void show() = 0;
  // Shows the text and lets pending window messages run once.
  virtual void anzeige(const QString& text) = 0;
  virtual void endDialog() = 0;
};

// A progress dialog counting steps, each with a text.
class ProgressDialog {
 public:
  virtual ~ProgressDialog() = default;
  virtual void setCaption(const QString& caption) = 0;
  virtual void setCancel(bool enabled) = 0;
  virtual void setCount(int count) = 0;
  virtual void show() = 0;
  // Step n of the count with its text; lets pending window messages run. False once cancelled.
  virtual bool update(int n, const QString& text) = 0;
  virtual void endDialog() = 0;
};

class MaintenanceUi {
 public:
  virtual ~MaintenanceUi() = default;
  virtual std::unique_ptr<ProgressWin> callProgresWin();
  virtual std::unique_ptr<BusyBox> dlgAnzeige();
  virtual std::unique_ptr<ProgressDialog> dlgProgress();
  // The list of adjusted tables after a check, one line each, shown modal until "&Ok". The
  // default shows the lines in a message box through the UI service.
  virtual void dlgRestore2(const QStringList& lines);
  // Lets pending window messages run.
  virtual void processEvents() {}

  static MaintenanceUi& instance();
  // Installs `ui` (not owned) and returns the previous one; nullptr restores the default.
  static MaintenanceUi* install(MaintenanceUi* ui);
};

class MaintenanceUiGuard {
 public:
  explicit MaintenanceUiGuard(MaintenanceUi* ui) : m_prev(MaintenanceUi::install(ui)) {}
  ~MaintenanceUiGuard() { MaintenanceUi::install(m_prev); }
  MaintenanceUiGuard(const MaintenanceUiGuard&) = delete;
  MaintenanceUiGuard& operator=(const MaintenanceUiGuard&) = delete;

 private:
  MaintenanceUi* m_prev;
};

// The caption of the list of adjusted tables.
inline constexpr const char* kAdjustedTablesCaption = "Angepasste Datenbanken:";

}  // namespace vz
