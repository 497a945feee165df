#pragma once

#include <QFileDevice>
#include <QString>

namespace vz {

// The German words for a system error number (errno), for the end of a box: the C library's own
// text follows the system's language and is English on most installations.
QString systemErrorText(int err);

// The German words for Qt's English text of a system error (what QFile, QDir or QTemporaryDir
// report after a failed call); a text that names no system error comes back as it is.
QString systemErrorText(const QString& qtText);

// The German words for the last failure of `file`: its system error, else the kind of failure.
QString systemErrorText(const QFileDevice& file);

}  // namespace vz
