/*
 * Gives the Inv_Art table, which has one 20-character ART field, its description: one order on art
 * and a static info record shared by every instance.
 */
#include "data/dbinv_art.h"

namespace vz {

VZ_DBINV_ART_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbInv_Art_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBINV_ART_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbInv_Art_vo::indexDescription() {
  return {
      IndexBag{QStringLiteral("Inv_Art"),
               QString(),
               {
                   OrderDesc{QStringLiteral("Inv_Art"), true, true, QStringLiteral("art"), QString()},
               }},
  };
}

const TableClassInfo& DbInv_Art_vo::info() {
  // Built once, on the first call; here the fourth entry keeps the .dbf extension, as does the
  // name the DbInv_Art constructor passes.
  static const TableClassInfo info{Symbol(QStringLiteral("DBINV_ART")),
                                   Symbol(QStringLiteral("DBINV_ART_VO")),
                                   QStringLiteral("Inv_Art.dbf"),
                                   QStringLiteral("Inv_Art.dbf"),
                                   QStringLiteral("dbInv_Art_vo"),
                                   1,
                                   &DbInv_Art_vo::fieldDescription,
                                   &DbInv_Art_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbInv_Art()); }};
  return info;
}

DbInv_Art_vo::DbInv_Art_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

// Passes thinClassArgs the same string as the fourth info() entry.
DbInv_Art::DbInv_Art() : DbInv_Art_vo(thinClassArgs(QStringLiteral("Inv_Art.dbf"))) {}

}  // namespace vz
