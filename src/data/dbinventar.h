/*
 * Declares the Inventar table around one field-list macro. The macro is expanded for declarations
 * and access members here, and for definitions and description entries in the source, so each
 * field is listed only once. DbInventar_vo carries the description, and DbInventar fixes the open
 * arguments.
 */
#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "Inventar.dbf" (the inventory items), in file order.
#define VZ_DBINVENTAR_FIELDS(F)                                                         \
  F(DbInventar_vo, FACH, FACH, 'C', 5, 0, "Fach", "dbInventar_vo_FACH")                 \
  F(DbInventar_vo, ARCH_NR, ARCH_NR, 'C', 20, 0, "Arch Nr", "dbInventar_vo_ARCH_NR")    \
  F(DbInventar_vo, LP_BER, LP_BER, 'C', 40, 0, "Lp Ber", "dbInventar_vo_LP_BER")        \
  F(DbInventar_vo, TITEL, TITEL, 'C', 40, 0, "Titel", "dbInventar_vo_TITEL")            \
  F(DbInventar_vo, AUTOR, AUTOR, 'C', 20, 0, "Autor", "dbInventar_vo_AUTOR")            \
  F(DbInventar_vo, KL_ST, KL_ST, 'C', 4, 0, "Kl St", "dbInventar_vo_KL_ST")             \
  F(DbInventar_vo, ART, ART, 'C', 20, 0, "Art", "dbInventar_vo_ART")                    \
  F(DbInventar_vo, ORT, ORT, 'C', 20, 0, "Ort", "dbInventar_vo_ORT")                    \
  F(DbInventar_vo, WANN, WANN, 'C', 10, 0, "Wann", "dbInventar_vo_WANN")                \
  F(DbInventar_vo, WO, WO, 'C', 25, 0, "Wo", "dbInventar_vo_WO")                        \
  F(DbInventar_vo, PREIS, PREIS, 'N', 10, 2, "Preis", "dbInventar_vo_PREIS")            \
  F(DbInventar_vo, WERT, WERT, 'N', 10, 2, "Wert", "dbInventar_vo_WERT")                \
  F(DbInventar_vo, MENGE, MENGE, 'N', 3, 0, "Menge", "dbInventar_vo_MENGE")             \
  F(DbInventar_vo, RAUS, RAUS, 'C', 10, 0, "Raus", "dbInventar_vo_RAUS")                \
  F(DbInventar_vo, PREIS_EU, PREIS_EU, 'N', 8, 2, "Preis Eu", "dbInventar_vo_PREIS_EU") \
  F(DbInventar_vo, WERT_EU, WERT_EU, 'N', 9, 2, "Wert Eu", "dbInventar_vo_WERT_EU")
// Declares one spec per listed field; the source defines them with VZ_FIELDSPEC_DEF.
VZ_DBINVENTAR_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "Inventar.dbf".
class DbInventar_vo : public DbTableClass {
 public:
  // Defaults to an empty TableOpenArgs; DbInventar passes thinClassArgs instead.
  explicit DbInventar_vo(const TableOpenArgs& args = {});
  // The shared description record, built on the first call.
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  // Expands field access for the sixteen fields; PREIS and WERT are 10.2 numbers, PREIS_EU is 8.2
  // and WERT_EU is 9.2, so, with the point counted in the width, WERT_EU reaches 999999.99.
  VZ_DBINVENTAR_FIELDS(VZ_FIELD_ACCESS)
};

// Opens "Inventar.dbf" in the data directory, shared, with no locks taken by the server itself.
class DbInventar : public DbInventar_vo {
 public:
  // Opens with thinClassArgs for the name Inventar.
  DbInventar();
};

}  // namespace vz
