#pragma once

#include <QTabWidget>

#include "platform/gui/control.h"

namespace vz::gui {

// Tabs with names and pages. A tab appended without a page gets an empty stand-in; setPage()
// puts the real page in its place (for example a window class created by the tab's name).
class TabControl : public QTabWidget, public Control {
  Q_OBJECT
 public:
  TabControl(Window* owner, int id);
  TabControl(Window* owner, const ControlTemplate& t);

  void appendTab(const QString& name, const QString& caption, QWidget* page = nullptr);
  int tabCount() const { return count(); }
  int tabIndex(QStringView name) const;  // -1 for a name that is no tab
  QString tabName(int index) const;
  QWidget* page(int index) const { return widget(index); }
  QWidget* page(QStringView name) const { return widget(tabIndex(name)); }
  // True while the tab still shows the stand-in of appendTab().
  bool hasStandInPage(int index) const;
  void setPage(int index, QWidget* page);
  bool selectTab(QStringView name);
  QString selectedTab() const { return tabName(currentIndex()); }
  QString tabText(QStringView name) const;
  bool setTabText(QStringView name, const QString& caption);
  bool deleteTab(QStringView name);
  bool deleteAllTabs();
  // A highlighted tab is drawn in the selection colour.
  void setTabHighlighted(int index, bool on);
  bool isTabHighlighted(int index) const;

  QString text() const override { return selectedTab(); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QTabWidget::event(e); }

 private:
  void currentTabChanged(int index);
  QStringList m_names;
  QString m_current;
  bool m_quiet = false;
};

}  // namespace vz::gui
