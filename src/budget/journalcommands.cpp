#include "budget/journalcommands.h"

#include "budget/dlgkilljahr.h"
#include "budget/dtajournal.h"
#include "budget/dtalieferant.h"
#include "budget/journal.h"
#include "budget/rechnungsjahr.h"
#include "core/globalstore.h"
#include "core/winshell.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dispatch.h"

namespace vz::budget {

namespace {

JahrUmgebung umgebung(gui::ShellWindow& shell, const std::function<int()>& userCount) {
  auto* winShell = dynamic_cast<WinShell*>(&shell);
  JahrUmgebung u;
  u.userCount = userCount;
  u.openWindows = [winShell] {
    const int budget = int(getGlobal(Symbol(QStringLiteral("ETATOPEN"))).toNumber());
    return qMax(winShell ? winShell->yearWindows() : 0, budget);
  };
  if (winShell) u.putMenu = [winShell] { winShell->putMenu(); };
  return u;
}

}  // namespace

void registerJournalCommands(gui::CommandRegistry& r, const JournalServices& services) {
  journal::registerFunctions();
  DtaJournal::setPrinter(services.printJournal);
  DtaJournal::setExporter(services.exportList);
  DtaLieferant::setPrinter(services.printSuppliers);

  // The shell's openers JOURNAL and LIEFERANTEN show them.
  gui::WindowClasses::add<DtaJournal>(QStringLiteral("DTAJOURNAL"));
  gui::WindowClasses::add<DtaLieferant>(QStringLiteral("DTALIEFERANT"));
  r.addWindow(QStringLiteral("dtaJournal_vo"), [](QWidget* o) { return new DtaJournal(o); });
  r.addWindow(QStringLiteral("dtaLieferant_vo"), [](QWidget* o) { return new DtaLieferant(o); });
  r.addWindow(QStringLiteral("dlgKillJahr_vo"), [](QWidget* o) { return new DlgKillJahr(o); });

  const std::function<int()> users = services.userCount;
  r.add(QStringLiteral("JAHRNEU"), [users](gui::ShellWindow& shell) { jahrNeu(&shell, umgebung(shell, users)); });
  r.add(QStringLiteral("JAHRWAHL"), [users](gui::ShellWindow& shell) { jahrWahl(&shell, umgebung(shell, users)); });
  r.add(QStringLiteral("JAHRKILL"), [users](gui::ShellWindow& shell) { jahrKill(&shell, umgebung(shell, users)); });
  r.add(QStringLiteral("JAHRSETZEN"), [users](gui::ShellWindow& shell) { jahrSetzen(umgebung(shell, users)); });
}

}  // namespace vz::budget
