// vuzire-tablebench: measures and checks the table layer from outside.
//
//   vuzire-tablebench create DIR N [SEED]   DIR/etat2.dbf with N bookings of varied data and
//                                           DIR/etat2.cdx with the seven booking orders
//   vuzire-tablebench time DIR [--tsv]      times scans, field access, orders, seeks and append:
//                                           each figure the median of three runs with their
//                                           spread, and the system calls per operation of a
//                                           fourth run (counted by strace, "-" without it);
//                                           --tsv: one "name<TAB>seconds<TAB>count<TAB>fastest
//                                           <TAB>slowest<TAB>calls per op<TAB>cpu seconds" line
//                                           per figure and "peak_memory_kib<TAB>KiB" at the end
//   vuzire-tablebench dump FILE [TAG]       one line per record: recno|D or blank|field|…, in
//                                           record order or in the order of TAG; then the
//                                           table's and every order's state on stderr (exit 1
//                                           when an order is damaged or the walk raised an error)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "platform/base/date.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"

using namespace vz;
using namespace vz::db;

namespace {

// Small deterministic generator, so that a seed gives the same table on every machine.
struct SplitMix {
  std::uint64_t state;
  // Advances the state by a fixed constant, then scrambles it with two multiply and xor-shift
  // rounds plus a final shift. The same starting state always yields the same sequence.
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Returns a value in [0, n), so n must be positive. For example, below(14) picks one of the 14
  // payees, index 0..13.
  int below(int n) { return int(next() % std::uint64_t(n)); }
};

// Writes the line as UTF-8 with its own newline, so umlauts in the dumped fields reach stdout
// intact.
void out(const QString& line) {
  const QByteArray b = line.toUtf8() + '\n';
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

// Exit code 2 marks a wrong command line, apart from the 1 of a failed operation.
int usage() {
  std::fputs(
      "usage: vuzire-tablebench create DIR N [SEED]\n"
      "       vuzire-tablebench time DIR [--tsv]\n"
      "       vuzire-tablebench dump FILE [TAG]\n",
      stderr);
  return 2;
}

// The booking orders (tag, key), in order-number sequence.
struct Order {
  const char* tag;
  const char* key;
};
// create builds the orders in this sequence, and time walks and checks each one. SUBSTR(KONTO,1,4)
// keys on the first four characters of KONTO, and CTOD turns the text dates into dates.
const Order kOrders[] = {{"DATUM", "CTOD(B_DATUM)"}, {"HHST", "SUBSTR(KONTO,1,4)"}, {"KONTOBEZ", "SUBSTR(KONTO,5,16)"},
                         {"EMPF", "EMPF"},           {"LEISTUNG", "LEISTUNG"},      {"BETRAG", "BETRAG"},
                         {"RDATUM", "CTOD(R_DATUM)"}};

// Prints the server's last status with its general and OS codes, or "?" when there is none. It
// always returns 1, so callers can return it as the exit code or pass it to std::exit.
int failed(const DbServer& s, const char* what) {
  const QString why =
      s.status() ? s.status()->description + QStringLiteral(" (%1/%2)").arg(s.status()->genCode).arg(s.status()->osCode)
                 : QStringLiteral("?");
  std::fprintf(stderr, "%s: %s\n", what, why.toUtf8().constData());
  return 1;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Field numbers in fieldPut follow this sequence: 1 KONTO, 4 BETRAG (10 digits, 2 decimals), 9
// KAEUFER (4 characters).
DbStructure etat2Structure() {
  return {{QStringLiteral("KONTO"), QLatin1Char('C'), 27},    {QStringLiteral("EMPF"), QLatin1Char('C'), 16},
          {QStringLiteral("LEISTUNG"), QLatin1Char('C'), 20}, {QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2},
          {QStringLiteral("B_DATUM"), QLatin1Char('C'), 10},  {QStringLiteral("I_DATUM"), QLatin1Char('C'), 10},
          {QStringLiteral("R_DATUM"), QLatin1Char('C'), 10},  {QStringLiteral("RECHN_NR"), QLatin1Char('C'), 15},
          {QStringLiteral("KAEUFER"), QLatin1Char('C'), 4}};
}

int create(const QString& dir, long long n, std::uint64_t seed) {
  // The payees carry umlauts, accents, an apostrophe and an ampersand, so the text orders and
  // seeks meet varied characters.
  static const char* const kPayees[] = {"Müller",        "Äpfel GmbH", "Öko-Laden", "Weiß & Söhne", "Zander",
                                        "O'Neil",        "éclair",     "Bücherei",  "Schäfer KG",   "Ñandú Import",
                                        "Lehrmittel AG", "Übel",       "Oberle",    "Apfel KG"};
  static const char* const kAccounts[] = {"Bücher", "Sportgerät", "Chemikalie", "Lehrmittel", "Beamer", "Kopierer"};
  static const char* const kServices[] = {"Chemikalien", "Lehrmittel", "Kopierpapier", "Bälle", "Wörterbücher"};
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(QStringLiteral("etat2.dbf"));
  ErrorInfo e;
  if (!DbServer::create(path, etat2Structure(), CodePage::Ansi, &e)) {
    std::fprintf(stderr, "create: %s\n", e.description.toUtf8().constData());
    return 1;
  }
  // Removes any etat2.cdx left from an earlier run, so the orders below are built beside the new
  // table only.
  QFile::remove(QDir(dir).filePath(QStringLiteral("etat2.cdx")));
  DbServer s(path, {ShareMode::Exclusive});
  if (!s.used()) return failed(s, "open");
  SplitMix rng{seed};
  QElapsedTimer t;
  t.start();
  // Records are appended in sequence, so the loop counter i is also the number of the record being
  // filled.
  for (long long i = 1; i <= n; ++i) {
    if (!s.append()) return failed(s, "append");
    // Yields 1000..1099, a dot and one digit, for example "1042.7".
    const QString account = QString::number(1000 + rng.below(100)) + QLatin1Char('.') + QString::number(rng.below(10));
    const QString desc = QString::fromUtf8(kAccounts[rng.below(6)]);
    const QString payee = QString::fromUtf8(kPayees[rng.below(14)]);
    // The amount runs from 0 to 9999.99. Every 11th record is negative and a tenth as large, and
    // every 17th is zero. At i = 187 both rules apply, and zero wins because it comes last.
    double amount = rng.below(1000000) / 100.0;
    if (i % 11 == 0) amount = -amount / 10;
    if (i % 17 == 0) amount = 0;
    // Every 29th booking date is empty. Other days stay within 1..28, so every month gives a valid
    // date.
    const Date booked = i % 29 == 0 ? Date() : Date::fromYmd(2024 + rng.below(2), 1 + rng.below(12), 1 + rng.below(28));
    // Every 7th invoice date is empty; otherwise it falls 0..59 days after the booking.
    const Date invoice = i % 7 == 0 ? Date() : booked.addDays(rng.below(60));
    // The account is padded to 15 characters, then a space and the description follow, so
    // KONTOBEZ's SUBSTR(KONTO,5,16) starts inside the account.
    if (!s.fieldPut(1, account.leftJustified(15) + QLatin1Char(' ') + desc)) return failed(s, "fieldPut");
    if (!s.fieldPut(2, payee)) return failed(s, "fieldPut");
    // The record number makes each LEISTUNG value unique.
    if (!s.fieldPut(3, QString::fromUtf8(kServices[rng.below(5)]) + QLatin1Char(' ') + QString::number(i)))
      return failed(s, "fieldPut");
    if (!s.fieldPut(4, amount)) return failed(s, "fieldPut");
    if (!s.fieldPut(5, dtoc(booked))) return failed(s, "fieldPut");
    if (!s.fieldPut(6, booked.isEmpty() ? QString() : dtos(booked))) return failed(s, "fieldPut");
    if (!s.fieldPut(7, dtoc(invoice))) return failed(s, "fieldPut");
    // Zero-padded to six digits: i = 42 gives "R-000042".
    if (!s.fieldPut(8, QStringLiteral("R-%1").arg(i, 6, 10, QLatin1Char('0')))) return failed(s, "fieldPut");
    // The first three characters of the payee, for example "Mül" from "Müller". time filters on
    // this value.
    if (!s.fieldPut(9, payee.left(3))) return failed(s, "fieldPut");
    // Every 13th record is deleted after being filled, so deleted records still carry keys in
    // every order.
    if (i % 13 == 0 && !s.deleteRecord()) return failed(s, "deleteRecord");
  }
  // Filling and order building are timed apart, and both appear in the summary line.
  const double fill = seconds(t);
  t.restart();
  for (const Order& o : kOrders)
    if (!s.createOrder(QString::fromLatin1(o.tag), QString(), QString::fromLatin1(o.key))) return failed(s, "order");
  const double index = seconds(t);
  s.close();
  out(QStringLiteral("%1: %2 records in %3 s, %4 orders in %5 s")
          .arg(path)
          .arg(n)
          .arg(fill, 0, 'f', 3)
          .arg(std::size(kOrders))
          .arg(index, 0, 'f', 3));
  return 0;
}

// Output form of `time`: readable lines, or tab-separated ones for scripts.
bool g_tsv = false;

// The peak resident size so far; on Linux it is in KiB. It never falls, so a later reading minus
// an earlier one shows growth.
long maxRssKb() {
  struct rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// System calls of this process while one lives: strace attaches to it (and its threads) and
// counts; the count is read when strace lets go. Without strace (or the right to trace) the
// count stays unknown.
class CallCounter {
 public:
  CallCounter() {
    // The process id in the file name keeps two runs from writing the same count file.
    m_file = QDir::temp().filePath(QStringLiteral("vuzire-tablebench-%1.calls").arg(::getpid()));
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray out = QFile::encodeName(m_file);
    // The child silences its stderr and replaces itself with strace. strace follows threads (-f),
    // writes a summary (-c) to m_file and attaches to this process. If exec fails, the child exits
    // with 127.
    m_child = ::fork();
    if (m_child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
      ::execlp("strace", "strace", "-f", "-c", "-o", out.constData(), "-p", pid.constData(), nullptr);
      ::_exit(127);
    }
    // Counting starts once strace is attached (this process's tracer is set).
    QElapsedTimer wait;
    wait.start();
    // Polls every millisecond, for up to five seconds, until the tracer shows in /proc. If the
    // child ends first, strace is missing or may not trace, and m_child = -1 marks the count as
    // unknown.
    while (m_child > 0 && !traced() && wait.elapsed() < 5000) {
      int status = 0;
      if (::waitpid(m_child, &status, WNOHANG) == m_child) {
        m_child = -1;
        break;
      }
      ::usleep(1000);
    }
    // After the wait without an attachment, strace is stopped. stop sets m_child to 0, which
    // finish also treats as unknown.
    if (m_child > 0 && !traced()) stop();
  }
  ~CallCounter() { stop(); }
  // Calls made since the counter started, per syscall name and "total"; empty when unknown.
  std::map<QString, long long> finish() {
    if (m_child <= 0) return {};
    // SIGINT makes strace detach and write its summary. stop waits for it to exit, so the file is
    // complete before it is read.
    stop();
    std::map<QString, long long> calls;
    QFile f(m_file);
    if (f.open(QIODevice::ReadOnly)) {
      // "% time  seconds  usecs/call  calls  [errors]  syscall"
      for (const QByteArray& line : f.readAll().split('\n')) {
        // The calls column is the fourth and the name the last, so rows with or without an errors
        // column parse alike. The header and dash rows fail the number check and are skipped.
        const QList<QByteArray> cols = line.simplified().split(' ');
        bool ok = false;
        if (cols.size() < 5) continue;
        const long long n = cols[3].toLongLong(&ok);
        if (ok) calls[QString::fromLatin1(cols.last())] = n;
      }
    }
    QFile::remove(m_file);
    return calls;
  }

 private:
  // TracerPid in /proc/self/status is 0 while nothing traces this process.
  static bool traced() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("TracerPid:")) return line.mid(10).trimmed() != "0";
    return false;
  }
  void stop() {
    if (m_child <= 0) return;
    ::kill(m_child, SIGINT);
    int status = 0;
    ::waitpid(m_child, &status, 0);
    m_child = 0;
  }
  QString m_file;
  // Greater than 0 means strace is running, -1 means it never attached, and 0 means it was
  // stopped.
  pid_t m_child = -1;
};

// One figure of `time`: `run(limit)` does the work on at most `limit` operations and returns how
// many it did. It runs three times (the median and the spread are printed), then once more, on
// at most `countLimit` operations, with its system calls counted.
struct Phase {
  // Names the figure in --tsv output and in VZ_TABLEBENCH_ONLY. `what` is the readable label.
  QString id;
  QString what;
  std::function<long long(long long limit)> run;
  // Text added to the readable line, from the median time and the count.
  std::function<QString(double secs, long long count)> extra = {};
  // 0 skips the counted run. measure only counts when this is above zero.
  long long countLimit = 20000;
};

// The timed runs pass this, so their work is limited only by the table.
constexpr long long kAll = std::numeric_limits<long long>::max();
constexpr int kRuns = 3;

struct Measured {
  double median = 0;
  double low = 0;
  double high = 0;
  double cpu = 0;  // median processor time (user and system) of the runs
  long long count = 0;
  // Stays -1 when no count was obtained, and report then prints "-".
  double callsPerOp = -1;  // unknown
  QString calls;           // the most frequent calls per operation, "pread64 1.00, fcntl 2.00"
};

// Processor time of this process so far (user and system), in seconds.
double cpuSeconds() {
  struct rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// count is kept from the last timed run. Times and processor times are sorted separately, so the
// median cpu may come from a different run than the median time.
Measured measure(const Phase& p) {
  std::vector<double> secs;
  std::vector<double> cpu;
  Measured m;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer t;
    const double cpuBefore = cpuSeconds();
    t.start();
    m.count = p.run(kAll);
    secs.push_back(double(t.nsecsElapsed()) / 1e9);
    cpu.push_back(cpuSeconds() - cpuBefore);
  }
  std::sort(cpu.begin(), cpu.end());
  m.cpu = cpu[cpu.size() / 2];
  std::sort(secs.begin(), secs.end());
  m.median = secs[secs.size() / 2];
  m.low = secs.front();
  m.high = secs.back();
  // The counted run uses its own limit. For example, 60000 calls over 20000 walked records give
  // 3.00 calls per operation.
  if (p.countLimit > 0) {
    CallCounter counter;
    const long long n = p.run(p.countLimit);
    std::map<QString, long long> calls = counter.finish();
    const auto total = calls.find(QStringLiteral("total"));
    if (total != calls.end() && n > 0) {
      m.callsPerOp = double(total->second) / double(n);
      calls.erase(total);
      std::vector<std::pair<long long, QString>> byCount;
      for (const auto& [name, c] : calls) byCount.emplace_back(c, name);
      // Reverse iterators sort by count, largest first. The loop below keeps at most four names,
      // each with at least 0.01 calls per operation.
      std::sort(byCount.rbegin(), byCount.rend());
      QStringList parts;
      for (const auto& [c, name] : byCount)
        if (double(c) / double(n) >= 0.01 && parts.size() < 4)
          parts << QStringLiteral("%1 %2").arg(name).arg(double(c) / double(n), 0, 'f', 2);
      m.calls = parts.join(QStringLiteral(", "));
    }
  }
  return m;
}

void report(const Phase& p, const Measured& m) {
  const QString perOp = m.callsPerOp < 0 ? QStringLiteral("-") : QString::number(m.callsPerOp, 'f', 2);
  if (g_tsv) {
    out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
            .arg(p.id)
            .arg(m.median, 0, 'f', 4)
            .arg(m.count)
            .arg(m.low, 0, 'f', 4)
            .arg(m.high, 0, 'f', 4)
            .arg(perOp)
            .arg(m.cpu, 0, 'f', 4));
    return;
  }
  // Fastest-to-slowest range as a percentage of the median: 0.90, 1.00 and 1.10 s give 0.20 / 1.00
  // * 100 = 20 %.
  const double spread = m.median > 0 ? (m.high - m.low) / m.median * 100 : 0;
  // A negative field width left-aligns `what` in 28 columns, so the figures line up.
  out(QStringLiteral("%1: %2 in %3 s (%4 per second)%5; spread %6 %, cpu %7 s, %8 calls/op%9")
          .arg(p.what, -28)
          .arg(m.count)
          .arg(m.median, 0, 'f', 3)
          .arg(m.median > 0 ? double(m.count) / m.median : 0.0, 0, 'f', 0)
          .arg(p.extra ? p.extra(m.median, m.count) : QString())
          .arg(spread, 0, 'f', 0)
          .arg(m.cpu, 0, 'f', 3)
          .arg(perOp)
          .arg(m.calls.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m.calls)));
}

