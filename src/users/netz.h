#pragma once

#include <QString>
#include <functional>

#include "platform/gui/dialogwindow.h"
#include "platform/gui/formwindow.h"
#include "users/datadirswitch.h"

namespace vz {

namespace gui {
class HelpDisplay;
class TabControl;
}  // namespace gui
class SleStandard;

// "Peer-to-Peer": the path of a data directory that another computer works with.
class NetzTabControl_Page1 : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit NetzTabControl_Page1(QWidget* owner);
  QString pfadNetz() const;
  void setPfadNetz(const QString& path);

  // The folder picker; the field gets the folder with a trailing "/", or is emptied on cancel.
  Q_INVOKABLE void pshPfad();
  // The access test of the typed path.
  Q_INVOKABLE void pshTest();

 private:
  SleStandard* m_path;
};

// "Server": the path of a new data directory that gets a copy of the data.
class NetzTabControl_Page2 : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit NetzTabControl_Page2(QWidget* owner);
  QString pfadServer() const;
  void setPfadServer(const QString& path);

  // The folder picker; the field gets the folder without a trailing "/", or is emptied on cancel.
  Q_INVOKABLE void pshPfadServer();

 private:
  SleStandard* m_path;
};

// The data-directory dialog "Netzfunktionen einrichten" (the work itself: DataDirSwitch). "&OK"
// tests the peer path first; then a server path makes a new directory with a copy of the data,
// else a changed peer path switches to that directory. A switch that succeeded is stored and
// takes effect at once; the dialog stays open after a refusal while the peer path differs from
// the directory in use.
class Netz : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit Netz(QWidget* owner);

  NetzTabControl_Page1* page1() const { return m_page1; }
  NetzTabControl_Page2* page2() const { return m_page2; }
  gui::HelpDisplay* helpDisplay() const { return m_help; }
  // Test seam: the file copy of the server way.
  void setCopier(DataDirSwitch::Copier copier) { m_copier = std::move(copier); }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel();
  Q_INVOKABLE void pshHilfe();
  void tabSelectionChanging(const gui::ControlEvent& event) override;
  void tabSelect(const gui::ControlEvent& event) override;

 private:
  bool windowsOpen() const;
  void announce(const QString& directory);

  gui::TabControl* m_tabs;
  NetzTabControl_Page1* m_page1;
  NetzTabControl_Page2* m_page2;
  gui::HelpDisplay* m_help;
  DataDirSwitch::Copier m_copier;
};

}  // namespace vz
