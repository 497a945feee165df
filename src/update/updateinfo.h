#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vz {

// An update file's name as the lists give it is also its name on the server and on disk: only a
// plain name counts (no folder, no "..", no hidden or odd characters).
bool isPlainFileName(const QString& name);
// The number a size text starts with (blanks skipped), 0 when it is none; unsigned 32-bit.
quint32 sizeValue(const QString& text);

// The update description: "version.inf" (version, minimum version, release notes) and
// "filelist.inf" (name;size per line). Messages go to the owner's protocol.
class UpdateInfo {
 public:
  using Protokoll = std::function<void(const QString& text)>;
  explicit UpdateInfo(Protokoll owner = {});

  bool readUpdateInfo(const QString& path);
  // False also when a listed name is not a plain file name: such a list is not used at all.
  bool readFileList(const QString& path);
  // Every listed file lies in `folder` with its listed size.
  bool checkFiles(const QString& folder) const;
  // The wizard's test: the offered version (aktVersion) updates `installed` within its first number.
  bool checkVersion(const QString& installed) const;

  const std::vector<std::pair<QString, QString>>& files() const { return m_files; }
  const QString& aktVersion() const { return m_aktVersion; }
  const QString& needVersion() const { return m_needVersion; }
  const QString& versionReadme() const { return m_versionReadme; }
  quint32 fileCount() const { return m_fileCount; }
  quint32 totalFileSize() const { return m_totalFileSize; }

 private:
  void addProtokoll(const QString& text) const {
    if (m_owner) m_owner(text);
  }
  std::vector<std::pair<QString, QString>> m_files;
  Protokoll m_owner;
  QString m_aktVersion;
  QString m_needVersion;
  QString m_versionReadme;
  quint32 m_fileCount = 0;
  quint32 m_totalFileSize = 0;
};

}  // namespace vz
