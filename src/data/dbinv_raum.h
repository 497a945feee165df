#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Inv_raum.dbf" (the rooms (locations) of inventory items), in file order.
#define VZ_DBINV_RAUM_FIELDS(F) F(DbInv_Raum_vo, RAUM, RAUM, 'C', 20, 0, "Raum", "dbInv_Raum_vo_RAUM")
VZ_DBINV_RAUM_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Inv_raum.dbf".
class DbInv_Raum_vo : public DbTableClass {
 public:
  explicit DbInv_Raum_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBINV_RAUM_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Inv_Raum.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbInv_Raum : public DbInv_Raum_vo {
 public:
  DbInv_Raum();
};

}  // namespace vz
