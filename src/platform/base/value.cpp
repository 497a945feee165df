/*
 * Implements the xBase value: typed accessors that fall back to each type's empty value,
 * EMPTY()-style emptiness, display text, VALTYPE letters, string equality in its exact and
 * non-exact forms, and an ordering of values of one type.
 */
#include "platform/base/value.h"

#include <cmath>

namespace vz {

bool Value::toLogic() const { return isLogic() && std::get<bool>(m_v); }
double Value::toNumber() const { return isNumber() ? std::get<double>(m_v) : 0.0; }
QString Value::toString() const { return isString() ? std::get<QString>(m_v) : QString(); }
Date Value::toDate() const { return isDate() ? std::get<Date>(m_v) : Date(); }
Symbol Value::toSymbol() const { return isSymbol() ? std::get<Symbol>(m_v) : Symbol(); }
ObjectRef Value::toObject() const { return isObject() ? std::get<ObjectRef>(m_v) : ObjectRef(); }

// A string of blanks counts as empty, e.g. "   "; a number is empty only at exactly 0.0.
bool Value::isEmpty() const {
  switch (type()) {
    case Type::Nil:
      return true;
    case Type::Logic:
      return !toLogic();
    case Type::Number:
      return toNumber() == 0.0;
    case Type::String:
      return toString().trimmed().isEmpty();
    case Type::Date:
      return toDate().isEmpty();
    case Type::Symbol:
      return toSymbol().isEmpty();
    case Type::Object:
      return !toObject();
  }
  return true;
}

// Compares the variants: values holding different types are never equal, so 1 and "1" differ, and
// object references compare as shared_ptr, by pointer.
bool Value::operator==(const Value& other) const { return m_v == other.m_v; }

QString Value::display() const {
  switch (type()) {
    case Type::Nil:
      return QStringLiteral("NIL");
    case Type::Logic:
      return toLogic() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Type::Number: {
      const double n = toNumber();
      // Whole numbers below 1e15 in magnitude print without decimals, e.g. 42.0 gives "42"; others
      // print with ten decimals and lose their trailing zeros, e.g. 2.5 gives "2.5".
      if (std::floor(n) == n && std::fabs(n) < 1e15) return QString::number(static_cast<long long>(n));
      QString text = QString::number(n, 'f', 10);
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      return text;
    }
    case Type::String:
      return toString();
    case Type::Date:
      return dtoc(toDate());
    case Type::Symbol:
      return toSymbol().name;
    case Type::Object:
      return toObject() ? QStringLiteral("{Object}") : QStringLiteral("NULL_OBJECT");
  }
  return {};
}

QChar Value::typeCode() const {
  static constexpr char kCodes[] = "ULNCDSO";
  // The letters follow the Type order, U for Nil through O for Object, which type() takes from the
  // variant's index.
  return QLatin1Char(kCodes[static_cast<int>(type())]);
}

bool stringEquals(QStringView left, QStringView right, bool exact) {
  if (exact) return left == right;
  if (right.isEmpty()) return true;
  // Non-exact examples: "ABC" = "AB" is true, "AB" = "AB  " is true through the blank check below,
  // but "AB" = "ABC" is false.
  if (left.size() >= right.size()) return left.left(right.size()) == right;
  // A shorter left side equals only when the rest of the right side is blank.
  if (right.left(left.size()) != left) return false;
  for (qsizetype i = left.size(); i < right.size(); ++i)
    if (right[i] != QLatin1Char(' ')) return false;
  return true;
}

std::optional<int> compareValues(const Value& a, const Value& b) {
  if (a.type() != b.type()) return std::nullopt;
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (a.type()) {
    case Value::Type::Nil:
      return 0;
    case Value::Type::Logic:
      return cmp(a.toLogic(), b.toLogic());
    case Value::Type::Number:
      return cmp(a.toNumber(), b.toNumber());
    case Value::Type::String: {
      // QString::compare here is case-sensitive and compares UTF-16 code units.
      const int c = a.toString().compare(b.toString());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Value::Type::Date:
      return cmp(a.toDate().julian(), b.toDate().julian());
    case Value::Type::Symbol: {
      const int c = a.toSymbol().name.compare(b.toSymbol().name);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Value::Type::Object:
      // Object references are never ordered, not even two null ones.
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vz
