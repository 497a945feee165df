/*
 * Changes a table's field layout by building a new table beside it, and rebuilds or checks its
 * index orders. planStructureChange reads the live records once and, through convert, finds the
 * first record per field whose value would not survive. changeDbStructure refuses on any such
 * loss, copies the files into a dated folder, and fills the new table through the same convert. It
 * then rereads both tables to compare them and only after that swaps the files. indexDiffers
 * compares the open orders with the first bag of an index list, and rebuildIndex deletes the index
 * file and lets createIndex build every order anew.
 */
#include "data/tablerebuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <optional>
#include <cmath>

#include "core/messageboxes.h"
#include "core/schooltree.h"
#include "data/maintenancelock.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/db/copyrecords.h"
#include "platform/db/numbertext.h"
#include "platform/db/tablepath.h"

namespace vz {
namespace {

// The letter F is handled as N, so both kinds of number field take the same conversion paths.
char typeOf(const db::FieldDef& f) {
  const char t = f.type.toUpper().toLatin1();
  return t == 'F' ? 'N' : t;
}

// Only trailing blanks go and leading ones stay: "  ab  " becomes "  ab".
QString trimRight(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return s.left(n);
}

// Text is right-trimmed before its length is measured, so padding never counts. Only a character
// target has a length limit; a memo target takes any length. Example: "Tafel   " into C(5) gives
// "Tafel", while "Tafelbild" gives nullopt.
std::optional<Value> fitText(const QString& text, const db::FieldDef& to) {
  const QString t = trimRight(text);
  if (typeOf(to) == 'C' && t.size() > to.length) return std::nullopt;
  return Value(t);
}

// The value read from field `from` as field `to` stores it; nullopt when it would lose
// something.
std::optional<Value> convert(const Value& v, const db::FieldDef& from, const db::FieldDef& to) {
  // The target type is decided first: character and memo targets accept most sources, and other
  // targets accept only the same type or the few cases below.
  const char f = typeOf(from);
  const char t = typeOf(to);
  if (t == 'C' || t == 'M') {
    switch (f) {
      case 'C':
      case 'M':
        return fitText(v.toString(), to);
      case 'D':
        // An empty date becomes an empty text without a length check; any other date is written
        // with dtoc and must fit the target.
        return v.toDate().isEmpty() ? std::optional<Value>(Value(QString())) : fitText(dtoc(v.toDate()), to);
      case 'N':
        // The number is written at the source's own width and decimals and then trimmed, so the
        // text carries the decimals as they were stored.
        return fitText(QString::fromLatin1(db::formatNumber(v.toNumber(), from.length, from.decimals)).trimmed(), to);
      case 'L':
        return fitText(v.toLogic() ? QStringLiteral("T") : QStringLiteral("F"), to);
      default:
        break;
    }
  } else if (t == 'N' && f == 'N') {
    const double n = v.toNumber();
    // Rounding to the target's decimals must not move the value beyond a relative tolerance:
    // 12.345 rounded to two decimals gives 12.35, which differs by 0.005 and is refused, while
    // 12.34 passes unchanged.
    const double r = db::roundHalfAway(n, to.decimals);
    if (std::fabs(r - n) > 1e-9 * std::max(1.0, std::fabs(n))) return std::nullopt;
    // An empty formatting result means the rounded number does not fit the target width.
    if (db::formatNumber(r, to.length, to.decimals).isEmpty()) return std::nullopt;
    return Value(r);
  } else if (t == 'D' && (f == 'C' || f == 'M')) {
    const QString text = v.toString();
    const QString trimmed = text.trimmed();
    // Blank text and the empty-date text, both compared without trailing blanks, give an empty
    // date.
    if (trimmed.isEmpty() || trimRight(text) == trimRight(QString::fromLatin1(kEmptyDateText))) return Value(Date());
    const Date d = ctod(trimmed);
    // Parsing is accepted only if dtoc writes the parsed date back as exactly the same text, so
    // any text ctod reads more loosely than dtoc writes is refused.
    if (d.isEmpty() || dtoc(d) != trimmed) return std::nullopt;
    return Value(d);
  } else if (t == f) {
    return v;
  }
  // Any other change of type carries empty values only.
  if (!v.isEmpty()) return std::nullopt;
  // An empty source becomes the target type's empty value: zero, an empty date, false or an empty
  // text.
  switch (t) {
    case 'N':
      return Value(0.0);
    case 'D':
      return Value(Date());
    case 'L':
      return Value(false);
    default:
      return Value(QString());
  }
}

// Picks one of three German messages: too long for text-to-text, too wide for number-to-number,
// and otherwise an impossible type change. recno is the first record that failed.
QString lossText(const db::FieldDef& from, const db::FieldDef& to, std::uint32_t recno) {
  const char f = typeOf(from);
  const char t = typeOf(to);
  if (f == t && (t == 'C' || t == 'M'))
    return QStringLiteral("Feld %1: Inhalt länger als %2 Zeichen (z. B. Satz %3).")
        .arg(from.name)
        .arg(to.length)
        .arg(recno);
  if (f == t && t == 'N')
    return QStringLiteral("Feld %1: Zahl passt nicht in %2 Stellen mit %3 Nachkommastellen (z. B. Satz %4).")
        .arg(from.name)
        .arg(to.length)
        .arg(to.decimals)
        .arg(recno);
  return QStringLiteral("Feld %1: Inhalt lässt sich nicht von Typ %2 in Typ %3 umwandeln (z. B. Satz %4).")
      .arg(from.name, QString(QChar::fromLatin1(f)), QString(QChar::fromLatin1(t)))
      .arg(recno);
}

// When either side is text, trailing blanks are ignored, so a padded stored field matches its
// trimmed expected value. Numbers match within the same relative tolerance as convert, and other
// values must be equal.
bool sameStored(const Value& expected, const Value& stored) {
  if (expected.isString() || stored.isString()) return trimRight(expected.toString()) == trimRight(stored.toString());
  if (expected.isNumber() || stored.isNumber())
    return std::fabs(expected.toNumber() - stored.toNumber()) <= 1e-9 * std::max(1.0, std::fabs(expected.toNumber()));
  return expected == stored;
}

// Removes the table with its .fpt and .cdx companions. The results are not checked, so files that
// do not exist are passed over.
void removeFiles(const QString& tablePath) {
  QFile::remove(tablePath);
  QFile::remove(db::companionFile(tablePath, QStringLiteral(".fpt")));
  QFile::remove(db::companionFile(tablePath, QStringLiteral(".cdx")));
}

void showChangeBox(const QString& text) { utlMessageInfo(text, QString::fromUtf8(kChangeStructureCaption)); }

// A copy of the table, its memo and its index in a dated folder below the table's directory, made
// before the table is rebuilt: the user can always go back to the file as it was. The folder
// relative to the table's directory, or nullopt with `error` set.
std::optional<QString> keepOriginal(const QString& path, QString* error) {
  const QString dir = fileDirectory(path);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  QString folder = QStringLiteral("Originale/") + stamp + QLatin1Char('/');
  // If the stamped folder already holds a file of the table's name, as after two runs in one
  // second, the folder gets the suffix _2, _3 and so on until it is free.
  for (int n = 2; QFileInfo::exists(dir + folder + QFileInfo(path).fileName()); ++n)
    folder = QStringLiteral("Originale/%1_%2/").arg(stamp).arg(n);
  if (!QDir().mkpath(dir + folder)) {
    *error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(dir + folder));
    return std::nullopt;
  }
  for (const QString& file :
       {path, db::companionFile(path, QStringLiteral(".fpt")), db::companionFile(path, QStringLiteral(".cdx"))}) {
    const QString source = resolvePath(file);
    // A table without a memo or index file simply has fewer files to copy.
    if (!QFileInfo(source).isFile()) continue;
    if (!copyFileVerified(source, dir + folder + QFileInfo(source).fileName(), error)) return std::nullopt;
  }
  // The returned folder ends with a slash, so directory plus folder plus file name forms a path.
  return folder;
}

}  // namespace

