/*
 * Tests UtlFileBin, a binary file wrapper that keeps an error code in the object, together with
 * its 64-bit subclass and a read-only memory-mapped variant. The tests cover operations on a
 * closed object, which fail with code 6, and typed, line and text reads. They also cover copying
 * in chunks, DOS date and time stamps, positions past 4 GiB, and reads through a mapping. makeFile
 * writes the given bytes to a temporary path. StuckSource overrides readBlock and eof to stand for
 * a source that never delivers data, so copyFrom must stop on its own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/testsupport.h"
#include "util/utlfilebin.h"
#include "util/utlfilebin64.h"
#include "util/utlmappedfile.h"

using namespace vz;

namespace {

QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  test::writeFile(path, bytes);
  return path;
}

// A source that never reaches its end and never yields a byte.
class StuckSource : public UtlFileBin {
 public:
  using UtlFileBin::UtlFileBin;
  // Counts every call and returns 0 bytes, while eof below never reports the end.
  qint64 readBlock(void*, qint64) override {
    ++reads;
    return 0;
  }
  bool eof() override { return false; }
  int reads = 0;
};

}  // namespace

// A fresh object has code 0 until a call fails. Each operation below returns 0 on the closed
// object and sets code 6; commit returns 6 itself, so its row maps that to 0.
TEST(UtlFileBin, ClosedObjectAnswersCodeSix) {
  UtlFileBin f(QStringLiteral("/nonexistent/x"));
  EXPECT_FALSE(f.isOpen());
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrClosed);
  EXPECT_EQ(f.readStr(10), QByteArray());
  EXPECT_EQ(f.errorCode(), 6);
  char buf[4];
  struct Op {
    const char* name;
    std::function<qint64(UtlFileBin&)> run;
  };
  const Op ops[] = {{"readBlock", [&](UtlFileBin& g) { return g.readBlock(buf, 4); }},
                    {"writeBlock", [&](UtlFileBin& g) { return g.writeBlock(buf, 4); }},
                    {"write", [](UtlFileBin& g) { return g.write("ab"); }},
                    {"seek", [](UtlFileBin& g) { return g.seek(3, 0); }},
                    {"tell", [](UtlFileBin& g) { return g.tell(); }},
                    {"commit", [](UtlFileBin& g) { return qint64(g.commit() == 6 ? 0 : 1); }}};
  for (const Op& op : ops) {
    UtlFileBin g(QStringLiteral("/nonexistent/y"));
    ASSERT_EQ(g.errorCode(), 0);
    EXPECT_EQ(op.run(g), 0) << op.name;
    EXPECT_EQ(g.errorCode(), 6) << op.name;
  }
  EXPECT_EQ(f.getDateTime(), 0u);
  // open() on a missing file returns -1 and changes the code from "closed" to "file not found".
  EXPECT_EQ(f.open(), -1);
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrFileNotFound);
  EXPECT_EQ(f.size(), 0);
  // German words, also for a system error outside the fixed codes.
  EXPECT_EQ(f.errString(), "Die Datei wurde nicht gefunden.");
  // Codes 256 and 257 are the class's own, and 1000 plus errno covers system errors.
  EXPECT_EQ(UtlFileBin::errString(256), "Der Datenträger ist voll.");
  EXPECT_EQ(UtlFileBin::errString(257), "Das Dateiende war beim Lesen schon erreicht.");
  EXPECT_EQ(UtlFileBin::errString(1000 + ESTALE), "Die Netzwerkfreigabe ist nicht mehr gültig");
}

TEST(UtlFileBin, ReadsAndWrites) {
  QTemporaryDir dir;
  // The 23 bytes hold four 0xFF, then 0x34 0x12, then three lines ending in CRLF, LF and nothing.
  const QString path = makeFile(dir, "a.bin", QByteArray("\xFF\xFF\xFF\xFF\x34\x12line1\r\nline2\nrest", 23));
  UtlFileBin f(path);
  ASSERT_GE(f.open(UtlFileBin::kReadWrite), 0);
  EXPECT_EQ(f.size(), 23);
  // The words are read as signed values, so all-ones bytes give -1; 0x34 0x12 is read low byte
  // first as 0x1234.
  EXPECT_EQ(f.readWord(), -1);
  f.goTop();
  EXPECT_EQ(f.readDword(), -1);
  EXPECT_EQ(f.readShort(), 0x1234);
  EXPECT_EQ(f.readLine(), "line1");
  // readLine(3) stops after three characters, so the next call gives the rest "e2".
  EXPECT_EQ(f.readLine(3), "lin");
  EXPECT_EQ(f.readLine(), "e2");
  EXPECT_EQ(f.readLine(), "rest");
  EXPECT_TRUE(f.eof());
  // A read at the end gives nothing and sets kErrReadAtEof.
  EXPECT_EQ(f.readStr(5), QByteArray());
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrReadAtEof);
  // Count 0: nothing happens and the error code stays.
  EXPECT_EQ(f.readBlock(nullptr, 0), 0);
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrReadAtEof);
  f.goTop();
  QByteArray buffer;
  EXPECT_EQ(f.read(buffer), 23) << "an empty buffer reads up to 2,048 bytes";
  EXPECT_EQ(f.goBottom(), 23);
  // writeLine adds CRLF, so "end" writes 5 bytes and the size grows from 23 to 28.
  EXPECT_EQ(f.writeLine("end"), 5);
  EXPECT_EQ(f.size(), 28) << "every write measures the file again";
  EXPECT_EQ(f.errorCode(), 0);
  // Opening again closes the first handle.
  const int first = f.handle();
  f.open(UtlFileBin::kRead);
  // After the reopen, the first descriptor is either closed or its number has been reused for the
  // new handle.
  EXPECT_EQ(::fcntl(first, F_GETFD) == -1 || first == f.handle(), true);
  f.close();
  EXPECT_EQ(test::readFile(path).right(5), "end\r\n");
}

// Text reads and writes turn the OEM character set into ANSI and back while the ANSI setting is
// off; blocks are never converted.
TEST(UtlFileBin, TextConversion) {
  QTemporaryDir dir;
  UtlFileBin f(dir.filePath("oem.txt"));
  f.create();
  // With ANSI off, writeText turns ANSI 0xC4 into OEM 0x8E on disk and readText turns it back.
  UtlFileBin::setAnsi(false);
  EXPECT_EQ(f.writeText("\xC4"), 1);  // Ä in ANSI
  f.goTop();
  QByteArray raw;
  f.read(raw, 1);
  EXPECT_EQ(raw, "\x8E") << "Ä in OEM";
  f.goTop();
  QByteArray text;
  EXPECT_EQ(f.readText(text, 1), 1);
  EXPECT_EQ(text, "\xC4");
  // With ANSI on, readText returns the stored byte 0x8E unchanged.
  UtlFileBin::setAnsi(true);
  f.goTop();
  f.readText(text, 1);
  EXPECT_EQ(text, "\x8E");
}

TEST(UtlFileBin, CopyFromInChunks) {
  QTemporaryDir dir;
  QByteArray data(100000, '\0');
  // Each byte is i*7 cut to 8 bits, so a shifted or repeated chunk would break the comparison.
  for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  UtlFileBin source(makeFile(dir, "src", data));
  UtlFileBin target(dir.filePath("dst"));
  target.create();
  EXPECT_EQ(target.copyFrom(source, 5000), 0) << "a closed source copies nothing";
  source.open();
  source.goTo(10);
  // Copying starts at the source's position 10, so asking for 200000 bytes copies the 99990 that
  // remain.
  EXPECT_EQ(target.copyFrom(source, 200000), 99990);
  EXPECT_EQ(target.size(), 99990);
  target.close();
  EXPECT_EQ(test::readFile(dir.filePath("dst")), data.mid(10));

  // A source that yields nothing before its end stops the copy instead of looping forever.
  StuckSource stuck(dir.filePath("src"));
  stuck.open();
  target.create();
  EXPECT_EQ(target.copyFrom(stuck, 1000000), 0);
  EXPECT_EQ(stuck.reads, 1);
}

TEST(UtlFileBin, DosStamps) {
  // The date packs day + month*32 + (year-1980)*512. 2024-02-29 gives 29 + 64 + 22528 = 22621, and
  // 1979, before the base year, gives 0.
  EXPECT_EQ(UtlFileBin::dosDate(Date::fromYmd(1979, 1, 1)), 0);
  EXPECT_EQ(UtlFileBin::dosDate(Date::fromYmd(2024, 2, 29)), 29 + 2 * 32 + 44 * 512);
  // The time packs hour*2048 + minute*32 + second/2: 26624 + 1440 + 15 = 28079.
  EXPECT_EQ(UtlFileBin::dosTime("13:45:30"), 28079);
  QTemporaryDir dir;
  UtlFileBin f(makeFile(dir, "t", "x"));
  f.open();
  const quint16 d = UtlFileBin::dosDate(Date::fromYmd(2001, 5, 17));
  const quint16 t = UtlFileBin::dosTime("08:09:10");
  ASSERT_TRUE(f.setDateTime2(d, t));
  // getDateTime puts the date in the high 16 bits and the time in the low 16.
  EXPECT_EQ(f.getDateTime(), quint32(d) << 16 | t);
  ASSERT_TRUE(f.setDateTime(quint32(d) << 16 | UtlFileBin::dosTime("23:59:58")));
  EXPECT_EQ(f.timeChanged(), "23:59:58");
  f.close();
  // setDateChanged works on the closed file and keeps the stored time.
  EXPECT_EQ(f.setDateChanged(Date::fromYmd(2010, 12, 31)), Date::fromYmd(2010, 12, 31));
  EXPECT_EQ(f.timeChanged(), "23:59:58") << "a new date keeps the time";
  EXPECT_FALSE(f.isOpen());
}

// A sparse file past 4 GiB: positions above 2^32 are reached, read and written exactly.
TEST(UtlFileBin64, PositionsPastFourGiB) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.bin");
  const qint64 size = 5LL * 1024 * 1024 * 1024 + 17;
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Skipped where the file system cannot make a 5 GiB sparse file.
    if (!file.resize(size)) GTEST_SKIP() << "file system without large sparse files";
  }
  UtlFileBin64 f(path);
  ASSERT_GE(f.open(UtlFileBin::kReadWrite), 0);
  EXPECT_EQ(f.size(), size);
  const qint64 at = 4LL * 1024 * 1024 * 1024 + 100;  // 2^32 + 100: the low word alone would be 100
  EXPECT_EQ(f.goTo(at), at);
  EXPECT_EQ(f.write("HIGH"), 4);
  EXPECT_EQ(f.tell(), at + 4);
  EXPECT_EQ(f.goTo(100), 100);
  EXPECT_EQ(f.write("low!"), 4);
  // Origin 2 counts from the end, so -4 lands on size - 4.
  EXPECT_EQ(f.seek64(-4, 2), size - 4);
  EXPECT_EQ(f.write("tail"), 4);
  EXPECT_EQ(f.size(), size);
  f.close();

  UtlFileBin64 r(path);
  r.open();
  EXPECT_EQ(r.goTo(at), at);
  EXPECT_EQ(r.readStr(4), "HIGH");
  EXPECT_EQ(r.ftell64(), at + 4);
  EXPECT_EQ(r.seek(100, 0), 100);
  EXPECT_EQ(r.readStr(4), "low!");
  r.goBottom();
  // After goBottom, origin 1 counts from the current position, which is the end.
  EXPECT_EQ(r.seek64(-4, 1), size - 4);
  EXPECT_EQ(r.readStr(10), "tail");
  // The plain class also reaches and copies from a position above 2^32.
  UtlFileBin src(path);
  src.open();
  src.goTo(at);
  UtlFileBin dst(dir.filePath("part"));
  dst.create();
  EXPECT_EQ(dst.copyFrom(src, 4), 4);
  dst.close();
  EXPECT_EQ(test::readFile(dir.filePath("part")), "HIGH");
}

TEST(UtlFileBin64, RefusedMoves) {
  // i64Exp gives 2147483647, the largest signed 32-bit value.
  EXPECT_EQ(UtlFileBin64::i64Exp(), 2147483647);
  QTemporaryDir dir;
  UtlFileBin64 f(makeFile(dir, "k", QByteArray(1000, 'k')));
  // tell on the closed object gives 0 and sets the "closed" code.
  EXPECT_EQ(f.tell(), 0);
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrClosed);
  f.open();
  EXPECT_EQ(f.seek64(-10, 2), 990);
  // A move before the start is refused with -1 and kErrSeek, leaving the position as it was.
  EXPECT_EQ(f.seek64(-10, 0), -1);
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrSeek);
  f.goBottom();
  f.readStr(1);
  ASSERT_EQ(f.errorCode(), UtlFileBin::kErrReadAtEof);
  EXPECT_EQ(f.goTo(5), 5);
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrReadAtEof) << "a successful move keeps the error code";
}

TEST(UtlMappedFile, ReadsFromTheMapping) {
  QTemporaryDir dir;
  UtlMappedFile f(makeFile(dir, "ten", "0123456789"));
  // open() returns -1 here even though the mapping succeeded, so isOpen is what tells success;
  // there is no file handle.
  EXPECT_EQ(f.open(), -1);
  ASSERT_TRUE(f.isOpen());
  EXPECT_EQ(f.fileHandle(), -1);
  // goBottom puts the position on the last byte, 9, not past it, so eof only holds after that byte
  // is read.
  EXPECT_EQ(f.goBottom(), 9);
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.readStr(1), "9");
  EXPECT_EQ(f.tell(), 10);
  EXPECT_TRUE(f.eof());
  f.goTo(4);
  char buf[100];
  // From position 4, only the 6 remaining bytes are read.
  EXPECT_EQ(f.readBlock(buf, 100), 6);
  // Positions are clamped to the size of 10, both absolute and relative.
  EXPECT_EQ(f.setPosition(11), 10);
  f.goTop();
  EXPECT_EQ(f.setPosition(10), 10);
  f.goTop();
  EXPECT_EQ(f.seek(3, 1), 3);
  EXPECT_EQ(f.seek(100, 1), 10);
  // The mapping is read-only: writes fail with kErrWriteProtect, create returns -1, and the file
  // keeps its bytes.
  EXPECT_EQ(f.write("x"), 0);
  EXPECT_EQ(f.errorCode(), UtlFileBin::kErrWriteProtect);
  EXPECT_EQ(f.create(), -1);
  f.close();
  EXPECT_EQ(test::readFile(dir.filePath("ten")), "0123456789");

  // Only CRLF ends a line; a lone CR or LF stays in the text, and the trailing lone CR yields an
  // empty third line.
  UtlMappedFile lines(makeFile(dir, "lines", QByteArray("x\r\ny\rz\n\r", 8)));
  lines.open();
  EXPECT_EQ(lines.readLine(), "x");
  EXPECT_EQ(lines.readLine(), "y\rz\n");
  EXPECT_EQ(lines.readLine(), "");
  UtlMappedFile abcd(makeFile(dir, "abcd", "abcd"));
  abcd.open();
  EXPECT_EQ(abcd.readLine(2), "ab");
  EXPECT_EQ(abcd.readLine(2), "cd");

  // An empty file is not mapped, so the object stays closed.
  UtlMappedFile empty(makeFile(dir, "empty", ""));
  empty.open();
  EXPECT_FALSE(empty.isOpen());
}

// A file cut short after it was mapped is read only as far as it still reaches.
TEST(UtlMappedFile, ShrunkFileIsNotReadPastItsEnd) {
  QTemporaryDir dir;
  const QString path = makeFile(dir, "shrink", QByteArray(3 * 4096, 's'));
  UtlMappedFile f(path);
  f.open();
  ASSERT_TRUE(f.isOpen());
  // The file shrinks to 10 bytes after mapping, so a read from 5 yields the 5 bytes left and a
  // read from 8000 yields none.
  ASSERT_TRUE(QFile::resize(path, 10));
  f.goTo(5);
  EXPECT_EQ(f.readStr(9000), QByteArray(5, 's'));
  f.goTo(8000);
  EXPECT_EQ(f.readStr(10), QByteArray());
}
