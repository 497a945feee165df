#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/base/uiservice.h"
#include "platform/gui/dialogwindow.h"
#include "update/updatedownload.h"
#include "update/updateinfo.h"
#include "update/updatesettings.h"

namespace vz {

namespace gui {
class HelpDisplay;
class ProgressBar;
}  // namespace gui
class MlWizardTitle;

// The update wizard: step 1 fetches the update description and its signed manifest and shows the
// release notes, step 2 fetches every listed file (each checked as it arrives) and moves the
// checked update into the update directory, step 3 ends with 1. Any failure or cancel ends it
// with 0.
class DlgInetUpdate : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgInetUpdate(QWidget* owner);
  ~DlgInetUpdate() override;

  // Set by the caller before the wizard shows: the update directory (ending in "/"), the
  // installed version and the settings (update address, proxy, timeouts, installer).
  void setCUpdatePath(const QString& path);
  void setCVersion(const QString& version) { m_cVersion = version; }
  void setSettings(const UpdateSettings& settings) { m_settings = settings; }

  Q_INVOKABLE void pshNext();
  Q_INVOKABLE void pshCancel();
  Q_INVOKABLE void pshHelp();

  bool step1();
  bool step2();
  bool step3() { return true; }

  void addProtokoll(const QString& text);
  bool cancel() const { return m_cancel; }
  void setByteCounter(quint32 n);

  int stepNumber() const { return m_step; }
  MlWizardTitle* title() const { return m_title; }
  const UpdateInfo& updateInfo() const { return m_info; }
  QString stepText() const;
  QString stateText() const;
  gui::ProgressBar* totalBar() const;
  // Runs on every tick of a transfer, before window messages run (tests press buttons here).
  std::function<void()> onTransferTick;

 protected:
  void reject() override { pshCancel(); }

 private:
  net::HttpTick tick(qint64 expectedSize);
  void showControl(QStringView name, bool visible);
  void setTitle(const QString& caption, const QString& text);
  void box(const QString& caption, MsgIcon icon, const QString& text);
  bool untrusted();
  // A transfer the user cancelled or that found no server: said (the latter in its box); true then.
  bool stopped(UpdateDownload::Result r);
  UpdateDownload& download();

  UpdateSettings m_settings;
  QString m_cUpdatePath;
  QString m_cVersion;
  UpdateInfo m_info;
  std::unique_ptr<UpdateDownload> m_download;
  MlWizardTitle* m_title = nullptr;
  gui::HelpDisplay* m_help = nullptr;
  bool m_cancel = false;
  bool m_connected = false;
  bool m_transfer = false;
  bool m_busy = false;  // a step is running
  int m_step = 1;
  quint32 m_byteCounter = 0;
  qint64 m_fileCounted = 0;  // bytes of the current file already in the byte counter
};

// The menu command: offers a backup first when `backup` is given, makes sure the update directory
// exists, runs the wizard; when it does not end with 1, the description files are erased from
// the update directory so that the start finds no half-fetched update.
void inetUpdate(QWidget* owner, const std::function<void()>& backup);

}  // namespace vz
