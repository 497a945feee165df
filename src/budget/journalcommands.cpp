/*
 * Registers the journal, the supplier window, the year-list dialog and the year commands with the
 * shell's command registry. Each year command builds its JahrUmgebung when it runs, from the
 * services copied into its lambda and the shell that runs it.
 */
#include "budget/journalcommands.h"

#include "budget/dlgkilljahr.h"
#include "budget/dtajournal.h"
#include "budget/dtalieferant.h"
#include "budget/journal.h"
#include "budget/rechnungsjahr.h"
#include "core/globalstore.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dispatch.h"

namespace vz::budget {

namespace {

JahrUmgebung umgebung(gui::ShellWindow& shell, const JournalServices& services) {
  JahrUmgebung u;
  u.userCount = services.userCount;
  const auto windows = services.yearWindows;
  // The lambdas hold the shell by reference, so the environment is valid only while that shell
  // lives.
  u.openWindows = [&shell, windows] {
    const int budget = int(getGlobal(Symbol(QStringLiteral("ETATOPEN"))).toNumber());
    // Takes the larger of the shell's own count, 0 when no counter was given, and the global
    // ETATOPEN.
    return qMax(windows ? windows(shell) : 0, budget);
  };
  // putMenu stays empty when no service was given.
  if (services.putMenu) u.putMenu = [&shell, put = services.putMenu] { put(shell); };
  return u;
}

}  // namespace

void registerJournalCommands(gui::CommandRegistry& r, const JournalServices& services) {
  // Runs before any window is created, so journal filters and reports can call WEEK and the other
  // functions.
  journal::registerFunctions();
  // The exporter is kept on the class and may be empty.
  DtaJournal::setExporter(services.exportList);

  // The shell's openers JOURNAL and LIEFERANTEN show them.
  gui::WindowClasses::add<DtaJournal>(QStringLiteral("DTAJOURNAL"));
  gui::WindowClasses::add<DtaLieferant>(QStringLiteral("DTALIEFERANT"));
  r.addWindow(QStringLiteral("dtaJournal_vo"), [](QWidget* o) { return new DtaJournal(o); });
  r.addWindow(QStringLiteral("dtaLieferant_vo"), [](QWidget* o) { return new DtaLieferant(o); });
  r.addWindow(QStringLiteral("dlgKillJahr_vo"), [](QWidget* o) { return new DlgKillJahr(o); });

  r.add(QStringLiteral("JAHRNEU"), [services](gui::ShellWindow& shell) { jahrNeu(&shell, umgebung(shell, services)); });
  r.add(QStringLiteral("JAHRWAHL"),
        [services](gui::ShellWindow& shell) { jahrWahl(&shell, umgebung(shell, services)); });
  r.add(QStringLiteral("JAHRKILL"),
        [services](gui::ShellWindow& shell) { jahrKill(&shell, umgebung(shell, services)); });
  r.add(QStringLiteral("JAHRSETZEN"), [services](gui::ShellWindow& shell) { jahrSetzen(umgebung(shell, services)); });
  r.add(QStringLiteral("JAHRABGLEICH"),
        [services](gui::ShellWindow& shell) { jahrAbgleichen(umgebung(shell, services)); });
}

}  // namespace vz::budget
