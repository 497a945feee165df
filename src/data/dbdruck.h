#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Ausdruck_s.dbf" (the own printout definitions), in file order.
#define VZ_DBDRUCK_FIELDS(F)                                                            \
  F(DbDruck_vo, BESCHREIB, BESCHREIB, 'C', 50, 0, "Beschreib", "dbDruck_vo_BESCHREIB")  \
  F(DbDruck_vo, DATEINAME, DATEINAME, 'C', 255, 0, "Dateiname", "dbDruck_vo_DATEINAME") \
  F(DbDruck_vo, QUELLE, QUELLE, 'C', 1, 0, "Quelle", "dbDruck_vo_QUELLE")               \
  F(DbDruck_vo, DATEN, DATEN, 'C', 8, 0, "Daten", "dbDruck_vo_DATEN")
VZ_DBDRUCK_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Ausdruck_s.dbf".
class DbDruck_vo : public DbTableClass {
 public:
  explicit DbDruck_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBDRUCK_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Ausdruck_s.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbDruck : public DbDruck_vo {
 public:
  DbDruck();
};

}  // namespace vz
