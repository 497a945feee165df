#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/db/predicate.h"

class QWidget;

namespace vz {

namespace db {
class DbServer;
}

// The list windows that print through the one print sequence.
enum class PrintList { Journal, Bookings, Budget, Suppliers, Inventory, Subjects, Rooms, Kinds, UserLog, OwnPrintouts };

// A list window's standard printout and own printouts: report file, heading variables, whether
// the list's order and filter go to the report, and the preview's texts.
struct PrintRow {
  PrintList list = PrintList::Journal;
  QString window{};         // "DTAJOURNAL"
  bool choice = false;      // the standard/own question comes first
  QString reportFile{};     // a fixed report file; empty where it is chosen (tag, question, row)
  QStringList variables{};  // set in this order
  bool order = false;
  bool filter = false;
  QString caption{}, printFile{}, title{};
  bool plus = false;  // the preview's two further arguments (true, 3)
  // Own printouts of the window's table (empty source: none).
  QString ownSource{};
  bool ownHeader2 = false;  // "Header2" set to the empty text
  bool ownOrder = false;
  bool ownFilter = false;
  QString ownPrintFile{}, ownTitle{};
};

const PrintRow& printRow(PrintList list);
const QList<PrintRow>& printRows();

// The booking reports by the list's order (journal and bookings window).
struct BookingOrder {
  QString tag, reportFile, sortText;
  bool bookingsWindow = false;
};
const QList<BookingOrder>& bookingOrders();

// The sort texts of the inventory orders INVENT1 … INVENT5 ("" for another tag).
QString inventorySortText(const QString& tag);

// What the inventory window chose before it prints: the printout "1" … "6", the location of
// "6", the threshold of "4" (as typed, decimal comma), and a purchase-date range.
struct InventoryChoice {
  QString druckwahl = QStringLiteral("1");
  QString location;
  QString wert;
  QDate from, to;  // both valid: a range was given
};

// What a print command hands to the sequence.
struct PrintRequest {
  QWidget* owner = nullptr;
  // The standard/own question already answered by the window (1 standard, 2 own); 0 asks it.
  int ergebnis = 0;
  db::DbServer* list = nullptr;  // the list's table (filter, order); nullptr: none
  // The inventory window's filter for the printout (composed by the window); when empty, the
  // list's filter is taken.
  db::Predicate inventoryFilter;
  // The list's filter in the user's words for the inventory printout's head; empty: no filter.
  QString listFilterAnzeige;
  InventoryChoice inventory;
  // The own-printouts window's current definition.
  QString ownFile, ownDescription;
  // The user log: workstation name (COMP) and the directories (read from the store when empty).
  QString workstation;
  QString reportDirectory, dataDirectory;
};

// What the sequence did: the report object's file and what it was given.
struct PrintRun {
  bool reportMade = false;  // a report object was made (and closed)
  bool valid = false;
  bool previewed = false;
  bool own = false;
  QString reportFile;  // full path
  QList<QPair<QString, QString>> variables;
  bool order = false;
  QString indexFile, tag;
  bool filterSet = false;
  db::Predicate filter;
  QString caption, printFile, title;
  bool plus = false;
  QString message;  // the short message shown, if any
  bool logRenewed = false;
};

// Runs the print sequence of a list window: the standard/own choice, the window's questions,
// the report object on report directory + file with the data directory as data path, its
// variables, order and filter, the default printer and the preview; the report object is
// closed in every case. A report that cannot run and a sort order without a report say so in a
// short message.
PrintRun printList(const PrintRow& row, const PrintRequest& request);
inline PrintRun printList(PrintList list, const PrintRequest& request) { return printList(printRow(list), request); }

// The journal's date range as a condition on the booking date, both days included; its text is
// "(ctod(b_Datum)>=ctod('from') .and. ctod(b_Datum)<=ctod('to'))".
db::Predicate bookingDateRange(const QDate& from, const QDate& to);

// An own printout's file name is a plain name inside the report directory (sub-folders allowed,
// no absolute path, no "..", no drive); false for anything else.
bool isSafeReportName(const QString& name);

}  // namespace vz
