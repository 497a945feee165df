/*
 * Turns field values into the text a field shows and reads typed text back into values, both
 * steered by the field's upper-cased type letter, length, decimals and optional picture. A picture
 * of the field's own takes over display for every type; defaultPicture supplies the number picture
 * otherwise. Reading yields nullopt for text that is no value of the type, so callers can reject
 * the entry.
 */
#include "platform/base/fieldspec.h"

#include "platform/base/date.h"
#include "platform/base/picture.h"

namespace vz {

FieldSpec::FieldSpec(HyperLabel label, QChar valType, int length, int decimals)
    : m_label(std::move(label)), m_type(valType.toUpper()), m_length(length), m_decimals(decimals) {}

QString FieldSpec::transform(const Value& value) const {
  if (!m_picture.isEmpty()) return vz::transform(value, m_picture);
  switch (m_type.unicode()) {
    case 'N': {
      const QString pic = defaultPicture(m_type, m_length, m_decimals);
      // The number goes through toNumber only when the default picture is not empty.
      return pic.isEmpty() ? vz::transform(value, pic) : vz::transform(value.toNumber(), pic);
    }
    case 'D':
      return dtoc(value.toDate());
    case 'L':
      return value.toLogic() ? QStringLiteral("T") : QStringLiteral("F");
    default: {
      QString text = value.isString() ? value.toString() : (value.isNil() ? QString() : value.display());
      // Truncation is on, so text longer than the field is cut: length 5 and "Meier-Schulz" give
      // "Meier". A length of 0 leaves the text as it is.
      if (m_length > 0) text = text.leftJustified(m_length, QLatin1Char(' '), true);
      return text;
    }
  }
}

std::optional<Value> FieldSpec::val(QStringView text) const {
  switch (m_type.unicode()) {
    case 'N': {
      // Blank input reads as zero, not as a failure.
      if (text.trimmed().isEmpty()) return Value(0.0);
      const std::optional<double> n = m_picture.isEmpty() ? readNumber(text) : readNumber(text, m_picture);
      if (!n) return std::nullopt;
      // The number is rounded to the field's decimals, half away from zero: 1.25 with one decimal
      // gives 1.3.
      return Value(roundHalfAway(*n, m_decimals));
    }
    case 'D': {
      const QStringView t = text.trimmed();
      if (t.isEmpty() || text == QLatin1StringView(kEmptyDateText)) return Value(Date());
      const Date d = ctod(t);
      if (d.isEmpty()) return std::nullopt;
      return Value(d);
    }
    case 'L': {
      const QString t = text.trimmed().toString().toUpper();
      // Only these spellings are accepted, in any case and with surrounding blanks. Any other
      // text, such as "X", gives nullopt.
      if (t.isEmpty() || t == u"F" || t == u".F." || t == u"N") return Value(false);
      if (t == u"T" || t == u".T." || t == u"Y" || t == u"J") return Value(true);
      return std::nullopt;
    }
    default:
      // Character text is kept untrimmed, with its blanks.
      return Value(text.toString());
  }
}

QString defaultPicture(QChar valType, int length, int decimals) {
  switch (valType.toUpper().unicode()) {
    case 'C':
      return QString(length, QLatin1Char('X'));
    case 'N':
      if (decimals <= 0) return QString(length, QLatin1Char('9'));
      // Room is needed for at least one integer digit and the point. Length 8 with 2 decimals
      // gives "99999.99". Length 3 with 2 decimals leaves 0 digits, so there is no picture.
      if (length - decimals - 1 < 1) return {};
      return QString(length - decimals - 1, QLatin1Char('9')) + QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
    case 'D':
      return QStringLiteral("99.99.9999");
    default:
      return {};
  }
}

}  // namespace vz
