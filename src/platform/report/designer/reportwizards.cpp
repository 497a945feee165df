/*
 * Turns wizard answers into JSON report definitions for lists, labels and cross tabs, and provides
 * the wizard pages that collect those answers. Each ReportWizard first adds a table page that
 * hands its list back to the wizard, so tableInfo() can read and cache the chosen table. The pages
 * added later are derived from TableBoundPage and refill their widgets from that table each time
 * they are shown. The answers() methods read the widgets back by object name through findChild, so
 * page widgets and readers must agree on those names. standardDefinition, labelDefinition and
 * crossTabDefinition then build the definitions from the answer structs.
 */
#include "platform/report/designer/reportwizards.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWizardPage>
#include <algorithm>
#include <functional>

#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"
#include "platform/report/designer/designdocument.h"

namespace vz::report {

namespace {

// Looks the field up by name through fieldIndex; a negative index gives null. The pointer points
// into `t.fields` and lives only as long as that table does.
const db::FieldDef* fieldOf(const TableInfo& t, const QString& name) {
  const int i = t.fieldIndex(name);
  return i < 0 ? nullptr : &t.fields[i];
}

// Extra integer digits given to sum pictures, since a sum can grow past the width of any single
// value.
constexpr int kSumDigits = 3;

// Types N and F count as numbers; a null field counts as not numeric, so callers can pass the
// result of fieldOf directly.
bool numeric(const db::FieldDef* f) { return f && (f->type == u'N' || f->type == u'F'); }

// The field's picture; `extraDigits` widens the integer part (a sum needs more digits than one
// value), grouped in threes all the same.
QString pictureFor(const db::FieldDef* f, int extraDigits = 0) {
  // Non-numeric fields get an empty picture. Worked example: length 10 with 2 decimals gives
  // max(1, 10 - 3) = 7 integer digits, so "9,999,999.99"; with kSumDigits it gives 10 digits, so
  // "9,999,999,999.99".
  if (!numeric(f)) return {};
  QString integer;
  const int digits = std::max(1, f->length - (f->decimals > 0 ? f->decimals + 1 : 0)) + extraDigits;
  for (int i = 0; i < digits; ++i) {
    if (i > 0 && i % 3 == 0) integer.prepend(QLatin1Char(','));
    integer.prepend(QLatin1Char('9'));
  }
  return f->decimals > 0 ? integer + QLatin1Char('.') + QString(f->decimals, QLatin1Char('9')) : integer;
}

// Column width for a field, in the same units as the page widths below. An unknown field gets 25,
// a date 20 and a logical 8. Numbers get length × 2 + 4, clamped to 15..35, so length 10 gives 24.
// Text gets length × 1.6, clamped to 12..70, so length 30 gives 48 and length 5 gives 12.
double widthFor(const db::FieldDef* f) {
  if (!f) return 25;
  if (f->type == u'D') return 20;
  if (numeric(f)) return std::clamp(f->length * 2.0 + 4, 15.0, 35.0);
  if (f->type == u'L') return 8;
  return std::clamp(f->length * 1.6, 12.0, 70.0);
}

QJsonObject band(double height, const QJsonArray& elements = {}) {
  return QJsonObject{{"height", height}, {"elements", elements}};
}

QJsonObject bold() { return QJsonObject{{"bold", true}}; }

// A rule across the full width, a print date at the left and a right-aligned page number in the
// last 50 units. The texts carry %1/%2 placeholders for those values.
QJsonObject pageFooter(double width) {
  return band(8, {QJsonObject{{"type", "line"}, {"y", 1}, {"width", width}, {"height", 0}},
                  QJsonObject{{"type", "date"}, {"text", "Ausdruck: %1"}, {"y", 2.5}, {"width", 60}},
                  QJsonObject{{"type", "pageNumber"},
                              {"text", "Seite %1 von %2"},
                              {"x", width - 50},
                              {"y", 2.5},
                              {"width", 50},
                              {"align", "right"}}});
}

}  // namespace

// Builds an expression that turns the field into text for concatenation: STR with the field's own
// length and decimals for numbers, DTOC for dates, ja/nein for logicals and TRIM otherwise. The
// field's own spelling is used. A name the table does not know is returned as it is.
QString fieldText(const TableInfo& table, const QString& field) {
  const db::FieldDef* f = fieldOf(table, field);
  if (!f) return field;
  if (numeric(f)) return QStringLiteral("ALLTRIM(STR(%1, %2, %3))").arg(f->name).arg(f->length).arg(f->decimals);
  if (f->type == u'D') return QStringLiteral("DTOC(%1)").arg(f->name);
  if (f->type == u'L') return QStringLiteral("IIF(%1, 'ja', 'nein')").arg(f->name);
  return QStringLiteral("TRIM(%1)").arg(f->name);
}

// First sums the widths of all chosen columns plus a 2-unit gap each. If the sum is above 177 the
// page turns landscape. The usable width is the paper width minus 35: 262 in landscape, 175 in
// portrait. Example: eight numeric columns of width 25 need 8 × 27 = 216, which gives landscape.
QJsonObject standardDefinition(const StandardAnswers& a) {
  QJsonObject root = DesignDocument::newDefinition(DesignDocument::Kind::List, a.table.file);
  root.insert(QStringLiteral("title"), a.title);
  double total = 0;
  for (const QString& name : a.fields) total += widthFor(fieldOf(a.table, name)) + 2;
  const bool landscape = total > 177;
  const double width = landscape ? 297 - 35 : 210 - 35;
  if (landscape) {
    QJsonObject page = root.value(QStringLiteral("page")).toObject();
    page.insert(QStringLiteral("orientation"), QStringLiteral("landscape"));
    root.insert(QStringLiteral("page"), page);
  }
  // An empty order leaves the table's order untouched, so records come in record order.
  if (!a.order.isEmpty()) {
    QJsonObject table = root.value(QStringLiteral("table")).toObject();
    table.insert(QStringLiteral("order"), a.order);
    root.insert(QStringLiteral("table"), table);
  }
  // Columns side by side; what does not fit the page is left out of the layout.
  QJsonArray captions, details, groupSums, reportSums;
  // Keyed by the upper-cased name so a total finds its column whatever the case of the name.
  QHash<QString, QPair<double, double>> columns;  // field -> x, width
  double x = 0;
  for (const QString& name : a.fields) {
    const db::FieldDef* f = fieldOf(a.table, name);
    const double w = widthFor(f);
    // Stops at the first column that overflows, so every later field is dropped too, even a narrow
    // one. The 0.01 absorbs floating-point error when a column ends exactly at the edge.
    if (x + w > width + 0.01) break;
    QJsonObject caption{
        {"type", "text"}, {"text", a.table.captionOf(f ? f->name : name)}, {"x", x}, {"width", w}, {"font", bold()}};
    QJsonObject detail{{"type", "field"}, {"expression", f ? f->name : name}, {"x", x}, {"width", w}};
    if (numeric(f)) {
      caption.insert(QStringLiteral("align"), QStringLiteral("right"));
      detail.insert(QStringLiteral("align"), QStringLiteral("right"));
      detail.insert(QStringLiteral("picture"), pictureFor(f));
    } else if (f && f->type == u'D') {
      // Date details show DTOC text instead of the raw field; numeric details get right alignment
      // and the field's picture.
      detail.insert(QStringLiteral("expression"), QStringLiteral("DTOC(%1)").arg(f->name));
    }
    captions.append(caption);
    details.append(detail);
    columns.insert(name.toUpper(), {x, w});
    x += w + 2;
  }
  // The rule under the captions is added after the loop, so it spans the full usable width rather
  // than only the columns laid out.
  captions.append(QJsonObject{{"type", "line"}, {"y", 5.5}, {"width", width}, {"height", 0}});
  for (const QString& name : a.totals) {
    const db::FieldDef* f = fieldOf(a.table, name);
    if (!numeric(f)) continue;
    // A total whose field has no laid-out column falls back to the last 35 units at the right
    // edge.
    const auto col = columns.value(name.toUpper(), {width - 35, 35});
    // Sums need room for more digits than one value.
    const double w = std::max(col.second, 25.0);
    // The sum is at least 25 wide and stays right-aligned with its column. Example: a column at x
    // 50, width 15, gives w 25 and sx 40, so both end at 65. A column near the left edge is
    // clamped to x 0.
    const double sx = std::max(0.0, col.first + col.second - w);
    const QJsonObject sum{{"type", "sum"},
                          {"expression", f->name},
                          {"picture", pictureFor(f, kSumDigits)},
                          {"x", sx},
                          {"y", 1},
                          {"width", w},
                          {"align", "right"},
                          {"font", bold()}};
    // The same sum object goes into both lists; groupSums is only used when a group field was
    // chosen.
    groupSums.append(sum);
    reportSums.append(sum);
  }
  QJsonObject bands;
  // The report header exists only when there is a title.
  if (!a.title.isEmpty())
    bands.insert(QStringLiteral("reportHeader"),
                 band(12, {QJsonObject{{"type", "text"},
                                       {"text", a.title},
                                       {"width", width},
                                       {"font", QJsonObject{{"size", 14}, {"bold", true}}}}}));
  bands.insert(QStringLiteral("pageHeader"), band(8, captions));
  bands.insert(QStringLiteral("detail"), band(5, details));
  bands.insert(QStringLiteral("pageFooter"), pageFooter(width));
  // A report footer is made only when at least one numeric total exists. The rule and the
  // "Gesamtsumme" label are prepended so they come before the sums.
  if (!reportSums.isEmpty()) {
    QJsonArray foot = reportSums;
    foot.prepend(QJsonObject{{"type", "text"}, {"text", "Gesamtsumme"}, {"y", 1}, {"width", 40}, {"font", bold()}});
    foot.prepend(QJsonObject{{"type", "line"}, {"y", 0.5}, {"width", width}, {"height", 0}});
    bands.insert(QStringLiteral("reportFooter"), band(8, foot));
  }
  root.insert(QStringLiteral("bands"), bands);
  // The group breaks on the plain field name and repeats its header. The footer starts with 'Summe
  // ' plus the field's text, followed by the same sums. The order is not touched here; it has to
  // start with the group field, which the order page suggests.
  if (!a.groupField.isEmpty()) {
    const db::FieldDef* g = fieldOf(a.table, a.groupField);
    const QString name = g ? g->name : a.groupField;
    QJsonArray foot = groupSums;
    foot.prepend(QJsonObject{{"type", "field"},
                             {"expression", QStringLiteral("'Summe ' + ") + fieldText(a.table, name)},
                             {"y", 1},
                             {"width", 60},
                             {"font", bold()}});
    root.insert(QStringLiteral("groups"),
                QJsonArray{QJsonObject{{"name", name},
                                       {"expression", name},
                                       {"repeatHeader", true},
                                       {"header", band(7, {QJsonObject{{"type", "field"},
                                                                       {"expression", fieldText(a.table, name)},
                                                                       {"y", 1},
                                                                       {"width", width},
                                                                       {"font", bold()}}})},
                                       {"footer", band(8, foot)}}});
  }
  return root;
}

// The list is built once and shared. FormatPage treats the last entry as the custom format that
// the user types in, so it must stay last.
const QList<LabelFormat>& commonLabelFormats() {
  static const QList<LabelFormat> formats = {
      {QStringLiteral("A4, 3 × 8 Etiketten, 70 × 37 mm"), 3, 8, 70, 37, 0, 0, 0, 0.5},
      {QStringLiteral("A4, 3 × 7 Etiketten, 70 × 42,3 mm"), 3, 7, 70, 42.3, 0, 0, 0, 0.4},
      {QStringLiteral("A4, 3 × 11 Etiketten, 70 × 25,4 mm"), 3, 11, 70, 25.4, 0, 0, 0, 8.8},
      {QStringLiteral("A4, 2 × 8 Etiketten, 105 × 37 mm"), 2, 8, 105, 37, 0, 0, 0, 0.5},
      {QStringLiteral("A4, 2 × 7 Etiketten, 105 × 42,3 mm"), 2, 7, 105, 42.3, 0, 0, 0, 0.4},
      {QStringLiteral("A4, 4 × 12 Etiketten, 48,5 × 25,4 mm"), 4, 12, 48.5, 25.4, 0, 0, 8, 8.2},
      {QStringLiteral("Eigenes Format"), 2, 5, 90, 50, 5, 5, 10, 10}};
  return formats;
}

// Margins come from the format's left and top, with right and bottom set to 0. The label sheet
// geometry goes into "label", and the detail band is exactly one label high.
QJsonObject labelDefinition(const LabelAnswers& a) {
  QJsonObject root = DesignDocument::newDefinition(DesignDocument::Kind::Label, a.table.file);
  root.insert(QStringLiteral("title"), a.title);
  const LabelFormat& f = a.format;
  root.insert(QStringLiteral("page"),
              QJsonObject{{"paper", "A4"},
                          {"orientation", "portrait"},
                          {"margins", QJsonObject{{"left", f.left}, {"top", f.top}, {"right", 0}, {"bottom", 0}}}});
  root.insert(QStringLiteral("label"), QJsonObject{{"across", f.across},
                                                   {"down", f.down},
                                                   {"width", f.width},
                                                   {"height", f.height},
                                                   {"hGap", f.hGap},
                                                   {"vGap", f.vGap}});
  QJsonArray elements;
  double y = 3;
  // Each line becomes one element whose fields are joined with a space. Lines with no field are
  // skipped, so later lines move up. Elements start at y 3 and step by 5, with a 3-unit inset on
  // each side and a width of at least 5.
  for (const QStringList& line : a.lines) {
    QStringList parts;
    for (const QString& field : line)
      if (!field.isEmpty()) parts << fieldText(a.table, field);
    if (parts.isEmpty()) continue;
    elements.append(QJsonObject{{"type", "field"},
                                {"expression", parts.join(QStringLiteral(" + ' ' + "))},
                                {"x", 3},
                                {"y", y},
                                {"width", std::max(5.0, f.width - 6)}});
    y += 5;
  }
  QJsonObject bands;
  bands.insert(QStringLiteral("detail"), band(f.height, elements));
  root.insert(QStringLiteral("bands"), bands);
  return root;
}

// An empty value becomes the constant expression "1". A picture with room for sums is added only
// when the value field is numeric and the aggregate is not a count. The title and footer use the
// fixed portrait width of 175.
QJsonObject crossTabDefinition(const CrossTabAnswers& a) {
  QJsonObject root = DesignDocument::newDefinition(DesignDocument::Kind::CrossTab, a.table.file);
  root.insert(QStringLiteral("title"), a.title);
  const db::FieldDef* value = fieldOf(a.table, a.value);
  QJsonObject c{{"row", a.row},
                {"column", a.column},
                {"value", a.value.isEmpty() ? QStringLiteral("1") : a.value},
                {"aggregate", a.aggregate},
                {"rowTotals", true},
                {"columnTotals", true},
                {"rowCaption", a.table.captionOf(a.row)},
                {"totalCaption", "Summe"}};
  if (numeric(value) && a.aggregate != QLatin1String("count"))
    c.insert(QStringLiteral("picture"), pictureFor(value, kSumDigits));
  root.insert(QStringLiteral("crosstab"), c);
  QJsonObject bands;
  if (!a.title.isEmpty())
    bands.insert(QStringLiteral("reportHeader"),
                 band(12, {QJsonObject{{"type", "text"},
                                       {"text", a.title},
                                       {"width", 175},
                                       {"font", QJsonObject{{"size", 14}, {"bold", true}}}}}));
  bands.insert(QStringLiteral("pageFooter"), pageFooter(175));
  root.insert(QStringLiteral("bands"), bands);
  return root;
}

// ---- the wizards

namespace {

// Lists every data source as description plus file name, and selects the first one if there is
// any. The list pointer is written back through `list` so the wizard can read the current row.
class TablePage : public QWizardPage {
 public:
  TablePage(const DataSources& sources, QListWidget** list, std::function<const TableInfo&()> table)
      : m_table(std::move(table)) {
    setTitle(QStringLiteral("Tabelle"));
    setSubTitle(QStringLiteral("Aus welcher Tabelle kommen die Daten des Reports?"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("tables"));
    for (const DataSource& s : sources)
      m_list->addItem(QStringLiteral("%1  (%2)").arg(s.description, QFileInfo(s.path).fileName()));
    if (!sources.isEmpty()) m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::currentRowChanged, this, &QWizardPage::completeChanged);
    *list = m_list;
  }
  // Next is enabled only while a table is selected.
  bool isComplete() const override { return m_list->currentRow() >= 0; }
  // A table that cannot be read is named here, before the pages that need its fields.
  bool validatePage() override {
    const TableInfo& info = m_table();
    if (info.ok) return true;
    MessageRequest box;
    box.icon = MsgIcon::Exclamation;
    box.caption = wizard()->windowTitle();
    box.text = info.error;
    UiService::instance().message(box);
    return false;
  }

