/*
 * Checks a field structure before a table is created and stops at the first problem, writing its
 * German reason to `why` when given. Names are trimmed and upper-cased before any check, so "kdnr"
 * and "KDNR" count as duplicates, and each type letter fixes which lengths and decimals it
 * accepts.
 */
#include "platform/db/fielddef.h"

#include <QSet>

namespace vz::db {

bool validateStructure(const DbStructure& fields, QString* why) {
  const auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (fields.isEmpty()) return fail(QStringLiteral("Die Struktur enthält kein Feld."));
  if (fields.size() > 255) return fail(QStringLiteral("Zu viele Felder (höchstens 255)."));
  QSet<QString> names;
  // Starts at 1 because a record holds one byte besides its fields: a single C field of length 10
  // gives 11.
  int recordLength = 1;
  for (const FieldDef& f : fields) {
    const QString name = f.name.trimmed().toUpper();
    // The name needs 1 to 10 characters and a first letter A–Z. Lower case passes because of the
    // toUpper above. The loop then lets through only letters, digits and underscores.
    bool nameOk = !name.isEmpty() && name.size() <= 10 && name[0] >= QLatin1Char('A') && name[0] <= QLatin1Char('Z');
    for (QChar c : name)
      nameOk = nameOk && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'));
    if (!nameOk) return fail(QStringLiteral("Ungültiger Feldname \"%1\".").arg(f.name));
    if (names.contains(name)) return fail(QStringLiteral("Feldname \"%1\" doppelt.").arg(f.name));
    names.insert(name);
    const char type = f.type.toUpper().toLatin1();
    switch (type) {
      case 'C':
        if (f.length < 1 || f.length > 255 || f.decimals != 0)
          return fail(QStringLiteral("Feld %1: Zeichenfeld mit Länge 1 bis 255 erwartet.").arg(name));
        recordLength += f.length;
        break;
      case 'N':
      case 'F':
        // Decimals must leave room for the point and at least one digit: length 5 allows at most 3
        // decimals, and length 1 allows none.
        if (f.length < 1 || f.length > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
          return fail(QStringLiteral("Feld %1: ungültige Länge oder Nachkommastellen.").arg(name));
        recordLength += f.length;
        break;
      case 'D':
        recordLength += 8;
        break;
      case 'L':
        recordLength += 1;
        break;
      case 'M':
        recordLength += 10;
        break;
      default:
        return fail(QStringLiteral("Feld %1: unbekannter Feldtyp \"%2\".").arg(name, f.type));
    }
  }
  if (recordLength > 65535) return fail(QStringLiteral("Der Datensatz ist zu lang."));
  return true;
}

}  // namespace vz::db
