/*
 * Runs the table check of the data directory. fileCheck finds the directory, stops on case
 * clashes, takes exclusive holds on the checked tables through a MaintenanceLock and passes the
 * lock to runFileCheck. runFileCheck empties the list of adjusted tables, notes tables brought
 * back from a kept copy, and asks before creating the three core tables when all are missing. It
 * then sends every held table through dbCheck and ends with checkTotals. dbCheck lists unreadable
 * tables, creates missing ones, rebuilds a differing structure and rebuilds differing orders, and
 * the single-table dbCheck and dbCheckAlt lock one file on their own.
 */
#include "data/filecheck.h"

#include <QDir>
#include <QFileInfo>

#include "core/messageboxes.h"
#include "core/startchecks.h"
#include "data/fixedfiles.h"
#include "data/kontosummen.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/db/tablepath.h"

namespace vz {
namespace {

const QString kHinweis = QStringLiteral("Hinweis");

// True only when all three core tables are in the lock's list in state Missing; a table absent
// from that list counts as present, so the question is not asked.
bool coreTablesHeldMissing(MaintenanceLock& lock) {
  for (const char* name : {"Etat1.dbf", "Etat2.dbf", "Inventar.DBF"}) {
    const HeldTable* t = lock.find(QString::fromLatin1(name));
    if (!t || t->state != HeldTable::State::Missing) return false;
  }
  return true;
}

bool askCreateCoreTables(const QString& dir) {
  return utlMessageYesNo(QStringLiteral("Im Datenverzeichnis\r\n%1\r\nfehlen die Tabellen Etat1.dbf, Etat2.dbf und "
                                        "Inventar.dbf.\r\n\r\nBitte prüfen Sie, ob das Datenverzeichnis richtig "
                                        "eingestellt und erreichbar ist.\r\n\r\nSollen leere Tabellen angelegt werden?")
                             .arg(QDir::toNativeSeparators(dir)),
                         QStringLiteral("Abfrage"), 2);
}

QString nativePath(const QString& p) { return QDir::toNativeSeparators(p); }

// A missing table is created only when no file of its name exists in any spelling; one that
// turned up meanwhile is taken under the lock instead.
bool createMissing(MaintenanceLock& lock, HeldTable& t, const QString& listName) {
  const QString existing = db::resolveTablePath(t.path);
  if (QFileInfo::exists(existing)) {
    t.path = existing;
    if (lock.hold(t)) return true;
    appendFixedFile(listName, QStringLiteral("wird gerade benutzt, nicht geprüft"));
    return false;
  }
  ErrorInfo e;
  if (!createDb(*t.table.info, t.path, &e)) {
    utlMessageAlert(QStringLiteral("Die fehlende Tabelle %1 konnte nicht angelegt werden:\r\n%2")
                        .arg(nativePath(t.path), e.description),
                    kHinweis);
    appendFixedFile(listName, QStringLiteral("fehlt, Anlegen fehlgeschlagen"));
    return false;
  }
  noteCreatedTable(t.path);
  // The new file is opened exclusively like any other held table; if someone opened it in between,
  // it stays unchecked.
  if (!lock.hold(t)) {
    appendFixedFile(listName, QStringLiteral("neu angelegt, wird gerade benutzt"));
    return false;
  }
  appendFixedFile(listName, QStringLiteral("fehlte, leer neu angelegt"));
  return true;
}

// The accounts' totals made to agree with their bookings, each mended or differing account listed.
void checkTotals(MaintenanceLock& lock) {
  HeldTable* accounts = lock.find(QStringLiteral("Etat1.dbf"));
  HeldTable* bookings = lock.find(QStringLiteral("Etat2.dbf"));
  // Both tables must be open under the lock; a missing, damaged or refused one skips the whole
  // totals check.
  for (const HeldTable* t : {accounts, bookings})
    if (!t || t->state != HeldTable::State::Held || !t->server) return;
  const QString listName = tableListName(accounts->table.name);
  const QString& dataDir = lock.dataDir();
  // Read before comparing, so only the mark seen here can be taken away; a mark raised during the
  // compare stays for the next start.
  const std::optional<QString> mark = summenOffen(dataDir);
  bool ok = false, inOrder = false;
  for (const SummenAbweichung& a : kontoSummenAbgleichen(*accounts->server, *bookings->server, &ok, &inOrder)) {
    appendFixedFile(listName,
                    (a.berichtigt ? QStringLiteral("Summen nach den Buchungen berichtigt: ")
                                  : QStringLiteral("Summen weichen von den Buchungen ab, nicht berichtigt: ")) +
                        a.text());
  }
  // Totals a bookings window could not write are right now: the next start need not mend them.
  if (ok && inOrder && mark) summenOffenErledigt(dataDir, mark);
}

}  // namespace

// Any one of the three files found makes the result false; only all three absent gives true.
bool coreTablesMissing(const QString& dataDir) {
  for (const char* name : {"Etat1.dbf", "Etat2.dbf", "Inventar.DBF"})
    if (pathExists(resolvePath(dataDir + QLatin1String(name)))) return false;
  return true;
}

// Unreadable tables raise an alert, are listed and left alone. A missing table goes on only when
// createMissing ends with it held, so t.server is open below the switch.
void dbCheck(MaintenanceLock& lock, HeldTable& t, ProgressWin* progress, bool allowCreate) {
  const QString listName = tableListName(t.table.name);
  switch (t.state) {
    case HeldTable::State::MemoMissing:
      utlMessageAlert(QStringLiteral("Eine FPT-Datei fehlt!\r\n%1\r\n\r\nDie Tabelle %2 kann nicht geöffnet werden "
                                     "und wird nicht geprüft.")
                          .arg(nativePath(t.problem), nativePath(t.path)),
                      QStringLiteral("Ernster Fehler!"));
      appendFixedFile(listName, QStringLiteral("FPT-Datei fehlt, nicht geprüft"));
      return;
    case HeldTable::State::Damaged:
      utlMessageAlert(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden:\r\n%2\r\n\r\nSie wird nicht geprüft.")
                          .arg(nativePath(t.path), t.problem),
                      kHinweis);
      appendFixedFile(listName, QStringLiteral("nicht lesbar, nicht geprüft"));
      return;
    case HeldTable::State::Missing:
      if (!allowCreate) {
        appendFixedFile(listName, QStringLiteral("fehlt, nicht angelegt"));
        return;
      }
      if (!createMissing(lock, t, listName)) return;
      break;
    case HeldTable::State::Held:
      break;
  }

  // The structure the class's field descriptions call for, compared with the one the open file
  // has.
  const db::DbStructure expected = fieldDesc2Struct(t.table.info->fieldDesc());
  if (!aEqual(expected, t.server->dbStruct())) {
    // Listed before the repair, so a failed repair is listed too.
    const int entry = appendFixedFile(listName, QStringLiteral("Struktur angepasst"));
    QString why, kept;
    // On success `kept` names where the original table was saved; on failure `why` replaces the
    // entry's text with the reason.
    if (!changeDbStructure(t.server, expected, progress, &why, &kept))
      setFixedFileReason(entry, QStringLiteral("Struktur weicht ab, %1").arg(why));
    else
      setFixedFileReason(entry, QStringLiteral("Struktur angepasst, Original in %1").arg(kept));
  }

  // The table is in place and held in either case, so its orders are tested and built.
  const IndexList indexList = t.table.info->indexList();
  // When the orders already match the class's index list, nothing is rebuilt and nothing is
  // listed.
  if (!indexDiffers(*t.server, indexList)) return;
  QString why;
  if (!rebuildIndex(*t.server, indexList, progress, &why)) {
    utlMessageAlert(
        QStringLiteral("Der Index der Tabelle %1 konnte nicht aufgebaut werden:\r\n%2").arg(nativePath(t.path), why),
        kHinweis);
    appendFixedFile(listName, QStringLiteral("Index konnte nicht aufgebaut werden"));
  }
}

namespace {
// A counter rather than a flag, so nested QuietCleanReport objects work: the clean box stays quiet
// until the outermost one ends.
int& quietDepth() {
  static int depth = 0;
  return depth;
}
}  // namespace

QuietCleanReport::QuietCleanReport() { ++quietDepth(); }
QuietCleanReport::~QuietCleanReport() { --quietDepth(); }
bool QuietCleanReport::active() { return quietDepth() > 0; }

void runFileCheck(MaintenanceLock& lock, const QString& cleanText) {
  // Emptied first so the list shows only this run; any entry added later suppresses the clean
  // message.
  resetFixedFiles();
  for (const HeldTable& t : lock.tables())
    if (t.restored)
      appendFixedFile(tableListName(t.table.name), QStringLiteral("nach einem Abbruch aus der Sicherung zurückgeholt"));
  // The question is asked only when all three core tables are missing; otherwise creating is
  // allowed without asking.
  const bool allowCreate = !coreTablesHeldMissing(lock) || askCreateCoreTables(lock.dataDir());

  MaintenanceUi& ui = MaintenanceUi::instance();
  std::unique_ptr<BusyBox> busy = ui.dlgAnzeige();
  busy->setCaption(QStringLiteral("Datenbanken prüfen"));
  busy->show();
  busy->anzeige(QStringLiteral("Die Datenbanken werden überprüft!"));
  for (HeldTable& t : lock.tables()) dbCheck(lock, t, nullptr, allowCreate);
  checkTotals(lock);
  busy->endDialog();

  // Any entry, including a restored table, shows the list instead of the clean text. An empty
  // cleanText or an active QuietCleanReport keeps a clean run silent.
  const QStringList lines = dlgRestore2Lines();
  if (!lines.isEmpty())
    ui.dlgRestore2(lines);
  else if (!cleanText.isEmpty() && !QuietCleanReport::active())
    utlMessageInfo(cleanText, QStringLiteral("Datenbanken prüfen"));
}

bool fileCheck(bool tellWhenClean) {
  const QString dir = dataDirectory();
  // An empty or absent data directory returns false before any lock is taken.
  if (dir.isEmpty() || !directoryExists(dir)) {
    utlMessageAlert(QStringLiteral("Das Datenverzeichnis\r\n%1\r\nwurde nicht gefunden.\r\nÜberprüfung nicht möglich.")
                        .arg(nativePath(dir)),
                    kHinweis);
    return false;
  }
  if (refuseCaseClashes(dir)) return false;
  // While this lives, the table error handler returns false, so open errors reach the lock's
  // HeldTable states instead.
  QuietTableErrors quiet;
  MaintenanceLock lock(resolvePath(dir));
  // acquire stops at the first table open elsewhere and releases every hold, so nothing has been
  // changed.
  if (!lock.acquire(checkedTables())) {
    utlMessageAlert(QString::fromUtf8(kCheckInUseText), kHinweis);
    return false;
  }
  runFileCheck(lock, tellWhenClean ? QStringLiteral("Alle Datenbanken sind in Ordnung.") : QString());
  return true;
}

namespace {

// Holds one table for a check of its own; null with nothing done when the arguments are refused.
std::unique_ptr<MaintenanceLock> lockOne(const QString& file, const Symbol& tableClass, HeldTable** held) {
  // The file's directory becomes the lock's data directory and the remainder of the path the
  // table's name. The class's main flag comes from the checked-tables list and stays true for a
  // class not found there.
  const TableClassInfo* info = findTableClass(tableClass);
  if (file.trimmed().isEmpty() || !info) return nullptr;
  auto lock = std::make_unique<MaintenanceLock>(fileDirectory(file.trimmed()));
  bool main = true;
  for (const CheckedTable& c : checkedTables())
    if (c.info == info) main = c.main;
  const QString name = file.trimmed().mid(fileDirectory(file.trimmed()).size());
  if (!lock->acquire({CheckedTable{name, info, main}})) return nullptr;
  *held = &lock->tables().front();
  return lock;
}

}  // namespace

void dbCheck(const QString& file, const Symbol& tableClass, ProgressWin* progress) {
  QuietTableErrors quiet;
  HeldTable* held = nullptr;
  std::unique_ptr<MaintenanceLock> lock = lockOne(file, tableClass, &held);
  // allowCreate is true here, so a missing single table is created without asking.
  if (lock) dbCheck(*lock, *held, progress, true);
}

std::unique_ptr<DbTableClass> dbCheckAlt(const QString& file, const Symbol& tableClass, ProgressWin* progress) {
  const TableClassInfo* info = findTableClass(tableClass);
  // The same refusal as lockOne, tested here so that no table object is created for refused
  // arguments.
  if (file.trimmed().isEmpty() || !info) return nullptr;
  dbCheck(file, tableClass, progress);
  // Opened through its class after dbCheck's lock has been released; null when the class's table
  // is not open afterwards.
  std::unique_ptr<DbTableClass> table = info->create();
  if (!table->used()) return nullptr;
  return table;
}

}  // namespace vz
