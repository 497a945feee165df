#pragma once

#include <QPointer>
#include <QString>

#include "platform/base/value.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/formwindow.h"

namespace vz {

namespace gui {
class CheckBox;
class HelpDisplay;
class RadioButtonGroup;
class TabControl;
}  // namespace gui
class SleStandard;

// "Einstellungen 1": screen, backup question at the end, number length, extra title.
class TabControl1_Page1 : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit TabControl1_Page1(QWidget* owner);
  Value bildschirm() const;
  void setBildschirm(const Value& v);
  Value backup() const;
  void setBackup(const Value& v);
  QString laenge() const;
  void setLaenge(const QString& text);
  QString zusatztitel() const;
  void setZusatztitel(const QString& text);

 private:
  gui::RadioButtonGroup* m_bildschirm;
  gui::RadioButtonGroup* m_backup;
  SleStandard* m_len;
  SleStandard* m_titel;
};

// "Einstellungen 2": the start-up checks and the proxy of the internet update.
class TabControl1_Page2 : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit TabControl1_Page2(QWidget* owner);
  bool checkUpdate() const;
  void setCheckUpdate(bool on);
  bool checkRss() const;
  void setCheckRss(bool on);
  QString proxy() const;
  void setProxy(const QString& text);

  // Takes the desktop's proxy (host and port only) into the field, asking first when the field
  // holds one already.
  Q_INVOKABLE void pshIeProxy();

 private:
  gui::CheckBox* m_update;
  gui::CheckBox* m_rss;
  SleStandard* m_proxy;
};

// "Netzbetrieb": single workstation or network, and this workstation's name.
class TabControl1_Page3 : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit TabControl1_Page3(QWidget* owner);
  Value computer() const;
  void setComputer(const Value& v);
  Value netz() const;
  void setNetz(const Value& v);

 private:
  gui::RadioButtonGroup* m_computer;
  gui::RadioButtonGroup* m_netz;
};

// The settings dialog: reads VUZIRE.INI (settings directory), QXuser.INI (data directory) and
// ZEBO_PC.INI when it opens and writes them back on "&OK", with the number length into every
// subject (under the subjects table's file lock, taken before anything is written: a refused
// lock keeps the dialog open and writes nothing), the workstation's log-on mark moved when its
// name changed, COMP, and the main window's caption rebuilt at once. "&Abbruch" writes nothing.
class Setup : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit Setup(QWidget* owner);

  TabControl1_Page1* page1() const { return m_page1; }
  TabControl1_Page2* page2() const { return m_page2; }
  TabControl1_Page3* page3() const { return m_page3; }
  gui::TabControl* tabs() const { return m_tabs; }
  gui::HelpDisplay* helpDisplay() const { return m_help; }

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();
  void tabSelectionChanging(const gui::ControlEvent& event) override;
  void tabSelect(const gui::ControlEvent& event) override;

 private:
  gui::TabControl* m_tabs;
  TabControl1_Page1* m_page1;
  TabControl1_Page2* m_page2;
  TabControl1_Page3* m_page3;
  gui::HelpDisplay* m_help;
  int m_lengthAtOpening = 0;
  // What the files held, written back where a radio group has no button pressed.
  int m_maximized = 0;
  int m_backup = 0;
  QString m_computer;
};

// A proxy as "host:port" (or the host alone): a scheme and a user name or password are dropped;
// of a per-protocol list ("http=a:8080;https=b:3128") the https entry is taken, else the http
// one, else the first. Empty for a blank text or one without a host.
QString proxyHostPort(const QString& proxy);

}  // namespace vz