// VZ_TABLEBENCH_ONLY=id,id… measures just those figures (for profiling one of them); the
// others are skipped (0 s) and their lines left out.
bool chosen(const QString& id) {
  const char* only = std::getenv("VZ_TABLEBENCH_ONLY");
  // When the variable is unset or empty, every figure is chosen.
  return !only || !*only || QString::fromLatin1(only).split(QLatin1Char(',')).contains(id);
}

// Runs a phase and prints its line; the median time.
double phase(const Phase& p) {
  // A skipped figure returns 0. rawRatio and scans then print 0.0x instead of dividing by it.
  if (!chosen(p.id)) return 0;
  const Measured m = measure(p);
  report(p, m);
  return m.median;
}

// A walk from the top in the server's order over at most `limit` records.
long long walkFromTop(DbServer& s, long long limit) {
  long long n = 0;
  // The skips are counted until end of file or the limit, whichever comes first.
  for (s.goTop(); !s.eof() && n < limit; s.skip()) ++n;
  return n;
}

int time(const QString& dir) {
  const QString path = QDir(dir).filePath(QStringLiteral("etat2.dbf"));
  {
    // A plain open checks that the table is readable before anything is timed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
      std::fprintf(stderr, "cannot read %s\n", path.toUtf8().constData());
      return 1;
    }
    ::close(fd);
  }
  double loads[3] = {};
  // Goes to stderr, so the --tsv lines on stdout stay parseable.
  if (::getloadavg(loads, 3) > 0)
    std::fprintf(stderr, "load average %.2f %.2f %.2f on %ld processors; median of %d runs, calls counted by strace\n",
                 loads[0], loads[1], loads[2], ::sysconf(_SC_NPROCESSORS_ONLN), kRuns);

  // Reading the file as cat does, for comparison.
  const double raw = phase({QStringLiteral("raw_read"),
                            QStringLiteral("raw read (cat)"),
                            [&](long long) {
                              // Ignores the limit and returns bytes, so its "per second" is bytes
                              // per second. Its countLimit of 0 means it is never counted.
                              long long bytes = 0;
                              const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
                              QByteArray buf(128 * 1024, Qt::Uninitialized);
                              for (ssize_t n; (n = ::read(fd, buf.data(), size_t(buf.size()))) > 0;) bytes += n;
                              ::close(fd);
                              return bytes;
                            },
                            {},
                            0});
  const auto rawRatio = [raw](double secs, long long) {
    // For example, 0.30 s against a 0.02 s raw read gives "15.0x raw read".
    return QStringLiteral(", %1x raw read").arg(raw > 0 ? secs / raw : 0, 0, 'f', 1);
  };

  DbServer s(path);
  if (!s.used()) return failed(s, "open");
  // Deleted records stay visible, so the scans cover every record that recCount counts.
  s.setDeletedHidden(false);
  const std::uint32_t records = s.recCount();
  const double scan = phase({QStringLiteral("full_scan"), QStringLiteral("full scan"),
                             [&](long long limit) { return walkFromTop(s, limit); }, rawRatio, kAll});
  const auto scans = [scan](double secs, long long) {
    return QStringLiteral(", %1x full scan").arg(scan > 0 ? secs / scan : 0, 0, 'f', 1);
  };
  const int fields = s.fCount();
  phase({QStringLiteral("full_scan_fields"), QStringLiteral("full scan, every field read"),
         [&](long long limit) {
           long long n = 0;
           for (s.goTop(); !s.eof() && n < limit; s.skip()) {
             for (int f = 1; f <= fields; ++f) s.fieldGet(f);
             ++n;
           }
           return n;
         },
         rawRatio, kAll});

  // Filtered scans: every record is looked at, the matches are counted.
  s.setDeletedHidden(true);
  long long matches = 0;
  // Returns the record count rather than the matches, so "per second" reflects records looked at.
  // The matches go into the text through matchText.
  const auto filtered = [&](long long) {
    matches = 0;
    for (s.goTop(); !s.eof(); s.skip()) ++matches;
    return (long long)records;
  };
  const auto matchText = [&](double secs, long long count) {
    return rawRatio(secs, count) + QStringLiteral(", %1 match").arg(matches);
  };
  // The value has four characters, the width of KAEUFER: "Mül" plus a space.
  s.setFilter(Predicate::equals(QStringLiteral("KAEUFER"), QStringLiteral("Mül ")));
  phase({QStringLiteral("filter_predicate"), QStringLiteral("filtered scan (predicate)"), filtered, matchText, kAll});
  // Booked from 1 June 2025 with a negative amount, which create gives to every 11th record.
  s.setFilter(QStringLiteral("ctod(b_datum)>=ctod('01.06.2025') .and. betrag<0"));
  phase({QStringLiteral("filter_expression"), QStringLiteral("filtered scan (expression)"), filtered, matchText, kAll});
  s.clearFilter();

  // Walks in every order, as a window does (shared, deleted records included).
  s.setDeletedHidden(false);
  // Orders exist only after create has built them. Without them, the walks and seeks below have
  // nothing to use.
  if (s.orderCount() == 0) {
    std::fprintf(stderr, "%s has no orders (run create first)\n", path.toUtf8().constData());
    return 1;
  }
  for (const Order& o : kOrders) {
    if (!s.setOrder(QString::fromLatin1(o.tag))) return failed(s, "setOrder");
    phase({QStringLiteral("walk_%1").arg(QString::fromLatin1(o.tag).toLower()),
           QStringLiteral("walk in order %1").arg(QString::fromLatin1(o.tag)),
           [&](long long limit) { return walkFromTop(s, limit); }, scans});
  }
  // Random seeks: payees by a prefix, amounts, booking dates.
  static const char* const kPrefixes[] = {"M",  "Mü",  "Äpf", "Öko-L", "Wei", "Zander", "O'",      "écl",
                                          "Bü", "Sch", "Ñan", "Lehr",  "Üb",  "Ob",     "Apfel K", "X"};
  long long found = 0;
  phase({QStringLiteral("seek"), QStringLiteral("random seek (EMPF/BETRAG/DATUM)"),
         [&](long long limit) {
           // Up to 100000 seeks: half by payee prefix, a quarter by amount and a quarter by date.
           // A limit of 20000 gives 10000 + 5000 + 5000. Seed 7 makes every run seek the same
           // keys.
           const long long seeks = std::min<long long>(100000, limit);
           found = 0;
           SplitMix rng{7};
           s.setOrder(QStringLiteral("EMPF"));
           // No payee from create begins with "X", so that prefix stays a miss.
           for (long long i = 0; i < seeks / 2; ++i) found += s.seek(QString::fromUtf8(kPrefixes[rng.below(16)]));
           s.setOrder(QStringLiteral("BETRAG"));
           for (long long i = 0; i < seeks / 4; ++i) found += s.seek(rng.below(1000000) / 100.0, true);
           s.setOrder(QStringLiteral("DATUM"));
           for (long long i = 0; i < seeks / 4; ++i)
             found += s.seek(Date::fromYmd(2024 + rng.below(2), 1 + rng.below(12), 1 + rng.below(28)));
           return seeks;
         },
         [&](double, long long) { return QStringLiteral(", %1 found").arg(found); }});
  // The shared handle is closed before the table is reopened exclusively below.
  s.close();
  {
    DbServer x(path, {ShareMode::Exclusive, true});
    if (!x.used()) return failed(x, "open exclusive");
    x.setDeletedHidden(false);
    x.setOrder(QStringLiteral("EMPF"));
    phase({QStringLiteral("walk_empf_exclusive"), QStringLiteral("walk in EMPF, exclusive"),
           [&](long long limit) { return walkFromTop(x, limit); }, scans});
    // The order check of the start-up check: every entry against the key of its record.
    phase({QStringLiteral("check_7_orders"), QStringLiteral("check 7 orders, exclusive"),
           [&](long long) {
             // A damaged order ends the whole program with exit code 1. The count is seven entries
             // per record.
             for (const Order& o : kOrders)
               if (!x.checkOrder(QString::fromLatin1(o.tag))) std::exit(failed(x, "checkOrder"));
             return 7LL * records;
           },
           [&](double secs, long long count) { return QStringLiteral(" entries") + scans(secs, count); }, 0});
  }

  // Writes go to a copy, so the table stays as created.
  const QString copy = QDir(dir).filePath(QStringLiteral("etat2_bench.dbf"));
  const QString copyIndex = QDir(dir).filePath(QStringLiteral("etat2_bench.cdx"));
  QFile::remove(copy);
  QFile::remove(copyIndex);
  if (!QFile::copy(path, copy)) {
    std::fprintf(stderr, "cannot copy %s\n", path.toUtf8().constData());
    return 1;
  }
  // Only when the build is skipped is the existing index copied, so that the write figures below
  // still run with seven orders.
  if (!chosen(QStringLiteral("build_7_orders")) &&
      !QFile::copy(QDir(dir).filePath(QStringLiteral("etat2.cdx")), copyIndex)) {
    std::fprintf(stderr, "cannot copy the index of %s\n", path.toUtf8().constData());
    return 1;
  }
  if (chosen(QStringLiteral("build_7_orders"))) {
    DbServer b(copy, {ShareMode::Exclusive});
    if (!b.used()) return failed(b, "open copy");
    // The peak is taken just before the build. The growth and the index size are recorded once, in
    // the first run.
    const long rss = maxRssKb();
    long grown = -1;
    qint64 indexKib = 0;
    phase({QStringLiteral("build_7_orders"), QStringLiteral("build 7 orders"),
           [&](long long) {
             for (const Order& o : kOrders)
               if (!b.createOrder(QString::fromLatin1(o.tag), QString(), QString::fromLatin1(o.key)))
                 std::exit(failed(b, "createOrder"));
             if (grown < 0) {
               grown = maxRssKb() - rss;
               indexKib = QFileInfo(copyIndex).size() / 1024;
             }
             return 7LL * records;
           },
           [&](double, long long) {
             return QStringLiteral(" keys, peak memory +%1 KiB, index %2 KiB").arg(grown).arg(indexKib);
           },
           0});
  }
  DbServer w(copy);
  if (!w.used()) return failed(w, "open copy");
  // At most 100000 operations. rng.below(int(records)) + 1 picks record numbers 1..records, so at
  // least one record is needed.
  const int ops = int(std::min<std::uint32_t>(records, 100000));
  // Collects the amounts read, printed at the end as a checksum.
  double sum = 0;
  phase({QStringLiteral("goto_read"), QStringLiteral("goTo + fieldGet"), [&](long long limit) {
           SplitMix rng{1};
           const long long n = std::min<long long>(ops, limit);
           for (long long i = 0; i < n; ++i) {
             w.goTo(std::uint32_t(1 + rng.below(int(records))));
             sum += w.fieldGet(4).toNumber();
           }
           return n;
         }});
  phase({QStringLiteral("goto_write_7_orders"), QStringLiteral("goTo + fieldPut, 7 orders"), [&](long long limit) {
           SplitMix rng{2};
           const long long n = std::min<long long>(ops, limit);
           for (long long i = 0; i < n; ++i) {
             w.goTo(std::uint32_t(1 + rng.below(int(records))));
             // Each run adds 0.01 to the amount of a random record, which changes keys in the
             // BETRAG order. The copy is removed afterwards.
             if (!w.fieldPut(4, w.fieldGet(4).toNumber() + 0.01)) std::exit(failed(w, "fieldPut"));
           }
           return n;
         }});
  phase({QStringLiteral("append_write_7_orders"),
         QStringLiteral("append + 7 fieldPut, 7 orders"),
         [&](long long limit) {
           // Fields 8 and 9 are left unset. The counted run is limited to 2000 appends.
           const long long appends = std::min<long long>(10000, limit);
           for (long long i = 0; i < appends; ++i) {
             if (!w.append()) std::exit(failed(w, "append"));
             if (!w.fieldPut(1, QStringLiteral("1059.2          Bücher"))) std::exit(failed(w, "fieldPut"));
             if (!w.fieldPut(2, QStringLiteral("Müller"))) std::exit(failed(w, "fieldPut"));
             if (!w.fieldPut(3, QStringLiteral("Bälle %1").arg(i))) std::exit(failed(w, "fieldPut"));
             if (!w.fieldPut(4, 12.5 + double(i))) std::exit(failed(w, "fieldPut"));
             if (!w.fieldPut(5, QStringLiteral("01.02.2025"))) std::exit(failed(w, "fieldPut"));
             if (!w.fieldPut(6, QStringLiteral("20250201"))) std::exit(failed(w, "fieldPut"));
             if (!w.fieldPut(7, QStringLiteral("03.02.2025"))) std::exit(failed(w, "fieldPut"));
           }
           w.unlock();
           return appends;
         },
         {},
         2000});
  w.close();
  QFile::remove(copy);
  QFile::remove(copyIndex);

  // Appends to a new table with no order open, as a copy or a restore fills one. The values
  // come from a small prepared pool, so the figure is the table's and not the generator's.
  const QString fresh = QDir(dir).filePath(QStringLiteral("etat2_append.dbf"));
  // Record i takes pool[i % 64], so the values repeat every 64 records.
  constexpr int kPool = 64;
  std::vector<std::array<Value, 9>> pool;
  SplitMix rng{3};
  for (int i = 0; i < kPool; ++i) {
    const Date booked = Date::fromYmd(2024 + rng.below(2), 1 + rng.below(12), 1 + rng.below(28));
    pool.push_back({Value(QStringLiteral("%1.%2          Bücher").arg(1000 + rng.below(100)).arg(rng.below(10))),
                    Value(QStringLiteral("Müller")), Value(QStringLiteral("Bälle %1").arg(i)),
                    Value(rng.below(1000000) / 100.0), Value(dtoc(booked)), Value(dtos(booked)),
                    Value(dtoc(booked.addDays(rng.below(60)))),
                    Value(QStringLiteral("R-%1").arg(i, 6, 10, QLatin1Char('0'))), Value(QStringLiteral("Mül"))});
  }
  phase({QStringLiteral("append_no_order"),
         QStringLiteral("append + 9 fieldPut, no order"),
         [&](long long limit) {
           ErrorInfo e;
           // Each run creates the table anew and opens it exclusively without orders. It appends
           // as many records as the source table holds, and the closing is timed too.
           if (!DbServer::create(fresh, etat2Structure(), CodePage::Ansi, &e)) {
             std::fprintf(stderr, "create: %s\n", e.description.toUtf8().constData());
             std::exit(1);
           }
           const long long n = std::min<long long>(records, limit);
           DbServer a(fresh, {ShareMode::Exclusive});
           if (!a.used()) std::exit(failed(a, "open append table"));
           for (long long i = 0; i < n; ++i) {
             if (!a.append()) std::exit(failed(a, "append"));
             const auto& values = pool[std::size_t(i % kPool)];
             for (int f = 0; f < 9; ++f)
               if (!a.fieldPut(f + 1, values[std::size_t(f)])) std::exit(failed(a, "fieldPut"));
           }
           if (!a.close()) std::exit(failed(a, "close"));
           return n;
         },
         {},
         100000});
  QFile::remove(fresh);

  // Both forms end with the peak memory of the whole run. The readable form also gives the
  // checksum of the goTo reads.
  if (g_tsv)
    out(QStringLiteral("peak_memory_kib\t%1").arg(maxRssKb()));
  else
    out(QStringLiteral("%1: %2 KiB (checksum %3)")
            .arg(QStringLiteral("peak memory"), -28)
            .arg(maxRssKb())
            .arg(sum, 0, 'f', 2));
  return 0;
}

