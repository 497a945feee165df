#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTextBrowser>

#include "platform/desk/feedstore.h"
#include "platform/desk/registry.h"
#include "update/feedview.h"
#include "update/myhttp.h"
#include "update/newsfeed.h"
#include "update/updatecheck.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/shellwindow.h"
#include "update/commands.h"
#include "updatetest.h"

namespace vz {
namespace {

class CheckTest : public test::UpdateEnv {
 protected:
  // A second target keeps the check's client from touching the file the wizard's downloader
  // fetched.
  QString target2() const { return updateDir + QStringLiteral("zwei.bin"); }
  // Runs the check; true when it started the wizard.
  bool check(bool atStart) {
    bool wizard = false;
    // The flag is read as soon as checkUpdate returns, so only a wizard start made during the call
    // counts.
    checkUpdate(atStart, [&] { wizard = true; });
    return wizard;
  }
};

TEST_F(CheckTest, OffersOnlyANewerVersion) {
  struct Case {
    QByteArray served;  // empty: the server has no version file (404)
    bool atStart;
    const char* box;  // caption: text of the one box, "" for none
  } cases[] = {
      {"[VersionInfo]\r\nThisVersion=5.0.001\r\n", true,
       "Abfrage: Es wurde eine neuere Version 5.0.001 im Internet gefunden!"},
      {"[VersionInfo]\r\nThisVersion=4.1.006\r\n", true, ""},
      {"[VersionInfo]\r\nThisVersion=4.1.006\r\n", false, "Information: Ihr Programm ist aktuell."},
      {"<html>kein Versionsfile</html>", false, "Information: Ihr Programm ist aktuell."},
      {"", false, "Info: Es wurden keine Versionsangaben gefunden!"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.served.toStdString() + (c.atStart ? " start" : " menu"));
    ui.clear();
    // Removes the previous round's file, so an empty `served` is answered with 404.
    QFile::remove(server->docroot() + QStringLiteral("version.inf"));
    if (!c.served.isEmpty()) server->putFile(QStringLiteral("version.inf"), c.served);
    // Yes is set ahead, so that in the "Abfrage" case the question leads on to the wizard.
    ui.answer(MsgAnswer::Yes);
    const bool wizard = check(c.atStart);
    const QStringList texts = messageTexts();
    // An empty caption string means no box is expected.
    if (*c.box) {
      ASSERT_EQ(texts.size(), 1);
      EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.box))) << texts[0].toStdString();
    } else {
      EXPECT_TRUE(texts.isEmpty());
    }
    EXPECT_EQ(wizard, QByteArray(c.box).startsWith("Abfrage"));
    // CheckUpdate.inf is written whenever the server answered with a file, even an HTML one, and
    // never on 404.
    EXPECT_EQ(QFile::exists(updateDir + QStringLiteral("CheckUpdate.inf")), !c.served.isEmpty());
  }
}

// The wizard's downloader: a file of the update folder arrives whole through the wizard's tick,
// or leaves nothing; names that are no plain file names are never requested.
TEST_F(CheckTest, WizardDownloaderFetchesWholeFilesOnly) {
  const QByteArray body(512 * 1024, 'x');
  server->putFile(QStringLiteral("setup.bin"), body);
  const QString local = updateDir + QStringLiteral("setup.bin");
  qint64 seen = -1;
  bool cancel = false;
  // The callback returns false to cancel. `cancel` is captured by reference, so each later case
  // can switch it.
  MyHttp http(UpdateSettings::current(), [&](qint64 received, qint64) {
    seen = received;
    return !cancel;
  });
  ASSERT_TRUE(http.getFile(QStringLiteral("setup.bin"), local));
  EXPECT_EQ(test::readFile(local), body);
  EXPECT_GE(seen, 0);  // the wizard's side heard the transfer
  EXPECT_LE(seen, body.size());
  EXPECT_TRUE(http.getDocumentByUrl(UpdateSettings::current().fileUrl("setup.bin"), local).isEmpty());

  struct Case {
    const char* name;
    bool failIfExists;
    bool cancel;
    net::HttpResult::Outcome outcome;
  } cases[] = {
      {"../setup.bin", false, false, net::HttpResult::Outcome::Refused},
      {"", false, false, net::HttpResult::Outcome::Refused},
      {"setup.bin", true, false, net::HttpResult::Outcome::FileError},
      {"fehlt.bin", false, false, net::HttpResult::Outcome::HttpStatus},
      {"setup.bin", false, true, net::HttpResult::Outcome::Cancelled},
  };
  // No failing case may leave neu.bin behind: not for a refused name, a missing server file, a
  // cancel, or a target that already exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cancel = c.cancel;
    const QString target = updateDir + QStringLiteral("neu.bin");
    EXPECT_FALSE(http.getFile(QString::fromLatin1(c.name), c.failIfExists ? local : target, c.failIfExists));
    EXPECT_EQ(http.lastResult().outcome, c.outcome);
    EXPECT_FALSE(QFile::exists(target));
  }
  // The failIfExists case left the earlier download unchanged.
  EXPECT_EQ(test::readFile(local), body);

  // The check's client: the same folder, no progress.
  EXPECT_TRUE(MyHttp2(UpdateSettings::current()).getFile(QStringLiteral("setup.bin"), target2()).ok());
  EXPECT_EQ(test::readFile(target2()), body);
}

