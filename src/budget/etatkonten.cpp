/*
 * Table work for budget accounts, bookings and suppliers, with no widgets involved. Lookups over a
 * whole table either open their own shared server on the file (kontoExists, refersTo,
 * lieferantenListe) or walk the caller's server and put it back on its record through StayOnRecord
 * (summen, sucheKonto). Keys are compared with trailing blanks removed and, in filters, padded and
 * cut to kKontoLength so slices fall on fixed positions. Deleting an account and setting its
 * allotted amount take the record lock, change the current record and release the lock before
 * returning.
 */
#include "budget/etatkonten.h"

#include <QFileInfo>
#include <optional>

#include "core/datefunctions.h"
#include "data/records.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"

namespace vz::etat {

namespace {

// Strips only trailing blanks, e.g. "4711  " becomes "4711"; leading blanks stay and count in
// comparisons.
QString trimRight(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

// Holds the server's notifications and brings it back to its record.
class StayOnRecord {
 public:
  // The record number is taken before notifications are held; the destructor restores the record
  // first and resumes notifications only after that.
  explicit StayOnRecord(db::DbServer& s) : m_server(s), m_recno(s.recNo()) { s.suspendNotification(); }
  ~StayOnRecord() {
    m_server.goTo(m_recno);
    m_server.resetNotification();
  }
  // Not copyable, because a copy would restore the record and resume notifications a second time.
  StayOnRecord(const StayOnRecord&) = delete;
  StayOnRecord& operator=(const StayOnRecord&) = delete;

 private:
  db::DbServer& m_server;
  std::uint32_t m_recno;
};

// Whether a table of the data directory holds a record (not deleted) with that KONTO. nullopt
// when the table exists but cannot be read.
std::optional<bool> refersTo(const QString& file, const QString& key) {
  const QString path = resolvePath(file);
  // A missing table holds no references, so the account counts as unused; a table that exists but
  // cannot be opened gives nullopt.
  if (!QFileInfo::exists(path)) return false;
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
  if (!s.used()) return std::nullopt;
  const int pos = s.fieldPos(KontoRecord::KONTO);
  // fieldPos is 1-based and 0 means the table has no KONTO field, which also counts as no
  // reference; fieldValue below takes the 0-based pos - 1.
  if (pos == 0) return false;
  const QString wanted = trimRight(key);
  bool found = false;
  // Deleted records are passed over with true, and the callback returns false at the first match
  // to end the scan.
  const bool ok = s.scan([&](const db::RecordView& r) {
    if (r.deleted()) return true;
    found = trimRight(r.fieldValue(pos - 1).toString()) == wanted;
    return !found;
  });
  // A scan that fails after a match still reports the match; only a failure with nothing found
  // counts as unreadable.
  if (!ok && !found) return std::nullopt;
  return found;
}

}  // namespace

QString kontoKey(const QString& nummer, const QString& bezeichnung) {
  // Pads without cutting, e.g. "12" and "Papier" give "12", 13 blanks, one blank and "Papier", so
  // the description starts at position 17.
  return nummer.leftJustified(15, u' ') + u' ' + bezeichnung;
}

bool kontoExists(const QString& etat1File, const QString& key) {
  db::DbServer s(resolvePath(etat1File), db::OpenOptions(db::ShareMode::Shared, true));
  // A table that cannot be opened reports no account.
  if (!s.used()) return false;
  const QString wanted = trimRight(key);
  bool found = false;
  s.scan([&](const db::RecordView& r) {
    if (r.deleted()) return true;
    // The field index is looked up on each record, and trailing blanks on either side do not
    // affect the comparison.
    found = trimRight(r.fieldValue(r.fieldIndex(KontoRecord::KONTO)).toString()) == wanted;
    return !found;
  });
  return found;
}

db::Predicate kontoSelektion(const QString& wahl, const QString& key) {
  // The key is padded and cut to exactly 27 characters so the slices fall on fixed places: indexes
  // 0 to 14 are the position, and index 16 on is the description, which the 1-based substr calls
  // position 17.
  const QString k = key.leftJustified(kKontoLength, u' ').left(kKontoLength);
  if (wahl == u"1") return db::Predicate::matches(QStringLiteral("substr(konto,1,15)"), k.left(15));
  if (wahl == u"2") return db::Predicate::matches(QStringLiteral("substr(konto,17,16)"), k.mid(16));
  if (wahl == u"3") return db::Predicate::matches(QStringLiteral("konto"), k);
  // An expression that is true for every record, so every account is selected.
  if (wahl == u"4") return db::Predicate::expression(QStringLiteral("konto=konto"));
  // An unknown choice yields a default-built predicate.
  return {};
}

db::Predicate buchungsFilter(const QString& key) {
  // Padding and cutting to 27 characters makes the key compare equal to the fixed-width stored
  // field.
  return db::Predicate::equals(QStringLiteral("Konto"), key.leftJustified(kKontoLength, u' ').left(kKontoLength));
}

// DM only for a year known to be before the euro; amounts of an unknown year are the current euros.
QString waehrung(int year) { return year > 0 && year < 2002 ? QStringLiteral(" DM") : QStringLiteral(" EU"); }

Summen summen(db::DbServer& server) {
  Summen s;
  // Puts the server back on its record and resumes notifications on every return path.
  StayOnRecord stay(server);
  for (server.goTop(); !server.eof(); server.skip()) {
    s.verfuegung += server.fieldGet(KontoRecord::V_BETR).toNumber();
    s.verbraucht += server.fieldGet(KontoRecord::B_BETR).toNumber();
    s.rest += server.fieldGet(KontoRecord::R_BETR).toNumber();
  }
  return s;
}

QString summenText(const Summen& s, int year) {
  const QString suffix = waehrung(year);
  const QString pic = QString::fromLatin1(kBetragPicture);
  // Each amount uses the amount picture and the year's currency suffix, and an empty line
  // separates the three lines.
  const QString gap = QStringLiteral("\r\n\r\n");
  return QStringLiteral("Gesamtverfügungsbetrag: ") + transform(s.verfuegung, pic) + suffix + gap +
         QStringLiteral("Verbrauchte Mittel") + QString(15, u' ') + QStringLiteral(": ") +
         transform(s.verbraucht, pic) + suffix + gap + QStringLiteral("Restmittel") + QString(31, u' ') +
         QStringLiteral(": ") + transform(s.rest, pic) + suffix;
}

std::uint32_t sucheKonto(db::DbServer& server, const QString& text) {
  const QString wanted = text.trimmed().toUpper();
  StayOnRecord stay(server);
  for (server.goTop(); !server.eof(); server.skip())
    if (server.fieldGet(KontoRecord::KONTO).toString().left(wanted.size()).toUpper() == wanted) return server.recNo();
  return 0;
}

LoeschGrund loeschPruefung(db::DbServer& accounts, const QString& dataDir) {
  // Nonzero allotted or spent amounts block the delete first; R_BETR is not checked.
  if (accounts.fieldGet(KontoRecord::V_BETR).toNumber() != 0 || accounts.fieldGet(KontoRecord::B_BETR).toNumber() != 0)
    return LoeschGrund::Betraege;
  const QString key = accounts.fieldGet(KontoRecord::KONTO).toString();
  // Bookings are checked before standard bookings, and the first unreadable table or first
  // reference ends the check, e.g. an unreadable ETAT2.DBF gives NichtLesbar without STANDARD.DBF
  // being opened.
  for (const char* table : {"ETAT2.DBF", "STANDARD.DBF"}) {
    const std::optional<bool> used = refersTo(dataDir + QString::fromLatin1(table), key);
    if (!used) return LoeschGrund::NichtLesbar;
    if (*used) return LoeschGrund::Buchungen;
  }
  return LoeschGrund::Frei;
}

bool kontoAnlegen(db::DbServer& accounts, const QString& key) {
  // Appends one record whose values come from a KontoRecord with only konto set.
  return accounts.appendRecord(KontoRecord{.konto = key}.values(accounts));
}

bool kontoLoeschen(db::DbServer& accounts) {
  if (!accounts.rLock()) return false;
  const bool ok = accounts.deleteRecord();
  // Unlocks whether or not the delete succeeded.
  accounts.unlock();
  return ok;
}

bool verfuegungSetzen(db::DbServer& accounts, double amount) {
  if (!accounts.rLock()) return false;
  KontoRecord konto = KontoRecord::read(accounts);
  konto.vBetr = amount;
  // The rest is derived from the stored spent amount, not from the old rest, e.g. amount 1000 with
  // B_BETR 250 gives R_BETR 750.
  konto.rBetr = amount - konto.bBetr;
  const bool ok = accounts.putFields(konto.values(accounts));
  accounts.unlock();
  return ok;
}

double betragAusText(const QString& text) {
  // Tries the amount picture first, then a plain number, and falls back to 0 when neither reads.
  return readNumber(text, QString::fromLatin1(kBetragPicture)).value_or(readNumber(text).value_or(0.0));
}

QStringList lieferantenListe(const QString& dataDir) {
  QStringList out;
  db::DbServer s(resolvePath(dataDir + QStringLiteral("Etat3.DBF")), db::OpenOptions(db::ShareMode::Shared, true));
  if (!s.used()) return out;
  // Deleted suppliers are hidden before goTop, so the walk leaves them out.
  s.setDeletedHidden(true);
  s.setIndex(dataDir + QStringLiteral("Etat3"));
  for (s.goTop(); !s.eof(); s.skip()) out << s.fieldGet(LieferantRecord::LIEFERER).toString();
  return out;
}

DatumsPruefung datumPruefen(const QString& fieldText) {
  const QString t = fieldText.trimmed();
  DatumsPruefung p;
  p.text = fieldText;
  const DateEntryProblem problem = dateEntryProblem(t);
  // With no problem the text stays as given, untrimmed, and the message stays empty.
  if (problem.isNone()) return p;
  const Date d = ctod(t);
  p.caption = problem.caption;
  p.message = problem.text;
  // A missing century puts the caret at position 10; any other problem puts it at 0.
  p.caret = problem.kind == DateEntryProblem::Kind::NoCentury ? 10 : 0;
  // A text that denotes a date shows it in full; one that denotes none stays as typed, so that
  // the user corrects it instead of typing it again, and OK refuses it until then.
  if (!d.isEmpty()) p.text = dtoc(d);
  return p;
}

// ctod reads the trimmed text and dtos turns the resulting date into its sort form.
QString sortierDatum(const QString& datum) { return dtos(ctod(datum.trimmed())); }

}  // namespace vz::etat
