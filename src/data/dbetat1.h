#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Etat1.dbf" (the budget accounts of the active budget year), in file order.
#define VZ_DBETAT1_FIELDS(F)                                               \
  F(DbEtat1_vo, KONTO, KONTO, 'C', 27, 0, "Konto", "dbEtat1_vo_KONTO")     \
  F(DbEtat1_vo, V_BETR, V_BETR, 'N', 10, 2, "V Betr", "dbEtat1_vo_V_BETR") \
  F(DbEtat1_vo, B_BETR, B_BETR, 'N', 10, 2, "B Betr", "dbEtat1_vo_B_BETR") \
  F(DbEtat1_vo, R_BETR, R_BETR, 'N', 10, 2, "R Betr", "dbEtat1_vo_R_BETR") \
  F(DbEtat1_vo, L_BUCH, L_BUCH, 'C', 10, 0, "L Buch", "dbEtat1_vo_L_BUCH")
VZ_DBETAT1_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Etat1.dbf".
class DbEtat1_vo : public DbTableClass {
 public:
  explicit DbEtat1_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBETAT1_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Etat1.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbEtat1 : public DbEtat1_vo {
 public:
  DbEtat1();
};

}  // namespace vz
