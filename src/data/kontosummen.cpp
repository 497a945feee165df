#include "data/kontosummen.h"

#include <QStringList>
#include <QUuid>
#include <cmath>

#include "core/messageboxes.h"
#include "core/qxuserini.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/base/picture.h"
#include "platform/base/privateprofile.h"
#include "platform/db/dbserver.h"

namespace vz {

namespace {

constexpr int kKeyLength = 27;

QString amount(double value) { return transform(value, u"9,999,999.99").trimmed(); }

// "0200.5200 Papier": budget position and description without their padding.
QString shownKey(const QString& key) {
  const QString position = key.left(15).trimmed();
  const QString description = key.mid(16).trimmed();
  return description.isEmpty() ? position : position + QLatin1Char(' ') + description;
}

// The account's sum again, under its record lock; false when the bookings cannot be read.
bool sumOf(db::DbServer& bookings, const QString& key, std::int64_t& sum) {
  QHash<QString, std::int64_t> one;
  if (!buchungsSummen(bookings, one, key)) return false;
  sum = one.value(kontoSchluessel(key));
  return true;
}

}  // namespace

QString kontoSchluessel(const QString& key) { return key.leftJustified(kKeyLength, u' ', true); }

std::int64_t cents(double amount) { return std::int64_t(std::llround(amount * 100.0)); }

bool buchungsSummen(db::DbServer& bookings, QHash<QString, std::int64_t>& sums, const QString& onlyKey) {
  if (!bookings.used()) return false;
  const int konto = bookings.fieldPos(BuchungRecord::KONTO), betrag = bookings.fieldPos(BuchungRecord::BETRAG);
  if (konto == 0 || betrag == 0) return false;
  const QString wanted = onlyKey.isNull() ? QString() : kontoSchluessel(onlyKey);
  return bookings.scan([&](const db::RecordView& r) {
    if (r.deleted()) return true;
    const QString key = kontoSchluessel(r.fieldValue(konto - 1).toString());
    if (wanted.isNull() || key == wanted) sums[key] += cents(r.fieldValue(betrag - 1).toNumber());
    return true;
  });
}

bool SummenAbweichung::differs() const { return cents(bNeu) != cents(bAlt) || cents(rNeu) != cents(rAlt); }

QString SummenAbweichung::text() const {
  // Only the totals that change: a spent sum off by a booking leaves the rest right when the
  // allotted amount was changed with it, and the other way round.
  QStringList changed;
  if (cents(bNeu) != cents(bAlt)) changed << QStringLiteral("Verbraucht %1 statt %2").arg(amount(bNeu), amount(bAlt));
  if (cents(rNeu) != cents(rAlt)) changed << QStringLiteral("Restmittel %1 statt %2").arg(amount(rNeu), amount(rAlt));
  return QStringLiteral("Konto %1: ").arg(shownKey(konto)) + changed.join(QStringLiteral(", "));
}

QList<SummenAbweichung> kontoSummenAbgleichen(db::DbServer& accounts, db::DbServer& bookings, bool* ok, bool* inOrder) {
  QList<SummenAbweichung> out;
  bool agree = true;
  QHash<QString, std::int64_t> sums;
  const int konto = accounts.fieldPos(KontoRecord::KONTO), vBetr = accounts.fieldPos(KontoRecord::V_BETR),
            bBetr = accounts.fieldPos(KontoRecord::B_BETR), rBetr = accounts.fieldPos(KontoRecord::R_BETR);
  QList<std::uint32_t> differing;
  const bool readable =
      accounts.used() && konto && vBetr && bBetr && rBetr && buchungsSummen(bookings, sums) &&
      accounts.scan([&](const db::RecordView& r) {
        if (r.deleted()) return true;
        const std::int64_t sum = sums.value(kontoSchluessel(r.fieldValue(konto - 1).toString()));
        if (cents(r.fieldValue(bBetr - 1).toNumber()) != sum ||
            cents(r.fieldValue(rBetr - 1).toNumber()) != cents(r.fieldValue(vBetr - 1).toNumber()) - sum)
          differing << r.recNo();
        return true;
      });
  if (ok) *ok = readable;
  if (inOrder) *inOrder = false;
  if (!readable) return out;

  for (std::uint32_t rec : differing) {
    if (!accounts.goTo(rec)) {
      agree = false;
      continue;
    }
    SummenAbweichung a;
    const KontoRecord before = KontoRecord::read(accounts);
    a.konto = before.konto;
    a.bAlt = before.bBetr;
    a.rAlt = before.rBetr;
    std::int64_t sum = 0;
    if (!accounts.rLock()) {
      // Someone writes this account right now; its bookings tell what it should hold.
      if (sumOf(bookings, before.konto, sum)) {
        a.bNeu = double(sum) / 100.0;
        a.rNeu = double(cents(before.vBetr) - sum) / 100.0;
        if (a.differs()) out << a;
        agree = agree && !a.differs();
      } else {
        agree = false;
      }
      continue;
    }
    const KontoRecord locked = KontoRecord::read(accounts);
    if (sumOf(bookings, locked.konto, sum)) {
      a.bAlt = locked.bBetr;
      a.rAlt = locked.rBetr;
      a.bNeu = double(sum) / 100.0;
      a.rNeu = double(cents(locked.vBetr) - sum) / 100.0;
      if (a.differs()) {
        a.berichtigt = accounts.putFields({{bBetr, a.bNeu}, {rBetr, a.rNeu}}) && accounts.commit();
        agree = agree && a.berichtigt;
        out << a;
      }
    } else {
      agree = false;
    }
    accounts.unlock();
  }
  if (inOrder) *inOrder = agree;
  return out;
}

void kontoSummenNachAbbruch(const QString& dataDir, bool nachAbbruch) {
  // Read before the accounts are compared: a mark raised after this read is not this mend's.
  const std::optional<QString> mark = summenOffen(dataDir);
  const db::OpenOptions shared(db::ShareMode::Shared);
  db::DbServer accounts(resolvePath(dataDir + QStringLiteral("ETAT1.DBF")), shared);
  db::DbServer bookings(resolvePath(dataDir + QStringLiteral("ETAT2.DBF")), shared);
  if (!accounts.used() || !bookings.used()) return;
  bool ok = false, inOrder = false;
  const QList<SummenAbweichung> found = kontoSummenAbgleichen(accounts, bookings, &ok, &inOrder);
  accounts.close();
  bookings.close();
  QStringList mended, left;
  for (const SummenAbweichung& a : found) (a.berichtigt ? mended : left) << a.text();
  if (ok && inOrder && mark) summenOffenErledigt(dataDir, mark);
  if (mended.isEmpty() && left.isEmpty()) return;
  QString text = nachAbbruch ? QStringLiteral("Das Programm wurde letztes Mal nicht korrekt beendet.\r\n")
                             : QStringLiteral(
                                   "Beim Schließen eines Buchungsfensters konnten die Summen seines Kontos nicht "
                                   "eingetragen werden.\r\n");
  if (!mended.isEmpty())
    text += QStringLiteral(
                "\r\nDie Summen dieser Konten stimmten nicht mit ihren Buchungen überein und wurden "
                "berichtigt:\r\n") +
            mended.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  if (!left.isEmpty())
    text += QStringLiteral(
                "\r\nDie Summen dieser Konten stimmen nicht mit ihren Buchungen überein und konnten im "
                "Moment nicht berichtigt werden:\r\n") +
            left.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\nBitte später „Datenbanken überprüfen“ aufrufen.\r\n");
  utlMessageInfo(text.trimmed(), QStringLiteral("Hinweis"));
}

bool summenOffenMerken(const QString& dataDir) {
  // A token no one wrote before: a mend compares the mark with what it read at its start, and a
  // count could come back to that value after a mend took it away and another window raised it.
  const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
  PrivateProfile profile(qxuser::path(dataDir));
  const bool written = profile.update(
      [&token](ProfileEdit& edit) { return edit.writeString(qxuser::kEtat, qxuser::kSummenOffen, token); });
  // Read back: only a mark that is there will be honoured (another window's raise may stand there
  // by now, which marks the same).
  return written && summenOffen(dataDir).has_value();
}

std::optional<QString> summenOffen(const QString& dataDir) {
  return PrivateProfile(qxuser::path(dataDir)).readString(qxuser::kEtat, qxuser::kSummenOffen);
}

void summenOffenErledigt(const QString& dataDir, const std::optional<QString>& seen) {
  if (!seen) return;
  PrivateProfile profile(qxuser::path(dataDir));
  profile.update([&seen](ProfileEdit& edit) {
    if (edit.readString(qxuser::kEtat, qxuser::kSummenOffen) != seen) return false;
    edit.deleteEntry(qxuser::kEtat, qxuser::kSummenOffen);
    return true;
  });
}

}  // namespace vz
