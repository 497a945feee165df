#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include "platform/base/value.h"
#include "platform/db/fielddef.h"

namespace vz::db {

// What a field holds and how it shows: the value type ('C' text, 'N' number, 'D' date, 'L' logic,
// 'M' memo), length, decimals and an optional display picture (platform/base/picture.h). Forms
// give one to each edit field; a table column gives its FieldDef.
//
//   FieldSpec amount("BETRAG", u'N', 10, 2);                      // "   1234,50"
//   FieldSpec total("SUMME", u'N', 10, 2, "9,999,999.99");        // "1.234.567,89"
//   FieldSpec time("ZEIT", u'C', 5, 0, "99:99");                  // 930 shows " 9:30"
class FieldSpec {
 public:
  FieldSpec() = default;
  FieldSpec(QString name, QChar valType, int length, int decimals = 0, QString picture = {});
  explicit FieldSpec(const FieldDef& field, QString picture = {});

  // The label's name ("BETRAG"); may be empty.
  const QString& name() const { return m_name; }
  // 'C', 'N', 'D', 'L' or 'M'; a null character for a spec that was never set.
  QChar valType() const { return m_type; }
  // A text column that holds a date ("DD.MM.YYYY") is given the type 'D' by its form.
  void setValType(QChar type) { m_type = type.toUpper(); }
  bool isValid() const { return !m_type.isNull(); }
  int length() const { return m_length; }
  int decimals() const { return m_decimals; }
  const QString& picture() const { return m_picture; }
  void setPicture(const QString& picture) { m_picture = picture; }

  // The value as the field shows it. Numbers: through the picture, else right-aligned at the
  // field's length with its decimals ("   1234,50"; "*" throughout when it does not fit). Dates:
  // "DD.MM.YYYY". Texts: through the picture, else as they are.
  QString transform(const Value& value) const;
  // The value of a shown text: a number (0 for a text that is no number), a date (empty when the
  // text is no date), a logic value, or the text.
  Value val(QStringView text) const;
  // 0, the empty date, false or the empty text.
  Value emptyValue() const;

  bool operator==(const FieldSpec&) const = default;

 private:
  QString m_name;
  QChar m_type;
  int m_length = 0;
  int m_decimals = 0;
  QString m_picture;
};

}  // namespace vz::db
