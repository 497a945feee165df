/*
 * Gives the Inv_Raum table, which has one 20-character RAUM field, its description: one order on
 * RAUM, a static info record, and a constructor that hands that record to DbTableClass.
 */
#include "data/dbinv_raum.h"

namespace vz {

VZ_DBINV_RAUM_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbInv_Raum_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBINV_RAUM_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbInv_Raum_vo::indexDescription() {
  return {
      IndexBag{QStringLiteral("INV_RAUM"),
               QString(),
               {
                   OrderDesc{QStringLiteral("INV_RAUM"), true, true, QStringLiteral("RAUM"), QString()},
               }},
  };
}

const TableClassInfo& DbInv_Raum_vo::info() {
  // Built once, on the first call, and returned by reference to every caller; the factory yields a
  // new DbInv_Raum.
  static const TableClassInfo info{Symbol(QStringLiteral("DBINV_RAUM")),
                                   Symbol(QStringLiteral("DBINV_RAUM_VO")),
                                   QStringLiteral("Inv_raum.dbf"),
                                   QStringLiteral("Inv_Raum"),
                                   QStringLiteral("dbInv_Raum_vo"),
                                   1,
                                   &DbInv_Raum_vo::fieldDescription,
                                   &DbInv_Raum_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbInv_Raum()); }};
  return info;
}

// info() runs in the initialiser, so the record exists before the base class receives it.
DbInv_Raum_vo::DbInv_Raum_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

DbInv_Raum::DbInv_Raum() : DbInv_Raum_vo(thinClassArgs(QStringLiteral("Inv_Raum"))) {}

}  // namespace vz
