/*
 * Defines the field specifications of "Ausdruck_s.dbf" and its class info: one index "AUSDRUCK"
 * with a single order on BESCHREIB+QUELLE, and a factory that creates a DbDruck.
 */
#include "data/dbdruck.h"

namespace vz {

VZ_DBDRUCK_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbDruck_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBDRUCK_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbDruck_vo::indexDescription() {
  // The order is keyed on BESCHREIB+QUELLE, so records sort by description first and then by
  // source.
  return {
      IndexBag{QStringLiteral("AUSDRUCK"),
               QString(),
               {
                   OrderDesc{QStringLiteral("AUSDRUCK"), true, true, QStringLiteral("BESCHREIB+QUELLE"), QString()},
               }},
  };
}

const TableClassInfo& DbDruck_vo::info() {
  static const TableClassInfo info{Symbol(QStringLiteral("DBDRUCK")),
                                   Symbol(QStringLiteral("DBDRUCK_VO")),
                                   QStringLiteral("Ausdruck_s.dbf"),
                                   QStringLiteral("Ausdruck_s.dbf"),
                                   QStringLiteral("dbDruck_vo"),
                                   1,
                                   &DbDruck_vo::fieldDescription,
                                   &DbDruck_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbDruck()); }};
  return info;
}

DbDruck_vo::DbDruck_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

// The file name goes through thinClassArgs() rather than an explicit path, so the path and open
// mode come from there.
DbDruck::DbDruck() : DbDruck_vo(thinClassArgs(QStringLiteral("Ausdruck_s.dbf"))) {}

}  // namespace vz
