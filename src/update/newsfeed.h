#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace vz::desk {
class Feed;
}

namespace vz {

class FeedView;

// The reachability test of an address, through the desktop's proxy: true with the document in
// `body`. On failure a box "Problem beim Zugriff auf das Internet:" with the reason (server error,
// not found, no connection).
bool checkInternetFile(const QString& url, QByteArray* body);

// The feed store of the school's settings directory (CINIPFAD + "Nachrichten.json").
QString feedStoreFile();

// Shows a fetched feed's items in a window of its own on top of the others (800 × 600 at 10, 10),
// as text only; the window stays open after the command ends.
FeedView* showWeb(const desk::Feed& feed, QWidget* owner);

// At the start: fetches the news feed and shows it when it has unread items; an unreachable feed
// gets the reachability test's box, a reachable one that is no feed says nothing.
void getFeed(QWidget* owner);
// The menu command "QX-Nachrichten": asks, fetches the feed and shows it in every case.
void getQxFeeds(QWidget* owner);
// Fetches the feed into the store under `name` and shows it when `always` or an item is unread.
bool getQxFeed(QWidget* owner, const QString& name, const QString& url, bool always);
// The menu's form: fetches the feed and shows it in every case; a failure says why.
bool getQxFeed2(QWidget* owner, const QString& name, const QString& url);

// The web-link commands: a question, then the maker's page in the desktop's browser.
void internetHotline();
void internetForum();
void internetHelpDesk();
void qxInternet();
// The remote-support client "nvstart" of the program directory, after a question.
void telvaro();

}  // namespace vz
