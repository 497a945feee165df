#pragma once

#include <QString>

#include "platform/db/fielddef.h"

namespace vz {

// The budget years: "Jahr.dbf" in the data directory lists the years (JAHR, the year in four
// characters) and marks the active one (AKTIV). The live accounts and bookings ("Etat1.dbf",
// "Etat2.dbf") hold the active year; each year also has its copies year + "_1.dbf" and
// year + "_2.dbf".

inline constexpr const char* kJahrTable = "Jahr.dbf";

// JAHR C4, AKTIV L1.
db::DbStructure jahrStructure();

// The active year: JAHR of the first record in file order whose AKTIV is true (deleted records
// do not count); empty when there is none or the table is missing.
QString getRechnungsJahr();

// The start-up check of the only logged-on workstation: when "Jahr.dbf" holds no record (records
// marked deleted do not count) the current calendar year becomes the active year, and the live
// accounts and bookings are copied to that year's copies when these are missing. A missing
// "Jahr.dbf" is made first, with its index "Jahr.cdx" (order "Jahr" on JAHR); one that cannot be
// opened is reported ("Zugang zu Rechnungsjahr nicht möglich!").
void checkJahr();

}  // namespace vz
