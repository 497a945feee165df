#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include "data/dbetat2.h"
#include "data/filecheck.h"
#include "data/tablerebuild.h"
#include "datatestutil.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::datatest;

namespace {

// A 100,000-record table; the sanitizer build checks memory, not size, and runs with fewer
// records to stay bounded.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRecords = 20000;
#else
constexpr int kRecords = 100000;
#endif
constexpr int kKills = 3;

// Starts `mode` in a child on the directory and kills it after `delayMs` (or lets it finish
// when the delay is negative); returns how long the child ran after it was ready.
qint64 runChild(const QString& mode, const QString& dir, int delayMs) {
  auto child = startChild(mode, dir);
  if (!test::waitForOutput(*child, "ready")) return 0;
  QElapsedTimer t;
  t.start();
  if (delayMs < 0) {
    EXPECT_TRUE(child->waitForFinished(120000));
    EXPECT_TRUE(child->readAll().contains("done"));
  } else {
    QThread::msleep(delayMs);
    child->kill();  // SIGKILL: no clean-up runs in the child
    child->waitForFinished(10000);
  }
  return t.elapsed();
}

}  // namespace

// A structure change of a large table is cut off at random points; the next check finishes it,
// and no record is lost.
TEST(CrashTest, StructureChangeKilledAtRandomPoints) {
  DataDir dir;
  createAllTables(dir.path());
  const QString path = dir.path(QStringLiteral("Etat2.dbf"));
  db::DbStructure older = fieldDesc2Struct(DbEtat2_vo::fieldDescription());
  older[5].length = 8;  // I_DATUM as an older layout kept it
  ASSERT_TRUE(db::DbServer::create(path, older));
  fillTableFast(path, kRecords, 13);
  const QByteArray original = test::readFile(path);
  const QStringList expected = dumpRecords(path, classFields(DbEtat2_vo::info()), false);
  ASSERT_EQ(expected.size(), kRecords - kRecords / 13);

  // One undisturbed run tells how long the change takes.
  const qint64 full = runChild(QStringLiteral("check"), dir.path(), -1);
  ASSERT_EQ(dumpRecords(path, classFields(DbEtat2_vo::info())), expected);
  QRandomGenerator random(20240611);
  for (int i = 0; i < kKills; ++i) {
    const int delay = int(random.bounded(qMax<qint64>(full, 1)));
    SCOPED_TRACE(delay);
    test::writeFile(path, original);
    QFile::remove(dir.path(QStringLiteral("Etat2.cdx")));
    runChild(QStringLiteral("check"), dir.path(), delay);
    ASSERT_TRUE(fileCheck());
    EXPECT_EQ(structureText(path),
              QStringLiteral("KONTO C 27 0,EMPF C 16 0,LEISTUNG C 20 0,BETRAG N 10 2,B_DATUM C 10 0,"
                             "I_DATUM C 10 0,R_DATUM C 10 0,RECHN_NR C 15 0,KAEUFER C 4 0"));
    EXPECT_EQ(dumpRecords(path, classFields(DbEtat2_vo::info())), expected);
    expectIndexConsistent(path, DbEtat2_vo::info());
    EXPECT_TRUE(strayFiles(dir.path()).isEmpty()) << strayFiles(dir.path()).join(QLatin1Char(' ')).toStdString();
  }
}

// A reorganisation is cut off at random points: every record not marked deleted is still there,
// and the deleted ones are either all still there or all gone.
TEST(CrashTest, ReorganisationKilledAtRandomPoints) {
  DataDir dir;
  createAllTables(dir.path());
  const QString path = dir.path(QStringLiteral("Etat2.dbf"));
  fillTableFast(path, kRecords, 13);
  const QByteArray original = test::readFile(path);
  const QStringList all = dumpRecords(path, {}, true);
  QStringList packed;
  for (const QString& line : all)
    if (!line.startsWith(QLatin1Char('D'))) packed.append(line);

  const qint64 full = runChild(QStringLiteral("reorg"), dir.path(), -1);
  ASSERT_EQ(dumpRecords(path, {}, true), packed);
  QRandomGenerator random(4711);
  for (int i = 0; i < kKills; ++i) {
    const int delay = int(random.bounded(qMax<qint64>(full, 1)));
    SCOPED_TRACE(delay);
    test::writeFile(path, original);
    QFile::remove(dir.path(QStringLiteral("Etat2.cdx")));
    runChild(QStringLiteral("reorg"), dir.path(), delay);
    ASSERT_TRUE(fileCheck());
    const QStringList now = dumpRecords(path, {}, true);
    EXPECT_TRUE(now == all || now == packed) << now.size();
    expectIndexConsistent(path, DbEtat2_vo::info());
    EXPECT_TRUE(strayFiles(dir.path()).isEmpty()) << strayFiles(dir.path()).join(QLatin1Char(' ')).toStdString();
  }
}
