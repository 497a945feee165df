/*
 * Gives the Standard template table its description: the header's field list, one order keyed on
 * Konto, and a static info record shared by every instance.
 */
#include "data/dbstandard.h"

namespace vz {

VZ_DBSTANDARD_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbStandard_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBSTANDARD_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbStandard_vo::indexDescription() {
  return {
      IndexBag{QStringLiteral("STANDARD"),
               QString(),
               {
                   OrderDesc{QStringLiteral("STANDARD"), true, true, QStringLiteral("Konto"), QString()},
               }},
  };
}

const TableClassInfo& DbStandard_vo::info() {
  // Built once, on the first call; the factory yields a new DbStandard.
  static const TableClassInfo info{Symbol(QStringLiteral("DBSTANDARD")),
                                   Symbol(QStringLiteral("DBSTANDARD_VO")),
                                   QStringLiteral("Standard.dbf"),
                                   QStringLiteral("Standard"),
                                   QStringLiteral("dbStandard_vo"),
                                   1,
                                   &DbStandard_vo::fieldDescription,
                                   &DbStandard_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbStandard()); }};
  return info;
}

// info() runs in the initialiser, so the record exists before DbTableClass receives it.
DbStandard_vo::DbStandard_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

// Passes thinClassArgs the fourth info() entry, Standard.
DbStandard::DbStandard() : DbStandard_vo(thinClassArgs(QStringLiteral("Standard"))) {}

}  // namespace vz
