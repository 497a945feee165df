/*
 * Test helpers for the data tests. The recording doubles turn every progress, busy and step dialog
 * call into a line in the shared RecordingUi, so a test can compare what the maintenance showed.
 * DataDir points CDATPFAD at a temporary directory and installs the UI services for as long as it
 * lives. Tables are created and then filled with values from generatedValue, either through the
 * table layer or as raw bytes, and both ways give the same records. The remaining helpers read a
 * table back as text (records, structure, index consistency, stray files) or start this test
 * program again as a child process.
 */
#include "datatestutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <cmath>

#include "core/globalstore.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "platform/db/dbserver.h"
#include "platform/db/expression.h"
#include "platform/db/numbertext.h"
#include "support/testsupport.h"

namespace vz::datatest {
namespace {

// Every call becomes one event line in the RecordingUi it was made with, except percent, which
// only counts calls and keeps the last value. The pointer is not owned, so the RecordingUi must
// outlive the window.
class RecordingProgressWin : public ProgressWin {
 public:
  explicit RecordingProgressWin(RecordingUi* ui) : m_ui(ui) {}
  void setCaption(const QString& c) override { m_ui->events.append(QStringLiteral("progress caption ") + c); }
  void show() override { m_ui->events.append(QStringLiteral("progress show")); }
  void message(const QString& t) override { m_ui->events.append(QStringLiteral("progress message ") + t); }
  void percent(double v) override {
    ++m_ui->percents;
    m_ui->lastPercent = v;
  }
  void endDialog() override { m_ui->events.append(QStringLiteral("progress end")); }

 private:
  RecordingUi* m_ui;
};

// Same recording scheme as the progress window; a shown text is logged with the prefix "busy ".
class RecordingBusyBox : public BusyBox {
 public:
  explicit RecordingBusyBox(RecordingUi* ui) : m_ui(ui) {}
  void setCaption(const QString& c) override { m_ui->events.append(QStringLiteral("busy caption ") + c); }
  void show() override { m_ui->events.append(QStringLiteral("busy show")); }
  void anzeige(const QString& t) override { m_ui->events.append(QStringLiteral("busy ") + t); }
  void endDialog() override { m_ui->events.append(QStringLiteral("busy end")); }

 private:
  RecordingUi* m_ui;
};

// update always returns true, so a caller that polls it for a cancel never sees one. The bool in
// setCancel is formatted as a number, so off is logged as "dialog cancel 0".
class RecordingProgressDialog : public ProgressDialog {
 public:
  explicit RecordingProgressDialog(RecordingUi* ui) : m_ui(ui) {}
  void setCaption(const QString& c) override { m_ui->events.append(QStringLiteral("dialog caption ") + c); }
  void setCancel(bool on) override { m_ui->events.append(QStringLiteral("dialog cancel %1").arg(on)); }
  void setCount(int n) override { m_ui->events.append(QStringLiteral("dialog count %1").arg(n)); }
  void show() override { m_ui->events.append(QStringLiteral("dialog show")); }
  bool update(int n, const QString& t) override {
    m_ui->events.append(QStringLiteral("step %1 %2").arg(n).arg(t));
    return true;
  }
  void endDialog() override { m_ui->events.append(QStringLiteral("dialog end")); }

