#include "budget/budgetyears.h"

#include <cstdio>

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>

#include "controls/mydbserver.h"
#include "core/schooltree.h"
#include "core/errorhandler.h"
#include "core/fileswap.h"
#include "core/messageboxes.h"
#include "core/startchecks.h"
#include "data/filecheck.h"
#include "data/dbetat1.h"
#include "data/dbetat2.h"
#include "data/dbjahr.h"
#include "data/records.h"
#include "data/tablerebuild.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"

namespace vz {
namespace {

const QString kJahr = QStringLiteral("JAHR");
const QString kAktiv = QStringLiteral("AKTIV");

QString jahrPath() { return dataDirectory() + QLatin1String(kJahrTable); }

// The year table as its table class states it, with its index.
bool createJahr(const QString& path) {
  if (!createDb(DbJahr_vo::info(), path)) return false;
  noteCreatedTable(path);
  db::DbServer jahr(path, db::OpenOptions(db::ShareMode::Exclusive));
  return jahr.used() && createIndex(jahr, DbJahr_vo::indexDescription(), nullptr);
}

}  // namespace

QString jahrAngabe(const QString& year) {
  const QString known = jahre::jahrText(year);
  return known.isEmpty() ? kKeinJahr : QStringLiteral("Jahr ") + known;
}

QString jahrImMenue(const QString& year) {
  const QString known = jahre::jahrText(year);
  return known.isEmpty() ? kKeinJahr : known;
}

QString getRechnungsJahr() {
  if (!pathExists(jahrPath())) return {};
  db::DbServer jahr(jahrPath(), db::OpenOptions(db::ShareMode::Shared));
  if (!jahr.used()) return {};
  for (jahr.goTop(); !jahr.eof(); jahr.skip())
    if (jahr.fieldGet(kAktiv).toLogic()) return jahr.fieldGet(kJahr).toString();
  return {};
}

void checkJahr() {
  const QString path = jahrPath();
  // A data directory without the school's tables stays empty: the check of the start asked
  // before creating any, and a "Nein" there means nothing is made (the school's files may be
  // copied in next).
  if (!pathExists(path) && coreTablesMissing(dataDirectory())) return;
  db::DbServer jahr;
  {
    // A table that cannot be made or opened is answered by the box below.
    const LocalErrorHandler quiet([](ErrorInfo&) { return ErrorOutcome{}; });
    if (!pathExists(path)) createJahr(path);
    jahr.open(path, db::OpenOptions(db::ShareMode::Shared));
  }
  if (!jahr.used()) {
    utlMessageAlert(QStringLiteral("Zugang zu Rechnungsjahr nicht möglich!"), QStringLiteral("Hinweis"));
    return;
  }
  jahr.setDeletedHidden(true);  // only records not marked deleted count
  jahr.goTop();
  if (!jahr.eof()) return;
  const QString year = QString::number(Date::today().year()).rightJustified(4, QLatin1Char(' '));
  if (!jahr.appendRecord({{jahr.fieldPos(kJahr), year}, {jahr.fieldPos(kAktiv), true}})) {
    utlMessageAlert(QStringLiteral("Das Rechnungsjahr %1 lässt sich nicht in Jahr.dbf eintragen!").arg(year.trimmed()),
                    QStringLiteral("Hinweis"));
    return;
  }
  jahr.close();

  const QString data = dataDirectory();
  const std::pair<const char*, const char*> copies[] = {{"Etat1.dbf", "_1.dbf"}, {"Etat2.dbf", "_2.dbf"}};
  for (const auto& [live, suffix] : copies) {
    const QString from = resolvePath(data + QLatin1String(live));
    const QString to = data + year.trimmed() + QLatin1String(suffix);
    if (QFile::exists(from) && !pathExists(to)) {
      QString error;
      copyFileVerified(from, to, &error);
    }
  }
}

namespace jahre {

namespace {

const QString kEtat1 = QStringLiteral("Etat1.dbf");
const QString kEtat2 = QStringLiteral("Etat2.dbf");

QString say(const QString& what, const QString& file) { return what.arg(QDir::toNativeSeparators(file)); }

// The live table's file as it is spelled on disk, or the standard spelling when missing.
QString live(const QString& dataDir, const QString& name) { return resolvePath(dataDir + name); }

QString yearCopy(const QString& dataDir, const QString& year, int n) {
  return resolvePath(dataDir + year + QStringLiteral("_%1.dbf").arg(n));
}

// The index file that createIndex built beside a table in the staging folder.
QString indexBeside(const QString& table) {
  const QFileInfo f(table);
  return resolvePath(f.path() + u'/' + f.completeBaseName() + QStringLiteral(".cdx"));
}

bool buildIndex(const QString& table, const IndexList& orders, QString* error) {
  db::DbServer server(table, db::OpenOptions(db::ShareMode::Exclusive));
  if (!server.used() || !createIndex(server, orders, nullptr)) {
    *error = say(QStringLiteral("Der Index von %1 lässt sich nicht aufbauen."), table);
    return false;
  }
  server.close();
  return true;
}

// The live tables a year command replaces or removes, held exclusively (read-only, so that
// holding changes no byte) until its swap is through: no window or other workstation works on
// them meanwhile, and of two year commands at once the second is refused.
class HeldTables {
 public:
  bool hold(const QString& path, QString* error) {
    if (!QFileInfo(path).isFile()) return true;
    auto table = std::make_unique<db::DbServer>(path, db::OpenOptions(db::ShareMode::Exclusive, true));
    if (!table->used()) {
      *error = say(QStringLiteral("Die Datei %1 wird im Moment benutzt."), path);
      return false;
    }
    m_held.push_back(std::move(table));
    return true;
  }
  db::DbServer& last() { return *m_held.back(); }