// Builds one field definition per entry, in the order of the description, taken from each entry's
// spec.
db::DbStructure fieldDesc2Struct(const FieldDesc& fieldDesc) {
  db::DbStructure s;
  for (const FieldDescEntry& e : fieldDesc)
    s.append(db::FieldDef(e.name, e.spec->valType(), e.spec->length(), e.spec->decimals()));
  return s;
}

// Fields are compared by position, so the same fields in another order count as different.
bool aEqual(const db::DbStructure& a, const db::DbStructure& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0) return false;
    if (a[i].type.toUpper() != b[i].type.toUpper()) return false;
    if (a[i].length != b[i].length || a[i].decimals != b[i].decimals) return false;
  }
  return true;
}

StructureChangePlan planStructureChange(db::DbServer& source, const db::DbStructure& target) {
  StructureChangePlan plan;
  const db::DbStructure from = source.dbStruct();
  QList<bool> matched(from.size(), false);
  for (qsizetype i = 0; i < target.size(); ++i) {
    // fieldPos gives 0 for a name the source lacks; such a target field is not copied and stays
    // empty in the new table. Positions in copies are 1-based on both sides.
    const int pos = source.fieldPos(target[i].name);
    if (pos == 0) continue;
    plan.copies.append({pos, int(i) + 1});
    // Source fields that no target name matched are collected next as dropped.
    matched[pos - 1] = true;
  }
  QList<int> dropped;
  for (qsizetype i = 0; i < from.size(); ++i)
    if (!matched[i]) dropped.append(int(i) + 1);

  // These lists hold, per copy and per dropped field, the first record number that would lose
  // data. A value of 0 means none found yet, and once a number is set that field is not checked
  // again.
  QList<std::uint32_t> copyLoss(plan.copies.size(), 0);
  QList<std::uint32_t> dropLoss(dropped.size(), 0);
  source.scan([&](const db::RecordView& view) {
    // Deleted records are neither counted nor checked, since the copy leaves them behind.
    if (view.deleted()) return true;
    ++plan.records;
    for (qsizetype i = 0; i < plan.copies.size(); ++i) {
      if (copyLoss[i] != 0) continue;
      const auto& c = plan.copies[i];
      if (!convert(view.fieldValue(c.source - 1), from[c.source - 1], target[c.target - 1])) copyLoss[i] = view.recNo();
    }
    for (qsizetype i = 0; i < dropped.size(); ++i)
      if (dropLoss[i] == 0 && !view.fieldValue(dropped[i] - 1).isEmpty()) dropLoss[i] = view.recNo();
    return true;
  });
  // Losses are listed copy by copy, then dropped field by dropped field, with one message each.
  for (qsizetype i = 0; i < plan.copies.size(); ++i)
    if (copyLoss[i] != 0)
      plan.losses.append(lossText(from[plan.copies[i].source - 1], target[plan.copies[i].target - 1], copyLoss[i]));
  for (qsizetype i = 0; i < dropped.size(); ++i)
    if (dropLoss[i] != 0)
      plan.losses.append(QStringLiteral("Feld %1 fällt weg, enthält aber Daten (z. B. Satz %2).")
                             .arg(from[dropped[i] - 1].name)
                             .arg(dropLoss[i]));
  return plan;
}

