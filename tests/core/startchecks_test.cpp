/*
 * Covers the checks run at program start: choosing the school from the command line, comparing
 * version strings, probing that the data folder is writable, refusing a data folder whose file
 * names clash by case, and the free disk space limits. Message boxes go to a ScriptedUiService so
 * the tests can read them. Disk space is measured through a FreeSpaceSource passed in, so any
 * amount can be simulated.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "core/programconstants.h"
#include "core/startchecks.h"
#include "platform/base/uiservice.h"
#include "support/testsupport.h"

using namespace vz;

TEST(StartChecks, SchoolFromTheCommandLine) {
  // Each case gives the arguments, the school expected, whether they were valid, and, for invalid
  // ones, the parameter text quoted back.
  struct Case {
    QStringList args;
    const char* school;
    bool valid;
    const char* quoted;
  } cases[] = {
      {{}, "001", true, ""},
      {{"  "}, "001", true, ""},
      {{"/S:2"}, "002", true, "/S:2"},
      {{"/S:02"}, "002", true, "/S:02"},
      {{"/S:002"}, "002", true, "/S:002"},
      {{"/S:5"}, "005", true, "/S:5"},
      {{"/S:0025"}, "002", true, "/S:002"},  // only three characters after "/S:" count
      {{"/S:6"}, "001", false, "/S:6"},
      {{"/S:0"}, "001", false, "/S:0"},
      {{"/S:abc"}, "001", false, "/S:abc"},
      {{"/S:-2"}, "001", false, "/S:-2"},
      {{"/s:2"}, "001", false, "/s:2"},
      {{"--schule", "2"}, "001", false, "--schule 2"},
      {{"x", "/S:3"}, "003", true, "/S:3"},
  };
  // Without a usable /S: parameter the school falls back to "001", and a valid number is padded to
  // three digits, so "/S:2" gives "002"; the prefix is case-sensitive, and an argument that is not
  // /S: is skipped, as the "x" before "/S:3" shows.
  for (const Case& c : cases) {
    const SchoolChoice choice = chooseSchool(c.args);
    EXPECT_EQ(choice.school, c.school) << c.args.join(' ').toStdString();
    EXPECT_EQ(choice.valid, c.valid) << c.args.join(' ').toStdString();
    // The quoted text is checked only for invalid arguments, since it is what the refusal text
    // repeats.
    if (!c.valid) {
      EXPECT_EQ(choice.parameter, c.quoted);
    }
  }
  EXPECT_EQ(
      invalidParameterText("/S:6"),
      "Sie haben folgende Parameter an VU-ZIRE übergeben:\r\n\r\n/S:6\r\n\r\n\r\nDieser Parameter ist ungültig!\r\n"
      "VU-ZIRE wird KEINE Parameter berücksichtigen!\r\n\r\nBeispiel für korrekte Parameter: /S:002 (Schule 2)");
  // The accepted range is 1 to 5, so -1, 0 and 6 fail.
  for (int n : {-1, 0, 6}) EXPECT_FALSE(checkParameter(n));
  for (int n : {1, 5}) EXPECT_TRUE(checkParameter(n));
}

TEST(StartChecks, VersionsAndSplitting) {
  // later is true only when newer is strictly above older.
  struct Case {
    const char *newer, *older;
    bool later;
  } cases[] = {
      {"4.1.006", "4.1.006", false}, {"5.0.000", "4.9.999", true}, {"4.0.999", "4.1.000", false},
      {"4.1.10", "4.1.9", true},     {"4.1.006", "4.1.6", false},  {"4.1.7", "4.1.006", true},
      {"", "4.1.006", false},        {"4.2", "4.1.9", true},       {"4.1.6.9", "4.1.6.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(checkVersion(c.newer, c.older), c.later) << c.newer << " / " << c.older;

  // Parts are trimmed, an empty input still gives one empty part, and without a separator the
  // comma is used, keeping the empty part between two commas.
  EXPECT_EQ(string2Array(" 4 . 1 ", "."), QStringList({"4", "1"}));
  EXPECT_EQ(string2Array(""), QStringList({""}));
  EXPECT_EQ(string2Array("a,,b"), QStringList({"a", "", "b"}));
  // Only the first character counts as the major number, so "11.0" gives 1, and a non-digit at the
  // start gives 0.
  EXPECT_EQ(ieMajorVersion("9.11.19041"), 9);
  EXPECT_EQ(ieMajorVersion("11.0"), 1);
  EXPECT_EQ(ieMajorVersion("x9"), 0);
  EXPECT_EQ(ieMajorVersion(""), 0);
}

TEST(StartChecks, WritableDataDirectoryLeavesTheUsersFilesAlone) {
  QTemporaryDir tmp;
  test::writeFile(tmp.filePath("1112"), "Daten des Anwenders");
  const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  // The probe must leave the folder's listing, hidden files included, and the user's file exactly
  // as they were.
  EXPECT_TRUE(checkQxPfad(tmp.path()));
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  EXPECT_EQ(test::readFile(tmp.filePath("1112")), "Daten des Anwenders");

  // A missing path and a path that is a file both fail.
  EXPECT_FALSE(checkQxPfad(tmp.filePath("fehlt")));
  EXPECT_FALSE(checkQxPfad(tmp.filePath("1112")));
}

// Two files whose names differ in case: the box names each with size and time, and says which one
// the program made itself and when.
TEST(StartChecks, CaseClashNamesTheFileTheProgramMade) {
  QTemporaryDir tmp;
  const QString dir = tmp.path() + "/";
  // Sizes of 98 and 117 bytes let the two spellings be told apart in the box text.
  test::writeFile(dir + "Jahr.dbf", QByteArray(98, ' '));
  // Records that the program itself made Jahr.dbf; createdTableNote gives the time of this, for
  // the exact spelling only.
  noteCreatedTable(dir + "Jahr.dbf");
  const QString made = createdTableNote(dir + "Jahr.dbf");
  EXPECT_EQ(createdTableNote(dir + "JAHR.DBF"), "");  // the note holds the spelling made
  test::writeFile(dir + "JAHR.DBF", QByteArray(117, ' '));
  test::writeFile(dir + "ETAT1.DBF", "");

  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  // true means a clash was found and the start is refused; a single box lists both spellings.
  EXPECT_TRUE(refuseCaseClashes(dir));
  ASSERT_EQ(ui.messages().size(), 1u);
  const MessageRequest box = ui.messages()[0];
  EXPECT_EQ(box.caption, "Doppelte Dateinamen");
  const QString school = QFileInfo(dir + "JAHR.DBF").lastModified().toString("dd.MM.yyyy 'um' HH:mm");
  EXPECT_TRUE(box.text.contains("    JAHR.DBF  (117 Bytes, zuletzt geändert am " + school + " Uhr)"))
      << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("    Jahr.dbf  (von VU-ZIRE am " + made + " Uhr leer angelegt, 98 Bytes"))
      << box.text.toStdString();
  // ETAT1.DBF has no twin and is left out of the box.
  EXPECT_FALSE(box.text.contains("ETAT1"));

  QFile::remove(dir + "Jahr.dbf");
  ui.clear();
  // With one spelling left there is no clash, so no box and false.
  EXPECT_FALSE(refuseCaseClashes(dir));
  EXPECT_TRUE(ui.messages().empty());
}

TEST(StartChecks, DiskSpaceWarnsBelow30AndEndsBelow10Megabytes) {
  constexpr qint64 kMb = 1024 * 1024;
  struct Case {
    std::vector<std::optional<qint64>> measured;  // first and second measurement
    bool goesOn;
    std::vector<MsgIcon> boxes;
  } cases[] = {
      {{35 * kMb}, true, {}},
      {{30 * kMb}, true, {}},
      {{std::nullopt}, true, {}},
      {{25 * kMb + kMb / 4, 25 * kMb}, true, {MsgIcon::Stop}},
      {{5 * kMb, 5 * kMb}, false, {MsgIcon::Stop, MsgIcon::Information}},
      {{12 * kMb, 9 * kMb}, false, {MsgIcon::Stop, MsgIcon::Information}},
      {{10 * kMb, 10 * kMb}, true, {MsgIcon::Stop}},
  };
  // Measurements are served in order, and the last one is repeated for any further call, since the
  // front is popped only while more remain.
  for (const Case& c : cases) {
    ScriptedUiService ui;
    UiServiceGuard guard(&ui);
    std::deque<std::optional<qint64>> measured(c.measured.begin(), c.measured.end());
    const FreeSpaceSource source = [&](const QString& path) {
      EXPECT_EQ(path, "/daten/");
      const std::optional<qint64> next = measured.front();
      if (measured.size() > 1) measured.pop_front();
      return next;
    };
    // Traced through the cases: 35 MB and exactly 30 MB pass without a box, and so does a failed
    // measurement; 25.25 MB gives one Stop warning and goes on; 5 MB, or a second measurement of 9
    // MB, adds an Information box and ends; exactly 10 MB only warns, so ending needs strictly
    // less than 10.
    EXPECT_EQ(checkDiskSpace("/daten/", source, "VU-ZIRE"), c.goesOn);
    const auto boxes = ui.messages();
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].icon, c.boxes[i]);
    // When the program ends, the second box says so.
    if (boxes.size() == 2) {
      EXPECT_EQ(boxes[1].text, "Programm wird beendet!");
    }
  }

  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  checkDiskSpace(
      "/daten/", [](const QString&) { return std::optional<qint64>(25 * kMb + kMb / 4); }, "VU-ZIRE");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "WARNUNG");
  // 25.25 MB is shown with a decimal comma and two places.
  EXPECT_EQ(ui.messages()[0].text,
            "Ihre Festplatte hat nur noch 25,25 MB freien Speicherplatz!\r\n\r\n"
            "Bei weniger als 10 MB freiem Speicher wird das Programm\r\n"
            "automatisch beendet. Sorgen Sie dann für freien Platz auf\r\n"
            "der Festplatte, bevor Sie VU-ZIRE wieder starten!");

  // The real source measures the nearest existing directory.
  QTemporaryDir tmp;
  // The path does not exist yet, so a positive value shows that the measurement used an existing
  // parent folder.
  EXPECT_GT(freeDiskSpace(tmp.filePath("noch/nicht/da")).value_or(0), 0);
}
