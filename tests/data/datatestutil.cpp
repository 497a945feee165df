#include "datatestutil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

}  // namespace

std::unique_ptr<ProgressWin> RecordingUi::callProgresWin() { return std::make_unique<RecordingProgressWin>(this); }
std::unique_ptr<BusyBox> RecordingUi::dlgAnzeige() { return std::make_unique<RecordingBusyBox>(this); }
std::unique_ptr<ProgressDialog> RecordingUi::dlgProgress() { return std::make_unique<RecordingProgressDialog>(this); }
void RecordingUi::dlgRestore2(const QStringList& lines) {
  listShown = lines;
  listWasShown = true;
  events.append(QStringLiteral("list ") + lines.join(QStringLiteral(" | ")));
}

DataDir::DataDir() {
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), m_tmp.path() + QLatin1Char('/'));
  m_uiGuard = std::make_unique<UiServiceGuard>(&m_ui);
  m_boxesGuard = std::make_unique<MaintenanceUiGuard>(&m_boxes);
}

DataDir::~DataDir() {
  m_boxesGuard.reset();
  m_uiGuard.reset();
  axitGlobal();
}

QString DataDir::path(const QString& name) const { return m_tmp.path() + QLatin1Char('/') + name; }

void createAllTables(const QString& dir) {
  for (const CheckedTable& t : checkedTables()) {
    const QString path = dir + QLatin1Char('/') + t.name;
    ASSERT_TRUE(createDb(*t.info, path));
    db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(createIndex(s, t.info->indexList(), nullptr));
  }
}

void fillTable(const QString& path, int count, int deleteEvery) {
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(s.used()) << path.toStdString();
  const db::DbStructure fields = s.dbStruct();
  for (int n = 1; n <= count; ++n) {
    ASSERT_TRUE(s.append());
    for (int i = 0; i < fields.size(); ++i) {
      const db::FieldDef& f = fields[i];
      Value v;
      switch (f.type.toLatin1()) {
        case 'N': {
          const int intDigits = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
          const double limit = std::pow(10.0, std::min(intDigits, 9));
          v = std::fmod(double(n), limit) + (f.decimals > 0 ? 0.25 : 0.0);
          break;
        }
        case 'D':
          v = Date::fromYmd(2000, 1, 1).addDays(n);
          break;
        case 'L':
          v = n % 2 == 0;
          break;
        default:
          v = QStringLiteral("%1 %2").arg(f.name).arg(n);
      }
      ASSERT_TRUE(s.fieldPut(i + 1, v)) << f.name.toStdString();
    }
    if (deleteEvery > 0 && n % deleteEvery == 0) {
      ASSERT_TRUE(s.deleteRecord());
    }
  }
}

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
  const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
  header = bytes.left(headerLength);
  for (int i = 0; i < 4; ++i) header[4 + i] = char((quint32(count) >> (8 * i)) & 0xFF);
  QByteArray records;
  for (int n = 1; n <= count; ++n) {
    records.append(deleteEvery > 0 && n % deleteEvery == 0 ? '*' : ' ');
    for (const db::FieldDef& f : fields) {
      QByteArray v;
      switch (f.type.toLatin1()) {
        case 'N': {
          const int intDigits = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
          const double limit = std::pow(10.0, std::min(intDigits, 9));
          v = db::formatNumber(std::fmod(double(n), limit) + (f.decimals > 0 ? 0.25 : 0.0), f.length, f.decimals);
          break;
        }
        case 'D':
          v = dtos(Date::fromYmd(2000, 1, 1).addDays(n)).toLatin1();
          break;
        case 'L':
          v = n % 2 == 0 ? "T" : "F";
          break;
        default:
          v = QStringLiteral("%1 %2").arg(f.name).arg(n).toLatin1().left(f.length);
      }
      records.append(v.leftJustified(f.length, ' ', true));
    }
  }
  test::writeFile(path, header + records + QByteArray(1, '\x1A'));
}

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
  std::vector<bool> seen(s.recCount() + 1, false);
  std::uint32_t visited = 0;
  Value previous;
  for (s.goTop(); !s.eof(); s.skip()) {
    ASSERT_FALSE(seen[s.recNo()]) << s.recNo();
    seen[s.recNo()] = true;
    ++visited;
    const Value k = key.evaluate(s);
    if (!previous.isNil()) {
      ASSERT_LE(compareValues(previous, k).value_or(1), 0) << s.recNo();
    }
    previous = k;
  }
  EXPECT_EQ(visited, s.recCount());
}

QStringList dumpRecords(const QString& path, const QStringList& fields, bool withDeleted) {
  QStringList lines;
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
  if (!s.used()) return {QStringLiteral("cannot open ") + path};
  QStringList names = fields;
  if (names.isEmpty())
    for (const db::FieldDef& f : s.dbStruct()) names.append(f.name);
  QList<int> indexes;
  for (const QString& name : names) indexes.append(s.fieldPos(name) - 1);
  s.scan([&](const db::RecordView& view) {
    if (view.deleted() && !withDeleted) return true;
    QString line = view.deleted() ? QStringLiteral("D") : QStringLiteral(" ");
    for (qsizetype k = 0; k < names.size(); ++k) {
      const Value v = indexes[k] < 0 ? Value() : view.fieldValue(indexes[k]);
      QString text = v.isString() || v.isNil() ? v.toString() : v.display();
      while (text.endsWith(QLatin1Char(' '))) text.chop(1);
      line += QLatin1Char('|') + names[k] + QLatin1Char('=') + text;
    }
    lines.append(line);
    return true;
  });
  return lines;
}

QString structureText(const QString& path) {
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
  QStringList parts;
  for (const db::FieldDef& f : s.dbStruct())
    parts.append(QStringLiteral("%1 %2 %3 %4").arg(f.name, QString(f.type)).arg(f.length).arg(f.decimals));
  return parts.join(QLatin1Char(','));
}

bool havePerlXBase() {
  QProcess p;
  p.start(QStringLiteral("perl"), {QStringLiteral("-MXBase"), QStringLiteral("-e1")});
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString perlStructureText(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("perl"),
          {QStringLiteral("-MXBase"), QStringLiteral("-e"),
           QStringLiteral("$t=XBase->new(shift) or die XBase->errstr; @n=$t->field_names; @y=$t->field_types; "
                          "@l=$t->field_lengths; @d=$t->field_decimals; "
                          "print join(',', map { \"$n[$_] $y[$_] $l[$_] $d[$_]\" } 0..$#n)"),
           path});
  if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
  return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

std::unique_ptr<QProcess> startChild(const QString& mode, const QString& dir, const QString& arg) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VZ_DATA_CHILD"), mode);
  env.insert(QStringLiteral("VZ_DATA_DIR"), dir);
  env.insert(QStringLiteral("VZ_DATA_ARG"), arg);
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DataChild.Helper")});
  EXPECT_TRUE(p->waitForStarted(10000));
  return p;
}

bool waitForLine(QProcess& p, const QByteArray& line, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  QByteArray seen;
  while (t.elapsed() < timeoutMs) {
    seen += p.readAll();
    if (seen.contains(line)) return true;
    if (p.state() == QProcess::NotRunning) break;
    p.waitForReadyRead(50);
  }
  ADD_FAILURE() << "child did not say " << line.toStdString() << ": " << seen.toStdString();
  return false;
}

}  // namespace vz::datatest
