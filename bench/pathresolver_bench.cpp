// The file resolver: one lookup of a table in a data folder of a given size, five folders deep.
// The folders do not change meanwhile, so after the first lookup each costs a stat per folder on
// the way and no listing: what a table open pays for its name while no one else changes the folder.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/base/pathresolver.h"

namespace {

void BM_ResolveTable(benchmark::State& state) {
  QTemporaryDir tmp;
  const QString data = tmp.path() + QStringLiteral("/Schule/VUZire/001/Daten/");
  QDir().mkpath(data);
  for (int i = 0; i < state.range(0); ++i)
    QFile(data + QStringLiteral("%1_1.DBF").arg(1900 + i)).open(QIODevice::WriteOnly);
  QFile(data + QStringLiteral("ETAT2.CDX")).open(QIODevice::WriteOnly);
  const QString asked = tmp.path() + QStringLiteral("/Schule/VUZire/001/Daten/Etat2.cdx");
  for (auto _ : state) benchmark::DoNotOptimize(vz::resolvePath(asked));
}
BENCHMARK(BM_ResolveTable)->Arg(30)->Arg(300)->Arg(3000);

}  // namespace
