/*
 * Gives the Jahr table, which holds a four-character year and a logical AKTIV flag, its
 * description: one order keyed on the year and a static info record shared by every instance.
 */
#include "data/dbjahr.h"

namespace vz {

VZ_DBJAHR_FIELDS(VZ_FIELDSPEC_DEF)

FieldDesc DbJahr_vo::fieldDescription() {
  FieldDesc desc;
  VZ_DBJAHR_FIELDS(VZ_FIELDDESC_ENTRY)
  return desc;
}

IndexList DbJahr_vo::indexDescription() {
  return {
      IndexBag{QStringLiteral("Jahr"),
               QString(),
               {
                   OrderDesc{QStringLiteral("Jahr"), true, true, QStringLiteral("Jahr"), QString()},
               }},
  };
}

const TableClassInfo& DbJahr_vo::info() {
  // Built once, on the first call; the fourth entry keeps the .dbf extension, which matches the
  // name the DbJahr constructor passes.
  static const TableClassInfo info{Symbol(QStringLiteral("DBJAHR")),
                                   Symbol(QStringLiteral("DBJAHR_VO")),
                                   QStringLiteral("Jahr.dbf"),
                                   QStringLiteral("Jahr.dbf"),
                                   QStringLiteral("dbJahr_vo"),
                                   1,
                                   &DbJahr_vo::fieldDescription,
                                   &DbJahr_vo::indexDescription,
                                   [] { return std::unique_ptr<DbTableClass>(new DbJahr()); }};
  return info;
}

DbJahr_vo::DbJahr_vo(const TableOpenArgs& args) : DbTableClass(info(), args) {}

// Same string as the fourth info() entry.
DbJahr::DbJahr() : DbJahr_vo(thinClassArgs(QStringLiteral("Jahr.dbf"))) {}

}  // namespace vz
