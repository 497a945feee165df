/*
 * Registers the inventory windows and dialogs under string names, both with the command registry
 * and with the window-class table, and hooks the inventory transfer into the bookings window. Each
 * factory takes the owner widget and builds its window with fixed defaults for any further
 * constructor arguments. Factories are stored here and run later; registering creates no window.
 */
#include "inventory/commands.h"

#include "budget/dtabuchung.h"
#include "controls/desktop.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/dtaetatinv.h"
#include "inventory/dtainventar.h"
#include "inventory/inventarfach.h"
#include "inventory/inventarraum.h"
#include "inventory/pickers.h"
#include "inventory/suchen.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/shellwindow.h"

namespace vz::inventory {

void registerCommands(gui::CommandRegistry& r) {
  // The window class only: the shell registers the "INVENTAR" command that opens it.
  gui::WindowClasses::add<DtaInventar>(QStringLiteral("DTAINVENTAR"));
  // DtaInventar can thus be reached both through its window-class name and through this factory
  // name.
  r.addWindow(QStringLiteral("dtaInventar_vo"), [](QWidget* o) { return new DtaInventar(o); });
  r.addWindow(QStringLiteral("TabControl1_Tabelle"), [](QWidget* o) { return new TabControl1_Tabelle(o); });
  r.addWindow(QStringLiteral("TabControl1_Formular"), [](QWidget* o) { return new TabControl1_Formular(o); });
  r.addWindow(QStringLiteral("dlgFachWahl_vo"), [](QWidget* o) { return new DlgFachWahl(o); });
  // These three maintenance windows are registered by window class here and, below, also by
  // factory name.
  gui::WindowClasses::add<InventarFach>(QStringLiteral("INVENTARFACH"));
  gui::WindowClasses::add<InventarRaum>(QStringLiteral("INVENTARRAUM"));
  gui::WindowClasses::add<InventarArt>(QStringLiteral("INVENTARART"));
  r.addWindow(QStringLiteral("InventarFach_vo"), [](QWidget* o) { return new InventarFach(o); });
  r.addWindow(QStringLiteral("InventarRaum_vo"), [](QWidget* o) { return new InventarRaum(o); });
  r.addWindow(QStringLiteral("InventarArt_vo"), [](QWidget* o) { return new InventarArt(o); });
  r.addWindow(QStringLiteral("dlgDefWahl_vo"), [](QWidget* o) { return new DlgDefWahl(o); });
  // Dialogs that need more constructor arguments get fixed defaults: a null pointer here,
  // empty-initialised values for the change dialogs and 1 for DlgRaumNeu.
  r.addWindow(QStringLiteral("dlgNummerNeu_vo"), [](QWidget* o) { return new DlgNummerNeu(o, nullptr); });
  r.addWindow(QStringLiteral("dlgFachAendern_vo"), [](QWidget* o) { return new DlgFachAendern(o, {}, {}); });
  r.addWindow(QStringLiteral("dlgFachNeu_vo"), [](QWidget* o) { return new DlgFachNeu(o); });
  r.addWindow(QStringLiteral("dlgRaumNeu_vo"), [](QWidget* o) { return new DlgRaumNeu(o, 1); });
  r.addWindow(QStringLiteral("dlgRaumAendern_vo"), [](QWidget* o) { return new DlgRaumAendern(o, {}); });
  r.addWindow(QStringLiteral("cmbArt_vo"), [](QWidget* o) { return new CmbArt(o); });
  r.addWindow(QStringLiteral("cmbRaum_vo"), [](QWidget* o) { return new CmbRaum(o); });
  r.addWindow(QStringLiteral("dlgRaumWahl_vo"), [](QWidget* o) { return new DlgRaumWahl(o); });
  r.addWindow(QStringLiteral("dlgSuchWahl_vo"), [](QWidget* o) { return new DlgSuchWahl(o); });
  r.addWindow(QStringLiteral("dlgInvSuchen_vo"), [](QWidget* o) { return new DlgInvSuchen(o); });
  r.addWindow(QStringLiteral("dlgText_vo"), [](QWidget* o) { return new DlgText(o); });
  // DtaEtatInv is likewise built with two empty-initialised arguments.
  r.addWindow(QStringLiteral("dtaEtatInv_vo"), [](QWidget* o) { return new DtaEtatInv(o, {}, {}); });
  // "&Inventarisieren" of the bookings window.
  DtaBuchung::setInventoryTransfer([](QWidget* owner, const BuchungRecord& b) { etatInventarisieren(owner, b); });
}

}  // namespace vz::inventory
