/*
 * Gives the Inventar table its description: the header's field list, five orders in one bag, and a
 * static info record that every constructor passes to DbTableClass.
 */
#include "data/dbinventar.h"

namespace vz {

VZ_DBINVENTAR_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbInventar_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBINVENTAR_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbInventar_vo::indexDescription() {
  // The keys join fixed-width text fields, so they sort field by field: INVENT1 is 5+20+20+40 = 85
  // characters, INVENT2 is 20+5+20 = 45 and INVENT3 is 5+20 = 25; INVENT5 keys on CTOD of the text
  // date WANN, so it sorts by date.
  return {
      IndexBag{QStringLiteral("INVENTAR"),
               QString(),
               {
                   OrderDesc{QStringLiteral("INVENT1"), true, true, QStringLiteral("FACH+ART+ORT+TITEL"), QString()},
                   OrderDesc{QStringLiteral("INVENT2"), true, true, QStringLiteral("ORT+FACH+ART"), QString()},
                   OrderDesc{QStringLiteral("INVENT3"), true, true, QStringLiteral("FACH+ARCH_NR"), QString()},
                   OrderDesc{QStringLiteral("INVENT4"), true, true, QStringLiteral("ARCH_NR"), QString()},
                   OrderDesc{QStringLiteral("INVENT5"), true, true, QStringLiteral("CTOD(WANN)"), QString()},
               }},
  };
}

const TableClassInfo& DbInventar_vo::info() {
  // Built once, on the first call; the factory yields a new DbInventar.
  static const TableClassInfo info{Symbol(QStringLiteral("DBINVENTAR")),
                                   Symbol(QStringLiteral("DBINVENTAR_VO")),
                                   QStringLiteral("Inventar.dbf"),
                                   QStringLiteral("Inventar"),
                                   QStringLiteral("dbInventar_vo"),
                                   1,
                                   &DbInventar_vo::fieldDescription,
                                   &DbInventar_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbInventar()); }};
  return info;
}

DbInventar_vo::DbInventar_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

DbInventar::DbInventar() : DbInventar_vo(thinClassArgs(QStringLiteral("Inventar"))) {}

}  // namespace vz
