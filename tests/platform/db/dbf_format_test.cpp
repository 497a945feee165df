#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "dbtestutil.h"
#include "platform/base/date.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "platform/db/numbertext.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using vz::db::dbtest::dumpTable;

namespace {

QStringList lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

void setHeaderCount(const QString& path, quint32 n) {
  QByteArray bytes = vz::test::readFile(path);
  vz::test::setDbfRecordCount(bytes, n);
  vz::test::writeFile(path, bytes);
}

// Four records covering every field type, umlauts, limits, a long memo and a deleted record.
QString writeSample(const QTemporaryDir& dir, const QString& name = QStringLiteral("sample.dbf"),
                    CodePage cp = CodePage::Ansi) {
  const QString path = dir.filePath(name);
  EXPECT_TRUE(DbServer::create(path, dbtest::sampleStructure(), cp));
  DbServer s(path);
  EXPECT_TRUE(s.used());
  const struct {
    const char* name;
    double betrag;
    int menge;
    Date datum;
    bool aktiv;
    QString notiz;
  } rows[] = {{"Müller & Söhne", -12.5, 3, Date::fromYmd(2014, 3, 5), true, QStringLiteral("Zeile 1\r\nÄrger ß")},
              {"O'Neil", 0, 0, Date(), false, QString()},
              {"Weiß", 9999999.99, 999, Date::fromYmd(2000, 2, 29), true, QString(300, QLatin1Char('x'))},
              {"gelöscht", 1, 1, Date::fromYmd(2020, 1, 1), false, QStringLiteral("weg")}};
  for (const auto& r : rows) {
    EXPECT_TRUE(s.append());
    EXPECT_TRUE(s.fieldPut(QStringLiteral("name"), QString::fromUtf8(r.name)));
    EXPECT_TRUE(s.fieldPut(QStringLiteral("BETRAG"), r.betrag));
    EXPECT_TRUE(s.fieldPut(QStringLiteral("MENGE"), r.menge));
    EXPECT_TRUE(s.fieldPut(QStringLiteral("DATUM"), r.datum));
    EXPECT_TRUE(s.fieldPut(QStringLiteral("AKTIV"), r.aktiv));
    EXPECT_TRUE(s.fieldPut(QStringLiteral("NOTIZ"), r.notiz));
  }
  EXPECT_TRUE(s.deleteRecord());
  s.close();
  return path;
}

const QStringList kSampleDump = {
    QStringLiteral("1| |Müller & Söhne|-12.50|3|20140305|T|Zeile 1\\nÄrger ß"),
    QStringLiteral("2| |O'Neil|0.00|0||F|"),
    QStringLiteral("3| |Weiß|9999999.99|999|20000229|T|") + QString(300, QLatin1Char('x')),
    QStringLiteral("4|D|gelöscht|1.00|1|20200101|F|weg"),
};

// The reference tables of another xBase engine read field for field, deleted flags included;
// the expected lines come from Perl's XBase module.
TEST(DbfFormat, ReferenceFixturesReadFieldForField) {
  QTemporaryDir dir;
  for (const char* name : {"etat2", "inv_fach", "qx1log"}) {
    const QString table = vz::test::copyFixture(QStringLiteral("xbase/%1.dbf").arg(QLatin1String(name)), dir,
                                                QStringLiteral("%1.dbf").arg(QLatin1String(name)));
    const QStringList expected = lines(QString::fromUtf8(
        vz::test::readFile(vz::test::fixture(QStringLiteral("xbase/%1.expected.txt").arg(QLatin1String(name))))));
    const QStringList got = dumpTable(table);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (int i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << name;
  }
  DbServer etat2(dir.filePath(QStringLiteral("ETAT2")));  // bare name, any case
  ASSERT_TRUE(etat2.used());
  EXPECT_EQ(etat2.recCount(), 2000u);
  EXPECT_EQ(etat2.codePage(), CodePage::Ansi);
  const DbStructure expected = {
      {QStringLiteral("KONTO"), QLatin1Char('C'), 27},    {QStringLiteral("EMPF"), QLatin1Char('C'), 16},
      {QStringLiteral("LEISTUNG"), QLatin1Char('C'), 20}, {QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2},
      {QStringLiteral("B_DATUM"), QLatin1Char('C'), 10},  {QStringLiteral("R_DATUM"), QLatin1Char('C'), 10},
      {QStringLiteral("RECHN_NR"), QLatin1Char('C'), 15}, {QStringLiteral("KAEUFER"), QLatin1Char('C'), 4},
      {QStringLiteral("I_DATUM"), QLatin1Char('C'), 8}};
  EXPECT_EQ(etat2.dbStruct(), expected);
  // Every 13th record is deleted and hidden with the default setting; both directions of a
  // scan over many cache blocks see the same records.
  QList<quint32> forward, backward;
  for (etat2.goTop(); !etat2.eof(); etat2.skip()) forward << etat2.recNo();
  for (etat2.goBottom(); !etat2.bof(); etat2.skip(-1)) backward.prepend(etat2.recNo());
  EXPECT_EQ(forward.size(), 2000 - 2000 / 13);
  EXPECT_EQ(forward, backward);
  EXPECT_FALSE(forward.contains(13));
}

TEST(DbfFormat, CreatedFilesHaveTheXBaseLayout) {
  QTemporaryDir dir;
  const QString memoTable = writeSample(dir);
  const QByteArray bytes = vz::test::readFile(memoTable);
  const auto* h = reinterpret_cast<const unsigned char*>(bytes.constData());
  EXPECT_EQ(h[0], 0xF5);  // FoxPro with memo
  const Date today = Date::today();
  EXPECT_EQ(h[1], today.year() - 1900);
  EXPECT_EQ(h[2], today.month());
  EXPECT_EQ(h[3], today.day());
  const vz::test::DbfHeader header = vz::test::dbfHeader(bytes);
  EXPECT_EQ(header.recordCount, 4u);
  const int headerLength = header.headerLength;
  const int recordLength = header.recordLength;
  EXPECT_EQ(headerLength, 32 + 6 * 32 + 2);
  EXPECT_EQ(recordLength, 1 + 20 + 10 + 3 + 8 + 1 + 10);
  EXPECT_EQ(h[29], 0x03);  // Windows-1252
  EXPECT_EQ(bytes[headerLength - 2], '\x0D');
  EXPECT_EQ(bytes.size(), headerLength + 4 * recordLength + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  const QByteArray first = bytes.mid(headerLength, recordLength);
  EXPECT_EQ(first.mid(1, 20), QByteArray("M\xFCller & S\xF6hne      "));
  EXPECT_EQ(first.mid(21, 10), QByteArray("    -12.50"));
  EXPECT_EQ(first.mid(31, 3), QByteArray("  3"));
  EXPECT_EQ(first.mid(34, 8), QByteArray("20140305"));
  EXPECT_EQ(first.mid(42, 1), QByteArray("T"));
  EXPECT_EQ(bytes.mid(headerLength + 3 * recordLength, 1), QByteArray("*"));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sample.fpt"))));

  ASSERT_TRUE(
      DbServer::create(dir.filePath(QStringLiteral("plain.dbf")),
                       {{QStringLiteral("A"), QLatin1Char('C'), 255}, {QStringLiteral("N"), QLatin1Char('N'), 3}}));
  const QByteArray plain = vz::test::readFile(dir.filePath(QStringLiteral("plain.dbf")));
  EXPECT_EQ(static_cast<unsigned char>(plain[0]), 0x03);
  EXPECT_EQ(plain.size(), 32 + 2 * 32 + 2 + 1);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plain.fpt"))));
  DbServer s(dir.filePath(QStringLiteral("plain.dbf")));
  ASSERT_TRUE(s.append());
  ASSERT_TRUE(s.fieldPut(1, QString(300, QLatin1Char('a'))));  // longer text is cut to the field
  EXPECT_EQ(s.fieldGet(1), Value(QString(255, QLatin1Char('a'))));
}

TEST(DbfFormat, InvalidStructuresAreRefused) {
  QTemporaryDir dir;
  const QList<DbStructure> bad = {
      {},
      {{QStringLiteral("1ABC"), QLatin1Char('C'), 5}},
      {{QStringLiteral("TOOLONGNAME1"), QLatin1Char('C'), 5}},
      {{QStringLiteral("A"), QLatin1Char('C'), 5}, {QStringLiteral("a"), QLatin1Char('N'), 5}},
      {{QStringLiteral("A"), QLatin1Char('C'), 256}},
      {{QStringLiteral("A"), QLatin1Char('N'), 4, 3}},
      {{QStringLiteral("A"), QLatin1Char('X'), 4}},
  };
  for (const DbStructure& s : bad) {
    ErrorInfo e;
    EXPECT_FALSE(DbServer::create(dir.filePath(QStringLiteral("bad.dbf")), s, CodePage::Ansi, &e));
    EXPECT_EQ(e.genCode, gencode::kCreate);
    EXPECT_FALSE(e.description.isEmpty());
  }
}

// Our tables read the same through Perl's XBase and Python's dbf, and theirs through us.
TEST(DbfFormat, RoundTripWithPerlXBase) {
  if (!vz::test::havePerlModule(QStringLiteral("XBase")))
    GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) is not installed";
  QTemporaryDir dir;
  const QString path = writeSample(dir);
  EXPECT_EQ(dumpTable(path), kSampleDump);
  const vz::test::ProgramRun perl =
      vz::test::runProgram(QStringLiteral("perl"), {vz::test::fixture(QStringLiteral("xbase/dump-perl.pl")), path});
  ASSERT_TRUE(perl.ok);
  EXPECT_EQ(lines(QString::fromUtf8(perl.output)), kSampleDump);
}

TEST(DbfFormat, RoundTripWithPythonDbf) {
  const QString python = dbtest::pythonWithDbf();
  if (python.isEmpty()) GTEST_SKIP() << "python3-dbf is not installed";
  QTemporaryDir dir;
  const QString ours = writeSample(dir);
  const vz::test::ProgramRun dumped =
      vz::test::runProgram(python, {vz::test::fixture(QStringLiteral("xbase/dump-python.py")), ours});
  ASSERT_TRUE(dumped.ok);
  EXPECT_EQ(lines(QString::fromUtf8(dumped.output)), kSampleDump);

  const QString theirs = dir.filePath(QStringLiteral("python.dbf"));
  ASSERT_TRUE(vz::test::runProgram(python, {vz::test::fixture(QStringLiteral("xbase/make-python.py")), theirs}).ok);
  EXPECT_EQ(dumpTable(theirs), kSampleDump);
  // And we can go on writing their table.
  DbServer s(theirs);
  ASSERT_TRUE(s.used());
  ASSERT_TRUE(s.goTo(2));
  ASSERT_TRUE(s.fieldPut(QStringLiteral("NOTIZ"), QStringLiteral("neu")));
  s.close();
  const QString again = QString::fromUtf8(
      vz::test::runProgram(python, {vz::test::fixture(QStringLiteral("xbase/dump-python.py")), theirs}).output);
  EXPECT_EQ(lines(again)[1], QStringLiteral("2| |O'Neil|0.00|0||F|neu"));
}

// The export table holds CP850; the code page is the table's, not the program's.
TEST(DbfFormat, OemTableStoresCp850) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dbExp.dbf"));
  ASSERT_TRUE(DbServer::create(path, {{QStringLiteral("EMPF"), QLatin1Char('C'), 6}}, CodePage::Oem));
  {
    DbServer s(path);
    ASSERT_EQ(s.codePage(), CodePage::Oem);
    ASSERT_TRUE(s.append());
    ASSERT_TRUE(s.fieldPut(1, QStringLiteral("Äöüß")));
  }
  const QByteArray bytes = vz::test::readFile(path);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x02);
  EXPECT_EQ(bytes.mid(32 + 32 + 2 + 1, 6), QByteArray("\x8E\x94\x81\xE1  "));
  DbServer s(dir.filePath(QStringLiteral("DBEXP.DBF")));
  EXPECT_EQ(s.fieldGet(1), Value(QStringLiteral("Äöüß  ")));
  // An ANSI table open at the same time is not affected.
  const QString ansi = writeSample(dir);
  DbServer a(ansi);
  EXPECT_EQ(a.fieldGet(1), Value(QStringLiteral("Müller & Söhne      ")));
  // The open can override the header's mark.
  DbServer raw(path, {ShareMode::Shared, true, CodePage::Ansi});
  EXPECT_EQ(raw.fieldGet(1), Value(QStringLiteral("\u017D\u201D\u0081á  ")));
}