// Turns one field into dump text. N is fixed to the field's decimals (-12.5 becomes "-12.50"), and
// D becomes YYYYMMDD or empty. Memo line breaks become \n, so a record stays on one line. Other
// types lose only trailing spaces, so "Mül " becomes "Mül".
QString text(const Value& v, const FieldDef& f) {
  switch (f.type.unicode()) {
    case 'N':
      return QString::number(v.toNumber(), 'f', f.decimals);
    case 'D':
      return v.toDate().isEmpty() ? QString() : dtos(v.toDate());
    case 'L':
      return v.toLogic() ? QStringLiteral("T") : QStringLiteral("F");
    case 'M':
      return v.toString()
          .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
          .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    default: {
      QString s = v.toString();
      qsizetype e = s.size();
      while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
      return s.left(e);
    }
  }
}

// The table's and every order's state on stderr, after the walk (which may find damage too):
// false when the index could not be used or an order is damaged.
bool reportState(DbServer& s, const QString& file) {
  std::fprintf(stderr, "table %s: %u records, readable\n", file.toUtf8().constData(), unsigned(s.recCount()));
  bool sound = true;
  // A present status means the index could not be used.
  if (const std::optional<ErrorInfo> status = s.indexStatus()) {
    std::fprintf(stderr, "index: %s\n", status->description.toUtf8().constData());
    sound = false;
  }
  // Orders are numbered from 1. Each one is named in the report and checked against the keys of
  // its records.
  for (int order = 1; order <= s.orderCount(); ++order) {
    const QString name = s.orderInfo(OrderInfoKind::Name, Value(order)).toString();
    if (s.checkOrder(Value(order))) {
      std::fprintf(stderr, "order %s: sound\n", name.toUtf8().constData());
      continue;
    }
    const QString why = s.status() ? s.status()->description : QStringLiteral("?");
    std::fprintf(stderr, "order %s: damaged: %s\n", name.toUtf8().constData(), why.toUtf8().constData());
    sound = false;
  }
  return sound;
}