 private:
  std::vector<std::unique_ptr<db::DbServer>> m_held;
};

// A fresh staging folder of the year commands; false with the reason when it cannot be made.
bool stagingMade(const SwapStaging& staging, const QString& dataDir, QString* error) {
  if (staging.ok()) return true;
  *error = say(QStringLiteral("Im Datenverzeichnis %1 lässt sich kein Ordner anlegen."), dataDir);
  return false;
}

// The swap's failure as the year commands report it.
bool swapFailed(const SwapOutcome& swapped, QString* error) {
  *error = swapped.error;
  return false;
}

// "Jahr.dbf" and its index copied into the staging folder, the copy changed by `edit`; `files`
// gets the swap entries that put them in place. False with the reason.
bool stageJahr(const QString& dataDir, const QString& staging, const std::function<bool(db::DbServer&)>& edit,
               const QString& failure, QList<SwapFile>& files, QString* error) {
  const QString rel = staging.mid(dataDir.size());
  const QString jahrLive = live(dataDir, QLatin1String(kJahrTable));
  const QString jahrIndex = live(dataDir, QStringLiteral("Jahr.cdx"));
  const QString name = QFileInfo(jahrLive).fileName(), indexName = QFileInfo(jahrIndex).fileName();
  const bool indexed = QFileInfo(jahrIndex).isFile();
  if (!copyFileVerified(jahrLive, staging + name, error) ||
      (indexed && !copyFileVerified(jahrIndex, staging + indexName, error)))
    return false;
  db::DbServer jahr(staging + name, db::OpenOptions(db::ShareMode::Exclusive));
  if (!jahr.used() || !edit(jahr) || !jahr.commit() || !jahr.close()) {
    if (error->isEmpty()) *error = failure;
    return false;
  }
  files << SwapFile{name, rel + name};
  if (indexed) files << SwapFile{indexName, rel + indexName};
  return true;
}
}  // namespace

QString jahrText(const QString& year) {
  const QString t = year.trimmed();
  if (t.size() != 4) return {};
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return {};
  return t;
}

QStringList inaktiveJahre(const QString& dataDir) {
  QStringList years;
  db::DbServer jahr(resolvePath(dataDir + QLatin1String(kJahrTable)), db::OpenOptions(db::ShareMode::Shared));
  if (!jahr.used()) return years;
  jahr.setDeletedHidden(true);
  for (jahr.goTop(); !jahr.eof(); jahr.skip())
    if (!jahr.fieldGet(kAktiv).toLogic()) years << jahr.fieldGet(kJahr).toString();
  return years;
}

QString naechstesJahr(db::DbServer& jahr) {
  jahr.setDeletedHidden(true);
  jahr.goBottom();
  const int last = jahr.eof() ? Date::today().year() - 1 : jahr.fieldGet(kJahr).toString().trimmed().toInt();
  return QString::number(last + 1).rightJustified(4, u' ');
}

void yearCopyNames(const QString& dataDir) {
  static const QRegularExpression copy(QStringLiteral("^(\\d{4})_([12])\\.dbf$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QString dir = resolvePath(dataDir);
  for (const QString& name : QDir(dir).entryList(QDir::Files)) {
    const QRegularExpressionMatch m = copy.match(name);
    if (!m.hasMatch()) continue;
    const QString wanted = m.captured(1) + u'_' + m.captured(2) + QStringLiteral(".dbf");
    // Never over a file of that spelling: two files that differ in case stay as they are.
    if (name == wanted || QFileInfo::exists(QDir(dir).filePath(wanted))) continue;
    // One rename in the folder: a name left as it was still resolves.
    std::rename(QFile::encodeName(QDir(dir).filePath(name)).constData(),
                QFile::encodeName(QDir(dir).filePath(wanted)).constData());
  }
}

bool jahrAnlegen(db::DbServer& jahr, const QString& dataDir, const QString& year, QString* error) {
  QString scratch;
  if (!error) error = &scratch;
  const QString y = jahrText(year);
  if (y.isEmpty()) {
    *error = QStringLiteral("Das Jahr muss vierstellig sein.");
    return false;
  }
  SwapStaging stage(dataDir, "jahr");
  if (!stagingMade(stage, dataDir, error)) return false;
  const QString staging = stage.path();
  const QString accounts = staging + y + QStringLiteral("_1.dbf");
  const QString bookings = staging + y + QStringLiteral("_2.dbf");
  const auto fail = [&](const QString& why) {
    *error = why;
    return false;
  };
  const LocalErrorHandler quiet([](ErrorInfo&) { return ErrorOutcome{}; });
  {
    db::DbServer etat1(live(dataDir, kEtat1), db::OpenOptions(db::ShareMode::Shared));
    if (!etat1.used() || !etat1.copyStructure(accounts))
      return fail(say(QStringLiteral("Die Konten lassen sich nicht nach %1 übernehmen."), accounts));
    etat1.setDeletedHidden(true);
    // The accounts come over in one bulk copy (with its "Lese Daten ein..." progress); then every
    // amount and the last-booking date of the new year are cleared.
    MyDbServer copy(accounts, false);
    if (!copy.used()) return fail(say(QStringLiteral("%1 lässt sich nicht öffnen."), accounts));
    if (!copy.myAppendDb(etat1)) return fail(say(QStringLiteral("In %1 lässt sich nicht schreiben."), accounts));
    for (copy.goTop(); !copy.eof(); copy.skip()) {
      if (!copy.fieldPut(KontoRecord::V_BETR, 0) || !copy.fieldPut(KontoRecord::B_BETR, 0) ||
          !copy.fieldPut(KontoRecord::R_BETR, 0) || !copy.fieldPut(KontoRecord::L_BUCH, QString()))
        return fail(say(QStringLiteral("In %1 lässt sich nicht schreiben."), accounts));
    }
    if (!copy.close()) return fail(say(QStringLiteral("%1 lässt sich nicht schließen."), accounts));
  }
  {
    db::DbServer etat2(live(dataDir, kEtat2), db::OpenOptions(db::ShareMode::Shared));
    if (!etat2.used() || !etat2.copyStructure(bookings))
      return fail(say(QStringLiteral("Die Buchungstabelle %1 lässt sich nicht anlegen."), bookings));
  }
  // Both copies take their places in one journalled swap (copies a cut-off creation left under
  // these names are replaced); the year's record follows, so a creation cut off before it leaves
  // at most copies that no record names and the next creation of that year replaces.
  const QString target1 = yearCopy(dataDir, y, 1), target2 = yearCopy(dataDir, y, 2);
  SwapPlan plan;
  plan.job = QStringLiteral("Das Anlegen des Rechnungsjahres %1").arg(y);
  plan.staging = stage.relative();
  plan.safety = stage.safety();
  plan.files = {{QFileInfo(target1).fileName(), plan.staging + QFileInfo(accounts).fileName()},
                {QFileInfo(target2).fileName(), plan.staging + QFileInfo(bookings).fileName()}};
  stage.handOver();
  const SwapOutcome swapped = swapFiles(dataDir, plan);
  if (!swapped.ok) return swapFailed(swapped, error);
  if (!jahr.appendRecord({{jahr.fieldPos(kJahr), year.rightJustified(4, u' ')}, {jahr.fieldPos(kAktiv), false}})) {
    QFile::remove(target1);
    QFile::remove(target2);
    *error = QStringLiteral("Das Jahr lässt sich nicht in Jahr.dbf eintragen.");
    return false;
  }
  yearCopyNames(dataDir);
  return true;
}

bool jahrWechseln(const QString& dataDir, const QString& current, const QString& chosen, QString* error) {
  QString scratch;
  if (!error) error = &scratch;
  const QString from = jahrText(current), to = jahrText(chosen);
  if (from.isEmpty() || to.isEmpty() || from == to) {
    *error = QStringLiteral("Kein gültiges Rechnungsjahr.");
    return false;
  }
  const LocalErrorHandler quiet([](ErrorInfo&) { return ErrorOutcome{}; });
  SwapStaging stage(dataDir, "jahr");
  if (!stagingMade(stage, dataDir, error)) return false;
  const QString staging = stage.path();
  const auto fail = [&](const QString& why) {
    *error = why;
    return false;
  };
  const QString etat1 = live(dataDir, kEtat1), etat2 = live(dataDir, kEtat2);
  const QString cdx1 = live(dataDir, QStringLiteral("Etat1.cdx")), cdx2 = live(dataDir, QStringLiteral("Etat2.cdx"));
  const QString chosen1 = yearCopy(dataDir, to, 1), chosen2 = yearCopy(dataDir, to, 2);
  const QString current1 = yearCopy(dataDir, from, 1), current2 = yearCopy(dataDir, from, 2);
  for (const QString& f : {etat1, etat2, chosen1, chosen2})
    if (!QFileInfo(f).isFile()) return fail(say(QStringLiteral("Die Datei %1 fehlt."), f));
  HeldTables held;
  for (const QString& f :
       {live(dataDir, QLatin1String(kJahrTable)), etat1, etat2, current1, current2, chosen1, chosen2})
    if (!held.hold(f, error)) return false;

  // The new live tables with their indexes, and the current year's copies, all in the staging
  // folder first.
  const QString new1 = staging + QFileInfo(etat1).fileName(), new2 = staging + QFileInfo(etat2).fileName();
  const QString out1 = staging + QFileInfo(current1).fileName(), out2 = staging + QFileInfo(current2).fileName();
  const std::pair<QString, QString> copies[] = {{etat1, out1}, {etat2, out2}, {chosen1, new1}, {chosen2, new2}};
  for (const auto& [source, target] : copies) {
    QString why;
    if (!copyFileVerified(source, target, &why)) return fail(why);
  }
  if (!buildIndex(new1, DbEtat1_vo::indexDescription(), error) ||
      !buildIndex(new2, DbEtat2_vo::indexDescription(), error))
    return fail(*error);

  // All of it takes its place in one journalled swap, with a "Jahr.dbf" that marks the chosen
  // year active: a switch cut off is finished or undone at the next start, so the live tables,
  // the copies and the mark always belong to one year.
  const auto name = [](const QString& path) { return QFileInfo(path).fileName(); };
  const QString rel = stage.relative();
  SwapPlan plan;
  plan.job = QStringLiteral("Der Wechsel des Rechnungsjahres");
  plan.staging = rel;
  plan.safety = stage.safety();
  const std::pair<QString, QString> files[] = {{etat1, new1},    {cdx1, indexBeside(new1)},
                                               {etat2, new2},    {cdx2, indexBeside(new2)},
                                               {current1, out1}, {current2, out2}};
  for (const auto& [target, prepared] : files) plan.files << SwapFile{name(target), rel + name(prepared)};
  const auto markChosen = [&](db::DbServer& jahr) {
    jahr.setDeletedHidden(true);
    bool found = false;
    for (jahr.goTop(); !jahr.eof() && !found; jahr.skip()) found = jahr.fieldGet(kJahr).toString().trimmed() == to;
    if (!found) {
      *error = say(QStringLiteral("Das Jahr %1 fehlt in Jahr.dbf."), to);
      return false;
    }
    bool written = true;
    for (jahr.goTop(); written && !jahr.eof(); jahr.skip())
      written = jahr.fieldPut(kAktiv, jahr.fieldGet(kJahr).toString().trimmed() == to);
    return written;
  };
  error->clear();
  if (!stageJahr(dataDir, staging, markChosen, QStringLiteral("Jahr.dbf lässt sich nicht ändern."), plan.files, error))
    return fail(*error);
  stage.handOver();
  const SwapOutcome swapped = swapFiles(dataDir, plan);
  if (!swapped.ok) return swapFailed(swapped, error);
  return true;
}

bool jahrLoeschen(const QString& dataDir, const QString& year, QString* error) {
  QString scratch;
  if (!error) error = &scratch;
  const QString y = jahrText(year);
  if (y.isEmpty()) {
    *error = QStringLiteral("Das Jahr muss vierstellig sein.");
    return false;
  }
  const LocalErrorHandler quiet([](ErrorInfo&) { return ErrorOutcome{}; });
  const QString jahrLive = live(dataDir, QLatin1String(kJahrTable));
  // "Jahr.dbf" and the year's copies are held from the check to the end of the swap: a second
  // deletion, or a switch, waits its turn instead of working on a copy of an older "Jahr.dbf".
  HeldTables held;
  if (!QFileInfo(jahrLive).isFile()) {
    *error = QStringLiteral("Zugang zu Rechnungsjahr nicht möglich!");
    return false;
  }
  if (!held.hold(jahrLive, error)) return false;
  {
    db::DbServer& jahr = held.last();
    jahr.setDeletedHidden(true);
    bool found = false;
    for (jahr.goTop(); !jahr.eof() && !found; jahr.skip()) {
      if (jahr.fieldGet(kJahr).toString().trimmed() != y) continue;
      found = true;
      if (jahr.fieldGet(kAktiv).toLogic()) {
        *error = QStringLiteral("Das aktive Rechnungsjahr kann nicht gelöscht werden.");
        return false;
      }
    }
    if (!found) {
      *error = QStringLiteral("Das Rechnungsjahr %1 ist nicht vorhanden!").arg(y);
      return false;
    }
  }
  for (int n : {1, 2}) {
    const QString copy = yearCopy(dataDir, y, n);
    if (QFileInfo::exists(copy) && !QFileInfo(copy).isFile()) {
      *error = say(QStringLiteral("%1 lässt sich nicht löschen."), copy);
      return false;
    }
    if (!held.hold(copy, error)) return false;
  }

  // "Jahr.dbf" without the year is prepared beside the live one; it takes its place and the
  // year's copies go in one journalled swap, so a deletion cut off leaves the year whole or gone.
  SwapStaging stage(dataDir, "jahr");
  if (!stagingMade(stage, dataDir, error)) return false;
  const QString staging = stage.path();
  const auto fail = [&](const QString& why) {
    *error = why;
    return false;
  };
  SwapPlan plan;
  plan.job = QStringLiteral("Das Löschen des Rechnungsjahres %1").arg(y);
  plan.staging = stage.relative();
  plan.safety = stage.safety();
  error->clear();
  const auto dropYear = [&y](db::DbServer& jahr) {
    jahr.setDeletedHidden(true);
    for (jahr.goTop(); !jahr.eof(); jahr.skip())
      if (jahr.fieldGet(kJahr).toString().trimmed() == y) return jahr.deleteRecord();
    return false;
  };
  if (!stageJahr(dataDir, staging, dropYear, QStringLiteral("Löschen im Moment nicht möglich!"), plan.files, error))
    return fail(*error);
  for (int n : {1, 2}) plan.files << SwapFile{QFileInfo(yearCopy(dataDir, y, n)).fileName(), QString()};
  stage.handOver();
  const SwapOutcome swapped = swapFiles(dataDir, plan);
  if (!swapped.ok) return swapFailed(swapped, error);
  return true;
}

}  // namespace jahre

}  // namespace vz
