#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace vz {

namespace db {
class DbServer;
}

// An account's totals follow its bookings: B_BETR is the sum of BETRAG over the bookings of
// "ETAT2.DBF" that are not deleted and carry the account's key, R_BETR is V_BETR - B_BETR.
// Amounts are compared in cents, so no rounding of a sum makes a difference.

// The account key as the tables compare it: padded (or cut) to 27 characters.
QString kontoSchluessel(const QString& key);

// An amount as stored (two decimals) in cents.
std::int64_t cents(double amount);

// The sums of BETRAG in cents per account key over the bookings not deleted; with `onlyKey` of
// that account only. False when the table cannot be read.
bool buchungsSummen(db::DbServer& bookings, QHash<QString, std::int64_t>& sums, const QString& onlyKey = {});

// One account whose stored totals differed from its bookings.
struct SummenAbweichung {
  QString konto;
  double bAlt = 0, rAlt = 0;  // as stored
  double bNeu = 0, rNeu = 0;  // from the bookings
  bool berichtigt = false;    // written
  // "Konto 0200.5200 Papier: Verbraucht 6.298,03 statt 1.587,03, Restmittel -3.948,03 statt 762,97",
  // naming only the totals that change ("Konto 0200.5200 Papier: Verbraucht 6.298,03 statt 1.587,03")
  QString text() const;
  bool differs() const;
};

// Compares every account (not deleted) with its bookings and writes the totals of each that
// differs: its record is locked and its bookings are summed again under the lock, so a booking
// another workstation writes meanwhile counts. L_BUCH stays. `ok` is false when a table cannot be
// read; nothing is written then. `inOrder` says whether every account now agrees with its
// bookings (it agreed, or it was written): an account that could not be read again or summed
// under its lock does not.
QList<SummenAbweichung> kontoSummenAbgleichen(db::DbServer& accounts, db::DbServer& bookings, bool* ok = nullptr,
                                              bool* inOrder = nullptr);

// The start after a run that ended without logging off (`nachAbbruch`), or after totals that a
// bookings window could not write (the mark below): the same on "ETAT1.DBF" and "ETAT2.DBF" of the
// data directory, opened shared (other workstations may be at work), and one box "Hinweis" that
// names what was mended or could not be. Silent when everything agrees or a table does not open
// (the table check tells of that). The mark goes once every account agrees with its bookings.
void kontoSummenNachAbbruch(const QString& dataDir, bool nachAbbruch = true);

// The mark a write of totals that did not happen leaves (a bookings window that could not write
// its account's totals, a rebooking that could not write its target's): [Etat] SummenOffen in the
// data directory's QXuser.INI, which every workstation reads at its start. Each raise writes a
// token never written before (under the INI lock, read back), so a mark raised again after a
// mend took one away never looks like the one that mend saw. The next start mends the totals
// when it finds a mark, as after an unclean end; that mend or the table check takes it away when
// every account agrees with its bookings, but only when it still holds the token read before the
// accounts were compared. Whatever the entry holds counts as a mark: a value the program did not
// write (a number, text, nothing) is mended and taken away like its own.
// False when the mark could not be written.
[[nodiscard]] bool summenOffenMerken(const QString& dataDir);
// The mark as it stands; nullopt when there is none.
std::optional<QString> summenOffen(const QString& dataDir);
// Takes the mark away when it still holds `seen` (read before the accounts were compared).
void summenOffenErledigt(const QString& dataDir, const std::optional<QString>& seen);

}  // namespace vz
