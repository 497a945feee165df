/*
 * Builds one field specification per field from the table's structure and keeps them in field
 * order, each looked up by its trimmed name. Changes either edit a specification in place
 * (picture) or swap in a new one (description, whole specification). Field reads and writes by
 * name pass to the table only when it is open and has the field. Closing on the last client's
 * departure follows AUTOCLOSE.
 */
#include "data/dbdynamic.h"

namespace vz {

DbDynamic::DbDynamic(const QString& file, const db::OpenOptions& options, QObject* parent) : DbAbstract(parent) {
  // AUTOCLOSE is set after the table is opened.
  open(file, options);
  m_autoClose = true;
}

DbDynamic& DbDynamic::setupFs() {
  m_fieldSpecs.clear();
  const db::DbStructure s = dbStruct();
  for (const db::FieldDef& f : s) {
    auto spec = std::make_shared<FieldSpec>(HyperLabel{Symbol(f.name), f.name, QString(), QString()}, f.type, f.length,
                                            f.decimals);
    spec->setPicture(defaultPicture(f.type, f.length, f.decimals));
    m_fieldSpecs.append({Symbol(f.name), spec});
  }
  return *this;
}

int DbDynamic::entryIndex(const QString& field) const {
  // The name is trimmed and compared as a Symbol; the first matching entry wins, and -1 means no
  // entry.
  const Symbol name(field.trimmed());
  for (qsizetype i = 0; i < m_fieldSpecs.size(); ++i)
    if (m_fieldSpecs[i].name == name) return int(i);
  return -1;
}

std::shared_ptr<FieldSpec> DbDynamic::getFieldSpec(const QString& field) const {
  const int i = entryIndex(field);
  return i < 0 ? nullptr : m_fieldSpecs[i].spec;
}

QString DbDynamic::getPicture(const QString& field) const {
  const std::shared_ptr<FieldSpec> spec = getFieldSpec(field);
  return spec ? spec->picture() : QString();
}

DbDynamic& DbDynamic::setPicture(const QString& field, const QString& picture) {
  if (const std::shared_ptr<FieldSpec> spec = getFieldSpec(field)) spec->setPicture(picture);
  return *this;
}

DbDynamic& DbDynamic::setFieldSpec(const QString& field, std::shared_ptr<FieldSpec> spec) {
  const int i = entryIndex(field);
  // An unknown field or a null specification leaves everything unchanged.
  if (i >= 0 && spec) m_fieldSpecs[i].spec = std::move(spec);
  return *this;
}

DbDynamic& DbDynamic::setDescription(const QString& field, const std::optional<QString>& description,
                                     const std::optional<QString>& helpContext) {
  const int i = entryIndex(field);
  if (i < 0) return *this;
  // The label is copied and overwritten only where a value is given; the shared pointer is
  // replaced, so holders of the old specification keep it unchanged.
  const FieldSpec& old = *m_fieldSpecs[i].spec;
  HyperLabel label = old.hyperLabel();
  if (description) label.description = *description;
  if (helpContext) label.helpContext = *helpContext;
  m_fieldSpecs[i].spec = std::make_shared<FieldSpec>(label, old.valType(), old.length(), old.decimals());
  return *this;
}

std::optional<Value> DbDynamic::noIvarGet(const QString& name) const {
  // A position of 0 means the table has no such field.
  if (!used() || fieldPos(name) == 0) return std::nullopt;
  return fieldGet(name);
}

bool DbDynamic::noIvarPut(const QString& name, const Value& value) {
  if (!used() || fieldPos(name) == 0) return false;
  return fieldPut(name, value);
}

// The caller's `allowClose` is ignored in favour of AUTOCLOSE.
void DbDynamic::unregisterClient(QObject* client, bool) { DbAbstract::unregisterClient(client, m_autoClose); }

}  // namespace vz
