/*
 * Stages an update in a hidden folder, checks every file against the signed manifest, then moves
 * the whole set into the update directory; verifyPublishedUpdate repeats the check there. Before
 * fetchManifest, version.inf and filelist.inf must already be in staging. Every later step
 * (verified, listMatchesManifest, fetchChecked, publish) relies on m_manifest, so a failed
 * manifest load leaves it empty and they all refuse.
 */
#include "update/updatedownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "platform/base/filesync.h"
#include "update/myhttp.h"

namespace vz {
namespace {

const QString kVersionInf = QStringLiteral("version.inf");
const QString kFileListInf = QStringLiteral("filelist.inf");

UpdateDownload::Result resultOf(const net::HttpResult& r) {
  using O = net::HttpResult::Outcome;
  // Success is tested first and no answer second, so only answered but unsuccessful transfers
  // reach the switch; every outcome other than a cancel or a disk error counts as missing.
  if (r.ok()) return UpdateDownload::Result::Ok;
  if (r.noAnswer()) return UpdateDownload::Result::NoConnection;
  switch (r.outcome) {
    case O::Cancelled:
      return UpdateDownload::Result::Cancelled;
    case O::FileError:
      return UpdateDownload::Result::FileError;
    default:
      return UpdateDownload::Result::Missing;
  }
}

bool moveInto(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

UpdateDownload::UpdateDownload(UpdateSettings settings, QString updateDir)
    : m_settings(std::move(settings)), m_updateDir(std::move(updateDir)) {
  // The trailing slash lets names be appended directly: "/upd" becomes "/upd/", and its staging
  // folder is "/upd/.staging/".
  if (!m_updateDir.endsWith(QLatin1Char('/'))) m_updateDir += QLatin1Char('/');
}

bool UpdateDownload::resetStaging() {
  discardStaging();
  m_manifest.reset();
  return QDir().mkpath(stagingDir());
}

void UpdateDownload::discardStaging() {
  QDir staging(stagingDir());
  if (staging.exists()) staging.removeRecursively();
}

UpdateDownload::Result UpdateDownload::fetch(const QString& name, qint64 expectedSize, const net::HttpTick& tick) {
  MyHttp http(m_settings, tick);
  http.getFile(name, stagingDir() + name, false, expectedSize);
  m_last = http.lastResult();
  return resultOf(m_last);
}

UpdateDownload::Result UpdateDownload::fetchManifest(const net::HttpTick& tick) {
  m_manifest.reset();
  for (const QString& name : {UpdateManifest::kManifestName, UpdateManifest::kSignatureName})
    if (const Result r = fetch(name, -1, tick); r != Result::Ok) return r;
  m_manifest = UpdateManifest::load(stagingDir());
  if (!m_manifest) return Result::Untrusted;
  for (const QString& name : {kVersionInf, kFileListInf})
    if (!verified(name)) return Result::Untrusted;
  return Result::Ok;
}

bool UpdateDownload::verified(const QString& name) const {
  return m_manifest && m_manifest->matches(name, stagingDir() + name);
}

bool UpdateDownload::listMatchesManifest(const UpdateInfo& info) const {
  if (!m_manifest) return false;
  for (const auto& [name, size] : info.files()) {
    const auto it = m_manifest->entries().constFind(name);
    // Only listed names are checked; manifest entries that the list does not name are not rejected
    // here.
    if (it == m_manifest->entries().constEnd() || it->size != qint64(sizeValue(size))) return false;
  }
  return true;
}

UpdateDownload::Result UpdateDownload::fetchChecked(const QString& name, qint64 size, const net::HttpTick& tick) {
  const Result r = fetch(name, size, tick);
  if (r != Result::Ok) return r;
  if (verified(name)) return Result::Ok;
  // A rejected file is erased so that no unchecked content stays in staging.
  QFile::remove(stagingDir() + name);
  return Result::Untrusted;
}

bool UpdateDownload::publish(const UpdateInfo& info) {
  if (!m_manifest) return false;
  QStringList order;
  for (const auto& entry : info.files()) order << entry.first;
  // The file list, the manifest and the signature move after the listed files, and version.inf
  // moves last of all.
  order << kFileListInf << UpdateManifest::kManifestName << UpdateManifest::kSignatureName;
  // Nothing moves unless the whole staged update is there and checked.
  for (const QString& name : order)
    if (name != UpdateManifest::kManifestName && name != UpdateManifest::kSignatureName && !verified(name))
      return false;
  if (!verified(kVersionInf)) return false;
  // A stale description must not pair with the new files while they move.
  QFile::remove(m_updateDir + kVersionInf);
  for (const QString& name : order)
    if (!moveInto(stagingDir() + name, m_updateDir + name)) return false;
  // The description names a whole update only once every file's name lasts.
  if (!flushFolder(m_updateDir)) return false;
  if (!moveInto(stagingDir() + kVersionInf, m_updateDir + kVersionInf)) return false;
  // The result of the second flush is ignored, because version.inf has already moved.
  flushFolder(m_updateDir);
  discardStaging();
  return true;
}

bool verifyPublishedUpdate(const QString& updateDir, QString* reason) {
  const auto fail = [reason](const QString& text) {
    if (reason) *reason = text;
    return false;
  };
  const std::optional<UpdateManifest> manifest = UpdateManifest::load(updateDir);
  if (!manifest) return fail(QStringLiteral("Die Signatur der Dateiliste fehlt oder ist ungültig."));
  for (const QString& name : {kVersionInf, kFileListInf})
    if (!manifest->matches(name, updateDir + name))
      return fail(QStringLiteral("Die Datei ") + name +
                  QStringLiteral(" stimmt nicht mit der signierten Liste überein."));
  UpdateInfo info;
  if (!info.readFileList(updateDir + kFileListInf)) return fail(QStringLiteral("Die Dateiliste ist nicht lesbar."));
  for (const auto& [name, size] : info.files()) {
    (void)size;
    if (!manifest->matches(name, updateDir + name))
      return fail(QStringLiteral("Die Datei ") + name +
                  QStringLiteral(" fehlt oder stimmt nicht mit der signierten Liste überein."));
  }
  return true;
}

}  // namespace vz
