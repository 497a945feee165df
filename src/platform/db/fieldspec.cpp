/*
 * Turns field values into the text a field shows, and reads such text back, according to the value
 * type. Numbers go through the field's own picture, or one built from its length and decimals.
 * Dates and logic values use fixed forms, and texts go through the picture when there is one.
 * transform and val work in opposite directions. emptyValue gives each type's blank value, and
 * defaultPicture gives the picture a field gets when it has none.
 */
#include "platform/db/fieldspec.h"

#include <algorithm>

#include "platform/base/picture.h"

namespace vz::db {

namespace {
// The digit places of a number field without picture: length less the point and the decimals.
QString numberPicture(int length, int decimals) {
  // Length 10 with 2 decimals gives 7 places, "9999999.99". Length 2 with 2 decimals would give
  // −1, so the max keeps at least one place: "9.99".
  const int places = std::max(length - (decimals > 0 ? decimals + 1 : 0), 1);
  QString p(places, u'9');
  if (decimals > 0) p += u'.' + QString(decimals, u'9');
  return p;
}

// A picture without 9 or # (empty, or only X) counts as having no digit places, so numbers fall
// back to numberPicture.
bool hasDigitPlaces(QStringView picture) { return picture.contains(u'9') || picture.contains(u'#'); }
}  // namespace

FieldSpec::FieldSpec(HyperLabel label, QChar valType, int length, int decimals, QString picture)
    : m_label(std::move(label)),
      m_type(valType.toUpper()),
      m_length(length),
      m_decimals(decimals),
      m_picture(std::move(picture)) {}

// "F" is mapped to "N" so that both show and read as numbers.
FieldSpec::FieldSpec(const FieldDef& field, QString picture)
    : FieldSpec(HyperLabel(field.name), field.type == u'F' ? QChar(u'N') : field.type, field.length, field.decimals,
                std::move(picture)) {}

QString FieldSpec::transform(const Value& value) const {
  switch (m_type.unicode()) {
    case u'N': {
      // A text held in a number field is read as a number; a text that is no number shows as 0.
      const double n = value.isString() ? readNumber(value.toString()).value_or(0.0) : value.toNumber();
      return vz::transform(
          n, hasDigitPlaces(m_picture) ? QStringView(m_picture) : QStringView(numberPicture(m_length, m_decimals)));
    }
    case u'D':
      return value.isString() ? value.toString() : dtoc(value.toDate());
    case u'L':
      return value.isString() ? value.toString() : (value.toLogic() ? QStringLiteral("T") : QStringLiteral("F"));
    case u'C':
      // A number in a text field goes through the picture only when the picture has digit places;
      // otherwise it falls through to the general text handling.
      if (value.isNumber() && hasDigitPlaces(m_picture)) return vz::transform(value.toNumber(), m_picture);
      [[fallthrough]];
    default:
      // Nil shows as the empty text, or as the picture applied to an empty text.
      if (value.isNil()) return m_picture.isEmpty() ? QString() : vz::transform(Value(QString()), m_picture);
      if (!value.isString()) return vz::transform(value, m_picture);
      return m_picture.isEmpty() ? value.toString() : vz::transform(QStringView(value.toString()), m_picture);
  }
}

Value FieldSpec::val(QStringView text) const {
  switch (m_type.unicode()) {
    case u'N': {
      const auto n = hasDigitPlaces(m_picture) ? readNumber(text, m_picture) : readNumber(text);
      // Rounds to the field's decimals: "12.345" with 2 decimals gives 12.35, and a text that is
      // no number gives 0.
      return roundHalfAway(n.value_or(0.0), m_decimals);
    }
    case u'D':
      return ctod(text);
    case u'L': {
      QString t = text.trimmed().toString().toUpper();
      // The leading point is dropped so ".T." reads like "T"; "J" and "Y" are also taken as true.
      if (t.startsWith(u'.')) t.remove(0, 1);
      return t.startsWith(u'T') || t.startsWith(u'Y') || t.startsWith(u'J');
    }
    default:
      return text.toString();
  }
}

Value FieldSpec::emptyValue() const {
  switch (m_type.unicode()) {
    case u'N':
      return 0.0;
    case u'D':
      return Date();
    case u'L':
      return false;
    case u'C':
    case u'M':
      return QString();
    default:
      return Value();
  }
}

QString defaultPicture(QChar valType, int length, int decimals) {
  switch (valType.toUpper().unicode()) {
    case 'C':
      return QString(length, QLatin1Char('X'));
    case 'N':
      if (decimals <= 0) return QString(length, QLatin1Char('9'));
      // Unlike numberPicture, a number too short for its point and decimals gets no picture:
      // length 3 with 2 decimals leaves 0 places and gives empty.
      if (length - decimals - 1 < 1) return {};
      return QString(length - decimals - 1, QLatin1Char('9')) + QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
    case 'D':
      return QStringLiteral("99.99.9999");
    default:
      return {};
  }
}

}  // namespace vz::db
