// Binary-file layer: copying in 32,000-byte chunks and reading lines through a file handle and
// through a mapping.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "util/utlfilebin.h"
#include "util/utlmappedfile.h"

namespace {

QString makeFile(const QTemporaryDir& dir, qint64 bytes, bool lines) {
  const QString path = dir.filePath(lines ? "lines.txt" : "data.bin");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  const QByteArray line = lines ? QByteArray("Konto 4711;Lehrmittel;123,45\r\n") : QByteArray(4096, 'x');
  for (qint64 n = 0; n < bytes; n += line.size()) f.write(line);
  return path;
}

void BM_CopyFrom(benchmark::State& state) {
  QTemporaryDir dir;
  const QString src = makeFile(dir, state.range(0), false);
  for (auto _ : state) {
    vz::UtlFileBin in(src), out(dir.filePath("copy.bin"));
    in.open();
    out.create();
    benchmark::DoNotOptimize(out.copyFrom(in, in.size()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyFrom)->Arg(16 << 20);

template <class File>
void BM_ReadLines(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = makeFile(dir, 1 << 20, true);
  for (auto _ : state) {
    File f(path);
    f.open();
    qint64 n = 0;
    while (!f.eof()) n += f.readLine(256).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_ReadLines<vz::UtlFileBin>);
BENCHMARK(BM_ReadLines<vz::UtlMappedFile>);

}  // namespace
