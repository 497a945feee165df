#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/programfacts.h"

namespace vz {

// The one-page error sheet ("Systemprotokoll") that the error dialog prints for the support
// fax. These functions lay the page out; the printer job draws the lines.

// The six fonts of the printer job; the job picks typefaces and sizes.
enum class SheetFont {
  Titel,  // bold and underlined
  Fett,   // bold
  Big,    // large and bold (the support fax number)
  Datum,  // date, time and program information
  List,   // call-stack lines; measured for the line height
  Col,    // as List, underlined; nothing prints with it
};

// Every line starts this far from the left edge (printer units).
inline constexpr int kSheetLeft = 200;
// The first line stands this far below the top of the printable area.
inline constexpr int kSheetTop = 150;

// The position record. Positions count upwards from the bottom of the page.
struct SheetPosition {
  int current = 0;     // printable height - kSheetTop at the start of a page
  int lowest = 0;      // the printer's origin
  int lineHeight = 0;  // height of "TESTTEXT" in the page font
  int width = 0;       // width of the printable area
};

struct SheetLine {
  SheetFont font;
  int y;  // the line's position (from the bottom)
  QString text;
};

struct ErrorSheetFacts {
  ProgramFacts program;
  SystemFacts system;
  QDateTime now;
  QString supportFax;
};

// The sheet's facts at this moment (store, system, clock); the fax number is given.
ErrorSheetFacts currentErrorSheetFacts(const QString& supportFax);

// The error text in lines of at most 80 characters: at its own line ends, and at the last blank
// before the 81st character of a longer line (a line without such a blank is cut at 80).
QStringList breakSheetText(const QString& text);

// Lays out the head of the sheet and the error text; returns the new current position, below
// which the call-stack lines follow.
int listenKopf(std::vector<SheetLine>& out, SheetPosition& position, const QString& title, const QString& errorText,
               const ErrorSheetFacts& facts);

// The page of the error sheet: the head, then the call-stack lines as far as they fit. Returns
// false: the sheet has one page.
bool druckError(std::vector<SheetLine>& out, const QStringList& callStack, SheetPosition& position,
                const QString& errorText, const ErrorSheetFacts& facts);

}  // namespace vz