// The proxy file's reader: ".INI" added to a bare name, which lies in the current directory.
TEST_F(CheckTest, ProxyFileReader) {
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(iniDir));
  IniFile(iniDir + "ZEBO_PC.INI").writeString("Zebo_PC", "Proxy", "proxy.schule:3128");
  // A bare name gets ".INI" and is looked up in the current directory, here iniDir.
  const ZeboIniFile bare(QStringLiteral("ZEBO_PC"));
  EXPECT_EQ(bare.fullPath(), QDir(iniDir).filePath("ZEBO_PC.INI"));
  EXPECT_EQ(bare.getString("Zebo_PC", "Proxy"), "proxy.schule:3128");
  EXPECT_EQ(bare.getString("Zebo_PC", "Fehlt"), "");
  QDir::setCurrent(cwd);
  EXPECT_EQ(UpdateSettings::current().proxy, "proxy.schule:3128");
  // A value of only spaces counts as no proxy.
  IniFile(iniDir + "ZEBO_PC.INI").writeString("Zebo_PC", "Proxy", "   ");
  EXPECT_EQ(UpdateSettings::current().proxy, "");
}

// No server: the menu's check says why in one box, the check at the start stays silent.
TEST_F(CheckTest, NoServerIsOneBoxFromTheMenuAndPlainHttpRefused) {
  // Nothing listens on port 1, so every request fails to connect.
  setting(QStringLiteral("Adresse"), QStringLiteral("https://127.0.0.1:1/updates/"));
  gui::CommandRegistry registry;
  update::registerCommands(registry);
  gui::ShellWindow shell;
  for (const char* command : {"CHECKUPDATESTART", "CHECKUPDATE"}) {
    SCOPED_TRACE(command);
    ui.clear();
    ASSERT_TRUE(registry.run(QString::fromLatin1(command), shell));
    if (QByteArray(command) == "CHECKUPDATESTART") {
      EXPECT_TRUE(ui.messages().empty());
      continue;
    }
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "Update");
    EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(
        QStringLiteral("Problem beim Zugriff auf das Internet:\r\n\r\nDer Update-Server https://127.0.0.1:1 "
                       "antwortet nicht.")))
        << ui.messages()[0].text.toStdString();
  }
  ui.clear();
  // Plain http is refused before any connection. The start check stays silent, while the menu
  // check names the missing https.
  setting(QStringLiteral("Adresse"), QStringLiteral("http://127.0.0.1:1/updates/"));
  EXPECT_FALSE(check(true));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(check(false));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("keine sichere https-Adresse")));
}

class FeedTest : public test::UpdateEnv {
 protected:
  void SetUp() override {
    UpdateEnv::SetUp();
    // The feed comes from a fixture file, and the "Nachrichten" setting points at its server URL.
    server->putFile(QStringLiteral("feed.xml"), test::readFile(test::fixture(QStringLiteral("update/feed.xml"))));
    setting(QStringLiteral("Nachrichten"), server->url(QStringLiteral("/files/feed.xml")));
  }
  void TearDown() override {
    // Windows still open are deleted so they do not show up in the next test's views().
    for (FeedView* v : views()) delete v;
    UpdateEnv::TearDown();
  }
  // getFeed returns no window, so tests find FeedView windows among the top-level widgets.
  static QList<FeedView*> views() {
    QList<FeedView*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<FeedView*>(w)) out << v;
    return out;
  }
};

