#pragma once

#include <QPointer>

#include "controls/tabstandardstate.h"
#include "platform/gui/tabcontrol.h"

namespace vz {

// The tab control of dialogs with several pages: each tab's page is the window class that bears
// the tab's name (gui::WindowClasses), made at the tab's first selection and kept; disabled tabs
// show a grey caption, ignore clicks, and Home, End, Left and Right pass over them (no
// wrap-around); disabling the selected tab selects the first enabled one. The program may still
// select a disabled tab.
class TabStandard : public gui::TabControl {
  Q_OBJECT
 public:
  TabStandard(gui::Window* owner, int id);

  void appendTab(const QString& name, const QString& caption, QWidget* page = nullptr);
  // Makes the page when needed, then selects the tab.
  bool selectTab(QStringView name);
  void checkPage(QStringView name);
  void createPage(QStringView name, QWidget* owner);
  QWidget* getPageSym(QStringView name) const { return page(name); }
  // Position counted from 1.
  QWidget* getPageNum(int position) const { return page(position - 1); }

  bool isEnabled(QStringView name) const { return m_state.isEnabled(Symbol(name.toString())); }
  using QWidget::isEnabled;
  // A tab by name; without a name they change nothing.
  void enable(QStringView name);
  void disable(QStringView name);
  // Every tab but one (by default the selected one).
  void disableAllEx(QStringView except = {});
  void enableAllEx(QStringView except = {});
  // The enabled tab in a direction (1 first, 2 next, 3 previous, 4 last); the selected one when
  // there is none.
  QString searchTab(int direction = TabStandardState::First) const;
  QStringList disabledTabs() const;

  bool deleteTab(QStringView name);
  bool deleteAllTabs();

  // The caption as shown (at most 127 characters); empty for a name that is no tab.
  QString getTabText(QStringView name) const;
  // Only for a tab and a text that is not empty.
  bool changeTabText(QStringView name, const QString& text);
  // The tab under a point of the control; empty beside the tabs.
  QString getSymItemFromPos(const QPoint& point) const;
  // Extra room around the captions, in pixels.
  TabStandard& padTabs(int width, int height);

  QString currentTab() const { return m_currentTab; }
  void setCurrentTab(const QString& name) { m_currentTab = name; }
  void setCurrentPage(QWidget* page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void syncEnabled(int index);

  TabStandardState m_state;
  QString m_currentTab;
};

}  // namespace vz
