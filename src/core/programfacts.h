#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

#include "core/globalstore.h"

namespace vz {

// Facts about the machine that the error log and the error sheet report.
struct SystemFacts {
  QString osName;               // name and version of the operating system
  QString processor;            // architecture and model ("x86_64, Intel(R) Core(TM) i5 …")
  quint64 memoryAvailable = 0;  // bytes
  quint64 memoryTotal = 0;      // bytes
};

SystemFacts currentSystemFacts();

// "a MB / b MB": each figure in whole megabytes plus one, available memory first.
QString memoryText(const SystemFacts& facts);

// The program's own facts as the global store holds them.
struct ProgramFacts {
  QString prgName;    // QXPRGNAME
  QString version;    // QXVERSION
  QString buildDate;  // ERSTELLUNGSDATUM
  QString exe;        // the running program's file name
  QString prgPath;    // CPRGPFAD
  QString datPath;    // CDATPFAD
};

ProgramFacts programFacts();

// The data path padded with blanks to 160 characters (a longer one cut there), as two lines of
// 80 characters.
std::pair<QString, QString> splitDataPath(const QString& path);

}  // namespace vz