bool changeDbStructure(std::unique_ptr<db::DbServer>& server, const db::DbStructure& target, ProgressWin* progress,
                       QString* why, QString* keptCopy) {
  const QString path = server->fileName();
  // fail stores the short reason for the caller and shows the box; failed wraps a detail into the
  // standard text that says the file stays unchanged.
  const auto fail = [&](const QString& reason, const QString& box) {
    if (why) *why = reason;
    showChangeBox(box);
    return false;
  };
  const auto failed = [&](const QString& detail) {
    return fail(QStringLiteral("Anpassung fehlgeschlagen"),
                QStringLiteral("Die Struktur der Datei %1 konnte nicht angepasst werden:\r\n%2\r\n\r\n"
                               "Die Datei bleibt unverändert.")
                    .arg(QDir::toNativeSeparators(path), detail));
  };
  // A target with any memo field is refused before a single record is read.
  for (const db::FieldDef& f : target)
    if (typeOf(f) == 'M') return failed(QStringLiteral("Memofelder werden hier nicht angelegt."));
  if (!server->isExclusive()) return failed(QStringLiteral("Die Datei ist nicht exklusiv geöffnet."));

  // Nothing is written while a value would be lost.
  const StructureChangePlan plan = planStructureChange(*server, target);
  // A read error during the planning scan makes its counts and losses unreliable, so it ends the
  // change with the server's own description.
  if (server->status() && server->status()->genCode == gencode::kRead) return failed(server->status()->description);
  if (!plan.losses.isEmpty())
    return fail(QStringLiteral("nicht angepasst, Daten gingen verloren (%1)").arg(plan.losses.join(QLatin1Char(' '))),
                QStringLiteral("Die Struktur der Datei %1 kann nicht angepasst werden, ohne Daten zu verlieren:\r\n%2"
                               "\r\n\r\nDie Datei bleibt unverändert.")
                    .arg(QDir::toNativeSeparators(path), plan.losses.join(QStringLiteral("\r\n"))));

  // The file may have come from elsewhere: it is changed only with a copy of it kept.
  QString keepError;
  const std::optional<QString> original = keepOriginal(path, &keepError);
  if (!original) return failed(QStringLiteral("Die Originaldatei kann nicht gesichert werden: %1").arg(keepError));
  // keptCopy is written only once the copy exists.
  if (keptCopy) *keptCopy = *original;

  MaintenanceUi& ui = MaintenanceUi::instance();
  const std::uint32_t total = server->recCount();
  std::unique_ptr<ProgressWin> own;
  // When no box is given, one is opened only above 100 records; own holds it until the function
  // returns.
  if (!progress && total > 100) {
    own = ui.callProgresWin();
    own->setCaption(QString::fromUtf8(kCheckProgressCaption));
    own->show();
    progress = own.get();
  }
  // EndOwn closes a box this function opened on every return path, including each early failure. A
  // box passed in is left open.
  struct EndOwn {
    ProgressWin* box;
    ~EndOwn() {
      if (box) box->endDialog();
    }
  } endOwn{own.get()};
  if (progress) {
    progress->message(QStringLiteral("Datenbankstruktur ändern für %1.").arg(fileBaseName(path).toUpper()));
    ui.processEvents();
  }

  // The new table, beside the old one.
  const QString temp = newTablePath(path);
  // Leftovers of an earlier attempt under the temporary name are removed first.
  removeFiles(temp);
  ErrorInfo e;
  if (!db::DbServer::create(temp, target, server->codePage(), &e))
    return fail(
        QStringLiteral("Anpassung fehlgeschlagen"),
        QStringLiteral("Datei konnte nicht angelegt werden: \r\n%1\r\n%2\r\n\r\nDie Datei %3 bleibt unverändert.")
            .arg(QDir::toNativeSeparators(temp), e.description, QDir::toNativeSeparators(path)));
  struct stat st = {};
  // The new file gets the old file's permission bits, so the swap does not change who may read or
  // write the table. If stat fails, the bits stay as create made them.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0)
    ::chmod(QFile::encodeName(temp).constData(), st.st_mode & 07777);
  auto fresh = std::make_unique<db::DbServer>(temp, db::OpenOptions(db::ShareMode::Exclusive));
  // abandon closes the new table before deleting its files, then reports through failed; up to the
  // swap the old table is untouched.
  const auto abandon = [&](const QString& detail) {
    fresh.reset();
    removeFiles(temp);
    return failed(detail);
  };
  if (!fresh->used())
    return abandon(fresh->status() ? fresh->status()->description : QStringLiteral("Öffnen fehlgeschlagen"));

  // Copy the records that are not marked deleted, in their order.
  const db::DbStructure from = server->dbStruct();
  db::CopySpec spec;
  spec.records = db::CopySpec::Records::Undeleted;
  for (const StructureChangePlan::Copy& c : plan.copies) spec.fields.append({c.source, c.target});
  // The copy reuses convert with the same field definitions as the plan, so what the plan accepted
  // is exactly what gets written.
  spec.convert = [&from, &target](int s, int t, const Value& v) { return convert(v, from[s - 1], target[t - 1]); };
  if (progress)
    spec.progress = [progress, total](std::uint32_t visited) {
      // visited counts source records, so the percentage runs against the old record count.
      progress->percent(double(visited) * 100.0 / double(total));
      return true;
    };
  db::CopyOutcome outcome;
  if (!db::copyRecords(*server, *fresh, spec, &outcome)) return abandon(outcome.why);
  const std::uint32_t copied = outcome.copied;

  // Count and compare before the new table may take the old one's place.
  if (copied != plan.records || fresh->recCount() != plan.records)
    return abandon(
        QStringLiteral("Die neue Datei hat %1 statt %2 Datensätze.").arg(fresh->recCount()).arg(plan.records));
  // The source is read again, and each undeleted record is paired with new record k; this pairing
  // holds because the copy kept undeleted records in their order. Each copied field must equal its
  // converted value as the new table stored it.
  std::uint32_t k = 0;
  QString mismatch;
  server->scan([&](const db::RecordView& view) {
    if (view.deleted()) return true;
    fresh->goTo(++k);
    for (const StructureChangePlan::Copy& c : plan.copies) {
      const std::optional<Value> v = convert(view.fieldValue(c.source - 1), from[c.source - 1], target[c.target - 1]);
      if (!v || !sameStored(*v, fresh->fieldGet(c.target))) {
        mismatch = QStringLiteral("Satz %1, Feld %2 weicht nach dem Kopieren ab.")
                       .arg(view.recNo())
                       .arg(target[c.target - 1].name);
        // Returning false stops the scan at the first mismatch.
        return false;
      }
    }
    return true;
  });
  if (!mismatch.isEmpty()) return abandon(mismatch);
  // The new table is committed before the old index goes, so a failure here still leaves the old
  // table and its index intact.
  if (!fresh->commit()) return abandon(QStringLiteral("Die neue Datei kann nicht gesichert werden."));

  // The old index describes the old records: it goes while the old table is still in place.
  const QString index = db::companionFile(path, QStringLiteral(".cdx"));
  // The index is closed before its file is deleted. A failed deletion abandons the change while
  // the old table is still whole.
  server->clearIndex();
  if (QFileInfo::exists(index) && !QFile::remove(index))
    return abandon(
        QStringLiteral("Die Indexdatei %1 kann nicht gelöscht werden.").arg(QDir::toNativeSeparators(index)));

  // Swap: keep the old file under a second name, then let the new one take the table's name in
  // one step. Where the file system has no hard links the old file is moved aside instead.
  const QString kept = keptTablePath(path);
  QFile::remove(kept);
  // The hard link keeps the old data reachable under the kept name while the path still names it
  // too, so renaming the new file onto the path replaces the table in one step.
  const bool linked = ::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0;
  if (!linked && !server->renameFile(kept))
    return abandon(QStringLiteral("Die alte Datei kann nicht beiseite gelegt werden."));
  // If the new file cannot take the name and a link was made, the old table is still at its path
  // and only the extra link goes. Without a link, the old file is renamed back, and if that also
  // fails the message says where it lies.
  if (!fresh->renameFile(path)) {
    if (linked)
      QFile::remove(kept);
    else if (!server->renameFile(path))
      return abandon(QStringLiteral("Die neue Datei kann nicht umbenannt werden, und die alte liegt noch unter %1.")
                         .arg(QDir::toNativeSeparators(kept)));
    return abandon(QStringLiteral("Die neue Datei kann nicht umbenannt werden."));
  }
  // The new structure has no memo field, so the old memo file is deleted after the swap when the
  // old table had one.
  const bool hadMemo = std::any_of(from.begin(), from.end(), [](const db::FieldDef& f) { return typeOf(f) == 'M'; });
  // The old table is closed only after the new one holds the name; then the kept file is deleted.
  server->close();
  QFile::remove(kept);
  if (hadMemo) QFile::remove(db::companionFile(path, QStringLiteral(".fpt")));
  // The caller's pointer now owns the new table, open exclusively under the table's name.
  server = std::move(fresh);
  if (why) why->clear();
  return true;
}

