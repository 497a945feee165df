#pragma once

#include <QChar>
#include <QString>
#include <optional>

#include "platform/base/value.h"

namespace vz {

// The label of a field, a table or a window: the name it answers to, a caption, a description
// and the help topic.
struct HyperLabel {
  Symbol name;
  QString caption;
  QString description;
  QString helpContext;
  bool operator==(const HyperLabel&) const = default;
};

// What a field is: type letter ('C', 'N', 'D', 'L', 'M'), length, decimals and an optional
// display picture. Table classes describe their fields with it, and edit fields take type,
// length, decimals and picture from it.
class FieldSpec {
 public:
  FieldSpec() = default;
  FieldSpec(HyperLabel label, QChar valType, int length, int decimals = 0);
  virtual ~FieldSpec() = default;

  const HyperLabel& hyperLabel() const { return m_label; }
  void setHyperLabel(HyperLabel label) { m_label = std::move(label); }
  const Symbol& nameSym() const { return m_label.name; }

  QChar valType() const { return m_type; }
  int length() const { return m_length; }
  int decimals() const { return m_decimals; }

  const QString& picture() const { return m_picture; }
  void setPicture(QString picture) { m_picture = std::move(picture); }

  // The value as the field shows it: through the picture when there is one, else at the
  // field's width ("N": right-aligned with its decimals and "," as decimal separator; "D":
  // "DD.MM.YYYY"; "L": "T"/"F"; "C": padded with blanks).
  QString transform(const Value& value) const;
  // Reads text typed for the field back into a value of the field's type; nullopt when it is
  // no such value (a number that does not read, a date that does not exist).
  std::optional<Value> val(QStringView text) const;

 private:
  HyperLabel m_label;
  QChar m_type = QLatin1Char('C');
  int m_length = 0;
  int m_decimals = 0;
  QString m_picture;
};

// The picture a field of this type and size gets when it has none of its own: "C" as many "X"
// as it is long; "N" nines with a "." before the decimals; "D" "99.99.9999"; else empty. A
// number field too short for its decimals gets no picture.
QString defaultPicture(QChar valType, int length, int decimals);

}  // namespace vz
