#pragma once

#include <QStringList>

namespace vz {

// Registers, for the expressions of report definitions only, the functions they may call
// besides the expression layer's built-in ones: MAKEDATE, the general functions (ASC, CDOW,
// CHR, CMONTH, DESCEND, DOW, MAX, MIN, PADC, REPLICATE, SPACE, STRTRAN, STUFF, TIME, TODAY,
// VALTYPE …) and the engine's own (ATNOCASE, CEILING, HOURSBETWEEN, ISBETWEEN, NUMTRIM,
// OCCURSIN, POWER, PROPERIZE, SQLC …, RPFIELDGET, RPVARVALUE, RPDSGETFIELD). Runs once.
void registerReportFunctions();

// The names registered.
QStringList reportFunctionNames();

}  // namespace vz
