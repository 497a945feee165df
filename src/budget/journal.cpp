/*
 * Builds the booking journal's sort cycle, filters and sum without touching widgets. Each
 * selection function turns a choice and the clicked value into a bound predicate plus the text the
 * journal shows, and falls back to the always-true alle() for a choice it does not know. The week
 * filter calls the program function WEEK by name, so registerFunctions must run before such a
 * filter is evaluated; datumSelektion calls it itself. summe walks the server under its current
 * filter and puts it back where it stood.
 */
#include "budget/journal.h"

#include <algorithm>
#include <mutex>

#include "budget/budgetyears.h"
#include "budget/etatkonten.h"
#include "core/datefunctions.h"
#include "data/records.h"
#include "platform/base/date.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"
#include "platform/db/expression.h"

namespace vz::journal {

namespace {

// Accepts only the exact form DD.MM.YYYY after trimming: ten characters, dots at index 2 and 5 and
// numeric parts. An impossible day, such as the 31st of a 30-day month, gives an empty Date.
Date parseDatum(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() != 10 || t[2] != u'.' || t[5] != u'.') return {};
  bool d = false, m = false, y = false;
  const int day = t.left(2).toInt(&d), month = t.mid(3, 2).toInt(&m), year = t.mid(6, 4).toInt(&y);
  if (!d || !m || !y || !Date::isValidYmd(year, month, day)) return {};
  return Date::fromYmd(year, month, day);
}

}  // namespace

Sortierung naechsteSortierung(const QString& tag) {
  static const Sortierung cycle[] = {
      {BuchungRecord::Order::DATUM.toString(), QStringLiteral("Buchungsdatum")},
      {BuchungRecord::Order::RDATUM.toString(), QStringLiteral("Rechnungsdatum")},
      {BuchungRecord::Order::BETRAG.toString(), QStringLiteral("Betrag")},
      {BuchungRecord::Order::LEISTUNG.toString(), QStringLiteral("Leistung")},
      {BuchungRecord::Order::EMPF.toString(), QStringLiteral("Empfänger")},
      {BuchungRecord::Order::HHST.toString(), QStringLiteral("Haushalts-Nr.")},
      {BuchungRecord::Order::KONTOBEZ.toString(), QStringLiteral("Kontobezeichnung")},
  };
  constexpr int n = int(std::size(cycle));
  // Compares the trimmed tag case-insensitively, and the modulo wraps the last entry to the first,
  // e.g. KONTOBEZ at i = 6 gives cycle[0], DATUM.
  for (int i = 0; i < n; ++i)
    if (tag.trimmed().compare(cycle[i].tag, Qt::CaseInsensitive) == 0) return cycle[(i + 1) % n];
  // An unknown tag comes back unchanged with an empty caption.
  return {tag, {}};
}

// An expression that is true for every record; the default compares konto with itself.
db::Predicate alle(const char* text) { return db::Predicate::expression(QString::fromLatin1(text)); }

Selektion kontoSelektion(const QString& wahl, const QString& key) {
  // Padded to 27 characters but not cut, unlike etat::kontoSelektion; index 16 on matches substr
  // position 17.
  const QString k = key.leftJustified(etat::kKontoLength, u' ');
  if (wahl == u"1")
    return {db::Predicate::matches(QStringLiteral("substr(konto,1,15)"), k.left(15)), QStringLiteral("Konto-Nr.   ")};
  if (wahl == u"2")
    return {db::Predicate::matches(QStringLiteral("substr(konto,17,16)"), k.mid(16)), QStringLiteral("Konto-Bez. ")};
  if (wahl == u"3") return {db::Predicate::matches(QStringLiteral("konto"), k), QStringLiteral("Konto-Nr.+Bez.")};
  // Any choice other than 1 to 3 shows everything.
  return {alle(), QStringLiteral("Keine   ")};
}

Selektion feldSelektion(int column, const QString& value, bool ja) {
  struct Row {
    int column;
    const char* field;
    const char* yes;
    const char* no;
  };
  // The trailing blanks of the captions are part of the text shown.
  static const Row rows[] = {{2, "empf", "Empfänger", "Keine      "},
                             {3, "leistung", "Leistung", "Keine      "},
                             {8, "kaeufer", "Käufer  ", "Keine    "}};
  for (const Row& r : rows) {
    if (r.column != column) continue;
    // No selects everything, with the same always-true expression for every column.
    if (!ja) return {alle("empf=empf"), QString::fromUtf8(r.no)};
    return {db::Predicate::equals(QString::fromLatin1(r.field), value), QString::fromUtf8(r.yes)};
  }
  // A column missing from the table gives a default Selektion.
  return {};
}

