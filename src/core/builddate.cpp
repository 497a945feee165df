#include "core/programconstants.h"

namespace vz {

// Kept in a file of its own: only this one is compiled anew each day.
QString buildDateText() {
  // __DATE__ is "Mmm dd yyyy", the day padded with a blank.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QByteArray date(__DATE__);
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (date.startsWith(kMonths[i])) month = i + 1;
  const int day = date.mid(4, 2).trimmed().toInt();
  return QStringLiteral("(%1.%2.%3)")
      .arg(day, 2, 10, QLatin1Char('0'))
      .arg(month, 2, 10, QLatin1Char('0'))
      .arg(QString::fromLatin1(date.mid(7, 4)));
}

}  // namespace vz
