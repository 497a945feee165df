#pragma once

#include <QString>
#include <QStringView>

namespace vz {

// The words the program's windows use for the fields and orders of the budget and inventory
// tables ("INVENTAR", "ETAT1", "ETAT2", "ETAT3"; a file name such as "Inventar.dbf" is taken too).
// The grids, the sort button and the report wizards and designer read them from here, so that a
// field is called the same everywhere a user meets it. Empty for a field or order not listed.
QString fieldCaption(QStringView table, QStringView field);
QString orderCaption(QStringView table, QStringView tag);

}  // namespace vz
