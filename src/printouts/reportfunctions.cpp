/*
 * Supplies the xBase-style functions that report expressions may call and registers them with the
 * expression engine under report scope. registerReportFunctions runs its body once per process
 * through std::call_once, so repeated calls register nothing new. Each entry gives a name, a
 * lambda over the argument span, and the minimum and maximum argument counts. The argument helpers
 * turn a missing argument into a default Value, so lambdas read optional arguments without bounds
 * checks. Failures throw VzError with the operation REPORT through fail, and the field functions
 * read the record the engine is currently evaluating.
 */
#include "printouts/reportfunctions.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>
#include <mutex>

#include "core/datefunctions.h"
#include "platform/base/error.h"
#include "platform/db/expression.h"

namespace vz {

namespace {

using Args = std::span<const Value>;

// An index past the end yields a default Value, which n and s then convert like any other value.
Value arg(Args a, size_t i) { return i < a.size() ? a[i] : Value(); }
double n(Args a, size_t i) { return arg(a, i).toNumber(); }
QString s(Args a, size_t i) { return arg(a, i).toString(); }
// A number as a whole count within int's range (out-of-range casts are undefined).
int whole(double v) {
  // v == v is false only for NaN, which becomes 0. Other values are truncated toward zero and
  // clamped, e.g. -3.7 gives -3 and 1e12 gives 2147483647.
  if (!(v == v)) return 0;
  return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Monday first; dayName maps the Sunday-first xBase numbering onto it.
const char* const kDays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// xBase DOW: 1 Sunday … 7 Saturday.
int xbaseDow(const Date& d) {
  // An empty date gives 0, which dayName turns into an empty text.
  if (d.isEmpty()) return 0;
  return (d.julian() + 1) % 7 + 1;
}

// (dow + 5) % 7 shifts the Sunday-first number onto the Monday-first table: 1 gives index 6
// (Sonntag), 2 gives 0 (Montag), 7 gives 5 (Samstag). Out-of-range numbers give an empty text.
QString dayName(int dow) { return dow >= 1 && dow <= 7 ? QString::fromUtf8(kDays[(dow + 5) % 7]) : QString(); }
QString monthName(int m) { return m >= 1 && m <= 12 ? QString::fromUtf8(kMonths[m - 1]) : QString(); }

QString padCenter(const QString& text, int length, QChar fill) {
  // A longer text keeps its first length characters. An odd leftover of fill goes to the right:
  // "ab" padded to 5 gets one fill character before and two after.
  if (length <= 0) return {};
  if (text.size() >= length) return text.left(length);
  const qsizetype left = (length - text.size()) / 2;
  return QString(left, fill) + text + QString(length - text.size() - left, fill);
}

// Seconds of a "HH:MM:SS" text.
qint64 seconds(const QString& time) {
  // Missing and unreadable parts count as 0, e.g. "01:30" gives 5400.
  const QStringList p = time.split(QLatin1Char(':'));
  return p.value(0).toLongLong() * 3600 + p.value(1).toLongLong() * 60 + p.value(2).toLongLong();
}

QString timeText(qint64 secs) {
  // Wraps into one day, negatives included: -3600 becomes 82800, printed as 23:00:00.
  secs = ((secs % 86400) + 86400) % 86400;
  return QStringLiteral("%1:%2:%3")
      .arg(secs / 3600, 2, 10, QLatin1Char('0'))
      .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString numTrim(double v) {
  // Formats with six decimals, then chops trailing zeros and a bare point while a point remains:
  // 2.5 gives 2.5, 3 gives 3, and 0.1234567 gives 0.123457.
  QString t = QString::number(v, 'f', 6);
  while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
  return t;
}

QStringList lines(const QString& text) {
  QString t = text;
  // CRLF is reduced first, so a Windows line break leaves no stray CR at the end of a line.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t.split(QLatin1Char('\n'));
}

// Lines of at most `width` characters, broken at blanks (memo functions).
QStringList wrap(const QString& text, int width) {
  QStringList out;
  // A width of 0 or less falls back to 79. An empty paragraph still yields an empty line, so an
  // empty text counts as one line.
  if (width <= 0) width = 79;
  for (const QString& para : lines(text)) {
    QString rest = para;
    if (rest.isEmpty()) out << QString();
    while (!rest.isEmpty()) {
      if (rest.size() <= width) {
        out << rest;
        break;
      }
      // Breaks at the last blank at or before index width; with no blank, or one at index 0, it
      // cuts hard at width. E.g. "aaa bbb ccc" at width 5 gives aaa, bbb, ccc.
      qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
      if (cut <= 0) cut = width;
      out << rest.left(cut).trimmed();
      rest = rest.mid(cut).trimmed();
    }
  }
  return out;
}

// 1-based line of pos, counted by the newlines before it.
qsizetype nthLine(const QString& text, qsizetype pos) { return text.left(pos).count(QLatin1Char('\n')) + 1; }

}  // namespace

QStringList reportFunctionNames() {
  // Matches, name for name, what registerReportFunctions registers.
  return {QStringLiteral("MAKEDATE"),     QStringLiteral("ASC"),
          QStringLiteral("CDOW"),         QStringLiteral("CHR"),
          QStringLiteral("CMONTH"),       QStringLiteral("DESCEND"),
          QStringLiteral("DOW"),          QStringLiteral("HARDCR"),
          QStringLiteral("INTEGER"),      QStringLiteral("ISALPHA"),
          QStringLiteral("ISDIGIT"),      QStringLiteral("ISLOWER"),
          QStringLiteral("ISNIL"),        QStringLiteral("ISUPPER"),
          QStringLiteral("LOG"),          QStringLiteral("MAX"),
          QStringLiteral("MEMOLINE"),     QStringLiteral("MEMOTRAN"),
          QStringLiteral("MIN"),          QStringLiteral("MLCOUNT"),
          QStringLiteral("PADC"),         QStringLiteral("RAND"),
          QStringLiteral("RAT"),          QStringLiteral("REPLICATE"),
          QStringLiteral("SPACE"),        QStringLiteral("SQRT"),
          QStringLiteral("STRTRAN"),      QStringLiteral("STUFF"),
          QStringLiteral("TIME"),         QStringLiteral("TODAY"),
          QStringLiteral("VALTYPE"),      QStringLiteral("ADDRESSBLK"),
          QStringLiteral("ATNOCASE"),     QStringLiteral("ATLINENUM"),
          QStringLiteral("ATLINENOCASE"), QStringLiteral("CEILING"),
          QStringLiteral("COSINE"),       QStringLiteral("COTANGENT"),
          QStringLiteral("ELAPSEDTIME"),  QStringLiteral("HOURSBETWEEN"),
          QStringLiteral("ISBETWEEN"),    QStringLiteral("MAKETIME"),
          QStringLiteral("MODULUS"),      QStringLiteral("MINUTESBETWEEN"),
          QStringLiteral("NUM2CDOW"),     QStringLiteral("NUM2CMONTH"),
          QStringLiteral("NUMTRIM"),      QStringLiteral("OCCURSIN"),
          QStringLiteral("POWER"),        QStringLiteral("PROPERIZE"),
          QStringLiteral("SEC2DAYS"),     QStringLiteral("SINE"),
          QStringLiteral("SQLBIT"),       QStringLiteral("SQLC"),
          QStringLiteral("SQLD"),         QStringLiteral("SQLLI"),
          QStringLiteral("SQLR4"),        QStringLiteral("SQLR8"),
          QStringLiteral("SQLSI"),        QStringLiteral("SQLTS"),
          QStringLiteral("TANGENT"),      QStringLiteral("RPFIELDGET"),
          QStringLiteral("RPVARVALUE"),   QStringLiteral("RPDSGETFIELD")};
}

void registerReportFunctions() {
  // The once_flag makes the registration happen at most once, even when several threads call in.
  static std::once_flag once;
  std::call_once(once, [] {
    auto reg = [](const char* name, db::ExpressionFunction f, int minArgs, int maxArgs) {
      db::registerFunction(QLatin1String(name), std::move(f), minArgs, maxArgs, db::FunctionScope::Report);
    };
    // Declared to return Value so it fits either branch of a ternary; it never returns, because it
    // throws.
    auto fail = [](const QString& why) -> Value {
      ErrorInfo info;
      info.description = why;
      info.operation = QStringLiteral("REPORT");
      throw VzError(info);
    };
    reg(
        "MAKEDATE", [](Args a) { return Value(makeDate(arg(a, 0), arg(a, 1), arg(a, 2))); }, 0, 3);
    // General functions.
    reg(
        "ASC", [](Args a) { return Value(s(a, 0).isEmpty() ? 0 : int(s(a, 0).at(0).unicode())); }, 1, 1);
    reg(
        "CHR", [](Args a) { return Value(QString(QChar(char16_t(whole(n(a, 0)) & 0xffff)))); }, 1, 1);
    reg(
        "CDOW", [](Args a) { return Value(dayName(xbaseDow(arg(a, 0).toDate()))); }, 1, 1);
    reg(
        "DOW", [](Args a) { return Value(xbaseDow(arg(a, 0).toDate())); }, 1, 1);
    reg(
        "CMONTH",
        [](Args a) { return Value(monthName(arg(a, 0).toDate().isEmpty() ? 0 : arg(a, 0).toDate().month())); }, 1, 1);
    reg(
        "DESCEND",
        [fail](Args a) -> Value {
          const Value v = arg(a, 0);
          if (v.isNumber()) return Value(-v.toNumber());
          // Dates become a constant minus the Julian day, so later dates give smaller numbers.
          if (v.isDate()) return Value(5373484.0 - v.toDate().julian());
          if (v.isLogic()) return Value(!v.toLogic());
          QString out = v.toString();
          // Strings invert the low byte of each character, e.g. A (65) becomes 190.
          for (QChar& c : out) c = QChar(char16_t(255 - (c.unicode() & 0xff)));
          if (!v.isString()) return fail(QStringLiteral("DESCEND: Argument ohne Wert"));
          return Value(out);
        },
        1, 1);
    reg(
        "HARDCR", [](Args a) { return Value(QString(s(a, 0)).replace(QChar(0x8d), QLatin1Char('\n'))); }, 1, 1);
    reg(
        "INTEGER", [](Args a) { return Value(std::trunc(n(a, 0))); }, 1, 1);
    reg(
        "ISALPHA", [](Args a) { return Value(!s(a, 0).isEmpty() && s(a, 0).at(0).isLetter()); }, 1, 1);
    reg(
        "ISDIGIT", [](Args a) { return Value(!s(a, 0).isEmpty() && s(a, 0).at(0).isDigit()); }, 1, 1);
    reg(
        "ISLOWER", [](Args a) { return Value(!s(a, 0).isEmpty() && s(a, 0).at(0).isLower()); }, 1, 1);
    reg(
        "ISUPPER", [](Args a) { return Value(!s(a, 0).isEmpty() && s(a, 0).at(0).isUpper()); }, 1, 1);
    reg(
        "ISNIL", [](Args a) { return Value(arg(a, 0).isNil()); }, 0, 1);
    reg(
        "LOG",
        [fail](Args a) { return n(a, 0) > 0 ? Value(std::log(n(a, 0))) : fail(QStringLiteral("LOG: Argument ≤ 0")); },
        1, 1);
    reg(
        "SQRT",
        [fail](Args a) {
          return n(a, 0) >= 0 ? Value(std::sqrt(n(a, 0))) : fail(QStringLiteral("SQRT: Argument < 0"));
        },
        1, 1);
    auto pick = [](Args a, bool max) -> Value {
      // Two dates compare by Julian day, two strings by QString order, anything else as numbers.
      // On equal values MAX returns the second argument and MIN the first.
      const Value x = arg(a, 0), y = arg(a, 1);
      if (x.isDate() && y.isDate()) return (x.toDate().julian() > y.toDate().julian()) == max ? x : y;
      if (x.isString() && y.isString()) return (x.toString() > y.toString()) == max ? x : y;
      return Value(max ? std::max(x.toNumber(), y.toNumber()) : std::min(x.toNumber(), y.toNumber()));
    };
    reg(
        "MAX", [pick](Args a) { return pick(a, true); }, 2, 2);
    reg(
        "MIN", [pick](Args a) { return pick(a, false); }, 2, 2);
    reg(
        "MLCOUNT", [](Args a) { return Value(int(wrap(s(a, 0), a.size() > 1 ? whole(n(a, 1)) : 79).size())); }, 1, 3);
    reg(
        "MEMOLINE",
        [](Args a) {
          // The width goes through db::textLength and the line defaults to 1. Each line is padded
          // to the width, and a line number outside the text gives width blanks.
          const int width = a.size() > 1 ? db::textLength(n(a, 1), QStringLiteral("MEMOLINE")) : 79;
          const QStringList l = wrap(s(a, 0), width);
          const int line = a.size() > 2 ? whole(n(a, 2)) : 1;
          return Value(line >= 1 && line <= l.size() ? l[line - 1].leftJustified(width)
                                                     : QString(width, QLatin1Char(' ')));
        },
        1, 4);
    reg(
        "MEMOTRAN",
        [](Args a) {
          const QString hard = a.size() > 1 ? s(a, 1) : QStringLiteral(";");
          const QString soft = a.size() > 2 ? s(a, 2) : QStringLiteral(" ");
          QString t = s(a, 0);
          // CRLF is replaced before a single LF, so one break becomes one hard marker; U+008D soft
          // breaks get the soft marker. E.g. "a\r\nb" gives a;b.
          t.replace(QLatin1String("\r\n"), hard).replace(QChar(0x8d), soft).replace(QLatin1Char('\n'), hard);
          return Value(t);
        },
        1, 3);
    reg(
        "PADC",
        [](Args a) {
          // A missing or empty fill argument pads with blanks; only the fill's first character is
          // used.
          return Value(padCenter(arg(a, 0).toString(), db::textLength(n(a, 1), QStringLiteral("PADC")),
                                 a.size() > 2 && !s(a, 2).isEmpty() ? s(a, 2).at(0) : QLatin1Char(' ')));
        },
        2, 3);
    reg(
        "RAND", [](Args) { return Value(QRandomGenerator::global()->generateDouble()); }, 0, 1);
    reg(
        "RAT", [](Args a) { return Value(int(s(a, 1).lastIndexOf(s(a, 0)) + 1)); }, 2, 2);
    reg(
        "REPLICATE",
        [](Args a) {
          const QString text = s(a, 0);
          const int times = db::textLength(n(a, 1), QStringLiteral("REPLICATE"));
          // The result length, text size times count, is also passed to db::textLength; its return
          // value is not used here.
          db::textLength(double(text.size()) * times, QStringLiteral("REPLICATE"));
          return Value(text.repeated(times));
        },
        2, 2);
    reg(
        "SPACE",
        [](Args a) { return Value(QString(db::textLength(n(a, 0), QStringLiteral("SPACE")), QLatin1Char(' '))); }, 1,
        1);
    reg(
        "STRTRAN",
        [](Args a) {
          QString t = s(a, 0);
          const QString what = s(a, 1), with = a.size() > 2 ? s(a, 2) : QString();
          // An empty search text returns the text unchanged; indexOf would otherwise keep finding
          // it at pos without advancing.
          if (what.isEmpty()) return Value(t);
          // start (1-based, at least 1) is the first occurrence replaced, and count is how many
          // are replaced, with -1 for all. E.g. ("a-a-a","a","b",2,1) gives a-b-a.
          const int start = a.size() > 3 ? std::max(1, whole(n(a, 3))) : 1;
          const int count = a.size() > 4 ? whole(n(a, 4)) : -1;
          QString out;
          qsizetype pos = 0;
          int seen = 0, done = 0;
          for (;;) {
            const qsizetype hit = t.indexOf(what, pos);
            // Stops once count replacements are done; the rest of the text is appended unchanged.
            if (hit < 0 || (count >= 0 && done >= count)) break;
            out += t.mid(pos, hit - pos);
            if (++seen >= start) {
              out += with;
              ++done;
            } else {
              out += what;
            }
            pos = hit + what.size();
            // The growing output length is passed to db::textLength on each hit.
            db::textLength(double(out.size()), QStringLiteral("STRTRAN"));
          }
          return Value(out + t.mid(pos));
        },
        2, 5);
    reg(
        "STUFF",
        [](Args a) {
          QString t = s(a, 0);
          // start is 1-based and clamped into the text; the deletion is clamped to what remains.
          // ("abcdef",2,3,"X") gives aXef.
          const qsizetype start = std::clamp<qsizetype>(qsizetype(whole(n(a, 1))) - 1, 0, t.size());
          const qsizetype del = std::clamp<qsizetype>(whole(n(a, 2)), 0, t.size() - start);
          return Value(t.replace(start, del, s(a, 3)));
        },
        4, 4);
    reg(
        "TIME", [](Args) { return Value(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); }, 0, 0);
    reg(
        "TODAY", [](Args) { return Value(Date::today()); }, 0, 0);
    reg(
        "VALTYPE",
        [](Args a) {
          // One-letter type codes; any other type gives U.
          switch (arg(a, 0).type()) {
            case Value::Type::Logic:
              return Value("L");
            case Value::Type::Number:
              return Value("N");
            case Value::Type::String:
              return Value("C");
            case Value::Type::Date:
              return Value("D");
            case Value::Type::Object:
              return Value("O");
            default:
              return Value("U");
          }
        },
        1, 1);
    // The engine's own.
    reg(
        "ADDRESSBLK",
        [](Args a) {
          QStringList parts;
          // Joins the non-blank arguments, trimmed, one per line; blank arguments leave no empty
          // line.
          for (const Value& v : a)
            if (!v.toString().trimmed().isEmpty()) parts << v.toString().trimmed();
          return Value(parts.join(QLatin1Char('\n')));
        },
        1, -1);
    reg(
        "ATNOCASE", [](Args a) { return Value(int(s(a, 1).indexOf(s(a, 0), 0, Qt::CaseInsensitive) + 1)); }, 2, 2);
    reg(
        "ATLINENUM",
        [](Args a) {
          // Line number of the first hit; 0 when not found.
          const qsizetype hit = s(a, 1).indexOf(s(a, 0));
          return Value(hit < 0 ? 0 : int(nthLine(s(a, 1), hit)));
        },
        2, 2);
    reg(
        "ATLINENOCASE",
        [](Args a) {
          const qsizetype hit = s(a, 1).indexOf(s(a, 0), 0, Qt::CaseInsensitive);
          return Value(hit < 0 ? 0 : int(nthLine(s(a, 1), hit)));
        },
        2, 2);
    reg(
        "CEILING", [](Args a) { return Value(std::ceil(n(a, 0))); }, 1, 1);
    reg(
        "COSINE", [](Args a) { return Value(std::cos(n(a, 0))); }, 1, 1);
    reg(
        "SINE", [](Args a) { return Value(std::sin(n(a, 0))); }, 1, 1);
    reg(
        "TANGENT", [](Args a) { return Value(std::tan(n(a, 0))); }, 1, 1);
    reg(
        "COTANGENT",
        [fail](Args a) {
          // A zero tangent throws; other values return 1/tan.
          const double t = std::tan(n(a, 0));
          return t != 0 ? Value(1 / t) : fail(QStringLiteral("COTANGENT: Division durch 0"));
        },
        1, 1);
    reg(
        "ELAPSEDTIME", [](Args a) { return Value(timeText(seconds(s(a, 1)) - seconds(s(a, 0)))); }, 2, 2);
    auto between = [](Args a) {
      // (date1, time1, date2, time2): seconds from the first moment to the second.
      const qint64 d = qint64(arg(a, 2).toDate().julian()) - arg(a, 0).toDate().julian();
      // E.g. one day apart, from 22:00:00 to 02:00:00: 86400 + 7200 - 79200 = 14400 seconds, so
      // HOURSBETWEEN gives 4.
      return d * 86400 + seconds(s(a, 3)) - seconds(s(a, 1));
    };
    reg(
        "HOURSBETWEEN", [between](Args a) { return Value(double(between(a)) / 3600); }, 4, 4);
    reg(
        "MINUTESBETWEEN", [between](Args a) { return Value(double(between(a)) / 60); }, 4, 4);
    reg(
        "ISBETWEEN",
        [](Args a) {
          // The first argument's type decides the comparison; both bounds are included.
          const Value v = arg(a, 0), lo = arg(a, 1), hi = arg(a, 2);
          if (v.isDate())
            return Value(v.toDate().julian() >= lo.toDate().julian() && v.toDate().julian() <= hi.toDate().julian());
          if (v.isString()) return Value(v.toString() >= lo.toString() && v.toString() <= hi.toString());
          return Value(v.toNumber() >= lo.toNumber() && v.toNumber() <= hi.toNumber());
        },
        3, 3);
    reg(
        "MAKETIME",
        [](Args a) {
          // The parts are added before wrapping, so minutes over 59 carry into hours and
          // MAKETIME(25,0,0) gives 01:00:00.
          return Value(timeText(qint64(whole(n(a, 0))) * 3600 + qint64(whole(n(a, 1))) * 60 + whole(n(a, 2))));
        },
        3, 3);
    reg(
        "MODULUS",
        [fail](Args a) {
          // A zero divisor throws. fmod keeps the sign of the dividend, so MODULUS(-7,3) gives -1.
          return n(a, 1) != 0 ? Value(std::fmod(n(a, 0), n(a, 1))) : fail(QStringLiteral("MODULUS: Division durch 0"));
        },
        2, 2);
    // Uses the same Sunday-first numbering as DOW.
    reg(
        "NUM2CDOW", [](Args a) { return Value(dayName(whole(n(a, 0)))); }, 1, 1);
    reg(
        "NUM2CMONTH", [](Args a) { return Value(monthName(whole(n(a, 0)))); }, 1, 1);
    reg(
        "NUMTRIM", [](Args a) { return Value(numTrim(n(a, 0))); }, 1, 1);
    // An empty search text gives 0.
    reg(
        "OCCURSIN", [](Args a) { return Value(s(a, 0).isEmpty() ? 0 : int(s(a, 1).count(s(a, 0)))); }, 2, 2);
    reg(
        "POWER", [](Args a) { return Value(std::pow(n(a, 0), n(a, 1))); }, 2, 2);
    reg(
        "PROPERIZE",
        [](Args a) {
          // Lowers everything, then raises each letter that starts the text or follows a
          // non-alphanumeric character: "mc-donald's x1y" gives Mc-Donald'S X1y.
          QString t = s(a, 0).toLower();
          bool start = true;
          for (QChar& c : t) {
            if (start && c.isLetter()) c = c.toUpper();
            start = !c.isLetterOrNumber();
          }
          return Value(t);
        },
        1, 1);
    // Seconds divided by 86400, as a fractional day count.
    reg(
        "SEC2DAYS", [](Args a) { return Value(n(a, 0) / 86400); }, 1, 1);
    // Conversions of SQL column types: the value as the type says.
    reg(
        "SQLBIT", [](Args a) { return Value(arg(a, 0).isLogic() ? arg(a, 0).toLogic() : n(a, 0) != 0); }, 1, 1);
    reg(
        "SQLC", [](Args a) { return Value(s(a, 0)); }, 1, 1);
    reg(
        "SQLD", [](Args a) { return Value(arg(a, 0).toDate()); }, 1, 1);
    // Both integer types truncate toward zero.
    reg(
        "SQLLI", [](Args a) { return Value(std::trunc(n(a, 0))); }, 1, 1);
    reg(
        "SQLSI", [](Args a) { return Value(std::trunc(n(a, 0))); }, 1, 1);
    // Rounds through float precision before returning a double.
    reg(
        "SQLR4", [](Args a) { return Value(double(float(n(a, 0)))); }, 1, 1);
    reg(
        "SQLR8", [](Args a) { return Value(n(a, 0)); }, 1, 1);
    reg(
        "SQLTS", [](Args a) { return Value(s(a, 0)); }, 1, 1);
    // Fields and variables by name, on the record the report reads.
    auto byName = [fail](const QString& name) -> Value {
      // The record the engine is currently evaluating; with no context, or an unknown name, the
      // call throws.
      const db::RecordContext* context = db::evaluationContext();
      const int index = context ? context->fieldIndex(name.trimmed()) : -1;
      if (index < 0) return fail(QStringLiteral("Unbekanntes Feld %1").arg(name));
      return context->fieldValue(index);
    };
    reg(
        "RPFIELDGET", [byName](Args a) { return byName(s(a, 0)); }, 1, 1);
    // Variables are looked up as fields of the current record, the same way as RPFIELDGET.
    reg(
        "RPVARVALUE", [byName](Args a) { return byName(s(a, 0)); }, 1, 1);
    // (table alias, field): a related table's field.
    reg(
        "RPDSGETFIELD",
        [byName](Args a) {
          // With an alias the name becomes alias__field, e.g. ("LIEF","NAME") gives LIEF__NAME; an
          // empty alias looks up the field alone.
          return byName(s(a, 0).trimmed().isEmpty() ? s(a, 1)
                                                    : s(a, 0).trimmed() + QStringLiteral("__") + s(a, 1).trimmed());
        },
        2, 2);
  });
}

}  // namespace vz
