/*
 * Gives the Etat1 table its description: the header's field list, one order on KONTO, and a static
 * info record that every constructor of the class hands to DbTableClass.
 */
#include "data/dbetat1.h"

namespace vz {

VZ_DBETAT1_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbEtat1_vo::fieldDescription() {
  FieldDesc desc;
  // The field macro calls its argument once per listed field, so each field adds its own entry, in
  // file order.
  VZ_DBETAT1_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbEtat1_vo::indexDescription() {
  return {
      IndexBag{QStringLiteral("ETAT1"),
               QString(),
               {
                   OrderDesc{QStringLiteral("ETAT1"), true, true, QStringLiteral("KONTO"), QString()},
               }},
  };
}

const TableClassInfo& DbEtat1_vo::info() {
  // Built only on the first call and then returned by reference; the factory yields a new DbEtat1,
  // not the bare _vo class.
  static const TableClassInfo info{Symbol(QStringLiteral("DBETAT1")),
                                   Symbol(QStringLiteral("DBETAT1_VO")),
                                   QStringLiteral("Etat1.dbf"),
                                   QStringLiteral("Etat1"),
                                   QStringLiteral("dbEtat1_vo"),
                                   1,
                                   &DbEtat1_vo::fieldDescription,
                                   &DbEtat1_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbEtat1()); }};
  return info;
}

DbEtat1_vo::DbEtat1_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

DbEtat1::DbEtat1() : DbEtat1_vo(thinClassArgs(QStringLiteral("Etat1"))) {}

}  // namespace vz
