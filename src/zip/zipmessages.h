#pragma once

#include <QString>
#include <stdexcept>

#include "platform/base/value.h"

namespace vz {

// The zip library's message texts (numbers 10101 to 11047); empty for an unknown number.
QString loadResString(int id);

// A numbered zip error raised inside the directory reader, the conversions and disk spanning,
// caught by the operation that started them and shown through the archive object.
class UtlZipFileError : public std::runtime_error {
 public:
  // `argument`: a number or text fills the message's one conversion; a logic value says whether
  // a box is shown.
  explicit UtlZipFileError(int number, const Value& argument = {}, QString routine = {});
  // An error of that number told in a text of its own (one that names the volume or entry).
  static UtlZipFileError withText(int number, const QString& description);
  int nResident() const { return m_nResident; }
  bool lDisplayMsg() const { return m_lDisplayMsg; }
  const QString& description() const { return m_description; }
  const QString& routine() const { return m_routine; }

 private:
  int m_nResident;
  bool m_lDisplayMsg = true;
  QString m_description;
  QString m_routine;
};

}  // namespace vz
