/*
 * Runs the budget-year commands and the year notices after tables are replaced. Each command first
 * asks darfLaufen whether open windows or other workstations block it. It then asks the user
 * through dialogs and yes/no boxes and hands the table work to the jahre helpers. A failure reason
 * from those helpers is shown in a stop box. After a successful switch, and in both notices,
 * menuAnew brings the program's year global and menu captions in line with the year on disk.
 */
#include "budget/rechnungsjahr.h"

#include <QApplication>
#include <QFileInfo>

#include "budget/budgetyears.h"
#include "budget/dlgkilljahr.h"
#include "core/calltrace.h"
#include "core/errorhandler.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/dbjahr.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"

namespace vz {

namespace {

const QString kHinweis = QStringLiteral("Hinweis");

// False, with the box, when the command may not run now. Creating and switching a year are
// whole-data operations and wait for the other workstations. Deleting an inactive year does not:
// it holds "Jahr.dbf" and that year's copies exclusively while its swap replaces the one and
// removes the others, so a workstation that has one of them open makes it fail instead.
enum class Andere { Pruefen, Egal };
// Each check is skipped when its callback is empty, so an environment without callbacks lets every
// command run. Open windows block all three commands. The user count blocks only with
// Andere::Pruefen, and a count of 1 passes.
bool darfLaufen(const JahrUmgebung& u, const QString& action, Andere andere = Andere::Pruefen) {
  if (u.openWindows && u.openWindows() > 0) {
    utlMessageStop(QStringLiteral("Bitte schließen Sie zuerst alle Etat-, Buchungs- und Journalfenster.\r\n") + action +
                       QStringLiteral(" im Moment nicht möglich!"),
                   kHinweis);
    return false;
  }
  if (andere == Andere::Pruefen && u.userCount && u.userCount() > 1) {
    utlMessageStop(QStringLiteral("Es sind noch andere Anwender aktiv.\r\n") + action +
                       QStringLiteral(" im Moment nicht möglich!"),
                   kHinweis);
    return false;
  }
  return true;
}

// Without a putMenu callback only the CRECHNUNGSJAHR global is refreshed from getRechnungsJahr,
// and the menu captions are left as they were.
void menuAnew(const JahrUmgebung& u) {
  if (u.putMenu)
    u.putMenu();
  else
    setGlobal(Symbol(QStringLiteral("CRECHNUNGSJAHR")), getRechnungsJahr());
}

// Shows the wait cursor for the object's lifetime, so it is restored on every exit from the
// enclosing scope.
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void jahrNeu(QWidget*, const JahrUmgebung& u) {
  VZ_TRACE();
  if (!darfLaufen(u, QStringLiteral("Rechnungsjahr erstellen"))) return;
  const QString dir = dataDirectory();
  db::DbServer jahr;
  {
    // Errors from opening the table and its index are swallowed here; the check below reports a
    // missing table or index with one alert instead.
    const LocalErrorHandler quiet([](ErrorInfo&) { return ErrorOutcome{}; });
    jahr.open(resolvePath(dir + QLatin1String(kJahrTable)), db::OpenOptions(db::ShareMode::Exclusive));
    if (jahr.used()) jahr.setIndex(resolvePath(dir + QStringLiteral("Jahr.cdx")));
  }
  if (!jahr.used() || jahr.indexOrd() == 0) {
    utlMessageAlert(QStringLiteral("Zugang zu Rechnungsjahr nicht möglich!"), kHinweis);
    return;
  }
  const QString year = jahre::naechstesJahr(jahr);
  if (!utlMessageYesNo(QStringLiteral("Soll das Rechnungsjahr ") + year + QStringLiteral(" angelegt werden?"),
                       QStringLiteral("Abfrage"), 2)) {
    utlMessageInfo(QStringLiteral("Es wurde kein Rechnungsjahr angelegt."), kHinweis);
    return;
  }
  QString why;
  bool ok = false;
  {
    BusyCursor wait;
    ok = jahre::jahrAnlegen(jahr, dir, year, &why);
  }
  // The exclusive table is closed after the busy cursor ends and before either result box, on
  // success and failure alike.
  jahr.close();
  if (!ok) {
    utlMessageStop(QStringLiteral("Das Rechnungsjahr ") + year + QStringLiteral(" wurde nicht angelegt!\r\n") + why,
                   QStringLiteral("Fehler"));
    return;
  }
  utlMessageInfo(QStringLiteral("Das Rechnungsjahr ") + year + QStringLiteral(" wurde angelegt."), kHinweis);
}

void jahrWahl(QWidget* owner, const JahrUmgebung& u) {
  VZ_TRACE();
  if (!darfLaufen(u, QStringLiteral("Rechnungsjahr wählen"))) return;
  DlgKillJahr dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Rechnungsjahr wählen"));
  const int result = dialog.exec();
  const QString current = getRechnungsJahr();
  // Any dialog result other than 1 keeps the current year.
  if (result != 1) {
    utlMessageInfo(QStringLiteral("Das aktuelle Rechnungsjahr ") + current + QStringLiteral(" wurde beibehalten!"),
                   kHinweis);
    return;
  }
  const QString chosen = dialog.jahr();
  if (chosen.trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Es gibt keine weiteren Rechnungsjahre."), kHinweis);
    return;
  }
  const QString dir = dataDirectory();
  // A year counts as present only when its first table, the trimmed year followed by _1.dbf,
  // exists in the data directory. jahrWechseln still receives the untrimmed text.
  if (!pathExists(dir + chosen.trimmed() + QStringLiteral("_1.dbf"))) {
    utlMessageInfo(QStringLiteral("Das Rechnungsjahr ") + chosen + QStringLiteral(" ist nicht vorhanden!"), kHinweis);
    return;
  }
  QString why;
  bool ok = false;
  {
    BusyCursor wait;
    ok = jahre::jahrWechseln(dir, current, chosen, &why);
  }
  if (!ok) {
    utlMessageStop(QStringLiteral("Das Rechnungsjahr ") + chosen + QStringLiteral(" wurde nicht aktiviert!\r\n") + why +
                       QStringLiteral("\r\nDas Rechnungsjahr ") + current + QStringLiteral(" bleibt aktiv."),
                   QStringLiteral("Fehler"));
    return;
  }
  // The global year and menu captions are refreshed only after a successful switch; on failure the
  // message names the year that stays active.
  menuAnew(u);
  utlMessageInfo(QStringLiteral("Das Rechnungsjahr ") + chosen + QStringLiteral(" wurde aktiviert!"), kHinweis);
}

void jahrKill(QWidget* owner, const JahrUmgebung& u) {
  VZ_TRACE();
  if (!darfLaufen(u, QStringLiteral("Rechnungsjahr löschen"), Andere::Egal)) return;
  DlgKillJahr dialog(owner);
  // Cancelling the dialog ends the command without a notice.
  if (dialog.exec() != 1) return;
  const QString year = dialog.jahr();
  if (year.trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Es gibt nichts zu löschen."), kHinweis);
    return;
  }
  if (!utlMessageYesNo(QStringLiteral("Rechnungsjahr ") + year + QStringLiteral(" tatsächlich löschen?"),
                       QStringLiteral("ACHTUNG"), 2)) {
    utlMessageInfo(QStringLiteral("Es wurde nichts gelöscht!"), kHinweis);
    return;
  }
  QString why;
  if (!jahre::jahrLoeschen(dataDirectory(), year, &why)) {
    utlMessageStop(QStringLiteral("Das Rechnungsjahr ") + year + QStringLiteral(" wurde nicht gelöscht!\r\n") + why,
                   QStringLiteral("Fehler"));
    return;
  }
  utlMessageInfo(QStringLiteral("Das Rechnungsjahr ") + year + QStringLiteral(" wurde gelöscht!"), kHinweis);
}

namespace {

enum class Hinweis { Immer, WennGeaendert };

// The year of the tables on disk becomes the program's; the notice names it (or says there is
// none).
void jahrVonPlatte(const JahrUmgebung& u, Hinweis hinweis) {
  // Read before menuAnew refreshes CRECHNUNGSJAHR. Read afterwards, both years would always
  // compare equal and JAHRABGLEICH would never give a notice.
  const QString before = jahre::jahrText(globalText("CRECHNUNGSJAHR"));
  const QString year = jahre::jahrText(getRechnungsJahr());
  menuAnew(u);
  // Both years pass through jahrText first, so the comparison is made on that text; with
  // WennGeaendert an unchanged year ends without a notice.
  if (hinweis == Hinweis::WennGeaendert && year == before) return;
  utlMessageInfo(year.isEmpty() ? QStringLiteral("In den Daten ist kein Rechnungsjahr aktiv.")
                                : QStringLiteral("Das Rechnungsjahr ") + year + QStringLiteral(" wurde aktiviert."),
                 kHinweis);
}

}  // namespace

void jahrSetzen(const JahrUmgebung& u) {
  VZ_TRACE();
  jahrVonPlatte(u, Hinweis::Immer);
}

void jahrAbgleichen(const JahrUmgebung& u) {
  VZ_TRACE();
  jahrVonPlatte(u, Hinweis::WennGeaendert);
}

}  // namespace vz