bool indexDiffers(db::DbServer& server, const IndexList& indexList) {
  // Only the first bag is checked, and an empty list counts as no difference.
  if (indexList.isEmpty()) return false;
  const std::uint32_t records = server.recCount();
  bool differs = false;
  for (const OrderDesc& order : indexList.front().orders) {
    const Value tag(order.tag);
    // An order the table cannot select counts as missing.
    if (!server.setOrder(tag)) {
      differs = true;
      continue;
    }
    // The stored unique flag must be the opposite of duplicates, and the descending flag the
    // opposite of ascending. Key and trimmed condition are compared in upper case.
    if (server.orderIsUnique(tag) == order.duplicates || server.orderDescend(tag) == order.ascending ||
        server.orderKey(tag).toUpper() != order.key.toUpper() ||
        server.orderFor(tag).trimmed().toUpper() != order.condition.trimmed().toUpper())
      differs = true;
    // An entry naming a record behind the last one (a crash mid-build), also under a condition.
    if (!server.checkOrder(tag)) differs = true;
    // Without a condition every record, deleted ones too, has its key.
    if (order.condition.trimmed().isEmpty() &&
        server.orderInfo(db::OrderInfoKind::KeyCount, tag).toNumber() != double(records))
      differs = true;
  }
  // Order 0 leaves the table in its natural record order for the caller.
  server.setOrder(Value(0));
  return differs;
}

