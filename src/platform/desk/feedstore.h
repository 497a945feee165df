#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vz::desk {

// The feed store: subscribed news feeds (RSS 2.0 or Atom) with their items and which of them the
// user has read, kept in one file of the caller's choice. Only text is kept: no scripts, pictures
// or other remote content, and nothing is fetched here (the caller hands over the feed's bytes).
struct FeedItem {
  QString id;  // guid, else link, else title
  QString title;
  QString link;
  QString description;  // plain text
  QString published;
  bool isRead = false;
};

struct Feed {
  QString name;
  QString url;
  QList<FeedItem> items;

  int itemCount() const { return int(items.size()); }
  int unreadCount() const;
  void markAllRead();
  // Takes the items of a downloaded feed; an item seen before keeps its read mark. False (and no
  // change) when the bytes are no feed.
  bool download(const QByteArray& xml);
};

class FeedStore {
 public:
  explicit FeedStore(QString file);

  bool isSubscribed(const QString& url) const;
  Feed& createFeed(const QString& name, const QString& url);
  Feed* feedByUrl(const QString& url);
  // Writes the store (temporary file, then rename); false when that failed.
  bool save() const;

 private:
  QString m_file;
  QList<Feed> m_feeds;
};

// The items of a feed document; nullopt when it is none.
std::optional<QList<FeedItem>> parseFeed(const QByteArray& xml);

}  // namespace vz::desk
