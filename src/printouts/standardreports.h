#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// The report definitions shipped with the program: $VUZIRE_REPORTS, else "reports" beside the
// program or in its share directory, else the source tree's reports/.
QString standardReportsDirectory();
// Their file names.
QStringList standardReportNames();

// Copies each shipped definition that the report directory lacks (whatever the case of the
// existing name); a file that is there, changed or not, stays as it is. The directory is made
// when missing. Returns the names copied; `error` says what failed.
QStringList installStandardReports(const QString& reportDirectory, QString* error = nullptr);

}  // namespace vz
