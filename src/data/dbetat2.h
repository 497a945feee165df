#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Etat2.dbf" (the bookings of the active budget year), in file order.
#define VZ_DBETAT2_FIELDS(F)                                                       \
  F(DbEtat2_vo, KONTO, KONTO, 'C', 27, 0, "Konto", "dbEtat2_vo_KONTO")             \
  F(DbEtat2_vo, EMPF, EMPF, 'C', 16, 0, "Empf", "dbEtat2_vo_EMPF")                 \
  F(DbEtat2_vo, LEISTUNG, LEISTUNG, 'C', 20, 0, "Leistung", "dbEtat2_vo_LEISTUNG") \
  F(DbEtat2_vo, BETRAG, BETRAG, 'N', 10, 2, "Betrag", "dbEtat2_vo_BETRAG")         \
  F(DbEtat2_vo, B_DATUM, B_DATUM, 'C', 10, 0, "B Datum", "dbEtat2_vo_B_DATUM")     \
  F(DbEtat2_vo, I_DATUM, I_DATUM, 'C', 10, 0, "I Datum", "dbEtat2_vo_I_DATUM")     \
  F(DbEtat2_vo, R_DATUM, R_DATUM, 'C', 10, 0, "R Datum", "dbEtat2_vo_R_DATUM")     \
  F(DbEtat2_vo, RECHN_NR, RECHN_NR, 'C', 15, 0, "Rechn Nr", "dbEtat2_vo_RECHN_NR") \
  F(DbEtat2_vo, KAEUFER, KAEUFER, 'C', 4, 0, "Kaeufer", "dbEtat2_vo_KAEUFER")
VZ_DBETAT2_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Etat2.dbf".
class DbEtat2_vo : public DbTableClass {
 public:
  explicit DbEtat2_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBETAT2_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Etat2.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbEtat2 : public DbEtat2_vo {
 public:
  DbEtat2();
};

}  // namespace vz
