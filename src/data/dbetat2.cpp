/*
 * Gives the Etat2 bookings table its description: the header's field list, seven orders in one
 * bag, and a static info record that every constructor passes to DbTableClass.
 */
#include "data/dbetat2.h"

namespace vz {

VZ_DBETAT2_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbEtat2_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBETAT2_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbEtat2_vo::indexDescription() {
  // DATUM and RDATUM key on CTOD of the 10-wide text dates, so they sort as dates rather than as
  // text; HHST keys on the first four characters of the 27-wide KONTO, and KONTOBEZ on the 16
  // after them, which are characters 5 to 20.
  return {
      IndexBag{QStringLiteral("ETAT2"),
               QString(),
               {
                   OrderDesc{QStringLiteral("DATUM"), true, true, QStringLiteral("CTOD(B_DATUM)"), QString()},
                   OrderDesc{QStringLiteral("HHST"), true, true, QStringLiteral("SUBSTR(KONTO,1,4)"), QString()},
                   OrderDesc{QStringLiteral("KONTOBEZ"), true, true, QStringLiteral("SUBSTR(KONTO,5,16)"), QString()},
                   OrderDesc{QStringLiteral("EMPF"), true, true, QStringLiteral("EMPF"), QString()},
                   OrderDesc{QStringLiteral("LEISTUNG"), true, true, QStringLiteral("LEISTUNG"), QString()},
                   OrderDesc{QStringLiteral("BETRAG"), true, true, QStringLiteral("BETRAG"), QString()},
                   OrderDesc{QStringLiteral("RDATUM"), true, true, QStringLiteral("CTOD(R_DATUM)"), QString()},
               }},
  };
}

const TableClassInfo& DbEtat2_vo::info() {
  // Built once, on the first call; the factory yields a new DbEtat2 owned by the returned pointer.
  static const TableClassInfo info{Symbol(QStringLiteral("DBETAT2")),
                                   Symbol(QStringLiteral("DBETAT2_VO")),
                                   QStringLiteral("Etat2.dbf"),
                                   QStringLiteral("Etat2"),
                                   QStringLiteral("dbEtat2_vo"),
                                   1,
                                   &DbEtat2_vo::fieldDescription,
                                   &DbEtat2_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbEtat2()); }};
  return info;
}

DbEtat2_vo::DbEtat2_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

DbEtat2::DbEtat2() : DbEtat2_vo(thinClassArgs(QStringLiteral("Etat2"))) {}

}  // namespace vz