namespace {
// Counts the progress steps of one index build over all its orders.
std::uint32_t g_progressCounter = 0;
}  // namespace

bool createIndex(db::DbServer& server, const IndexList& indexList, ProgressWin* progress) {
  // The counter is reset once per call and then grows over every order built.
  g_progressCounter = 0;
  const std::uint64_t records = server.recCount();
  for (const IndexBag& bag : indexList) {
    // One eval call comes per 100 records of one order, so total is orders times records over 100.
    // Example: 3 orders over 5000 records give total 150, and 150 calls reach 100 percent.
    const std::uint64_t total = std::uint64_t(bag.orders.size()) * records / 100;
    for (const OrderDesc& order : bag.orders) {
      db::OrderCondition condition;
      condition.forCondition = order.condition;
      condition.step = 100;
      condition.descending = !order.ascending;
      // The callback never cancels the build; without a box it only returns true.
      condition.eval = [progress, total](std::uint32_t, std::uint32_t) {
        if (progress) {
          ++g_progressCounter;
          if (total > 0) progress->percent(double(g_progressCounter) * 100.0 / double(total));
        }
        return true;
      };
      if (!server.setOrderCondition(condition)) return false;
      // The order is created unique exactly when the list does not allow duplicates.
      if (!server.createOrder(order.tag, QString(), order.key, !order.duplicates)) return false;
    }
  }
  // A default condition clears the FOR clause, step and callback for later orders built on this
  // server.
  server.setOrderCondition(db::OrderCondition());
  return true;
}

