#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Jahr.dbf" (the budget years, one of them active), in file order.
#define VZ_DBJAHR_FIELDS(F)                                     \
  F(DbJahr_vo, JAHR, JAHR, 'C', 4, 0, "Jahr", "dbJahr_vo_Jahr") \
  F(DbJahr_vo, AKTIV, AKTIV, 'L', 1, 0, "Aktiv", "dbJahr_vo_aktiv")
VZ_DBJAHR_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Jahr.dbf".
class DbJahr_vo : public DbTableClass {
 public:
  explicit DbJahr_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBJAHR_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Jahr.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbJahr : public DbJahr_vo {
 public:
  DbJahr();
};

}  // namespace vz
