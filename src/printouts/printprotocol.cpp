/*
 * Drives every list window's printout through one sequence. A static table of PrintRow entries
 * describes each list. printList takes a row and a PrintRequest, asks the standard/own question
 * where the row allows it, and reads the directories and the list table's filter and order. It
 * then fills a Plan with the report file, heading variables, index and filter, and hands it to
 * runReport. runReport copies the plan into the returned PrintRun, builds the report object,
 * previews it on the default printer and closes it. Early returns leave reportMade false, so it
 * tells whether a report was reached.
 */
#include "printouts/printprotocol.h"

#include <QRegularExpression>

#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/displaynames.h"
#include "platform/base/date.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/report/rpreport.h"
#include "printouts/dlgausdruck.h"
#include "printouts/dlgausdruckwahl.h"
#include "printouts/dlggrenzen.h"
#include "users/logtable.h"

namespace vz {

namespace {

// Progress text passed to every preview.
const QString kProgress = QStringLiteral("Es wird gedruckt...");
const QString kOwnCaption = QStringLiteral("Eigener Report drucken");

// Appends a slash to a non-empty directory so file names can be concatenated, e.g. "rep" becomes
// "rep/"; an empty directory stays empty.
QString withSlash(QString dir) {
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

// The short message of a print that cannot run.
void tell(PrintRun& run, const QString& text) {
  // The text is also kept in the run, so the caller can see why nothing printed, besides the
  // message box.
  run.message = text;
  utlMessageInfo(text, QStringLiteral("Drucken"));
}

}  // namespace

const QList<PrintRow>& printRows() {
  // Built once, on the first call, by the immediately invoked lambda. The list must stay non-empty
  // because printRow falls back to its front.
  static const QList<PrintRow> rows = [] {
    QList<PrintRow> r;
    auto add = [&r](PrintRow row) { r.append(std::move(row)); };
    // Rows without a reportFile (journal, bookings, budget, inventory) get their file in
    // printList's switch, from the order tag or from a question. The own* fields are read only
    // when the answer is 2, which requires choice to be true.
    add({.list = PrintList::Journal,
         .window = QStringLiteral("DTAJOURNAL"),
         .choice = true,
         .variables = {QStringLiteral("Header2")},
         .order = true,
         .filter = true,
         .caption = QStringLiteral("Etat-Buchungen drucken"),
         .printFile = QStringLiteral("ETAT.PRN"),
         .title = QStringLiteral("Etat-Buchungen "),
         .plus = true,
         .ownSource = QStringLiteral("Etat2"),
         .ownHeader2 = true,
         .ownOrder = true,
         .ownFilter = true,
         .ownPrintFile = QStringLiteral("ETAT2.PRN"),
         .ownTitle = QStringLiteral("Buchungen")});
    add({.list = PrintList::Bookings,
         .window = QStringLiteral("DTABUCHUNG"),
         .variables = {QStringLiteral("Header2")},
         .order = true,
         .filter = true,
         .caption = QStringLiteral("Etat-Buchungen drucken"),
         .printFile = QStringLiteral("ETAT.PRN"),
         .title = QStringLiteral("Etat-Buchungen "),
         .plus = true});
    add({.list = PrintList::Budget,
         .window = QStringLiteral("DTAETAT"),
         .choice = true,
         .variables = {QStringLiteral("Header")},
         .order = true,
         .filter = true,
         .caption = QStringLiteral("Etat-Gesamtüberblick drucken"),
         .printFile = QStringLiteral("ETAT1.PRN"),
         .title = QStringLiteral("Etat-Gesamtüberblick "),
         .ownSource = QStringLiteral("Etat1"),
         .ownOrder = true,
         .ownFilter = true,
         .ownPrintFile = QStringLiteral("ETAT1.PRN"),
         .ownTitle = QStringLiteral("Buchungen")});
    // Suppliers is the only choice row with a fixed standard file; the switch leaves it to the
    // default branch.
    add({.list = PrintList::Suppliers,
         .window = QStringLiteral("DTALIEFERANT"),
         .choice = true,
         .reportFile = QStringLiteral("ETAT3.RPT"),
         .order = true,
         .caption = QStringLiteral("Etat-Lieferantenüberblick drucken"),
         .printFile = QStringLiteral("ETAT3.PRN"),
         .title = QStringLiteral("Etat-Lieferanten "),
         .ownSource = QStringLiteral("Etat3"),
         .ownOrder = true,
         .ownPrintFile = QStringLiteral("ETAT3.PRN"),
         .ownTitle = QStringLiteral("Lieferanten-Daten")});
    add({.list = PrintList::Inventory,
         .window = QStringLiteral("DTAINVENTAR"),
         .choice = true,
         .variables = {QStringLiteral("Header1"), QStringLiteral("Header2")},
         .order = true,
         .filter = true,
         .caption = QStringLiteral("Inventar drucken"),
         .printFile = QStringLiteral("INVENTAR.PRN"),
         .title = QStringLiteral("Inventar "),
         .plus = true,
         .ownSource = QStringLiteral("Inventar"),
         .ownOrder = true,
         .ownFilter = true,
         .ownPrintFile = QStringLiteral("INVENTAR.PRN"),
         .ownTitle = QStringLiteral("Inventar-Daten")});
    add({.list = PrintList::Subjects,
         .window = QStringLiteral("INVENTARFACH"),
         .reportFile = QStringLiteral("FachDef.RPT"),
         .order = true,
         .caption = QStringLiteral("Fachdefinitionen drucken"),
         .printFile = QStringLiteral("FACHDEF.PRN"),
         .title = QStringLiteral("Fachdefinitionsliste ")});
    add({.list = PrintList::Rooms,
         .window = QStringLiteral("INVENTARRAUM"),
         .reportFile = QStringLiteral("RaumDef.RPT"),
         .order = true,
         .caption = QStringLiteral("Standortdefinitionen drucken"),
         .printFile = QStringLiteral("FACHDEF.PRN"),
         .title = QStringLiteral("Standortdefinitionsliste ")});
    add({.list = PrintList::Kinds,
         .window = QStringLiteral("INVENTARART"),
         .reportFile = QStringLiteral("ArtDef.RPT"),
         .order = true,
         .caption = QStringLiteral("Artdefinitionen drucken"),
         .printFile = QStringLiteral("ARTDEF.PRN"),
         .title = QStringLiteral("Artdefinitionsliste ")});
    // The user log has no choice and no fixed file or title; the switch derives them from the
    // workstation. filter being true lets its recno condition reach the report.
    add({.list = PrintList::UserLog,
         .window = QStringLiteral("PROTOKOLL"),
         .filter = true,
         .caption = QStringLiteral("Benutzerprotokoll drucken"),
         .printFile = QStringLiteral("Protok.PRN")});
    // Own printouts take their file and title from the request's current definition.
    add({.list = PrintList::OwnPrintouts,
         .window = QStringLiteral("DTAAUSDRUCKE"),
         .caption = QStringLiteral("Eigene Ausdrucke "),
         .printFile = QStringLiteral("VUZIRE.PRN")});
    return r;
  }();
  return rows;
}

// Linear search; a value not in the table yields the first row, the journal's.
const PrintRow& printRow(PrintList list) {
  for (const PrintRow& row : printRows())
    if (row.list == list) return row;
  return printRows().front();
}

// Each entry holds the tag, the standard report, the sort text for the heading, and whether the
// bookings window may use it; the journal takes every entry.
const QList<BookingOrder>& bookingOrders() {
  static const QList<BookingOrder> orders = {
      {QStringLiteral("DATUM"), QStringLiteral("ETAT2_1.RPT"), QStringLiteral("Buchungsdatum"), true},
      {QStringLiteral("HHST"), QStringLiteral("ETAT2_2.RPT"), QStringLiteral("Haushaltsstelle"), false},
      {QStringLiteral("KONTOBEZ"), QStringLiteral("ETAT2_3.RPT"), QStringLiteral("Kontobezeichnung"), false},
      {QStringLiteral("EMPF"), QStringLiteral("ETAT2_4.RPT"), QStringLiteral("Empfänger"), true},
      {QStringLiteral("LEISTUNG"), QStringLiteral("ETAT2_5.RPT"), QStringLiteral("Leistung"), true},
      {QStringLiteral("BETRAG"), QStringLiteral("ETAT2_6.RPT"), QStringLiteral("Betrag"), true},
      {QStringLiteral("RDATUM"), QStringLiteral("ETAT2_7.RPT"), QStringLiteral("Rechungsdatum"), true},
  };
  return orders;
}

// Delegates to orderCaption for the INVENTAR table. printList treats an empty result as a tag
// without a standard printout.
QString inventorySortText(const QString& tag) { return orderCaption(u"INVENTAR", tag); }

db::Predicate bookingDateRange(const QDate& from, const QDate& to) {
  // The QDate parts are rebuilt as Date values so they can go into the compare predicates and be
  // formatted by dtoc.
  const Date f = Date::fromYmd(from.year(), from.month(), from.day());
  const Date t = Date::fromYmd(to.year(), to.month(), to.day());
  const db::Predicate range = db::Predicate::compare(QStringLiteral("ctod(b_Datum)"), db::CompareOp::GreaterEqual, f) &&
                              db::Predicate::compare(QStringLiteral("ctod(b_Datum)"), db::CompareOp::LessEqual, t);
  // The text replaces whatever the && produced, so it reads as one xBase condition that printList
  // can join to another filter's text with .and.
  return range.withText(
      QStringLiteral("(ctod(b_Datum)>=ctod('%1') .and. ctod(b_Datum)<=ctod('%2'))").arg(dtoc(f), dtoc(t)));
}

// "sub/Liste.rpt" and "sub\Liste.rpt" pass. "/x", "C:x", "../x", "a//b" and "a/" fail; the last
// two fail because one of their split parts is empty.
bool isSafeReportName(const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.startsWith(QLatin1Char('\\'))) return false;
  if (n.contains(QLatin1Char(':')) || n.contains(QChar(0))) return false;
  // Both slash kinds separate parts, so a backslash path is checked the same way before printList
  // turns it into slashes.
  static const QRegularExpression parts(QStringLiteral("[/\\\\]"));
  for (const QString& part : n.split(parts))
    if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".")) return false;
  return true;
}

