#pragma once

#include <QString>
#include <memory>

namespace vz::db {
class DbServer;
}

namespace vz::inventory {

// What the definitions windows change in their tables and in the inventory. Every function
// works on the window's own table server, standing on the definition in question, and shows no
// message: the windows tell the user.

enum class DefStatus {
  Done,
  Blank,      // a blank new name or code
  Duplicate,  // another definition already has it
  Locked,     // the definitions table or the inventory could not be locked: nothing changed
  Failed,     // a write failed; the message names it
};

struct DefResult {
  DefStatus status = DefStatus::Done;
  int items = 0;  // inventory items that took the new name
};

// The longest archive number an item can carry (ARCH_NR C20).
inline constexpr int kMaxNummerLaenge = 20;

// A shared server on a table of the data directory with its index, deleted records hidden;
// nullptr when the table cannot be opened.
std::unique_ptr<db::DbServer> openDataTable(const QString& file, const QString& index = {});

// Gives the current subject of `subjects` the new code and name and every inventory item of its
// old code the new code. Refuses a blank code or name and a code another subject has; holds the
// file locks of the subjects table and of the inventory while it writes, and changes nothing
// when either is refused.
[[nodiscard]] DefResult renameSubject(db::DbServer& subjects, const QString& fachNeu, const QString& bezNeu);

// The same for a room (RAUM, items' ORT) or a kind (ART, items' ART): `field` names the field of
// the definitions table, `itemField` the items' field. Names are 20 characters.
[[nodiscard]] DefResult renameName(db::DbServer& definitions, const QString& field, const QString& itemField,
                                   const QString& neu);

// True when an item of the inventory carries the subject (its stored 5-character code), read
// from the table now; also true when the inventory cannot be read.
bool subjectInUse(const QString& fach);

// Appends a definition with its fields; false when the append or a write failed.
[[nodiscard]] bool appendDefinition(db::DbServer& definitions, const QList<std::pair<QString, QString>>& fields,
                                    int nrLaenge = -1);

// Sets NR_LAENGE of every subject and QXuser.INI [Inventar] NummerLaenge under the subjects
// table's file lock. `n` must lie between 1 and kMaxNummerLaenge (Blank otherwise); Locked when
// the lock is refused, Failed when the settings file was not written.
[[nodiscard]] DefResult setNumberLength(db::DbServer& subjects, int n);

// True when another record of `definitions` than the current one holds `name` in `field`,
// compared trimmed and case-sensitive.
bool nameTaken(db::DbServer& definitions, const QString& field, const QString& name);

// Tries the file lock of a table for a short while (db::retryLock).
[[nodiscard]] bool lockFile(db::DbServer& server);

}  // namespace vz::inventory
