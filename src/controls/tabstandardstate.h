#pragma once

#include <QList>

#include "platform/base/value.h"

namespace vz {

// The tab control's tabs by name, its selection and its disabled tabs: which tab Home, End, Left
// and Right select when some tabs are disabled, and what disabling the selected tab selects.
// Names are case-insensitive symbols. The widget mirrors selectedTab() after each change, paints
// the disabled tabs grey and ignores clicks that clickAllowed() refuses.
class TabStandardState {
 public:
  // Directions of searchTab().
  enum Direction { First = 1, Next = 2, Previous = 3, Last = 4 };

  void appendTab(const Symbol& name);
  // Drops the tab and its disabled mark; false for a name that is no tab.
  bool deleteTab(const Symbol& name);
  void deleteAllTabs();

  const QList<Symbol>& tabs() const { return m_tabs; }
  int tabCount() const { return static_cast<int>(m_tabs.size()); }
  int indexOf(const Symbol& name) const;

  const Symbol& selectedTab() const { return m_selected; }
  // The program may select a disabled tab; a name that is no tab changes nothing.
  bool selectTab(const Symbol& name);

  // Enabled: a name that is not disabled (an empty name is not enabled).
  bool isEnabled(const Symbol& name) const;
  const QList<Symbol>& disabledTabs() const { return m_disabled; }
  // Disables a tab; when it was the selected one, the first enabled tab is selected (none enabled:
  // the selection stays). Answers whether the selection changed.
  bool disable(const Symbol& name);
  void enable(const Symbol& name);
  // All tabs but one (by default the selected one).
  void disableAllEx(const Symbol& except);
  void disableAllEx() { disableAllEx(m_selected); }
  void enableAllEx(const Symbol& except);
  void enableAllEx() { enableAllEx(m_selected); }

  // The enabled tab in a direction; the selected tab when there is none (no wrap-around).
  Symbol searchTab(int direction = First) const;

  struct KeyResult {
    bool consumed = false;          // the key is the control's (it also takes the focus)
    bool selectionChanged = false;  // select selectedTab() in the widget
  };
  // Home, End, Left and Right move over disabled tabs; other keys are the widget's.
  KeyResult keyDown(int vkCode);
  // A click on a disabled tab does nothing; a click beside the tabs (no name) is the widget's.
  bool clickAllowed(const Symbol& name) const { return name.isEmpty() || isEnabled(name); }

 private:
  Symbol walk(int from, int to) const;

  QList<Symbol> m_tabs;
  QList<Symbol> m_disabled;
  Symbol m_selected;
};

}  // namespace vz
