#pragma once

#include <QString>

#include "platform/base/value.h"
#include "platform/db/expression.h"

namespace vz::db {

// A filter condition whose values are bound, never spliced into expression source: an
// apostrophe in a payee or an account key can neither break the condition nor change what it
// selects. Each predicate carries the display text that windows show and printouts quote
// ("Konto=='4711           Lehrmittel '"); the text is for people only and is never parsed.
//
//   Predicate p = Predicate::equals("Konto", konto);                 // Konto=='…'
//   Predicate r = Predicate::compare("ctod(wann)", CompareOp::GreaterEqual, from)
//                 && Predicate::compare("ctod(wann)", CompareOp::LessEqual, to);
//   server.setFilter(p && r);
//
// The left side of a comparison is program text (a field name or a fixed expression such as
// "ctod(wann)" or "substr(konto,1,15)"); the right side is a value.
class Predicate {
 public:
  // No condition: every record passes; the text is empty.
  Predicate() = default;

  // left == value (exact comparison of the whole text); text "left=='value'".
  static Predicate equals(const QString& left, const Value& value);
  // left = value (xBase "=": over the value's length unless exact is on); text "left='value'".
  static Predicate matches(const QString& left, const Value& value);
  // Any comparison; for Contains the value is searched in left ("'value'$left").
  static Predicate compare(const QString& left, CompareOp op, const Value& value);
  // A condition given as fixed program text ("raus<>'  .  .    ' .and. .not. empty(raus)");
  // never pass text that contains user data. Check isValid().
  static Predicate expression(const QString& source);

  Predicate operator&&(const Predicate& other) const;
  Predicate operator||(const Predicate& other) const;
  Predicate operator!() const;
  // The same condition shown under another text (to reproduce a caption exactly).
  Predicate withText(const QString& text) const;

  bool isEmpty() const { return !m_expression.isValid() && m_error.isEmpty(); }
  bool isValid() const { return m_error.isEmpty(); }
  const QString& error() const { return m_error; }
  const QString& text() const { return m_text; }
  const Expression& condition() const { return m_expression; }

  // True when the record passes (always for the empty predicate); a condition that cannot be
  // evaluated on the record does not pass.
  bool test(const RecordContext& context) const;

 private:
  static Predicate make(Expression e, QString text);
  // An .AND./.OR. of this and other: the text joined by `word`, the first error kept.
  Predicate join(const Predicate& other, Expression both, const QString& word) const;
  bool isComposite() const { return m_composite; }

  Expression m_expression;
  QString m_text;
  QString m_error;
  bool m_composite = false;  // an .AND./.OR. whose text needs brackets inside another
};

// How a value shows in a predicate's text: strings between apostrophes exactly as stored,
// numbers without trailing zeros, dates as ctod('DD.MM.YYYY'), logicals .T./.F.
QString predicateValueText(const Value& value);

}  // namespace vz::db
