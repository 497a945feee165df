#include "budget/commands.h"

#include "budget/cmblieferant.h"
#include "budget/dlgbetrag.h"
#include "budget/dlgeditbuchung.h"
#include "budget/dlgneubuchung.h"
#include "budget/dlgneukonto.h"
#include "budget/dlgselekt.h"
#include "budget/dlgsuchen.h"
#include "budget/dtaetat.h"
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
}

}  // namespace vz::budget
