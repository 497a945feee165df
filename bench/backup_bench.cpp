// The backup's two steps over the fixture school: the copy of the data folder with every table
// under its lock, and the archive written, read back and renamed into place (plain and AES).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "backup/tablesnapshot.h"
#include "platform/zipengine/folderzip.h"

namespace {

QString school() {
  static QTemporaryDir dir;
  static bool filled = false;
  if (!filled) {
    const QString from = QStringLiteral(VZ_SOURCE_DIR "/tests/fixtures/school/");
    for (const QString& name : QDir(from).entryList(QDir::Files)) QFile::copy(from + name, dir.path() + "/" + name);
    filled = true;
  }
  return dir.path() + "/";
}

void BM_Snapshot(benchmark::State& state) {
  const QString data = school();
  for (auto _ : state) {
    QTemporaryDir copy;
    benchmark::DoNotOptimize(vz::snapshotFolder(data, copy.path()).ok);
  }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

void BM_FolderZip(benchmark::State& state) {
  const QString data = school();
  const QString password = state.range(0) ? QStringLiteral("Geheim7") : QString();
  QTemporaryDir out;
  for (auto _ : state) benchmark::DoNotOptimize(vz::zip::folderZip(data, out.path() + "/a.zip", password).ok());
}
BENCHMARK(BM_FolderZip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TestArchive(benchmark::State& state) {
  QTemporaryDir out;
  vz::zip::folderZip(school(), out.path() + "/a.zip", QString());
  for (auto _ : state) benchmark::DoNotOptimize(vz::zip::testArchive(out.path() + "/a.zip", QString()).ok());
}
BENCHMARK(BM_TestArchive)->Unit(benchmark::kMillisecond);

}  // namespace
