/*
 * Fetches an https address, or an http one when the options allow it, with libcurl on the calling
 * thread. run() drives one transfer through a multi handle in a polling loop. Body bytes go
 * through writeBody() into a caller's sink, with a Transfer record shared between the two. The
 * loop calls the tick and watches for stalls, then one outcome is chosen from the flags and codes.
 * get() collects the body in memory. download() writes it to a ".part" file and renames that file
 * into place only after a complete transfer.
 */
#include "platform/net/httpclient.h"

#include <curl/curl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "platform/base/filesync.h"
#include "platform/base/syserror.h"

namespace vz::net {
namespace {

void initCurlOnce() {
  // A function-local static is initialised once even when several threads get here, so
  // curl_global_init runs only for the first client. Its result is not checked.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

struct Transfer {
  CURL* easy = nullptr;
  const std::function<bool(const char*, size_t)>* sink = nullptr;
  qint64 received = 0;
  // −1 means no limit on the body's size.
  qint64 limit = -1;
  bool tooLong = false;
  bool sinkFailed = false;
};

long responseCode(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t length = size * count;
  // An error page is not the document: it is read and dropped.
  const long code = responseCode(t->easy);
  // Non-2xx bodies are swallowed and not counted, so result.bytes stays 0 for an error page.
  if (code < 200 || code >= 300) return length;
  // Example: limit 1000, 900 received and a 200-byte block gives 1100 > 1000. Returning 0, fewer
  // than libcurl offered, makes libcurl abort the transfer with a write error.
  if (t->limit >= 0 && t->received + qint64(length) > t->limit) {
    t->tooLong = true;
    return 0;
  }
  if (!(*t->sink)(data, length)) {
    t->sinkFailed = true;
    return 0;
  }
  t->received += qint64(length);
  return length;
}

// "user:password@host:port" keeps only "host:port": a proxy is used without stored credentials.
QByteArray proxyAddress(const QString& proxy) {
  const qsizetype at = proxy.lastIndexOf(QLatin1Char('@'));
  // The last '@' is used, so "a@b:c@host:8080" keeps "host:8080".
  return (at < 0 ? proxy : proxy.mid(at + 1)).toUtf8();
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

HttpResult::Outcome outcomeOf(CURLcode code) {
  switch (code) {
    case CURLE_PARTIAL_FILE:
      return HttpResult::Outcome::Incomplete;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpResult::Outcome::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpResult::Outcome::Unreachable;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpResult::Outcome::Refused;
    default:
      return HttpResult::Outcome::NetworkError;
  }
}

}  // namespace

HttpClient::HttpClient(HttpOptions options) : m_options(std::move(options)) { initCurlOnce(); }

bool HttpClient::acceptsUrl(const QString& url) const {
  const QUrl u(url, QUrl::StrictMode);
  // Addresses with user info are refused, so credentials never travel in the URL. The scheme is
  // compared in lower case.
  if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty()) return false;
  const QString scheme = u.scheme().toLower();
  return scheme == QLatin1String("https") || (m_options.allowPlainHttp && scheme == QLatin1String("http"));
}

HttpResult HttpClient::run(const QString& url, const std::function<bool(const char*, size_t)>& sink,
                           qint64 expectedSize, qint64 limit, const HttpTick& tick) {
  HttpResult result;
  if (!acceptsUrl(url)) {
    result.outcome = HttpResult::Outcome::Refused;
    result.error = QStringLiteral("address not accepted");
    return result;
  }
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Accept: */*"));
  // When a handle can't be made, the default outcome NetworkError is returned with no message.
  if (!easy || !multi) return result;

  Transfer transfer;
  transfer.easy = easy.get();
  transfer.sink = &sink;
  transfer.limit = limit;
  // libcurl writes into this buffer during the transfer, so it must stay alive until the loop
  // below ends.
  char errorText[CURL_ERROR_SIZE] = {};
  const QByteArray address = url.toUtf8();
  const char* protocols = m_options.allowPlainHttp ? "http,https" : "https";
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, address.constData());
  // The same protocol list for redirects keeps a redirect from leaving https when plain http is
  // not allowed.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(m_options.maxRedirects));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeoutMs));
  // libcurl is kept from using signals, which matters when other threads run.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // A value of 2 makes libcurl check that the certificate names the host.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray caFile = m_options.caFile.toLocal8Bit();
  if (!caFile.isEmpty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
  const QByteArray proxy = proxyAddress(m_options.proxy.trimmed());
  if (!proxy.isEmpty()) curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
  curl_multi_add_handle(multi.get(), e);

  QElapsedTimer sinceData;
  sinceData.start();
  qint64 lastReceived = 0;
  bool connected = false, cancelled = false, stalled = false;
  int running = 1;
  CURLcode code = CURLE_OK;
  for (;;) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (!running) break;
    // The stall clock starts only once a connection exists. Before that, the connect timeout given
    // to libcurl applies.
    if (!connected) {
      curl_off_t connectTime = 0;
      curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connectTime);
      if (connectTime > 0) {
        connected = true;
        sinceData.restart();
      }
    }
    // Each new block restarts the stall clock. The clock measures silence, not total time.
    if (transfer.received != lastReceived) {
      lastReceived = transfer.received;
      sinceData.restart();
    }
    if (tick) {
      curl_off_t total = -1;
      // libcurl reports −1 when no length was announced, and that value goes to the tick
      // unchanged.
      curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
      if (!tick(transfer.received, qint64(total))) {
        cancelled = true;
        break;
      }
    }
    if (connected && sinceData.elapsed() > m_options.stallTimeoutMs) {
      stalled = true;
      break;
    }
    // The wait lasts at most 50 ms, so the tick and the stall check run often even when no data
    // arrives.
    curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
    if (msg->msg == CURLMSG_DONE) code = msg->data.result;
  result.status = responseCode(e);
  result.bytes = transfer.received;
  curl_multi_remove_handle(multi.get(), e);

  using O = HttpResult::Outcome;
  // The order of checks matters. A refused sink or an exceeded limit also ends in a libcurl write
  // error, so the flags are checked before the code to name the real cause.
  if (cancelled) {
    result.outcome = O::Cancelled;
  } else if (stalled) {
    result.outcome = O::Timeout;
    result.error = QStringLiteral("no data for %1 ms").arg(m_options.stallTimeoutMs);
  } else if (transfer.sinkFailed) {
    result.outcome = O::FileError;
  } else if (transfer.tooLong) {
    result.outcome = O::Incomplete;
  } else if (code != CURLE_OK) {
    result.outcome = outcomeOf(code);
    result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
  } else if (result.status < 200 || result.status >= 300) {
    result.outcome = O::HttpStatus;
  } else if (expectedSize >= 0 && transfer.received != expectedSize) {
    result.outcome = O::Incomplete;
  } else {
    result.outcome = O::Ok;
  }
  return result;
}

HttpResult HttpClient::get(const QString& url, QByteArray* body, const HttpTick& tick, qint64 maxBytes) {
  QByteArray data;
  bool tooLong = false;
  const std::function<bool(const char*, size_t)> sink = [&](const char* p, size_t n) {
    // run() is given no limit here, so the sink enforces maxBytes itself.
    if (data.size() + qint64(n) > maxBytes) {
      tooLong = true;
      return false;
    }
    data.append(p, qsizetype(n));
    return true;
  };
  HttpResult r = run(url, sink, -1, -1, tick);
  // A refused sink shows up in run() as FileError. Here that case means the body was too large, so
  // it is reported as Incomplete.
  if (tooLong) r.outcome = HttpResult::Outcome::Incomplete;
  // A body is handed back only for Ok. Any failure leaves an empty array.
  if (body) *body = r.ok() ? data : QByteArray();
  return r;
}

HttpResult HttpClient::download(const QString& url, const QString& localPath, qint64 expectedSize,
                                const HttpTick& tick) {
  const QString partPath = localPath + QStringLiteral(".part");
  QFile part(partPath);
  // An unaccepted address goes through run(), which refuses it before touching the empty sink, so
  // no ".part" file is created.
  if (!acceptsUrl(url)) return run(url, {}, expectedSize, -1, tick);
  // Truncate discards any leftover ".part" from an earlier attempt.
  if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    HttpResult r;
    r.outcome = HttpResult::Outcome::FileError;
    r.error = systemErrorText(part);
    return r;
  }
  const std::function<bool(const char*, size_t)> sink = [&part](const char* p, size_t n) {
    return part.write(p, qint64(n)) == qint64(n);
  };
  // More than the expected size is never written.
  HttpResult r = run(url, sink, expectedSize, expectedSize >= 0 ? expectedSize : m_options.maxUnknownBytes, tick);
  if (r.ok()) {
    // The Qt buffer is flushed first, then flushFile() is called on the descriptor. The file is
    // closed before the rename.
    const bool written = part.flush() && flushFile(part.handle());
    part.close();
    if (!written || part.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(localPath).constData()) != 0) {
      r.outcome = HttpResult::Outcome::FileError;
      // The file's error text is taken when the file reports one; otherwise errno from the failed
      // flush or rename is used.
      r.error = part.error() != QFileDevice::NoError ? systemErrorText(part) : systemErrorText(errno);
    }
  } else {
    part.close();
  }
  // Every failure, including a failed rename, deletes the partial file. localPath is replaced only
  // by the rename of a complete download.
  if (!r.ok()) QFile::remove(partPath);
  return r;
}

}  // namespace vz::net
