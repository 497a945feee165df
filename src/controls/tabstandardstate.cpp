/*
 * Holds the tab names in order, the disabled names and the selection, and computes every selection
 * change without a widget. m_selected is either empty or a name in m_tabs: selectTab() only
 * accepts tabs, deleteTab() moves it to a neighbour, and disable() takes it from searchTab(). Keys
 * and searchTab() walk 1-based positions through walk(), skipping disabled names and stopping at
 * the ends.
 */
#include "controls/tabstandardstate.h"

#include "controls/keyevent.h"

namespace vz {

void TabStandardState::appendTab(const Symbol& name) {
  // Empty and duplicate names are dropped.
  if (!name.isEmpty() && indexOf(name) < 0) m_tabs.append(name);
}

bool TabStandardState::deleteTab(const Symbol& name) {
  const int i = indexOf(name);
  if (i < 0) return false;
  m_tabs.removeAt(i);
  m_disabled.removeAll(name);
  // The tab that now stands at the deleted position takes the selection, or the new last one: with
  // a, b, c and c selected, deleting c selects b. That tab may be disabled.
  if (m_selected == name) m_selected = m_tabs.isEmpty() ? Symbol() : m_tabs[std::min<int>(i, tabCount() - 1)];
  return true;
}

void TabStandardState::deleteAllTabs() {
  m_tabs.clear();
  m_disabled.clear();
  m_selected = Symbol();
}

int TabStandardState::indexOf(const Symbol& name) const { return static_cast<int>(m_tabs.indexOf(name)); }

bool TabStandardState::selectTab(const Symbol& name) {
  if (indexOf(name) < 0) return false;
  m_selected = name;
  return true;
}

bool TabStandardState::isEnabled(const Symbol& name) const { return !name.isEmpty() && !m_disabled.contains(name); }

bool TabStandardState::disable(const Symbol& name) {
  // A second disable of the same name changes nothing and reports no selection change.
  if (name.isEmpty() || m_disabled.contains(name)) return false;
  m_disabled.append(name);
  if (m_selected != name) return false;
  const Symbol first = searchTab(First);
  // When no tab is enabled, searchTab() answers the selection itself, so it stays.
  if (first == m_selected) return false;
  m_selected = first;
  return true;
}

void TabStandardState::enable(const Symbol& name) { m_disabled.removeAll(name); }

void TabStandardState::disableAllEx(const Symbol& except) {
  for (const Symbol& tab : QList<Symbol>(m_tabs))
    if (tab != except) disable(tab);
}

void TabStandardState::enableAllEx(const Symbol& except) {
  for (const Symbol& tab : m_tabs)
    if (tab != except) enable(tab);
}

// The first enabled tab walking the 1-based positions from `from` to `to`.
Symbol TabStandardState::walk(int from, int to) const {
  // walk(3, 1) checks positions 3, 2, 1; positions outside 1..tabCount() are skipped, and reaching
  // `to` without a hit gives an empty Symbol.
  const int step = to >= from ? 1 : -1;
  for (int p = from;; p += step) {
    if (p >= 1 && p <= tabCount() && isEnabled(m_tabs[p - 1])) return m_tabs[p - 1];
    if (p == to) return Symbol();
  }
}

Symbol TabStandardState::searchTab(int direction) const {
  const int n = tabCount();
  // 0 without a selection, so Next then starts at position 1.
  const int p = indexOf(m_selected) + 1;
  Symbol r;
  if (n > 0) {
    switch (direction) {
      case First:
        r = isEnabled(m_tabs.first()) ? m_tabs.first() : walk(1, n);
        break;
      case Last:
        r = isEnabled(m_tabs.last()) ? m_tabs.last() : walk(n, 1);
        break;
      case Next:
        // With A, B, C, D, C disabled and B selected (p = 2), walk(3, 4) finds D. With the last
        // tab selected, walk(n, n) finds at most that tab itself.
        r = walk(std::min(p + 1, n), n);
        break;
      case Previous:
        r = walk(std::max(p - 1, 1), 1);
        break;
      default:
        break;
    }
  }
  // An empty result falls back to the selection.
  return r.isEmpty() ? m_selected : r;
}

TabStandardState::KeyResult TabStandardState::keyDown(int vkCode) {
  // Without a selection, no key is the control's.
  if (indexOf(m_selected) < 0) return {};
  int direction = 0;
  switch (vkCode) {
    case vk::Home:
      direction = First;
      break;
    case vk::End:
      direction = Last;
      break;
    case vk::Right:
      direction = Next;
      break;
    case vk::Left:
      direction = Previous;
      break;
    default:
      return {};
  }
  const Symbol t = searchTab(direction);
  if (t == m_selected) return {true, false};
  m_selected = t;
  return {true, true};
}

}  // namespace vz
