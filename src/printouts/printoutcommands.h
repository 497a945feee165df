#pragma once

class QWidget;

namespace vz {

// The user log: printed with a preview, then the offer to make it anew.
void protokoll(QWidget* shell);

// The main window's commands of the printouts ("PROTOKOLL"), the own-printouts window for the
// opener "AUSDRUCKE", and the shipped report definitions for every school's report directory.
void registerPrintoutCommands();

}  // namespace vz
