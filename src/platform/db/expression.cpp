/*
 * Parses xBase-style expression text into a tree of shared, immutable nodes and evaluates that
 * tree against a RecordContext. The Lexer turns source into tokens, and the Parser descends by
 * precedence (.OR., .AND., .NOT., relations, + and -, * / and %, unary signs, primaries). Function
 * names are looked up in the built-in table first, then in the general registry, then in the
 * scope's registry. Evaluation throws an internal EvalError that evaluate() and check() turn into
 * an ErrorInfo, while Field nodes cache their index for each context layout key. Thread-local
 * state counts the work done and names the record being evaluated for registered functions.
 */
#include "platform/db/expression.h"

#include <QMap>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/base/date.h"
#include "platform/db/dbsettings.h"
#include "platform/db/numbertext.h"

namespace vz::db {

// fetch_sub returns the value before decrementing, so the first context gets 2^64−1 and the next
// 2^64−2. Being atomic, two threads creating contexts at once never receive the same key.
std::uint64_t RecordContext::newLayoutKey() {
  // Shares its number space with the tables' layout keys only in that both are unique: tables
  // count from 1 upwards, contexts from the top down.
  static std::atomic<std::uint64_t> next{~std::uint64_t(0)};
  return next.fetch_sub(1);
}

// Names are trimmed and upper-cased, so " name" and "NAME" address the same slot. Overwriting an
// existing name keeps the layout key, because no index moves and Field nodes' cached indexes stay
// valid.
void MapContext::set(const QString& name, const Value& value) {
  const QString key = name.trimmed().toUpper();
  auto it = m_index.find(key);
  if (it != m_index.end()) {
    m_values[*it] = value;
    return;
  }
  m_index.insert(key, int(m_values.size()));
  m_values.append(value);
  // A new field changes the layout, so every Field node that meets this context next re-resolves
  // its index instead of reusing a cached one.
  m_key = newLayoutKey();
}

// Unknown names give -1, which evaluation reports as an unknown field.
int MapContext::fieldIndex(QStringView name) const { return m_index.value(name.trimmed().toString().toUpper(), -1); }

Value MapContext::fieldValue(int index) const {
  // An index outside the stored values yields a Nil Value rather than failing.
  return index >= 0 && index < m_values.size() ? m_values[index] : Value();
}

namespace {

// maxArgs of -1 means no upper bound, since the argument check in Parser::call only applies
// maxArgs when it is non-negative.
struct FunctionEntry {
  QString name;
  ExpressionFunction function;
  int minArgs = 0;
  int maxArgs = -1;
};

// Every scope other than Report maps to the general table. Entries are held by shared_ptr so a
// parsed tree keeps its entry alive after the name is replaced or removed.
QHash<QString, std::shared_ptr<const FunctionEntry>>& registry(FunctionScope scope = FunctionScope::General) {
  static QHash<QString, std::shared_ptr<const FunctionEntry>> general;
  static QHash<QString, std::shared_ptr<const FunctionEntry>> report;
  return scope == FunctionScope::Report ? report : general;
}

enum class Builtin {
  None,
  Upper,
  Lower,
  Trim,
  LTrim,
  AllTrim,
  Substr,
  Left,
  Right,
  Str,
  Val,
  CToD,
  DToC,
  DToS,
  SToD,
  Year,
  Month,
  Day,
  Date,
  Empty,
  Iif,
  RecNo,
  Deleted,
  PadL,
  PadR,
  StrZero,
  At,
  Len,
  Round,
  Int,
  Abs
};

struct BuiltinInfo {
  const char* name;
  Builtin id;
  int minArgs;
  int maxArgs;
};

// TRIM and RTRIM share one id. The argument bounds are enforced at parse time, so callBuiltin may
// index arguments up to minArgs without checking the count.
constexpr BuiltinInfo kBuiltins[] = {
    {"UPPER", Builtin::Upper, 1, 1},   {"LOWER", Builtin::Lower, 1, 1},     {"TRIM", Builtin::Trim, 1, 1},
    {"RTRIM", Builtin::Trim, 1, 1},    {"LTRIM", Builtin::LTrim, 1, 1},     {"ALLTRIM", Builtin::AllTrim, 1, 1},
    {"SUBSTR", Builtin::Substr, 2, 3}, {"LEFT", Builtin::Left, 2, 2},       {"RIGHT", Builtin::Right, 2, 2},
    {"STR", Builtin::Str, 1, 3},       {"VAL", Builtin::Val, 1, 1},         {"CTOD", Builtin::CToD, 1, 1},
    {"DTOC", Builtin::DToC, 1, 1},     {"DTOS", Builtin::DToS, 1, 1},       {"STOD", Builtin::SToD, 1, 1},
    {"YEAR", Builtin::Year, 1, 1},     {"MONTH", Builtin::Month, 1, 1},     {"DAY", Builtin::Day, 1, 1},
    {"DATE", Builtin::Date, 0, 0},     {"EMPTY", Builtin::Empty, 1, 1},     {"IIF", Builtin::Iif, 3, 3},
    {"RECNO", Builtin::RecNo, 0, 0},   {"DELETED", Builtin::Deleted, 0, 0}, {"PADL", Builtin::PadL, 2, 3},
    {"PADR", Builtin::PadR, 2, 3},     {"STRZERO", Builtin::StrZero, 1, 3}, {"AT", Builtin::At, 2, 2},
    {"LEN", Builtin::Len, 1, 1},       {"ROUND", Builtin::Round, 2, 2},     {"INT", Builtin::Int, 1, 1},
    {"ABS", Builtin::Abs, 1, 1},
};

// A linear search that compares names exactly, so callers pass upper case; the lexer upper-cases
// identifiers before they get here.
const BuiltinInfo* findBuiltin(const QString& upperName) {
  for (const BuiltinInfo& b : kBuiltins)
    if (upperName == QLatin1String(b.name)) return &b;
  return nullptr;
}

enum class Op { Add, Sub, Mul, Div, Mod, Neg, Pos, Compare };

}  // namespace

namespace expr {

enum class Kind { Literal, Field, Unary, Binary, Compare, And, Or, Not, Builtin, Function };

// Nodes are built once by the parser or the factory methods and then shared, and expressions
// combined with compare() or logicalAnd() point at the same subtrees. Only the two cache fields
// change after construction, which is why they are mutable.
struct Node {
  Kind kind = Kind::Literal;
  Value literal;
  QString name;  // field or function name, upper case
  Op op = Op::Add;
  CompareOp cmp = CompareOp::Equal;
  Builtin builtin = Builtin::None;
  std::shared_ptr<const FunctionEntry> function;
  std::vector<std::shared_ptr<const Node>> args;
  int height = 1;  // levels of the tree below and including this node
  // Field index resolved for the context layout last seen.
  mutable std::uint64_t cachedKey = 0;
  mutable int cachedIndex = -1;
};

}  // namespace expr

using expr::Kind;
using NodePtr = std::shared_ptr<const expr::Node>;

namespace {

// ---------------------------------------------------------------------------------------------
// Evaluation

struct EvalError {
  // Wraps ErrorInfo in a type of its own, so internal failures unwind to evaluate(), check() or
  // textLength() without being confused with a VzError.
  ErrorInfo info;
};

[[noreturn]] void fail(int genCode, const QString& description, const QString& arg = {}) {
  ErrorInfo e = makeError(genCode, 0, description, QStringLiteral("EVALUATE"));
  e.arg = arg;
  throw EvalError{e};
}

[[noreturn]] void typeError(const QString& what) {
  // Every type mismatch is reported with the data-type generic code and the given detail in the
  // description.
  fail(gencode::kDataType, QStringLiteral("Datentypfehler im Ausdruck: %1").arg(what));
}

// Gives the German type name used in the comparison and arithmetic error messages.
QString typeName(const Value& v) {
  switch (v.type()) {
    case Value::Type::Nil:
      return QStringLiteral("NIL");
    case Value::Type::Logic:
      return QStringLiteral("logisch");
    case Value::Type::Number:
      return QStringLiteral("numerisch");
    case Value::Type::String:
      return QStringLiteral("Zeichen");
    case Value::Type::Date:
      return QStringLiteral("Datum");
    default:
      return QStringLiteral("Objekt");
  }
}

QString rtrim(const QString& s) {
  // Only the blank character is stripped; tabs and other whitespace stay.
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return s.left(n);
}

QString ltrim(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && s[b] == QLatin1Char(' ')) ++b;
  return s.mid(b);
}

// Upper case as xBase keys know it: a-z and the German ä ö ü only. Other letters (é, ñ, ß)
// stay as they are, so that UPPER() keys agree with indexes that other xBase tools wrote.
QString upperCase(const QString& s) {
  QString out = s;
  QChar* d = out.data();
  for (qsizetype i = 0; i < out.size(); ++i) {
    const char16_t c = d[i].unicode();
    // Subtracting 0x20 works for ä, ö and ü because in Latin-1 they lie 0x20 above Ä, Ö and Ü,
    // just as a–z lie above A–Z.
    if ((c >= u'a' && c <= u'z') || c == u'ä' || c == u'ö' || c == u'ü') d[i] = QChar(char16_t(c - 0x20));
  }
  return out;
}

// Lower case letter by letter, so the length never changes.
QString lowerCase(const QString& s) {
  QString out = s;
  QChar* d = out.data();
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = d[i];
    const QChar m = c.toLower();
    // Keep letters of the Latin-1 range whose partner lies outside the table code pages.
    if (c.unicode() <= 0xFF && m.unicode() > 0xFF) continue;
    d[i] = m;
  }
  return out;
}

