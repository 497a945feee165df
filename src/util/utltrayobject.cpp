/*
 * Keeps a QSystemTrayIcon only while the object is visible: show creates it and connects its
 * activation to onMessage, and hide destroys it. Each setter stores its value and calls refresh,
 * which re-applies icon and tooltip only when visible.
 */
#include "util/utltrayobject.h"

#include <QSystemTrayIcon>
#include <QtDebug>

namespace vz {

UtlTrayObject::UtlTrayObject(QWidget* window, const QIcon& icon, const QString& tooltip, quint32 message)
    : m_message(message) {
  if (window) {
    m_window = window;
    // Null arguments fall back to the window's icon and title; without a window both stay empty
    // and the flags stay false.
    m_icon = icon.isNull() ? window->windowIcon() : icon;
    m_iconFlag = !m_icon.isNull();
    m_tooltip = tooltip.isNull() ? window->windowTitle() : tooltip;
    m_tipFlag = !m_tooltip.isEmpty();
  }
}

UtlTrayObject::~UtlTrayObject() { destroy(); }

QWidget* UtlTrayObject::setWindow(QWidget* window) {
  // After hiding, the refresh below finds the object invisible and does nothing.
  if (!window) hide();
  m_window = window;
  refresh();
  return m_window;
}

QIcon UtlTrayObject::setIcon(const QIcon& icon) {
  if (icon.isNull()) {
    m_iconFlag = false;  // the icon itself is kept, only no longer shown
  } else {
    m_icon = icon;
    m_iconFlag = true;
  }
  refresh();
  return m_iconFlag ? m_icon : QIcon();
}

QString UtlTrayObject::setTooltip(const QString& tooltip) {
  m_tooltip = tooltip;
  m_tipFlag = !tooltip.isNull();
  refresh();
  return m_tooltip;
}

quint32 UtlTrayObject::setMessage(quint32 message) {
  m_message = message;
  refresh();
  return m_message;
}

bool UtlTrayObject::shownInTray() const { return m_tray && m_tray->isVisible(); }

void UtlTrayObject::apply() {
  if (!m_tray) return;
  m_tray->setIcon(m_iconFlag ? m_icon : QIcon());
  m_tray->setToolTip(shownTip());
}

UtlTrayObject& UtlTrayObject::show() {
  // Already visible: counts a change and re-applies; with no notification area m_tray is null and
  // apply returns at once.
  if (m_visible) {
    ++m_modifies;
    apply();
    return *this;
  }
  ++m_adds;
  // Visible is set even without a notification area, so later calls take the change branch.
  m_visible = true;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    qInfo("Tray icon: the desktop has no notification area; \"%s\" is shown without an icon", qPrintable(shownTip()));
    return *this;
  }
  m_tray = std::make_unique<QSystemTrayIcon>();
  QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    if (!onMessage) return;
    // Trigger gives 1, DoubleClick 2, Context 3, MiddleClick 4, any other reason 0.
    const int action = reason == QSystemTrayIcon::Trigger       ? 1
                       : reason == QSystemTrayIcon::DoubleClick ? 2
                       : reason == QSystemTrayIcon::Context     ? 3
                       : reason == QSystemTrayIcon::MiddleClick ? 4
                                                                : 0;
    onMessage(m_message, action);
  });
  apply();
  m_tray->show();
  return *this;
}

UtlTrayObject& UtlTrayObject::refresh() {
  if (m_visible) show();
  return *this;
}

UtlTrayObject& UtlTrayObject::hide() {
  if (m_visible) {
    // Destroying the tray icon ends its connection to the lambda that captures this; the next show
    // makes a new one and counts another add.
    m_tray.reset();
    m_visible = false;
  }
  return *this;
}

void UtlTrayObject::destroy() { hide(); }

}  // namespace vz
