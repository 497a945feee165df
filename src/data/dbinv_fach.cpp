/*
 * Gives the Inv_Fach subject table its description: the header's field list, one order on the
 * five-character FACH, and a static info record shared by every instance.
 */
#include "data/dbinv_fach.h"

namespace vz {

VZ_DBINV_FACH_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbInv_Fach_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBINV_FACH_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbInv_Fach_vo::indexDescription() {
  return {
      IndexBag{QStringLiteral("INV_FACH"),
               QString(),
               {
                   OrderDesc{QStringLiteral("FACH"), true, true, QStringLiteral("FACH"), QString()},
               }},
  };
}

const TableClassInfo& DbInv_Fach_vo::info() {
  // Built once, on the first call, and returned by reference; the factory yields a new DbInv_Fach.
  static const TableClassInfo info{Symbol(QStringLiteral("DBINV_FACH")),
                                   Symbol(QStringLiteral("DBINV_FACH_VO")),
                                   QStringLiteral("Inv_fach.dbf"),
                                   QStringLiteral("Inv_Fach"),
                                   QStringLiteral("dbInv_Fach_vo"),
                                   1,
                                   &DbInv_Fach_vo::fieldDescription,
                                   &DbInv_Fach_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbInv_Fach()); }};
  return info;
}

DbInv_Fach_vo::DbInv_Fach_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

// Passes thinClassArgs the same name as the fourth info() entry, with no extension.
DbInv_Fach::DbInv_Fach() : DbInv_Fach_vo(thinClassArgs(QStringLiteral("Inv_Fach"))) {}

}  // namespace vz
