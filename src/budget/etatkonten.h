#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/db/predicate.h"

namespace vz {

namespace db {
class DbServer;
}

// The table work of the budget accounts window and its dialogs, kept free of widgets.
//
// An account key is the budget position padded to 15 characters, one blank and the description
// (at most 10 characters); KONTO holds it in 27 characters. Bookings ("ETAT2.DBF") and standard
// bookings ("STANDARD.DBF") refer to their account by the same key.
namespace etat {

inline constexpr int kKontoLength = 27;
inline constexpr const char* kBetragPicture = "9,999,999.99";

// The key of a new account from the budget position and the description as typed.
QString kontoKey(const QString& nummer, const QString& bezeichnung);
// Whether the accounts table holds an account (not deleted) with that key, trailing blanks
// ignored; every record counts, whatever filter a window has set.
bool kontoExists(const QString& etat1File, const QString& key);

// The selection of the accounts window by the parts of a key (choice "1" to "4"): the same
// budget position, the same description, this account, all accounts. The values are bound; the
// text is the filter as windows show and printouts quote it. An unknown choice gives no filter.
db::Predicate kontoSelektion(const QString& wahl, const QString& key);
// The bookings of one account: "Konto=='" + key + "'" (the key padded to 27 characters).
db::Predicate buchungsFilter(const QString& key);

// " DM" for a budget year up to 2001, " EU" from 2002 on and for an unknown year (0).
QString waehrung(int year);

struct Summen {
  double verfuegung = 0;
  double verbraucht = 0;
  double rest = 0;
};
// The sums of V_BETR, B_BETR and R_BETR of the records the server shows (its filter applies);
// the server's notifications are held and it ends on the record it stood on.
Summen summen(db::DbServer& server);
// The three lines of the totals box.
QString summenText(const Summen& s, int year);

// The first record whose key begins with the text (trimmed, case ignored) in the server's order
// and filter; 0 when there is none. The server ends on the record it stood on.
std::uint32_t sucheKonto(db::DbServer& server, const QString& text);

// Why the current account cannot be deleted.
enum class LoeschGrund { Frei, Betraege, Buchungen, NichtLesbar };
// An account is deleted only when its allotted and spent amounts are 0 and no booking or
// standard booking of the data directory refers to its key.
LoeschGrund loeschPruefung(db::DbServer& accounts, const QString& dataDir);

// A new account: appends, writes the key and unlocks in one step. When the key cannot be written
// the new record is deleted again, so no blank account stays; false when nothing was added.
[[nodiscard]] bool kontoAnlegen(db::DbServer& accounts, const QString& key);
// Deletes the current account under its record lock; false when the lock is refused.
[[nodiscard]] bool kontoLoeschen(db::DbServer& accounts);
// The allotted amount of the current account: V_BETR = amount, R_BETR = amount - B_BETR, under
// the record lock; false when the lock is refused.
[[nodiscard]] bool verfuegungSetzen(db::DbServer& accounts, double amount);
// Reads an amount shown under the amount picture ("1.234,50"); 0 for text that is no number.
double betragAusText(const QString& text);

// The supplier names (LIEFERER, untrimmed) of "ETAT3.DBF" in the order of its index ETAT3;
// deleted suppliers are left out. Empty when the table cannot be opened.
QStringList lieferantenListe(const QString& dataDir);

// The check of a booking dialog's date field when the user leaves it.
struct DatumsPruefung {
  QString caption;
  QString message;  // empty: the text stands
  QString text;     // what the field holds afterwards: the date in full, or the text as typed
  int caret = 0;    // where the caret goes after a message
};
DatumsPruefung datumPruefen(const QString& fieldText);
// YYYYMMDD of a booking date text, blanks for an empty or invalid date (I_DATUM).
QString sortierDatum(const QString& datum);

}  // namespace etat
}  // namespace vz