TEST(DbfFormat, NumbersThatDoNotFitAreRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("n.dbf"));
  ASSERT_TRUE(DbServer::create(path, {{QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2},
                                      {QStringLiteral("MENGE"), QLatin1Char('N'), 3, 0},
                                      {QStringLiteral("WERT_EU"), QLatin1Char('N'), 9, 2}}));
  DbServer s(path);
  ASSERT_TRUE(s.append());
  struct {
    int field;
    double value;
    bool fits;
    const char* stored;
  } cases[] = {{1, 9999999.99, true, "9999999.99"},
               {1, -999999.99, true, "-999999.99"},
               {1, 10000000, false, nullptr},
               {1, -1000000, false, nullptr},
               {1, 2.675, true, "      2.68"},
               {1, -0.001, true, "      0.00"},
               {2, 999, true, "999"},
               {2, -99, true, "-99"},
               {2, 1000, false, nullptr},
               {2, 999.6, false, nullptr},
               {3, 999 * 99999.99, false, nullptr}};
  for (const auto& c : cases) {
    ASSERT_TRUE(s.fieldPut(c.field, 1));
    EXPECT_EQ(s.fieldPut(c.field, c.value), c.fits) << c.value;
    if (c.fits) {
      const QByteArray bytes = vz::test::readFile(path);
      const int offset = 32 + 3 * 32 + 2 + 1 + (c.field == 1 ? 0 : (c.field == 2 ? 10 : 13));
      EXPECT_EQ(bytes.mid(offset, c.field == 2 ? 3 : (c.field == 1 ? 10 : 9)).trimmed(),
                QByteArray(c.stored).trimmed());
    } else {
      ASSERT_TRUE(s.status());
      EXPECT_EQ(s.status()->genCode, gencode::kDataWidth);
      EXPECT_EQ(s.fieldGet(c.field), Value(1.0));  // the old value stays
    }
  }
  EXPECT_FALSE(vz::test::readFile(path).contains('*'));
}

