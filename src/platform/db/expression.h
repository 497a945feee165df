#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/base/error.h"
#include "platform/base/value.h"

// xBase expressions: index keys, filters, grid colour conditions and report fields.
//
//   Expression e = Expression::parse("fach=fach.and. (Preis_Eu=12.50.or. preis_Eu>12.50)");
//   if (!e.isValid()) qWarning() << e.error();
//   Value v = e.evaluate(server);          // any RecordContext: a DbServer, a RecordView …
//   bool pass = e.isTrue(server);          // logical result, anything else is false
//
// Language: field names in any case; 'text' and "text"; numbers (12.50); .T. .F.; dates as
// {^2014-12-31}, {31.12.2014} or {} (empty); + - * / %; = == <> # != < <= > >= $; .AND. .OR.
// .NOT. and !; parentheses; the built-in functions UPPER LOWER TRIM RTRIM LTRIM ALLTRIM SUBSTR
// LEFT RIGHT STR VAL CTOD DTOC DTOS STOD YEAR MONTH DAY DATE EMPTY IIF RECNO DELETED PADL PADR
// STRZERO AT LEN ROUND INT ABS; and program functions registered by name (registerFunction).
//
// Meaning as in xBase: "=" on strings compares over the right side's length (an empty right
// side is always equal) unless exact comparison is on (setExact), "==" compares exactly, "<" and
// the other orderings compare like "=" over the right side's length; CTOD always reads
// "DD.MM.YYYY" and gives the empty date for a blank or invalid text; "+" joins strings and adds
// days to dates; "-" of two dates counts days.
//
// Values that come from outside (what a user typed, a field of the current record) never become
// expression source: build a Predicate with bound values instead (predicate.h).
namespace vz::db {

// What an expression reads: field values by name, and the record number and deleted flag that
// RECNO() and DELETED() give. Field indexes are 0-based and stable for one layoutKey().
class RecordContext {
 public:
  virtual ~RecordContext() = default;
  // 0-based index of the field (name in any case), -1 when there is none.
  virtual int fieldIndex(QStringView name) const = 0;
  virtual Value fieldValue(int index) const = 0;
  virtual std::uint32_t recNo() const { return 0; }
  virtual bool deleted() const { return false; }
  // Identifies the field layout: an expression remembers the indexes it resolved per key, so
  // contexts of one table share one key and a context whose fields change must change its key.
  virtual std::uint64_t layoutKey() const = 0;
  // A fresh key for a context of its own layout.
  static std::uint64_t newLayoutKey();
};

// A context of named values (report variables, tests, a dialog's fields).
class MapContext : public RecordContext {
 public:
  MapContext() : m_key(newLayoutKey()) {}
  void set(const QString& name, const Value& value);
  int fieldIndex(QStringView name) const override;
  Value fieldValue(int index) const override;
  std::uint32_t recNo() const override { return m_recNo; }
  bool deleted() const override { return m_deleted; }
  std::uint64_t layoutKey() const override { return m_key; }
  void setRecNo(std::uint32_t recno) { m_recNo = recno; }
  void setDeleted(bool deleted) { m_deleted = deleted; }

 private:
  QHash<QString, int> m_index;
  QList<Value> m_values;
  std::uint32_t m_recNo = 0;
  bool m_deleted = false;
  std::uint64_t m_key;
};

namespace expr {
struct Node;
}

// Where a registered function may be called: from every expression, or only from the
// expressions of report definitions.
enum class FunctionScope { General, Report };

enum class CompareOp { Equal, ExactEqual, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };
// The operator as xBase source writes it: "=", "==", "<>", "<", "<=", ">", ">=", "$".
QString compareOpText(CompareOp op);

class Expression {
 public:
  // An empty expression: not valid, evaluates to nil.
  Expression() = default;
  // Parses xBase source; check isValid().
  static Expression parse(const QString& source);
  // Parses with the functions of a scope besides the general ones (report expressions).
  static Expression parse(const QString& source, FunctionScope scope);

  bool isValid() const { return m_root != nullptr; }
  bool isEmpty() const { return m_text.trimmed().isEmpty(); }
  // The source text (for expressions built from parts: a readable rendering).
  const QString& text() const { return m_text; }
  // Why parsing failed (German, with the position), empty when valid.
  const QString& error() const { return m_error; }

  // Evaluates against a record. On failure (unknown field, wrong types, division by zero) the
  // result is nil and *error, when given, says why; evaluation never throws.
  Value evaluate(const RecordContext& context, ErrorInfo* error = nullptr) const;
  // True only for a logical .T. result.
  bool isTrue(const RecordContext& context) const;
  // Evaluates once to find unknown fields and type errors before the expression is put to use
  // (a filter, an index key); fills *error and answers false when it fails.
  bool check(const RecordContext& context, ErrorInfo* error = nullptr) const;

  // Building blocks for expressions made of bound values rather than source text.
  static Expression field(const QString& name);
  static Expression literal(const Value& value);
  static Expression compare(const Expression& left, CompareOp op, const Expression& right);
  static Expression logicalAnd(const Expression& left, const Expression& right);
  static Expression logicalOr(const Expression& left, const Expression& right);
  static Expression logicalNot(const Expression& operand);
  static Expression constant(bool value);

 private:
  std::shared_ptr<const expr::Node> m_root;
  QString m_text;
  QString m_error;
};

// Program functions callable by name from expressions (WEEK, EURO2DM, GETRECHNUNGSJAHR …).
// A function receives its evaluated arguments; it reports a failure by throwing VzError, which
// evaluation turns into its error result. Registration replaces a function of the same name;
// an expression resolves its functions when it is parsed.
using ExpressionFunction = std::function<Value(std::span<const Value> args)>;
void registerFunction(const QString& name, ExpressionFunction function, int minArgs = 0, int maxArgs = -1,
                      FunctionScope scope = FunctionScope::General);
void unregisterFunction(const QString& name, FunctionScope scope = FunctionScope::General);
// Whether a function of that name is registered for the scope (general ones count for both).
bool functionRegistered(const QString& name, FunctionScope scope = FunctionScope::General);

// The record the current evaluation reads (null outside one): program functions that take a
// field or variable by name read it here.
const RecordContext* evaluationContext();

// The work of every evaluation on this thread so far, in steps of roughly a nanosecond: 16 per
// node evaluated plus one per character of every text a node gave. Callers that evaluate expressions from outside
// (report definitions) take the difference around their evaluations to bound what those may cost.
std::uint64_t evaluationWork();

// The longest text an expression may build (PADL, STR, "+" …): far beyond any key, filter or
// report field, and small enough that a hostile definition cannot exhaust memory or time.
inline constexpr qsizetype kMaxTextLength = 65535;
// The deepest an expression may nest (parentheses, operators, function calls, a chain of "+"):
// deeper source is refused when it is parsed, so that no walk over it can run out of stack.
inline constexpr int kMaxExpressionDepth = 128;
// A character count asked of a function that builds text: 0 for a negative or invalid count;
// throws VzError (for program functions) when the text would exceed kMaxTextLength. Evaluation
// reports that limit with the code dbcode::kTextTooLong.
int textLength(double count, const QString& function);

// The text STR() gives: `value` right-aligned in `length` characters with `decimals` decimals,
// rounded half away from zero; asterisks when it does not fit.
QString xbaseStr(double value, int length = 10, int decimals = 0);

}  // namespace vz::db
