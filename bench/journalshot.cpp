// Screenshots of the booking journal (selected by a week that spans the turn of the year) and of
// the suppliers window over the school's tables: vuzire-journalshot SCHOOLDIR OUTDIR. Run it under
// Xvfb (tools/journalshots.sh).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "budget/budgetyears.h"
#include "budget/dtajournal.h"
#include "budget/dtalieferant.h"
#include "budget/journal.h"
#include "platform/db/dbserver.h"
#include "schoolcopy.h"

using namespace vz;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: vuzire-journalshot SCHOOLDIR OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  QTemporaryDir dir;
  useSchoolCopy(QString::fromLocal8Bit(argv[1]), dir);

  DtaJournal journal(nullptr);
  journal.setWindowTitle(QStringLiteral("Buchungs-Journal  Jahr 2025"));
  journal.resize(1000, 560);
  journal.show();
  db::DbServer* s = journal.server();
  s->goTop();
  const journal::Selektion week =
      journal::datumSelektion(QStringLiteral("2"), s->fieldGet(u"B_DATUM").toString(), getRechnungsJahr().toInt());
  s->setFilter(week.filter);
  journal.textAnzeige(week.text);
  s->goTop();
  QApplication::processEvents();
  const bool ok1 = journal.grab().save(out + QStringLiteral("/dtajournal.png"));

  DtaLieferant suppliers(nullptr);
  suppliers.resize(1000, 500);
  suppliers.show();
  QApplication::processEvents();
  const bool ok2 = suppliers.grab().save(out + QStringLiteral("/dtalieferant.png"));
  std::printf("%s\n", qPrintable(out));
  return ok1 && ok2 ? 0 : 1;
}
