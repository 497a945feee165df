// What one spelling per file costs on a share: vuzire-resolvercost [--rtt MS] [SCHOOL]. Makes a
// school in a temporary application data folder, puts the tables of SCHOOL (a data folder; the
// test fixture's school by default) into its data folder, then counts, for a start with log-on,
// the "Etat" window, its bookings window and a backup, the files opened below the application data
// folder and the folders the file resolver lists (those above the data and settings folders apart). With
// --rtt every listing waits MS milliseconds, a round trip to a file server. Runs offscreen.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "app/guistart.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "core/globalstore.h"
#include "core/programconstants.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/gui/menu.h"
#include "shell/menshell_def.h"
#include "support/fsfaults.h"
#include "support/listings.h"
#include "support/schoolstart.h"
#include "users/passwordstore.h"

namespace {

struct Phase {
  const char* name;
  long opens = 0, listings = 0, above = 0;
  qint64 ms = 0;
};

// The files opened (below the application data folder), the folders listed and those of them
// above the data and settings folders, from start() to stop().
class Meter {
 public:
  Meter(const vz::test::faults::OpenCount& opens, const vz::test::Listings& listed, const QStringList& inside)
      : m_opens(opens), m_listed(listed), m_inside(inside) {}
  long above() const { return long(m_listed.above(m_inside).size()); }
  void start() {
    m_opened = m_opens.count();
    m_listings = long(m_listed.count());
    m_above = above();
    m_clock.start();
  }
  Phase stop(const char* name) const {
    return Phase{name, m_opens.count() - m_opened, long(m_listed.count()) - m_listings, above() - m_above,
                 m_clock.elapsed()};
  }

 private:
  const vz::test::faults::OpenCount& m_opens;
  const vz::test::Listings& m_listed;
  QStringList m_inside;
  long m_opened = 0, m_listings = 0, m_above = 0;
  QElapsedTimer m_clock;
};

int answer(vz::gui::DialogWindow& d) {
  return vz::test::runModal(d, [&d] {
    if (!vz::test::answerStartDialog(d)) {
      std::fprintf(stderr, "unexpected dialog %s\n", d.metaObject()->className());
      d.done(2);
    }
  });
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
  int rttMs = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rtt") == 0 && i + 1 < argc)
      rttMs = std::atoi(argv[++i]);
    else
      school = QString::fromLocal8Bit(argv[i]);
  }
  QTemporaryDir temporary;
  const QString appData = temporary.path();
  qputenv("VUZIRE_APPDATA", QFile::encodeName(appData));
  const QString backups = appData + QStringLiteral("/sicherung/");
  QDir().mkpath(backups);
  vz::PasswordStore::setIterations(vz::PasswordStore::kMinIterations);
  vz::test::stickAsDriveE(backups);
  vz::ScriptedUiService ui;
  vz::test::answerStartQuestions(ui);
  vz::UiServiceGuard uiGuard(&ui);

  auto run = [](const std::function<void(vz::GuiStart&)>& inLoop) { return vz::test::startProgram(inLoop, answer); };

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
  std::optional<vz::test::faults::OpenCount> opens(std::in_place, appData);
  std::optional<vz::test::Listings> listed(std::in_place, rttMs);

  std::vector<Phase> phases;
  long aboveAfterStart = 0;
  Meter meter(*opens, *listed, {data, settings});
  meter.start();
  run([&](vz::GuiStart& gui) {
    phases.push_back(meter.stop("Start und Anmeldung"));
    const long above = meter.above();
    vz::gui::Menu* menu = gui.shell()->menu();
    meter.start();
    menu->action(vz::menuid::kEtat)->trigger();
    settle();
    auto* etat = vz::test::childWindow<vz::DtaEtat>(gui);
    phases.push_back(meter.stop("Etat"));
    meter.start();
    if (etat) etat->pshBuchen();
    settle();
    phases.push_back(meter.stop(vz::test::childWindow<vz::DtaBuchung>(gui) ? "Buchungen" : "Buchungen (nicht offen)"));
    gui.shell()->mdiArea()->closeAllSubWindows();
    settle();
    meter.start();
    menu->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    phases.push_back(meter.stop("Sicherung"));
    aboveAfterStart = meter.above() - above;
    gui.shell()->close();
  });
  listed.reset();
  opens.reset();

  std::printf("round trip per listing: %d ms\n", rttMs);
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
