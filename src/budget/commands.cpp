/*
 * Registers the budget module's windows by resource name, each factory building its window under
 * the given owner, and installs two hooks that the windows call later: DtaEtat's opener of a
 * bookings window and DlgNeuBuchung's picker of a standard booking. DtaEtat and DlgEditKonto are
 * also added as window classes under "DTAETAT" and "DLGEDITKONTO".
 */
#include "budget/commands.h"

#include "budget/cmblieferant.h"
#include "budget/dlgbetrag.h"
#include "budget/dlgeditbuchung.h"
#include "budget/dlgeditkonto.h"
#include "budget/dlgkontowahl.h"
#include "budget/dlgneubuchung.h"
#include "budget/dlgneukonto.h"
#include "budget/dlgselekt.h"
#include "budget/dlgstandard.h"
#include "budget/dlgsuchen.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "budget/etatkonten.h"
#include "budget/lieferantdialog.h"
#include "platform/gui/commandregistry.h"

namespace vz::budget {

void registerCommands(gui::CommandRegistry& r) {
  gui::WindowClasses::add<DtaEtat>(QStringLiteral("DTAETAT"));
  r.addWindow(QStringLiteral("DTAETAT_VO"), [](QWidget* o) { return new DtaEtat(o); });
  r.addWindow(QStringLiteral("DLGNEUKONTO_VO"), [](QWidget* o) { return new DlgNeuKonto(o); });
  r.addWindow(QStringLiteral("DLGBETRAG_VO"), [](QWidget* o) { return new DlgBetrag(o); });
  r.addWindow(QStringLiteral("DLGSELEKT_VO"), [](QWidget* o) { return new DlgSelekt(o); });
  r.addWindow(QStringLiteral("DLGSUCHEN_VO"), [](QWidget* o) { return new DlgSuchen(o); });
  r.addWindow(QStringLiteral("dlgNeuBuchung_vo"), [](QWidget* o) { return new DlgNeuBuchung(o, QString()); });
  r.addWindow(QStringLiteral("dlgEditBuchung_vo"), [](QWidget* o) { return new DlgEditBuchung(o, {}); });
  r.addWindow(QStringLiteral("dlgNeuLieferant_vo"), [](QWidget* o) { return new DlgNeuLieferant(o); });
  r.addWindow(QStringLiteral("dlgEditLieferant_vo"), [](QWidget* o) { return new DlgEditLieferant(o, {}); });
  r.addWindow(QStringLiteral("cmbLieferant_vo"), [](QWidget* o) { return new CmbLieferant(o); });

  // Bookings window, rebooking, account rename and standard bookings.
  DtaEtat::setBookingsOpener([](DtaEtat* etat, db::DbServer*, const db::Predicate& filter, const QString& key) {
    // The bookings window is built under the account window's owner, with the account window's
    // filter, the account window itself and the account's key.
    auto* window = new DtaBuchung(etat->owner(), filter, etat, key);
    // Qt frees the window when it is closed, so the opener's caller never deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
  });
  // The picker shows DlgStandard modally with the caller's filter text.
  DlgNeuBuchung::setStandardPicker([](QWidget* owner, const QString& filterText) -> std::optional<StandardRecord> {
    DlgStandard dialog(owner, filterText);
    dialog.exec();
    // A false ergebnis() gives nullopt, so the new booking gets no template; otherwise the
    // dialog's vorlage() is returned.
    if (!dialog.ergebnis()) return std::nullopt;
    return dialog.vorlage();
  });
  gui::WindowClasses::add<DlgEditKonto>(QStringLiteral("DLGEDITKONTO"));
  // Opened by its name, the bookings window has no account window, no key and the filter that
  // etat::buchungsFilter gives for an empty key.
  r.addWindow(QStringLiteral("DTABUCHUNG_VO"),
              [](QWidget* o) { return new DtaBuchung(o, etat::buchungsFilter(QString()), nullptr, QString()); });
  r.addWindow(QStringLiteral("DLGKONTOWAHL_VO"), [](QWidget* o) { return new DlgKontoWahl(o); });
  r.addWindow(QStringLiteral("DLGEDITKONTO_VO"), [](QWidget* o) { return new DlgEditKonto(o); });
  r.addWindow(QStringLiteral("dlgStandard_vo"), [](QWidget* o) { return new DlgStandard(o, QString()); });
  r.addWindow(QStringLiteral("dlgStandardNeu_vo"), [](QWidget* o) { return new DlgStandardNeu(o); });
}

}  // namespace vz::budget
