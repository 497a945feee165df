#pragma once

#include <QString>

#include "platform/net/httpclient.h"
#include "update/updatesettings.h"

namespace vz {

// The update wizard's downloader: files of the update folder into local paths, block by block
// through the wizard's tick (its "aktuelle Datei" bar, its byte counter and its cancel flag).
// The client's proxy and timeouts are the school's update settings (ZEBO_PC.INI's proxy).
class MyHttp : public net::HttpClient {
 public:
  explicit MyHttp(UpdateSettings settings, net::HttpTick tick = {});

  // `remoteName` of the update folder into `localPath` (empty: the remote name). False for a name
  // that is not a plain file name or an address that is not https, for an existing local file
  // with `failIfExists`, and when the transfer did not complete (lastResult() says why). A known
  // `expectedSize` must match the body.
  bool getFile(const QString& remoteName, QString localPath = {}, bool failIfExists = false, qint64 expectedSize = -1);
  // Requests `address` and takes its response into `localPath`; the document goes to the file, so
  // the text returned is empty.
  QString getDocumentByUrl(const QString& address, const QString& localPath);
  // The response of the current request into `localPath`: whole, or no file (a cancelled or
  // broken transfer leaves nothing behind). True when the file is complete.
  bool getResponse(const QString& localPath);

  const UpdateSettings& settings() const { return m_settings; }
  const net::HttpResult& lastResult() const { return m_last; }

 private:
  UpdateSettings m_settings;
  net::HttpTick m_tick;
  QString m_address;
  qint64 m_expected = -1;
  net::HttpResult m_last;
};

// The update check's client: the same settings, no progress.
class MyHttp2 : public net::HttpClient {
 public:
  explicit MyHttp2(UpdateSettings settings);
  // `remoteName` of the update folder into `localPath`, whole or not at all.
  net::HttpResult getFile(const QString& remoteName, const QString& localPath);

 private:
  UpdateSettings m_settings;
};

}  // namespace vz
