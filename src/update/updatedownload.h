#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/net/httpclient.h"
#include "update/updateinfo.h"
#include "update/updatesettings.h"
#include "update/updatetrust.h"

namespace vz {

// Fetches an update into the update directory: everything goes first to "<update>/.staging/",
// each file checked against the signed manifest as it arrives; only a complete, checked update is
// moved into the update directory, "version.inf" last, so the start's hand-over never sees a
// half-fetched one.
class UpdateDownload {
 public:
  enum class Result {
    Ok,
    NoConnection,  // no server answered
    Missing,       // the server answered, but not with the whole file
    Untrusted,     // signature, size or hash do not match
    Cancelled,
    FileError,  // the local disk refused
  };

  UpdateDownload(UpdateSettings settings, QString updateDir);

  const QString& updateDir() const { return m_updateDir; }
  QString stagingDir() const { return m_updateDir + QStringLiteral(".staging/"); }
  const UpdateSettings& settings() const { return m_settings; }

  // Empties the staging folder (creates it).
  bool resetStaging();
  void discardStaging();

  // One file of the update folder into the staging folder (no check).
  Result fetch(const QString& name, qint64 expectedSize, const net::HttpTick& tick = {});
  // "manifest.inf" and "manifest.sig" into staging and verified; then the already staged
  // description files must be listed in it.
  Result fetchManifest(const net::HttpTick& tick = {});
  // A staged file matches the manifest (fetchManifest first).
  bool verified(const QString& name) const;
  // The file list's entries are all in the manifest with the listed size.
  bool listMatchesManifest(const UpdateInfo& info) const;
  // One listed file into staging, then checked; a file that fails the check is erased.
  Result fetchChecked(const QString& name, qint64 size, const net::HttpTick& tick = {});
  // Moves the staged update into the update directory, "version.inf" last.
  bool publish(const UpdateInfo& info);

  const std::optional<UpdateManifest>& manifest() const { return m_manifest; }
  const net::HttpResult& lastResult() const { return m_last; }

 private:
  UpdateSettings m_settings;
  QString m_updateDir;
  std::optional<UpdateManifest> m_manifest;
  net::HttpResult m_last;
};

// Checks an update lying in `updateDir` (ending in "/") as the hand-over finds it: the manifest's
// signature, the description files and every listed file against it. False with a German reason.
bool verifyPublishedUpdate(const QString& updateDir, QString* reason = nullptr);

}  // namespace vz
