/*
 * Fetches the news feed and runs the web-link and remote-support commands, each behind a yes/no
 * question. checkInternetFile downloads a document through the desktop's proxy and turns any
 * failure into one alert that names the cause. fetchFeed builds on it: it stores the feed in the
 * JSON store of the settings directory, shows it in a FeedView and marks it read. getFeed,
 * getQxFeed, getQxFeed2 and getQxFeeds differ only in whether a feed with no unread items is still
 * shown, and in what is asked or said around the fetch.
 */
#include "update/newsfeed.h"

#include <QFileInfo>
#include <QUrl>

#include "core/class_registry.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "platform/base/paths.h"
#include "platform/base/pathresolver.h"
#include "platform/desk/feedstore.h"
#include "platform/desk/shellopen.h"
#include "update/feedview.h"
#include "update/updatesettings.h"

namespace vz {
namespace {

const QString kFeedName = QStringLiteral("QX Nachrichten");

// The proxy of the desktop's internet settings (the registry stand-in answers from the
// environment); empty when none is set.
QString desktopProxy() {
  const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  Class_Hkcu registry;
  // Only a ProxyEnable of exactly 1 counts; any other value means no proxy, and the server entry
  // is then not read.
  if (registry.getInt(key, QStringLiteral("ProxyEnable")) != 1) return {};
  return registry.getString(key, QStringLiteral("ProxyServer"));
}

void openAfterQuestion(const QString& question, const QString& url) {
  // The page opens only when the question is answered yes.
  if (utlMessageYesNo(question, QStringLiteral("Abfrage"), 2)) desk::openWebAddress(QUrl(url));
}

}  // namespace

bool checkInternetFile(const QString& url, QByteArray* body) {
  QString reason;
  QByteArray document;
  // A non-https address is refused before any connection is made, with the same reason text as an
  // unreachable one.
  if (!UpdateSettings::isSecureUrl(url)) {
    reason = QStringLiteral("Unbekannte URL oder keine Internetverbindung!");
  } else {
    // The news are the desktop's matter: its proxy, not the one the school set for updates.
    net::HttpOptions options = UpdateSettings::current().httpOptions();
    options.proxy = desktopProxy();
    net::HttpClient client(options);
    const net::HttpResult r = client.get(url, &document);
    // The status is tested before ok(): 503 gives the server-error reason and 404 the not-found
    // one. Only a status below 400 that still failed, or an empty document, counts as no
    // connection.
    if (r.status >= 500)
      reason = QStringLiteral("Server-Fehler");
    else if (r.status >= 400)
      reason = QStringLiteral("Datei nicht gefunden");
    else if (!r.ok() || document.isEmpty())
      reason = QStringLiteral("Unbekannte URL oder keine Internetverbindung!");
  }
  if (reason.isEmpty()) {
    // `body` may be null for a bare reachability test; it is written only on success.
    if (body) *body = document;
    return true;
  }
  utlMessageAlert(QStringLiteral("Problem beim Zugriff auf das Internet:\r\n\r\n") + reason,
                  QStringLiteral("QX-Nachrichten"));
  return false;
}

QString feedStoreFile() { return resolvePath(checkPath(globalText("CINIPFAD"))) + QStringLiteral("Nachrichten.json"); }

namespace {

enum class FeedOutcome { Shown, NoInternet, BadFeed };

// Separates a failed fetch, which has already shown its box, from a fetched document that is no
// valid feed, so that callers can decide whether to add a message of their own.
FeedOutcome fetchFeed(QWidget* owner, const QString& name, const QString& url, bool always) {
  QByteArray xml;
  if (!checkInternetFile(url, &xml)) return FeedOutcome::NoInternet;
  desk::FeedStore store(feedStoreFile());
  // The first fetch of an address subscribes it under `name`; later fetches reuse the stored feed
  // and its read state.
  if (!store.isSubscribed(url)) store.createFeed(name, url);
  desk::Feed* feed = store.feedByUrl(url);
  // A document that does not parse as a feed returns before save(), so the store file stays as it
  // was.
  if (!feed->download(xml)) return FeedOutcome::BadFeed;
  if (always || feed->unreadCount() > 0) {
    showWeb(*feed, owner);
    // Marking everything read after showing keeps the next fetch that is not forced quiet until
    // new items arrive.
    feed->markAllRead();
  }
  store.save();
  return FeedOutcome::Shown;
}

}  // namespace

bool getQxFeed(QWidget* owner, const QString& name, const QString& url, bool always) {
  // NoInternet and BadFeed both give false.
  return fetchFeed(owner, name, url, always) == FeedOutcome::Shown;
}

bool getQxFeed2(QWidget* owner, const QString& name, const QString& url) { return getQxFeed(owner, name, url, true); }

FeedView* showWeb(const desk::Feed& feed, QWidget* owner) {
  auto* view = new FeedView(feed, owner);
  view->show();
  view->raise();
  return view;
}

// Not forced: the feed is shown only when something is unread.
void getFeed(QWidget* owner) { getQxFeed(owner, kFeedName, UpdateSettings::current().feedUrl, false); }

// The news show in the program's own window: no browser is needed.
void getQxFeeds(QWidget* owner) {
  // Any CheckRSS value other than 1 puts a hint about the setup option before the question.
  const int checkRss = IniFile(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"))
                           .getInt(QStringLiteral("Setup"), QStringLiteral("CheckRSS"));
  QString text;
  if (checkRss != 1)
    text = QStringLiteral(
        "Im Menü Setup können Sie einstellen, dass Sie jeweils bei neuen\r\nNachrichten automatisch "
        "informiert werden.\r\n\r\nDiese Einstellung ist empfehlenswert!\r\n\r\n");
  text += QStringLiteral(
      "Hiermit können Sie sich alle bisherigen Nachrichten zu den\r\nQX-Programmen im Internet "
      "aufrufen und anzeigen lassen.\r\n\r\nSoll dies geschehen?");
  if (!utlMessageYesNo(text, QStringLiteral("Abfrage"), 2)) return;
  // A failed internet access has had its box, which names the cause; one failure, one box.
  if (fetchFeed(owner, kFeedName, UpdateSettings::current().feedUrl, true) == FeedOutcome::BadFeed)
    utlMessageAlert(QStringLiteral("Nachrichten können nicht abgerufen werden!"), QStringLiteral("Hinweis"));
}

void internetHotline() {
  openAfterQuestion(QStringLiteral("Hiermit können Sie Infos über die Hotline aufrufen.\r\n\r\nSoll dies geschehen?"),
                    QStringLiteral("https://www.quillmar.de/hotline/"));
}

void internetForum() {
  openAfterQuestion(QStringLiteral("Im QX-Forum können sich Schulen gegenseitig helfen.\r\nEs ist möglich, Fragen zu "
                                   "stellen und zu beantworten.\r\n\r\nSoll das QX-Forum aufgerufen werden?"),
                    QStringLiteral("https://www.quillmar.de/forum/"));
}

void internetHelpDesk() {
  openAfterQuestion(
      QStringLiteral("Im QX-HelpDesk werden nur Anfragen von Schulen angenommen und\r\nbearbeitet, welche "
                     "KEINEN Hotline-Vertrag mit der Fa. Torvenak\r\nabgeschlossen haben.\r\n\r\nSoll das "
                     "QX-HelpDesk aufgerufen werden?"),
      QStringLiteral("https://www.quillmar.de/helpdesk/"));
}

void qxInternet() {
  openAfterQuestion(QStringLiteral("Hiermit können Sie die WEBSite der Firma QUILLMAR aufrufen.\r\n\r\nSoll dies "
                                   "geschehen?"),
                    QStringLiteral("https://www.quillmar.de/"));
}

void telvaro() {
  const QString program = resolvePath(checkPath(globalText("CPRGPFAD"))) + QStringLiteral("nvstart");
  // Checked before asking, so the question is never put when there is nothing to start.
  if (!QFileInfo(program).isExecutable()) {
    utlMessageInfo(QStringLiteral("Das Programm zum Aufrufen von Telvaro fehlt!"), QStringLiteral("Info"));
    return;
  }
  if (utlMessageYesNo(
          QStringLiteral("Hiermit können Sie unseren Service Telvaro aufrufen.\r\n\r\nSoll dies geschehen?"),
          QStringLiteral("Abfrage"), 2))
    desk::startProgram(program);
}

}  // namespace vz
