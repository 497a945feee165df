#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vz::test {

// Path of a file in tests/fixtures.
QString fixture(const QString& name);
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Copies a fixture into dir (under its own file name or another name) and returns the new path.
QString copyFixture(const QString& name, const QTemporaryDir& dir, const QString& as = {});

}  // namespace vz::test
