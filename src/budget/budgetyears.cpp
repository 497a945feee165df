#include "budget/budgetyears.h"

#include <QFile>
#include <QSaveFile>

#include "core/errorhandler.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"

namespace vz {
namespace {

const QString kJahr = QStringLiteral("JAHR");
const QString kAktiv = QStringLiteral("AKTIV");

QString dataDirectory() { return getGlobal(Symbol(QStringLiteral("CDATPFAD"))).toString(); }
QString jahrPath() { return dataDirectory() + QLatin1String(kJahrTable); }

// Copies under a name of its own beside the target and renames it into place when complete.
bool copyFile(const QString& from, const QString& to) {
  QFile in(from);
  QSaveFile out(to);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return false;
    }
  }
  return out.commit();
}

// The year table with its index: one order "Jahr" on JAHR.
bool createJahr(const QString& path) {
  if (!db::DbServer::create(path, jahrStructure())) return false;
  db::DbServer jahr(path, db::OpenOptions(db::ShareMode::Exclusive));
  return jahr.used() && jahr.createOrder(QStringLiteral("Jahr"), QString(), kJahr);
}

}  // namespace

db::DbStructure jahrStructure() { return {{kJahr, u'C', 4}, {kAktiv, u'L', 1}}; }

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
    if (QFile::exists(from) && !pathExists(to)) copyFile(from, to);
  }
}

}  // namespace vz
