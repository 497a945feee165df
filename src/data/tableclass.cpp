#include "data/tableclass.h"

#include <QDir>
#include <QFileInfo>

#include "core/globalstore.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/db/dbsettings.h"
#include "platform/db/indexlist.h"
#include "platform/db/tablepath.h"

namespace vz {

TableOpenArgs thinClassArgs(const QString& name) {
  TableOpenArgs args;
  args.file = dataDirectory() + name;
  args.concurrency = db::DbServer::ConcurrencyControl::None;
  return args;
}

QString tableListName(const QString& file) { return fileBaseName(file.trimmed().toUpper()); }

DbTableClass::DbTableClass(const TableClassInfo& info, const TableOpenArgs& args)
    : m_info(info), m_cName(info.fileName), m_nOrder(info.nOrder) {
  // Share mode, read-only flag and driver: what the caller gives, else what the members hold.
  if (args.shared)
    m_lSharedMode = *args.shared;
  else if (!m_lSharedMode)
    m_lSharedMode = !db::exclusiveDefault();
  if (args.readOnly) m_lReadOnlyMode = *args.readOnly;
  if (args.driver) m_xDriver = *args.driver;
  setConcurrencyControl(args.concurrency);

  // The file: a missing directory is the current one, a missing name CNAME.
  if (args.file) {
    const QString given = args.file->trimmed();
    const QString dir = fileDirectory(given);
    const QString name = given.mid(dir.size());
    m_cDbfPath = dir.isEmpty() ? checkPath(QDir::currentPath()) : checkPath(dir);
    if (!name.isEmpty()) m_cName = name;
  } else if (m_cDbfPath.isEmpty()) {
    m_cDbfPath = checkPath(QDir::currentPath());
  }

  open(m_cDbfPath + m_cName,
       db::OpenOptions(*m_lSharedMode ? db::ShareMode::Shared : db::ShareMode::Exclusive, m_lReadOnlyMode));
  m_label = HyperLabel{info.genClassSym, info.labelText, QString(), info.labelText};
  if (!used()) return;

  for (const FieldDescEntry& entry : fieldDesc()) {
    const int pos = fieldPos(entry.name);
    // A field the file lacks (an older layout) is left unbound; the check repairs the file.
    if (pos == 0) continue;
    m_dataFields.insert(pos, entry.spec);
    if (entry.symbol.name != entry.name.toUpper()) setFieldAlias(pos, entry.symbol.name);
  }
  // The index files of the index list that exist; order NORDER takes control when all of them
  // could be opened.
  QList<db::IndexFile> files;
  for (const IndexBag& bag : indexList()) {
    const QString dir = bag.directory.isEmpty() ? m_cDbfPath : checkPath(bag.directory);
    files.append({db::resolveTablePath(dir + bag.name, QStringLiteral(".cdx")), int(bag.orders.size())});
  }
  const bool indexSet = !files.isEmpty() && db::openIndexFiles(*this, files);
  if (indexSet && m_nOrder > 0) setOrder(Value(m_nOrder));
  goTop();
}

}  // namespace vz
