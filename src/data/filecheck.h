#pragma once

#include <QString>
#include <memory>

#include "data/maintenancelock.h"
#include "data/maintenanceui.h"
#include "data/tableclass.h"

namespace vz {

// The structure and index check of the ten tables of the data directory (the main window's
// command FILECHECK): each table is made to agree with its table class. A missing table is
// created empty, a table whose fields differ is rebuilt keeping every record, and the tables
// it adjusted, created or had to leave alone are listed at the end with the reason. Last, every
// account's totals (B_BETR, R_BETR) are made to agree with its bookings, each mended one listed.
//
// The whole run holds exclusive opens on all ten tables; while any of them is open elsewhere
// the check refuses with "Datenbanken sind im Moment geöffnet!" and changes nothing. When the
// budget accounts, bookings and inventory are all missing, the user is asked before empty
// tables are created (a wrong or unmounted data directory must not become an empty database).
// Returns false when the check did not run. With tellWhenClean (the menu command) a check that
// found nothing to adjust says so; the check of the start stays silent then.
bool fileCheck(bool tellWhenClean = false);

// True when the budget accounts, bookings and inventory are all missing from the data directory:
// then nothing is created without the user's yes (the question of the check).
bool coreTablesMissing(const QString& dataDir);

// The check of the ten tables under a lock the caller holds (the reorganisation ends with it);
// when nothing was listed, `cleanText` (if any) is shown.
void runFileCheck(MaintenanceLock& lock, const QString& cleanText = {});

// While one lives, the check and the reorganisation keep their "all in order" box to themselves:
// a caller that tells the outcome in its own box (the restore) gives the user one box, not three.
// What had to be adjusted is still listed.
class QuietCleanReport {
 public:
  QuietCleanReport();
  ~QuietCleanReport();
  QuietCleanReport(const QuietCleanReport&) = delete;
  QuietCleanReport& operator=(const QuietCleanReport&) = delete;
  static bool active();
};

// One table under the lock: created when missing (allowCreate), rebuilt when its fields
// differ, left alone and listed when it cannot be read.
void dbCheck(MaintenanceLock& lock, HeldTable& table, ProgressWin* progress, bool allowCreate);

// One table outside a full check: the file (data directory + name) and its class's name. The
// table is held exclusively while it is checked. Nothing happens for an empty file name or a
// name that is no table class.
void dbCheck(const QString& file, const Symbol& tableClass, ProgressWin* progress = nullptr);

// As dbCheck, then hands the table back, open through its class; null when the arguments were
// refused or the table could not be opened.
std::unique_ptr<DbTableClass> dbCheckAlt(const QString& file, const Symbol& tableClass,
                                         ProgressWin* progress = nullptr);

inline constexpr const char* kCheckInUseText =
    "Datenbanken sind im Moment geöffnet!\r\nÜberprüfung nicht möglich.\r\n\r\nEventuell zuerst alle Fenster "
    "schließen.";

}  // namespace vz
