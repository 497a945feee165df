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
// The count whole-data commands decide by: marks of workstations that ended without logging off
// (whose lock nobody holds) are cleared first in one locked step, as the log-on clears them, and
// the user is told with its box; then [Benutzer] UserZahl, read fresh.
int activeWorkstationCount();

// The log-on step of the start without the log table: COMP from VUZIRE.INI [Setup] Computername
// (anything but "QX1" … "QX5" gives "QX1"), the name taken for this process, then `writeLogOn`
// with the user name (the workstation's log table), then in single-workstation mode the count set
// to 0 (the file created first when missing). A name that a running workstation uses is refused
// before anything is written: with `openSetup` the user is offered the Setup and the name read
// anew, else told; false when the start must end.
bool zutritt(const QString& user, const std::function<void(const QString& user)>& writeLogOn = {},
             const std::function<void()>& openSetup = {});

// Takes the name in COMP for this process (a lock the kernel drops when the process ends); false
// when another running process holds it. Two starts under one name meet under the INI's lock.
bool claimWorkstationName();
// True when this process took its name and has not logged on, and the name's mark still says
// "ANgemeldet": its last run ended without logging off, which the log-on will tell.
bool ownMarkLeftOn();
// True when a running process other than this one holds the name, in `dataDir` (default: the
// data directory in use).
bool workstationNameInUse(const QString& name, const QString& dataDir = {});
// Whether this start's log-on met a run that ended without logging off: the workstation log's last
// slot left open, or a workstation's mark left "ANgemeldet" with nobody holding its name. Set by
// the log-on (noteUncleanEnd), cleared when zutritt begins.
bool uncleanEndMet();
void noteUncleanEnd();
// "Der Name QX1 wird schon von einem laufenden Arbeitsplatz benutzt – …".
QString nameInUseText(const QString& name);

// Logs this workstation on: its state "ANgemeldet", the count raised by one (once per name) to at
// most 5 and never below the marks "ANgemeldet"; a missing file is created with its defaults
// first. The process holds a lock for its name until it logs off or ends; marks of workstations
// that ended without logging off (whose lock nobody holds) are set "ABgemeldet" in the same step,
// each lowering the count, and the user is told. False (told, nothing written) when another
// running process holds the name.
bool anmeldung();

// A logged-on workstation renamed in the Setup: its mark and lock move to the new name. False
// with the reason when a running workstation holds the new name or the file could not be written.
// A process not logged on only changes COMP.
bool renameWorkstation(const QString& from, const QString& to, QString* error);

// Marks this workstation "ABgemeldet" and lowers the count by one when its mark was still
// "ANgemeldet" (never below 0 nor below the other marks "ANgemeldet"), without any
// question: the part of the log-off that a change of data directory needs.
void logOffWorkstation();

// Logs this workstation off at the exit: its state "ABgemeldet", the count lowered as by
// logOffWorkstation. When VUZIRE.INI [Setup] Backup is "1" and this was the last workstation, offers a
// backup and runs `backup` on Yes. In single-workstation mode with workstations still counted,
// offers to clear the count and set all five workstations "ABgemeldet".
void abmeldung(const std::function<void()>& backup = {});

}  // namespace vz
