#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace vz {

// An icon with a tooltip in the desktop's notification area on behalf of a window. Changes of
// window, icon, tooltip or message number reach a shown icon at once. Mouse actions on the icon
// go to onMessage with the message number. Where the desktop has no notification area the calls
// succeed without an icon and the log says so.
class UtlTrayObject {
 public:
  static constexpr quint32 kDefaultMessage = 0x8002;
  static constexpr int kTipLength = 63;

  // Without an icon or tooltip the window's icon and title are taken.
  explicit UtlTrayObject(QWidget* window = nullptr, const QIcon& icon = {}, const QString& tooltip = {},
                         quint32 message = kDefaultMessage);
  ~UtlTrayObject();
  UtlTrayObject(const UtlTrayObject&) = delete;
  UtlTrayObject& operator=(const UtlTrayObject&) = delete;

  QWidget* window() const { return m_window; }
  // Without a window the icon is taken away first.
  QWidget* setWindow(QWidget* window);
  QIcon icon() const { return m_icon; }
  bool hasIcon() const { return m_iconFlag; }
  QIcon setIcon(const QIcon& icon);
  QString tooltip() const { return m_tooltip; }
  // The text shown: at most 63 characters.
  QString shownTip() const { return m_tipFlag ? m_tooltip.left(kTipLength) : QString(); }
  QString setTooltip(const QString& tooltip);
  quint32 message() const { return m_message; }
  quint32 setMessage(quint32 message);
  bool isVisible() const { return m_visible; }
  // Whether an icon really stands in a notification area.
  bool shownInTray() const;

  UtlTrayObject& show();
  UtlTrayObject& refresh();
  UtlTrayObject& hide();
  void destroy();

  // (message number, 1 click, 2 double click, 3 context menu, 4 middle click)
  std::function<void(quint32 message, int action)> onMessage;

  // How many times the notification area was asked to add and to change the icon.
  int adds() const { return m_adds; }
  int modifies() const { return m_modifies; }

 private:
  void apply();

  QPointer<QWidget> m_window;
  QIcon m_icon;
  bool m_iconFlag = false;
  QString m_tooltip;
  bool m_tipFlag = false;
  quint32 m_message = kDefaultMessage;
  bool m_visible = false;
  int m_adds = 0;
  int m_modifies = 0;
  std::unique_ptr<QSystemTrayIcon> m_tray;
};

}  // namespace vz
