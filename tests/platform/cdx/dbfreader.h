#pragma once

// A minimal reader of dBASE tables for the index tests: it yields the raw bytes of each field.

#include <QByteArray>
#include <QString>
#include <vector>

namespace vz::test {

class DbfReader {
 public:
  explicit DbfReader(const QString& path);
  int recordCount() const { return m_count; }
  // Raw field bytes (Windows-1252, as stored) of record `recno` (1-based).
  QByteArray field(int recno, const char* name) const;
  bool deleted(int recno) const;

 private:
  struct Field {
    QByteArray name;
    int offset = 0;
    int length = 0;
  };
  const char* record(int recno) const;
  QByteArray m_data;
  std::vector<Field> m_fields;
  int m_count = 0;
  int m_headerLength = 0;
  int m_recordLength = 0;
};

}  // namespace vz::test
