/*
 * Keeps the account table ETAT1 in step with the booking table ETAT2. Account totals are summed
 * from the bookings and written into the account's record under its record lock. umbuchen moves
 * the current booking to another account and rewrites that account's totals. kontoUmbenennen
 * changes an account's key in the bookings, in the optional STANDARD table and in the account
 * itself, after taking every lock it needs. Keys are always compared and stored through fullKey,
 * so differently written forms of one key match.
 */
#include "budget/buchungen.h"

#include <QFileInfo>
#include <QList>

#include "budget/etatkonten.h"
#include "data/kontosummen.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/db/lockretry.h"

namespace vz::buchung {

namespace {

// Each table path is passed through resolvePath before it is opened.
QString table(const QString& dataDir, const char* name) { return resolvePath(dataDir + QString::fromLatin1(name)); }

// The records (not deleted) whose KONTO is the key; ok false when the table cannot be read.
bool recordsOf(db::DbServer& s, const QString& key, QList<std::uint32_t>& out) {
  // fieldPos counts from 1 and gives 0 when the field is missing, which is why fieldValue takes
  // pos - 1.
  const int pos = s.fieldPos(KontoRecord::KONTO);
  if (pos == 0) return false;
  const QString wanted = fullKey(key);
  return s.scan([&](const db::RecordView& r) {
    if (!r.deleted() && fullKey(r.fieldValue(pos - 1).toString()) == wanted) out << r.recNo();
    return true;
  });
}

// An accounts server of its own, standing on the account with that key (0: none).
std::uint32_t findAccount(db::DbServer& accounts, const QString& key) {
  // When several records carry the key, the first one is used.
  QList<std::uint32_t> hits;
  if (!accounts.used() || !recordsOf(accounts, key, hits) || hits.isEmpty()) return 0;
  accounts.goTo(hits.first());
  return hits.first();
}

// Writes the totals into the record the server stands on. Worked example: vBetr 500 and a sum of
// 120.5 give bBetr 120.5 and rBetr 379.5. The last-booking date is stamped only when `changed` is
// set.
bool writeTotals(db::DbServer& accounts, double sum, bool changed, const QDate& today) {
  KontoRecord konto = KontoRecord::read(accounts);
  konto.bBetr = sum;
  konto.rBetr = konto.vBetr - sum;
  if (changed) konto.lBuch = today.toString(QStringLiteral("dd.MM.yyyy"));
  return accounts.putFields(konto.values(accounts)) && accounts.commit();
}

db::OpenOptions shared() { return db::OpenOptions(db::ShareMode::Shared); }

}  // namespace

QString fullKey(const QString& key) { return kontoSchluessel(key); }

// The sums are kept in cents: 12050 becomes 120.5. A key with no bookings gives 0, and ok then
// depends only on whether the table could be read.
Sum kontoSumme(const QString& dataDir, const QString& key) {
  Sum sum;
  db::DbServer s(table(dataDir, "ETAT2.DBF"), db::OpenOptions(db::ShareMode::Shared, true));
  QHash<QString, std::int64_t> sums;
  sum.ok = buchungsSummen(s, sums, key);
  sum.value = double(sums.value(fullKey(key))) / 100.0;
  return sum;
}

// The callback returns true when the outcome is settled and false to be tried again. A sharing
// violation or a refused record lock asks for a retry; any other failure to open ends with Failed.
// If the retries run out, the result is Locked.
Totals summenSchreiben(const QString& dataDir, const QString& key, bool changed, const QDate& today) {
  Totals result = Totals::Locked;
  // Another window closing on the account, the start's mend or the table check hold it only for
  // a moment: the lock (and the open the check refuses while it runs) is tried for a short while.
  const bool settled = db::retryLock([&] {
    db::DbServer accounts(table(dataDir, "ETAT1.DBF"), shared());
    if (!accounts.used()) {
      const bool held = accounts.status() && accounts.status()->osCode == oscode::kSharingViolation;
      result = held ? Totals::Locked : Totals::Failed;
      return !held;
    }
    if (findAccount(accounts, key) == 0) {
      result = Totals::NotFound;
      return true;
    }
    if (!accounts.rLock()) return false;
    // Summed under the lock, so a booking of another workstation that is already written counts.
    const Sum sum = kontoSumme(dataDir, key);
    const bool ok = sum.ok && writeTotals(accounts, sum.value, changed, today);
    accounts.unlock();
    result = ok ? Totals::Written : Totals::Failed;
    return true;
  });
  return settled ? result : Totals::Locked;
}

// Expects the bookings server to stand on the booking to move. The booking is locked first, then
// the target account, and each failure releases what was already held. Only the target's totals
// are written here.
Rebook umbuchen(db::DbServer& bookings, const QString& dataDir, const QString& target, bool changed,
                const QDate& today) {
  if (bookings.eof()) return Rebook::Failed;
  const std::uint32_t booking = bookings.recNo();
  if (!bookings.rLock()) return Rebook::BookingLocked;
  db::DbServer accounts(table(dataDir, "ETAT1.DBF"), shared());
  if (findAccount(accounts, target) == 0) {
    bookings.unlock();
    return Rebook::NotFound;
  }
  if (!accounts.rLock()) {
    bookings.unlock();
    return Rebook::AccountLocked;
  }
  // The old key is kept so the booking can be put back if the target's totals cannot be written.
  const QString before = bookings.fieldGet(BuchungRecord::KONTO).toString();
  Rebook result = Rebook::Failed;
  if (bookings.fieldPut(BuchungRecord::KONTO, fullKey(target)) && bookings.commit()) {
    const Sum sum = kontoSumme(dataDir, target);
    if (sum.ok && writeTotals(accounts, sum.value, changed, today)) {
      // If the put-back in the branch below succeeds, the result stays Failed: the booking is back
      // on its old account and the target's totals are unchanged. Moved means the booking moved
      // but the target's totals were not rewritten.
      result = Rebook::Done;
    } else if (!bookings.goTo(booking) || !bookings.fieldPut(BuchungRecord::KONTO, before) || !bookings.commit()) {
      // The target's totals would not match its bookings, and the booking could not go back:
      // the target's totals are written once more from what its bookings now hold.
      const Sum again = kontoSumme(dataDir, target);
      result = again.ok && writeTotals(accounts, again.value, changed, today) ? Rebook::Done : Rebook::Moved;
    }
  }
  accounts.unlock();
  bookings.unlock();
  return result;
}

// The order of checks gives the statuses: blank input, new key already taken, old account or its
// index missing, locks refused, then the writes. The account record is written last, so after
// Partly it still carries the old key and the rename can be repeated with it.
Rename kontoUmbenennen(const QString& dataDir, const QString& oldKey, const QString& nummer,
                       const QString& bezeichnung) {
  Rename r;
  if (nummer.trimmed().isEmpty() || bezeichnung.trimmed().isEmpty()) {
    r.status = Rename::Blank;
    return r;
  }
  const QString newKey = fullKey(etat::kontoKey(nummer, bezeichnung));
  if (etat::kontoExists(dataDir + QStringLiteral("ETAT1.DBF"), newKey)) {
    r.status = Rename::Exists;
    return r;
  }
  db::DbServer accounts(table(dataDir, "ETAT1.DBF"), shared());
  if (!accounts.setIndex(table(dataDir, "ETAT1.CDX")) || findAccount(accounts, oldKey) == 0) {
    r.status = Rename::NotFound;
    return r;
  }
  // Everything is locked before the first write, so a refusal changes nothing.
  db::DbServer bookings(table(dataDir, "ETAT2.DBF"), shared());
  const QString standardFile = table(dataDir, "STANDARD.DBF");
  const bool haveStandard = QFileInfo::exists(standardFile);
  db::DbServer standard;
  if (haveStandard) standard.open(standardFile, shared());
  QList<std::uint32_t> bookingRecs, standardRecs;
  // Evaluation stops at the first lock or read that fails. All three servers are then unlocked,
  // and nothing has been written.
  const bool locked = accounts.rLock() && bookings.used() && bookings.setIndex(table(dataDir, "ETAT2.CDX")) &&
                      bookings.fLock() && recordsOf(bookings, oldKey, bookingRecs) &&
                      (!haveStandard || (standard.used() && standard.setIndex(table(dataDir, "STANDARD.CDX")) &&
                                         standard.fLock() && recordsOf(standard, oldKey, standardRecs)));
  if (!locked) {
    accounts.unlock();
    bookings.unlock();
    standard.unlock();
    r.status = Rename::Locked;
    return r;
  }
  r.bookings = int(bookingRecs.size());
  r.standards = int(standardRecs.size());
  // done counts the records already rewritten, so Partly can report how far each table got.
  const auto rewrite = [&newKey](db::DbServer& s, const QList<std::uint32_t>& recs, int& done) {
    for (std::uint32_t rec : recs) {
      if (!s.goTo(rec) || !s.fieldPut(KontoRecord::KONTO, newKey)) return false;
      ++done;
    }
    return s.commit();
  };
  const bool ok = rewrite(bookings, bookingRecs, r.bookingsDone) &&
                  (!haveStandard || rewrite(standard, standardRecs, r.standardsDone)) &&
                  accounts.fieldPut(KontoRecord::KONTO, newKey) && accounts.commit();
  r.accountDone = ok;
  accounts.unlock();
  bookings.unlock();
  standard.unlock();
  r.status = ok ? Rename::Done : Rename::Partly;
  return r;
}

// Partly is the only status whose text reports counts, taken from the counts the rename filled in.
QString renameText(const Rename& r) {
  switch (r.status) {
    case Rename::Done:
      return QStringLiteral("Konto wurde umbenannt!");
    case Rename::Blank:
      return QStringLiteral("Haushaltstelle und Bezeichnung müssen eingegeben werden!");
    case Rename::Exists:
      return QStringLiteral("Konto bereits vorhanden!");
    case Rename::NotFound:
      return QStringLiteral("Konto nicht gefunden!");
    case Rename::Locked:
      return QStringLiteral("Umbenennen im Moment nicht möglich!\r\nEs wurde nichts umbenannt.");
    case Rename::Partly:
      return QStringLiteral(
                 "Das Konto wurde nur zum Teil umbenannt!\r\n\r\nBuchungen: %1 von %2\r\n"
                 "Standardbuchungen: %3 von %4\r\nKonto: nicht umbenannt\r\n\r\n"
                 "Bitte wiederholen Sie das Umbenennen mit dem alten Konto.")
          .arg(r.bookingsDone)
          .arg(r.bookings)
          .arg(r.standardsDone)
          .arg(r.standards);
  }
  return {};
}

// The account key is stored in its full form, so the new record matches the key comparisons above.
bool standardAnlegen(db::DbServer& standard, const QString& key, StandardRecord v) {
  v.konto = fullKey(key);
  return standard.appendRecord(v.values(standard));
}

}  // namespace vz::buchung