int dump(const QString& file, const QString& tag) {
  // Whatever the walk raises (a damaged order stops it there) is damage too.
  int raised = 0;
  // Each error raised during the walk is printed and counted, and any count above zero makes the
  // exit code 1.
  setErrorHandler([&raised](ErrorInfo& e) {
    ++raised;
    std::fprintf(stderr, "error: %s\n", e.description.toUtf8().constData());
    return false;
  });
  DbServer s(file, {ShareMode::Shared, true});
  if (!s.used()) return failed(s, "open");
  s.setDeletedHidden(false);
  // An unknown tag still prints the table's state before the failure is reported.
  if (!tag.isEmpty() && !s.setOrder(tag)) {
    reportState(s, file);
    return failed(s, "setOrder");
  }
  const DbStructure fields = s.dbStruct();
  for (s.goTop(); !s.eof(); s.skip()) {
    // A deleted record 42 starts its line with "42|D|", a kept one with "42| |".
    QStringList parts{QString::number(s.recNo()), s.deleted() ? QStringLiteral("D") : QStringLiteral(" ")};
    for (int i = 0; i < fields.size(); ++i) parts << text(s.fieldGet(i + 1), fields[i]);
    out(parts.join(QLatin1Char('|')));
  }
  // Exit code 0 requires a sound index, sound orders and no error raised during the walk.
  return reportState(s, file) && raised == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() >= 3 && args[0] == QLatin1String("create")) {
    bool ok = false;
    const long long n = args[2].toLongLong(&ok);
    if (!ok || n < 0) return usage();
    // Without a SEED the table is built from seed 1.
    const std::uint64_t seed = args.size() > 3 ? args[3].toULongLong() : 1;
    return create(args[1], n, seed);
  }
  // time takes exactly DIR, or DIR followed by --tsv. Any other form falls through to usage.
  if ((args.size() == 2 || (args.size() == 3 && args[2] == QLatin1String("--tsv"))) &&
      args[0] == QLatin1String("time")) {
    g_tsv = args.size() == 3;
    return time(args[1]);
  }
  // Without a TAG, args.value(2) is empty, and dump walks in record order.
  if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("dump")) return dump(args[1], args.value(2));
  return usage();
}