Selektion datumSelektion(const QString& wahl, const QString& bDatum, int jahr) {
  if (wahl == u"1") return {db::Predicate::matches(QStringLiteral("b_datum"), bDatum), bDatum};
  if (wahl == u"2") {
    // The filter below calls WEEK by name, so the functions must be registered before it is
    // evaluated.
    registerFunctions();
    const int n = woche(bDatum);
    // Without a parseable date, only this week-number comparison stays in the filter.
    db::Predicate filter = db::Predicate::compare(QStringLiteral("week(ctod(b_Datum))"), db::CompareOp::Equal, n);
    // ISO week numbers repeat at the turn of the year (late December can be week 1, early
    // January week 52 or 53): the filter keeps to the clicked day's own week, and to the budget
    // year's dates when that day lies in it.
    if (const Date d = parseDatum(bDatum); !d.isEmpty()) {
      // from goes back to the day whose dayOfWeek is 1 and to lies six days later, e.g. a clicked
      // day with dayOfWeek 3 gives from = d - 2 and to = d + 4.
      Date from = d.addDays(1 - d.dayOfWeek());
      Date to = from.addDays(6);
      // Clamped only when the clicked day lies in the budget year; a day outside it keeps its
      // whole week.
      if (d.year() == jahr) {
        from = std::max(from, Date::fromYmd(jahr, 1, 1));
        to = std::min(to, Date::fromYmd(jahr, 12, 31));
      }
      const db::Predicate ab =
          db::Predicate::compare(QStringLiteral("ctod(b_Datum)"), db::CompareOp::GreaterEqual, from);
      const db::Predicate bis = db::Predicate::compare(QStringLiteral("ctod(b_Datum)"), db::CompareOp::LessEqual, to);
      // The text is built by hand from the three parts joined with .and., so windows and printouts
      // show the full condition.
      const QString text =
          filter.text() + QStringLiteral(" .and. ") + ab.text() + QStringLiteral(" .and. ") + bis.text();
      filter = (filter && ab && bis).withText(text);
    }
    return {filter, QString::number(n) + QStringLiteral(". Woche    ")};
  }
  if (wahl == u"3") {
    // Characters 4 and 5 of the date text hold the month; substr counts from 1, mid from 0.
    const QString mm = bDatum.mid(3, 2);
    return {db::Predicate::matches(QStringLiteral("substr(b_datum,4,2)"), mm), QStringLiteral("Monat ") + mm};
  }
  return {alle(), QStringLiteral("Keine   ")};
}

int woche(const QString& datum) {
  const Date d = parseDatum(datum);
  return d.isEmpty() ? 0 : week(Value(d));
}

double summe(db::DbServer& server) {
  const std::uint32_t recno = server.recNo();
  server.suspendNotification();
  double sum = 0;
  // Notifications are held during the walk and resume only after goTo has restored the record.
  for (server.goTop(); !server.eof(); server.skip()) sum += server.fieldGet(BuchungRecord::BETRAG).toNumber();
  server.goTo(recno);
  server.resetNotification();
  return sum;
}

QString summenText(double sum, int year) {
  return transform(sum, QString::fromLatin1(etat::kBetragPicture)) + etat::waehrung(year);
}

void registerFunctions() {
  static std::once_flag once;
  // call_once stops repeated calls, e.g. from registerJournalCommands and datumSelektion, from
  // registering the functions twice. WEEK with no argument takes the week of an empty Value;
  // EURO2DM reads its first argument directly.
  std::call_once(once, [] {
    db::registerFunction(
        QStringLiteral("WEEK"), [](std::span<const Value> a) { return Value(week(a.empty() ? Value() : a[0])); }, 0, 1);
    db::registerFunction(
        QStringLiteral("GETRECHNUNGSJAHR"), [](std::span<const Value>) { return Value(getRechnungsJahr()); }, 0, 0);
    db::registerFunction(
        QStringLiteral("EURO2DM"), [](std::span<const Value> a) { return Value(euro2Dm(a[0].toNumber())); }, 1, 1);
  });
}

}  // namespace vz::journal
