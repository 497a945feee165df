/*
 * Builds the record filters for inventory printouts, lists and deletes retired items, and runs the
 * window's print button. inventarDrucken first asks for a standard or own printout. The own
 * printout (answer 2) prints with inventarEigenFilter. The standard printout (answer 1) asks its
 * questions through askInventoryPrint, builds its filter with inventarDruckFilter and prints. For
 * printout "5" it collects the passing record numbers before printing, so that after a previewed
 * run only those records are offered to loescheAusgeschiedene.
 */
#include "inventory/inventardruck.h"

#include "core/datefunctions.h"
#include "core/messageboxes.h"
#include "data/records.h"
#include "inventory/definitionen.h"
#include "inventory/inventarliste.h"
#include "inventory/numbering.h"
#include "inventory/pickers.h"
#include "platform/base/date.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"
#include "printouts/dlgausdruck.h"
#include "printouts/dlginvdruck.h"

namespace vz::inventory {

namespace {

// An expression that holds for every record; isEveryItem treats it, like an empty predicate, as
// "no filter".
const QString kFachFach = QStringLiteral("fach=fach");
// Passes items whose raus field is neither the blank dotted pattern nor empty.
const QString kRetired = QStringLiteral("raus<>'  .  .    ' .and. .not. empty(raus)");

bool isEveryItem(const db::Predicate& p) { return p.isEmpty() || p.text().trimmed() == kFachFach; }

Date toDate(const QDate& d) { return Date::fromYmd(d.year(), d.month(), d.day()); }

}  // namespace

QString inventarWert(const QString& wert) {
  // Blank input becomes "0", and trimmed input gets points for commas, e.g. " 12,50 " → "12.50".
  QString w = wert.trimmed().isEmpty() ? QStringLiteral("0") : wert.trimmed();
  return w.replace(u',', u'.');
}

db::Predicate inventarEigenFilter(const db::Predicate& windowFilter) {
  return isEveryItem(windowFilter) ? db::Predicate::expression(kFachFach) : windowFilter;
}

InventarDruckFilter inventarDruckFilter(const db::Predicate& windowFilter, const InventoryChoice& c,
                                        const QString& currentFach) {
  InventarDruckFilter r;
  db::Predicate f = inventarEigenFilter(windowFilter);
  bool every = isEveryItem(windowFilter);
  // The range applies only when both dates are valid. The bound predicate compares Date values,
  // while the text spells the dates as dd.MM.yyyy. Without a window filter the range replaces the
  // filter; otherwise it is ANDed on.
  if (c.from.isValid() && c.to.isValid()) {
    const QString from = c.from.toString(QStringLiteral("dd.MM.yyyy")),
                  to = c.to.toString(QStringLiteral("dd.MM.yyyy"));
    const QString text = QStringLiteral("ctod(wann)>=ctod('%1') .and. ctod(wann)<=ctod('%2')").arg(from, to);
    const db::Predicate range =
        db::Predicate::compare(QStringLiteral("ctod(wann)"), db::CompareOp::GreaterEqual, toDate(c.from)) &&
        db::Predicate::compare(QStringLiteral("ctod(wann)"), db::CompareOp::LessEqual, toDate(c.to));
    f = every ? range.withText(text) : (f && range).withText(f.text() + QStringLiteral(" .and. (") + text + u')');
    // A range counts as a filter, so "1"/"2" no longer narrow to the current subject.
    every = false;
  }
  const QString wahl = c.druckwahl.trimmed();
  if (wahl == QLatin1String("1") || wahl == QLatin1String("2")) {
    // The subject is padded to five characters, e.g. "PH" → "PH   ", before it is compared.
    if (every) {
      const QString fach = padded(currentFach, 5);
      f = db::Predicate::equals(InventarRecord::FACH.toString(), fach)
              .withText(QStringLiteral("fach='") + fach + u'\'');
      r.fachHinweis = true;
    }
  } else if (wahl == QLatin1String("4")) {
    const QString wert = inventarWert(c.wert);
    // The point form is turned back to commas for readNumber, and an unreadable threshold compares
    // as 0. The text's "=… .or. >…" spells out the bound GreaterEqual.
    const double value = readNumber(QString(wert).replace(u'.', u',')).value_or(0);
    f = (f && db::Predicate::compare(QStringLiteral("Preis_Eu"), db::CompareOp::GreaterEqual, value))
            .withText(f.text() + QStringLiteral(".and. (Preis_Eu=") + wert + QStringLiteral(".or. preis_Eu>") + wert +
                      u')');
  } else if (wahl == QLatin1String("5")) {
    // Replaces the whole filter, so the window filter and any date range are dropped for the
    // retired printout.
    f = db::Predicate::expression(kRetired);
  } else if (wahl == QLatin1String("6")) {
    // The location is padded to twenty characters before the equality test.
    const QString ort = padded(c.location, 20);
    f = (f && db::Predicate::equals(InventarRecord::ORT.toString(), ort))
            .withText(f.text() + QStringLiteral(".and. ort='") + ort + u'\'');
  }
  r.filter = f;
  return r;
}

QList<std::uint32_t> inventarAuswahl(const db::Predicate& filter) {
  QList<std::uint32_t> records;
  // Opens its own table of the file, so the window's server keeps its position; a failed open
  // yields an empty list.
  auto items = openDataTable(QStringLiteral("INVENTAR.DBF"));
  if (!items) return records;
  items->scan([&](const db::RecordView& r) {
    if (!r.deleted() && filter.test(r)) records << r.recNo();
    return true;
  });
  return records;
}

std::optional<int> loescheAusgeschiedene(const QList<std::uint32_t>& records) {
  auto items = openDataTable(QStringLiteral("INVENTAR.DBF"));
  // No lock, no deletion: a failed open or lock returns nullopt before any record is touched.
  if (!items || !lockFile(*items)) return std::nullopt;
  int deleted = 0;
  for (std::uint32_t recno : records) {
    // Each record is checked again, and gone, already deleted or no longer retired records are
    // skipped.
    if (!items->goTo(recno) || items->deleted()) continue;
    if (!isRetired(items->fieldGet(InventarRecord::RAUS).toString())) continue;
    if (items->deleteRecord()) ++deleted;
  }
  const bool committed = items->commit();
  // The lock is released whether or not the commit succeeded; a failed commit also reports
  // nullopt.
  items->unlock();
  if (!committed) return std::nullopt;
  return deleted;
}

void inventarDrucken(QWidget* owner, db::DbServer& server, const QString& filterAnzeige) {
  DlgAusdruck frage(owner);
  // Continues only when the question is accepted with answer 1 or 2.
  if (frage.exec() != 1 || (frage.ergebnis() != 1 && frage.ergebnis() != 2)) return;
  PrintRequest request;
  request.owner = owner;
  request.list = &server;
  request.listFilterAnzeige = filterAnzeige;
  request.ergebnis = frage.ergebnis();
  if (request.ergebnis == 2) {
    request.inventoryFilter = inventarEigenFilter(server.filter());
    printList(PrintList::Inventory, request);
    return;
  }
  getDefRaum();
  InventoryChoice choice;
  const bool asked = askInventoryPrint(owner, choice, [owner](QString& location) {
    DlgRaumWahl wahl(owner);
    // Only OK chooses: the frame and Escape cancel like "&Abbruch".
    if (wahl.exec() != 1) return false;
    location = wahl.auswahl();
    return true;
  });
  if (!asked) return;
  // At end of file there is no current item, so the subject is empty.
  const QString fach = server.eof() ? QString() : server.fieldGet(InventarRecord::FACH).toString();
  const InventarDruckFilter f = inventarDruckFilter(server.filter(), choice, fach);
  if (f.fachHinweis)
    utlMessageInfo(QStringLiteral("Ausdruck erfolgt für das Fach ") + padded(fach, 5), QStringLiteral("Hinweis"));
  request.inventory = choice;
  // The heading names the value as the filter compares it.
  if (choice.druckwahl.trimmed() == QLatin1String("4")) request.inventory.wert = inventarWert(choice.wert);
  request.inventoryFilter = f.filter;
  const bool retired = choice.druckwahl.trimmed() == QLatin1String("5");
  // The items the printout shows, to delete exactly those afterwards.
  const QList<std::uint32_t> printed = retired ? inventarAuswahl(f.filter) : QList<std::uint32_t>();
  const PrintRun run = printList(PrintList::Inventory, request);
  // Deletion is offered only after a valid, previewed run of the retired printout that found
  // records.
  if (!retired || !run.valid || !run.previewed || printed.isEmpty()) return;
  if (!utlMessageYesNo(QStringLiteral("Soll das ausgedruckte Inventar in der Datei gelöscht werden?"),
                       QStringLiteral("Abfrage"), 2))
    return;
  const std::optional<int> n = loescheAusgeschiedene(printed);
  // Moves the window's table to its first record after the deletion attempt.
  server.goTop();
  if (!n)
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), QStringLiteral("Hinweis"));
  else
    utlMessageInfo(QStringLiteral("Daten wurden gelöscht!"), QStringLiteral("Hinweis"));
}

}  // namespace vz::inventory
