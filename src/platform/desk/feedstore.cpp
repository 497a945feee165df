/*
 * Parses RSS, Atom or RDF bytes into feed items, with markup stripped from titles and
 * descriptions. It keeps a list of subscribed feeds in a JSON file. download replaces a feed's
 * items with the parsed ones and carries over the read flag of items whose id matches. The store
 * loads the file once in its constructor, and save writes the whole list back atomically through
 * QSaveFile.
 */
#include "platform/desk/feedstore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vz::desk {
namespace {

// Feed descriptions often carry markup; only their text is kept (tags dropped, the common
// entities decoded, blank runs folded).
QString plainText(const QString& html) {
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  static const QRegularExpression breaks(QStringLiteral("<\\s*(br|/p|/div|/li)[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression numeric(QStringLiteral("&#(x?[0-9a-fA-F]+);"));
  static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
  static const QRegularExpression code(
      QStringLiteral("<(script|style)\\b.*?</\\1\\s*>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString t = html;
  // Script and style blocks go first, so their code never survives as text once the tags are
  // stripped.
  t.remove(code);
  // Line-ending tags become newlines before all tags are removed, so paragraph breaks stay
  // visible.
  t.replace(breaks, QStringLiteral("\n"));
  t.remove(tag);
  QString out;
  qsizetype last = 0;
  for (auto it = numeric.globalMatch(t); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += t.mid(last, m.capturedStart() - last);
    const QString digits = m.captured(1);
    bool ok = false;
    // Decimal or hex (lowercase "x") entities, such as "&#65;" giving "A".
    const uint code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
    // Control characters below 0x20, surrogates and values beyond Unicode are dropped instead of
    // decoded.
    if (ok && code >= 0x20 && code < 0x110000 && (code < 0xd800 || code > 0xdfff))
      out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    last = m.capturedEnd();
  }
  out += t.mid(last);
  out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  out.replace(QLatin1String("&lt;"), QLatin1String("<"));
  out.replace(QLatin1String("&gt;"), QLatin1String(">"));
  out.replace(QLatin1String("&quot;"), QLatin1String("\""));
  out.replace(QLatin1String("&#39;"), QLatin1String("'"));
  // &amp; is decoded last, so "&amp;lt;" ends as the text "&lt;" and not as "<".
  out.replace(QLatin1String("&amp;"), QLatin1String("&"));
  // Only spaces and tabs fold; the newlines from the break tags stay.
  out.replace(blanks, QStringLiteral(" "));
  return out.trimmed();
}

QJsonObject toJson(const Feed& feed) {
  QJsonArray items;
  for (const FeedItem& i : feed.items)
    items.append(QJsonObject{{"id", i.id},
                             {"title", i.title},
                             {"link", i.link},
                             {"description", i.description},
                             {"published", i.published},
                             {"read", i.isRead}});
  return QJsonObject{{"name", feed.name}, {"url", feed.url}, {"items", items}};
}

// Missing keys read as empty strings and false, so a partial file still loads.
Feed fromJson(const QJsonObject& o) {
  Feed feed;
  feed.name = o.value(QLatin1String("name")).toString();
  feed.url = o.value(QLatin1String("url")).toString();
  for (const QJsonValue& v : o.value(QLatin1String("items")).toArray()) {
    const QJsonObject i = v.toObject();
    feed.items.append(
        FeedItem{i.value(QLatin1String("id")).toString(), i.value(QLatin1String("title")).toString(),
                 i.value(QLatin1String("link")).toString(), i.value(QLatin1String("description")).toString(),
                 i.value(QLatin1String("published")).toString(), i.value(QLatin1String("read")).toBool()});
  }
  return feed;
}

}  // namespace

std::optional<QList<FeedItem>> parseFeed(const QByteArray& xml) {
  QXmlStreamReader r(xml);
  QList<FeedItem> items;
  bool isFeed = false;
  std::optional<FeedItem> current;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const QStringView name = r.name();
      if (!isFeed) {
        // The root element decides the format; any other root rejects the whole document at once.
        isFeed = name == u"rss" || name == u"feed" || name == u"RDF";
        if (!isFeed) return std::nullopt;
        continue;
      }
      if (name == u"item" || name == u"entry") {
        current = FeedItem{};
      } else if (current) {
        if (name == u"title") {
          current->title = plainText(r.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"link") {
          const QString href = r.attributes().value(QLatin1String("href")).toString();
          const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
          // The first link of an item wins, and an Atom href is preferred over the element text.
          if (current->link.isEmpty()) current->link = href.isEmpty() ? text : href;
        } else if (name == u"description" || name == u"summary" || name == u"content") {
          if (current->description.isEmpty())
            current->description = plainText(r.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"guid" || name == u"id") {
          // A later guid or id overwrites an earlier one.
          current->id = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"pubDate" || name == u"published" || name == u"updated" || name == u"date") {
          if (current->published.isEmpty())
            current->published = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
      }
    } else if (r.isEndElement() && current && (r.name() == u"item" || r.name() == u"entry")) {
      // Without an id, the link and then the title stand in, so download can still match the read
      // state.
      if (current->id.isEmpty()) current->id = current->link.isEmpty() ? current->title : current->link;
      items.append(*current);
      current.reset();
    }
  }
  // An XML error anywhere discards every item parsed so far.
  if (r.hasError() || !isFeed) return std::nullopt;
  return items;
}

int Feed::unreadCount() const {
  int n = 0;
  for (const FeedItem& i : items) n += i.isRead ? 0 : 1;
  return n;
}

void Feed::markAllRead() {
  for (FeedItem& i : items) i.isRead = true;
}

bool Feed::download(const QByteArray& xml) {
  std::optional<QList<FeedItem>> fresh = parseFeed(xml);
  if (!fresh) return false;
  // Items missing from the new download are dropped along with their read state.
  for (FeedItem& item : *fresh)
    for (const FeedItem& old : items)
      if (old.id == item.id) item.isRead = old.isRead;
  items = std::move(*fresh);
  return true;
}

FeedStore::FeedStore(QString file) : m_file(std::move(file)) {
  QFile f(m_file);
  // A missing or unreadable file gives an empty store; invalid JSON yields no feeds either.
  if (!f.open(QIODevice::ReadOnly)) return;
  for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("feeds")).toArray())
    m_feeds.append(fromJson(v.toObject()));
}

bool FeedStore::isSubscribed(const QString& url) const {
  for (const Feed& f : m_feeds)
    if (f.url == url) return true;
  return false;
}

Feed& FeedStore::createFeed(const QString& name, const QString& url) {
  // Feeds are keyed by URL: an existing subscription is returned and the given name is ignored.
  if (Feed* existing = feedByUrl(url)) return *existing;
  m_feeds.append(Feed{name, url, {}});
  // The reference stays valid only until m_feeds is changed again.
  return m_feeds.last();
}

Feed* FeedStore::feedByUrl(const QString& url) {
  for (Feed& f : m_feeds)
    if (f.url == url) return &f;
  return nullptr;
}

bool FeedStore::save() const {
  QJsonArray feeds;
  for (const Feed& f : m_feeds) feeds.append(toJson(f));
  QSaveFile out(m_file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = QJsonDocument(QJsonObject{{"feeds", feeds}}).toJson();
  // Without commit QSaveFile discards its temporary file, so a short write leaves the old file as
  // it was.
  return out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace vz::desk