// Number fields are read on every access: the short form must give the very double a general
// parser gives, at the edges of its range too.
TEST(DbfFormat, NumberFieldTextsReadAsTheNearestDouble) {
  struct Case {
    const char* text;
    const char* asParsed;  // nullptr: the value is 0
  };
  const Case cases[] = {
      {"   12.50", "12.50"},
      {"0.1", "0.1"},
      {"  -0.005", "-0.005"},
      {"-0", "-0"},
      {"999999999999999", "999999999999999"},
      {"9007199254740993", "9007199254740993"},  // 16 digits: beyond the exact doubles
      {"0.000000000000001", "0.000000000000001"},
      {"123456789.123456", "123456789.123456"},
      {"+7.25", "7.25"},
      {".5", ".5"},
      {"5.", "5."},
      {"1,5", "1.5"},
      {"1e5", "1"},  // no exponents in a field: the digits before it count
      {"12-3", "12"},
      {"1.2.3", "1.2"},
      {"  ", nullptr},
      {"*****", nullptr},
      {"-", nullptr},
      {".", nullptr},
  };
  for (const Case& c : cases) {
    const double got = parseNumber(c.text, int(std::strlen(c.text)));
    const double want = c.asParsed ? std::strtod(c.asParsed, nullptr) : 0.0;
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c.text << ": " << got << " against " << want;
  }
}

