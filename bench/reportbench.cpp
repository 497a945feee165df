// vuzire-reportbench: runs a report definition over a data directory into a PDF file.
//
//   vuzire-reportbench DEFINITION DATADIR OUT.pdf [TAG]
//
// Prints the pages, the records read, the time and the peak memory (resident set). TAG selects
// the main table's order (the definition's own otherwise). bench/journal.rpt is a journal over
// the bookings table that `vuzire-tablebench create DIR N` writes.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

#include "platform/base/clocale.h"
#include "platform/report/rpreport.h"

using namespace vz::report;

namespace {
long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  vz::useCNumberFormat();
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: vuzire-reportbench DEFINITION DATADIR OUT.pdf [TAG]\n");
    return 2;
  }
  const long before = peakKiB();
  QElapsedTimer timer;
  timer.start();
  RpReport report(nullptr, args[1], args[2]);
  if (!report.isValid()) {
    std::fprintf(stderr, "%s\n", qPrintable(report.failureMessage()));
    return 1;
  }
  if (args.size() > 4 && !report.setIndex(QString(), args[4])) {
    std::fprintf(stderr, "%s\n", qPrintable(report.failureMessage()));
    return 1;
  }
  report.setVariableValue(QStringLiteral("Header2"), QStringLiteral("SORTIERUNG: %1").arg(args.value(4)));
  qint64 lastShown = 0;
  const bool ok = report.printToFile(args[3], [&](qint64 done, qint64 total) {
    if (done - lastShown >= 200000) {
      lastShown = done;
      std::fprintf(stderr, "  %lld / %lld records, peak %ld MiB\n", static_cast<long long>(done),
                   static_cast<long long>(total), peakKiB() / 1024);
    }
    return true;
  });
  const double seconds = timer.elapsed() / 1000.0;
  if (!ok) {
    std::fprintf(stderr, "printing failed\n");
    return 1;
  }
  std::printf("%d pages, %lld records, %.2f s, peak memory %ld MiB (%ld MiB at start)\n", report.pageCount(),
              static_cast<long long>(report.recordsRead()), seconds, peakKiB() / 1024, before / 1024);
  return 0;
}
