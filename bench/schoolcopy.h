#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/globalstore.h"

// Copies the school's tables into `dir` and points the data, program and settings folders there,
// budget year 2025: the shot tools then work on the copy only.
inline void useSchoolCopy(const QString& schoolDir, const QTemporaryDir& dir) {
  const QDir school(schoolDir);
  for (const QString& name : school.entryList(QDir::Files)) QFile::copy(school.filePath(name), dir.filePath(name));
  const QString data = dir.path() + QStringLiteral("/");
  vz::setGlobal(vz::Symbol("CDATPFAD"), data);
  vz::setGlobal(vz::Symbol("CPRGPFAD"), data);
  vz::setGlobal(vz::Symbol("CINIPFAD"), data);
  vz::setGlobal(vz::Symbol("CRECHNUNGSJAHR"), QStringLiteral("2025"));
}
