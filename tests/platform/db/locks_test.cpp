#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;

namespace {

constexpr int kAppenders = 5;
constexpr int kPerAppender = 2000;

QString table(const QTemporaryDir& dir, int records) {
  const QString path = dir.filePath(QStringLiteral("locks.dbf"));
  EXPECT_TRUE(DbServer::create(path, {{QStringLiteral("WRITER"), QLatin1Char('N'), 2},
                                      {QStringLiteral("SEQ"), QLatin1Char('N'), 5},
                                      {QStringLiteral("PAYLOAD"), QLatin1Char('C'), 40}}));
  DbServer s(path, {ShareMode::Exclusive});
  for (int i = 1; i <= records; ++i) {
    EXPECT_TRUE(s.append());
    EXPECT_TRUE(s.fieldPut(3, QStringLiteral("record %1").arg(i)));
  }
  return path;
}

QString payload(int writer, int seq) {
  return QStringLiteral("w=%1 s=%2 k=%3")
      .arg(writer)
      .arg(seq, 5, 10, QLatin1Char('0'))
      .arg((writer * 7919 + seq * 104729) % 100000);
}

bool validPayload(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^w=(\\d+) s=(\\d+) k=(\\d+) *$"));
  const QRegularExpressionMatch m = re.match(text);
  return m.hasMatch() && payload(m.captured(1).toInt(), m.captured(2).toInt()).trimmed() == text.trimmed();
}

// Runs this test program again as a child that does one job (ChildProcess.Helper below).
std::unique_ptr<QProcess> startChild(const QString& mode, const QString& path, int id = 0) {
  return vz::test::startChildTest(QStringLiteral("ChildProcess.Helper"),
                                  {{QStringLiteral("VZ_DB_CHILD"), mode},
                                   {QStringLiteral("VZ_DB_PATH"), path},
                                   {QStringLiteral("VZ_DB_ID"), QString::number(id)}});
}

bool waitForReady(QProcess& p) { return vz::test::waitForOutput(p, "ready"); }

void killHard(QProcess& p) {
  p.kill();  // SIGKILL: no clean-up runs in the child
  p.waitForFinished(10000);
}

TEST(Locks, TwoServersOfOneProcessConflictLikeTwoProcesses) {
  QTemporaryDir dir;
  const QString path = table(dir, 4);
  DbServer a(path), b(path);
  ASSERT_TRUE(a.used() && b.used());

  // Record locks.
  ASSERT_TRUE(a.rLock(1));
  EXPECT_FALSE(b.rLock(1));
  EXPECT_EQ(b.status()->genCode, gencode::kLock);
  EXPECT_EQ(b.status()->osCode, oscode::kLockViolation);
  EXPECT_TRUE(b.rLock(2));
  // A write to a record someone else has locked is refused (default concurrency control).
  b.goTo(1);
  EXPECT_FALSE(b.fieldPut(3, QStringLiteral("fremd")));
  EXPECT_EQ(b.status()->genCode, gencode::kLock);
  a.goTo(1);
  EXPECT_EQ(a.fieldGet(3).toString().trimmed(), QStringLiteral("record 1"));

  // File lock against record locks, both ways.
  EXPECT_FALSE(b.fLock());
  a.unlock();
  EXPECT_FALSE(a.fLock());  // b still holds record 2
  b.unlock();
  ASSERT_TRUE(a.fLock());
  EXPECT_FALSE(b.rLock(3));
  setNetErr(false);
  EXPECT_FALSE(b.append());
  EXPECT_EQ(b.status()->genCode, gencode::kAppendLock);
  EXPECT_TRUE(netErr());
  EXPECT_EQ(b.recCount(), 4u);
  // The holder of the file lock appends and writes freely.
  ASSERT_TRUE(a.append());
  ASSERT_TRUE(a.fieldPut(3, QStringLiteral("fünf")));
  a.unlock();
  EXPECT_TRUE(b.rLock(5));
  b.unlock();

  // Closing one server never drops another's locks.
  {
    DbServer c(path);
    ASSERT_TRUE(c.rLock(3));
    DbServer d(path);
    d.close();
    EXPECT_FALSE(b.rLock(3));
  }
  EXPECT_TRUE(b.rLock(3));
  b.unlock();

  // Without concurrency control a server writes without taking a lock.
  ASSERT_TRUE(a.rLock(2));
  b.setConcurrencyControl(DbServer::ConcurrencyControl::None);
  b.goTo(2);
  EXPECT_TRUE(b.fieldPut(3, QStringLiteral("ohne Sperre")));
  a.unlock();

  // A lock brings the record up to date with what others wrote meanwhile.
  a.goTo(4);
  b.goTo(4);
  ASSERT_TRUE(b.fieldPut(3, QStringLiteral("von b")));
  EXPECT_EQ(a.fieldGet(3).toString().trimmed(), QStringLiteral("record 4"));
  ASSERT_TRUE(a.rLock());
  EXPECT_EQ(a.fieldGet(3).toString().trimmed(), QStringLiteral("von b"));
}

// Reads in shared use are served for a moment from the block read ahead; a reader that asks to
// see what others wrote gets the file, however soon after its last read the write came.
TEST(Locks, AnExplicitRereadSeesAWriteOfAMomentAgo) {
  QTemporaryDir dir;
  const QString path = table(dir, 4);
  DbServer reader(path), writer(path);
  ASSERT_TRUE(reader.used() && writer.used());
  const Expression payloadField = Expression::parse(QStringLiteral("PAYLOAD"));
  for (const std::uint32_t recno : {1u, 4u}) {
    EXPECT_EQ(reader.evaluateAt(payloadField, recno).toString().trimmed(), QStringLiteral("record %1").arg(recno));
    ASSERT_TRUE(writer.goTo(recno) && writer.fieldPut(3, QStringLiteral("neu %1").arg(recno)));
    reader.forgetCachedRecords();
    EXPECT_EQ(reader.evaluateAt(payloadField, recno).toString().trimmed(), QStringLiteral("neu %1").arg(recno));
  }
}

TEST(Locks, ExclusiveOpenIsALock) {
  QTemporaryDir dir;
  const QString path = table(dir, 1);
  {
    DbServer shared(path);
    setNetErr(false);
    DbServer exclusive(path, {ShareMode::Exclusive});
    EXPECT_FALSE(exclusive.used());
    ASSERT_TRUE(exclusive.status());
    EXPECT_EQ(exclusive.status()->genCode, gencode::kOpen);
    EXPECT_EQ(exclusive.status()->osCode, oscode::kSharingViolation);
    EXPECT_TRUE(netErr());
    // Replacing a table that is open is refused too.
    ErrorInfo e;
    EXPECT_FALSE(DbServer::create(path, {{QStringLiteral("X"), QLatin1Char('C'), 1}}, CodePage::Ansi, &e));
    EXPECT_EQ(e.osCode, oscode::kSharingViolation);
  }
  DbServer exclusive(path, {ShareMode::Exclusive});
  ASSERT_TRUE(exclusive.used());
  EXPECT_FALSE(netErr());
  DbServer shared(path);
  EXPECT_FALSE(shared.used());
  EXPECT_EQ(shared.status()->osCode, oscode::kSharingViolation);
  DbServer readOnly(path, {ShareMode::Shared, true});
  EXPECT_FALSE(readOnly.used());
  // The program-wide default decides for ShareMode::Default.
  exclusive.close();
  setExclusiveDefault(true);
  DbServer byDefault(path);
  setExclusiveDefault(false);
  EXPECT_TRUE(byDefault.isExclusive());
}

// Another process's locks conflict as well, and a killed holder's locks are gone at once.
TEST(Locks, OtherProcessesAndKilledHolders) {
  QTemporaryDir dir;
  const QString path = table(dir, 3);
  DbServer s(path);
  ASSERT_TRUE(s.used());

  auto record = startChild(QStringLiteral("hold-record"), path);
  ASSERT_TRUE(waitForReady(*record));
  EXPECT_FALSE(s.rLock(1));
  EXPECT_TRUE(s.rLock(2));
  s.unlock();
  killHard(*record);
  EXPECT_TRUE(s.rLock(1));
  s.unlock();

  auto file = startChild(QStringLiteral("hold-file"), path);
  ASSERT_TRUE(waitForReady(*file));
  EXPECT_FALSE(s.rLock(3));
  EXPECT_FALSE(s.append());
  EXPECT_EQ(s.status()->genCode, gencode::kAppendLock);
  killHard(*file);
  EXPECT_TRUE(s.append());
  s.unlock();
  s.close();

  auto exclusive = startChild(QStringLiteral("hold-exclusive"), path);
  ASSERT_TRUE(waitForReady(*exclusive));
  DbServer blocked(path);
  EXPECT_FALSE(blocked.used());
  EXPECT_EQ(blocked.status()->osCode, oscode::kSharingViolation);
  killHard(*exclusive);
  DbServer again(path, {ShareMode::Exclusive});
  EXPECT_TRUE(again.used());
  EXPECT_EQ(again.recCount(), 4u);
}

// Exclusive use holds one record's writes back until the server moves on: a writer killed
// then loses at most that record, everything it committed stays, and the next open takes over
// the complete records behind the header's count.
TEST(Locks, AKilledExclusiveWriterKeepsWhatItWrote) {
  QTemporaryDir dir;
  const QString path = table(dir, 0);
  auto writer = startChild(QStringLiteral("append-exclusive"), path);
  ASSERT_TRUE(waitForReady(*writer));
  killHard(*writer);
  DbServer s(path);
  ASSERT_TRUE(s.used());
  EXPECT_GE(s.recCount(), 25u);
  EXPECT_LE(s.recCount(), 30u);
  EXPECT_EQ(s.recoveredRecords(), s.recCount() - 25u);
  for (s.goTop(); !s.eof(); s.skip())
    EXPECT_EQ(s.fieldGet(3).toString().trimmed(), payload(1, int(s.recNo())).trimmed()) << s.recNo();
}

// Five processes append 2,000 records each while a sixth reads: no record is lost, doubled or
// torn, and the header's count is right.
TEST(Locks, FiveAppendersAndAReader) {
  QTemporaryDir dir;
  const QString path = table(dir, 0);
  std::vector<std::unique_ptr<QProcess>> children;
  children.push_back(startChild(QStringLiteral("read"), path));
  for (int w = 1; w <= kAppenders; ++w) children.push_back(startChild(QStringLiteral("append"), path, w));
  for (auto& c : children) {
    ASSERT_TRUE(c->waitForFinished(600000));
    EXPECT_EQ(c->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(c->exitCode(), 0) << c->readAll().toStdString();
  }

  const QByteArray bytes = vz::test::readFile(path);
  const vz::test::DbfHeader header = vz::test::dbfHeader(bytes);
  EXPECT_EQ(header.recordCount, quint32(kAppenders * kPerAppender));
  EXPECT_EQ(bytes.size(), header.headerLength + kAppenders * kPerAppender * header.recordLength + 1);
  EXPECT_EQ(bytes.back(), '\x1A');

  DbServer s(path);
  ASSERT_EQ(s.recCount(), quint32(kAppenders * kPerAppender));
  QSet<QString> seen;
  for (s.goTop(); !s.eof(); s.skip()) {
    const QString p = s.fieldGet(3).toString();
    ASSERT_TRUE(validPayload(p)) << s.recNo() << ": " << p.toStdString();
    ASSERT_EQ(p.trimmed(), payload(int(s.fieldGet(1).toNumber()), int(s.fieldGet(2).toNumber())));
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), kAppenders * kPerAppender);
}

// The jobs of the child processes; skipped when the program runs as the test itself.
TEST(ChildProcess, Helper) {
  const QByteArray mode = qgetenv("VZ_DB_CHILD");
  if (mode.isEmpty()) GTEST_SKIP() << "runs only as a child of the multi-process lock tests";
  const QString path = QString::fromLocal8Bit(qgetenv("VZ_DB_PATH"));
  const int id = qEnvironmentVariableIntValue("VZ_DB_ID");
  const auto ready = [] {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    vz::test::waitForParent();  // until the parent kills us
  };
  if (mode == "hold-record" || mode == "hold-file") {
    DbServer s(path);
    ASSERT_TRUE(s.used());
    ASSERT_TRUE(mode == "hold-record" ? s.rLock(1) : s.fLock());
    ready();
  } else if (mode == "append-exclusive") {
    DbServer s(path, {ShareMode::Exclusive});
    ASSERT_TRUE(s.used());
    for (int i = 1; i <= 30; ++i) {
      ASSERT_TRUE(s.append());
      ASSERT_TRUE(s.fieldPut(3, payload(1, i)));
      if (i == 25) {
        ASSERT_TRUE(s.commit());
      }
    }
    ready();
  } else if (mode == "hold-exclusive") {
    DbServer s(path, {ShareMode::Exclusive});
    ASSERT_TRUE(s.used());
    ready();
  } else if (mode == "append") {
    DbServer s(path);
    ASSERT_TRUE(s.used());
    for (int i = 1; i <= kPerAppender; ++i) {
      ASSERT_TRUE(s.append()) << (s.status() ? s.status()->description.toStdString() : std::string());
      ASSERT_TRUE(s.fieldPut(3, payload(id, i)));
      ASSERT_TRUE(s.fieldPut(1, id));
      ASSERT_TRUE(s.fieldPut(2, i));
    }
  } else if (mode == "read") {
    // Reads the growing table until it is complete: every record is either still blank (its
    // appender has not written it yet) or complete.
    DbServer s(path);
    ASSERT_TRUE(s.used());
    QElapsedTimer t;
    t.start();
    bool complete = false;
    while (!complete && t.elapsed() < 500000) {
      complete = s.recCount() >= quint32(kAppenders * kPerAppender);
      for (s.goTop(); !s.eof(); s.skip()) {
        QString p = s.fieldGet(3).toString();
        if (!p.trimmed().isEmpty() && !validPayload(p)) {
          // A reader takes no lock, so it may catch a record while the kernel copies the write;
          // once that write is through, the record must be whole.
          const quint32 recno = s.recNo();
          QThread::msleep(400);
          ASSERT_TRUE(s.goTo(recno));
          p = s.fieldGet(3).toString();
        }
        ASSERT_TRUE(p.trimmed().isEmpty() || validPayload(p)) << s.recNo() << ": " << p.toStdString();
      }
    }
    ASSERT_TRUE(complete);
  }
}

}  // namespace
