/*
 * Keeps three process-wide lists filled from the tables: the defined subjects, the defined rooms,
 * and the subjects that items already carry. Only getDefFaecher, getDefRaum and getExistFaecher
 * refill them. The file also checks whether an archive number is free within a subject by walking
 * that subject's items in order INVENT3, and reads and writes each subject's last number in
 * INV_FACH; NumberLock holds that table's file lock for writing under lock. Keys are compared
 * padded, 5 characters for subjects and 20 for numbers.
 */
#include "inventory/numbering.h"

#include "data/records.h"
#include "inventory/definitionen.h"
#include "platform/db/dbserver.h"
#include "platform/db/lockretry.h"

namespace vz::inventory {

namespace {

// Function-local statics, built on first use and shared by every caller.
QStringList& listFaecher() {
  static QStringList list;
  return list;
}
QStringList& listRaum() {
  static QStringList list;
  return list;
}
QStringList& listExist() {
  static QStringList list;
  return list;
}

QString numberFieldText(const db::DbServer& server, QStringView field) { return server.fieldGet(field).toString(); }

void fillList(QStringList& list, const QString& file, const QString& index, QStringView field) {
  // Cleared first, so a table that will not open leaves an empty list.
  list.clear();
  auto server = openDataTable(file, index);
  if (!server) return;
  server->goTop();
  while (!server->eof()) {
    list << numberFieldText(*server, field);
    server->skip(1);
  }
}

// Walks the items of one subject in order INVENT3 (FACH+ARCH_NR); `visit` returns false to stop.
template <class Visit>
void walkSubject(const QString& fach5, Visit&& visit) {
  auto server = openDataTable(QStringLiteral("INVENTAR.DBF"), QStringLiteral("Inventar.cdx"));
  if (!server) return;
  server->setOrder(Value(3));
  // Starts on the first key of the subject; the loop stops at the first item of another subject,
  // or when skip fails.
  server->seek(Value(fach5), true);
  while (!server->eof() && numberFieldText(*server, InventarRecord::FACH) == fach5)
    if (!visit(*server) || !server->skip(1)) break;
}

bool writeLastNum(db::DbServer& server, const QString& fach, const QString& archNr) {
  // Compared trimmed, so "MA" finds a stored "MA   "; returns false when no subject matches or the
  // write or the commit fails.
  const QString key = fach.trimmed();
  server.goTop();
  while (!server.eof()) {
    if (numberFieldText(server, FachRecord::FACH).trimmed() == key)
      return server.fieldPut(FachRecord::LAST_NUM, padded(archNr, 20)) && server.commit();
    server.skip(1);
  }
  return false;
}

}  // namespace

QString padded(const QString& text, int width) {
  // "MA" with width 5 gives "MA   "; "ABCDEFG" with width 5 gives "ABCDE".
  return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
}

void getDefFaecher() {
  fillList(listFaecher(), QStringLiteral("INV_Fach.DBF"), QStringLiteral("Inv_fach.cdx"), FachRecord::FACH);
}

void getDefRaum() {
  fillList(listRaum(), QStringLiteral("INV_Raum.DBF"), QStringLiteral("Inv_Raum.cdx"), RaumRecord::RAUM);
}

void getExistFaecher() {
  QStringList& list = listExist();
  list.clear();
  auto server = openDataTable(QStringLiteral("INVENTAR.DBF"), QStringLiteral("Inventar.cdx"));
  if (!server) return;
  server->setOrder(Value(QStringLiteral("INVENT1")));
  server->goTop();
  while (!server->eof()) {
    const QString fach = numberFieldText(*server, InventarRecord::FACH);
    // An entry is added only when the value differs from the previous item's, so a subject appears
    // once only if the order keeps its items together.
    if (list.isEmpty() || list.last() != fach) list << fach;
    server->skip(1);
  }
}

const QStringList& defFaecher() { return listFaecher(); }
const QStringList& defRaum() { return listRaum(); }
const QStringList& existFaecher() { return listExist(); }

QString getLast(const QString& fach) {
  auto server = openDataTable(QStringLiteral("INV_FACH.DBF"));
  if (!server) return {};
  server->goTop();
  while (!server->eof()) {
    // Compared untrimmed, so the caller must pass the stored, padded code.
    if (numberFieldText(*server, FachRecord::FACH) == fach) return numberFieldText(*server, FachRecord::LAST_NUM);
    server->skip(1);
  }
  return {};
}

bool check_Nr(const QString& archNr, const QString& fach, std::uint32_t recno) {
  // The callers pass the stored key; the subject's items are those whose key begins with it.
  const QString key = padded(fach, 5);
  const QString number = padded(archNr, 20);
  bool free = true;
  walkSubject(key, [&](const db::DbServer& s) {
    if (numberFieldText(s, InventarRecord::ARCH_NR) != number) return true;
    // If record 12 holds the number, recno 12 gives true (the item itself), while recno 0 for a
    // new item gives false.
    free = s.recNo() == recno;  // the first item with the number decides
    return false;
  });
  return free;
}

bool check_Nr2(const QString& archNr, const QString& fach) {
  const QString key = padded(fach.trimmed(), 5);
  const QString number = padded(archNr, 20);
  bool free = true;
  walkSubject(key, [&](const db::DbServer& s) {
    // Any item of the subject holding the number makes it taken; returning false stops the walk at
    // the first such item.
    if (numberFieldText(s, InventarRecord::ARCH_NR) == number) free = false;
    return free;
  });
  return free;
}

bool putLastNum(const QString& fach, const QString& archNr) {
  auto server = openDataTable(QStringLiteral("INV_FACH.DBF"));
  return server && writeLastNum(*server, fach, archNr);
}

NumberLock::NumberLock() : m_server(openDataTable(QStringLiteral("INV_FACH.DBF"))) {}

NumberLock::~NumberLock() { release(); }

bool NumberLock::acquire() {
  // Acquiring twice is harmless: a held lock returns true without locking again.
  if (m_locked) return true;
  if (!m_server) return false;
  // The result is kept, so release unlocks only a lock that is held.
  m_locked = db::retryLock([this] { return m_server->fLock(); });
  return m_locked;
}

bool NumberLock::putLastNum(const QString& fach, const QString& archNr) {
  // Writes only while the lock is held; otherwise returns false.
  return m_server && m_locked && writeLastNum(*m_server, fach, archNr);
}

void NumberLock::release() {
  // Called by the destructor too, so the lock ends with the object.
  if (m_server && m_locked) m_server->unlock();
  m_locked = false;
}

}  // namespace vz::inventory
