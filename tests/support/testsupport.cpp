#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace vz::test {

QString fixture(const QString& name) { return QStringLiteral(VZ_FIXTURES "/") + name; }

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

QString copyFixture(const QString& name, const QTemporaryDir& dir, const QString& as) {
  const QString target = dir.filePath(as.isEmpty() ? QFileInfo(name).fileName() : as);
  QFile::remove(target);
  if (!QFile::copy(fixture(name), target)) throw std::runtime_error("cannot copy fixture " + name.toStdString());
  QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  return target;
}

}  // namespace vz::test
