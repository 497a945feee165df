#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/report/printservice.h"
#include "platform/report/reportdefinition.h"

class QPagedPaintDevice;

namespace vz::report {

// What a report's expressions read: the main table's fields, a related table's fields as
// ALIAS->FIELD (or by bare name when the main table has none of that name), and the report's
// variables by name. Names it cannot resolve are collected for the definition check.
class ReportContext : public db::RecordContext {
 public:
  struct Relation {
    QString alias;
    db::DbServer* server;
  };
  ReportContext(QString mainAlias, db::DbServer* main, std::vector<Relation> relations,
                const QHash<QString, QString>* variables);
  int fieldIndex(QStringView name) const override;
  vz::Value fieldValue(int index) const override;
  std::uint32_t recNo() const override { return m_main->recNo(); }
  bool deleted() const override { return m_main->deleted(); }
  std::uint64_t layoutKey() const override { return m_key; }

  const QSet<QString>& unknownNames() const { return m_unknown; }
  void clearUnknownNames() { m_unknown.clear(); }

 private:
  struct Slot {
    db::DbServer* server = nullptr;  // null: a variable
    int pos = 0;
    QString variable;
  };
  QString m_mainAlias;
  db::DbServer* m_main;
  std::vector<Relation> m_relations;
  const QHash<QString, QString>* m_variables;
  mutable QHash<QString, int> m_index;
  mutable std::vector<Slot> m_slots;
  mutable QSet<QString> m_unknown;
  std::uint64_t m_key;
};

// Lays a definition out on pages: reads the main table in its order under its filter, one
// record at a time (nothing of the table is copied), with groups, sums and page breaks. When a
// definition shows the page count, a first pass counts the pages without painting.
class ReportRenderer {
 public:
  // Bounds of what one report may produce: far beyond any school's printout (a million
  // bookings fill some 17,000 pages), and reached in seconds by a definition that runs away.
  static constexpr int kMaxPages = 100000;
  static constexpr std::size_t kMaxCrossTabColumns = 1000;
  // Bounds of the work (in steps of roughly a nanosecond: an element placed, a character laid
  // out or built, a node of an expression evaluated). Definitions are exchanged: within every
  // bound of their numbers, a definition could still ask for hours. One record's bands (and the
  // check of every expression when the report opens) may cost kMaxRecordWork, a whole report
  // kMaxWork (a million bookings of a journal need about a quarter of it). A field wrapped into
  // more lines than kMaxWrappedLines stops the report as well.
  static constexpr qint64 kMaxRecordWork = 50'000'000;
  static constexpr qint64 kMaxWork = 200'000'000'000;
  static constexpr int kMaxWrappedLines = 1000;
  // The cost of the pieces of work.
  static constexpr qint64 kElementWork = 2000;
  static constexpr qint64 kCharWork = 50;
  static constexpr qint64 kWrappedCharWork = 200;
  static constexpr qint64 kNodeWork = 50;
  // How often, in work, the progress callback is asked (it may cancel).
  static constexpr qint64 kProgressStep = 5'000'000;

  ReportRenderer(const ReportDefinition& definition, db::DbServer& main, const db::Predicate& filter,
                 std::vector<ReportContext::Relation> relations, const QHash<QString, QString>& variables);
  ~ReportRenderer();

  ReportContext& context() { return *m_context; }
  void setFilter(const db::Predicate& filter) { m_filter = filter; }
  // Paints every page; sets the device's page layout. False when cancelled or the device failed.
  bool render(QPagedPaintDevice& device, const PrintProgress& progress = {});
  int pageCount() const { return m_pages; }
  // Why the last render stopped (German; empty when it ran through or was cancelled).
  const QString& errorText() const { return m_error; }
  qint64 recordsRead() const { return m_records; }
  // Work done by the last render (see kMaxWork).
  qint64 work() const { return m_work; }

  // Moves the related tables to the records that belong to the main table's current record.
  void seekRelations();

  // What the report functions RpEOF(), RpSectionEOF() and GroupMembers() answer while the report
  // is laid out: whether the current record is the last one of the report, or of its innermost
  // group (the next one starts another group, or there is none); and how many records the
  // innermost group has shown so far (its footer sees them all; without groups, the report's).
  bool rpEof() { return lastOf(false); }
  bool rpSectionEof() { return lastOf(true); }
  qint64 groupMembers() const { return m_members; }

 private:
  struct Pass;
  struct Acc;
  bool runList(Pass& pass);
  bool runLabels(Pass& pass);
  bool runCrossTab(Pass& pass);
  // Looks one record ahead and comes back.
  bool lastOf(bool group);
  // Evaluates on the current record; notes a text beyond the limit as the reason to stop.
  Value value(const db::Expression& expression);
  // Notes why a step in the main table failed; false.
  bool tableFailed();
  // Counts work; false (with the reason, or cancelled through the progress callback) when the
  // report must stop.
  bool spend(qint64 units);
  // A new record's work begins.
  void beginRecord() { m_recordStart = m_work; }
  bool stopped() const { return m_cancelled || !m_error.isEmpty(); }

  const ReportDefinition& m_def;
  db::DbServer& m_main;
  db::Predicate m_filter;
  std::vector<ReportContext::Relation> m_relations;
  const QHash<QString, QString>& m_variables;
  std::unique_ptr<ReportContext> m_context;
  int m_pages = 0;
  qint64 m_records = 0;
  qint64 m_members = 0;
  QString m_error;
  bool m_tableFailed = false;  // a step in the main table failed: the report stops
  qint64 m_work = 0;
  qint64 m_recordStart = 0;
  qint64 m_nextProgress = 0;
  qint64 m_total = 0;
  const PrintProgress* m_progress = nullptr;
  bool m_cancelled = false;
};

// Registers PGNO(), PGCOUNT(), RPEOF(), RPSECTIONEOF() and GROUPMEMBERS() for report expressions
// (once per program). Outside a layout the last three answer false, false and 0.
void registerReportFunctions();

}  // namespace vz::report
