#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <vector>

#include "platform/db/expression.h"

namespace vz::report {

// A report definition: one versioned JSON text file (README.md describes the format). Lengths
// are millimetres. Expressions are the table layer's xBase expressions; a related table's field
// is written ALIAS->FIELD.

struct FontSpec {
  QString face = QStringLiteral("Arial");
  double size = 9;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct Element {
  enum class Type { Text, Field, Variable, Sum, Count, Avg, Min, Max, PageNumber, Date, Line, Box };
  Type type = Type::Text;
  double x = 0, y = 0, width = 0, height = 0;  // a line runs from (x, y) to (x + width, y + height)
  QString text;                                // fixed text; format of page number and date ("%1", "%2")
  QString source;                              // expression source, or variable name
  db::Expression expression;                   // parsed source (fields and aggregates)
  QString picture;
  FontSpec font;
  Qt::Alignment align = Qt::AlignLeft;
  bool canGrow = false;
  double lineWidth = 0.2;
  QColor fill;  // boxes: invalid = no fill
  bool isAggregate() const { return type >= Type::Sum && type <= Type::Max; }
};

struct Band {
  bool present = false;
  double height = 0;
  std::vector<Element> elements;
};

struct Group {
  QString name;
  QString source;
  db::Expression expression;
  bool newPage = false;       // each group after the first starts a new page
  bool repeatHeader = false;  // the header shows again at the top of a page that continues it
  Band header, footer;
};

struct TableSpec {
  QString alias;
  QString file;    // a plain file name: tables come from the data directory only
  QString order;   // tag name; empty: record order
  QString key;     // related tables: expression on the main record, sought in `order`
  QString filter;  // main table: the definition's own fixed condition
  db::Expression keyExpression;
  db::Expression filterExpression;
};

struct LabelSpec {
  int across = 1, down = 1;
  double width = 0, height = 0, hGap = 0, vGap = 0;
};

struct CrossTabSpec {
  QString rowSource, columnSource, valueSource;
  db::Expression row, column, value;
  Element::Type aggregate = Element::Type::Sum;
  bool rowTotals = true, columnTotals = true;
  QString rowCaption, totalCaption = QStringLiteral("Summe");
  QString picture;
  double rowWidth = 50, columnWidth = 25, lineHeight = 5;
  FontSpec font;
};

struct ReportDefinition {
  enum class Kind { List, Label, CrossTab };
  static constexpr int kVersion = 1;
  // Bounds of a definition's numbers, checked when it is read (definitions are exchanged).
  static constexpr double kMaxLength = 1000;         // millimetres, positions and sizes
  static constexpr double kMaxFontSize = 500;        // points
  static constexpr double kMaxLineWidth = 50;        // millimetres
  static constexpr int kMaxLabels = 100;             // labels across, and down, one sheet
  static constexpr qint64 kMaxFileSize = 16 << 20;   // bytes of a definition file
  static constexpr double kMinCrossTabLength = 1;    // millimetres, a column or line of a cross-tab
  static constexpr int kMaxElements = 1000;          // elements of all bands together
  static constexpr int kMaxExpressionLength = 4000;  // characters of one expression's source

  Kind kind = Kind::List;
  QString title;
  QPageSize::PageSizeId paper = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins{20, 15, 15, 15};  // left, top, right, bottom
  FontSpec font;
  TableSpec table;
  std::vector<TableSpec> relations;
  QList<QPair<QString, QString>> variables;  // name, preset text
  std::vector<Group> groups;
  Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
  LabelSpec label;
  CrossTabSpec crossTab;

  // Reads a definition; false with the reason in *error (German, with where it stands).
  static bool load(const QString& path, ReportDefinition* out, QString* error);
  static bool parse(const QByteArray& json, ReportDefinition* out, QString* error);

  // Every expression of the definition with where it stands, for checks against the tables.
  struct ExpressionRef {
    QString where;
    const db::Expression* expression;
  };
  std::vector<ExpressionRef> expressions() const;
  // Whether any element shows the page count (then the renderer counts pages first).
  bool usesPageCount() const;
};

// Turns ALIAS->FIELD into the name the report's record context resolves (ALIAS__FIELD), outside
// of string literals.
QString rewriteAliases(const QString& source);

}  // namespace vz::report