 private:
  QListWidget* m_list;
  std::function<const TableInfo&()> m_table;
};

// A page that fills itself from the chosen table when it is shown.
class TableBoundPage : public QWizardPage {
 public:
  // initializePage runs each time the page is entered with Next, so fill sees the current table
  // choice.
  explicit TableBoundPage(ReportWizard* wizard) : m_wizard(wizard) {}
  void initializePage() override { fill(m_wizard->tableInfo()); }
  virtual void fill(const TableInfo& table) = 0;

 protected:
  ReportWizard* m_wizard;
};

// Reuses an existing child combo box of that name, so a constructor can place an empty box and a
// later fill can refill it where it sits. Clearing drops the current choice. "(keins)" carries
// empty data, and every other entry carries the field name, optionally numeric fields only.
QComboBox* fieldBox(QWidget* parent, const TableInfo& table, const QString& name, bool withEmpty,
                    bool numbersOnly = false) {
  auto* box = parent->findChild<QComboBox*>(name);
  if (!box) {
    box = new QComboBox(parent);
    box->setObjectName(name);
  }
  box->clear();
  if (withEmpty) box->addItem(QStringLiteral("(keins)"), QString());
  for (const db::FieldDef& f : table.fields)
    if (!numbersOnly || f.type == u'N' || f.type == u'F') box->addItem(table.captionOf(f.name), f.name);
  return box;
}

class FieldsPage : public TableBoundPage {
 public:
  explicit FieldsPage(ReportWizard* w) : TableBoundPage(w) {
    setTitle(QStringLiteral("Felder"));
    setSubTitle(QStringLiteral("Welche Felder zeigt die Liste, in dieser Reihenfolge von links nach rechts?"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("fields"));
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemChanged, this, &QWizardPage::completeChanged);
  }
  void fill(const TableInfo& table) override {
    // Skips the rebuild when the table file is unchanged, so checks survive going back and forth.
    // Choosing another table rebuilds the list with nothing checked.
    if (m_filled == table.file) return;
    m_filled = table.file;
    m_list->clear();
    for (const db::FieldDef& f : table.fields) {
      auto* item = new QListWidgetItem(table.captionOf(f.name), m_list);
      item->setData(Qt::UserRole, f.name);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
  // Finishing needs at least one checked field.
  bool isComplete() const override {
    for (int i = 0; i < m_list->count(); ++i)
      if (m_list->item(i)->checkState() == Qt::Checked) return true;
    return false;
  }

 private:
  QListWidget* m_list;
  QString m_filled;
};

class OrderPage : public TableBoundPage {
 public:
  explicit OrderPage(ReportWizard* w) : TableBoundPage(w) {
    setTitle(QStringLiteral("Sortierung und Gruppen"));
    setSubTitle(QStringLiteral("In welcher Sortierung erscheinen die Sätze, und wonach werden sie gruppiert?"));
    m_form = new QFormLayout(this);
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("order"));
    m_form->addRow(QStringLiteral("Sortierung:"), m_order);
    m_form->addRow(QStringLiteral("Gruppieren nach:"), fieldBox(this, {}, QStringLiteral("group"), true));
    m_form->addRow(new QLabel(QStringLiteral("Eine Gruppierung setzt eine Sortierung voraus, die mit dem "
                                             "Gruppenfeld beginnt."),
                              this));
  }
  // This page has no file guard, so the order and group boxes are rebuilt each time the page is
  // shown.
  void fill(const TableInfo& table) override {
    m_order->clear();
    m_order->addItem(QStringLiteral("(Satzreihenfolge)"), QString());
    for (const QString& tag : table.orders) m_order->addItem(table.orderCaptionOf(tag), tag);
    // Order entry i + 1 matches key i, because entry 0 is record order. This relies on orderKeys
    // being in step with orders.
    m_keys = table.orderKeys;
    QComboBox* group = fieldBox(this, table, QStringLiteral("group"), true);
    // fieldBox returns the same combo box on every fill, so the handler is connected only once
    // instead of once per showing.
    if (!m_connected) {
      // A group needs an order that starts with its field: offer the first such order.
      connect(group, &QComboBox::currentIndexChanged, this, [this, group] {
        const QString field = group->currentData().toString();
        // "(keins)" and the cleared state during refilling both have empty data and change
        // nothing.
        if (field.isEmpty()) return;
        // Captures the first identifier of a key, optionally inside UPPER(. For example,
        // "UPPER(NAME)+ORT" gives NAME, which is compared with the field name ignoring case.
        static const QRegularExpression start(QStringLiteral("^(UPPER\\s*\\()?\\s*([A-Za-z_][A-Za-z0-9_]*)"));
        for (int i = 0; i < m_keys.size(); ++i)
          if (start.match(m_keys[i]).captured(2).compare(field, Qt::CaseInsensitive) == 0) {
            m_order->setCurrentIndex(i + 1);
            return;
          }
      });
      m_connected = true;
    }
  }

 private:
  QFormLayout* m_form;
  QComboBox* m_order;
  QStringList m_keys;
  bool m_connected = false;
};

class TotalsPage : public TableBoundPage {
 public:
  explicit TotalsPage(ReportWizard* w) : TableBoundPage(w) {
    setTitle(QStringLiteral("Summen und Titel"));
    setSubTitle(QStringLiteral("Welche Zahlenfelder werden summiert, und wie heißt der Report?"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("totals"));
    layout->addWidget(new QLabel(QStringLiteral("Summen (je Gruppe und am Ende):"), this));
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(QStringLiteral("Titel:"), this));
    auto* title = new QLineEdit(this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
  }
  // Only numeric fields are offered for totals; the same file guard keeps the checks when the page
  // is revisited.
  void fill(const TableInfo& table) override {
    if (m_filled == table.file) return;
    m_filled = table.file;
    m_list->clear();
    for (const db::FieldDef& f : table.fields)
      if (f.type == u'N' || f.type == u'F') {
        auto* item = new QListWidgetItem(table.captionOf(f.name), m_list);
        item->setData(Qt::UserRole, f.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
  }

 private:
  QListWidget* m_list;
  QString m_filled;
};

class FormatPage : public QWizardPage {
 public:
  // This page does not depend on the table. Choosing a sheet copies its numbers into the boxes,
  // which are editable only for the custom format.
  FormatPage() {
    setTitle(QStringLiteral("Etikettenformat"));
    setSubTitle(QStringLiteral("Auf welchen Bogen werden die Etiketten gedruckt?"));
    auto* form = new QFormLayout(this);
    auto* format = new QComboBox(this);
    format->setObjectName(QStringLiteral("format"));
    for (const LabelFormat& f : commonLabelFormats()) format->addItem(f.name);
    form->addRow(QStringLiteral("Bogen:"), format);
    auto spin = [&](const char* name, const QString& label, int max) {
      auto* box = new QSpinBox(this);
      box->setObjectName(QLatin1String(name));
      box->setRange(1, max);
      form->addRow(label, box);
      return box;
    };
    auto mm = [&](const char* name, const QString& label) {
      auto* box = new QDoubleSpinBox(this);
      box->setObjectName(QLatin1String(name));
      box->setRange(0, 300);
      box->setDecimals(1);
      box->setSuffix(QStringLiteral(" mm"));
      form->addRow(label, box);
      return box;
    };
    QSpinBox* across = spin("across", QStringLiteral("Nebeneinander:"), 10);
    QSpinBox* down = spin("down", QStringLiteral("Untereinander:"), 40);
    QDoubleSpinBox* width = mm("width", QStringLiteral("Breite:"));
    QDoubleSpinBox* height = mm("height", QStringLiteral("Höhe:"));
    QDoubleSpinBox* hGap = mm("hGap", QStringLiteral("Abstand waagerecht:"));
    QDoubleSpinBox* vGap = mm("vGap", QStringLiteral("Abstand senkrecht:"));
    QDoubleSpinBox* left = mm("left", QStringLiteral("Rand links:"));
    QDoubleSpinBox* top = mm("top", QStringLiteral("Rand oben:"));
    auto show = [=](int index) {
      const LabelFormat& f = commonLabelFormats().value(index);
      across->setValue(f.across);
      down->setValue(f.down);
      width->setValue(f.width);
      height->setValue(f.height);
      hGap->setValue(f.hGap);
      vGap->setValue(f.vGap);
      left->setValue(f.left);
      top->setValue(f.top);
      // Only the custom format is typed in.
      const bool custom = index == commonLabelFormats().size() - 1;
      for (QWidget* w : std::initializer_list<QWidget*>{across, down, width, height, hGap, vGap, left, top})
        w->setEnabled(custom);
    };
    connect(format, &QComboBox::currentIndexChanged, this, show);
    // The first format was selected while the items were added, before the connection existed, so
    // its values are shown by hand.
    show(0);
  }
};

class LinesPage : public TableBoundPage {
 public:
  // Each line has two boxes named line<i>a and line<i>b; LabelReportWizard::answers reads the same
  // names.
  static constexpr int kLines = 5;
  explicit LinesPage(ReportWizard* w) : TableBoundPage(w) {
    setTitle(QStringLiteral("Zeilen des Etiketts"));
    setSubTitle(QStringLiteral("Welche Felder stehen auf den Zeilen des Etiketts (je Zeile bis zu zwei)?"));
    auto* grid = new QGridLayout(this);
    for (int i = 1; i <= kLines; ++i) {
      grid->addWidget(new QLabel(QStringLiteral("Zeile %1:").arg(i), this), i, 0);
      for (const char* part : {"a", "b"}) {
        QComboBox* box = fieldBox(this, {}, QStringLiteral("line%1%2").arg(i).arg(QLatin1String(part)), true);
        connect(box, &QComboBox::currentIndexChanged, this, &QWizardPage::completeChanged);
        grid->addWidget(box, i, *part == 'a' ? 1 : 2);
      }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(kLines + 1, 1);
  }
  void fill(const TableInfo& table) override {
    if (m_filled == table.file) return;
    m_filled = table.file;
    for (int i = 1; i <= kLines; ++i) {
      fieldBox(this, table, QStringLiteral("line%1a").arg(i), true);
      fieldBox(this, table, QStringLiteral("line%1b").arg(i), true);
    }
  }
  // Complete as soon as any box on the page names a field.
  bool isComplete() const override {
    for (auto* box : findChildren<QComboBox*>())
      if (!box->currentData().toString().isEmpty()) return true;
    return false;
  }

 private:
  QString m_filled;
};

// Row and column have no empty entry, so the first field is preselected. The value box lists
// numeric fields only and is empty for a table without them.
class CrossPage : public TableBoundPage {
 public:
  explicit CrossPage(ReportWizard* w) : TableBoundPage(w) {
    setTitle(QStringLiteral("Zeilen, Spalten und Werte"));
    setSubTitle(QStringLiteral("Wonach werden Zeilen und Spalten gebildet, und was steht in den Zellen?"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Zeilen aus Feld:"), fieldBox(this, {}, QStringLiteral("row"), false));
    form->addRow(QStringLiteral("Spalten aus Feld:"), fieldBox(this, {}, QStringLiteral("column"), false));
    form->addRow(QStringLiteral("Wert aus Feld:"), fieldBox(this, {}, QStringLiteral("value"), false, true));
    auto* aggregate = new QComboBox(this);
    aggregate->setObjectName(QStringLiteral("aggregate"));
    aggregate->addItem(QStringLiteral("Summe"), QStringLiteral("sum"));
    aggregate->addItem(QStringLiteral("Anzahl"), QStringLiteral("count"));
    aggregate->addItem(QStringLiteral("Mittelwert"), QStringLiteral("avg"));
    aggregate->addItem(QStringLiteral("Minimum"), QStringLiteral("min"));
    aggregate->addItem(QStringLiteral("Maximum"), QStringLiteral("max"));
    form->addRow(QStringLiteral("Zusammenfassung:"), aggregate);
    auto* title = new QLineEdit(this);
    title->setObjectName(QStringLiteral("title"));
    form->addRow(QStringLiteral("Titel:"), title);
  }
  void fill(const TableInfo& table) override {
    if (m_filled == table.file) return;
    m_filled = table.file;
    fieldBox(this, table, QStringLiteral("row"), false);
    fieldBox(this, table, QStringLiteral("column"), false);
    fieldBox(this, table, QStringLiteral("value"), false, true);
  }

 private:
  QString m_filled;
};

// Returns the field names held in UserRole of the checked items, in list order; a null list gives
// an empty result.
QStringList checked(QListWidget* list) {
  QStringList out;
  for (int i = 0; list && i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->data(Qt::UserRole).toString();
  return out;
}

}  // namespace

// The table page is added first, so m_tables is set before any later page calls tableInfo().
ReportWizard::ReportWizard(QWidget* owner, const DataSources& sources, const QString& caption)
    : QWizard(owner), m_sources(sources) {
  setWindowTitle(caption);
  setWizardStyle(QWizard::ClassicStyle);
  setButtonText(QWizard::BackButton, QStringLiteral("< &Zurück"));
  setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
  setButtonText(QWizard::FinishButton, QStringLiteral("&Fertig stellen"));
  setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
  setButtonText(QWizard::HelpButton, QStringLiteral("&Hilfe"));
  setOption(QWizard::HaveHelpButton, true);
  addPage(new TablePage(sources, &m_tables, [this]() -> const TableInfo& { return tableInfo(); }));
  resize(560, 420);
  connect(this, &QWizard::helpRequested, this, [caption] {
    // One help window is shared by all wizards and is recreated if it was deleted.
    static QPointer<gui::HelpDisplay> help;
    if (!help) help = new gui::HelpDisplay(QStringLiteral("vuzire.chm"), qApp);
    // "Report-Assistent" -> page "reportassistent.html".
    help->show(QString(caption).remove(QLatin1Char('-')));
  });
}

// Rereads the table only when the selected row changes. An invalid row gives a default TableInfo.
// The returned reference stays valid until the next row change.
const TableInfo& ReportWizard::tableInfo() {
  const int row = m_tables->currentRow();
  if (row != m_infoRow) {
    m_infoRow = row;
    m_info = row >= 0 && row < m_sources.size() ? readTableInfo(m_sources[row]) : TableInfo();
  }
  return m_info;
}

StandardReportWizard::StandardReportWizard(QWidget* owner, const DataSources& sources)
    : ReportWizard(owner, sources, QStringLiteral("Report-Assistent")) {
  addPage(new FieldsPage(this));
  addPage(new OrderPage(this));
  addPage(new TotalsPage(this));
}

// Widgets are found by object name; a missing widget leaves the default answer.
StandardAnswers StandardReportWizard::answers() {
  StandardAnswers a;
  a.table = tableInfo();
  a.fields = checked(findChild<QListWidget*>(QStringLiteral("fields")));
  if (auto* order = findChild<QComboBox*>(QStringLiteral("order"))) a.order = order->currentData().toString();
  if (auto* group = findChild<QComboBox*>(QStringLiteral("group"))) a.groupField = group->currentData().toString();
  a.totals = checked(findChild<QListWidget*>(QStringLiteral("totals")));
  if (auto* title = findChild<QLineEdit*>(QStringLiteral("title"))) a.title = title->text();
  return a;
}

LabelReportWizard::LabelReportWizard(QWidget* owner, const DataSources& sources)
    : ReportWizard(owner, sources, QStringLiteral("Etikettenreport-Assistent")) {
  addPage(new FormatPage);
  addPage(new LinesPage(this));
}

LabelAnswers LabelReportWizard::answers() {
  LabelAnswers a;
  a.table = tableInfo();
  // Fallbacks when a box is missing: 1 for counts and 0 for millimetres.
  auto spin = [this](const char* name) {
    auto* box = findChild<QSpinBox*>(QLatin1String(name));
    return box ? box->value() : 1;
  };
  auto mm = [this](const char* name) {
    auto* box = findChild<QDoubleSpinBox*>(QLatin1String(name));
    return box ? box->value() : 0.0;
  };
  auto* format = findChild<QComboBox*>(QStringLiteral("format"));
  a.format.name = format ? format->currentText() : QString();
  a.format.across = spin("across");
  a.format.down = spin("down");
  a.format.width = mm("width");
  a.format.height = mm("height");
  a.format.hGap = mm("hGap");
  a.format.vGap = mm("vGap");
  a.format.left = mm("left");
  a.format.top = mm("top");
  // Always yields kLines lines, some of them possibly empty; labelDefinition skips the empty ones.
  for (int i = 1; i <= LinesPage::kLines; ++i) {
    QStringList line;
    for (const char* part : {"a", "b"})
      if (auto* box = findChild<QComboBox*>(QStringLiteral("line%1%2").arg(i).arg(QLatin1String(part))))
        if (!box->currentData().toString().isEmpty()) line << box->currentData().toString();
    a.lines << line;
  }
  return a;
}

CrossTabReportWizard::CrossTabReportWizard(QWidget* owner, const DataSources& sources)
    : ReportWizard(owner, sources, QStringLiteral("Kreuztabellenreport-Assistent")) {
  addPage(new CrossPage(this));
}

CrossTabAnswers CrossTabReportWizard::answers() {
  CrossTabAnswers a;
  a.table = tableInfo();
  // Reads the item data, not the shown text, so the aggregate comes out as sum, count, avg, min or
  // max. A value box with no entries gives an empty value, which the definition turns into "1".
  auto text = [this](const char* name) {
    auto* box = findChild<QComboBox*>(QLatin1String(name));
    return box ? box->currentData().toString() : QString();
  };
  a.row = text("row");
  a.column = text("column");
  a.value = text("value");
  a.aggregate = text("aggregate");
  if (auto* title = findChild<QLineEdit*>(QStringLiteral("title"))) a.title = title->text();
  return a;
}

}  // namespace vz::report
