#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include "platform/base/hyperlabel.h"
#include "platform/base/value.h"
#include "platform/db/fielddef.h"

namespace vz::db {

// What a field holds and how it shows: a label, the value type ('C' text, 'N' number, 'D' date,
// 'L' logic, 'M' memo), length, decimals and an optional display picture
// (platform/base/picture.h). Table classes describe their fields with it, and edit fields take
// type, length, decimals and picture from it.
//
//   FieldSpec amount(u"BETRAG"_s, u'N', 10, 2);                   // "   1234,50"
//   FieldSpec total(u"SUMME"_s, u'N', 10, 2, u"9,999,999.99"_s);  // "1.234.567,89"
//   FieldSpec time(u"ZEIT"_s, u'C', 5, 0, u"99:99"_s);            // 930 shows " 9:30"
class FieldSpec {
 public:
  FieldSpec() = default;
  FieldSpec(HyperLabel label, QChar valType, int length, int decimals = 0, QString picture = {});
  // A table column: "F" counts as "N".
  explicit FieldSpec(const FieldDef& field, QString picture = {});
  virtual ~FieldSpec() = default;
  FieldSpec(const FieldSpec&) = default;
  FieldSpec(FieldSpec&&) = default;
  FieldSpec& operator=(const FieldSpec&) = default;
  FieldSpec& operator=(FieldSpec&&) = default;

  const HyperLabel& hyperLabel() const { return m_label; }
  void setHyperLabel(HyperLabel label) { m_label = std::move(label); }
  const Symbol& nameSym() const { return m_label.name; }

  // 'C', 'N', 'D', 'L' or 'M'; a null character for a spec that was never set.
  QChar valType() const { return m_type; }
  // A text column that holds a date ("DD.MM.YYYY") is given the type 'D' by its form.
  void setValType(QChar type) { m_type = type.toUpper(); }
  bool isValid() const { return !m_type.isNull(); }
  int length() const { return m_length; }
  int decimals() const { return m_decimals; }
  const QString& picture() const { return m_picture; }
  void setPicture(QString picture) { m_picture = std::move(picture); }

  // The value as the field shows it. Numbers: through the picture, else right-aligned at the
  // field's length with its decimals ("   1234,50"; "*" throughout when it does not fit). Dates:
  // "DD.MM.YYYY". Logic values: "T"/"F". Texts: through the picture, else as they are.
  QString transform(const Value& value) const;
  // The value of a shown text: a number rounded to the decimals (0 for a text that is no
  // number), a date (empty when the text is no date), a logic value ("T", ".T.", "J", "Y" …
  // true, anything else false), or the text.
  Value val(QStringView text) const;
  // 0, the empty date, false or the empty text.
  Value emptyValue() const;

  bool operator==(const FieldSpec&) const = default;

 private:
  HyperLabel m_label;
  QChar m_type;
  int m_length = 0;
  int m_decimals = 0;
  QString m_picture;
};

// The picture a field of this type and size gets when it has none of its own: "C" as many "X"
// as it is long; "N" nines with a "." before the decimals; "D" "99.99.9999"; else empty. A
// number field too short for its decimals gets no picture.
QString defaultPicture(QChar valType, int length, int decimals);

}  // namespace vz::db
