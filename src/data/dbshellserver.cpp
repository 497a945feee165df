#include "data/dbshellserver.h"

#include <QFileInfo>

#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/db/dbsettings.h"
#include "platform/db/tablepath.h"

namespace vz {

DbShellServer& DbShellServer::init(const QString& file, const std::optional<bool>& shared,
                                   const std::optional<bool>& readOnly, const std::optional<QString>& driver) {
  m_driver = driver.value_or(QStringLiteral("DBFCDX"));
  QString path = file;
  if (!path.contains(QLatin1Char('.'))) path += QStringLiteral(".DBF");
  const QString resolved = db::resolveTablePath(path);
  if (!m_fieldArray.isEmpty() && !QFileInfo::exists(resolved)) db::DbServer::create(resolved, m_fieldArray);

  db::ShareMode mode = db::ShareMode::Default;
  if (shared) mode = *shared ? db::ShareMode::Shared : db::ShareMode::Exclusive;
  open(resolved, db::OpenOptions(mode, readOnly.value_or(false)));
  setAutoClose(true);

  m_isCdx = m_driver.contains(QStringLiteral("CDX"), Qt::CaseInsensitive);
  m_tableDir = used() ? fileDirectory(fileName()) : fileDirectory(resolved);
  if (!m_tableDir.isEmpty() && !m_tableDir.endsWith(QLatin1Char('/'))) m_tableDir += QLatin1Char('/');
  m_indexItems = 0;
  for (IndexEntry& e : m_indexArray)
    if (!e.file.contains(QLatin1Char('.'))) e.file += indexExt();
  indexCheck();
  indexOpen();
  return *this;
}

int DbShellServer::indexFileCount() const {
  return m_isCdx ? (m_indexArray.isEmpty() ? 0 : 1) : int(m_indexArray.size());
}

DbShellServer& DbShellServer::indexCheck() {
  m_indexChecked = true;
  const std::uint32_t records = used() ? lastRec() : 0;
  if (m_isCdx) {
    if (!m_indexArray.isEmpty() && !pathExists(m_tableDir + m_indexArray.front().file)) {
      m_indexChecked = false;
      m_indexItems = std::uint64_t(records) * std::uint64_t(m_indexArray.size());
    }
  } else {
    for (const IndexEntry& e : m_indexArray)
      if (!pathExists(m_tableDir + e.file)) {
        m_indexChecked = false;
        m_indexItems += records;
      }
  }
  return *this;
}

DbShellServer& DbShellServer::indexOpen() {
  if (!m_indexChecked || !used()) return *this;
  m_indexOpened = true;
  for (int i = 0; i < indexFileCount(); ++i) setIndex(m_tableDir + m_indexArray[i].file);
  return *this;
}

QList<QStringList> DbShellServer::indexArray2Dim() const {
  QList<QStringList> rows;
  for (const IndexEntry& e : m_indexArray) {
    const qsizetype dot = e.file.indexOf(QLatin1Char('.'));
    rows.append({e.display, m_isCdx ? e.tag : (dot < 0 ? e.file : e.file.left(dot))});
  }
  return rows;
}

}  // namespace vz
