#include "platform/gui/tabcontrol.h"

#include <QSet>
#include <QStyleOptionTab>
#include <QTabBar>

#include "platform/gui/window.h"

namespace vz::gui {

namespace {
class HighlightTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;
  // Indexes, not pages, so removing a tab needs the set shifted by hand (deleteTab()).
  QSet<int> highlighted;

 protected:
  void initStyleOption(QStyleOptionTab* option, int tabIndex) const override {
    QTabBar::initStyleOption(option, tabIndex);
    if (!highlighted.contains(tabIndex)) return;
    // Both palette roles get the lightened highlight, so the mark shows whichever role the style
    // paints the tab with.
    const QColor mark = option->palette.color(QPalette::Highlight).lighter(160);
    option->palette.setColor(QPalette::Button, mark);
    option->palette.setColor(QPalette::Window, mark);
  }
};

const char* const kStandIn = "vzStandInPage";
}  // namespace

TabControl::TabControl(Window* owner, int id) : TabControl(owner, templateOf(owner, id)) {}

TabControl::TabControl(Window* owner, const ControlTemplate& t)
    : QTabWidget(surfaceOf(owner)), Control(this, owner, t) {
  // The bar is replaced before any tab exists; every static_cast to HighlightTabBar below relies
  // on this.
  setTabBar(new HighlightTabBar(this));
  connect(this, &QTabWidget::currentChanged, this, [this](int index) { currentTabChanged(index); });
  attach(t);
}

void TabControl::appendTab(const QString& name, const QString& caption, QWidget* page) {
  if (!page) {
    page = new QWidget;
    page->setObjectName(QLatin1String(kStandIn));
  }
  // The name goes in before addTab(), because adding the first tab emits currentChanged(0) and
  // currentTabChanged() already reads tabName(0).
  m_names.append(name);
  addTab(page, caption);
}

int TabControl::tabIndex(QStringView name) const {
  for (qsizetype i = 0; i < m_names.size(); ++i)
    if (name.compare(m_names[i], Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QString TabControl::tabName(int index) const {
  return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}

bool TabControl::hasStandInPage(int index) const {
  const QWidget* p = widget(index);
  return p && p->objectName() == QLatin1String(kStandIn);
}

void TabControl::setPage(int index, QWidget* page) {
  // An out-of-range index or a null page is ignored.
  if (index < 0 || index >= count() || !page) return;
  QWidget* old = widget(index);
  if (old == page) return;
  const QString caption = QTabWidget::tabText(index);
  const bool current = currentIndex() == index;
  const bool highlighted = isTabHighlighted(index);
  // removeTab/insertTab move the current index and emit currentChanged; quiet keeps the owner from
  // seeing a switch that never happened, and m_current stays as it was.
  m_quiet = true;
  removeTab(index);
  insertTab(index, page, caption);
  // The page goes back at the same index, so the index-keyed mark is set again for it.
  setTabHighlighted(index, highlighted);
  if (current) setCurrentIndex(index);
  m_quiet = false;
  if (old && old->objectName() == QLatin1String(kStandIn)) old->deleteLater();
}

bool TabControl::selectTab(QStringView name) {
  const int i = tabIndex(name);
  if (i < 0) return false;
  setCurrentIndex(i);
  return true;
}

QString TabControl::tabText(QStringView name) const {
  const int i = tabIndex(name);
  return i < 0 ? QString() : QTabWidget::tabText(i);
}

bool TabControl::setTabText(QStringView name, const QString& caption) {
  const int i = tabIndex(name);
  if (i < 0) return false;
  QTabWidget::setTabText(i, caption);
  return true;
}

bool TabControl::deleteTab(QStringView name) {
  const int i = tabIndex(name);
  if (i < 0) return false;
  QWidget* page = widget(i);
  m_names.removeAt(i);
  auto* bar = static_cast<HighlightTabBar*>(tabBar());
  QSet<int> shifted;
  // Example: marks {1, 3, 4}, deleting tab 3 gives {1, 3}: 1 stays, 3 is dropped, and 4 moves down
  // to 3.
  for (int h : std::as_const(bar->highlighted))
    if (h != i) shifted.insert(h > i ? h - 1 : h);
  bar->highlighted = shifted;
  // Not quiet: deleting the current tab reports the new current tab to the owner, and m_names is
  // already shortened, so tabName() gives the right name.
  removeTab(i);
  if (page) page->deleteLater();
  return true;
}

bool TabControl::deleteAllTabs() {
  m_quiet = true;
  while (count() > 0) {
    QWidget* page = widget(0);
    removeTab(0);
    if (page) page->deleteLater();
  }
  m_names.clear();
  static_cast<HighlightTabBar*>(tabBar())->highlighted.clear();
  // With m_current empty, the next selection sends tabSelect with no tabSelectionChanging before
  // it.
  m_current.clear();
  m_quiet = false;
  return true;
}

void TabControl::setTabHighlighted(int index, bool on) {
  auto* bar = static_cast<HighlightTabBar*>(tabBar());
  if (on)
    bar->highlighted.insert(index);
  else
    bar->highlighted.remove(index);
  bar->update();
}

bool TabControl::isTabHighlighted(int index) const {
  return static_cast<HighlightTabBar*>(tabBar())->highlighted.contains(index);
}

void TabControl::currentTabChanged(int index) {
  if (m_quiet) return;
  const QString previous = m_current;
  m_current = tabName(index);
  // m_current is updated even without an owner; the same name as before (for example after
  // setPage()) sends no events.
  if (!owner() || previous == m_current) return;
  ControlEvent e;
  e.control = this;
  // Both events come after Qt has already switched; the changing event carries the previous tab's
  // name, and only when there was one.
  if (!previous.isEmpty()) {
    e.item = previous;
    owner()->tabSelectionChanging(e);
  }
  e.item = m_current;
  owner()->tabSelect(e);
}

}  // namespace vz::gui
