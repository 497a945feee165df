#pragma once

#include <QString>

#include "platform/db/fielddef.h"

namespace vz {

// The workstation log: one table per workstation name in the data directory ("QX1LOG.DBF" …
// "QX5LOG.DBF"), record 1 a header (STZEIT: the next slot to fill, EZEIT: the number of slots),
// records 2 … capacity + 1 the slots, one per program run: log-on date and time, user name and
// weekday, log-off date and time. The log does not wrap; it is printed and made anew by the user.

inline constexpr int kLogCapacity = 100;

// "QX1LOG.DBF" … for the workstation name (anything else gives "QX1LOG.DBF").
QString logTableName(const QString& workstation);
// The log table of this workstation (COMP) in the data directory.
QString logTablePath();
// SDATUM D, STZEIT C5, EDATUM D, EZEIT C5, BENUTZER C15, TAG C10.
db::DbStructure logTableStructure();

// Makes the log of this workstation anew with `capacity` empty slots, replacing the old one. The
// table is built under a name of its own in the data directory and put in place by one rename,
// so a failure leaves the old log as it was. False when that failed (the error handler said why).
[[nodiscard]] bool log_Anl(int capacity = kLogCapacity);

// The log-on record of the start, with the user name entered at the login: the next free slot is
// filled and the header counts on. Tells the user when the log is full and when the previous run
// of this workstation did not end through the quit question. A missing log is made first.
void writeLogOn(const QString& user);

// The log-off of the exit: the current run's slot gets the date and time. A missing log is made
// first (a run whose log was made anew meanwhile marks its slot "--> Protokoll").
void logAus();

// The user name of the current run's slot (the last one filled); empty when there is none.
QString logOnUser();

// The German name of the weekday (1 = Monday … 7 = Sunday).
QString germanWeekday(int dayOfWeek);

}  // namespace vz
