#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "data/maintenanceui.h"
#include "data/tableclass.h"
#include "platform/db/dbserver.h"
#include "platform/db/fielddef.h"

namespace vz {

// The structure a table class asks for: per FIELDDESC entry its stored name, type, length and
// decimals.
db::DbStructure fieldDesc2Struct(const FieldDesc& fieldDesc);

// Two structures agree when they have the same fields in the same order: names equal ignoring
// case, the same type letter, length and decimals.
bool aEqual(const db::DbStructure& a, const db::DbStructure& b);

// Whether the records of a table can be carried into another structure without losing a
// value. Fields are matched by name; a field the new structure lacks must be empty in every
// record, and a field whose type or width changes must convert without loss: text to a wider
// or equally wide text or a text that fits, numbers that fit their new width and decimals,
// dates to text as "DD.MM.YYYY" and such text back to dates, numbers and logical values to text.
// Records marked deleted are not carried over and are not looked at.
struct StructureChangePlan {
  struct Copy {
    int source = 0;  // field position in the old table
    int target = 0;  // field position in the new structure
  };
  QList<Copy> copies;
  QStringList losses;         // what would be lost, one German line per field (empty: none)
  std::uint32_t records = 0;  // records to carry over
};
StructureChangePlan planStructureChange(db::DbServer& source, const db::DbStructure& target);

// Rebuilds the table open exclusively in `server` with the structure `target` and carries its
// records over by field name. The new table is built beside the old one in the same directory
// ("~Etat1.neu.dbf"), its records are counted and compared with the old ones, and only then
// does it take the table's name; the old file is kept ("~Etat1.alt.dbf") until the new one is
// in place. The table's index file goes first, while the old table is still in place, so no
// moment leaves a table beside an index of another. A change that would lose a value is
// refused before anything is written.
//
// Before anything is written the table, its memo and its index are copied into a dated folder
// of the table's directory ("Originale/2026-12-14_17-45-00/"); `keptCopy` gets that folder
// (relative to the directory). Without the copy nothing is changed.
//
// On success `server` is the new table, open exclusively under the table's name, and true is
// returned. On failure the table is as it was, still open in `server`, `why` says what
// happened, and the box "Datenbankstruktur ändern" has told the user. A progress box is shown
// when none is given and the table has more than 100 records.
[[nodiscard]] bool changeDbStructure(std::unique_ptr<db::DbServer>& server, const db::DbStructure& target,
                                     ProgressWin* progress, QString* why = nullptr, QString* keptCopy = nullptr);

// Creates the missing table of a class, empty, at `path`; the caller has made sure that no
// file of that name exists in any spelling.
[[nodiscard]] bool createDb(const TableClassInfo& info, const QString& path, ErrorInfo* error = nullptr);

// The order test of the check: true when an order of the first bag of the index list is
// missing, unique or descending where the list says otherwise, or has another key or condition
// (compared in upper case). An order whose number of keys is not the table's number of records
// (an index left from before a pack, or one of another table) counts as different too.
bool indexDiffers(db::DbServer& server, const IndexList& indexList);

// Builds every order of every bag of the index list into the table's own index file (its base
// name with ".cdx"), whatever the bag is called. With a progress box the percentage moves every
// 100 records, counted over all orders of a bag. False at the first order that cannot be built.
[[nodiscard]] bool createIndex(db::DbServer& server, const IndexList& indexList, ProgressWin* progress);

// Closes the table's index files, deletes its index file (the table is in place, open
// exclusively) and builds all orders anew; shows the progress box "Datenbank überprüfen" for a
// table of more than 1,000 records when none is given.
[[nodiscard]] bool rebuildIndex(db::DbServer& server, const IndexList& indexList, ProgressWin* progress,
                                QString* why = nullptr);

// The caption of the boxes of the structure change.
inline constexpr const char* kChangeStructureCaption = "Datenbankstruktur ändern";
// The caption of the progress boxes of the check.
inline constexpr const char* kCheckProgressCaption = "Datenbank überprüfen";

}  // namespace vz
