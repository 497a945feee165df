// Screenshots of the budget window over the school's tables and of the new-booking dialog:
// vuzire-etatshot SCHOOLDIR OUTDIR. Run it under Xvfb (tools/etatshots.sh).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "budget/cmblieferant.h"
#include "budget/dlgeditkonto.h"
#include "budget/dlgkontowahl.h"
#include "budget/dlgneubuchung.h"
#include "budget/dlgstandard.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "budget/etatkonten.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "schoolcopy.h"

using namespace vz;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: vuzire-etatshot SCHOOLDIR OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  QTemporaryDir dir;
  // The copy lives in `dir`, which lasts until main returns, so every window below works on it.
  useSchoolCopy(QString::fromLocal8Bit(argv[1]), dir);

  DtaEtat etat(nullptr);
  etat.setWindowTitle(QStringLiteral("Etat-Verwaltung  Jahr 2025"));
  etat.resize(860, 560);
  etat.show();
  // The overspent accounts in view.
  db::DbServer* s = etat.etatServer();
  // Walks from the top to the first account starting with "2300.5200", leaving it as the current
  // record; if none matches, the server stays at end of file.
  for (s->goTop(); !s->eof(); s->skip())
    if (s->fieldGet(u"KONTO").toString().startsWith(QStringLiteral("2300.5200"))) break;
  QApplication::processEvents();
  const bool ok1 = etat.grab().save(out + QStringLiteral("/dtaetat.png"));

  DlgNeuBuchung booking(&etat, etat::buchungsFilter(QStringLiteral("2300.5202       Chemie")).text());
  booking.show();
  QApplication::processEvents();
  // Sets the text only where the named control is a QLineEdit; other control types are left
  // unchanged.
  auto set = [&](const char* name, const QString& text) {
    if (auto* e = dynamic_cast<QLineEdit*>(booking.control(QString::fromLatin1(name))->asWidget())) e->setText(text);
  };
  set("SLELEISTUNG", QStringLiteral("Salzsäure 1 l"));
  set("SLEBETRAG", QStringLiteral("      24,90"));
  set("SLERECHNDATUM", QStringLiteral("08.12.2025"));
  set("SLERECHNNR", QStringLiteral("RE25-02844"));
  set("SLEKAEUFER", QStringLiteral("Grä"));
  QApplication::processEvents();
  const bool ok2 = booking.grab().save(out + QStringLiteral("/dlgneubuchung.png"));

  // The bookings of one account, sorted by amount, and the dialogs around them.
  const QString sport = QStringLiteral("2300.5204       Sport      ");
  DtaBuchung bookings(nullptr, etat::buchungsFilter(sport), &etat, sport);
  bookings.setWindowTitle(QStringLiteral("Buchungen:  ") + sport + QStringLiteral("  Jahr 2025"));
  bookings.resize(1000, 560);
  bookings.show();
  bookings.pshSortier();
  bookings.pshSortier();
  QApplication::processEvents();
  bool ok3 = bookings.grab().save(out + QStringLiteral("/dtabuchung.png"));
  // Grabs and saves before ANDing with ok3, so every window is shot even after an earlier save
  // failed.
  const auto shot = [&](QWidget& w, const char* file) {
    w.show();
    QApplication::processEvents();
    ok3 = w.grab().save(out + QLatin1Char('/') + QString::fromLatin1(file)) && ok3;
  };
  DlgKontoWahl picker(&bookings);
  shot(picker, "dlgkontowahl.png");
  DlgStandard standard(&booking, etat::buchungsFilter(sport).text());
  shot(standard, "dlgstandard.png");
  DlgStandardNeu standardNeu(&standard);
  shot(standardNeu, "dlgstandardneu.png");
  DlgEditKonto rename(nullptr);
  shot(rename, "dlgeditkonto.png");
  CmbLieferant suppliers(nullptr, Value());
  shot(suppliers, "cmblieferant.png");
  std::printf("%s\n", qPrintable(out));
  // Exits 0 only if every one of the saved shots was written.
  return ok1 && ok2 && ok3 ? 0 : 1;
}
