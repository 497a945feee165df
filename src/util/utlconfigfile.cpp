/*
 * Builds typed and binary settings on three string operations: values turn into text when written
 * and are parsed back by the wanted type when read. The base string operations return empty text
 * and store nothing, so real results come from a store that overrides them.
 */
#include "util/utlconfigfile.h"

#include "util/hexdump.h"

namespace vz {
namespace {

// Text form of a value as stored: dates as "YYYYMMDD", everything else as shown.
QString storedText(const Value& v) { return v.isDate() ? dtos(v.toDate()) : v.display(); }

int hexDigit(QChar c) {
  // Gives -1 for anything that is not a hexadecimal digit; lower case passes through toUpper.
  const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
  return d;
}

}  // namespace

QString UtlConfigFile::getString(const QString&, const QString&, const QString&) const { return {}; }
UtlConfigFile& UtlConfigFile::writeString(const QString&, const QString&, const QString&) { return *this; }
UtlConfigFile& UtlConfigFile::setString(const QString&, const QString&, const QString&) { return *this; }

QString UtlConfigFile::getStringUpper(const QString& section, const QString& key, const QString& defaultValue) const {
  return getString(section, key, defaultValue).toUpper();
}

Value UtlConfigFile::getValue(const QString& section, const QString& key, const Value& defaultValue,
                              std::optional<Value::Type> type) const {
  // The default is handed over as stored text, the same form the conversion below parses.
  const QString s = getString(section, key, storedText(defaultValue));
  switch (type.value_or(defaultValue.type())) {
    case Value::Type::String:
      return s;
    case Value::Type::Date:
      return stod(s);
    case Value::Type::Logic:
      return s.toUpper() == QLatin1String(".T.");
    case Value::Type::Number: {
      bool ok = false;
      QString t = s.trimmed();
      // Commas count as decimal points, so "3,5" reads as 3.5; text that still fails to parse
      // gives 0.
      t.replace(QLatin1Char(','), QLatin1Char('.'));
      const double n = t.toDouble(&ok);
      return ok ? n : 0.0;
    }
    default:
      return {};
  }
}

UtlConfigFile& UtlConfigFile::writeValue(const QString& section, const QString& key, const Value& value) {
  return writeString(section, key, storedText(value));
}

UtlConfigFile& UtlConfigFile::setValue(const QString& section, const QString& key, const Value& value) {
  return writeValue(section, key, value);
}

QString UtlConfigFile::getBinary(const QString& section, const QString& key, std::span<unsigned char> memory) const {
  const QString text = getString(section, key, QString());
  // Byte i comes from characters 2i and 2i+1: "1G" gives 1, a lone trailing "A" gives 10, and
  // bytes past the text's end become 0.
  for (size_t i = 0; i < memory.size(); ++i) {
    const qsizetype at = static_cast<qsizetype>(2 * i);
    int byte = 0;
    // Like reading "0x" + the pair: the valid leading digits count.
    for (qsizetype j = at; j < at + 2 && j < text.size(); ++j) {
      const int d = hexDigit(text[j]);
      if (d < 0) break;
      byte = byte * 16 + d;
    }
    memory[i] = static_cast<unsigned char>(byte);
  }
  return text;
}

UtlConfigFile& UtlConfigFile::writeBinary(const QString& section, const QString& key,
                                          std::span<const unsigned char> memory) {
  QString text;
  // Keeps the last two characters of each byte's hexDumpValue text.
  for (unsigned char b : memory) text += hexDumpValue(static_cast<int>(b)).right(2);
  return writeString(section, key, text);
}

}  // namespace vz
