/*
 * Names the program's table classes and the files the structure check covers. tableClasses lists
 * every class, and findTableClass searches it by symbol. checkedTables pairs ten file names with
 * their classes and main flag, and tableClassOfFile searches that list by file name.
 */
#include "data/tables.h"

#include "data/dbalt.h"
#include "data/dbdruck.h"
#include "data/dbetat1.h"
#include "data/dbetat2.h"
#include "data/dbetat3.h"
#include "data/dbinv_art.h"
#include "data/dbinv_fach.h"
#include "data/dbinv_raum.h"
#include "data/dbinventar.h"
#include "data/dbjahr.h"
#include "data/dbstandard.h"

namespace vz {

QList<const TableClassInfo*> tableClasses() {
  // Eleven classes: the ten of the check plus DbAlt, which no checked file names.
  return {&DbEtat1_vo::info(),    &DbEtat2_vo::info(),    &DbEtat3_vo::info(),    &DbInventar_vo::info(),
          &DbInv_Fach_vo::info(), &DbInv_Raum_vo::info(), &DbStandard_vo::info(), &DbDruck_vo::info(),
          &DbJahr_vo::info(),     &DbInv_Art_vo::info(),  &DbAlt::info()};
}

const TableClassInfo* findTableClass(const Symbol& name) {
  for (const TableClassInfo* info : tableClasses())
    if (info->classSym == name || info->genClassSym == name) return info;
  return nullptr;
}

QList<CheckedTable> checkedTables() {
  return {
      {QStringLiteral("Etat1.dbf"), &DbEtat1_vo::info(), true},
      {QStringLiteral("Etat2.dbf"), &DbEtat2_vo::info(), true},
      {QStringLiteral("Etat3.dbf"), &DbEtat3_vo::info(), true},
      {QStringLiteral("Inventar.DBF"), &DbInventar_vo::info(), true},
      {QStringLiteral("Inv_Fach.DBF"), &DbInv_Fach_vo::info(), true},
      {QStringLiteral("Inv_Raum.DBF"), &DbInv_Raum_vo::info(), true},
      {QStringLiteral("Standard.DBF"), &DbStandard_vo::info(), false},
      {QStringLiteral("Ausdruck_s.DBF"), &DbDruck_vo::info(), false},
      {QStringLiteral("Jahr.DBF"), &DbJahr_vo::info(), true},
      {QStringLiteral("Inv_Art.DBF"), &DbInv_Art_vo::info(), true},
  };
}

const TableClassInfo* tableClassOfFile(const QString& fileName) {
  for (const CheckedTable& c : checkedTables())
    if (c.name.compare(fileName, Qt::CaseInsensitive) == 0) return c.info;
  return nullptr;
}

QStringList mainTableNames() {
  // These names use lower-case ".dbf", and Jahr comes before Inventar, unlike the check order.
  return {QStringLiteral("Etat1.dbf"),    QStringLiteral("Etat2.dbf"),    QStringLiteral("Etat3.dbf"),
          QStringLiteral("Jahr.dbf"),     QStringLiteral("Inventar.dbf"), QStringLiteral("Inv_Fach.dbf"),
          QStringLiteral("Inv_Raum.dbf"), QStringLiteral("Inv_Art.dbf")};
}

}  // namespace vz
