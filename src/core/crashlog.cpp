#include "core/crashlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/calltrace.h"
#include "core/errorhandler.h"
#include "core/programfacts.h"
#include "platform/base/actionnote.h"

namespace vz {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handler needs, prepared while the program runs normally. Two copies, so that arming
// again never leaves the handler a half-written one.
struct Armed {
  char path[4096];
  char block[4096];  // "Programmname: " … "Arbeitsspeicher: " and the empty line, UTF-8
  std::size_t blockLength;
  long utcOffset;  // seconds east of UTC when armed
};
Armed g_armed[2];
std::atomic<int> g_current{-1};
std::atomic<bool> g_installed{false};
std::atomic<pid_t> g_writer{0};  // the thread writing the entry

constexpr std::size_t kAltStackSize = 64 * 1024;
alignas(16) char g_altStack[kAltStackSize];

// A fixed buffer that takes text while there is room.
struct Out {
  char data[16384];
  std::size_t length = 0;
  void add(const char* s, std::size_t n) {
    n = std::min(n, sizeof data - length);
    std::memcpy(data + length, s, n);
    length += n;
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  void number(unsigned long value, int width = 0) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = char('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (; n < width; ++n) digits[n] = '0';
    while (n > 0) add(&digits[--n], 1);
  }
};
Out g_out;

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (Speicherzugriffsfehler)";
    case SIGBUS:
      return "SIGBUS (Busfehler)";
    case SIGFPE:
      return "SIGFPE (Rechenfehler)";
    case SIGILL:
      return "SIGILL (ungültiger Befehl)";
    case SIGABRT:
      return "SIGABRT (Programmabbruch)";
    default:
      return "unbekannt";
  }
}

// Day, month and year of a count of days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(long days, int& year, unsigned& month, unsigned& day) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = unsigned(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = int(long(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

void addHex(Out& out, std::uintptr_t value) {
  char digits[2 * sizeof value];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value % 16];
    value /= 16;
  } while (value != 0);
  out.add("0x");
  while (n > 0) out.add(&digits[--n], 1);
}