TEST(DbfFormat, ValuesOfOtherTypesAreConverted) {
  QTemporaryDir dir;
  const QString path = writeSample(dir);
  DbServer s(path);
  ASSERT_TRUE(s.goTo(2));
  EXPECT_TRUE(s.fieldPut(QStringLiteral("DATUM"), QStringLiteral("24.12.2015")));
  EXPECT_EQ(s.fieldGet(QStringLiteral("DATUM")), Value(Date::fromYmd(2015, 12, 24)));
  EXPECT_TRUE(s.fieldPut(QStringLiteral("DATUM"), QStringLiteral("20160101")));
  EXPECT_EQ(s.fieldGet(QStringLiteral("DATUM")), Value(Date::fromYmd(2016, 1, 1)));
  EXPECT_TRUE(s.fieldPut(QStringLiteral("BETRAG"), QStringLiteral(" 12.34")));
  EXPECT_EQ(s.fieldGet(QStringLiteral("BETRAG")), Value(12.34));
  EXPECT_TRUE(s.fieldPut(QStringLiteral("NAME"), 42));
  EXPECT_EQ(s.fieldGet(QStringLiteral("NAME")), Value(QStringLiteral("42                  ")));
  EXPECT_TRUE(s.fieldPut(QStringLiteral("NAME"), Value()));
  EXPECT_EQ(s.fieldGet(QStringLiteral("NAME")), Value(QString(20, QLatin1Char(' '))));
  EXPECT_FALSE(s.fieldPut(QStringLiteral("AKTIV"), Date::today()));
  EXPECT_EQ(s.status()->genCode, gencode::kDataType);
  // A blank numeric or date field of another tool reads as zero and the empty date.
  ASSERT_TRUE(s.append());
  EXPECT_EQ(s.fieldGet(QStringLiteral("BETRAG")), Value(0.0));
  EXPECT_EQ(s.fieldGet(QStringLiteral("DATUM")), Value(Date()));
  EXPECT_EQ(s.fieldGet(QStringLiteral("AKTIV")), Value(false));
  EXPECT_EQ(s.fieldGet(QStringLiteral("NOTIZ")), Value(QString()));
}