// With exact() on, trailing blanks on both sides are ignored and the whole texts must match. With
// it off, "=" and "<>" use stringEquals without the exact flag. "$" is true when the left text is
// a non-empty part of the right one, so an empty left side never matches.
bool compareStrings(const QString& a, CompareOp op, const QString& b) {
  const bool exactOn = exact();
  switch (op) {
    case CompareOp::ExactEqual:
      return a == b;
    case CompareOp::Equal:
      return exactOn ? rtrim(a) == rtrim(b) : stringEquals(a, b, false);
    case CompareOp::NotEqual:
      return !(exactOn ? rtrim(a) == rtrim(b) : stringEquals(a, b, false));
    case CompareOp::Contains:
      return !a.isEmpty() && b.contains(a);
    default:
      break;
  }
  int c = 0;
  if (exactOn) {
    c = rtrim(a).compare(rtrim(b));
  } else if (b.size() < a.size()) {
    c = QStringView(a).left(b.size()).compare(QStringView(b));
  } else {
    // Equal over the right side's length counts as equal, as for "=".
    c = stringEquals(a, b, false) ? 0 : a.compare(b);
  }
  switch (op) {
    case CompareOp::Less:
      return c < 0;
    case CompareOp::LessEqual:
      return c <= 0;
    case CompareOp::Greater:
      return c > 0;
    case CompareOp::GreaterEqual:
      return c >= 0;
    default:
      return false;
  }
}

template <typename T>
bool compareOrdered(const T& a, CompareOp op, const T& b) {
  switch (op) {
    case CompareOp::Equal:
    case CompareOp::ExactEqual:
      return a == b;
    case CompareOp::NotEqual:
      return !(a == b);
    case CompareOp::Less:
      return a < b;
    case CompareOp::LessEqual:
      return a < b || a == b;
    case CompareOp::Greater:
      return b < a;
    case CompareOp::GreaterEqual:
      return b < a || a == b;
    case CompareOp::Contains:
      break;
  }
  typeError(QStringLiteral("$ braucht Zeichenketten"));
}

// Mixed types are an error, except that a Nil against a non-Nil is allowed for "=", "==" (false)
// and "<>" (true). Two Nils share a type and reach compareOrdered(0, op, 0), so they are equal and
// neither is less. Logicals compare as 0 and 1, making .F. < .T. true, and dates compare by day
// number.
bool compareAny(const Value& a, CompareOp op, const Value& b) {
  if (a.type() != b.type()) {
    if (a.isNil() || b.isNil()) {
      const bool same = a.isNil() && b.isNil();
      if (op == CompareOp::Equal || op == CompareOp::ExactEqual) return same;
      if (op == CompareOp::NotEqual) return !same;
    }
    typeError(QStringLiteral("%1 und %2 sind nicht vergleichbar").arg(typeName(a), typeName(b)));
  }
  switch (a.type()) {
    case Value::Type::String:
      return compareStrings(a.toString(), op, b.toString());
    case Value::Type::Number:
      return compareOrdered(a.toNumber(), op, b.toNumber());
    case Value::Type::Date:
      return compareOrdered(a.toDate().julian(), op, b.toDate().julian());
    case Value::Type::Logic:
      return compareOrdered(int(a.toLogic()), op, int(b.toLogic()));
    case Value::Type::Nil:
      return compareOrdered(0, op, 0);
    default:
      typeError(QStringLiteral("Objekte sind nicht vergleichbar"));
  }
}

// Each of the three extractors throws a type error naming the calling function when the value has
// the wrong type.
double number(const Value& v, const char* function) {
  if (!v.isNumber()) typeError(QStringLiteral("%1 erwartet eine Zahl").arg(QLatin1String(function)));
  return v.toNumber();
}

QString string(const Value& v, const char* function) {
  if (!v.isString()) typeError(QStringLiteral("%1 erwartet eine Zeichenkette").arg(QLatin1String(function)));
  return v.toString();
}

Date date(const Value& v, const char* function) {
  if (!v.isDate()) typeError(QStringLiteral("%1 erwartet ein Datum").arg(QLatin1String(function)));
  return v.toDate();
}

