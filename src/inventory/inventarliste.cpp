/*
 * Helpers for the inventory list window: the cycle of its five sort orders, reading a typed price,
 * telling whether an item is retired, the archive-number length, and three walks over a server's
 * view (bulk deletion of retired items, search by archive number and search by subject). The two
 * searches share here and goBack to put the server back where it stood. All three walks suspend
 * the server's notifications while they move it.
 */
#include "inventory/inventarliste.h"

#include <QList>
#include <QRegularExpression>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/qxuserini.h"
#include "data/displaynames.h"
#include "data/records.h"
#include "inventory/definitionen.h"
#include "inventory/numbering.h"
#include "platform/base/pathresolver.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"

namespace vz::inventory {

namespace {

struct OrderStep {
  const char* tag;
  const char* next;
};
// Each tag names its successor, with INVENT5 leading back to INVENT1, so nextOrder cycles through
// all five.
constexpr OrderStep kOrders[] = {
    {"INVENT1", "INVENT2"}, {"INVENT2", "INVENT3"}, {"INVENT3", "INVENT4"},
    {"INVENT4", "INVENT5"}, {"INVENT5", "INVENT1"},
};

// The match ignores case, so "invent2" finds INVENT2; an unknown tag gives nullptr, and orderText
// and nextOrder then return an empty string.
const OrderStep* findOrder(const QString& tag) {
  for (const OrderStep& o : kOrders)
    if (tag.compare(QLatin1String(o.tag), Qt::CaseInsensitive) == 0) return &o;
  return nullptr;
}

// Where the server stands, to go back there (the end of the view as 0).
std::uint32_t here(const db::DbServer& s) { return s.eof() ? 0 : s.recNo(); }

// 0 stands for past the end: going to the last record and one step further puts the server at eof
// again.
void goBack(db::DbServer& s, std::uint32_t recno) {
  if (recno)
    s.goTo(recno);
  else
    s.goBottom(), s.skip(1);
}

}  // namespace

bool isRetired(const QString& raus) {
  const QString t = raus.trimmed();
  // "  .  .    " trimmed is ".  .", the empty date, so it counts as not retired, as blank text
  // does.
  return !t.isEmpty() && t != QLatin1String(".  .");
}

int nummerLaenge() {
  const QString path = qxuser::dataFile();
  bool ok = false;
  const int n = IniFile(path).getString(qxuser::kInventar, qxuser::kNummerLaenge).trimmed().toInt(&ok);
  // An INI value of "8" returns 8; a missing value, "abc" or "0" falls through to the subject
  // table.
  if (ok && n > 0) return n;
  // Not set here: a school's data brought from elsewhere carries the length with each subject.
  // When they all agree, that is the length.
  auto subjects = openDataTable(QStringLiteral("INV_FACH.DBF"));
  if (!subjects) return 0;
  int agreed = 0;
  for (subjects->goTop(); !subjects->eof(); subjects->skip(1)) {
    const int length = int(subjects->fieldGet(u"NR_LAENGE").toNumber());
    // Lengths 6, 6, 6 give 6; 6 followed by 7 gives 0; any length outside 1 to kMaxNummerLaenge
    // gives 0, and an empty table leaves 0.
    if (length < 1 || length > kMaxNummerLaenge || (agreed != 0 && length != agreed)) return 0;
    agreed = length;
  }
  return agreed;
}

std::optional<double> readPreis(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return 0.0;
  // "12.50": a point that cannot separate thousands is the decimal point.
  static const QRegularExpression pointDecimal(QStringLiteral("^[+-]?\\d+\\.\\d{1,2}$"));
  // "12.50" becomes "12,50" before readNumber; "1.234" has three digits after the point and stays
  // as it is, and "1.234,50" is left alone because it has a comma.
  if (!t.contains(u',') && pointDecimal.match(t).hasMatch()) t.replace(u'.', u',');
  return readNumber(t);
}

QString orderText(const QString& tag) {
  const OrderStep* o = findOrder(tag);
  return o ? orderCaption(u"INVENTAR", QString::fromLatin1(o->tag)) : QString();
}

QString nextOrder(const QString& tag) {
  const OrderStep* o = findOrder(tag);
  return o ? QString::fromLatin1(o->next) : QString();
}

std::optional<int> bulkDeleteRetired(db::DbServer& server, const std::function<bool(int, int)>& step) {
  if (!server.fLock()) return std::nullopt;
  server.suspendNotification();
  QList<std::uint32_t> view;
  // The record numbers are listed before any deletion, so deleting cannot change which records the
  // walk visits.
  for (server.goTop(); !server.eof(); server.skip(1)) view << server.recNo();
  int deleted = 0;
  for (qsizetype i = 0; i < view.size(); ++i) {
    if (step && !step(int(i) + 1, int(view.size()))) break;
    // A record that cannot be reached, or is already deleted, is skipped.
    if (!server.goTo(view[i]) || server.deleted()) continue;
    if (!isRetired(server.fieldGet(InventarRecord::RAUS).toString())) continue;
    if (server.deleteRecord()) ++deleted;
  }
  // Commit, unlock and a single FileChange follow the loop, also when step stopped it; a failed
  // commit returns nullopt.
  const bool committed = server.commit();
  server.unlock();
  server.goTop();
  server.resetNotification();
  server.notify(db::DbServer::Notify::FileChange);
  if (!committed) return std::nullopt;
  return deleted;
}

std::uint32_t nrSuche(db::DbServer& server, const QString& number, const std::function<bool(int)>& step) {
  const std::uint32_t start = here(server);
  std::uint32_t found = 0;
  server.suspendNotification();
  int n = 0;
  for (server.goTop(); !server.eof(); server.skip(1)) {
    // step receives the 0-based count of the items visited so far.
    if (step && !step(n++)) break;
    if (server.fieldGet(InventarRecord::ARCH_NR).toString().trimmed() == number) {
      found = server.recNo();
      break;
    }
  }
  goBack(server, start);
  server.resetNotification();
  return found;
}

std::uint32_t fachSuche(db::DbServer& server, const QString& fach) {
  const QString key = padded(fach, 5);
  const std::uint32_t start = here(server);
  std::uint32_t found = 0;
  server.suspendNotification();
  const QString expr = server.orderKey().trimmed().toUpper();
  // With an order keyed on FACH, one seek replaces the scan; the record it lands on counts only if
  // its FACH equals the full padded key.
  if (expr.startsWith(InventarRecord::FACH)) {
    if (server.seek(Value(key)) && server.fieldGet(InventarRecord::FACH).toString() == key) found = server.recNo();
  } else {
    for (server.goTop(); !server.eof(); server.skip(1))
      if (server.fieldGet(InventarRecord::FACH).toString() == key) {
        found = server.recNo();
        break;
      }
  }
  goBack(server, start);
  server.resetNotification();
  return found;
}

}  // namespace vz::inventory
