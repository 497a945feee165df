/*
 * Wires the printouts into the shell. It adds a command that prints the user log, window factories
 * that build this folder's dialogs for a given owner, and a hook that gives each report directory
 * the standard reports.
 */
#include "printouts/printoutcommands.h"

#include "core/schooltree.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/shellwindow.h"
#include "printouts/dlgausdruck.h"
#include "printouts/dlgausdruckwahl.h"
#include "printouts/dlggrenzen.h"
#include "printouts/dlginvdruck.h"
#include "printouts/dtaausdrucke.h"
#include "printouts/printprotocol.h"
#include "printouts/standardreports.h"

namespace vz {

// Only the owner is set. The user-log row has no standard/own choice, so printList goes straight
// to the log report and reads the directories and workstation from the store.
void protokoll(QWidget* shell) {
  PrintRequest request;
  request.owner = shell;
  printList(PrintList::UserLog, request);
}

void registerPrintoutCommands(gui::CommandRegistry& r) {
  r.add(QStringLiteral("PROTOKOLL"), [](gui::ShellWindow& shell) { protokoll(&shell); });
  // DTAAUSDRUCKE is registered as a window class by its type; the _VO names are registered as
  // factories that receive the owner widget.
  gui::WindowClasses::add<DtaAusdrucke>(QStringLiteral("DTAAUSDRUCKE"));
  r.addWindow(QStringLiteral("DTAAUSDRUCKE_VO"), [](QWidget* o) { return new DtaAusdrucke(o); });
  r.addWindow(QStringLiteral("DLGNEUAUSDRUCK_VO"), [](QWidget* o) { return new DlgNeuAusdruck(o); });
  r.addWindow(QStringLiteral("DLGAUSDRUCK_VO"), [](QWidget* o) { return new DlgAusdruck(o); });
  r.addWindow(QStringLiteral("DLGAUSDRUCKWAHL_VO"),
              [](QWidget* o) { return new DlgAusdruckWahl(o, QStringLiteral("Etat"), QString()); });
  r.addWindow(QStringLiteral("dlgGrenzen_vo"), [](QWidget* o) { return new DlgGrenzen(o); });
  r.addWindow(QStringLiteral("dlgInvDruck_vo"), [](QWidget* o) { return new DlgInvDruck(o); });
  r.addWindow(QStringLiteral("dlgWert_vo"), [](QWidget* o) { return new DlgWert(o); });
}

void installReportDirectoryHook() {
  setReportDirectoryHook([](const QString& reportDirectory) { installStandardReports(reportDirectory); });
}

}  // namespace vz
