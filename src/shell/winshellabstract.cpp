/*
 * Keeps the shell's records of child windows and of toolbar and status-bar controls in lists of
 * guarded pointers, paints the MDI area's background through an event filter on its viewport, and
 * runs the closing sequence. Children are matched by their class name without its namespace, so
 * lookups, counts and method calls reach whatever windows were registered. The background setters
 * store a mode, a caption and a bitmap, then install the filter, whose paint handler passes them
 * to paintShellBackground. Closing runs closeEvent, then queryClose, then closeShell (where
 * overrides run their own steps first), then quitOwner.
 */
#include "shell/winshellabstract.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPainter>
#include <QThread>

#include "platform/gui/application.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/fonts.h"
#include "platform/gui/images.h"

namespace vz {

namespace {
// The meta-object name with everything up to the last "::" cut off, so "ns::Foo" becomes "Foo"; a
// name without a namespace comes back whole.
QString bareClassName(const QObject* o) {
  const QString full = QString::fromLatin1(o->metaObject()->className());
  const qsizetype colons = full.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? full : full.mid(colons + 2);
}

bool hasClass(const QWidget* w, const QString& className) {
  return w && bareClassName(w).compare(className, Qt::CaseInsensitive) == 0;
}
}  // namespace

WinShellAbstract::WinShellAbstract(QWidget* parent) : gui::ShellWindow(parent) {}

WinShellAbstract::~WinShellAbstract() = default;

// ---- child windows

void WinShellAbstract::registerChild(QWidget* window) { m_children.append(window); }

void WinShellAbstract::unregisterChild(QWidget* window) {
  for (qsizetype i = 0; i < m_children.size(); ++i)
    if (m_children[i] == window) {
      m_children.removeAt(i);
      return;
    }
}

int WinShellAbstract::countChild(const QString& className) const {
  // Without a name the result is the list's size as it stands, so entries whose window has gone
  // are counted too.
  if (className.isEmpty()) return int(m_children.size());
  int n = 0;
  for (const QPointer<QWidget>& w : m_children)
    if (hasClass(w, className)) ++n;
  return n;
}

QWidget* WinShellAbstract::firstChild(const QString& className) const {
  if (className.isEmpty()) return nullptr;
  for (const QPointer<QWidget>& w : m_children)
    if (hasClass(w, className)) return w;
  return nullptr;
}

QWidget* WinShellAbstract::lastChild(const QString& className) const {
  for (qsizetype i = m_children.size() - 1; i >= 0; --i)
    if (className.isEmpty() || hasClass(m_children[i], className)) return m_children[i];
  return nullptr;
}

void WinShellAbstract::sendToChildren(const QString& method) {
  // Iterates a copy, so a called method that registers or unregisters children does not disturb
  // the loop.
  const QList<QPointer<QWidget>> list = m_children;
  for (const QPointer<QWidget>& w : list)
    if (w && gui::hasMethod(w, method)) gui::invokeByName(w, method);
}

void WinShellAbstract::updateChildren(gui::DataWindow* window) {
  if (!window) return;
  const qsizetype count = m_children.size();
  if (window->gather()) {
    // Bounded by the size at entry and by the current size, so a refresh that shortens the list
    // cannot index past its end.
    for (qsizetype i = 0; i < count && i < m_children.size(); ++i) {
      QWidget* w = m_children[i];
      if (!w || w == window || !qobject_cast<gui::DataWindow*>(w)) continue;
      // Each other data window gets refresh with the writing window as its one argument; a window
      // without a one-argument refresh is passed over.
      if (gui::hasMethod(w, u"refresh", 1)) gui::invokeByName(w, u"refresh", {QVariant::fromValue<QObject*>(window)});
    }
  }
  if (db::DbServer* server = window->server()) server->goTo(server->recNo());
}

bool WinShellAbstract::closeChildren() {
  // Each child is asked once; one that ends leaves the list, one that refuses stays.
  const QList<QPointer<QWidget>> asked = m_children;
  for (const QPointer<QWidget>& w : asked) {
    if (!w) continue;
    if (w->close()) unregisterChild(w);
    // Pending events run between two closes, so whatever one close set off is handled before the
    // next child is asked.
    gui::execWhileEvents();
  }
  // Drops entries whose window was destroyed meanwhile; what remains are children whose close
  // returned false.
  m_children.removeAll(nullptr);
  return m_children.isEmpty();
}

void WinShellAbstract::switchControls(const QList<QPointer<QWidget>>& controls, bool on) {
  for (const QPointer<QWidget>& c : controls)
    if (c) c->setEnabled(on);
}

// ---- background

void WinShellAbstract::installBackground(BackgroundMode mode) {
  m_backgroundMode = mode;
  if (!m_backgroundInstalled) {
    // Installed once and never taken off, as long as the frame lives.
    mdiArea()->viewport()->installEventFilter(this);
    m_backgroundInstalled = true;
  }
  mdiArea()->viewport()->update();
}

void WinShellAbstract::shellWithGradient(const QString& caption) {
  m_backgroundCaption = caption;
  installBackground(BackgroundMode::Gradient);
}

void WinShellAbstract::shellWithTexturedBitmap(const QString& caption) {
  m_backgroundBitmap = gui::bitmap(u"bmpBackground");
  m_backgroundCaption = caption;
  installBackground(BackgroundMode::TexturedBitmap);
}

void WinShellAbstract::shellWithCentredBitmap() {
  m_backgroundBitmap = gui::bitmap(u"bmpBackground");
  installBackground(BackgroundMode::CentredBitmap);
}

void WinShellAbstract::paintShellBackground(QPainter& painter, const QRect& client, BackgroundMode mode,
                                            const QString& caption, const QPixmap& bitmap) {
  // The bitmap's size in device-independent pixels, so a high-density pixmap is laid out at its
  // logical size; a null bitmap gives an empty size and draws nothing.
  const QSize b = bitmap.isNull() ? QSize() : bitmap.deviceIndependentSize().toSize();
  switch (mode) {
    case BackgroundMode::Gradient: {
      const int h = client.height(), w = client.width();
      // One line per pixel row, darkening from cyan to black: with a height of 510, row 1 gets v =
      // 1 and (0, 254, 254), row 255 gets v = 127 and (0, 128, 128), and row 510 gets v = 255 and
      // black. A height of 0 draws no rows and never divides.
      for (int i = 1; i <= h; ++i) {
        const int v = qMax(1, i * 255 / h);
        painter.fillRect(QRect(client.left(), client.top() + i - 1, w, 1), QColor(0, 255 - v, 255 - v));
      }
      break;
    }
    case BackgroundMode::TexturedBitmap:
      if (b.isEmpty()) break;
      // Tiles start at the origin, not at client.left(), and one extra column and row reach past
      // the edge: with a right edge of 99 and a 40-pixel bitmap, j runs from 0 to 2 and tiles sit
      // at x 0, 40 and 80.
      for (int j = 0; j <= client.right() / b.width(); ++j)
        for (int r = 0; r <= client.bottom() / b.height(); ++r)
          painter.drawPixmap(QPoint(j * b.width(), r * b.height()), bitmap);
      break;
    case BackgroundMode::CentredBitmap: {
      if (b.isEmpty()) break;
      const int w = client.width(), h = client.height();
      if (w < b.width() || h < b.height()) {
        painter.drawPixmap(client, bitmap);
        break;
      }
      // Half the spare room goes on each side: an 800-pixel area and a 200-pixel bitmap put the
      // bitmap at x = 300.
      const int x = w > b.width() ? (w - b.width()) / 2 : 0;
      const int y = h > b.height() ? (h - b.height()) / 2 : 0;
      painter.drawPixmap(QPoint(client.left() + x, client.top() + y), bitmap);
      break;
    }
    case BackgroundMode::None:
      return;
  }
  if (mode == BackgroundMode::CentredBitmap || caption.isEmpty()) return;
  painter.save();
  painter.setFont(gui::makeFont(u"Arial", 40, true, true));
  const int flags = Qt::AlignCenter | Qt::TextSingleLine;
  painter.setPen(Qt::black);
  painter.drawText(client.translated(6, 6), flags, caption);
  painter.setPen(Qt::white);
  painter.drawText(client, flags, caption);
  painter.restore();
}

bool WinShellAbstract::eventFilter(QObject* watched, QEvent* event) {
  if (!m_backgroundInstalled || watched != mdiArea()->viewport() || m_backgroundMode == BackgroundMode::None)
    return gui::ShellWindow::eventFilter(watched, event);
  QWidget* surface = mdiArea()->viewport();
  if (event->type() == QEvent::Resize) {
    surface->update();
    // A resize repaints the whole surface, because both the gradient and the centred position
    // depend on the size; the event still reaches the area.
    return false;
  }
  if (event->type() != QEvent::Paint) return false;
  QPainter painter(surface);
  const bool bitmapMode = m_backgroundMode != BackgroundMode::Gradient;
  // The centred bitmap sits on the area's own background; without a bitmap nothing else covers it.
  if (m_backgroundMode == BackgroundMode::CentredBitmap || (bitmapMode && m_backgroundBitmap.isNull()))
    painter.fillRect(surface->rect(), mdiArea()->background());
  paintShellBackground(painter, surface->rect(), m_backgroundMode, m_backgroundCaption, m_backgroundBitmap);
  // Consuming the paint event keeps the area from painting its own background over this one.
  return true;
}

// ---- closing

void WinShellAbstract::quitOwner() {
  if (m_quitOwner) {
    m_quitOwner();
    return;
  }
  // Without a quit hook, the main loop is asked to end only when this thread is running an event
  // loop.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::quit();
}

void WinShellAbstract::closeShell() {
  m_backgroundBitmap = QPixmap();
  m_currentChild = nullptr;
  m_children.clear();
  m_toolBarControls.clear();
  m_statusBarControls.clear();
  m_listsAlive = false;
  quitOwner();
}

void WinShellAbstract::closeEvent(QCloseEvent* e) {
  // When queryClose refuses, the event is ignored and the frame stays open with its state
  // untouched.
  if (!queryClose()) {
    e->ignore();
    return;
  }
  closeShell();
  e->accept();
}

}  // namespace vz