// A number as a whole count within int's range (an out-of-range cast is undefined).
int whole(double n) {
  // Only NaN fails n == n, and it becomes 0. Other values are truncated toward zero and then
  // clamped: 3.9 → 3, -3.9 → -3, 1e12 → 2147483647.
  if (!(n == n)) return 0;
  return int(std::clamp(std::trunc(n), -2147483647.0, 2147483647.0));
}

// Days to add to a date: beyond any calendar, and far from overflowing a day number.
int days(double n) { return std::clamp(whole(n), -10000000, 10000000); }

int count(double n) {
  // Negatives, zero and NaN give 0, fractions are cut off (2.7 → 2), and anything above 1e9 is
  // capped at 1000000000.
  if (!(n > 0)) return 0;
  return n > 1e9 ? 1000000000 : int(n);
}

[[noreturn]] void tooLong(const QString& function) {
  fail(dbcode::kTextTooLong,
       QStringLiteral("%1 ergäbe einen Text von mehr als %2 Zeichen").arg(function).arg(kMaxTextLength));
}

// A count of characters to build: never more than the longest text an expression may make.
int textCount(double n, const char* function) {
  // A count above kMaxTextLength is an error rather than being clamped, so STR, PADL, PADR and
  // STRZERO fail instead of quietly building a shorter text.
  const int c = count(n);
  if (c > kMaxTextLength) tooLong(QLatin1String(function));
  return c;
}

void boundedText(const Value& v, const QString& what) {
  // Non-string results pass unchecked; only text longer than kMaxTextLength fails, with the given
  // operator or function named in the message.
  if (v.isString() && v.toString().size() > kMaxTextLength) tooLong(what);
}

// Text of a value for PADL/PADR.
QString padText(const Value& v) {
  // Nil and object values give empty text, so PADL on a Nil yields only fill characters.
  switch (v.type()) {
    case Value::Type::String:
      return v.toString();
    case Value::Type::Number:
    case Value::Type::Date:
    case Value::Type::Logic:
      return v.display();
    default:
      return {};
  }
}

// Skips leading blanks, takes one optional sign, then ASCII digits with at most one decimal point,
// and stops at the first other character. For example, "  -12.5abc" gives "-12.5" and "1.2.3"
// gives "1.2" before parseNumber reads the number.
double xbaseVal(const QString& s) {
  QByteArray t;
  qsizetype i = 0;
  while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
  if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) t += char(s[i++].unicode());
  bool point = false;
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.isDigit() && c.unicode() < 0x80) {
      t += char(c.unicode());
    } else if (c == QLatin1Char('.') && !point) {
      point = true;
      t += '.';
    } else {
      break;
    }
  }
  return parseNumber(t.constData(), int(t.size()));
}

Value evalNode(const expr::Node& n, const RecordContext& ctx);

// Each arg(i) call evaluates that argument anew, so every case reads an argument once, and IIF
// evaluates only the branch it returns. The parser has already checked the argument count against
// the table's bounds.
Value callBuiltin(const expr::Node& n, const RecordContext& ctx) {
  const auto arg = [&](std::size_t i) { return evalNode(*n.args[i], ctx); };
  const std::size_t argc = n.args.size();
  switch (n.builtin) {
    case Builtin::Upper:
      return upperCase(string(arg(0), "UPPER"));
    case Builtin::Lower:
      return lowerCase(string(arg(0), "LOWER"));
    case Builtin::Trim:
      return rtrim(string(arg(0), "TRIM"));
    case Builtin::LTrim:
      return ltrim(string(arg(0), "LTRIM"));
    case Builtin::AllTrim:
      return ltrim(rtrim(string(arg(0), "ALLTRIM")));
    case Builtin::Substr: {
      const QString s = string(arg(0), "SUBSTR");
      long long start = whole(number(arg(1), "SUBSTR"));
      // A negative start counts from the end: SUBSTR("HELLO", -2) gives start = max(1, 5 − 2 + 1)
      // = 4, which yields "LO". A start of 0 is treated as 1, and a start past the end gives empty
      // text.
      if (start < 0) start = std::max<long long>(1, s.size() + start + 1);
      if (start == 0) start = 1;
      if (start > s.size()) return QString();
      if (argc < 3) return s.mid(qsizetype(start - 1));
      return s.mid(qsizetype(start - 1), count(number(arg(2), "SUBSTR")));
    }
    case Builtin::Left:
      return string(arg(0), "LEFT").left(count(number(arg(1), "LEFT")));
    case Builtin::Right:
      return string(arg(0), "RIGHT").right(count(number(arg(1), "RIGHT")));
    case Builtin::Str: {
      const double v = number(arg(0), "STR");
      const int len = argc > 1 ? textCount(number(arg(1), "STR"), "STR") : 10;
      // Without a length the default is 10, with two decimals only when the value is not whole:
      // STR(3.14159) formats with length 10 and 2 decimals. Once a length is given, the decimals
      // default to 0.
      const int dec = argc > 2 ? textCount(number(arg(2), "STR"), "STR") : (argc > 1 || std::floor(v) == v ? 0 : 2);
      return xbaseStr(v, len, dec);
    }
    case Builtin::Val:
      return xbaseVal(string(arg(0), "VAL"));
    case Builtin::CToD:
      return ctod(string(arg(0), "CTOD"));
    case Builtin::DToC:
      return dtoc(date(arg(0), "DTOC"));
    case Builtin::DToS:
      return dtos(date(arg(0), "DTOS"));
    case Builtin::SToD:
      // Surrounding whitespace is removed before the text is read as a date.
      return stod(string(arg(0), "STOD").trimmed());
    case Builtin::Year:
      return date(arg(0), "YEAR").year();
    case Builtin::Month:
      return date(arg(0), "MONTH").month();
    case Builtin::Day:
      return date(arg(0), "DAY").day();
    case Builtin::Date:
      return vz::Date::today();
    case Builtin::Empty:
      return arg(0).isEmpty();
    case Builtin::Iif: {
      const Value c = arg(0);
      if (!c.isLogic()) typeError(QStringLiteral("IIF erwartet eine Bedingung"));
      // The condition must be logical, and only the chosen branch is evaluated, so an error in the
      // other branch never surfaces.
      return c.toLogic() ? arg(1) : arg(2);
    }
    case Builtin::RecNo:
      return static_cast<double>(ctx.recNo());
    case Builtin::Deleted:
      return ctx.deleted();
    case Builtin::PadL:
    case Builtin::PadR: {
      const bool left = n.builtin == Builtin::PadL;
      const QString s = padText(arg(0));
      const int len = textCount(number(arg(1), left ? "PADL" : "PADR"), left ? "PADL" : "PADR");
      QChar fill = QLatin1Char(' ');
      if (argc > 2) {
        const QString f = string(arg(2), left ? "PADL" : "PADR");
        if (!f.isEmpty()) fill = f[0];
      }
      // Longer text is cut to the length from the left for both PADL and PADR: PADL("ABCDE", 3)
      // gives "ABC". PADL("7", 3, "0") gives "007", and an empty fill text keeps the blank.
      if (s.size() >= len) return s.left(len);
      return left ? QString(len - s.size(), fill) + s : s + QString(len - s.size(), fill);
    }
    case Builtin::StrZero: {
      const double v = number(arg(0), "STRZERO");
      const int len = argc > 1 ? textCount(number(arg(1), "STRZERO"), "STRZERO") : 10;
      const int dec = argc > 2 ? textCount(number(arg(2), "STRZERO"), "STRZERO") : 0;
      QString s = xbaseStr(v, len, dec);
      // A result starting with '*' is xbaseStr's sign that the number did not fit, and it is
      // returned without zero filling.
      if (s.startsWith(QLatin1Char('*'))) return s;
      // Leading blanks become zeros and a minus sign found after them is moved to the front. If
      // the formatted text is "  -5", it becomes "00-5" and then "-005".
      for (qsizetype i = 0; i < s.size() && s[i] == QLatin1Char(' '); ++i) s[i] = QLatin1Char('0');
      const qsizetype minus = s.indexOf(QLatin1Char('-'));
      if (minus > 0) {
        s.remove(minus, 1);
        s.prepend(QLatin1Char('-'));
      }
      return s;
    }
    case Builtin::At: {
      const QString sub = string(arg(0), "AT");
      const QString s = string(arg(1), "AT");
      // Returns a 1-based position. Not found gives indexOf −1 + 1 = 0, and an empty search text
      // also gives 0.
      return sub.isEmpty() ? 0 : int(s.indexOf(sub) + 1);
    }
    case Builtin::Len: {
      const Value v = arg(0);
      if (!v.isString()) typeError(QStringLiteral("LEN erwartet eine Zeichenkette"));
      return int(v.toString().size());
    }
    case Builtin::Round:
      // The decimal count is truncated and clamped to −32…32 before rounding.
      return roundHalfAway(number(arg(0), "ROUND"), std::clamp(whole(number(arg(1), "ROUND")), -32, 32));
    case Builtin::Int:
      // INT truncates toward zero, so INT(-2.7) is -2.
      return std::trunc(number(arg(0), "INT"));
    case Builtin::Abs:
      return std::abs(number(arg(0), "ABS"));
    case Builtin::None:
      break;
  }
  // A Builtin node always carries a table id, since Parser::call turns unknown names into Function
  // nodes, so this return is reached only for Builtin::None.
  return Value();
}

