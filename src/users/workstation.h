#pragma once

#include <QString>
#include <functional>

namespace vz {

// The workstation bookkeeping in the data directory's QXuser.INI, which up to five workstations
// share: one count of logged-on workstations ([Benutzer] UserZahl, 0 to 5) and one state per
// workstation name ([Benutzer] QX1 … QX5, "ANgemeldet" or "ABgemeldet"). Every change that reads
// the count and writes it back runs as one locked step of the INI engine, so workstations that
// start or end at the same moment lose no update.

// COMP when it is "QX1" … "QX5", else "QX1".
QString workstationName();

// True (network mode) when [Netzbetrieb] Netz reads as a number other than 0; a missing key or
// file counts as single-workstation mode.
bool netzBetrieb();
// Writes the defaults into QXuser.INI, creating it; values already there are overwritten.
void writeNetzIni();
// [Benutzer] UserZahl, read fresh; 0 when missing.
int getUserAnzahl();

// The log-on step of the start without the log table: COMP from VUZIRE.INI [Setup] Computername
// (anything but "QX1" … "QX5" gives "QX1"), then `writeLogOn` with the user name (the workstation's
// log table), then in single-workstation mode the count set to 0 (the file created first when
// missing).
void zutritt(const QString& user, const std::function<void(const QString& user)>& writeLogOn = {});

// Logs this workstation on: its state "ANgemeldet", the count raised by one to at most 5; a missing
// file is created with its defaults first. The process holds a lock for its mark until it logs off
// or ends; marks of workstations that ended without logging off (whose lock nobody holds) are
// set "ABgemeldet" in the same step, each lowering the count, and the user is told.
void anmeldung();

// Marks this workstation "ABgemeldet" and lowers the count by one (never below 0), without any
// question: the part of the log-off that a change of data directory needs.
void logOffWorkstation();

// Logs this workstation off at the exit: its state "ABgemeldet", the count lowered by one (never
// below 0). When VUZIRE.INI [Setup] Backup is "1" and this was the last workstation, offers a
// backup and runs `backup` on Yes. In single-workstation mode with workstations still counted,
// offers to clear the count and set all five workstations "ABgemeldet".
void abmeldung(const std::function<void()>& backup = {});

}  // namespace vz
