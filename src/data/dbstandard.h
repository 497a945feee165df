#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Standard.dbf" (the standard bookings (booking templates per account)), in file order.
#define VZ_DBSTANDARD_FIELDS(F)                                                          \
  F(DbStandard_vo, KONTO, KONTO, 'C', 27, 0, "Konto", "dbStandard_vo_KONTO")             \
  F(DbStandard_vo, EMPF, EMPF, 'C', 16, 0, "Empf", "dbStandard_vo_EMPF")                 \
  F(DbStandard_vo, LEISTUNG, LEISTUNG, 'C', 20, 0, "Leistung", "dbStandard_vo_LEISTUNG") \
  F(DbStandard_vo, BETRAG, BETRAG, 'N', 10, 2, "Betrag", "dbStandard_vo_BETRAG")         \
  F(DbStandard_vo, KAEUFER, KAEUFER, 'C', 4, 0, "Kaeufer", "dbStandard_vo_KAEUFER")
VZ_DBSTANDARD_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Standard.dbf".
class DbStandard_vo : public DbTableClass {
 public:
  explicit DbStandard_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBSTANDARD_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Standard.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbStandard : public DbStandard_vo {
 public:
  DbStandard();
};

}  // namespace vz
