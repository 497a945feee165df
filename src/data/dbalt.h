#pragma once

#include "data/tableclass.h"

namespace vz {

// Fields of "In_fach.dbf" (an intermediate subjects file: the subjects' fields and a further name field), in file
// order.
#define VZ_DBALT_FIELDS(F)                                                  \
  F(DbAlt, FACH, FACH, 'C', 5, 0, "Fach", "dbAlt_FACH")                     \
  F(DbAlt, BEZEICHN, BEZEICHN, 'C', 25, 0, "Bezeichn", "dbAlt_BEZEICHN")    \
  F(DbAlt, LAST_NUM, LAST_NUM, 'C', 20, 0, "Last Num", "dbAlt_LAST_NUM")    \
  F(DbAlt, NR_LAENGE, NR_LAENGE, 'N', 2, 0, "Nr Laenge", "dbAlt_NR_LAENGE") \
  F(DbAlt, TEXTE, TEXT, 'C', 25, 0, "Texte", "dbAlt_texte")
VZ_DBALT_FIELDS(VZ_FIELDSPEC_DECL)

// Table class of "In_fach.dbf"; the class has no index and selects no order.
class DbAlt : public DbTableClass {
 public:
  explicit DbAlt(const TableOpenArgs& args = {});
  static const TableClassInfo& info();
  static FieldDesc fieldDescription();
  static IndexList indexDescription();

  VZ_DBALT_FIELDS(VZ_FIELD_ACCESS)
};

}  // namespace vz
