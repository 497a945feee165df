/*
 * Checks typed date texts and derives calendar values from Values. The text checks combine the
 * shape test hasDateShape with ctod. week, boy and eoy fall back to today through dateOrToday, and
 * makeDate fills each missing part from today. datum_Ok and dateEntryProblem share kDateCaption
 * and kNoDate, so an impossible date shows the same wording in both.
 */
#include "core/datefunctions.h"

#include <cmath>

#include "platform/base/uiservice.h"

namespace vz {
namespace {

// An empty Date is still a date, so it passes through unchanged and the callers turn it into 0 or
// the empty date.
Date dateOrToday(const Value& v) { return v.isDate() ? v.toDate() : Date::today(); }

const QString kDateCaption = QStringLiteral("Datumseingabe");
const QString kNoDate = QStringLiteral("Bitte korrektes Datum eingeben !");

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Digits and points where "DD.MM.YYYY" has them.
bool hasDateShape(QStringView t) {
  if (t.size() != 10 || t[2] != u'.' || t[5] != u'.') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!isDigit(t[i])) return false;
  return true;
}

}  // namespace

bool datum_Ok(const Value& date) {
  // A Value that is neither a date nor a text gives an empty text and passes.
  const QString text = date.isDate() ? dtoc(date.toDate()) : date.isString() ? date.toString() : QString();
  if (text.trimmed().isEmpty()) return true;
  if (!ctod(text).isEmpty()) return true;
  MessageRequest r;
  r.caption = kDateCaption;
  r.text = kNoDate;
  r.buttons = MsgButtons::Ok;
  messageBox(r);
  return false;
}

bool isCompleteDateText(QStringView text) { return hasDateShape(text) && !ctod(text).isEmpty(); }

DateEntryProblem dateEntryProblem(QStringView text) {
  using Kind = DateEntryProblem::Kind;
  const QStringView t = text.trimmed();
  // ".  ." is the blank mask "  .  .    " after trimming.
  if (t.isEmpty() || t == u".  ." || isCompleteDateText(t)) return {};
  if (hasDateShape(t)) return {Kind::Impossible, kDateCaption, kNoDate};
  if (t.size() == 8)
    return {Kind::NoCentury, QStringLiteral("Hinweis"),
            QStringLiteral("Datumseingabe muß mit\r\nJahrhundertangabe erfolgen!")};
  return {Kind::Incomplete, QStringLiteral("Hinweis"), QStringLiteral("Bitte Datum korrekt eingeben!")};
}

int week(const Value& date) {
  const Date d = dateOrToday(date);
  if (d.isEmpty()) return 0;
  // The week belongs to the year of its Thursday.
  const Date thursday = d.addDays(4 - d.dayOfWeek());
  const Date jan1 = Date::fromYmd(thursday.year(), 1, 1);
  return jan1.daysTo(thursday) / 7 + 1;
}

Date boy(const Value& date) {
  const Date d = dateOrToday(date);
  return d.isEmpty() ? Date() : Date::fromYmd(d.year(), 1, 1);
}

Date eoy(const Value& date) {
  const Date d = dateOrToday(date);
  return d.isEmpty() ? Date() : Date::fromYmd(d.year(), 12, 31);
}

Date makeDate(const Value& year, const Value& month, const Value& day) {
  const Date today = Date::today();
  const double y = year.isNumber() ? year.toNumber() : today.year();
  const double m = month.isNumber() ? month.toNumber() : today.month();
  const double d = day.isNumber() ? day.toNumber() : today.day();
  for (double part : {y, m, d})
    if (part != std::floor(part) || std::fabs(part) > 99999) return Date();
  if (y < 1000 || y > 9999) return Date();
  return Date::fromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

double euro2Dm(double euro) { return euro * 1.95583; }

}  // namespace vz
