/*
 * Two download clients over the shared HTTP client, both set up from the update settings: MyHttp
 * reports progress and cancellation through its tick and keeps the last result for the caller to
 * read, while MyHttp2 returns each result directly. In MyHttp, getFile checks the name and the
 * address first. It then goes through getDocumentByUrl, which stores the address, and getResponse,
 * which downloads it and records m_last.
 */
#include "update/myhttp.h"

#include <QFileInfo>

#include "update/updateinfo.h"

namespace vz {

MyHttp::MyHttp(UpdateSettings settings, net::HttpTick tick)
    : net::HttpClient(settings.httpOptions()), m_settings(std::move(settings)), m_tick(std::move(tick)) {}

bool MyHttp::getFile(const QString& remoteName, QString localPath, bool failIfExists, qint64 expectedSize) {
  // Cleared first so that a refusal below never leaves the previous transfer's result in
  // lastResult().
  m_last = {};
  m_expected = expectedSize;
  if (remoteName.isEmpty() || !isPlainFileName(remoteName) || !UpdateSettings::isSecureUrl(m_settings.baseUrl)) {
    m_last.outcome = net::HttpResult::Outcome::Refused;
    return false;
  }
  if (localPath.isEmpty()) localPath = remoteName;
  if (failIfExists && QFileInfo::exists(localPath)) {
    m_last.outcome = net::HttpResult::Outcome::FileError;
    return false;
  }
  // The returned text is always empty; the outcome is read from m_last, which getResponse sets.
  getDocumentByUrl(m_settings.fileUrl(remoteName), localPath);
  return m_last.ok();
}

QString MyHttp::getDocumentByUrl(const QString& address, const QString& localPath) {
  m_address = address;
  getResponse(localPath);
  return {};
}

bool MyHttp::getResponse(const QString& localPath) {
  m_last = download(m_address, localPath, m_expected, m_tick);
  return m_last.ok();
}

MyHttp2::MyHttp2(UpdateSettings settings) : net::HttpClient(settings.httpOptions()), m_settings(std::move(settings)) {}

net::HttpResult MyHttp2::getFile(const QString& remoteName, const QString& localPath) {
  if (!isPlainFileName(remoteName) || !UpdateSettings::isSecureUrl(m_settings.baseUrl)) {
    net::HttpResult refused;
    refused.outcome = net::HttpResult::Outcome::Refused;
    return refused;
  }
  return download(m_settings.fileUrl(remoteName), localPath, -1);
}

}  // namespace vz