// "+" adds numbers, joins strings, and moves a date by a number of days in either operand order,
// with the days clamped by days(). "-" mirrors this, but only a date minus a number is allowed,
// not the reverse. Division and modulo by zero both fail, and fmod keeps the dividend's sign: -7 %
// 3 is -1.
Value arithmetic(Op op, const Value& a, const Value& b) {
  switch (op) {
    case Op::Add:
      if (a.isNumber() && b.isNumber()) return a.toNumber() + b.toNumber();
      if (a.isString() && b.isString()) return a.toString() + b.toString();
      if (a.isDate() && b.isNumber()) return a.toDate().addDays(days(b.toNumber()));
      if (a.isNumber() && b.isDate()) return b.toDate().addDays(days(a.toNumber()));
      break;
    case Op::Sub:
      if (a.isNumber() && b.isNumber()) return a.toNumber() - b.toNumber();
      if (a.isString() && b.isString()) {
        // xBase moves the left side's trailing blanks behind the right side.
        const QString l = a.toString();
        const QString t = rtrim(l);
        // For example, "AB  " - "CD" gives "AB" + "CD" + two blanks = "ABCD  ".
        return t + b.toString() + QString(l.size() - t.size(), QLatin1Char(' '));
      }
      if (a.isDate() && b.isDate()) {
        // A difference involving an empty date is 0 instead of a day count.
        if (a.toDate().isEmpty() || b.toDate().isEmpty()) return 0;
        return double(a.toDate().julian() - b.toDate().julian());
      }
      if (a.isDate() && b.isNumber()) return a.toDate().addDays(-days(b.toNumber()));
      break;
    case Op::Mul:
      if (a.isNumber() && b.isNumber()) return a.toNumber() * b.toNumber();
      break;
    case Op::Div:
    case Op::Mod:
      if (a.isNumber() && b.isNumber()) {
        if (b.toNumber() == 0.0) fail(dbcode::kZeroDivide, QStringLiteral("Division durch Null"));
        return op == Op::Div ? a.toNumber() / b.toNumber() : std::fmod(a.toNumber(), b.toNumber());
      }
      break;
    default:
      break;
  }
  // Every pairing not handled above ends here, for example date + date or string * number.
  typeError(QStringLiteral("Rechenart passt nicht zu %1 und %2").arg(typeName(a), typeName(b)));
}

bool logic(const Value& v, const char* op) {
  if (!v.isLogic()) typeError(QStringLiteral("%1 erwartet logische Werte").arg(QLatin1String(op)));
  return v.toLogic();
}

// Per-thread total that is never reset here; callers read evaluationWork() before and after
// evaluating and use the difference.
thread_local std::uint64_t t_work = 0;

Value evalNodeUncounted(const expr::Node& n, const RecordContext& ctx);

// Every node counts, and so does every character of a text it gives (what building it cost).
Value evalNode(const expr::Node& n, const RecordContext& ctx) {
  Value v = evalNodeUncounted(n, ctx);
  // For "A"+"B" this adds 16+1 for each literal and 16+2 for the sum, 52 in all.
  t_work += 16 + (v.isString() ? std::uint64_t(v.toString().size()) : 0);
  return v;
}

