#pragma once

#include "data/maintenancelock.h"

namespace vz {

// The main window's command REORGANISATION: removes the records marked deleted from the eight
// main tables (Etat1, Etat2, Etat3, Jahr, Inventar, Inv_Fach, Inv_Raum, Inv_Art) and builds
// their indexes anew, then runs the structure and index check. `userCount` is the number of
// logged-on workstations; above 1 nothing is done. Like the check, the whole run holds all ten
// tables exclusively, or refuses with "Datenbanken sind im Moment geöffnet!". Each table's index
// file goes while the table is in place, the table is packed into a new file that takes its
// name when complete, and its orders are built at once under the same exclusive open.
// Returns false when the reorganisation did not run.
bool reorganisation(int userCount);

// Packs one held table as above; false (the table as it was, `why` set) when that failed.
[[nodiscard]] bool reorganiseTable(HeldTable& table, QString* why = nullptr);

inline constexpr const char* kReorgInUseText = "Datenbanken sind im Moment geöffnet!\r\nReorganisation nicht möglich.";

}  // namespace vz
