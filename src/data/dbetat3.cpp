/*
 * Gives the supplier table Etat3 its description: the header's field list, one order and a static
 * info record shared by every instance.
 */
#include "data/dbetat3.h"

namespace vz {

VZ_DBETAT3_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbEtat3_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBETAT3_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbEtat3_vo::indexDescription() {
  // The order keys on the 20-character supplier name LIEFERER, not on the four-character KUERZEL.
  return {
      IndexBag{QStringLiteral("ETAT3"),
               QString(),
               {
                   OrderDesc{QStringLiteral("ETAT3"), true, true, QStringLiteral("LIEFERER"), QString()},
               }},
  };
}

const TableClassInfo& DbEtat3_vo::info() {
  // Built once, on the first call; the factory yields a new DbEtat3, the class that opens with
  // thinClassArgs.
  static const TableClassInfo info{Symbol(QStringLiteral("DBETAT3")),
                                   Symbol(QStringLiteral("DBETAT3_VO")),
                                   QStringLiteral("Etat3.dbf"),
                                   QStringLiteral("Etat3"),
                                   QStringLiteral("dbEtat3_vo"),
                                   1,
                                   &DbEtat3_vo::fieldDescription,
                                   &DbEtat3_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbEtat3()); }};
  return info;
}

DbEtat3_vo::DbEtat3_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

DbEtat3::DbEtat3() : DbEtat3_vo(thinClassArgs(QStringLiteral("Etat3"))) {}

}  // namespace vz
