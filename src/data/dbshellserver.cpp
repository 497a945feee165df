/*
 * Opens a table by name and creates it from the field list if it is missing. It then resolves each
 * index entry to a file in the table's directory, checks those files, and opens them only when all
 * are present. With a compound driver, every order lives in the first entry's file.
 */
#include "data/dbshellserver.h"

#include <QFile>
#include <QFileInfo>

#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/db/dbsettings.h"
#include "platform/db/indexlist.h"
#include "platform/db/tablepath.h"

namespace vz {

DbShellServer& DbShellServer::init(const QString& file, const std::optional<bool>& shared,
                                   const std::optional<bool>& readOnly, const std::optional<QString>& driver) {
  m_driver = driver.value_or(QStringLiteral("DBFCDX"));
  QString path = file;
  // The test looks for a dot anywhere in the path, so "inventar" becomes "inventar.DBF", but a dot
  // in a directory name also suppresses the suffix.
  if (!path.contains(QLatin1Char('.'))) path += QStringLiteral(".DBF");
  const QString resolved = db::resolveTablePath(path);
  // A table that cannot be made leaves no part behind; the open below fails and reports it.
  if (!m_fieldArray.isEmpty() && !QFileInfo::exists(resolved) && !db::DbServer::create(resolved, m_fieldArray))
    QFile::remove(resolved);

  db::ShareMode mode = db::ShareMode::Default;
  // No value keeps the default share mode; true asks for shared access, false for exclusive.
  if (shared) mode = *shared ? db::ShareMode::Shared : db::ShareMode::Exclusive;
  open(resolved, db::OpenOptions(mode, readOnly.value_or(false)));
  setAutoClose(true);

  m_isCdx = m_driver.contains(QStringLiteral("CDX"), Qt::CaseInsensitive);
  // Falls back to the resolved path when the open failed, so the index names still get a
  // directory.
  m_tableDir = used() ? fileDirectory(fileName()) : fileDirectory(resolved);
  // The trailing slash lets indexFiles() join directory and name; an empty directory stays empty.
  if (!m_tableDir.isEmpty() && !m_tableDir.endsWith(QLatin1Char('/'))) m_tableDir += QLatin1Char('/');
  m_indexItems = 0;
  for (IndexEntry& e : m_indexArray)
    if (!e.file.contains(QLatin1Char('.'))) e.file += indexExt();
  // Checks before opening: indexOpen() does nothing unless the check found every file.
  indexCheck();
  indexOpen();
  return *this;
}

QList<db::IndexFile> DbShellServer::indexFiles() const {
  // A compound index holds every order in the file of the first entry.
  QList<db::IndexFile> files;
  if (m_isCdx) {
    // Three entries give one file that holds three orders.
    if (!m_indexArray.isEmpty()) files.append({m_tableDir + m_indexArray.front().file, int(m_indexArray.size())});
  } else {
    for (const IndexEntry& e : m_indexArray) files.append({m_tableDir + e.file, 1});
  }
  return files;
}

DbShellServer& DbShellServer::indexCheck() {
  const db::IndexListCheck check = db::checkIndexFiles(*this, indexFiles());
  m_indexChecked = check.complete;
  m_indexItems = check.missingKeys;
  return *this;
}

DbShellServer& DbShellServer::indexOpen() {
  if (!m_indexChecked || !used()) return *this;
  m_indexOpened = db::openIndexFiles(*this, indexFiles());
  return *this;
}

bool DbShellServer::createOrder(const IndexEntry& entry, const QString& indexFile) {
  // Without a tag, "/d/INVENT1.CDX" gives the order INVENT1.
  const QString tag = entry.tag.isEmpty() ? QFileInfo(indexFile).completeBaseName() : entry.tag;
  return db::DbServer::createOrder(tag, indexFile, entry.key, entry.unique);
}

DbShellServer* DbShellServer::make(const QString& file, QList<IndexEntry> indexes, QObject* parent) {
  auto* server = new DbShellServer(parent);
  server->setIndexArray(std::move(indexes));
  server->init(file);
  return server;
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
