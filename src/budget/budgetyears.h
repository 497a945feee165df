#pragma once

#include <QString>
#include <QStringList>

#include "core/sidefiles.h"

namespace vz {

// The budget years: "Jahr.dbf" in the data directory lists the years (JAHR, the year in four
// characters) and marks the active one (AKTIV). The live accounts and bookings ("Etat1.dbf",
// "Etat2.dbf") hold the active year; each year also has its copies year + "_1.dbf" and
// year + "_2.dbf".

inline constexpr const char* kJahrTable = "Jahr.dbf";

// The active year: JAHR of the first record in file order whose AKTIV is true (deleted records
// do not count); empty when there is none or the table is missing.
QString getRechnungsJahr();

// What a caption shows for the active year: "Jahr 2025"; for an empty or unreadable year the
// words that no year is active, so that no title or menu item ends in a bare "Jahr".
inline const QString kKeinJahr = QStringLiteral("(kein Rechnungsjahr aktiv)");
QString jahrAngabe(const QString& year);
// The year as the menu's captions show it: the four digits, else kKeinJahr.
QString jahrImMenue(const QString& year);

// The start-up check of the only logged-on workstation: when "Jahr.dbf" holds no record (records
// marked deleted do not count) the current calendar year becomes the active year, and the live
// accounts and bookings are copied to that year's copies when these are missing. A missing
// "Jahr.dbf" is made first with the fields and index of its table class (DbJahr); one that
// cannot be opened is reported ("Zugang zu Rechnungsjahr nicht möglich!").
void checkJahr();

namespace db {
class DbServer;
}

// The work of the year commands without boxes; each reports what failed in `error` (German).
namespace jahre {

// The inactive years (JAHR of each record not marked deleted whose AKTIV is false), in record
// order; empty when "Jahr.dbf" cannot be opened.
QStringList inaktiveJahre(const QString& dataDir);

// A year as the table keeps it: four digits (the text trimmed), else empty.
QString jahrText(const QString& year);

// The year a new one would get: the highest JAHR (in the order of "Jahr.cdx") plus one, as four
// characters. `jahr` is the year table, open exclusively with its index.
QString naechstesJahr(db::DbServer& jahr);

// A new inactive year: its accounts copy (the live accounts' keys, amounts 0, no last booking;
// copied in bulk under the progress dialog "Lese Daten ein...") and its empty bookings copy are
// made in a staging folder and take their places in one journalled swap (core/fileswap.h), then
// the year's record is appended to `jahr`. On failure neither copy nor record is left.
[[nodiscard]] bool jahrAnlegen(db::DbServer& jahr, const QString& dataDir, const QString& year, QString* error);

// The year copies in the data directory under one spelling, year + "_1.dbf" / "_2.dbf": a copy
// another program wrote as "2025_1.DBF" is renamed, unless a file of the wanted spelling is there
// too. A rename that fails leaves the name, which still resolves. A new year ends with it.
void yearCopyNames(const QString& dataDir);

// The switch from `current` to `chosen`. The tables it replaces are held exclusively to the end.
// Everything is prepared in a staging folder of the data
// directory: the live tables as the current year's copies, the chosen year's copies as the new
// live tables with their indexes built there, and a copy of "Jahr.dbf" that marks the chosen year
// active; then all of them take their places in one journalled swap (core/fileswap.h). Any
// failure, and a switch cut off by a crash (at the next start), puts back the files already
// replaced, so the active year stays as it was; true when the chosen year is active.
[[nodiscard]] bool jahrWechseln(const QString& dataDir, const QString& current, const QString& chosen, QString* error);

// Deletes an inactive year: with "Jahr.dbf" and the year's copies held exclusively, a copy of
// "Jahr.dbf" with its record marked deleted takes the live one's place and both copies go, in one
// journalled swap. The active year and a text that is not
// four digits are refused.
[[nodiscard]] bool jahrLoeschen(const QString& dataDir, const QString& year, QString* error);

}  // namespace jahre

}  // namespace vz