Value evalNodeUncounted(const expr::Node& n, const RecordContext& ctx) {
  switch (n.kind) {
    case Kind::Literal:
      return n.literal;
    case Kind::Field: {
      // The index is looked up again only when the context's layout key differs from the one
      // cached in this node.
      const std::uint64_t key = ctx.layoutKey();
      if (n.cachedKey != key) {
        n.cachedIndex = ctx.fieldIndex(n.name);
        n.cachedKey = key;
      }
      if (n.cachedIndex < 0) {
        ErrorInfo e = makeError(gencode::kNoField, 0, QStringLiteral("Unbekanntes Feld %1").arg(n.name),
                                QStringLiteral("EVALUATE"));
        // The field name becomes the error's arg, which evaluate() keeps instead of replacing it
        // with the expression text.
        e.arg = n.name;
        throw EvalError{e};
      }
      return ctx.fieldValue(n.cachedIndex);
    }
    case Kind::Unary: {
      const Value v = evalNode(*n.args[0], ctx);
      // Unary "+" also insists on a number, even though it returns the value unchanged.
      if (!v.isNumber()) typeError(QStringLiteral("Vorzeichen braucht eine Zahl"));
      return n.op == Op::Neg ? -v.toNumber() : v.toNumber();
    }
    case Kind::Binary: {
      Value v = arithmetic(n.op, evalNode(*n.args[0], ctx), evalNode(*n.args[1], ctx));
      // Only "+" and "-" can produce text, so the message names one of them.
      boundedText(v, n.op == Op::Add ? QStringLiteral("\"+\"") : QStringLiteral("\"-\""));
      return v;
    }
    case Kind::Compare:
      return compareAny(evalNode(*n.args[0], ctx), n.cmp, evalNode(*n.args[1], ctx));
    case Kind::And:
      // && and || stop early, so in .F. .AND. x the right side is neither evaluated nor
      // type-checked.
      return logic(evalNode(*n.args[0], ctx), ".AND.") && logic(evalNode(*n.args[1], ctx), ".AND.");
    case Kind::Or:
      return logic(evalNode(*n.args[0], ctx), ".OR.") || logic(evalNode(*n.args[1], ctx), ".OR.");
    case Kind::Not:
      return !logic(evalNode(*n.args[0], ctx), ".NOT.");
    case Kind::Builtin:
      return callBuiltin(n, ctx);
    case Kind::Function: {
      std::vector<Value> args;
      args.reserve(n.args.size());
      // All arguments are evaluated left to right before the function is called.
      for (const NodePtr& a : n.args) args.push_back(evalNode(*a, ctx));
      Value v;
      try {
        v = n.function->function(std::span<const Value>(args));
      } catch (const VzError& e) {
        // A VzError from a registered function becomes an EvalError, so it ends up in the caller's
        // ErrorInfo like a built-in failure; other exceptions are not caught here.
        throw EvalError{e.info()};
      }
      boundedText(v, n.function->name);
      return v;
    }
  }
  return Value();
}

// ---------------------------------------------------------------------------------------------
// Parsing

enum class Tok { End, Number, String, Date, Logic, Ident, Op, LParen, RParen, Comma };

// When scan() leaves text empty, next() fills it with the raw source slice, so error messages can
// quote the token.
struct Token {
  Tok type = Tok::End;
  QString text;  // operator or identifier (upper case)
  Value value;
  qsizetype pos = 0;
};

struct ParseError {
  QString message;
  qsizetype pos;
};

// Keeps a reference to the source, which must outlive the lexer; Parser and parse() hold both for
// the same call.
class Lexer {
 public:
  explicit Lexer(const QString& s) : m_s(s) {}

  Token next() {
    Token t = scan();
    if (t.text.isEmpty()) t.text = m_s.mid(t.pos, m_i - t.pos);
    return t;
  }

 private:
  // Strings end at the next matching quote with no escapes, so 'it"s' is valid text. A dot
  // followed by a letter must form .T., .Y., .F., .N., .AND., .OR. or .NOT. in any case; .T. and
  // .Y. are true, and a word without a closing dot is rejected.
  Token scan() {
    while (m_i < m_s.size() && m_s[m_i].isSpace()) ++m_i;
    Token t;
    t.pos = m_i;
    if (m_i >= m_s.size()) return t;
    const QChar c = m_s[m_i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const qsizetype end = m_s.indexOf(c, m_i + 1);
      if (end < 0) throw ParseError{QStringLiteral("Zeichenkette ohne Ende"), m_i};
      t.type = Tok::String;
      t.value = m_s.mid(m_i + 1, end - m_i - 1);
      m_i = end + 1;
      return t;
    }
    if (c == QLatin1Char('{')) return dateLiteral(t);
    if (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isLetter()) {
      const qsizetype end = m_s.indexOf(QLatin1Char('.'), m_i + 1);
      // With no closing dot, indexOf gives -1, the word stays empty, and the token is rejected as
      // an unknown operator.
      const QString word = end > 0 ? m_s.mid(m_i + 1, end - m_i - 1).toUpper() : QString();
      if (word == QLatin1String("T") || word == QLatin1String("Y") || word == QLatin1String("F") ||
          word == QLatin1String("N")) {
        t.type = Tok::Logic;
        t.value = word == QLatin1String("T") || word == QLatin1String("Y");
      } else if (word == QLatin1String("AND") || word == QLatin1String("OR") || word == QLatin1String("NOT")) {
        t.type = Tok::Op;
        t.text = QLatin1Char('.') + word + QLatin1Char('.');
      } else {
        throw ParseError{QStringLiteral("Unbekannter Operator"), m_i};
      }
      m_i = end + 1;
      return t;
    }
    // ".5" starts a number, but a dot followed by a letter was handled above as a logical value or
    // operator.
    if (isDigit(c) || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && isDigit(m_s[m_i + 1]))) return numberLiteral(t);
    if (c.isLetter() || c == QLatin1Char('_')) {
      const qsizetype b = m_i;
      while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_'))) ++m_i;
      t.type = Tok::Ident;
      t.text = m_s.mid(b, m_i - b).toUpper();
      return t;
    }
    ++m_i;
    t.type = Tok::Op;
    switch (c.unicode()) {
      case '(':
        t.type = Tok::LParen;
        return t;
      case ')':
        t.type = Tok::RParen;
        return t;
      case ',':
        t.type = Tok::Comma;
        return t;
      case '=':
        // One '=' is the ordinary comparison and "==" the exact one; "!=" and "#" below both
        // become "<>", and a lone '!' becomes .NOT..
        t.text = take(QLatin1Char('=')) ? QStringLiteral("==") : QStringLiteral("=");
        return t;
      case '<':
        t.text = take(QLatin1Char('='))   ? QStringLiteral("<=")
                 : take(QLatin1Char('>')) ? QStringLiteral("<>")
                                          : QStringLiteral("<");
        return t;
      case '>':
        t.text = take(QLatin1Char('=')) ? QStringLiteral(">=") : QStringLiteral(">");
        return t;
      case '!':
        t.text = take(QLatin1Char('=')) ? QStringLiteral("<>") : QStringLiteral(".NOT.");
        return t;
      case '#':
        t.text = QStringLiteral("<>");
        return t;
      case '+':
      case '-':
      case '*':
      case '/':
      case '%':
      case '$':
        t.text = c;
        return t;
      default:
        throw ParseError{QStringLiteral("Unerwartetes Zeichen \"%1\"").arg(c), t.pos};
    }
  }

  // Accepts ASCII digits only, unlike QChar::isDigit, so digits from other scripts never start or
  // extend a number.
  static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
  bool take(QChar c) {
    if (m_i < m_s.size() && m_s[m_i] == c) {
      ++m_i;
      return true;
    }
    return false;
  }
  qsizetype digits(qsizetype from) const {
    qsizetype j = from;
    while (j < m_s.size() && isDigit(m_s[j])) ++j;
    return j - from;
  }

  Token numberLiteral(Token t) {
    const qsizetype b = m_i;
    // YYYY.MM.DD is a date literal; "12.50.or." is a number followed by an operator.
    const qsizetype y = digits(b);
    // "2024.1.15" becomes a date, while "1234.5" stays a number because no second dot follows. A
    // digit or letter straight after the day, as in "2024.1.15x", also leaves it a number.
    if (y == 4 && b + 4 < m_s.size() && m_s[b + 4] == QLatin1Char('.')) {
      const qsizetype m = digits(b + 5);
      if (m >= 1 && m <= 2 && b + 5 + m < m_s.size() && m_s[b + 5 + m] == QLatin1Char('.')) {
        const qsizetype d = digits(b + 6 + m);
        const qsizetype end = b + 6 + m + d;
        if (d >= 1 && d <= 2 && (end >= m_s.size() || !m_s[end].isLetterOrNumber())) {
          const Date date =
              Date::fromYmd(m_s.mid(b, 4).toInt(), m_s.mid(b + 5, m).toInt(), m_s.mid(b + 6 + m, d).toInt());
          // A well-formed but impossible date such as month 13 is a syntax error here, not a
          // number.
          if (date.isEmpty()) throw ParseError{QStringLiteral("Ungültiges Datum"), b};
          t.type = Tok::Date;
          t.value = date;
          m_i = end;
          return t;
        }
      }
    }
    m_i += y;
    // A point is consumed only when a digit follows, so in "12.or." the dot is left to start the
    // operator. There is no exponent form.
    if (m_i + 1 < m_s.size() && m_s[m_i] == QLatin1Char('.') && isDigit(m_s[m_i + 1])) m_i += 1 + digits(m_i + 1);
    const QByteArray text = m_s.mid(b, m_i - b).toLatin1();
    t.type = Tok::Number;
    t.value = parseNumber(text.constData(), int(text.size()));
    return t;
  }

  // "{}" gives an empty date and "{^Y-M-D}" is read as year, month and day. Any other content is
  // passed to ctod, and an unreadable date is a syntax error pointing at the brace.
  Token dateLiteral(Token t) {
    const qsizetype end = m_s.indexOf(QLatin1Char('}'), m_i);
    if (end < 0) throw ParseError{QStringLiteral("Datum ohne Ende"), m_i};
    QString inner = m_s.mid(m_i + 1, end - m_i - 1).trimmed();
    Date d;
    if (inner.startsWith(QLatin1Char('^'))) {
      const QStringList parts = inner.mid(1).trimmed().split(QLatin1Char('-'));
      if (parts.size() == 3) d = Date::fromYmd(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
      if (d.isEmpty()) throw ParseError{QStringLiteral("Ungültiges Datum"), m_i};
    } else if (!inner.isEmpty()) {
      d = ctod(inner);
      if (d.isEmpty()) throw ParseError{QStringLiteral("Ungültiges Datum"), m_i};
    }
    t.type = Tok::Date;
    t.value = d;
    m_i = end + 1;
    return t;
  }

  const QString& m_s;
  qsizetype m_i = 0;
};

