/*
 * Reads the primary screen's geometry, available area, rounded logical DPI and depth, and returns
 * empty facts when no GUI application or screen exists.
 */
#include "platform/desk/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace vz::desk {

ScreenFacts primaryScreen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  return {s->geometry(), s->availableGeometry(), qRound(s->logicalDotsPerInchX()), s->depth()};
}

}  // namespace vz::desk
