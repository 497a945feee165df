/*
 * Decides by file name which entries of a data directory are the school's data, and lists those
 * found in a folder. Both tests reject names with a path, then match the base name through one
 * case-insensitive expression built once from schoolTableNames.
 */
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
  // Built on the first call only: the escaped base names of the ten tables, four digits with "_1"
  // or "_2", and "QX1LOG" to "QX5LOG", anchored at both ends so "Etat10" or "2024_3" do not match.
  static const QRegularExpression tables = [] {
    QStringList bases;
    for (const QString& name : schoolTableNames())
      bases << QRegularExpression::escape(QFileInfo(name).completeBaseName());
    return QRegularExpression(QStringLiteral("^(%1|[0-9]{4}_[12]|QX[1-5]LOG)$").arg(bases.join(QLatin1Char('|'))),
                              QRegularExpression::CaseInsensitiveOption);
  }();
  return tables.match(base).hasMatch();
}

bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

}  // namespace

QStringList schoolTableNames() {
  return {QStringLiteral("Etat1.dbf"),    QStringLiteral("Etat2.dbf"),      QStringLiteral("Etat3.dbf"),
          QStringLiteral("Inventar.DBF"), QStringLiteral("Inv_Fach.DBF"),   QStringLiteral("Inv_Raum.DBF"),
          QStringLiteral("Standard.DBF"), QStringLiteral("Ausdruck_s.DBF"), QStringLiteral("Jahr.DBF"),
          QStringLiteral("Inv_Art.DBF")};
}

bool isSchoolTableFile(const QString& name) {
  if (!isPlainName(name)) return false;
  const QFileInfo info(name);
  // Only the .dbf suffix in any case: "etat1.DBF" and "2024_1.dbf" count, "Etat1.cdx" does not.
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
  // Hidden and system entries are listed too, so a hidden data file is not left out.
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