TEST_F(FeedTest, StartShowsUnreadNewsOnceAsText) {
  getFeed(nullptr);
  ASSERT_EQ(views().size(), 1);
  FeedView* view = views()[0];
  EXPECT_EQ(view->geometry(), QRect(10, 10, 800, 600));
  EXPECT_TRUE(view->windowFlags() & Qt::WindowStaysOnTopHint);
  const QString text = view->browser()->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Die Version 4.1.007 behebt Fehler im Etat.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Hotline über Weihnachten & Neujahr")));
  // The HTML is built again from the saved store and must carry no images, scripts or javascript
  // links, while the plain https link stays.
  const QString html =
      FeedView::html(*desk::FeedStore(feedStoreFile()).feedByUrl(server->url(QStringLiteral("/files/feed.xml"))));
  EXPECT_FALSE(html.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
  EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
  EXPECT_FALSE(html.contains(QStringLiteral("alert")));
  EXPECT_FALSE(html.contains(QStringLiteral("javascript:")));
  EXPECT_TRUE(html.contains(QStringLiteral("https://www.quillmar.de/news/4-1-007")));
  EXPECT_TRUE(ui.messages().empty());
  // Links open in the desktop's browser only when clicked; nothing was opened.
  EXPECT_TRUE(opened.isEmpty());
  // A request for a remote image gives an invalid QVariant, so the browser loads nothing from
  // outside.
  EXPECT_FALSE(
      view->browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://x/y.gif"))).isValid());

  delete view;
  // The first showing marked every item read, so the second start opens no window.
  getFeed(nullptr);  // all read now
  EXPECT_TRUE(views().isEmpty());
}

// At the start an unreachable feed gets the reachability test's one box; a reachable document
// that is no feed says nothing.
TEST_F(FeedTest, UnreachableFeedAtStartShowsTheTestsAlert) {
  // A reachable text file that is no feed.
  server->putFile(QStringLiteral("kein.txt"), "kein xml");
  struct Case {
    QString url;
    const char* reason;  // "" for no box
  } cases[] = {{QStringLiteral("https://127.0.0.1:1/feed.xml"), "Unbekannte URL oder keine Internetverbindung!"},
               {server->url(QStringLiteral("/status/500")), "Server-Fehler"},
               {server->url(QStringLiteral("/files/fehlt.xml")), "Datei nicht gefunden"},
               {server->url(QStringLiteral("/files/kein.txt")), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    ui.clear();
    setting(QStringLiteral("Nachrichten"), c.url);
    getFeed(nullptr);
    if (*c.reason)
      EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("QX-Nachrichten: Problem beim Zugriff auf das Internet:"
                                                           "\r\n\r\n") +
                                            QLatin1String(c.reason)});
    else
      EXPECT_TRUE(ui.messages().empty());
  }
  EXPECT_TRUE(views().isEmpty());
}

// The news go through the desktop's proxy, not the one the school set for its updates.
TEST_F(FeedTest, NewsTakeTheDesktopsProxy) {
  const QString settings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  desk::MemoryRegistry desktop;
  desktop.createKey(desk::kHkeyCurrentUser, settings);
  // While the guard lives, the in-memory registry stands in for the real one. The key exists but
  // enables no proxy.
  desk::RegistryBackendGuard guard(&desktop);
  IniFile(iniDir + QStringLiteral("ZEBO_PC.INI"))
      .writeString(QStringLiteral("Zebo_PC"), QStringLiteral("Proxy"), QStringLiteral("127.0.0.1:1"));
  // With the desktop proxy off, the feed loads even though the ini file names a dead proxy.
  getFeed(nullptr);
  EXPECT_EQ(views().size(), 1) << "the school's dead proxy is not used";
  EXPECT_TRUE(ui.messages().empty());

  // Enabling a dead desktop proxy makes the menu's fetch fail.
  desktop.setValue(desk::kHkeyCurrentUser, settings, QStringLiteral("ProxyEnable"), desk::RegValue::number(1));
  desktop.setValue(desk::kHkeyCurrentUser, settings, QStringLiteral("ProxyServer"),
                   desk::RegValue::sz(QStringLiteral("127.0.0.1:1")));
  ui.answer(MsgAnswer::Yes);
  getQxFeeds(nullptr);
  // The question and the one box that names the cause.
  const QStringList texts = messageTexts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(
      texts[1],
      "QX-Nachrichten: Problem beim Zugriff auf das Internet:\r\n\r\nUnbekannte URL oder keine Internetverbindung!");
}

TEST_F(FeedTest, MenuAsksAndAlwaysShows) {
  getFeed(nullptr);
  for (FeedView* v : views()) delete v;
  // The news show in the program's own window: no browser is needed.
  setGlobal(Symbol(QStringLiteral("IEVERSION")), 0);
  ui.answer(MsgAnswer::Yes);
  getQxFeeds(nullptr);
  EXPECT_EQ(views().size(), 1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("Im Menü Setup")));  // CheckRSS not set
  // The question's default button is No.
  EXPECT_EQ(ui.messages()[0].defaultButton, MsgAnswer::No);
}

