/*
 * Builds the news window for a feed. html turns each item into escaped HTML with a heading, an
 * optional date and text, and a link only for valid http or https addresses. The window shows that
 * page in a SafeTextBrowser, which neither navigates nor loads resources, so a clicked link goes
 * to the desktop browser through openWebAddress.
 */
#include "update/feedview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/desk/shellopen.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

// Both link options are off, so the browser never navigates on a click; anchorClicked is the only
// way a link leaves the window.
SafeTextBrowser::SafeTextBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { desk::openWebAddress(url); });
}

// Every request returns an empty variant, so images, style sheets and other documents referenced
// by the page are never loaded.
QVariant SafeTextBrowser::loadResource(int, const QUrl&) { return {}; }

QString FeedView::html(const desk::Feed& feed) {
  // All feed text is escaped before it goes into the page, so markup inside a feed shows as plain
  // text.
  QString page = QStringLiteral("<h2>") + feed.name.toHtmlEscaped() + QStringLiteral("</h2>");
  if (feed.items.isEmpty()) page += QStringLiteral("<p>Keine Nachrichten vorhanden.</p>");
  for (const desk::FeedItem& item : feed.items) {
    page += QStringLiteral("<h3>") + (item.isRead ? QString() : QStringLiteral("Neu: ")) + item.title.toHtmlEscaped() +
            QStringLiteral("</h3>");
    if (!item.published.isEmpty())
      page += QStringLiteral("<p><i>") + item.published.toHtmlEscaped() + QStringLiteral("</i></p>");
    if (!item.description.isEmpty())
      page += QStringLiteral("<p>") +
              item.description.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
              QStringLiteral("</p>");
    // In StrictMode a malformed link is marked invalid instead of repaired. Only valid links whose
    // scheme is http or https, in any case, get an anchor, and the href is the fully encoded form,
    // escaped again for the attribute.
    const QUrl link(item.link, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (link.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
      page += QStringLiteral("<p><a href=\"") + link.toString(QUrl::FullyEncoded).toHtmlEscaped() +
              QStringLiteral("\">Weiterlesen im Browser</a></p>");
  }
  return page;
}

FeedView::FeedView(const desk::Feed& feed, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      m_browser(new SafeTextBrowser(this)),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  // WA_DeleteOnClose frees the window when it is closed, so a pointer to it must not be kept after
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("FeedView"));
  setWindowTitle(QStringLiteral("QX-Nachrichten"));
  setGeometry(10, 10, 800, 600);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_browser);
  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
  auto* close = new QPushButton(QStringLiteral("&Schließen"), this);
  buttons->addWidget(help);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(help, &QPushButton::clicked, this, [this] { m_help->show(QStringLiteral("Nachrichten")); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  m_browser->setHtml(html(feed));
}

}  // namespace vz
