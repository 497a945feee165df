#include "inventory/commands.h"

#include "controls/desktop.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/dtainventar.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/shellwindow.h"

namespace vz::inventory {

void registerCommands(gui::CommandRegistry& r) {
  gui::WindowClasses::add<DtaInventar>(QStringLiteral("DTAINVENTAR"));
  // Every use opens a further window: maximised on a screen narrower than 1,024 pixels.
  r.addOpener(QStringLiteral("INVENTAR"), QStringLiteral("DTAINVENTAR"), [](gui::ShellWindow&, QWidget* w) {
    w->setWindowTitle(QStringLiteral("Inventar"));
    if (auto* form = qobject_cast<gui::FormWindow*>(w))
      form->showWindow(getScreenX() < 1024 ? gui::FormWindow::ShowState::Maximized
                                           : gui::FormWindow::ShowState::Normal);
  });
  r.addWindow(QStringLiteral("dtaInventar_vo"), [](QWidget* o) { return new DtaInventar(o); });
  r.addWindow(QStringLiteral("TabControl1_Tabelle"), [](QWidget* o) { return new TabControl1_Tabelle(o); });
  r.addWindow(QStringLiteral("TabControl1_Formular"), [](QWidget* o) { return new TabControl1_Formular(o); });
  r.addWindow(QStringLiteral("dlgFachWahl_vo"), [](QWidget* o) { return new DlgFachWahl(o); });
}

}  // namespace vz::inventory