 private:
  RecordingUi* m_ui;
};

// What fillTable writes into field f of record n.
Value generatedValue(const db::FieldDef& f, int n) {
  // One value per field type, derived only from n. This is why fillTable and fillTableFast produce
  // the same records, and why each record differs from the others.
  switch (f.type.toLatin1()) {
    case 'N': {
      // The integer digits left after the point and decimals, capped at 9, bound the value so it
      // fits the width. For N 10,2 that is 10 − 3 = 7 digits, so the limit is 10^7 and n = 5 gives
      // 5.25. For N 3,0 the limit is 1000, so n = 1234 gives 234.
      const int intDigits = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
      const double limit = std::pow(10.0, std::min(intDigits, 9));
      return std::fmod(double(n), limit) + (f.decimals > 0 ? 0.25 : 0.0);
    }
    case 'D':
      // Record n gets the day n days after 2000-01-01, so record 1 holds 2000-01-02.
      return Date::fromYmd(2000, 1, 1).addDays(n);
    case 'L':
      return n % 2 == 0;
    default:
      // Character fields get "<field name> <n>". fillTableFast cuts this text to the field width
      // itself.
      return QStringLiteral("%1 %2").arg(f.name).arg(n);
  }
}

}  // namespace

// Each factory hands the caller a new recorder that points back at this RecordingUi, so all
// dialogs write into one event list.
std::unique_ptr<ProgressWin> RecordingUi::callProgresWin() { return std::make_unique<RecordingProgressWin>(this); }
std::unique_ptr<BusyBox> RecordingUi::dlgAnzeige() { return std::make_unique<RecordingBusyBox>(this); }
std::unique_ptr<ProgressDialog> RecordingUi::dlgProgress() { return std::make_unique<RecordingProgressDialog>(this); }
// Keeps the last list shown and notes that one was shown, so a test can tell an empty list apart
// from no list.
void RecordingUi::dlgRestore2(const QStringList& lines) {
  listShown = lines;
  listWasShown = true;
  events.append(QStringLiteral("list ") + lines.join(QStringLiteral(" | ")));
}

// CDATPFAD gets a trailing slash. m_tmp is declared first, so the directory already exists when
// its path is stored. The guards then install m_ui and m_boxes for the object's lifetime.
DataDir::DataDir() {
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), m_tmp.path() + QLatin1Char('/'));
  m_uiGuard = std::make_unique<UiServiceGuard>(&m_ui);
  m_boxesGuard = std::make_unique<MaintenanceUiGuard>(&m_boxes);
}

// The guards are reset explicitly, in reverse order of installation, so both UI services are
// removed before axitGlobal runs rather than after the destructor body.
DataDir::~DataDir() {
  m_boxesGuard.reset();
  m_uiGuard.reset();
  axitGlobal();
}

// With no name the result is the directory followed by "/". Names may contain subdirectories, for
// example "v1.0/tabelle".
QString DataDir::path(const QString& name) const { return m_tmp.path() + QLatin1Char('/') + name; }

// A failed ASSERT inside this void helper ends only the helper, not the calling test. Callers
// cannot tell a half-created directory from a complete one.
void createAllTables(const QString& dir) {
  for (const CheckedTable& t : checkedTables()) {
    const QString path = dir + QLatin1Char('/') + t.name;
    ASSERT_TRUE(createDb(*t.info, path));
    db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(createIndex(s, t.info->indexList(), nullptr));
  }
}