// A crash between writing a record and its header leaves a record behind the count; the next
// open keeps it. A torn tail shorter than a record, and a count beyond a cut-off file, are
// both brought in line with what the file holds.
TEST(DbfFormat, HeaderCountThatDisagreesWithTheFileIsMended) {
  QTemporaryDir dir;
  const QString path = writeSample(dir);
  setHeaderCount(path, 2);
  {
    DbServer s(path);
    ASSERT_TRUE(s.used());
    EXPECT_EQ(s.recCount(), 4u);
    EXPECT_EQ(s.recoveredRecords(), 2u);
    EXPECT_EQ(vz::test::dbfHeader(vz::test::readFile(path)).recordCount, 4u);
  }
  EXPECT_EQ(dumpTable(path), kSampleDump);

  // A torn record at the end (the end mark and half a record).
  QByteArray bytes = vz::test::readFile(path);
  bytes.append(" half a record");
  vz::test::writeFile(path, bytes);
  {
    DbServer s(path);
    EXPECT_EQ(s.recCount(), 4u);
    ASSERT_TRUE(s.append());
    EXPECT_EQ(s.recNo(), 5u);
    ASSERT_TRUE(s.fieldPut(1, QStringLiteral("fünf")));
  }
  QStringList five = kSampleDump;
  five << QStringLiteral("5| |fünf|0.00|0||F|");
  EXPECT_EQ(dumpTable(path), five);

  // A count beyond the end of a cut-off file.
  setHeaderCount(path, 9);
  DbServer s(path);
  EXPECT_EQ(s.recCount(), 5u);
  s.goBottom();
  EXPECT_EQ(s.recNo(), 5u);
}

// An appender that dies after writing its record, before the count, while this server has the
// table open: the record is taken over by the next append here, not overwritten, although the
// count this server read last is still the header's.
TEST(DbfFormat, AppendTakesOverARecordACrashedAppenderLeft) {
  QTemporaryDir dir;
  const QString path = writeSample(dir);
  DbServer s(path);
  ASSERT_TRUE(s.used());
  ASSERT_EQ(s.recCount(), 4u);
  QByteArray bytes = vz::test::readFile(path);
  const vz::test::DbfHeader h = vz::test::dbfHeader(bytes);
  const QByteArray second = bytes.mid(h.headerLength + h.recordLength, h.recordLength);
  bytes.truncate(h.headerLength + 4 * h.recordLength);
  bytes.append(second).append('\x1A');
  vz::test::writeFile(path, bytes);
  ASSERT_EQ(vz::test::dbfHeader(vz::test::readFile(path)).recordCount, 4u);

  ASSERT_TRUE(s.append());
  EXPECT_EQ(s.recNo(), 6u);
  ASSERT_TRUE(s.fieldPut(1, QStringLiteral("sechs")));
  s.close();
  EXPECT_EQ(vz::test::dbfHeader(vz::test::readFile(path)).recordCount, 6u);
  QStringList six = kSampleDump;
  six << QStringLiteral("5| |O'Neil|0.00|0||F|") << QStringLiteral("6| |sechs|0.00|0||F|");
  EXPECT_EQ(dumpTable(path), six);
}

// A header that claims far more records than the file holds (read-only, so nothing mends it):
// navigation ends at the last record at once, with deleted records hidden or shown.
TEST(DbfFormat, HeaderClaimingFarMoreRecordsEndsAtTheLastOne) {
  QTemporaryDir dir;
  const QString path = writeSample(dir);
  setHeaderCount(path, 0x7FFFFFF0u);
  for (const bool hidden : {true, false}) {
    DbServer s(path, {ShareMode::Shared, true});
    ASSERT_TRUE(s.used());
    s.setDeletedHidden(hidden);
    EXPECT_EQ(s.recCount(), 4u);
    QList<quint32> seen;
    for (s.goTop(); !s.eof(); s.skip()) seen << s.recNo();
    EXPECT_EQ(seen, hidden ? QList<quint32>({1, 2, 3}) : QList<quint32>({1, 2, 3, 4}));
    s.goBottom();
    EXPECT_EQ(s.recNo(), hidden ? 3u : 4u);
    EXPECT_TRUE(s.skip());
    EXPECT_TRUE(s.eof());
    EXPECT_TRUE(s.goTo(4000));
    EXPECT_TRUE(s.eof());
  }
}