std::shared_ptr<expr::Node> makeNode(Kind kind) {
  auto n = std::make_shared<expr::Node>();
  n->kind = kind;
  return n;
}

// A node with its arguments: knows its height.
std::shared_ptr<expr::Node> makeNode(Kind kind, std::vector<NodePtr> args) {
  auto n = makeNode(kind);
  // A node is one level higher than its tallest argument, so a literal has height 1 and a + b has
  // height 2.
  for (const NodePtr& a : args) n->height = std::max(n->height, a->height + 1);
  n->args = std::move(args);
  return n;
}

QString tooDeep() {
  return QStringLiteral("Ausdruck zu tief geschachtelt (höchstens %1 Ebenen)").arg(kMaxExpressionDepth);
}

// Each parse function handles one precedence level and calls the next higher one. The constructor
// reads the first token, so m_tok always holds the current lookahead.
class Parser {
 public:
  Parser(const QString& s, FunctionScope scope) : m_lexer(s), m_scope(scope) { advance(); }

  NodePtr parseAll() {
    NodePtr n = parseOr();
    if (m_tok.type != Tok::End)
      throw ParseError{QStringLiteral("Überzähliges \"%1\" im Ausdruck").arg(m_tok.text), m_tok.pos};
    return n;
  }

 private:
  void advance() { m_tok = m_lexer.next(); }
  bool isOp(const char* op) const { return m_tok.type == Tok::Op && m_tok.text == QLatin1String(op); }

  // Each level of nesting passes here before the parser descends, so neither the parser nor a
  // later walk over the tree can run out of stack on hostile source.
  class Nesting {
   public:
    explicit Nesting(Parser& p) : m_p(p) {
      if (m_p.m_depth >= kMaxExpressionDepth) throw ParseError{tooDeep(), m_p.m_tok.pos};
      ++m_p.m_depth;
    }
    ~Nesting() { --m_p.m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& m_p;
  };

  // A chain of operators ("a+b+c…") grows the tree without nesting the parser.
  NodePtr checked(std::shared_ptr<expr::Node> n, qsizetype pos) const {
    // Left-deep chains built by the while loops below never pass through Nesting, so their height
    // is checked here against the same limit.
    if (n->height > kMaxExpressionDepth) throw ParseError{tooDeep(), pos};
    return n;
  }

  NodePtr binary(Kind kind, NodePtr l, NodePtr r) {
    // The position is that of the token after the right operand, where the error is reported.
    const qsizetype pos = m_tok.pos;
    return checked(makeNode(kind, {std::move(l), std::move(r)}), pos);
  }

