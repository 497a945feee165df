#include "printouts/printoutcommands.h"

#include "core/schooltree.h"
#include "core/winshell.h"
#include "platform/gui/dispatch.h"
#include "printouts/dtaausdrucke.h"
#include "printouts/printprotocol.h"
#include "printouts/standardreports.h"

namespace vz {

void protokoll(QWidget* shell) {
  PrintRequest request;
  request.owner = shell;
  printList(PrintList::UserLog, request);
}

void registerPrintoutCommands() {
  WinShell::registerCommand(QStringLiteral("PROTOKOLL"), [](WinShell& shell) { protokoll(&shell); });
  gui::WindowClasses::add<DtaAusdrucke>(QStringLiteral("DTAAUSDRUCKE"));
  setReportDirectoryHook([](const QString& reportDirectory) { installStandardReports(reportDirectory); });
}

}  // namespace vz