bool rebuildIndex(db::DbServer& server, const IndexList& indexList, ProgressWin* progress, QString* why) {
  const QString path = server.fileName();
  // Index files are closed first, so the deletion below does not meet an open file.
  server.clearIndex();
  // A file that cannot be deleted is built into: createOrder replaces its orders.
  const QString index = db::companionFile(path, QStringLiteral(".cdx"));
  if (QFileInfo::exists(index)) QFile::remove(index);
  MaintenanceUi& ui = MaintenanceUi::instance();
  std::unique_ptr<ProgressWin> own;
  // The threshold here is 1000 records, not the 100 of the structure change.
  if (!progress && server.recCount() > 1000) {
    own = ui.callProgresWin();
    own->setCaption(QString::fromUtf8(kCheckProgressCaption));
    own->show();
    progress = own.get();
  }
  if (progress) {
    progress->message(QStringLiteral("Neuer Index anlegen für %1.").arg(QDir::toNativeSeparators(path)));
    ui.processEvents();
  }
  const bool ok = createIndex(server, indexList, progress);
  if (own) own->endDialog();
  // On failure, why gets the server's status description, or an empty text when there is no
  // status.
  if (!ok && why) *why = server.status() ? server.status()->description : QString();
  server.setOrder(Value(0));
  return ok;
}

bool createDb(const TableClassInfo& info, const QString& path, ErrorInfo* error) {
  // The structure comes from the class's field description, and the new table always gets the ANSI
  // code page, whatever the class.
  return db::DbServer::create(path, fieldDesc2Struct(info.fieldDesc()), CodePage::Ansi, error);
}

}  // namespace vz
