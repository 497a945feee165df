#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "platform/base/date.h"

namespace vz {

// Symbols are case-insensitive names; they are kept in upper case.
struct Symbol {
  QString name;
  Symbol() = default;
  explicit Symbol(QString n) : name(std::move(n).toUpper()) {}
  bool isEmpty() const { return name.isEmpty(); }
  bool operator==(const Symbol&) const = default;
};

// Reference to any object the program keeps in a dynamically typed slot (fonts, brushes,
// windows, servers …). Ownership is shared; the holder decides when to release it.
using ObjectRef = std::shared_ptr<void>;

// The dynamically typed value of the xBase world: nil, logic, number, string, date, symbol,
// object reference.
class Value {
 public:
  enum class Type { Nil, Logic, Number, String, Date, Symbol, Object };

  Value() = default;
  Value(bool b) : m_v(b) {}
  Value(int n) : m_v(static_cast<double>(n)) {}
  Value(long n) : m_v(static_cast<double>(n)) {}
  Value(long long n) : m_v(static_cast<double>(n)) {}
  Value(double n) : m_v(n) {}
  Value(const QString& s) : m_v(s) {}
  Value(QString&& s) : m_v(std::move(s)) {}
  Value(const char* s) : m_v(QString::fromUtf8(s)) {}
  Value(Date d) : m_v(d) {}
  Value(Symbol s) : m_v(std::move(s)) {}
  Value(ObjectRef o) : m_v(std::move(o)) {}

  Type type() const { return static_cast<Type>(m_v.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isLogic() const { return type() == Type::Logic; }
  bool isNumber() const { return type() == Type::Number; }
  bool isString() const { return type() == Type::String; }
  bool isDate() const { return type() == Type::Date; }
  bool isSymbol() const { return type() == Type::Symbol; }
  bool isObject() const { return type() == Type::Object; }

  // Accessors give the type's empty value when the value holds another type.
  bool toLogic() const;
  double toNumber() const;
  QString toString() const;
  Date toDate() const;
  Symbol toSymbol() const;
  ObjectRef toObject() const;

  // xBase EMPTY(): nil, .F., 0, blank string, empty date, empty symbol, null object.
  bool isEmpty() const;

  // Same type and same value (strings exactly); used by the store and by tests.
  bool operator==(const Value& other) const;

  // Text for messages and logs: numbers without trailing zeros, dates "DD.MM.YYYY", logic
  // ".T."/".F.", nil "NIL".
  QString display() const;

  // One-letter type code as xBase's VALTYPE: U L N C D S O.
  QChar typeCode() const;

 private:
  std::variant<std::monostate, bool, double, QString, Date, Symbol, ObjectRef> m_v;
};

// xBase string comparison. Non-exact "=" compares over the right side's length (an empty right
// side is always equal); exact "==" compares the whole strings. Trailing blanks of the left side
// do not matter in the non-exact form when the right side is longer only by blanks.
bool stringEquals(QStringView left, QStringView right, bool exact);

// Ordering of two values of the same type (-1, 0, 1); strings by code point, dates with the empty
// date first, .F. before .T.; values of different types are unordered and give std::nullopt.
std::optional<int> compareValues(const Value& a, const Value& b);

}  // namespace vz
