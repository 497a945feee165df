/*
 * Wraps gui::TabControl and keeps a TabStandardState in step with it: each append, select, enable,
 * disable and delete goes to both, the widget's currentChanged signal carries the user's own
 * selections into the state, and an event filter on the tab bar lets the state decide what Home,
 * End, Left, Right and mouse presses do. A tab's page is made from the window class named like the
 * tab when the tab is selected and has no page or hasStandInPage() holds.
 */
#include "controls/tabstandard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include "controls/qtkeys.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/window.h"

namespace vz {

TabStandard::TabStandard(gui::Window* owner, int id) : gui::TabControl(owner, id) {
  // The filter sees the bar's key and mouse presses before the bar acts on them.
  tabBar()->installEventFilter(this);
  // The user's selections (mouse, platform keys) are the state's selection too.
  connect(this, &QTabWidget::currentChanged, this, [this](int index) { m_state.selectTab(Symbol(tabName(index))); });
}

void TabStandard::appendTab(const QString& name, const QString& caption, QWidget* page) {
  m_state.appendTab(Symbol(name));
  gui::TabControl::appendTab(name, caption, page);
  // Read back after the append so the state's selection matches whatever tab the widget made
  // current.
  m_state.selectTab(Symbol(tabName(currentIndex())));
}

void TabStandard::createPage(QStringView name, QWidget* owner) {
  const int index = tabIndex(name);
  if (index < 0) return;
  // When the window class yields nothing, the tab keeps the page it had.
  if (QWidget* page = gui::WindowClasses::create(tabName(index), owner)) setPage(index, page);
}

void TabStandard::checkPage(QStringView name) {
  const int index = tabIndex(name);
  if (index < 0) return;
  // The page's parent is the owner's widget when the control has an owner, else the top-level
  // window.
  if (!page(index) || hasStandInPage(index)) createPage(name, this->owner() ? this->owner()->widget() : window());
}

bool TabStandard::selectTab(QStringView name) {
  // The page must exist before the tab shows it; the state follows only when the widget accepted
  // the name.
  checkPage(name);
  if (!gui::TabControl::selectTab(name)) return false;
  m_state.selectTab(Symbol(name.toString()));
  return true;
}

void TabStandard::syncEnabled(int index) {
  if (index < 0) return;
  const bool on = m_state.isEnabled(Symbol(tabName(index)));
  // The bar alone: a disabled tab's page stays usable when the program selects it.
  const int current = currentIndex();
  // Disabling the bar's current tab can make the bar move its current index; the blocker keeps
  // that move from reaching the state through currentChanged, and the next line puts the index
  // back.
  const QSignalBlocker quiet(tabBar());
  tabBar()->setTabEnabled(index, on);
  if (tabBar()->currentIndex() != current) tabBar()->setCurrentIndex(current);
}

void TabStandard::disable(QStringView name) {
  if (name.isEmpty() || tabIndex(name) < 0) return;
  // When the disabled tab was the selected one, the widget follows the state's new choice, which
  // also makes that tab's page.
  if (m_state.disable(Symbol(name.toString()))) selectTab(m_state.selectedTab().name);
  syncEnabled(tabIndex(name));
}

void TabStandard::enable(QStringView name) {
  // No tab check here: syncEnabled() ignores the -1 of a name that is no tab.
  if (name.isEmpty()) return;
  m_state.enable(Symbol(name.toString()));
  syncEnabled(tabIndex(name));
}

void TabStandard::disableAllEx(QStringView except) {
  // `keep` is fixed before the loop, so selection changes caused by disable() do not change which
  // tab is spared.
  const QString keep = except.isEmpty() ? selectedTab() : except.toString();
  for (int i = 0; i < tabCount(); ++i)
    if (keep.compare(tabName(i), Qt::CaseInsensitive) != 0) disable(tabName(i));
}

void TabStandard::enableAllEx(QStringView except) {
  const QString keep = except.isEmpty() ? selectedTab() : except.toString();
  for (int i = 0; i < tabCount(); ++i)
    if (keep.compare(tabName(i), Qt::CaseInsensitive) != 0) enable(tabName(i));
}

QString TabStandard::searchTab(int direction) const {
  const Symbol s = m_state.searchTab(direction);
  const int i = tabIndex(s.name);
  // Gives the widget's spelling of the name; the state's own name only when it is no tab.
  return i < 0 ? s.name : tabName(i);
}

QStringList TabStandard::disabledTabs() const {
  QStringList names;
  for (const Symbol& s : m_state.disabledTabs()) names << tabName(tabIndex(s.name));
  return names;
}

bool TabStandard::deleteTab(QStringView name) {
  if (!gui::TabControl::deleteTab(name)) return false;
  m_state.deleteTab(Symbol(name.toString()));
  return true;
}

bool TabStandard::deleteAllTabs() {
  if (!gui::TabControl::deleteAllTabs()) return false;
  m_state.deleteAllTabs();
  return true;
}

QString TabStandard::getTabText(QStringView name) const { return tabText(name).left(127); }

bool TabStandard::changeTabText(QStringView name, const QString& text) {
  if (text.isEmpty() || tabIndex(name) < 0) return false;
  return setTabText(name, text);
}

QString TabStandard::getSymItemFromPos(const QPoint& point) const {
  const int i = tabBar()->tabAt(tabBar()->mapFrom(this, point));
  return i < 0 ? QString() : tabName(i);
}

TabStandard& TabStandard::padTabs(int width, int height) {
  // Vertical padding comes first in the rule: padTabs(8, 3) gives "padding: 3px 8px". The sheet
  // replaces any earlier sheet on the bar.
  tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: %1px %2px; }").arg(height).arg(width));
  return *this;
}

void TabStandard::setCurrentPage(QWidget* page) {
  if (indexOf(page) >= 0) setCurrentWidget(page);
}

bool TabStandard::eventFilter(QObject* watched, QEvent* e) {
  if (watched != tabBar()) return gui::TabControl::eventFilter(watched, e);
  if (e->type() == QEvent::KeyPress) {
    const TabStandardState::KeyResult r = m_state.keyDown(virtualKey(static_cast<QKeyEvent*>(e)));
    // Keys the state does not take go on to the bar.
    if (!r.consumed) return false;
    if (r.selectionChanged) selectTab(m_state.selectedTab().name);
    tabBar()->setFocus(Qt::OtherFocusReason);
    // Swallowed even when nothing changed, so the bar never moves onto a disabled tab itself.
    return true;
  }
  if (e->type() == QEvent::MouseButtonPress) {
    const QString name = tabName(tabBar()->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
    // A refused click is swallowed; every other press goes on to the bar.
    if (!m_state.clickAllowed(Symbol(name))) return true;
  }
  return false;
}

}  // namespace vz
