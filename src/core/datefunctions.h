#pragma once

#include <QStringView>

#include "platform/base/date.h"
#include "platform/base/value.h"

namespace vz {

// Date and currency helpers. They take Values because report and filter expressions call WEEK
// and MAKEDATE by name with whatever they hold; a Date converts to a Value on its own.

// Checks a date entry (a date or a text). Nil, an empty or blank text pass; a text that is no
// valid "DD.MM.YYYY" date, and the empty date (whose text holds the dots), show "Bitte korrektes
// Datum eingeben !" (caption "Datumseingabe", OK) and give false.
bool datum_Ok(const Value& date);

// "DD.MM.YYYY" with every digit in place and a real date.
bool isCompleteDateText(QStringView text);

// What keeps a date field's text from being saved, in the one wording each case has in every
// window: a complete but impossible date ("31.02.2025") gets the box of datum_Ok, eight
// characters ("12.05.25") the missing century, any other half-typed text its own. Empty for a
// complete date and for an empty field (blank, or the blank mask "  .  .    ").
struct DateEntryProblem {
  enum class Kind { None, Impossible, NoCentury, Incomplete };
  Kind kind = Kind::None;
  QString caption, text;
  bool isNone() const { return kind == Kind::None; }
};
DateEntryProblem dateEntryProblem(QStringView text);

// ISO 8601 week number (1 to 53): weeks begin on Monday, week 1 holds the year's first Thursday,
// so 29 to 31 December can lie in week 1 and 1 to 3 January in week 52 or 53 of the year before.
// Today's week when the argument is no date; 0 for the empty date.
int week(const Value& date = Value());

// 1 January and 31 December of the date's year (today's year when the argument is no date; the
// empty date stays empty).
Date boy(const Value& date = Value());
Date eoy(const Value& date = Value());

// The date with these parts; a part that is no number is taken from today. An impossible date
// (30 February, a year below 1000 or above 9999, a part with a fraction) gives the empty date.
Date makeDate(const Value& year = Value(), const Value& month = Value(), const Value& day = Value());

// Euro to the former currency DM at the fixed rate 1.95583, with all decimals.
double euro2Dm(double euro);

}  // namespace vz
