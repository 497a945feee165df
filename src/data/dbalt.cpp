/*
 * Defines the field specifications of "In_fach.dbf" from the field list macro and the class's
 * info: no indexes, and a factory that opens the file in the data directory.
 */
#include "data/dbalt.h"

namespace vz {

VZ_DBALT_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbAlt::fieldDescription() {
  FieldDesc desc;
  VZ_DBALT_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbAlt::indexDescription() { return {}; }

// Built once on the first call; the constructor passes it to the base class, so every instance
// shares it.
const TableClassInfo& DbAlt::info() {
  static const TableClassInfo info{Symbol(QStringLiteral("DBALT")),
                                   Symbol(QStringLiteral("DBALT")),
                                   QStringLiteral("In_fach.dbf"),
                                   QStringLiteral("In_fach.dbf"),
                                   QStringLiteral("dbAlt"),
                                   0,
                                   &DbAlt::fieldDescription,
                                   &DbAlt::indexDescription,
                                   [] {
                                     TableOpenArgs args;
                                     // The factory opens the file by its full path in the data
                                     // directory with otherwise default arguments.
                                     args.file = dataDirectory() + QStringLiteral("In_fach.dbf");
                                     return std::unique_ptr<DbTableClass>(new DbAlt(args));
                                   }};
  return info;
}

DbAlt::DbAlt(const TableOpenArgs& args) : DbTableClass(info(), args) {}

}  // namespace vz
