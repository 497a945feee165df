#pragma once

#include <QString>

#include "platform/db/predicate.h"

namespace vz {

namespace db {
class DbServer;
}

// The table work of the booking journal without widgets: its sort cycle, its selections (bound
// predicates that keep the texts the journal shows and printouts quote) and its sum.
namespace journal {

// The orders of "ETAT2.CDX" the journal steps through, and the sort button's caption for each.
struct Sortierung {
  QString tag;
  QString caption;
};
// The order after `tag` (case ignored): DATUM → RDATUM → BETRAG → LEISTUNG → EMPF → HHST →
// KONTOBEZ → DATUM; another tag stays.
Sortierung naechsteSortierung(const QString& tag);

struct Selektion {
  db::Predicate filter;
  QString text;  // what TXTSELEKTION shows
};

// Always true: the journal's "show everything".
db::Predicate alle(const char* text = "konto=konto");

// Choice "1" … "4" of the account parts for the account key of the current booking.
Selektion kontoSelektion(const QString& wahl, const QString& key);
// Columns 2, 3 and 8 (payee, service, buyer): yes → only that value, no → everything.
Selektion feldSelektion(int column, const QString& value, bool ja);
// Choice "1" (day) … "4" of the booking-date column for the booking date text. The week is the
// clicked day's ISO week, within the budget year `jahr` when the day lies in it.
Selektion datumSelektion(const QString& wahl, const QString& bDatum, int jahr);

// The ISO week number of a date text "DD.MM.YYYY"; 0 for an empty or invalid one.
int woche(const QString& datum);

// The sum of BETRAG over the records the server lets through; it ends on the record it stood on
// and holds its notifications meanwhile.
double summe(db::DbServer& server);
// The sum box's text: the sum in the amount picture with " DM" (years up to 2001) or " EU".
QString summenText(double sum, int year);

// Registers the program functions that journal filters and reports call by name (WEEK,
// GETRECHNUNGSJAHR, EURO2DM); once.
void registerFunctions();

}  // namespace journal
}  // namespace vz
