/*
 * Checks the zip layer's text and option helpers without touching an archive: printf-style
 * formatting with backslash escapes, message lookup and display, the add, extract and
 * self-extractor option sets, directory-entry field reading and property limits on UtlZipFile. Two
 * tests install a ScriptedUiService, so message boxes are recorded and answered instead of shown,
 * and a RecordingOwner captures what UtlZipFile passes to its owner.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/base/uiservice.h"
#include "zip/utlsprintf.h"
#include "zip/utlzipdirentry.h"
#include "zip/utlzipfile.h"
#include "zip/utlzipoptions.h"
#include "zip/zipmessages.h"
#include "zip/ziptestkit.h"

namespace vz::test {
namespace {

// The cases pin the formatter's rules: a precision on %d pads with zeros, plain %d keeps only the
// low 16 bits (70000 - 65536 = 4464) while %ld keeps 32, %lu prints -1 as 4294967295 but %u prints
// it signed, %c takes a string's first character and %% uses no value.
TEST(UtlSprintf, Conversions) {
  struct Case {
    QString format;
    std::vector<Value> values;
    QString expected;
  } cases[] = {
      {"Please insert disk volume %.1d of %.1d", {2, 5}, "Please insert disk volume 2 of 5"},
      // A precision on a number is its least count of digits: volume 12 stays 12.
      {"volume %.1d", {12}, "volume 12"},
      {"%.3d", {7}, "007"},
      {"%03d", {7}, "007"},
      {"%-4s|", {"ab"}, "ab  |"},
      {"%5.2s", {"abcdef"}, "   ab"},
      {"%x", {255}, "ff"},
      {"%#X", {255}, "0XFF"},
      {"%c", {"hello"}, "h"},
      {"%%", {1}, "%"},
      {"%d", {70000}, "4464"},
      {"%ld", {70000}, "70000"},
      {"%lu", {-1}, "4294967295"},
      {"%u", {-1}, "-1"},
      {"\\nin drive: %s", {"/media/x/"}, "\r\nin drive: /media/x/"},
      {"\nin drive: %s", {"A"}, "\nin drive: A"},
      {"a\\tb\\q\\\\", {1}, "a\tb\\q\\"},
      {"%s and %s", {"one"}, "one and "},
      {"\\n%d", {}, "\\n%d"},
  };
  // A written backslash-n becomes \r\n while a real newline stays, backslash-t becomes a tab, an
  // unknown escape keeps its backslash and a doubled backslash becomes one; a missing value prints
  // as nothing, and with no values at all the format comes back unchanged.
  for (const Case& c : cases) EXPECT_EQ(utlSprintf(c.format, c.values), c.expected) << c.format.toStdString();
  // Leading blanks are skipped, reading stops at the first character that cannot continue the
  // number, and text starting with no number gives 0.
  EXPECT_EQ(utlSprintfNumber(" 42abc"), 42);
  EXPECT_EQ(utlSprintfNumber("-7"), -7);
  EXPECT_EQ(utlSprintfNumber("x"), 0);
}

TEST(ZipMessages, ErrorsCarryTheirTexts) {
  // Code 11004 puts its string argument into the text; 11007 built with false has lDisplayMsg off,
  // while a code alone defaults to shown.
  EXPECT_EQ(UtlZipFileError(11004, QString("/media/a/")).description(), "Drive /media/a/ is NOT defined");
  const UtlZipFileError cancel(11007, false);
  EXPECT_EQ(cancel.description(), "User canceled operation");
  EXPECT_FALSE(cancel.lDisplayMsg());
  EXPECT_TRUE(UtlZipFileError(11013).lDisplayMsg());
  // A code outside the known set still yields a text naming the code, and an integer argument such
  // as 3 is put into the text of 11038.
  EXPECT_EQ(UtlZipFileError(12000).description(), "UtlZipFileError: Unknown Error category. (12000)");
  EXPECT_EQ(UtlZipFileError(11038, 3).description(),
            "This is the 3th disk in a backup set,\nplease insert the last disk of this set");
  EXPECT_EQ(loadResString(11035), "\nin drive: %s");
  EXPECT_TRUE(loadResString(10100).isEmpty());
}

TEST(ZipMessages, ShownMessagesReachBoxAndOwner) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  RecordingOwner owner;
  UtlZipFile zip(QString(), &owner);
  // The text and code become message() and errCode(), a Stop box captioned UtlZipFile is shown,
  // and the owner receives the text with code 0 rather than 10102.
  zip.showZipMessage(10102);
  EXPECT_EQ(zip.message(), "Error - no zip file specified!");
  EXPECT_EQ(zip.errCode(), 10102);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "UtlZipFile");
  EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Stop);
  EXPECT_EQ(owner.messages, QStringList{"Error - no zip file specified!"});
  EXPECT_EQ(owner.codes, std::vector<int>{0});

  // Unattended mode suppresses the box; an id with no stored text yields a message naming that id.
  zip.setUnattended(true);
  zip.showZipMessage(10099);
  EXPECT_EQ(zip.message(), "No String Table bound to executable\r\nMissing String ID is: 10099");
  EXPECT_EQ(ui.messages().size(), 1u);
  zip.setUnattended(false);
  // The cancel error still sets errCode and reaches the owner, its third message.
  zip.showExceptionError(UtlZipFileError(11007, false));
  EXPECT_EQ(ui.messages().size(), 1u);  // a cancel shows no box
  EXPECT_EQ(zip.errCode(), 11007);
  EXPECT_EQ(owner.messages.size(), 3);
}

TEST(ZipOptions, WritesKeepTheSetConsistent) {
  // Each setter repairs the set: separateDirs needs dirNames, so setting it sets dirNames and
  // clearing dirNames clears it, and freshen, update and move exclude each other with the last
  // write winning.
  UtlAddOptions a;
  a.setSeparateDirs(true);
  EXPECT_TRUE(a.dirNames());
  a.setDirNames(false);
  EXPECT_FALSE(a.separateDirs());
  a.setFreshen(true);
  a.setUpdate(true);
  EXPECT_FALSE(a.freshen());
  EXPECT_TRUE(a.update());
  a.setFreshen(true);
  EXPECT_FALSE(a.update());
  a.setMove(true);
  EXPECT_FALSE(a.freshen());
  a.setUpdate(true);
  EXPECT_FALSE(a.move());
  // Turning diskSpanErase on also turns diskSpan on and update off; turning diskSpan off clears
  // diskSpanErase.
  a.setDiskSpanErase(true);
  EXPECT_TRUE(a.diskSpan());
  EXPECT_FALSE(a.update());
  a.setDiskSpan(false);
  EXPECT_FALSE(a.diskSpanErase());

  // Here test and update exclude each other, and setting freshen clears test.
  UtlExtractOptions e;
  e.setUpdate(true);
  e.setTest(true);
  EXPECT_TRUE(e.test());
  EXPECT_FALSE(e.update());
  e.setFreshen(true);
  EXPECT_FALSE(e.test());

  // headerFlags is derived from the other fields: mode 1 adds 0x08, mode 2 adds 0x10, modes 0 and
  // 3 add nothing, and 0x20 and 0x40 come from checkSize off and autoRun on.
  UtlSfxOptions s;
  EXPECT_TRUE(s.checkSize());
  EXPECT_EQ(s.caption(), "Self-extracting Archive");
  EXPECT_EQ(s.overwriteMode(), 0);
  EXPECT_EQ(s.headerFlags(), 0);
  s.setOverwriteMode(1);
  EXPECT_EQ(s.headerFlags(), 0x08);
  s.setOverwriteMode(2);
  s.setCheckSize(false);
  s.setAutoRun(true);
  EXPECT_EQ(s.headerFlags(), 0x10 | 0x20 | 0x40);
  s.setOverwriteMode(3);
  EXPECT_EQ(s.headerFlags(), 0x20 | 0x40);
}

TEST(ZipDirEntry, Accessors) {
  unsigned char h[42] = {};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  struct Case {
    uint32_t compressed, uncompressed;
    int ratio;
  } ratios[] = {{0, 0, 100}, {1, 3, 66}, {30, 100, 70}};
  // The ratio is the saved share in whole percent, truncated: 1 of 3 bytes gives (3 - 1) * 100 / 3
  // = 66, and an empty entry counts as 100.
  for (const Case& c : ratios) {
    put32(16, c.compressed);
    put32(20, c.uncompressed);
    EXPECT_EQ(UtlZipDirEntry(h, {}, {}).ratio(), c.ratio);
  }
  // The high word is the DOS date and the low word the time: 0x3A21 >> 9 = 29 gives 1980 + 29 =
  // 2009, month 1, day 1, and 0x7BBF gives hour 15, minute 29 and a seconds field of 31, printed
  // doubled as 62.
  put32(8, 0x3A210000u | 0x7BBF);
  put32(34, 0x21);
  // Byte 4 set to 1 is enough for crypted(), and 0x21 at offset 34 spells RA.
  h[4] = 1;
  const UtlZipDirEntry e(h, "a\\b.txt", {});
  EXPECT_EQ(e.fileTime(), "15:29:62");
  EXPECT_EQ(e.fileDate(), Date::fromYmd(2009, 1, 1));
  EXPECT_EQ(e.attributes(), "RA");
  EXPECT_TRUE(e.crypted());
  // A zero time prints as midnight, but a zero date gives no date.
  EXPECT_EQ(utlDosTimeToString(0), "00:00:00");
  EXPECT_TRUE(utlDosDateToDate(0).isEmpty());
  put32(34, 0x10);
  EXPECT_EQ(UtlZipDirEntry(h, {}, {}).attributes(), "");
  // Sizes are read as signed 32-bit values, so a set top bit reads back negative.
  put32(20, 0x80000000u);
  EXPECT_LT(UtlZipDirEntry(h, {}, {}).uncompressedSize(), 0);
}

TEST(ZipTexts, EngineReportsAreTidied) {
  // Trailing line feeds go, but a carriage return before them stays.
  EXPECT_EQ(utlStripJunkFromString("text\r\n\n"), "text\r");
  EXPECT_EQ(utlStripJunkFromString(""), "");
  EXPECT_EQ(utlReplaceForwardSlash("a/b/c"), "a\\b\\c");
}

TEST(ZipHelpers, RetryCancelAndWords) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  // Retry answers true and Cancel false; without text the box still appears, captioned Confirm.
  ui.answer(MsgAnswer::Retry);
  EXPECT_TRUE(utlMessageRetryCancel("Noch einmal?"));
  ui.answer(MsgAnswer::Cancel);
  EXPECT_FALSE(utlMessageRetryCancel());
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].caption, "Confirm");
  EXPECT_EQ(ui.messages()[1].icon, MsgIcon::Stop);
  EXPECT_EQ(ui.messages()[1].buttons, MsgButtons::RetryCancel);
  // The first argument fills the low word, the second the high word.
  EXPECT_EQ(packWords(0x7BBF, 0x3A21), 0x3A217BBFu);
  // Both a missing path and a directory give 0.
  EXPECT_EQ(utlFileDosDateTime("/no/such/file"), 0u);
  EXPECT_EQ(utlFileDosDateTime(QDir::tempPath()), 0u);
}

TEST(ZipFileProperties, WriteRules) {
  UtlZipFile zip;
  EXPECT_EQ(zip.compressionLevel(), 9);
  // Levels are clamped to 0..9 and the stored level is returned; a missing sfx stub gives an empty
  // path and a missing archive makes eraseFile return -1.
  EXPECT_EQ(zip.setCompressionLevel(-3), 0);
  EXPECT_EQ(zip.setCompressionLevel(12), 9);
  EXPECT_EQ(zip.setSfxFullPath("/no/such/stub.bin"), "");
  EXPECT_EQ(zip.codePage(), ZipCodePage::Auto);
  EXPECT_EQ(zip.boxCaption(), "UtlZipFile");
  EXPECT_EQ(zip.minFreeVolumeSize(), 65536u);
  EXPECT_FALSE(zip.success());
  EXPECT_TRUE(zip.lastWrittenFile().isEmpty());
  EXPECT_EQ(zip.unzipDllVersion(), 160u);
  EXPECT_EQ(zip.eraseFile("/no/such/archive.zip"), -1);
}

}  // namespace
}  // namespace vz::test