// The bookings are summed in whole cents through llround(x * 100), so a value such as 12.25 adds
// exactly 1225 with no floating drift. The bookings table is closed by the end of its scope before
// the accounts are opened. An account with no bookings gets a sum of 0 from QMap::value. Deleted
// records are hidden on both tables, so deleted bookings do not count and deleted accounts are
// left unchanged.
void agreeTotals(const QString& dir) {
  QMap<QString, qint64> sums;
  {
    db::DbServer bookings(QDir(dir).filePath(QStringLiteral("Etat2.dbf")), db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(bookings.used());
    bookings.setDeletedHidden(true);
    for (bookings.goTop(); !bookings.eof(); bookings.skip())
      sums[bookings.fieldGet(u"KONTO").toString()] += std::llround(bookings.fieldGet(u"BETRAG").toNumber() * 100);
  }
  db::DbServer accounts(QDir(dir).filePath(QStringLiteral("Etat1.dbf")), db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(accounts.used());
  accounts.setDeletedHidden(true);
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    const qint64 sum = sums.value(accounts.fieldGet(u"KONTO").toString());
    const qint64 v = std::llround(accounts.fieldGet(u"V_BETR").toNumber() * 100);
    ASSERT_TRUE(accounts.fieldPut(u"B_BETR", double(sum) / 100));
    ASSERT_TRUE(accounts.fieldPut(u"R_BETR", double(v - sum) / 100));
  }
  ASSERT_TRUE(accounts.close());
}

// Fields are written by 1-based position. Deletion follows n % deleteEvery, so 100,000 records
// with deleteEvery 13 give 7,692 deleted records. The record is filled before it is marked
// deleted.
void fillTable(const QString& path, int count, int deleteEvery) {
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(s.used()) << path.toStdString();
  const db::DbStructure fields = s.dbStruct();
  for (int n = 1; n <= count; ++n) {
    ASSERT_TRUE(s.append());
    for (int i = 0; i < fields.size(); ++i) {
      const db::FieldDef& f = fields[i];
      ASSERT_TRUE(s.fieldPut(i + 1, generatedValue(f, n))) << f.name.toStdString();
    }
    if (deleteEvery > 0 && n % deleteEvery == 0) {
      ASSERT_TRUE(s.deleteRecord());
    }
  }
}

// The table is opened only to check that it is empty and to read its structure, and it is closed
// before the raw bytes are read. Only the table file is written, so its orders are not updated
// here.
void fillTableFast(const QString& path, int count, int deleteEvery) {
  QByteArray header;
  db::DbStructure fields;
  {
    db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(s.used());
    ASSERT_EQ(s.recCount(), 0u);
    fields = s.dbStruct();
  }
  QByteArray bytes = test::readFile(path);
  // Only the header is kept, with its record count patched, and everything after it is replaced by
  // the generated records.
  header = bytes.left(test::dbfHeader(bytes).headerLength);
  test::setDbfRecordCount(header, quint32(count));
  QByteArray records;
  for (int n = 1; n <= count; ++n) {
    // Each record starts with its deletion flag: '*' for deleted, ' ' otherwise.
    records.append(deleteEvery > 0 && n % deleteEvery == 0 ? '*' : ' ');
    for (const db::FieldDef& f : fields) {
      const Value v = generatedValue(f, n);
      QByteArray text;
      switch (f.type.toLatin1()) {
        case 'N':
          text = db::formatNumber(v.toNumber(), f.length, f.decimals);
          break;
        case 'D':
          text = dtos(v.toDate()).toLatin1();
          break;
        case 'L':
          text = v.toLogic() ? "T" : "F";
          break;
        default:
          text = v.toString().toLatin1().left(f.length);
      }
      // Passing true for truncate makes every field exactly f.length bytes, whether the text was
      // shorter or longer.
      records.append(text.leftJustified(f.length, ' ', true));
    }
  }
  // The file ends with the 0x1A end-of-file byte after the last record.
  test::writeFile(path, header + records + QByteArray(1, '\x1A'));
}

// Deleted records stay visible, so every order must hold exactly recCount keys. Only the orders of
// the first index in the class's list are checked.
void expectIndexConsistent(const QString& path, const TableClassInfo& info) {
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
  ASSERT_TRUE(s.used());
  s.setDeletedHidden(false);
  const IndexList list = info.indexList();
  for (const OrderDesc& o : list.front().orders) {
    ASSERT_TRUE(s.setOrder(Value(o.tag))) << o.tag.toStdString();
    EXPECT_EQ(s.orderInfo(db::OrderInfoKind::KeyCount, Value(o.tag)).toNumber(), double(s.recCount()))
        << o.tag.toStdString();
  }
  const OrderDesc& first = list.front().orders.front();
  ASSERT_TRUE(s.setOrder(Value(first.tag)));
  const db::Expression key = db::Expression::parse(first.key);
  // recNo is 1-based, hence the extra slot. A record met twice fails at once, and visited must
  // equal recCount, so every record is reached exactly once.
  std::vector<bool> seen(s.recCount() + 1, false);
  std::uint32_t visited = 0;
  Value previous;
  for (s.goTop(); !s.eof(); s.skip()) {
    ASSERT_FALSE(seen[s.recNo()]) << s.recNo();
    seen[s.recNo()] = true;
    ++visited;
    const Value k = key.evaluate(s);
    if (!previous.isNil()) {
      // Keys must not decrease. When compareValues cannot compare two keys, the fallback 1 makes
      // that a failure too.
      ASSERT_LE(compareValues(previous, k).value_or(1), 0) << s.recNo();
    }
    previous = k;
  }
  EXPECT_EQ(visited, s.recCount());
}

// A table that cannot be opened yields the single line "cannot open <path>". This way a comparison
// fails visibly instead of matching an empty list.
QStringList dumpRecords(const QString& path, const QStringList& fields, bool withDeleted) {
  QStringList lines;
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
  if (!s.used()) return {QStringLiteral("cannot open ") + path};
  QStringList names = fields;
  if (names.isEmpty())
    for (const db::FieldDef& f : s.dbStruct()) names.append(f.name);
  QList<int> indexes;
  // A name the table lacks (fieldPos 0, index −1) is dumped as an empty value, so the name still
  // appears in the line.
  for (const QString& name : names) indexes.append(s.fieldPos(name) - 1);
  s.scan([&](const db::RecordView& view) {
    if (view.deleted() && !withDeleted) return true;
    QString line = view.deleted() ? QStringLiteral("D") : QStringLiteral(" ");
    for (qsizetype k = 0; k < names.size(); ++k) {
      const Value v = indexes[k] < 0 ? Value() : view.fieldValue(indexes[k]);
      // Strings and nil values are used as they are; other values go through display, so a date
      // reads "02.01.2000" and an empty one "  .  .".
      QString text = v.isString() || v.isNil() ? v.toString() : v.display();
      while (text.endsWith(QLatin1Char(' '))) text.chop(1);
      line += QLatin1Char('|') + names[k] + QLatin1Char('=') + text;
    }
    lines.append(line);
    return true;
  });
  return lines;
}

// Produces one "NAME T L D" per field in order, joined by commas, for example "BETRAG N 10 2".
QString structureText(const db::DbStructure& fields) {
  QStringList parts;
  for (const db::FieldDef& f : fields)
    parts.append(QStringLiteral("%1 %2 %3 %4").arg(f.name, QString(f.type)).arg(f.length).arg(f.decimals));
  return parts.join(QLatin1Char(','));
}

QString structureText(const QString& path) {
  return structureText(db::DbServer(path, db::OpenOptions(db::ShareMode::Shared, true)).dbStruct());
}

QStringList classFields(const TableClassInfo& info) {
  QStringList names;
  for (const FieldDescEntry& e : info.fieldDesc()) names.append(e.name);
  return names;
}

QString classStructure(const TableClassInfo& info) { return structureText(fieldDesc2Struct(info.fieldDesc())); }

// Hidden files are listed too, so dot files such as ".Etat2.dbf.pack-4711" are found.
QStringList strayFiles(const QString& dir) {
  QStringList stray;
  for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
    if (f.startsWith(QLatin1Char('~')) || f.startsWith(QLatin1Char('.'))) stray.append(f);
  return stray;
}

// Reads the structure with Perl's XBase module, with a 10 second limit, in the same "NAME T L D"
// form. An empty result means Perl or the module could not run.
QString perlStructureText(const QString& path) {
  const test::ProgramRun perl = test::runProgram(
      QStringLiteral("perl"),
      {QStringLiteral("-MXBase"), QStringLiteral("-e"),
       QStringLiteral("$t=XBase->new(shift) or die XBase->errstr; @n=$t->field_names; @y=$t->field_types; "
                      "@l=$t->field_lengths; @d=$t->field_decimals; "
                      "print join(',', map { \"$n[$_] $y[$_] $l[$_] $d[$_]\" } 0..$#n)"),
       path},
      10000);
  return perl.ok ? QString::fromLatin1(perl.output).trimmed() : QString();
}

// The three environment variables are what DataChild.Helper reads. An empty arg is still passed.
std::unique_ptr<QProcess> startChild(const QString& mode, const QString& dir, const QString& arg) {
  return test::startChildTest(QStringLiteral("DataChild.Helper"), {{QStringLiteral("VZ_DATA_CHILD"), mode},
                                                                   {QStringLiteral("VZ_DATA_DIR"), dir},
                                                                   {QStringLiteral("VZ_DATA_ARG"), arg}});
}

}  // namespace vz::datatest
