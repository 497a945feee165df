#include "core/schooldata.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/errorhandler.h"
#include "core/qxuserini.h"

namespace vz {

namespace {

// The ten tables, the budget years' copies and the workstation logs, by base name.
bool isTableBase(const QString& base) {
  static const QRegularExpression tables(
      QStringLiteral("^(Etat[123]|Inventar|Inv_Fach|Inv_Raum|Inv_Art|Standard|Ausdruck_s|Jahr|[0-9]{4}_[12]|"
                     "QX[1-5]LOG)$"),
      QRegularExpression::CaseInsensitiveOption);
  return tables.match(base).hasMatch();
}

bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

}  // namespace

bool isSchoolTableFile(const QString& name) {
  if (!isPlainName(name)) return false;
  const QFileInfo info(name);
  return info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 && isTableBase(info.completeBaseName());
}

bool isSchoolDataFile(const QString& name) {
  if (!isPlainName(name)) return false;
  if (name.compare(qxuser::kFileName, Qt::CaseInsensitive) == 0) return true;
  for (const char* file : {kPasswordFileName, kErrorLogName, "__BACKUP.QXK"})
    if (name.compare(QLatin1String(file), Qt::CaseInsensitive) == 0) return true;
  const QFileInfo info(name);
  const QString ext = info.suffix().toLower();
  return (ext == QLatin1String("dbf") || ext == QLatin1String("cdx") || ext == QLatin1String("fpt")) &&
         isTableBase(info.completeBaseName());
}

QStringList schoolDataFiles(const QString& folder, QStringList* notFiles) {
  QStringList names;
  const QDir dir(folder);
  for (const QFileInfo& f :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!isSchoolDataFile(f.fileName())) continue;
    // isFile() follows a link: a link to a regular file counts as that file.
    if (f.isFile())
      names.append(f.fileName());
    else if (notFiles)
      notFiles->append(f.fileName());
  }
  return names;
}

}  // namespace vz