// One failure, one box: the failed access names its cause; a document that is no feed says that
// the news cannot be fetched.
TEST_F(FeedTest, MenuReportsAFailureInOneBox) {
  IniFile(iniDir + QStringLiteral("VUZIRE.INI"))
      .writeString(QStringLiteral("Setup"), QStringLiteral("CheckRSS"), QStringLiteral("1"));
  struct Case {
    QString url;
    const char* reason;
  } cases[] = {{server->url(QStringLiteral("/status/404")), "Datei nicht gefunden"},
               {server->url(QStringLiteral("/status/503")), "Server-Fehler"},
               {QStringLiteral("https://127.0.0.1:1/feed.xml"), "Unbekannte URL oder keine Internetverbindung!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ui.clear();
    setting(QStringLiteral("Nachrichten"), c.url);
    ui.answer(MsgAnswer::Yes);
    getQxFeeds(nullptr);
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Abfrage: Hiermit")));  // no advice with CheckRSS 1
    EXPECT_EQ(texts[1], QStringLiteral("QX-Nachrichten: Problem beim Zugriff auf das Internet:\r\n\r\n") +
                            QLatin1String(c.reason));
  }
  ui.clear();
  // An HTML page served where a feed is expected.
  server->putFile(QStringLiteral("kein-feed.xml"), "<html><body>Fehler</body></html>");
  setting(QStringLiteral("Nachrichten"), server->url(QStringLiteral("/files/kein-feed.xml")));
  ui.answer(MsgAnswer::Yes);
  getQxFeeds(nullptr);
  ASSERT_EQ(messageTexts().size(), 2);
  EXPECT_EQ(messageTexts()[1], "Hinweis: Nachrichten können nicht abgerufen werden!");
  EXPECT_TRUE(views().isEmpty());
}

// The first scope subscribes, reads and saves. The second scope reopens the same file.
TEST(FeedStoreTest, KeepsReadMarksAndReadsAtom) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/feeds.json");
  {
    desk::FeedStore store(file);
    EXPECT_FALSE(store.isSubscribed(QStringLiteral("https://a/feed")));
    desk::Feed& feed = store.createFeed(QStringLiteral("QX Nachrichten"), QStringLiteral("https://a/feed"));
    ASSERT_TRUE(feed.download("<rss><channel><item><guid>1</guid><title>A</title></item></channel></rss>"));
    feed.markAllRead();
    ASSERT_TRUE(store.save());
  }
  desk::FeedStore store(file);
  ASSERT_TRUE(store.isSubscribed(QStringLiteral("https://a/feed")));
  desk::Feed* feed = store.feedByUrl(QStringLiteral("https://a/feed"));
  // The Atom feed brings a new entry with id 2, and id 1 keeps the read mark it got under RSS, so
  // one item stays unread.
  EXPECT_TRUE(
      feed->download("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><id>2</id><title>B</title>"
                     "<link href=\"https://a/b\"/></entry><entry><id>1</id><title>A</title></entry></feed>"));
  ASSERT_EQ(feed->itemCount(), 2);
  EXPECT_EQ(feed->items[0].link, "https://a/b");
  EXPECT_EQ(feed->unreadCount(), 1);
  // Failed downloads keep the items already held.
  EXPECT_FALSE(feed->download("<html><body>Fehler</body></html>"));
  EXPECT_FALSE(feed->download("kein xml"));
  EXPECT_EQ(feed->itemCount(), 2);
}

TEST_F(CheckTest, CommandsAreRegisteredForTheMenu) {
  gui::CommandRegistry registry;
  update::registerCommands(registry);
  // Every menu name must be registered and ready.
  for (const char* name : {"INETUPDATE", "CHECKUPDATE", "CHECKUPDATESTART", "GETQXFEEDS", "GETFEED", "INTERNETHOTLINE",
                           "INTERNETFORUM", "INTERNETHELPDESK", "TELVARO", "QXINTERNET"})
    EXPECT_TRUE(registry.isReady(QString::fromLatin1(name))) << name;
}

TEST_F(CheckTest, WebLinksAskFirstAndTelvaroNeedsItsProgram) {
  // Answering No opens nothing.
  ui.answer(MsgAnswer::No);
  internetForum();
  EXPECT_TRUE(opened.isEmpty());
  ui.answer(MsgAnswer::Yes);
  qxInternet();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].scheme(), "https");
  ui.clear();
  // The called program is absent, so the call shows one info box and starts nothing.
  telvaro();
  EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Info: Das Programm zum Aufrufen von Telvaro fehlt!")});
  EXPECT_TRUE(started.isEmpty());
}

}  // namespace
}  // namespace vz
