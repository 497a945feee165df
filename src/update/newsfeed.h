#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace vz {

// The reachability test of an address: true with the document in `body`. On failure a box
// "Problem beim Zugriff auf das Internet:" with the reason (server error, not found, no
// connection), unless `silent`.
bool checkInternetFile(const QString& url, QByteArray* body, bool silent = false);

// The feed store of the school's settings directory (CINIPFAD + "Nachrichten.json").
QString feedStoreFile();

// At the start: fetches the news feed and shows it when it has unread items; an unreachable or
// broken feed says nothing.
void getFeed(QWidget* owner);
// The menu command "QX-Nachrichten": asks, fetches the feed and shows it in every case.
void getQxFeeds(QWidget* owner);
// Fetches the feed into the store under `name` and shows it when `always` or an item is unread.
bool getQxFeed(QWidget* owner, const QString& name, const QString& url, bool always, bool silent);

// The web-link commands: a question, then the maker's page in the desktop's browser.
void internetHotline();
void internetForum();
void internetHelpDesk();
void qxInternet();
// The remote-support client "nvstart" of the program directory, after a question.
void telvaro();

}  // namespace vz
