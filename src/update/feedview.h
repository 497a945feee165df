#pragma once

#include <QTextBrowser>
#include <QWidget>

#include "platform/desk/feedstore.h"

namespace vz {

namespace gui {
class HelpDisplay;
}

// A text browser that loads nothing by itself: no pictures, style sheets or other documents,
// neither from the net nor from disk. Links open in the desktop's browser when clicked.
class SafeTextBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit SafeTextBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

// The news window "QX Nachrichten": the feed's items as text (newest as the feed orders them),
// unread ones marked. Stays on top, 800 × 600 at 10, 10; closes itself when closed.
class FeedView : public QWidget {
  Q_OBJECT
 public:
  explicit FeedView(const desk::Feed& feed, QWidget* parent = nullptr);

  QTextBrowser* browser() const { return m_browser; }
  // The page the window shows for a feed (escaped text only).
  static QString html(const desk::Feed& feed);

 private:
  SafeTextBrowser* m_browser;
  gui::HelpDisplay* m_help;
};

}  // namespace vz
