#include "budget/budgetyears.h"

#include <QFile>

#include "core/schooltree.h"
#include "core/errorhandler.h"
#include "core/messageboxes.h"
#include "data/dbjahr.h"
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
  db::DbServer jahr(path, db::OpenOptions(db::ShareMode::Exclusive));
  return jahr.used() && createIndex(jahr, DbJahr_vo::indexDescription(), nullptr);
}

}  // namespace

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
  if (jahr.append()) {
    jahr.fieldPut(kJahr, year);
    jahr.fieldPut(kAktiv, true);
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

}  // namespace vz
