#include "platform/gui/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QMdiArea>
#include <QScreen>

#include "platform/gui/formwindow.h"

namespace vz::gui {

namespace {
constexpr unsigned kShowNormal = 1;
constexpr unsigned kShowMinimized = 2;
constexpr unsigned kShowMaximized = 3;
constexpr unsigned kRestoreToMaximized = 2;  // flag: a minimised window comes back maximised

// The widget whose placement counts: the frame of an MDI child, else the top-level window.
QWidget* placed(QWidget* w) {
  if (!w) return nullptr;
  if (auto* f = qobject_cast<FormWindow*>(w); f && f->frame()) return f->frame();
  if (qobject_cast<QMdiSubWindow*>(w)) return w;
  return w->isWindow() ? w : nullptr;
}

// The window manager's frame around a top-level window. A window not shown yet has none, so it
// takes what a shown window of the program has (the last one measured, else any visible one):
// a placement saved with the frame then comes back at the same size.
QMargins frameMargins(const QWidget* w) {
  static std::optional<QMargins> known;
  const auto measure = [](const QWidget* v) {
    const QRect frame = v->frameGeometry(), geo = v->geometry();
    return QMargins(geo.left() - frame.left(), geo.top() - frame.top(), frame.right() - geo.right(),
                    frame.bottom() - geo.bottom());
  };
  if (w->isVisible()) {
    const QMargins m = measure(w);
    if (!m.isNull()) known = m;
    return m;
  }
  if (known) return *known;
  for (const QWidget* v : QApplication::topLevelWidgets())
    if (v->isVisible() && !measure(v).isNull()) {
      known = measure(v);
      return *known;
    }
  return {};
}

// Moves a rectangle that lies wholly outside `area` back into it.
QRect intoView(QRect r, const QRect& area) {
  if (area.isEmpty() || r.intersects(area)) return r;
  r.moveTopLeft(area.topLeft());
  return r;
}
}  // namespace

std::optional<WindowPlacement> windowPlacement(QWidget* window) {
  QWidget* w = placed(window);
  if (!w) return std::nullopt;
  WindowPlacement p;
  if (auto* frame = qobject_cast<MdiFrame*>(w)) {
    p.setNormal(frame->normalGeometry().isValid() ? frame->normalGeometry() : frame->geometry());
  } else if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
    p.setNormal(sub->geometry());
  } else {
    // Frame rectangle of the restored window: the client geometry widened by the frame.
    const QRect client = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    p.setNormal(client.marginsAdded(frameMargins(w)));
  }
  if (w->isMinimized()) {
    p.showCmd = kShowMinimized;
    if (w->windowState() & Qt::WindowMaximized) p.flags |= kRestoreToMaximized;
  } else if (w->isMaximized()) {
    p.showCmd = kShowMaximized;
  } else {
    p.showCmd = kShowNormal;
  }
  return p;
}

bool setWindowPlacement(QWidget* window, const WindowPlacement& placement) {
  QWidget* w = placed(window);
  if (!w || !placement.normal().isValid()) return false;
  Qt::WindowStates state = Qt::WindowNoState;
  // Hidden (0) is not restored: a window saved hidden would never be seen again.
  switch (placement.showCmd) {
    case kShowMinimized:
    case 6:  // minimise
    case 7:  // shown minimised without activation
      state = Qt::WindowMinimized;
      break;
    case kShowMaximized:
      state = Qt::WindowMaximized;
      break;
    default:
      break;
  }
  QRect r = placement.normal();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
    QMdiArea* area = sub->mdiArea();
    r = intoView(r, area ? area->viewport()->rect() : QRect());
    if (sub->isMaximized() || sub->isMinimized()) sub->showNormal();
    sub->setGeometry(r);
    if (!sub->isVisible()) {
      if (auto* frame = qobject_cast<MdiFrame*>(sub)) frame->setPendingState(state);
      return true;
    }
    if (state & Qt::WindowMaximized)
      sub->showMaximized();
    else if (state & Qt::WindowMinimized)
      sub->showMinimized();
    return true;
  }
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  r = intoView(r, screen ? screen->availableVirtualGeometry() : QRect());
  const QRect client = r.marginsRemoved(frameMargins(w));
  if (w->isMaximized() || w->isMinimized()) w->showNormal();
  w->setGeometry(client);
  if (state != Qt::WindowNoState) w->setWindowState(state);
  return true;
}

}  // namespace vz::gui
