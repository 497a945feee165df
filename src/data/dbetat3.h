#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Etat3.dbf" (the suppliers, one list for all budget years), in file order.
#define VZ_DBETAT3_FIELDS(F)                                                       \
  F(DbEtat3_vo, KUERZEL, KUERZEL, 'C', 4, 0, "Kuerzel", "dbEtat3_vo_KUERZEL")      \
  F(DbEtat3_vo, LIEFERER, LIEFERER, 'C', 20, 0, "Lieferer", "dbEtat3_vo_LIEFERER") \
  F(DbEtat3_vo, ORT, ORT, 'C', 20, 0, "Ort", "dbEtat3_vo_ORT")                     \
  F(DbEtat3_vo, TELEFON, TELEFON, 'C', 16, 0, "Telefon", "dbEtat3_vo_TELEFON")     \
  F(DbEtat3_vo, FAX, FAX, 'C', 16, 0, "Fax", "dbEtat3_vo_FAX")                     \
  F(DbEtat3_vo, ZEICHEN, ZEICHEN, 'N', 1, 0, "Zeichen", "dbEtat3_vo_ZEICHEN")      \
  F(DbEtat3_vo, PLZ, PLZ, 'C', 5, 0, "Plz", "dbEtat3_vo_PLZ")                      \
  F(DbEtat3_vo, STRASSE, STRASSE, 'C', 30, 0, "Strasse", "dbEtat3_vo_STRASSE")     \
  F(DbEtat3_vo, KUNDEN_NR, KUNDEN_NR, 'C', 12, 0, "Kunden Nr", "dbEtat3_vo_KUNDEN_NR")
VZ_DBETAT3_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Etat3.dbf".
class DbEtat3_vo : public DbTableClass {
 public:
  explicit DbEtat3_vo(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBETAT3_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Etat3.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbEtat3 : public DbEtat3_vo {
 public:
  DbEtat3();
};

}  // namespace vz
