#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "core/calltrace.h"
#include "core/crashlog.h"
#include "core/globalstore.h"
#include "core/programconstants.h"
#include "core/programfacts.h"
#include "platform/base/actionnote.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

struct Crash {
  const char* how;
  const char* signal;
};

char* volatile g_block = nullptr;

// A block freed twice, too big for the thread cache: the allocator finds it under its arena's
// lock and aborts there.
void freeTwice() {
  g_block = static_cast<char*>(std::malloc(64 * 1024));
  std::free(g_block);
  std::free(g_block);
}

// Each call takes a page of the stack that the compiler cannot leave out; the end is never met.
volatile unsigned g_bottom = 0;
unsigned deeper(unsigned n) {
  volatile char page[4096];
  page[0] = char(n);
  return n == g_bottom ? 0u : deeper(n + 1) + unsigned(page[0]);
}

[[noreturn]] void crashAs(const QByteArray& how) {
  VZ_TRACE_AS("DtaInventar::pshSuchen");
  VZ_TRACE_LINE();
  // A thread of its own that never traced, as a library's thread.
  if (how == "worker") std::thread(freeTwice).join();
  // A stack overflow on a thread of its own: the handler runs on that thread's signal stack.
  if (how == "overflow") std::thread([] { static_cast<void>(deeper(1u)); }).join();
  if (how == "abort") std::abort();
  if (how == "fault") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  std::raise(how == "fpe" ? SIGFPE : SIGSEGV);
  std::abort();
}

}  // namespace

// A crash leaves an entry in the error log of the data directory: its head and program lines,
// the signal, the user's last action and the traced routines; the program still ends by the
// signal, as it would have without the entry.
TEST(CrashLog, AFatalSignalLeavesAnEntry) {
  std::vector<Crash> cases = {{"segv", "SIGSEGV"}, {"abort", "SIGABRT"}, {"fpe", "SIGFPE"}};
#if !defined(__SANITIZE_ADDRESS__)
  // A real fault (the sanitizer build reports a null write itself and exits without a signal).
  cases.push_back({"fault", "SIGSEGV"});
  // Heap damage found on a worker thread inside the allocator (the sanitizer finds it first).
  cases.push_back({"worker", "SIGABRT"});
  // A stack overflow on another thread than the main one (the sanitizer reports it itself).
  cases.push_back({"overflow", "SIGSEGV"});
#endif
  for (const Crash& c : cases) {
    SCOPED_TRACE(c.how);
    QTemporaryDir dir;
    auto child = test::startChildTest(QStringLiteral("CrashLogChild.Crashes"),
                                      {{QStringLiteral("VZ_CRASH_DIR"), dir.path() + QLatin1Char('/')},
                                       {QStringLiteral("VZ_CRASH_HOW"), QString::fromLatin1(c.how)}});
    // A handler that waits on the allocator's lock would hang: bounded.
    if (!child->waitForFinished(30000)) {
      child->kill();
      child->waitForFinished(10000);
      ADD_FAILURE() << "the crashed program did not end";
    }
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    const QString log = QString::fromUtf8(test::readFile(dir.filePath(QStringLiteral("Fehler.log"))));
    ASSERT_FALSE(log.isEmpty()) << child->readAll().toStdString();
    EXPECT_TRUE(log.startsWith(QString(60, QLatin1Char('*')) + QStringLiteral("Fehler :1\r\nDatum: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Programmname: VU-ZIRE 4.0.0\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Erstellungsdatum: ") + buildDateText() + QStringLiteral("\r\n")));
    // A long path goes on over two lines (however long the machine's temporary folder is).
    const auto [path1, path2] = splitDataPath(dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(log.contains(QStringLiteral("Datenpfad: ") + path1 + QStringLiteral("\r\n") +
                             QString(11, QLatin1Char(' ')) + path2 + QStringLiteral("\r\n")))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Fehlermeldung: PROGRAMMABSTURZ\r\nSignal: ") + QString::fromLatin1(c.signal)));
    EXPECT_TRUE(log.contains(QStringLiteral("Letzte Aktion: Schaltfläche PSHOK in dlgInvSuchen_vo\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Callstack: \r\nDtaInventar::pshSuchen (Zeile: ")));
    EXPECT_TRUE(log.endsWith(QStringLiteral(")\r\n")));
  }
}

// The build date is the day the program was built, in the store's form.
TEST(CrashLog, BuildDateIsTheRealOne) {
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\(\\d\\d\\.\\d\\d\\.20\\d\\d\\)$")).match(buildDateText()).hasMatch())
      << buildDateText().toStdString();
  EXPECT_NE(buildDateText(), QStringLiteral("(25.11.2014)"));
}

TEST(CrashLogChild, Crashes) {
  const QString dir = qEnvironmentVariable("VZ_CRASH_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs as a child of CrashLog.AFatalSignalLeavesAnEntry";
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the crash is wanted, its core file is not
  generateGlobals(false);
  setGlobal(Symbol("QXPRGNAME"), QStringLiteral("VU-ZIRE"));
  setGlobal(Symbol("QXVERSION"), QStringLiteral("4.0.0"));
  setGlobal(Symbol("CDATPFAD"), dir);
  installCrashLog();
  noteAction(QStringLiteral("Schaltfläche PSHOK in dlgInvSuchen_vo"));
  crashAs(qgetenv("VZ_CRASH_HOW"));
}
