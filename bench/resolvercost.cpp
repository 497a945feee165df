// What one spelling per file costs on a share: vuzire-resolvercost [--rtt MS] [SCHOOL]. Makes a
// school in a temporary application data folder, puts the tables of SCHOOL (a data folder; the
// test fixture's school by default) into its data folder, then counts, for a start with log-on,
// the "Etat" window, its bookings window and a backup, the files opened below the application data
// folder and the folders the file resolver lists (those above the data and settings folders apart). With
// --rtt every listing waits MS milliseconds, a round trip to a file server. Runs offscreen.
#include <dlfcn.h>
#include <fcntl.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/guistart.h"
#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "core/globalstore.h"
#include "core/myapp.h"
#include "core/programconstants.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/desk/volumes.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/menu.h"
#include "shell/dlghinweis.h"
#include "shell/menshell_def.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/passwordstore.h"

// ---- every open of a file below the counted folder (not the listings: they open a directory)

namespace {

std::atomic<long> g_opens{0};
char g_counted[4096] = {};  // empty: nothing is counted

void noteOpen(const char* path, int flags) {
  if (!path || !g_counted[0] || (flags & O_DIRECTORY)) return;
  const size_t n = std::strlen(g_counted);
  if (std::strncmp(path, g_counted, n) == 0 && path[n] == '/') ++g_opens;
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open");
  const int fd = next(path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open64");
  const int fd = next(path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = next(dirFd, path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
  const int fd = next(dirFd, path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
}

namespace {

// The folders listed: all, and those above the data or settings folder.
std::atomic<long> g_listings{0}, g_above{0};
QStringList g_inside;  // the data and settings folders, without a trailing "/"
int g_rttMs = 0;

void countListing(const QString& folder) {
  ++g_listings;
  const QString f = QDir::cleanPath(folder);
  bool above = false;
  for (const QString& p : g_inside) above = above || p.startsWith(f == QLatin1String("/") ? f : f + QLatin1Char('/'));
  if (above) ++g_above;
  if (g_rttMs > 0) QThread::msleep(g_rttMs);
}

struct Phase {
  const char* name;
  long opens = 0, listings = 0, above = 0;
  qint64 ms = 0;
};

class Meter {
 public:
  void start() {
    m_opens = g_opens;
    m_listings = g_listings;
    m_above = g_above;
    m_clock.start();
  }
  Phase stop(const char* name) const {
    return Phase{name, g_opens - m_opens, g_listings - m_listings, g_above - m_above, m_clock.elapsed()};
  }

 private:
  long m_opens = 0, m_listings = 0, m_above = 0;
  QElapsedTimer m_clock;
};

void type(vz::gui::DialogWindow& d, const char* name, const QString& text) {
  d.control<vz::gui::SingleLineEdit>(QString::fromLatin1(name))->setText(text);
}

int answer(vz::gui::DialogWindow& d) {
  QTimer::singleShot(0, &d, [&d] {
    if (auto* notice = dynamic_cast<vz::DlgHinweis*>(&d)) {
      notice->pshOk();
    } else if (auto* first = dynamic_cast<vz::DlgPwNeu*>(&d)) {
      type(*first, "SLEPWNEU", QStringLiteral("Schule1"));
      type(*first, "SLEPWNEU2", QStringLiteral("Schule1"));
      first->pshOk();
    } else if (auto* login = dynamic_cast<vz::DlgPasswort*>(&d)) {
      type(*login, "SLEBENUTZER", QStringLiteral("Anna"));
      type(*login, "SLEPASSWORT", QStringLiteral("Schule1"));
      login->pshOk();
    } else if (auto* target = dynamic_cast<vz::DlgKopierziel*>(&d)) {
      target->pshOk();
    } else {
      std::fprintf(stderr, "unexpected dialog %s\n", d.metaObject()->className());
      d.done(2);
    }
  });
  return d.exec();
}

template <class T>
T* childWindow(vz::GuiStart& gui) {
  for (QMdiSubWindow* s : gui.shell()->mdiArea()->subWindowList())
    if (auto* w = dynamic_cast<T*>(s->widget())) return w;
  return nullptr;
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  vz::installProductSettings();
  QString school = QStringLiteral(VZ_SOURCE_DIR "/tests/fixtures/school");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rtt") == 0 && i + 1 < argc)
      g_rttMs = std::atoi(argv[++i]);
    else
      school = QString::fromLocal8Bit(argv[i]);
  }
  QTemporaryDir temporary;
  const QString appData = temporary.path();
  qputenv("VUZIRE_APPDATA", QFile::encodeName(appData));
  const QString backups = appData + QStringLiteral("/sicherung/");
  QDir().mkpath(backups);
  vz::PasswordStore::setIterations(vz::PasswordStore::kMinIterations);
  vz::desk::setVolumeProvider([backups] {
    return std::vector<vz::desk::Volume>{
        {QLatin1Char('E'), backups, QStringLiteral("STICK"), vz::desk::DriveType::Removable, QStringLiteral("E")}};
  });
  vz::ScriptedUiService ui;
  ui.onMessage = [&ui](const vz::MessageRequest& m) {
    for (const char* yes : {"Sollen leere Tabellen angelegt werden?", "Programm wirklich beenden?"})
      if (m.text.contains(QString::fromUtf8(yes))) ui.answer(vz::MsgAnswer::Yes);
    if (m.text.startsWith(QStringLiteral("Wollen Sie eine Sicherheitskopie anlegen?"))) ui.answer(vz::MsgAnswer::No);
  };
  vz::UiServiceGuard uiGuard(&ui);
  vz::gui::DialogRunnerGuard runner(answer);

  auto run = [](std::function<void(vz::GuiStart&)> inLoop) {
    vz::GuiStart gui;
    gui.setSplashTimes(0, 3000);
    gui.setMainLoop([&] {
      inLoop(gui);
      return 0;
    });
    vz::MyApp start(QStringList{QApplication::arguments().value(0)}, gui.hooks());
    return start.start();
  };

  // A first start makes the tree, the settings and the password; the school's tables go in.
  QString data, settings;
  run([&](vz::GuiStart& gui) {
    data = QDir::cleanPath(vz::resolvePath(vz::globalText("CDATPFAD")));
    settings = QDir::cleanPath(vz::resolvePath(vz::globalText("CINIPFAD")));
    gui.shell()->close();
  });
  const QDir from(school);
  for (const QString& f :
       from.entryList({QStringLiteral("*.DBF"), QStringLiteral("*.CDX"), QStringLiteral("*.FPT")}, QDir::Files)) {
    const QString target = vz::resolvePath(data + QLatin1Char('/') + f);  // over the file the first start made
    QFile::remove(target);
    QFile::copy(from.filePath(f), target);
  }
  vz::axitGlobal();
  QThread::msleep(3500);  // a data folder at rest, as a school's is before a start
  g_inside = QStringList{data, settings};
  const QByteArray counted = QFile::encodeName(QDir::cleanPath(appData));
  std::snprintf(g_counted, sizeof g_counted, "%s", counted.constData());
  vz::setListingHook(countListing);

  std::vector<Phase> phases;
  long aboveAfterStart = 0;
  Meter meter;
  meter.start();
  run([&](vz::GuiStart& gui) {
    phases.push_back(meter.stop("Start und Anmeldung"));
    const long above = g_above;
    vz::gui::Menu* menu = gui.shell()->menu();
    meter.start();
    menu->action(vz::menuid::kEtat)->trigger();
    settle();
    auto* etat = childWindow<vz::DtaEtat>(gui);
    phases.push_back(meter.stop("Etat"));
    meter.start();
    if (etat) etat->pshBuchen();
    settle();
    phases.push_back(meter.stop(childWindow<vz::DtaBuchung>(gui) ? "Buchungen" : "Buchungen (nicht offen)"));
    gui.shell()->mdiArea()->closeAllSubWindows();
    settle();
    meter.start();
    menu->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    phases.push_back(meter.stop("Sicherung"));
    aboveAfterStart = g_above - above;
    gui.shell()->close();
  });
  vz::setListingHook({});
  g_counted[0] = 0;

  std::printf("round trip per listing: %d ms\n", g_rttMs);
  std::printf("%-24s %7s %9s %14s %16s %9s\n", "step", "opens", "listings", "above data", "listings/open", "ms");
  Phase total{"total"};
  for (const Phase& p : phases) {
    std::printf("%-24s %7ld %9ld %14ld %16.2f %9lld\n", p.name, p.opens, p.listings, p.above,
                p.opens ? double(p.listings) / double(p.opens) : 0.0, static_cast<long long>(p.ms));
    total.opens += p.opens;
    total.listings += p.listings;
    total.above += p.above;
    total.ms += p.ms;
  }
  std::printf("%-24s %7ld %9ld %14ld %16.2f %9lld\n", total.name, total.opens, total.listings, total.above,
              total.opens ? double(total.listings) / double(total.opens) : 0.0, static_cast<long long>(total.ms));
  std::printf("listings of folders above the data and settings folders after the start: %ld\n", aboveAfterStart);
  for (const vz::MessageRequest& m : ui.messages())
    std::printf("box: %s\n", qPrintable(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
  return 0;
}
