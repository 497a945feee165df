/*
 * Tests the HTTPS client against a local test server shared by the whole suite. The server is
 * created once and serves a small file plus paths that redirect, fail, cut the body short, send
 * slowly, stall or stay silent. Each test builds a client from options that trust the server's CA
 * file and use short timeouts. Downloads are checked for outcome, HTTP status and byte count, and
 * for what they leave on disk: the target only after a complete 200 answer, and never a ".part"
 * file. Progress callbacks are checked for their values and for cancelling by returning false.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/net/httpclient.h"
#include "support/httpsserver.h"
#include "support/testsupport.h"

namespace vz::net {
namespace {

using O = HttpResult::Outcome;

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Only the test's own server is ever asked, never through a proxy.
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) qunsetenv(v);
    // Created once per suite and deleted in TearDownTestSuite, so every test talks to the same
    // server and its files.
    server = new test::HttpsServer;
    server->putFile(QStringLiteral("a.txt"), "hello");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // A server that failed to start fails each test at once, instead of turning every case into a
  // network error.
  void SetUp() override { ASSERT_TRUE(server->running()); }

  static HttpOptions options() {
    HttpOptions o;
    // The server's own CA file makes its certificate trusted; one test clears it to get the
    // untrusted case.
    o.caFile = server->caFile();
    o.connectTimeoutMs = 2000;
    // One second of silence ends a download, well before the stall route's 6 s pause is over.
    o.stallTimeoutMs = 1000;
    return o;
  }
  // dir belongs to the fixture instance, so each test gets a fresh temporary directory.
  QString local(const QString& name = QStringLiteral("out.bin")) const { return dir.path() + QLatin1Char('/') + name; }

  static test::HttpsServer* server;
  QTemporaryDir dir;
};

test::HttpsServer* HttpClientTest::server = nullptr;

TEST_F(HttpClientTest, OnlyAWholeTwoHundredAnswerLeavesAFile) {
  struct Case {
    const char* path;
    // The size the caller expects, or -1 for unknown; "hello" has 5 bytes, so 6 must end as
    // Incomplete.
    qint64 expected;
    O outcome;
    long status;
  } cases[] = {
      {"/files/a.txt", -1, O::Ok, 200},          {"/files/a.txt", 5, O::Ok, 200},
      {"/redirect/files/a.txt", -1, O::Ok, 200}, {"/files/a.txt", 6, O::Incomplete, 200},  // shorter than the list says
      {"/status/404", -1, O::HttpStatus, 404},   {"/status/500", -1, O::HttpStatus, 500},
      {"/truncated", -1, O::Incomplete, 200},   // less than its Content-Length
      {"/redirect-http", -1, O::Refused, 302},  // a redirect to plain http is not followed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = local();
    // The old content "kept" shows that a failed download leaves the existing file untouched,
    // while a successful one replaces it.
    test::writeFile(path, "kept");
    HttpClient client(options());
    const HttpResult r = client.download(server->url(QLatin1String(c.path)), path, c.expected);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    EXPECT_EQ(test::readFile(path), c.outcome == O::Ok ? QByteArray("hello") : QByteArray("kept"));
  }
}

TEST_F(HttpClientTest, RefusesPlainHttpAndUntrustedCertificates) {
  HttpClient client(options());
  // Port 1 has no listener, so an attempt to connect would give Unreachable; Refused shows that
  // these URLs are turned down as they stand.
  EXPECT_EQ(client.download(QStringLiteral("http://127.0.0.1:1/files/a.txt"), local()).outcome, O::Refused);
  EXPECT_EQ(client.download(QStringLiteral("https://user:pw@127.0.0.1:1/a"), local()).outcome, O::Refused);
  HttpOptions noCa = options();
  noCa.caFile.clear();
  const HttpResult r = HttpClient(noCa).download(server->url(QStringLiteral("/files/a.txt")), local());
  // An unverifiable certificate counts as a network error, not as Refused.
  EXPECT_EQ(r.outcome, O::NetworkError);
  EXPECT_FALSE(QFile::exists(local()));
}

TEST_F(HttpClientTest, UnknownSizeHasALimit) {
  HttpOptions o = options();
  o.maxUnknownBytes = 1000;
  // No expected size is passed, so maxUnknownBytes applies; /slow has 2000 bytes, twice the limit.
  const HttpResult r = HttpClient(o).download(server->url(QStringLiteral("/slow")), local());
  EXPECT_EQ(r.outcome, O::Incomplete);
  EXPECT_LE(r.bytes, 1000);
  EXPECT_FALSE(QFile::exists(local()));
}

TEST_F(HttpClientTest, NoServerIsNoAnswer) {
  // Port 1 on the loopback: nobody listens.
  const HttpResult r = HttpClient(options()).download(QStringLiteral("https://127.0.0.1:1/a"), local());
  EXPECT_EQ(r.outcome, O::Unreachable);
  EXPECT_TRUE(r.noAnswer());
}

TEST_F(HttpClientTest, SlowBodyArrivesWithProgress) {
  qint64 last = -1;
  int ticks = 0;
  const HttpResult r = HttpClient(options()).download(server->url(QStringLiteral("/slow")), local(), 2000,
                                                      [&](qint64 received, qint64 total) {
                                                        // Received counts never go down, and the total is
                                                        // either -1 or the 2000 bytes of /slow.
                                                        EXPECT_GE(received, last);
                                                        EXPECT_EQ(total == -1 || total == 2000, true);
                                                        last = received;
                                                        ++ticks;
                                                        return true;
                                                      });
  EXPECT_EQ(r.outcome, O::Ok);
  EXPECT_EQ(QFile(local()).size(), 2000);
  EXPECT_GT(ticks, 3);
}

TEST_F(HttpClientTest, StalledBodyTimesOutAndLeavesNothing) {
  QElapsedTimer clock;
  clock.start();
  const HttpResult r = HttpClient(options()).download(server->url(QStringLiteral("/stall")), local());
  EXPECT_EQ(r.outcome, O::Timeout);
  // The 100 bytes sent before the pause are counted, but neither the target nor its ".part" file
  // survives the timeout.
  EXPECT_EQ(r.bytes, 100);
  EXPECT_LT(clock.elapsed(), 5500);  // before the server goes on after its 6 s pause
  EXPECT_FALSE(QFile::exists(local()));
  EXPECT_FALSE(QFile::exists(local() + QStringLiteral(".part")));
}

TEST_F(HttpClientTest, CancelWorksWhileNoDataArrive) {
  HttpOptions o = options();
  // With 10 s, only the cancel can end the download within 5.5 s.
  o.stallTimeoutMs = 10000;
  QElapsedTimer clock;
  clock.start();
  int ticks = 0;
  const HttpResult r =
      HttpClient(o).download(server->url(QStringLiteral("/silent")), local(), -1, [&](qint64 received, qint64) {
        EXPECT_EQ(received, 0);
        return ++ticks < 5;  // the user presses cancel
      });
  EXPECT_EQ(r.outcome, O::Cancelled);
  EXPECT_LT(clock.elapsed(), 5500);  // well before the 10 s stall timeout, while the server is silent
  EXPECT_FALSE(QFile::exists(local() + QStringLiteral(".part")));
}

TEST_F(HttpClientTest, CancelDuringBodyLeavesNoPartialFile) {
  const HttpResult r = HttpClient(options()).download(server->url(QStringLiteral("/slow")), local(), -1,
                                                      [](qint64 received, qint64) { return received == 0; });
  EXPECT_EQ(r.outcome, O::Cancelled);
  EXPECT_FALSE(QFile::exists(local()));
  EXPECT_FALSE(QFile::exists(local() + QStringLiteral(".part")));
}

TEST_F(HttpClientTest, GetKeepsTheBodyInMemoryWithinItsLimit) {
  HttpClient client(options());
  QByteArray body;
  EXPECT_TRUE(client.get(server->url(QStringLiteral("/files/a.txt")), &body).ok());
  EXPECT_EQ(body, "hello");
  // The fourth argument caps the in-memory body at 1000 bytes; on Incomplete the body is left
  // empty.
  EXPECT_EQ(client.get(server->url(QStringLiteral("/slow")), &body, {}, 1000).outcome, O::Incomplete);
  EXPECT_TRUE(body.isEmpty());
  EXPECT_EQ(client.get(server->url(QStringLiteral("/status/404")), &body).status, 404);
}

}  // namespace
}  // namespace vz::net
