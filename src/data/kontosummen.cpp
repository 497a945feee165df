#include "data/kontosummen.h"

#include <QStringList>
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

QList<SummenAbweichung> kontoSummenAbgleichen(db::DbServer& accounts, db::DbServer& bookings, bool* ok) {
  QList<SummenAbweichung> out;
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
  if (!readable) return out;

  for (std::uint32_t rec : differing) {
    if (!accounts.goTo(rec)) continue;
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
        out << a;
      }
    }
    accounts.unlock();
  }
  return out;
}

void kontoSummenNachAbbruch(const QString& dataDir, bool nachAbbruch) {
  const int mark = summenOffen(dataDir);
  const db::OpenOptions shared(db::ShareMode::Shared);
  db::DbServer accounts(resolvePath(dataDir + QStringLiteral("ETAT1.DBF")), shared);
  db::DbServer bookings(resolvePath(dataDir + QStringLiteral("ETAT2.DBF")), shared);
  if (!accounts.used() || !bookings.used()) return;
  bool ok = false;
  const QList<SummenAbweichung> found = kontoSummenAbgleichen(accounts, bookings, &ok);
  accounts.close();
  bookings.close();
  QStringList mended, left;
  for (const SummenAbweichung& a : found) (a.berichtigt ? mended : left) << a.text();
  if (ok && left.isEmpty() && mark > 0) summenOffenErledigt(dataDir, mark);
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

namespace {
int markCount(const std::optional<QString>& value) {
  bool ok = false;
  const int n = value.value_or(QString()).trimmed().toInt(&ok);
  return ok && n > 0 ? n : 0;
}
}  // namespace

bool summenOffenMerken(const QString& dataDir) {
  PrivateProfile profile(qxuser::path(dataDir));
  const bool written = profile.update([](ProfileEdit& edit) {
    const int n = markCount(edit.readString(qxuser::kEtat, qxuser::kSummenOffen));
    return edit.writeString(qxuser::kEtat, qxuser::kSummenOffen, QString::number(n + 1));
  });
  // Read back: only a mark that is there will be honoured.
  return written && summenOffen(dataDir) > 0;
}

int summenOffen(const QString& dataDir) {
  return markCount(PrivateProfile(qxuser::path(dataDir)).readString(qxuser::kEtat, qxuser::kSummenOffen));
}

void summenOffenErledigt(const QString& dataDir, int seen) {
  PrivateProfile profile(qxuser::path(dataDir));
  profile.update([seen](ProfileEdit& edit) {
    if (markCount(edit.readString(qxuser::kEtat, qxuser::kSummenOffen)) != seen) return false;
    edit.deleteEntry(qxuser::kEtat, qxuser::kSummenOffen);
    return true;
  });
}

}  // namespace vz
