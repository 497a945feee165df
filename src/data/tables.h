#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "data/tableclass.h"

namespace vz {

// A table the structure and index check covers: the file name the check passes (data
// directory + name), its class, and whether it is one of the eight main tables that the
// reorganisation packs.
struct CheckedTable {
  QString name;
  const TableClassInfo* info = nullptr;
  bool main = true;
};

// The ten tables in the order of the check: Etat1, Etat2, Etat3, Inventar, Inv_Fach, Inv_Raum,
// Standard, Ausdruck_s, Jahr, Inv_Art.
QList<CheckedTable> checkedTables();
// The class of one of those tables by its file name (any case); null for another file.
const TableClassInfo* tableClassOfFile(const QString& fileName);
// The eight main tables in the order of the reorganisation: Etat1, Etat2, Etat3, Jahr, Inventar,
// Inv_Fach, Inv_Raum, Inv_Art.
QStringList mainTableNames();

}  // namespace vz
