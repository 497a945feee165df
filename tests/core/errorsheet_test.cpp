/*
 * Checks the error sheet layout. listenKopf lays out the head from a fixed set of program and
 * system facts and returns the y position it ends at. druckError prints that head and then the
 * call stack, one line per entry, until it reaches the bottom. breakSheetText splits the error
 * text into lines of at most 80 characters.
 */
#include <gtest/gtest.h>

#include "core/errorsheet.h"

using namespace vz;

namespace {

// Fixed facts, including the timestamp, so that the date, time, memory and path lines can be
// compared as exact strings.
ErrorSheetFacts facts() {
  ErrorSheetFacts f;
  f.program = {QStringLiteral("VU-ZIRE"), QStringLiteral("4.0.0"),        QStringLiteral("01.09.2024"),
               QStringLiteral("vuzire"),  QStringLiteral("/opt/vuzire/"), QStringLiteral("/srv/daten/")};
  f.system = {QStringLiteral("Debian"), QStringLiteral("x86_64"), 3 * 1048576, 8 * 1048576 + 5};
  f.now = QDateTime(QDate(2024, 9, 2), QTime(8, 5, 9));
  f.supportFax = QStringLiteral("0800 123456");
  return f;
}

const QString kText = QStringLiteral("Fehlermeldung: LESEFEHLER\r\nSubsystem: DBFCDX\r\nDatei: ETAT1.DBF\r\n");

// Returns the first line whose text matches exactly, or null, so each check compares the whole
// padded string.
const SheetLine* find(const std::vector<SheetLine>& lines, const QString& text) {
  for (const SheetLine& l : lines)
    if (l.text == text) return &l;
  return nullptr;
}

}  // namespace

TEST(ErrorSheet, HeadLayout) {
  std::vector<SheetLine> lines;
  SheetPosition pos{3000, 0, 30, 2000};
  const int end = listenKopf(lines, pos, QStringLiteral("Systemprotokoll"), kText, facts());
  EXPECT_EQ(end, pos.current);

  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text, "Systemprotokoll  VU-ZIRE 4.0.0");
  EXPECT_EQ(lines[0].font, SheetFont::Titel);
  EXPECT_EQ(lines[0].y, 3000);
  // Two advances by 20 with a line height of 30.
  EXPECT_EQ(lines[1].y, 3000 - 2 * 50);
  EXPECT_EQ(lines[1].font, SheetFont::Fett);

  // The support fax line is indented by 24 spaces and set in the Big font.
  const SheetLine* fax = find(lines, QString(24, QLatin1Char(' ')) + QStringLiteral("0800 123456"));
  ASSERT_NE(fax, nullptr);
  EXPECT_EQ(fax->font, SheetFont::Big);
  EXPECT_NE(find(lines, QStringLiteral("Datum    : 02.09.2024")), nullptr);
  EXPECT_NE(find(lines, QStringLiteral("Uhrzeit  : 08:05:09")), nullptr);
  EXPECT_NE(find(lines, QStringLiteral("Arbeitsspeicher: 4 MB / 9 MB")), nullptr);
  EXPECT_NE(find(lines, QStringLiteral("Datenpfad: /srv/daten/") + QString(69, QLatin1Char(' '))), nullptr);
  EXPECT_EQ(find(lines, QStringLiteral("   unter welchen Umständen der Fehler auftrat."))->font, SheetFont::Fett);
  EXPECT_EQ(find(lines, QStringLiteral("Programmname: VU-ZIRE 4.0.0"))->font, SheetFont::Datum);

  // The rule follows the first line of the error text only, then "Protokoll: " and a rule.
  const QString rule(70, QLatin1Char('='));
  QStringList tail;
  // The last six head lines: the first text line, a rule, the remaining text lines, then
  // "Protokoll: " and the closing rule.
  for (auto it = lines.end() - 6; it != lines.end(); ++it) tail.append(it->text);
  EXPECT_EQ(tail, QStringList({"Fehlermeldung: LESEFEHLER", rule, "Subsystem: DBFCDX", "Datei: ETAT1.DBF",
                               "Protokoll: ", rule}));
  // After the closing rule the position drops one line height (30) and then 60 more, which gives
  // the returned end.
  EXPECT_EQ(lines.end()[-1].y - 30 - 60, end);
}

TEST(ErrorSheet, CallStackLinesStopAtTheBottom) {
  std::vector<SheetLine> head;
  // A dry run of the head only, to learn where the call stack begins.
  SheetPosition probe{3000, 0, 30, 2000};
  const int top = listenKopf(head, probe, QStringLiteral("Systemprotokoll"), kText, facts());

  const QStringList stack = {"A (Zeile: 1)", "B (Zeile: 2)", "C (Zeile: 3)", "D (Zeile: 4)"};
  std::vector<SheetLine> lines;
  // The bottom is set 65 below the head's end, so only A (at top - 33) and B fit before it.
  SheetPosition pos{3000, top - 65, 30, 2000};
  EXPECT_FALSE(druckError(lines, stack, pos, kText, facts()));
  ASSERT_EQ(lines.size(), head.size() + 2);
  EXPECT_EQ(lines[head.size()].text, "A (Zeile: 1)");
  EXPECT_EQ(lines[head.size()].y, top - 33);
  EXPECT_EQ(lines[head.size()].font, SheetFont::List);
  EXPECT_EQ(lines.back().text, "B (Zeile: 2)");

  // An empty call stack prints the head alone.
  std::vector<SheetLine> empty;
  SheetPosition roomy{3000, 0, 30, 2000};
  druckError(empty, {}, roomy, kText, facts());
  EXPECT_EQ(empty.size(), head.size());
}

TEST(ErrorSheet, TextIsBrokenIntoLinesOfEighty) {
  // The whole text is 70 + 1 + 15 + 1 + 3 = 90 characters. Adding the b-word would reach 86, so
  // the break falls after the 70 a's. The trailing CRLF adds no empty line.
  const QString words = QString(70, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbbbbbbbb ccc");
  EXPECT_EQ(
      breakSheetText(words + QStringLiteral("\r\nzwei\r\n")),
      QStringList({QString(70, QLatin1Char('a')), QStringLiteral("bbbbbbbbbbbbbbb ccc"), QStringLiteral("zwei")}));
  const QString solid(90, QLatin1Char('x'));
  // A 90-character word with no space is cut hard at 80.
  EXPECT_EQ(breakSheetText(solid), QStringList({solid.left(80), solid.mid(80)}));
  // An empty line between two CRLFs is kept.
  EXPECT_EQ(breakSheetText(QStringLiteral("a\r\n\r\nb")), QStringList({"a", "", "b"}));
}
