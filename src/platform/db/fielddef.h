#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace vz::db {

// One column of a table's structure (DbStruct): name, type letter, length and decimals.
// Types: 'C' character (1–255), 'N' numeric (1–20, decimals ≤ length − 2), 'F' read as 'N',
// 'D' date (8), 'L' logical (1), 'M' memo (10, text in the FPT memo file).
struct FieldDef {
  QString name;
  QChar type;
  int length = 0;
  int decimals = 0;

  FieldDef() = default;
  FieldDef(QString n, QChar t, int len, int dec = 0) : name(std::move(n)), type(t), length(len), decimals(dec) {}
  bool operator==(const FieldDef&) const = default;
};

using DbStructure = QList<FieldDef>;

// Checks a structure for creating a table; on failure `why` says what is wrong (German).
bool validateStructure(const DbStructure& fields, QString* why = nullptr);

}  // namespace vz::db
