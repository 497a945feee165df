/*
 * Builds filter conditions from a parsed left side and a literal right-side value, and pairs each
 * with a display text. make records an invalid expression's error. The logical operators merge two
 * predicates' expressions, bracket composite texts and keep the first error. test evaluates the
 * stored expression against a record.
 */
#include "platform/db/predicate.h"

#include "platform/base/date.h"

namespace vz::db {

QString predicateValueText(const Value& value) {
  switch (value.type()) {
    case Value::Type::String:
      // The string goes into the display text as stored; the value itself stays bound as a literal
      // and is never parsed from this text.
      return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    case Value::Type::Date:
      return QStringLiteral("ctod('%1')").arg(dtoc(value.toDate()));
    default:
      return value.display();
  }
}

Predicate Predicate::make(Expression e, QString text) {
  Predicate p;
  // An invalid expression without its own message gets a generic one, so isEmpty never holds for
  // it.
  if (!e.isValid()) p.m_error = e.error().isEmpty() ? QStringLiteral("Ungültige Bedingung") : e.error();
  p.m_expression = std::move(e);
  p.m_text = std::move(text);
  return p;
}

Predicate Predicate::compare(const QString& left, CompareOp op, const Value& value) {
  const Expression lhs = Expression::parse(left);
  if (!lhs.isValid()) return make(lhs, left);
  const Expression rhs = Expression::literal(value);
  // For Contains the operands are swapped: the value is the needle and left is the haystack, shown
  // as 'value'$left.
  if (op == CompareOp::Contains)
    return make(Expression::compare(rhs, op, lhs), predicateValueText(value) + QLatin1Char('$') + left);
  return make(Expression::compare(lhs, op, rhs), left + compareOpText(op) + predicateValueText(value));
}

Predicate Predicate::equals(const QString& left, const Value& value) {
  return compare(left, CompareOp::ExactEqual, value);
}

Predicate Predicate::matches(const QString& left, const Value& value) { return compare(left, CompareOp::Equal, value); }

Predicate Predicate::expression(const QString& source) { return make(Expression::parse(source), source); }

Predicate Predicate::operator&&(const Predicate& other) const {
  // For AND an empty predicate (all records pass) is neutral, so the other side is returned
  // unchanged.
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  return join(other, Expression::logicalAnd(m_expression, other.m_expression), QStringLiteral(" .and. "));
}

Predicate Predicate::operator||(const Predicate& other) const {
  // For OR an empty side already passes every record, so the result is the empty predicate.
  if (isEmpty() || other.isEmpty()) return Predicate();
  return join(other, Expression::logicalOr(m_expression, other.m_expression), QStringLiteral(" .or. "));
}

Predicate Predicate::join(const Predicate& other, Expression both, const QString& word) const {
  const auto part = [](const Predicate& p) {
    return p.m_composite ? QLatin1Char('(') + p.m_text + QLatin1Char(')') : p.m_text;
  };
  Predicate p = make(std::move(both), part(*this) + word + part(other));
  // When both sides carry errors, this side's error wins.
  if (!isValid())
    p.m_error = m_error;
  else if (!other.isValid())
    p.m_error = other.m_error;
  p.m_composite = true;
  return p;
}

Predicate Predicate::operator!() const {
  // NOT of "every record passes" is a constant false, so no record passes.
  if (isEmpty()) return make(Expression::constant(false), QStringLiteral(".not. .t."));
  Predicate p = make(Expression::logicalNot(m_expression), QStringLiteral(".not. (") + m_text + QLatin1Char(')'));
  if (!isValid()) p.m_error = m_error;
  return p;
}

Predicate Predicate::withText(const QString& text) const {
  Predicate p = *this;
  p.m_text = text;
  return p;
}

bool Predicate::test(const RecordContext& context) const {
  if (isEmpty()) return true;
  return m_expression.isTrue(context);
}

}  // namespace vz::db
