#pragma once

#include <QString>
#include <optional>
#include <span>

#include "platform/base/value.h"

namespace vz {

// Base of the configuration stores (INI files, the registry): typed values and binary values on
// top of three string operations that a store supplies. Typed values are stored as text: a date
// as "YYYYMMDD", a logic value as ".T."/".F.", a number as its text, bytes as two hexadecimal
// digits each.
class UtlConfigFile {
 public:
  virtual ~UtlConfigFile() = default;

  // The store's string operations; the base does nothing.
  virtual QString getString(const QString& section, const QString& key,
                            const QString& defaultValue = QStringLiteral(" ")) const;
  virtual UtlConfigFile& writeString(const QString& section, const QString& key, const QString& value);
  virtual UtlConfigFile& setString(const QString& section, const QString& key, const QString& value);

  QString getStringUpper(const QString& section, const QString& key,
                         const QString& defaultValue = QStringLiteral(" ")) const;

  // The stored text read as the type (the default's type when none is given): String, Date,
  // Logic (true for ".T." in any case) or Number; nil for other types.
  Value getValue(const QString& section, const QString& key, const Value& defaultValue = Value(" "),
                 std::optional<Value::Type> type = std::nullopt) const;
  UtlConfigFile& writeValue(const QString& section, const QString& key, const Value& value);
  UtlConfigFile& setValue(const QString& section, const QString& key, const Value& value);

  // Fills `memory` from the stored hexadecimal pairs (missing digits give 0); returns the text.
  QString getBinary(const QString& section, const QString& key, std::span<unsigned char> memory) const;
  UtlConfigFile& writeBinary(const QString& section, const QString& key, std::span<const unsigned char> memory);

 protected:
  UtlConfigFile() = default;
  UtlConfigFile(const UtlConfigFile&) = default;
  UtlConfigFile& operator=(const UtlConfigFile&) = default;
};

}  // namespace vz
