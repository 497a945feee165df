#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWizard>

#include "platform/report/designer/datasource.h"

class QListWidget;

namespace vz::report {

// What the standard list wizard asks: table, fields, order, grouping, totals, title.
struct StandardAnswers {
  TableInfo table;
  QStringList fields;
  QString order;       // tag; empty: record order
  QString groupField;  // empty: no grouping
  QStringList totals;  // number fields summed per group and at the end
  QString title;
};
QJsonObject standardDefinition(const StandardAnswers& answers);

// A sheet of labels.
struct LabelFormat {
  QString name;
  int across = 1, down = 1;
  double width = 0, height = 0, hGap = 0, vGap = 0, left = 0, top = 0;
};
// Common A4 sheets; the last entry is the custom format.
const QList<LabelFormat>& commonLabelFormats();

struct LabelAnswers {
  TableInfo table;
  LabelFormat format;
  QList<QStringList> lines;  // fields per line
  QString title;
};
QJsonObject labelDefinition(const LabelAnswers& answers);

struct CrossTabAnswers {
  TableInfo table;
  QString row, column, value;
  QString aggregate = QStringLiteral("sum");
  QString title;
};
QJsonObject crossTabDefinition(const CrossTabAnswers& answers);

// The text of a field on one line: character fields trimmed, numbers and dates as text.
QString fieldText(const TableInfo& table, const QString& field);

// The wizards share their first page, the choice of the table. Widgets carry object names
// ("tables", "fields", "order", "group", "totals", "title", "format", "across" …, "line1a",
// "line1b" …, "row", "column", "value", "aggregate") for scripted runs.
class ReportWizard : public QWizard {
  Q_OBJECT
 public:
  ReportWizard(QWidget* owner, const DataSources& sources, const QString& caption);
  const DataSources& sources() const { return m_sources; }
  // The chosen table, read once per choice.
  const TableInfo& tableInfo();
  virtual QJsonObject definition() = 0;

 private:
  DataSources m_sources;
  QListWidget* m_tables = nullptr;
  TableInfo m_info;
  int m_infoRow = -2;
};

class StandardReportWizard : public ReportWizard {
  Q_OBJECT
 public:
  StandardReportWizard(QWidget* owner, const DataSources& sources);
  StandardAnswers answers();
  QJsonObject definition() override { return standardDefinition(answers()); }
};

class LabelReportWizard : public ReportWizard {
  Q_OBJECT
 public:
  LabelReportWizard(QWidget* owner, const DataSources& sources);
  LabelAnswers answers();
  QJsonObject definition() override { return labelDefinition(answers()); }
};

class CrossTabReportWizard : public ReportWizard {
  Q_OBJECT
 public:
  CrossTabReportWizard(QWidget* owner, const DataSources& sources);
  CrossTabAnswers answers();
  QJsonObject definition() override { return crossTabDefinition(answers()); }
};

}  // namespace vz::report
