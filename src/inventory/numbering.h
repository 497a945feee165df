#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace vz::db {
class DbServer;
}

namespace vz::inventory {

// Archive numbers and the program-wide lists of subjects and rooms. Every function opens its own
// shared table server in the data directory (CDATPFAD), does one scan and closes it again; none
// shows a message. Numbers are compared as text over the whole blank-padded 20-character field.

// Refill the defined-subjects list (FACH of every INV_FACH record, 5 characters, tag FACH order).
void getDefFaecher();
// Refill the defined-rooms list (RAUM of every INV_RAUM record, 20 characters, index order).
void getDefRaum();
// Refill the subjects-in-use list (each FACH that occurs in INVENTAR once, INVENT1 order).
void getExistFaecher();
const QStringList& defFaecher();
const QStringList& defRaum();
const QStringList& existFaecher();

// LAST_NUM of the subject whose stored 5-character key equals `fach` exactly; empty when none.
QString getLast(const QString& fach);
// True when no other item of the subject than record `recno` carries the number.
bool check_Nr(const QString& archNr, const QString& fach, std::uint32_t recno);
// True when no item of the subject (trimmed, padded to 5) carries the number (padded to 20).
bool check_Nr2(const QString& archNr, const QString& fach);
// Writes the number as LAST_NUM of the first subject whose trimmed key equals the trimmed `fach`;
// false when there is no such subject or the write failed.
[[nodiscard]] bool putLastNum(const QString& fach, const QString& archNr);

// The file lock of the subjects table, held while an archive number is checked and the item that
// carries it is written: two workstations cannot store the same number in one subject between
// each other's check and write. The last-number write goes through the locked table.
class NumberLock {
 public:
  NumberLock();
  ~NumberLock();
  NumberLock(const NumberLock&) = delete;
  NumberLock& operator=(const NumberLock&) = delete;

  // Tries the lock for a short while (db::retryLock); false when the table stays locked.
  [[nodiscard]] bool acquire();
  bool locked() const { return m_locked; }
  // putLastNum() through the locked table.
  [[nodiscard]] bool putLastNum(const QString& fach, const QString& archNr);
  void release();

 private:
  std::unique_ptr<db::DbServer> m_server;
  bool m_locked = false;
};

// Text padded with blanks (or cut) to a field's width.
QString padded(const QString& text, int width);

}  // namespace vz::inventory
