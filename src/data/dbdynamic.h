#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "data/dbabstract.h"
#include "platform/base/fieldspec.h"

namespace vz {

// A table server whose field specifications come from the table's own structure, with a
// picture by field type, looked up and changed by field name; fields are read and written by
// name as if they were properties; AUTOCLOSE decides whether the server closes when its last
// client leaves.
class DbDynamic : public DbAbstract {
  Q_OBJECT

 public:
  explicit DbDynamic(QObject* parent = nullptr) : DbAbstract(parent) {}
  DbDynamic(const QString& file, const db::OpenOptions& options = {}, QObject* parent = nullptr);

  bool autoClose() const { return m_autoClose; }
  void setAutoClose(bool on) { m_autoClose = on; }

  struct Entry {
    Symbol name;
    std::shared_ptr<FieldSpec> spec;
  };
  // One entry per field in field order; empty until setupFs() runs.
  const QList<Entry>& fieldSpecs() const { return m_fieldSpecs; }
  // Builds the specifications from the structure: "C" as many "X" as it is long, "N" nines with
  // the decimal point, "D" "99.99.9999", other types no picture.
  DbDynamic& setupFs();
  // The specification of the field; null when there is none.
  std::shared_ptr<FieldSpec> getFieldSpec(const QString& field) const;
  QString getPicture(const QString& field) const;
  DbDynamic& setPicture(const QString& field, const QString& picture);
  DbDynamic& setFieldSpec(const QString& field, std::shared_ptr<FieldSpec> spec);
  // A new specification with the same label name and caption, the given description and help
  // context (unset: the old ones), the old type, length and decimals, and no picture.
  DbDynamic& setDescription(const QString& field, const std::optional<QString>& description,
                            const std::optional<QString>& helpContext = std::nullopt);

  // Field access by name: the value of the table field of that name, nullopt for any other name.
  std::optional<Value> noIvarGet(const QString& name) const;
  // Stores into the table field of that name; false (and nothing done) for any other name.
  bool noIvarPut(const QString& name, const Value& value);

  // The permission to close comes from AUTOCLOSE, not from the caller.
  void unregisterClient(QObject* client, bool allowClose) override;

 private:
  int entryIndex(const QString& field) const;

  bool m_autoClose = true;
  QList<Entry> m_fieldSpecs;
};

}  // namespace vz