namespace {

// Everything one printout needs, filled by printList and read only by runReport.
struct Plan {
  QString file;  // relative to the report directory
  // Name/value pairs set on the report in this order, after Schule.
  QList<QPair<QString, QString>> variables;
  bool order = false;
  // The list's order bag; for the bookings window, printList adds the .cdx extension.
  QString indexFile;
  bool filterSet = false;
  db::Predicate filter;
  QString caption, printFile, title;
  bool plus = false;
  // Extra table alias to file mappings handed to the report constructor; only the user log sets
  // one.
  QList<report::TableMapEntry> tableMap;
  QString workstation;  // the user log's
};

// The report object: made, given what the plan says when it can run, previewed, closed.
void runReport(PrintRun& run, const Plan& plan, const PrintRequest& request, const QString& reportDir,
               const QString& dataDir, const QString& tag) {
  // The run records what was intended before the report object exists, so even an invalid report
  // leaves its path and settings in the result.
  run.reportFile = reportDir + plan.file;
  run.variables = plan.variables;
  run.caption = plan.caption;
  run.printFile = plan.printFile;
  run.title = plan.title;
  run.plus = plan.plus;
  run.order = plan.order;
  // Index and tag are recorded only when the plan lets the order reach the report.
  if (plan.order) {
    run.indexFile = plan.indexFile;
    run.tag = tag;
  }
  run.filterSet = plan.filterSet;
  run.filter = plan.filter;

  report::RpReport rpt(request.owner, run.reportFile, dataDir, plan.tableMap);
  run.reportMade = true;
  // An invalid report skips all settings and the preview; its failure text goes into run.message,
  // and the report shows its own error.
  run.valid = rpt.isValid();
  if (run.valid) {
    // The page head names the school.
    rpt.setVariableValue(QStringLiteral("Schule"), globalText("CNS"));
    // Plan variables follow Schule, in plan order.
    for (const auto& v : plan.variables) rpt.setVariableValue(v.first, v.second);
    // Without a tag (no list, or a list without an order) no index is set, even when the plan asks
    // for the order.
    if (plan.order && !tag.isEmpty()) rpt.setIndex(plan.indexFile, tag);
    if (plan.filterSet) rpt.setFilterExpression(plan.filter);
    rpt.printerDevice().setPrinterToDefault();
    // plus rows pass true and 3 as the preview's last two arguments, other rows false and 0; the
    // return value is kept as previewed.
    run.previewed = rpt.printPreview(plan.caption, plan.printFile, plan.title, kProgress, plan.plus, plan.plus ? 3 : 0);
    // Only the user log sets workstation.
    if (!plan.workstation.isEmpty()) {
      // The preview has released the log table; it may be replaced now.
      rpt.close();
      // Answering yes creates the log anew with kLogCapacity; the result is kept in logRenewed.
      if (utlMessageYesNo(
              QStringLiteral("Soll das Benutzerprotokoll gelöscht werden?\r\nEin neues wird wieder angelegt."),
              QStringLiteral("Benutzerprotokoll"), 2))
        run.logRenewed = log_Anl(kLogCapacity);
    }
  } else {
    run.message = rpt.failureMessage();
    rpt.showError();
  }
  // Reached on both paths, so the report object is closed even after a failure.
  rpt.close();
}

}  // namespace

