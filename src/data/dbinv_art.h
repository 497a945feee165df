#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Inv_Art.dbf" (the kinds of teaching aids), in file order.
#define VZ_DBINV_ART_FIELDS(F) F(DbInv_Art_vo, ART, ART, 'C', 20, 0, "Art", "dbInv_Art_vo_Art")
VZ_DBINV_ART_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Inv_Art.dbf".
class DbInv_Art_vo : public DbTableClass {
 public:
  explicit DbInv_Art_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBINV_ART_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Inv_Art.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbInv_Art : public DbInv_Art_vo {
 public:
  DbInv_Art();
};

}  // namespace vz
