#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Inv_fach.dbf" (the inventory subjects with their archive numbering), in file order.
#define VZ_DBINV_FACH_FIELDS(F)                                                          \
  F(DbInv_Fach_vo, FACH, FACH, 'C', 5, 0, "Fach", "dbInv_Fach_vo_FACH")                  \
  F(DbInv_Fach_vo, BEZEICHN, BEZEICHN, 'C', 25, 0, "Bezeichn", "dbInv_Fach_vo_BEZEICHN") \
  F(DbInv_Fach_vo, LAST_NUM, LAST_NUM, 'C', 20, 0, "Last Num", "dbInv_Fach_vo_LAST_NUM") \
  F(DbInv_Fach_vo, NR_LAENGE, NR_LAENGE, 'N', 2, 0, "Nr Laenge", "dbInv_Fach_vo_NR_LAENGE")
VZ_DBINV_FACH_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Inv_fach.dbf".
class DbInv_Fach_vo : public DbTableClass {
 public:
  explicit DbInv_Fach_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBINV_FACH_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Inv_Fach.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbInv_Fach : public DbInv_Fach_vo {
 public:
  DbInv_Fach();
};

}  // namespace vz