  // .OR. and .AND. chains are left-associative: a .OR. b .OR. c becomes (a .OR. b) .OR. c.
  NodePtr parseOr() {
    NodePtr l = parseAnd();
    while (isOp(".OR.")) {
      advance();
      l = binary(Kind::Or, l, parseAnd());
    }
    return l;
  }
  NodePtr parseAnd() {
    NodePtr l = parseNot();
    while (isOp(".AND.")) {
      advance();
      l = binary(Kind::And, l, parseNot());
    }
    return l;
  }
  // .NOT. binds more loosely than comparisons, so .NOT. a = b means .NOT. (a = b). Repeated .NOT.s
  // recurse and are bounded by Nesting.
  NodePtr parseNot() {
    if (isOp(".NOT.")) {
      const Nesting nesting(*this);
      advance();
      return makeNode(Kind::Not, {parseNot()});
    }
    return parseRelation();
  }
  NodePtr parseRelation() {
    NodePtr l = parseAdditive();
    for (;;) {
      CompareOp op;
      if (isOp("="))
        op = CompareOp::Equal;
      else if (isOp("=="))
        op = CompareOp::ExactEqual;
      else if (isOp("<>"))
        op = CompareOp::NotEqual;
      else if (isOp("<"))
        op = CompareOp::Less;
      else if (isOp("<="))
        op = CompareOp::LessEqual;
      else if (isOp(">"))
        op = CompareOp::Greater;
      else if (isOp(">="))
        op = CompareOp::GreaterEqual;
      else if (isOp("$"))
        op = CompareOp::Contains;
      else
        return l;
      advance();
      // Taken after the operator is consumed, so a tree that grows too tall is reported at the
      // start of the right operand.
      const qsizetype pos = m_tok.pos;
      auto n = makeNode(Kind::Compare, {l, parseAdditive()});
      n->cmp = op;
      l = checked(n, pos);
    }
  }
  NodePtr parseAdditive() {
    NodePtr l = parseMultiplicative();
    while (isOp("+") || isOp("-")) {
      const Op op = isOp("+") ? Op::Add : Op::Sub;
      advance();
      const qsizetype pos = m_tok.pos;
      auto n = makeNode(Kind::Binary, {l, parseMultiplicative()});
      n->op = op;
      l = checked(n, pos);
    }
    return l;
  }
  NodePtr parseMultiplicative() {
    NodePtr l = parseUnary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      const Op op = isOp("*") ? Op::Mul : (isOp("/") ? Op::Div : Op::Mod);
      advance();
      const qsizetype pos = m_tok.pos;
      auto n = makeNode(Kind::Binary, {l, parseUnary()});
      n->op = op;
      l = checked(n, pos);
    }
    return l;
  }
  // Signs recurse, so "--5" nests two Unary nodes, each counted by Nesting.
  NodePtr parseUnary() {
    if (isOp("-") || isOp("+")) {
      const Op op = isOp("-") ? Op::Neg : Op::Pos;
      const Nesting nesting(*this);
      advance();
      auto n = makeNode(Kind::Unary, {parseUnary()});
      n->op = op;
      return n;
    }
    return parsePrimary();
  }
  NodePtr parsePrimary() {
    const Token t = m_tok;
    switch (t.type) {
      case Tok::Number:
      case Tok::String:
      case Tok::Date:
      case Tok::Logic: {
        advance();
        auto n = makeNode(Kind::Literal);
        n->literal = t.value;
        return n;
      }
      case Tok::LParen: {
        const Nesting nesting(*this);
        advance();
        NodePtr n = parseOr();
        if (m_tok.type != Tok::RParen) throw ParseError{QStringLiteral("\")\" fehlt"), m_tok.pos};
        advance();
        return n;
      }
      case Tok::Ident: {
        advance();
        // An identifier not followed by "(" is a field reference; with "(" it is a call.
        if (m_tok.type != Tok::LParen) {
          auto n = makeNode(Kind::Field);
          n->name = t.text;
          return n;
        }
        const Nesting nesting(*this);
        advance();
        std::vector<NodePtr> args;
        // An empty list is allowed, as in DATE(). A trailing comma, as in F(a,), fails when
        // parsePrimary meets the ")".
        if (m_tok.type != Tok::RParen) {
          for (;;) {
            args.push_back(parseOr());
            if (m_tok.type == Tok::Comma) {
              advance();
              continue;
            }
            break;
          }
        }
        if (m_tok.type != Tok::RParen) throw ParseError{QStringLiteral("\")\" fehlt"), m_tok.pos};
        advance();
        return call(t, std::move(args));
      }
      case Tok::End:
        throw ParseError{QStringLiteral("Ausdruck unvollständig"), t.pos};
      default:
        throw ParseError{QStringLiteral("Unerwartetes \"%1\"").arg(t.text), t.pos};
    }
  }

  // Built-in names are tried first, so a registered function with the same name as a built-in is
  // never reached. Otherwise the general registry wins over the scope's registry. The argument
  // count is checked only after the name has been resolved.
  NodePtr call(const Token& t, std::vector<NodePtr> args) {
    const int argc = int(args.size());
    auto n = makeNode(Kind::Builtin, std::move(args));
    n->name = t.text;
    int minArgs = 0, maxArgs = -1;
    if (const BuiltinInfo* b = findBuiltin(t.text)) {
      n->builtin = b->id;
      minArgs = b->minArgs;
      maxArgs = b->maxArgs;
    } else {
      const QString name = t.text.toUpper();
      auto it = registry().constFind(name);
      if (it == registry().constEnd() && m_scope != FunctionScope::General) {
        it = registry(m_scope).constFind(name);
        // Resetting to the general table's end gives the single not-found test below one iterator
        // to compare against.
        if (it == registry(m_scope).constEnd()) it = registry().constEnd();
      }
      if (it == registry().constEnd()) throw ParseError{QStringLiteral("Unbekannte Funktion %1").arg(t.text), t.pos};
      n->kind = Kind::Function;
      n->function = *it;
      minArgs = (*it)->minArgs;
      maxArgs = (*it)->maxArgs;
    }
    if (argc < minArgs || (maxArgs >= 0 && argc > maxArgs))
      throw ParseError{QStringLiteral("Falsche Anzahl Argumente für %1").arg(t.text), t.pos};
    return n;
  }

  Lexer m_lexer;
  FunctionScope m_scope;
  Token m_tok;
  int m_depth = 0;
};

// Readable source of a value for the text of built expressions.
QString literalText(const Value& v) {
  switch (v.type()) {
    case Value::Type::String: {
      const QString s = v.toString();
      const QChar q =
          s.contains(QLatin1Char('\'')) && !s.contains(QLatin1Char('"')) ? QLatin1Char('"') : QLatin1Char('\'');
      return q + s + q;
    }
    case Value::Type::Date: {
      const Date d = v.toDate();
      if (d.isEmpty()) return QStringLiteral("{}");
      return QStringLiteral("{^%1-%2-%3}")
          .arg(d.year(), 4, 10, QLatin1Char('0'))
          .arg(d.month(), 2, 10, QLatin1Char('0'))
          .arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    default:
      return v.display();
  }
}

}  // namespace

Expression Expression::parse(const QString& source) { return parse(source, FunctionScope::General); }

// Blank source gives an expression without a root and with an error message. A parse failure also
// leaves m_root null, and its 0-based position is shown 1-based, so index 4 reads "an Stelle 5".
Expression Expression::parse(const QString& source, FunctionScope scope) {
  Expression e;
  e.m_text = source;
  if (source.trimmed().isEmpty()) {
    e.m_error = QStringLiteral("Leerer Ausdruck");
    return e;
  }
  try {
    Parser p(source, scope);
    e.m_root = p.parseAll();
  } catch (const ParseError& err) {
    // A long source is shown by its start: the position says where the fault lies.
    const QString shown = source.size() > 80 ? source.left(77) + QStringLiteral("...") : source;
    e.m_error =
        QStringLiteral("Syntaxfehler im Ausdruck \"%1\" an Stelle %2: %3").arg(shown).arg(err.pos + 1).arg(err.message);
  }
  return e;
}

namespace {
// Null outside an evaluation; set for the duration of evaluate() and check().
thread_local const RecordContext* t_evaluating = nullptr;

// Names the record for the functions called while an expression is evaluated on it.
class EvaluatingOn {
 public:
  // Saving the previous pointer lets a registered function evaluate another expression on another
  // record, with the outer record restored when that inner evaluation ends.
  explicit EvaluatingOn(const RecordContext& context) : m_previous(t_evaluating) { t_evaluating = &context; }
  ~EvaluatingOn() { t_evaluating = m_previous; }
  EvaluatingOn(const EvaluatingOn&) = delete;
  EvaluatingOn& operator=(const EvaluatingOn&) = delete;

