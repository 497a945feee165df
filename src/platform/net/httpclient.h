#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace vz::net {

struct HttpOptions {
  // "host:port"; empty: libcurl's default (the environment's proxy variables). Never credentials.
  QString proxy;
  // Certificates to trust in place of the system's (a private CA); empty: the system's store.
  QString caFile;
  int connectTimeoutMs = 15000;
  // The transfer fails when no byte arrives for this long.
  int stallTimeoutMs = 30000;
  // Plain http:// addresses (and redirects to them) are refused unless allowed.
  bool allowPlainHttp = false;
  int maxRedirects = 5;
  // A download of unknown size stops (incomplete) beyond this many bytes.
  qint64 maxUnknownBytes = 16 << 20;
};

struct HttpResult {
  enum class Outcome {
    Ok,            // 2xx and the whole body
    HttpStatus,    // the server answered with a status other than 2xx
    Incomplete,    // fewer (or more) bytes than announced or expected
    Timeout,       // no connection in time, or the body stalled
    Cancelled,     // the caller's tick asked to stop
    Refused,       // an address the client does not fetch (not https, bad form)
    Unreachable,   // name not resolved, connection refused
    NetworkError,  // TLS and other transfer errors
    FileError,     // the local file could not be written or renamed
  };
  Outcome outcome = Outcome::NetworkError;
  long status = 0;   // the HTTP status of the last response, 0 without one
  qint64 bytes = 0;  // body bytes received
  QString error;     // libcurl's or the file's message, for logs
  bool ok() const { return outcome == Outcome::Ok; }
  // No server answered at all (nothing to report as "not found" or "server error").
  bool noAnswer() const { return outcome == Outcome::Unreachable || (outcome == Outcome::Timeout && status == 0); }
};

// Called between blocks and while waiting for data (at least every 100 ms): the bytes received so
// far and the announced total (-1 when unknown). Return false to cancel. The place to let window
// messages run.
using HttpTick = std::function<bool(qint64 received, qint64 total)>;

class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});

  const HttpOptions& options() const { return m_options; }

  // The body of `url` into `localPath`: written to localPath + ".part" and renamed when the status
  // is 2xx and the body is complete (the announced length, and `expectedSize` when it is not
  // negative). On any failure neither the partial file nor a changed localPath stays; an existing
  // localPath is replaced only by a complete download.
  HttpResult download(const QString& url, const QString& localPath, qint64 expectedSize = -1,
                      const HttpTick& tick = {});
  // The body of `url` in memory (at most `maxBytes`).
  HttpResult get(const QString& url, QByteArray* body, const HttpTick& tick = {}, qint64 maxBytes = 8 << 20);

  // Whether the client would fetch the address at all (scheme https, or http when allowed).
  bool acceptsUrl(const QString& url) const;

 private:
  HttpResult run(const QString& url, const std::function<bool(const char*, size_t)>& sink, qint64 expectedSize,
                 qint64 limit, const HttpTick& tick);
  HttpOptions m_options;
};

}  // namespace vz::net