// The return addresses of this thread, one "module: symbol+offset" a line (the offset alone where
// the module exports no name). backtrace() was called once at installation, so the unwinder is
// loaded and nothing is allocated here.
void addMachineFrames(Out& out) {
  void* addresses[48];
  const int n = backtrace(addresses, int(std::size(addresses)));
  // The first two are this function and the handler.
  for (int i = 2; i < n; ++i) {
    Dl_info info{};
    const auto address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    if (dladdr(addresses[i], &info) && info.dli_fname) {
      const char* module = std::strrchr(info.dli_fname, '/');
      out.add(module ? module + 1 : info.dli_fname);
      out.add(": ");
      if (info.dli_sname) {
        out.add(info.dli_sname);
        out.add("+");
        addHex(out, address - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
      } else {
        addHex(out, address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
      }
    } else {
      addHex(out, address);
    }
    out.add("\r\n");
  }
}

int openLog(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void writeEntry(int sig) {
  const int current = g_current.load(std::memory_order_acquire);
  if (current < 0) return;
  const Armed& armed = g_armed[current];
  Out& out = g_out;
  out.length = 0;

  for (int i = 0; i < 60; ++i) out.add("*", 1);
  out.add("Fehler :");
  out.number(static_cast<unsigned long>(std::max(0L, errorCount()) + 1));
  out.add("\r\n");
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long local = long(now.tv_sec) + armed.utcOffset;
  const long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const long seconds = local - days * 86400;
  int year = 0;
  unsigned month = 0, day = 0;
  civilFromDays(days, year, month, day);
  out.add("Datum: ");
  out.number(day, 2);
  out.add(".");
  out.number(month, 2);
  out.add(".");
  out.number(static_cast<unsigned long>(year), 4);
  out.add("  Uhrzeit: ");
  out.number(static_cast<unsigned long>(seconds / 3600), 2);
  out.add(":");
  out.number(static_cast<unsigned long>(seconds / 60 % 60), 2);
  out.add(":");
  out.number(static_cast<unsigned long>(seconds % 60), 2);
  out.add("\r\n\r\n");
  out.add(armed.block, armed.blockLength);

  out.add("Fehlermeldung: PROGRAMMABSTURZ\r\n");
  out.add("Signal: ");
  out.add(signalName(sig));
  out.add("\r\n");
  const char* action = lastAction();
  if (*action) {
    out.add("Letzte Aktion: ");
    out.add(action);
    out.add("\r\n");
  }
  out.add("\r\nCallstack: \r\n");
  // This thread's traced routines; on a thread that traced none (a library's thread, or a signal
  // sent from outside that landed there) the main thread's; with none at all the machine frames.
  std::size_t count = 0;
  const TraceFrame* frames = traceFrameData(&count);
  if (count == 0) frames = mainTraceFrameData(&count);
  std::size_t written = 0;
  for (std::size_t i = count; frames && i-- > 0; ++written) {
    if (frames[i].line == 0) break;
    char name[512];
    out.add(name, traceRoutineNameTo(frames[i].name, name, sizeof name));
    out.add(" (Zeile: ");
    out.number(static_cast<unsigned long>(frames[i].line));
    out.add(")\r\n");
  }
  if (written == 0) addMachineFrames(out);

  int fd = openLog(armed.path);
  // The data directory is gone: beside the current directory, as the error log does.
  if (fd < 0) fd = openLog(kErrorLogName);
  if (fd < 0) return;
  // A peer that holds the lock only briefly; never wait in a dying process.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, F_OFD_SETLK, &lock);
  const char* data = out.data;
  std::size_t left = out.length;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= std::size_t(n);
  }
  ::close(fd);
}

void restoreDefaults() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void onFatalSignal(int sig) {
  const int savedErrno = errno;
  const pid_t self = pid_t(::syscall(SYS_gettid));
  pid_t writer = 0;
  if (g_writer.compare_exchange_strong(writer, self)) {
    writeEntry(sig);
  } else if (writer != self) {
    // Another thread writes the entry and then ends the process: wait for it (at most 2 s).
    for (int i = 0; i < 200; ++i) {
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  // A fault while writing (writer == self) ends here without a second entry.
  restoreDefaults();
  errno = savedErrno;
  // The action is the default again: the signal, pending until this handler returns, ends the
  // program as it would have ended (a fault repeats its instruction and meets it anyway).
  std::raise(sig);
}

// The alternate signal stack of a thread other than the installing one (a signal stack is
// never inherited): made when the thread starts, dropped when it ends.
struct ThreadSignalStack {
  void* base = nullptr;
  ~ThreadSignalStack() {
    if (!base) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(base, kAltStackSize);
  }
};
thread_local ThreadSignalStack t_signalStack;

void giveThreadSignalStack() {
  if (!g_installed.load(std::memory_order_acquire)) return;
  stack_t current{};
  // A stack the thread has already (a sanitizer's) stays.
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  void* base = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = base;
  stack.ss_size = kAltStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(base, kAltStackSize);
    return;
  }
  t_signalStack.base = base;
}

struct ThreadStart {
  void* (*routine)(void*);
  void* arg;
};

void* startWithSignalStack(void* p) {
  const ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  giveThreadSignalStack();
  return start.routine(start.arg);
}

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

void armCrashLog() {
  const int next = g_current.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  Armed& a = g_armed[next];
  const QByteArray path = QFile::encodeName(errorLogPath());
  const std::size_t n = std::min<std::size_t>(std::size_t(path.size()), sizeof a.path - 1);
  std::memcpy(a.path, path.constData(), n);
  a.path[n] = '\0';
  const QByteArray block = errorLogFactsBlock(programFacts(), currentSystemFacts()).toUtf8();
  a.blockLength = std::min<std::size_t>(std::size_t(block.size()), sizeof a.block);
  std::memcpy(a.block, block.constData(), a.blockLength);
  a.utcOffset = long(QDateTime::currentDateTime().offsetFromUtc());
  g_current.store(next, std::memory_order_release);
}

void installCrashLog() {
  armCrashLog();
  if (g_installed.exchange(true)) return;
  // What the handler reads is made ready here, not first in a dying process.
  (void)errorCount();
  std::size_t frames = 0;
  (void)traceFrameData(&frames);
  markMainTraceThread();
  void* warm[1];
  (void)backtrace(warm, 1);  // loads the unwinder now, not in a dying process
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = kAltStackSize;
  sigaltstack(&stack, nullptr);  // a stack overflow still gets its entry
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESETHAND: a second thread that faults while the entry is written waits for it.
  action.sa_flags = SA_ONSTACK;
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

}  // namespace vz

// Every thread, the program's and the libraries' alike, is made here, so each gets its signal
// stack and a stack overflow on any of them still leaves its entry. The next definition (the C
// library's) makes the thread.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*),
                              void* arg) noexcept {
  static const auto next = reinterpret_cast<vz::CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
  if (!next) return EAGAIN;
  auto* start = new (std::nothrow) vz::ThreadStart{routine, arg};
  if (!start) return next(thread, attr, routine, arg);
  const int result = next(thread, attr, &vz::startWithSignalStack, start);
  if (result != 0) delete start;
  return result;
}
