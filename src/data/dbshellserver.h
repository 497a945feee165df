#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "data/dbdynamic.h"
#include "platform/db/indexlist.h"

namespace vz {

// A table server that creates its own file from a field list when the file is missing, and
// checks and opens the index files of its index list itself. A derived class sets indexArray
// (and fieldArray) before it calls init().
class DbShellServer : public DbDynamic {
  Q_OBJECT

 public:
  // One index: display name, index file (relative to the table's directory), tag, key
  // expression, key callable and unique flag. With a compound index all orders live in the file
  // of the first entry.
  struct IndexEntry {
    QString display;
    QString file;
    QString tag;
    QString key;
    std::function<Value(const RecordContext&)> keyBlock;
    bool unique = false;
  };

  explicit DbShellServer(QObject* parent = nullptr) : DbDynamic(parent) {}

  // Driver defaults to "DBFCDX"; a file name without any "." gets ".DBF"; with a field list and
  // no file, the table is created first. Then opens the table, completes the index file names
  // with the driver's index extension, checks and opens the indexes.
  DbShellServer& init(const QString& file, const std::optional<bool>& shared = std::nullopt,
                      const std::optional<bool>& readOnly = std::nullopt,
                      const std::optional<QString>& driver = std::nullopt);

  const QList<IndexEntry>& indexArray() const { return m_indexArray; }
  void setIndexArray(QList<IndexEntry> entries) { m_indexArray = std::move(entries); }
  const db::DbStructure& fieldArray() const { return m_fieldArray; }
  void setFieldArray(db::DbStructure fields) { m_fieldArray = std::move(fields); }
  const QList<Value>& fieldCargo() const { return m_fieldCargo; }

  bool isCdx() const { return m_isCdx; }
  bool indexChecked() const { return m_indexChecked; }
  bool indexOpened() const { return m_indexOpened; }
  // Keys the missing index files need (records × orders for a compound index).
  std::uint64_t indexItems() const { return m_indexItems; }
  const QString& tableDirectory() const { return m_tableDir; }
  const QString& driverName() const { return m_driver; }

  // {display name, tag} for a compound index, else {display name, file name up to its first "."}.
  QList<QStringList> indexArray2Dim() const;

  // Whether the index files are all there (and how many keys the missing ones need); opens them
  // when they are (db::checkIndexFiles, db::openIndexFiles).
  DbShellServer& indexCheck();
  DbShellServer& indexOpen();
  // Builds the entry's order into the index file (without a tag: an order named after the file).
  [[nodiscard]] bool createOrder(const IndexEntry& entry, const QString& indexFile);

  // A server on the file with the index list, opened (init) at once.
  static DbShellServer* make(const QString& file, QList<IndexEntry> indexes, QObject* parent = nullptr);

  // The driver's index extension.
  static QString indexExt() { return QStringLiteral(".CDX"); }

 private:
  QList<db::IndexFile> indexFiles() const;

  QList<IndexEntry> m_indexArray;
  db::DbStructure m_fieldArray;
  QList<Value> m_fieldCargo;
  QString m_driver = QStringLiteral("DBFCDX");
  QString m_tableDir;
  bool m_isCdx = false;
  bool m_indexChecked = false;
  bool m_indexOpened = false;
  std::uint64_t m_indexItems = 0;
};

}  // namespace vz
