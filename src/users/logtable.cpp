/*
 * Keeps the per-workstation log table. log_Anl builds a fresh table, writeLogOn fills the slot
 * named by the header's STZEIT and moves it on, logAus stamps the end time into the slot just
 * before it, and logOnUser reads that slot's user. The header's STZEIT text is the shared state:
 * logAus and logOnUser take the current slot as STZEIT minus one, both parsed with leadingNumber.
 * Each function that shows a box closes the table first.
 */
#include "users/logtable.h"

#include <stdio.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTime>

#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "platform/base/atomicfile.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "users/workstation.h"

namespace vz {
namespace {

const QString kStart = QStringLiteral("STZEIT");
const QString kEnd = QStringLiteral("EZEIT");
constexpr std::uint32_t kHeader = 1;

// The number a text starts with, blanks before it skipped; 0 when there is none.
int leadingNumber(const QString& text) {
  // " 12ab" gives 12, "  100" gives 100, and a blank field gives 0.
  const QString t = text.trimmed();
  qsizetype n = 0;
  while (n < t.size() && t[n].isDigit()) ++n;
  return n == 0 ? 0 : t.left(n).toInt();
}

// Right-aligned in five characters to fill the C5 fields STZEIT and EZEIT: 2 becomes four blanks
// followed by 2.
QString field5(int number) { return QString::number(number).rightJustified(5, QLatin1Char(' ')); }

QString hhmm() { return QTime::currentTime().toString(QStringLiteral("HH:mm")); }

}  // namespace

QString germanWeekday(int dayOfWeek) {
  static const char* const kNames[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(kNames[dayOfWeek - 1]) : QString();
}

QString logTableName(const QString& workstation) {
  // Case and surrounding blanks do not matter: " qx3 " gives "QX3LOG.DBF", while "QX6" or an empty
  // name falls back to "QX1LOG.DBF".
  const QString name = workstation.trimmed().toUpper();
  for (int i = 1; i <= 5; ++i)
    if (name == QStringLiteral("QX%1").arg(i)) return name + QStringLiteral("LOG.DBF");
  return QStringLiteral("QX1LOG.DBF");
}

QString logTablePath() { return dataDirectory() + logTableName(workstationName()); }

db::DbStructure logTableStructure() {
  return {{QStringLiteral("SDATUM"), u'D', 8},    {kStart, u'C', 5},
          {QStringLiteral("EDATUM"), u'D', 8},    {kEnd, u'C', 5},
          {QStringLiteral("BENUTZER"), u'C', 15}, {QStringLiteral("TAG"), u'C', 10}};
}

bool log_Anl(int capacity) {
  const QString target = resolvePath(logTablePath());
  QString temp;
  // A random 32-bit number written as eight hex digits names the temporary table; the loop draws
  // again until no file of that name exists.
  do {
    temp = dataDirectory() +
           QStringLiteral("log-%1.tmp.dbf").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
  } while (QFile::exists(temp));
  if (!db::DbServer::create(temp, logTableStructure())) return false;
  bool filled = false;
  {
    db::DbServer log(temp, db::OpenOptions(db::ShareMode::Exclusive));
    // Record 1 is the header. With capacity 100 it reads STZEIT "    2" and EZEIT "  100", and the
    // 100 blank records that follow become slots 2 to 101.
    filled = log.used() && log.appendRecord({{log.fieldPos(kStart), field5(2)}, {log.fieldPos(kEnd), field5(capacity)}},
                                            {.keepLock = false, .commit = false});
    for (int i = 0; filled && i < capacity; ++i) filled = log.append();
    // close comes first in the expression, so the table is closed even when filling failed.
    filled = log.close() && filled;
  }
  QString why;
  if (filled && AtomicFile::adopt(temp, target, &why)) return true;
  QFile::remove(temp);
  // A table that could not be filled was reported by the table layer already.
  if (filled)
    utlMessageStop(QStringLiteral("Das Benutzerprotokoll ") + target + QStringLiteral(" kann nicht angelegt werden.") +
                       (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                   QStringLiteral("Benutzerprotokoll"));
  return false;
}

void writeLogOn(const QString& user) {
  const QString file = logTablePath();
  if (!pathExists(file) && !log_Anl(kLogCapacity)) return;
  bool full = false;
  bool unclean = false;
  bool logged = false;
  {
    db::DbServer log(file, db::OpenOptions(db::ShareMode::Shared));
    if (!log.used()) return;
    // Header and slot under the header's lock: two runs under one workstation name (a slip in the
    // settings) then take different slots.
    const bool locked = log.rLock(kHeader);
    log.goTo(kHeader);
    const int next = leadingNumber(log.fieldGet(kStart).toString());
    const int capacity = leadingNumber(log.fieldGet(kEnd).toString());
    // With capacity 100 the header reaches 102 once slots 2 to 101 are used, which is the full
    // state.
    full = next == capacity + 2;
    const Date today = Date::today();
    // The header moves on only past a slot that holds this log-on; a full log has no slot, and
    // its header counts the start all the same.
    bool slotWritten = locked;
    // Only a slot inside the table is written. On a full log next is past recCount and the slot is
    // skipped, but slotWritten keeps the lock's result.
    if (locked && next >= 2 && std::uint32_t(next) <= log.recCount()) {
      slotWritten = log.rLock(std::uint32_t(next)) && log.goTo(std::uint32_t(next)) &&
                    log.putFields({{log.fieldPos(u"SDATUM"), today},
                                   {log.fieldPos(kStart), hhmm()},
                                   {log.fieldPos(u"EDATUM"), Date()},
                                   {log.fieldPos(kEnd), QStringLiteral("     ")},
                                   {log.fieldPos(u"BENUTZER"), user.left(15)},
                                   {log.fieldPos(u"TAG"), germanWeekday(today.dayOfWeek())}});
    }
    const int previous = next - 1;
    // The slot before the new one tells whether the last run logged off. On a fresh log this is
    // the header itself, whose EZEIT is never blank.
    if (previous >= 1 && std::uint32_t(previous) <= log.recCount()) {
      log.goTo(std::uint32_t(previous));
      // The log-on tells of a run that ended without logging off, with its name: one box.
      const bool slotOpen = log.fieldGet(kEnd).toString().trimmed().isEmpty();
      if (slotOpen) noteUncleanEnd();
      unclean = slotOpen && !ownMarkLeftOn();
    } else {
      // A header number of 1 or less, or one more than one past the last record, brings up the
      // hint box.
      unclean = true;
    }
    // The header counts on only when the slot step succeeded; the commit happens under the header
    // lock, and the unlock follows.
    logged = slotWritten && log.goTo(kHeader) && log.fieldPut(kStart, field5(next + 1)) && log.commit();
    log.unlock();
    logged = log.close() && logged;
  }
  if (!logged)
    utlMessageInfo(QStringLiteral("Die Anmeldung lässt sich im Moment nicht ins Benutzerprotokoll eintragen!"),
                   QStringLiteral("Benutzerprotokoll"));
  if (full)
    utlMessageInfo(QStringLiteral("Das Benutzerprotokoll sollte\r\nausgedruckt und gelöscht werden!"),
                   QStringLiteral("Benutzerprotokoll"));
  if (unclean)
    utlMessageInfo(QStringLiteral("1. Programm wurde letztes Mal nicht korrekt beendet!\r\n"
                                  "-> Datenreorganisation eventuell notwendig.\r\nODER:\r\n"
                                  "2. Benutzerprotokoll ist voll!\r\n-> Benutzerprotokoll ausdrucken / löschen."),
                   QStringLiteral("Hinweis"));
}

void logAus() {
  const QString file = logTablePath();
  if (!pathExists(file) && !log_Anl(kLogCapacity)) return;
  db::DbServer log(file, db::OpenOptions(db::ShareMode::Exclusive));
  if (!log.used()) return;
  log.goTo(kHeader);
  // The current run's slot is STZEIT minus one, never below the first slot: a fresh header of 2
  // still gives slot 2.
  const int slot = std::max(leadingNumber(log.fieldGet(kStart).toString()) - 1, 2);
  bool logged = true;
  if (std::uint32_t(slot) <= log.recCount()) {
    log.goTo(std::uint32_t(slot));
    QList<std::pair<int, Value>> values = {{log.fieldPos(u"EDATUM"), Date::today()}, {log.fieldPos(kEnd), hhmm()}};
    // A blank start time means the log was made anew after this run logged on, so the slot's user
    // is set to "--> Protokoll".
    if (log.fieldGet(kStart).toString().trimmed().isEmpty())
      values.append({log.fieldPos(u"BENUTZER"), QStringLiteral("--> Protokoll")});
    logged = log.putFields(values);
  }
  logged = log.close() && logged;
  if (!logged)
    utlMessageInfo(QStringLiteral("Die Abmeldung lässt sich nicht ins Benutzerprotokoll eintragen!"),
                   QStringLiteral("Benutzerprotokoll"));
}

QString logOnUser() {
  const QString file = logTablePath();
  if (!pathExists(file)) return {};
  db::DbServer log(file, db::OpenOptions(db::ShareMode::Shared));
  if (!log.used()) return {};
  log.goTo(kHeader);
  // On a fresh log STZEIT is 2, giving slot 1, the header, which the test below refuses, so the
  // result is empty.
  const int slot = leadingNumber(log.fieldGet(kStart).toString()) - 1;
  QString user;
  if (slot >= 2 && std::uint32_t(slot) <= log.recCount()) {
    log.goTo(std::uint32_t(slot));
    user = log.fieldGet(QStringLiteral("BENUTZER")).toString().trimmed();
  }
  log.close();
  return user;
}

}  // namespace vz