 private:
  const RecordContext* m_previous;
};
}  // namespace

const RecordContext* evaluationContext() { return t_evaluating; }

std::uint64_t evaluationWork() { return t_work; }

// Lets registered functions apply the same text-length limit. The EvalError becomes a VzError,
// which the Function case in evaluation converts back.
int textLength(double count, const QString& function) {
  try {
    return textCount(count, function.toLatin1().constData());
  } catch (const EvalError& e) {
    throw VzError(e.info);
  }
}

// Failure returns Nil, which a valid expression can also produce, so callers tell the two apart by
// the ErrorInfo. The error's arg defaults to the source text unless the error already names
// something, such as an unknown field.
Value Expression::evaluate(const RecordContext& context, ErrorInfo* error) const {
  if (!m_root) {
    if (error)
      *error = makeError(dbcode::kSyntax, 0, m_error.isEmpty() ? QStringLiteral("Leerer Ausdruck") : m_error,
                         QStringLiteral("EVALUATE"));
    return Value();
  }
  EvaluatingOn on(context);
  try {
    return evalNode(*m_root, context);
  } catch (const EvalError& e) {
    if (error) {
      *error = e.info;
      if (error->arg.isEmpty()) error->arg = m_text;
    }
    return Value();
  }
}

bool Expression::isTrue(const RecordContext& context) const {
  const Value v = evaluate(context);
  // Errors and non-logical results both count as false.
  return v.isLogic() && v.toLogic();
}

// Unlike evaluate(), this always puts the whole source text into the error's arg, even when an
// unknown field named itself. It still evaluates fully, so registered functions run and the work
// counter grows.
bool Expression::check(const RecordContext& context, ErrorInfo* error) const {
  ErrorInfo e;
  if (!m_root) {
    e = makeError(dbcode::kSyntax, 0, m_error.isEmpty() ? QStringLiteral("Leerer Ausdruck") : m_error,
                  QStringLiteral("EVALUATE"));
    e.arg = m_text;
    if (error) *error = e;
    return false;
  }
  EvaluatingOn on(context);
  try {
    evalNode(*m_root, context);
    return true;
  } catch (const EvalError& ev) {
    if (error) {
      *error = ev.info;
      error->arg = m_text;
    }
    return false;
  }
}

// The name is not checked here; an unknown field fails only when the expression is evaluated.
Expression Expression::field(const QString& name) {
  auto n = makeNode(Kind::Field);
  n->name = name.trimmed().toUpper();
  Expression e;
  e.m_root = n;
  e.m_text = name.trimmed();
  return e;
}

Expression Expression::literal(const Value& value) {
  auto n = makeNode(Kind::Literal);
  n->literal = value;
  Expression e;
  e.m_root = n;
  e.m_text = literalText(value);
  return e;
}

Expression Expression::constant(bool value) { return literal(value); }

// The new tree shares both operands' subtrees. When an operand is invalid, the left one's error is
// taken first.
Expression Expression::compare(const Expression& left, CompareOp op, const Expression& right) {
  Expression e;
  if (!left.isValid() || !right.isValid()) {
    e.m_error = left.isValid() ? right.m_error : left.m_error;
    return e;
  }
  auto n = makeNode(Kind::Compare, {left.m_root, right.m_root});
  n->cmp = op;
  e.m_root = n;
  // The operands' texts are joined directly around the operator text, without blanks or
  // parentheses.
  e.m_text = left.m_text + compareOpText(op) + right.m_text;
  return e;
}

Expression Expression::logicalAnd(const Expression& left, const Expression& right) {
  Expression e;
  if (!left.isValid() || !right.isValid()) {
    e.m_error = left.isValid() ? right.m_error : left.m_error;
    return e;
  }
  auto n = makeNode(Kind::And, {left.m_root, right.m_root});
  e.m_root = n;
  e.m_text = QStringLiteral("(%1) .AND. (%2)").arg(left.m_text, right.m_text);
  return e;
}

Expression Expression::logicalOr(const Expression& left, const Expression& right) {
  Expression e;
  if (!left.isValid() || !right.isValid()) {
    e.m_error = left.isValid() ? right.m_error : left.m_error;
    return e;
  }
  auto n = makeNode(Kind::Or, {left.m_root, right.m_root});
  e.m_root = n;
  e.m_text = QStringLiteral("(%1) .OR. (%2)").arg(left.m_text, right.m_text);
  return e;
}

Expression Expression::logicalNot(const Expression& operand) {
  Expression e;
  if (!operand.isValid()) {
    e.m_error = operand.m_error;
    return e;
  }
  auto n = makeNode(Kind::Not, {operand.m_root});
  e.m_root = n;
  e.m_text = QStringLiteral(".NOT. (%1)").arg(operand.m_text);
  return e;
}

// insert replaces an entry of the same name, while expressions already parsed keep calling the old
// entry through their shared_ptr.
void registerFunction(const QString& name, ExpressionFunction function, int minArgs, int maxArgs, FunctionScope scope) {
  auto entry = std::make_shared<FunctionEntry>();
  entry->name = name.trimmed().toUpper();
  entry->function = std::move(function);
  entry->minArgs = minArgs;
  entry->maxArgs = maxArgs;
  registry(scope).insert(entry->name, entry);
}

// Trees that were parsed earlier still hold the entry and keep working; only new parses fail to
// find the name.
void unregisterFunction(const QString& name, FunctionScope scope) { registry(scope).remove(name.trimmed().toUpper()); }

bool functionRegistered(const QString& name, FunctionScope scope) {
  const QString key = name.trimmed().toUpper();
  // Looks in the general table and the given scope's table, so built-in names are not reported as
  // registered.
  return registry().contains(key) || registry(scope).contains(key);
}

// Gives the same spellings the lexer accepts, so text built by compare() can be parsed again.
QString compareOpText(CompareOp op) {
  switch (op) {
    case CompareOp::Equal:
      return QStringLiteral("=");
    case CompareOp::ExactEqual:
      return QStringLiteral("==");
    case CompareOp::NotEqual:
      return QStringLiteral("<>");
    case CompareOp::Less:
      return QStringLiteral("<");
    case CompareOp::LessEqual:
      return QStringLiteral("<=");
    case CompareOp::Greater:
      return QStringLiteral(">");
    case CompareOp::GreaterEqual:
      return QStringLiteral(">=");
    case CompareOp::Contains:
      return QStringLiteral("$");
  }
  return {};
}

QString xbaseStr(double value, int length, int decimals) {
  const QByteArray t = formatNumber(value, length, decimals);
  // An empty formatNumber result is taken to mean the number does not fit, and the whole field
  // becomes asterisks, for example three of them when length is 3.
  if (t.isEmpty()) return QString(length, QLatin1Char('*'));
  return QString::fromLatin1(t);
}

}  // namespace vz::db