PrintRun printList(const PrintRow& row, const PrintRequest& request) {
  // Every cancel or refusal returns this run with reportMade false; only runReport fills the
  // report fields.
  PrintRun run;

  // 1. Standard printout or own one.
  int ergebnis = 1;
  // A window that already asked passes 1 or 2; any other nonzero answer ends the sequence
  // silently. Rows without choice always print the standard report.
  if (row.choice && request.ergebnis != 0) {
    ergebnis = request.ergebnis;
    if (ergebnis != 1 && ergebnis != 2) return run;
  } else if (row.choice) {
    DlgAusdruck choice(request.owner);
    // A result of 2 from exec() ends the sequence without printing; otherwise the answer from
    // ergebnis() must again be 1 or 2.
    if (choice.exec() == 2) return run;
    ergebnis = choice.ergebnis();
    if (ergebnis != 1 && ergebnis != 2) return run;
  }

  // 2. Directories and the list's state.
  const QString reportDir =
      withSlash(request.reportDirectory.isEmpty() ? globalText("CREPPFAD") : request.reportDirectory);
  // Empty request directories fall back to the store's CREPPFAD and CDATPFAD entries.
  const QString dataDir = withSlash(request.dataDirectory.isEmpty() ? globalText("CDATPFAD") : request.dataDirectory);
  db::Predicate listFilter;
  QString tag, indexFile;
  // Without a list table, the tag, index file and filter stay empty, so no index is set and
  // tag-based files cannot be found.
  if (request.list) {
    listFilter = request.list->filter();
    // The order name, trimmed and upper-cased, becomes the tag that picks the booking and
    // inventory files, e.g. " invent2" gives INVENT2.
    tag = request.list->orderInfo(db::OrderInfoKind::Name).toString().trimmed().toUpper();
    indexFile = request.list->orderBagName().trimmed();
  }

  Plan plan;
  plan.indexFile = indexFile;

  if (ergebnis == 2) {
    // Own printout of the window's table.
    run.own = true;
    // The picker gets the row's own source and the data directory; any result from exec() other
    // than 1 cancels.
    DlgAusdruckWahl pick(request.owner, row.ownSource, dataDir);
    if (pick.exec() != 1) return run;
    const QString picked = pick.report().trimmed();
    if (picked == QLatin1String(".rpt")) return run;  // an empty list
    if (!isSafeReportName(picked)) {
      tell(run, QStringLiteral("Der Report %1 liegt nicht im Report-Verzeichnis und wird nicht gedruckt.").arg(picked));
      return run;
    }
    // Backslashes become slashes so the name can be appended to the report directory, e.g.
    // "sub\Liste.rpt" becomes "sub/Liste.rpt".
    plan.file = QString(picked).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Header2 is the only variable an own printout gets, and only on rows that ask for it.
    if (row.ownHeader2) plan.variables.append({QStringLiteral("Header2"), QString()});
    plan.order = row.ownOrder;
    // Own printouts keep plus false, and their indexFile is the list's order bag as read above.
    if (row.ownFilter) {
      plan.filterSet = true;
      plan.filter = listFilter;
      // For the inventory, the window's composed filter wins. Without it, an empty list filter, or
      // one that is just fach=fach, becomes the expression fach=fach; any other list filter is
      // kept.
      if (row.list == PrintList::Inventory && !request.inventoryFilter.isEmpty()) {
        plan.filter = request.inventoryFilter;
      } else if (row.list == PrintList::Inventory) {
        const db::Predicate subject = db::Predicate::expression(QStringLiteral("fach=fach"));
        if (listFilter.isEmpty() || listFilter.text().trimmed() == QLatin1String("fach=fach")) plan.filter = subject;
      }
    }
    plan.caption = kOwnCaption;
    plan.printFile = row.ownPrintFile;
    plan.title = row.ownTitle;
    runReport(run, plan, request, reportDir, dataDir, tag);
    return run;
  }

  // 3. Standard printout: file and headings.
  plan.caption = row.caption;
  plan.printFile = row.printFile;
  plan.title = row.title;
  plan.plus = row.plus;
  plan.order = row.order;
  plan.filterSet = row.filter;
  plan.filter = listFilter;
  plan.file = row.reportFile;

  switch (row.list) {
    case PrintList::Journal:
    case PrintList::Bookings: {
      const bool journal = row.list == PrintList::Journal;
      QString header2 = QStringLiteral("SORTIERUNG: ");
      // Tags are unique in bookingOrders, so at most one entry matches. E.g. the tag HHST matches
      // in the journal (ETAT2_2.RPT, sort text Haushaltsstelle) but not in the bookings window,
      // because its flag is false.
      for (const BookingOrder& o : bookingOrders())
        if (o.tag == tag && (journal || o.bookingsWindow)) {
          header2 += o.sortText;
          plan.file = o.reportFile;
        }
      // Neither row has a fixed file, so an empty file here means the tag matched no usable entry.
      if (plan.file.isEmpty()) {
        tell(run, QStringLiteral("Für diese Sortierung gibt es keinen Standard-Ausdruck."));
        return run;
      }
      // The heading then reads e.g. "SORTIERUNG: Buchungsdatum /  Filter: " followed by the list
      // filter's text.
      header2 += QStringLiteral(" /  Filter: ") + listFilter.text();
      // The bookings window prints through the list's index file with the .cdx extension; the
      // journal keeps the bare bag name and may narrow the print by date instead.
      if (!journal) {
        plan.indexFile = indexFile + QStringLiteral(".cdx");
      } else if (utlMessageYesNo(QStringLiteral("Ausdruck zeitlich eingrenzen?"), QStringLiteral("Abfrage"))) {
        DlgGrenzen range(request.owner);
        range.setCaption(QStringLiteral("Journaldruck"));
        // Cancelling the range dialog ends the sequence without printing.
        if (range.exec() != 1) return run;
        const QDate from = range.von(), to = range.bis();
        header2 += QStringLiteral("  /  Zeitliche Eingrenzung: von %1 bis %2")
                       .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")));
        const db::Predicate dates = bookingDateRange(from, to);
        // With no list filter text, the date range stands alone. Otherwise both are ANDed and
        // their texts are joined with .and., so the text matches the combined condition.
        plan.filter =
            listFilter.text().trimmed().isEmpty()
                ? dates
                : (listFilter && dates).withText(listFilter.text() + QStringLiteral(" .and. ") + dates.text());
      }
      plan.variables.append({QStringLiteral("Header2"), header2});
      break;
    }
    case PrintList::Budget:
      // Yes picks ETAT1_1.RPT, no picks ETAT1_2.RPT.
      plan.file = utlMessageYesNo(QStringLiteral("Ausdruck mit Zwischensummen\r\nauf Haushaltsstellen?"),
                                  QStringLiteral("Abfrage"))
                      ? QStringLiteral("ETAT1_1.RPT")
                      : QStringLiteral("ETAT1_2.RPT");
      plan.variables.append({QStringLiteral("Header"), QStringLiteral("Gesamtübersicht aller Konten")});
      break;
    case PrintList::Inventory: {
      const InventoryChoice& c = request.inventory;
      static const QStringList headers = {QStringLiteral("INVENTAR: Fachbereichs-Ausdruck (Lehrer)"),
                                          QStringLiteral("INVENTAR: Fachbereichs-Ausdruck"),
                                          QStringLiteral("INVENTAR: Gesamtausdruck"),
                                          QStringLiteral("INVENTAR: Wertabhängiger Ausdruck"),
                                          QStringLiteral("INVENTAR: Ausgeschiedenes Inventar"),
                                          QStringLiteral("INVENTAR: Standort-Ausdruck")};
      // druckwahl must be 1 to 6 after trimming. Anything else, including text toInt cannot read
      // (which gives 0), ends the sequence without a message.
      const int n = c.druckwahl.trimmed().toInt();
      if (n < 1 || n > 6) return run;
      // Only tags with a sort text have standard files.
      if (inventorySortText(tag).isEmpty()) {
        tell(run, QStringLiteral("Für diese Sortierung gibt es keinen Standard-Ausdruck."));
        return run;
      }
      // Choice 1 adds an L before the extension: the tag INVENT2 gives INVENT2L.RPT with 1 and
      // INVENT2.RPT with 3.
      plan.file = tag + (n == 1 ? QStringLiteral("L.RPT") : QStringLiteral(".RPT"));
      // headers is indexed from 0, so choice n takes entry n-1; choice 6 appends the location.
      QString header1 = headers.at(n - 1);
      if (n == 6) header1 += QStringLiteral(":  ") + c.location;
      QString header2 = QStringLiteral("SORTIERUNG: ") + inventorySortText(tag);
      // The window's composed filter replaces the list filter when given. The date range and
      // threshold appear only in the heading here.
      const db::Predicate filter = request.inventoryFilter.isEmpty() ? listFilter : request.inventoryFilter;
      if (!request.listFilterAnzeige.isEmpty()) header2 += QStringLiteral("   FILTER: ") + request.listFilterAnzeige;
      if (c.from.isValid() && c.to.isValid())
        header2 += QStringLiteral("  /  Zeitliche Eingrenzung: von %1 bis %2")
                       .arg(c.from.toString(QStringLiteral("dd.MM.yyyy")), c.to.toString(QStringLiteral("dd.MM.yyyy")));
      if (n == 4) {
        // An empty threshold is printed as 0, giving " Einzelwert ab 0 Euro".
        QString wert = c.wert.trimmed().isEmpty() ? QStringLiteral("0") : c.wert.trimmed();
        header2 += QStringLiteral(" Einzelwert ab ") + wert + QStringLiteral(" Euro");
      }
      plan.filter = filter;
      plan.variables.append({QStringLiteral("Header1"), header1});
      plan.variables.append({QStringLiteral("Header2"), header2});
      break;
    }
    case PrintList::UserLog: {
      // The workstation name, or else the store's COMP entry, is trimmed, upper-cased and compared
      // with QX1 to QX5. E.g. "qx3 " gives 3; any other name falls back to 1.
      QString comp = (request.workstation.isEmpty() ? globalText("COMP") : request.workstation).trimmed().toUpper();
      int n = 1;
      for (int i = 1; i <= 5; ++i)
        if (comp == QStringLiteral("QX%1").arg(i)) n = i;
      // With n = 3 the report is !PROTOK3.RPT, and it reads the alias QX3LOG from QX3LOG.DBF in
      // the data directory.
      plan.file = QStringLiteral("!PROTOK%1.RPT").arg(n);
      plan.title = QStringLiteral("Computer %1: Benutzerprotokoll").arg(n);
      plan.tableMap = {{QStringLiteral("QX%1LOG").arg(n), dataDir + QStringLiteral("QX%1LOG.DBF").arg(n)}};
      // recno()>1 leaves the table's first record out of the printout and replaces any list
      // filter.
      plan.filter = db::Predicate::expression(QStringLiteral("recno()>1"));
      // A non-empty workstation makes runReport offer to renew the log after the preview.
      plan.workstation = QStringLiteral("QX%1").arg(n);
      break;
    }
    case PrintList::OwnPrintouts: {
      const QString name = request.ownFile.trimmed();
      if (name.isEmpty()) return run;  // an empty list
      if (!isSafeReportName(name)) {
        tell(run, QStringLiteral("Der Report %1 liegt nicht im Report-Verzeichnis und wird nicht gedruckt.").arg(name));
        return run;
      }
      // The definition is stored without an extension: "sub\Liste" becomes "sub/Liste.rpt".
      plan.file = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral(".rpt");
      plan.title = QStringLiteral("Eigene Ausdrucke: ") + request.ownDescription;
      break;
    }
    // Suppliers, subjects, rooms and kinds print the row's fixed report file unchanged.
    default:
      break;
  }

  // 4.-6. The report object.
  runReport(run, plan, request, reportDir, dataDir, tag);
  return run;
}

}  // namespace vz
