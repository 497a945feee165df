#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// Before new files replace the live data: drops from `names` what is no data of the school
// (core/schooldata.h; it stays in the staging folder and goes with it), and opens every table of
// the rest in `staging` with its index, read only. Empty when all of them open, else the German
// reason.
QString admitStagedFiles(const QString& staging, QStringList& names);

}  // namespace vz
