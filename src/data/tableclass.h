#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/globalstore.h"
#include "platform/db/fieldspec.h"
#include "platform/base/value.h"
#include "platform/db/dbserver.h"
#include "platform/db/fielddef.h"

namespace vz {

// One field of a table class (FIELDDESC): the name the server offers it under, the name stored
// in the file, and a new instance of its field-specification class.
struct FieldDescEntry {
  Symbol symbol;
  QString name;
  std::shared_ptr<db::FieldSpec> spec;
};
using FieldDesc = QList<FieldDescEntry>;

// One index order (INDEXLIST): tag, duplicates allowed, ascending, key and FOR condition.
struct OrderDesc {
  QString tag;
  bool duplicates = true;
  bool ascending = true;
  QString key;
  QString condition;
};

// One compound index file of a table class: bag name, directory (empty: the table's own) and
// its orders in order-number sequence.
struct IndexBag {
  QString name;
  QString directory;
  QList<OrderDesc> orders;
};
using IndexList = QList<IndexBag>;

class DbTableClass;

// What a table class states without an open table: names, fields and orders. The check and the
// repair work from this, so a table that cannot be opened is still described.
struct TableClassInfo {
  Symbol classSym;     // thin class, "DBETAT1"
  Symbol genClassSym;  // generated class, "DBETAT1_VO"
  QString fileName;    // CNAME of the generated class, "Etat1.dbf"
  QString openName;    // what the thin class opens in the data directory, "Etat1"
  QString labelText;   // "dbEtat1_vo"
  int nOrder = 1;
  FieldDesc (*fieldDesc)() = nullptr;
  IndexList (*indexList)() = nullptr;
  // A new thin-class instance: open in the data directory, shared.
  std::function<std::unique_ptr<DbTableClass>()> create;
};

// The table class of that name (thin or generated, any case); nullptr when there is none.
const TableClassInfo* findTableClass(const Symbol& name);
// Every table class, the generated DBALT included.
QList<const TableClassInfo*> tableClasses();

// What a generated constructor takes: file, share flag, read-only flag, driver; each may be
// left out. The concurrency control is set before the table opens.
struct TableOpenArgs {
  std::optional<QString> file;
  std::optional<bool> shared;
  std::optional<bool> readOnly;
  std::optional<QString> driver;
  db::DbServer::ConcurrencyControl concurrency = db::DbServer::ConcurrencyControl::Optimistic;
};

// The common part of every generated table class: it opens its table when constructed (test
// used()), binds each field's specification to the field's position, opens the index files of
// its index list that exist, selects order NORDER and goes to the first record. A failed open
// leaves the error in status(); fieldDesc() and indexList() answer all the same.
class DbTableClass : public db::DbServer {
  Q_OBJECT

 public:
  const TableClassInfo& classInfo() const { return m_info; }
  FieldDesc fieldDesc() const { return m_info.fieldDesc(); }
  IndexList indexList() const { return m_info.indexList(); }

  const QString& cDbfPath() const { return m_cDbfPath; }
  const QString& cName() const { return m_cName; }
  const QString& xDriver() const { return m_xDriver; }
  bool lReadOnlyMode() const { return m_lReadOnlyMode; }
  std::optional<bool> lSharedMode() const { return m_lSharedMode; }
  int nOrder() const { return m_nOrder; }
  const HyperLabel& hyperLabel() const { return m_label; }
  // The field specification bound to a field position; null for a field the class does not name.
  std::shared_ptr<db::FieldSpec> dataField(int pos) const { return m_dataFields.value(pos); }

 protected:
  DbTableClass(const TableClassInfo& info, const TableOpenArgs& args);

 private:
  const TableClassInfo& m_info;
  QString m_cDbfPath;
  QString m_cName;
  QString m_xDriver = QStringLiteral("DBFCDX");
  bool m_lReadOnlyMode = false;
  std::optional<bool> m_lSharedMode;
  int m_nOrder = 1;
  HyperLabel m_label;
  QHash<int, std::shared_ptr<db::FieldSpec>> m_dataFields;
};

// What a thin class hands its generated constructor: the data directory + its own name, and no
// locks taken by the server itself. Whatever a caller would pass has no part in it.
TableOpenArgs thinClassArgs(const QString& name);

// The table's base name without directory and extension, upper case: the name the lists of
// adjusted tables show ("Ausdruck_s.DBF" gives "AUSDRUCK_S").
QString tableListName(const QString& file);

}  // namespace vz

// Field-specification classes and field accessors, generated from one list per table:
// F(class, property name, stored name, type, length, decimals, caption, help context).
#define VZ_FIELDSPEC_DECL(Cls, Prop, Stored, Type, Len, Dec, Caption, Help) \
  class Cls##_##Prop : public ::vz::db::FieldSpec {                         \
   public:                                                                  \
    Cls##_##Prop();                                                         \
  };
#define VZ_FIELDSPEC_DEF(Cls, Prop, Stored, Type, Len, Dec, Caption, Help)                                            \
  Cls##_##Prop::Cls##_##Prop()                                                                                        \
      : ::vz::db::FieldSpec(::vz::HyperLabel{::vz::Symbol(QStringLiteral(#Prop)), QStringLiteral(Caption), QString(), \
                                             QStringLiteral(Help)},                                                   \
                            QLatin1Char(Type), Len, Dec) {}
#define VZ_FIELD_ACCESS(Cls, Prop, Stored, Type, Len, Dec, Caption, Help) \
  ::vz::Value Prop() const { return fieldGet(QStringLiteral(#Prop)); }    \
  [[nodiscard]] bool Prop(const ::vz::Value& value) { return fieldPut(QStringLiteral(#Prop), value); }
#define VZ_FIELDDESC_ENTRY(Cls, Prop, Stored, Type, Len, Dec, Caption, Help)                     \
  desc.append(::vz::FieldDescEntry{::vz::Symbol(QStringLiteral(#Prop)), QStringLiteral(#Stored), \
                                   std::make_shared<Cls##_##Prop>()});