// A memo pointer or block that is damaged reads as an error, never as an empty text.
TEST(DbfFormat, DamagedMemoBlocksGiveAnError) {
  QTemporaryDir dir;
  const QString path = writeSample(dir);
  const QString memo = dir.filePath(QStringLiteral("sample.fpt"));
  const QByteArray table = vz::test::readFile(path);
  const QByteArray blocks = vz::test::readFile(memo);
  const vz::test::DbfHeader header = vz::test::dbfHeader(table);
  const int memoField = header.headerLength + header.recordLength - 10;  // NOTIZ is the last field, record 1
  const quint32 firstBlock = table.mid(memoField, 10).trimmed().toUInt();
  ASSERT_GT(firstBlock, 0u);
  struct Case {
    const char* what;
    QByteArray pointer;  // the record's block number, or empty to keep it
    std::function<void(QByteArray&)> damage;
  };
  const Case cases[] = {
      {"pointer into the file header", QByteArray("         1"), {}},
      {"pointer behind the allocated blocks", QByteArray("     99999"), {}},
      {"block of an unknown type", {}, [&](QByteArray& b) { b[qsizetype(firstBlock) * 64 + 3] = 9; }},
      {"length behind the end", {}, [&](QByteArray& b) { b[qsizetype(firstBlock) * 64 + 4] = 0x7F; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray t = table;
    if (!c.pointer.isEmpty()) t.replace(memoField, 10, c.pointer);
    QByteArray m = blocks;
    if (c.damage) c.damage(m);
    vz::test::writeFile(path, t);
    vz::test::writeFile(memo, m);
    DbServer s(path, {ShareMode::Shared, true});
    ASSERT_TRUE(s.used());
    s.goTo(1);
    setErrorHandler({});
    const Value v = s.fieldGet(QStringLiteral("NOTIZ"));
    ASSERT_TRUE(s.status().has_value());
    EXPECT_EQ(s.status()->genCode, gencode::kCorruption);
    EXPECT_TRUE(v.toString().isEmpty());
    // The other records read as before.
    s.goTo(3);
    EXPECT_EQ(s.fieldGet(QStringLiteral("NOTIZ")).toString(), QString(300, QLatin1Char('x')));
  }
}

TEST(DbfFormat, OpenFailuresCarryTheirCodes) {
  QTemporaryDir dir;
  // Missing file: open failure with OSCODE 2; no network error.
  setNetErr(false);
  DbServer missing(dir.filePath(QStringLiteral("nix.dbf")));
  EXPECT_FALSE(missing.used());
  ASSERT_TRUE(missing.status());
  EXPECT_EQ(missing.status()->genCode, gencode::kOpen);
  EXPECT_EQ(missing.status()->osCode, oscode::kFileNotFound);
  EXPECT_TRUE(missing.status()->fileName.endsWith(QStringLiteral("nix.dbf")));
  EXPECT_EQ(missing.status()->subSystem, QStringLiteral("DBFCDX"));
  EXPECT_FALSE(netErr());

  // Missing memo file: its own sub-code, naming the memo file.
  const QString path = writeSample(dir);
  QFile::remove(dir.filePath(QStringLiteral("sample.fpt")));
  DbServer noMemo(path);
  EXPECT_FALSE(noMemo.used());
  ASSERT_TRUE(noMemo.status());
  EXPECT_EQ(noMemo.status()->genCode, gencode::kOpen);
  EXPECT_EQ(noMemo.status()->osCode, oscode::kFileNotFound);
  EXPECT_EQ(noMemo.status()->subCode, subcode::kMissingMemo);
  EXPECT_TRUE(noMemo.status()->fileName.endsWith(QStringLiteral("sample.fpt")));

  // Not a table at all.
  vz::test::writeFile(dir.filePath(QStringLiteral("text.dbf")), "Dies ist keine Tabelle, nur Text.\n");
  DbServer text(dir.filePath(QStringLiteral("text.dbf")));
  EXPECT_FALSE(text.used());
  EXPECT_EQ(text.status()->genCode, gencode::kCorruption);
  vz::test::writeFile(dir.filePath(QStringLiteral("tiny.dbf")), "\x03");
  EXPECT_FALSE(DbServer(dir.filePath(QStringLiteral("tiny.dbf"))).used());
}

}  // namespace
