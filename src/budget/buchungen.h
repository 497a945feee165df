#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

#include "data/records.h"

namespace vz {

namespace db {
class DbServer;
}

// The table work of the bookings window, the rebooking, the account rename and the standard
// bookings, kept free of widgets. Keys are compared over the whole 27 characters.
namespace buchung {

// The key as the tables hold it: padded (or cut) to 27 characters.
QString fullKey(const QString& key);

// The sum of BETRAG over the bookings of "ETAT2.DBF" (not deleted) with that key; every record
// counts, whatever filter a window has set. nullopt-like: ok false when the table cannot be read.
struct Sum {
  bool ok = false;
  double value = 0;
};
Sum kontoSumme(const QString& dataDir, const QString& key);

// Writes an account's totals: B_BETR = the sum of its bookings, R_BETR = V_BETR - B_BETR and,
// when `changed`, L_BUCH = `today` ("DD.MM.YYYY"). The account record is found in a server of its
// own, so no window's filter can hide it, and written under its record lock, which is tried for a
// short while (db::retryLock) when someone holds it; Locked when it stayed held (or the table
// stayed open exclusively elsewhere, as during the table check).
enum class Totals { Written, NotFound, Locked, Failed };
[[nodiscard]] Totals summenSchreiben(const QString& dataDir, const QString& key, bool changed, const QDate& today);

// Moves the current booking of `bookings` to the account `target`: the booking is locked, the
// target account found and locked, then KONTO is written and the target's totals with it. Any
// failure leaves the booking and the accounts as they were; Moved: the booking is on the target
// but neither it could go back nor the target's totals be written (the caller leaves the totals
// mark, data/kontosummen.h).
enum class Rebook { Done, BookingLocked, NotFound, AccountLocked, Failed, Moved };
[[nodiscard]] Rebook umbuchen(db::DbServer& bookings, const QString& dataDir, const QString& target, bool changed,
                              const QDate& today);

// Renames an account: its record, its bookings and its standard bookings get the new key. The new
// key is checked as for a new account; the account record is locked and both booking tables
// under file locks before anything is written; every write is checked.
struct Rename {
  enum Status { Done, Blank, Exists, NotFound, Locked, Partly } status = Done;
  int bookings = 0, bookingsDone = 0;
  int standards = 0, standardsDone = 0;
  bool accountDone = false;
};
[[nodiscard]] Rename kontoUmbenennen(const QString& dataDir, const QString& oldKey, const QString& nummer,
                                     const QString& bezeichnung);
// The user's message for a rename's outcome (caption "Info" for Done, "Hinweis" else).
QString renameText(const Rename& r);

// A new standard booking of the account `key` in "STANDARD.DBF" (given the table's server),
// appended whole or not at all. False when nothing was added.
[[nodiscard]] bool standardAnlegen(db::DbServer& standard, const QString& key, StandardRecord v);

}  // namespace buchung
}  // namespace vz
