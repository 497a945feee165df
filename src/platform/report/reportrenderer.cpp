/*
 * Lays out a report definition onto a paged paint device. A record context resolves the names used
 * in expressions against the main table, the related tables and the report variables. The renderer
 * walks the main table record by record and places bands through a Pass, which holds the page
 * number, the vertical position and the aggregate accumulators. render picks the list, label or
 * cross-tab layout; when an element shows the page count it runs that layout twice, first without
 * a painter to count pages and then to paint. spend charges all work against per-record and total
 * budgets, reports progress and lets the caller cancel, while thread-local state lets the report
 * functions read the current page and renderer.
 */
#include "platform/report/reportrenderer.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <map>
#include <mutex>

#include "platform/base/date.h"
#include "platform/base/picture.h"
#include "platform/db/dbsettings.h"

namespace vz::report {

// ---- context

ReportContext::ReportContext(QString mainAlias, db::DbServer* main, std::vector<Relation> relations,
                             const QHash<QString, QString>* variables)
    : m_mainAlias(std::move(mainAlias).toUpper()),
      m_main(main),
      m_relations(std::move(relations)),
      m_variables(variables),
      m_key(newLayoutKey()) {}

// Resolves a name once and caches its slot index in m_index; -1 when nothing matches. The order
// is: ALIAS__FIELD against the main alias or a relation's alias, then the whole name as a field of
// the main table, then of each relation in turn, then a variable. For example "cust__name" becomes
// "CUST__NAME", which splits at 4 into alias "CUST" and field "NAME". fieldPos returning 0 means
// "not found" throughout. An unknown name is recorded in m_unknown but not cached, so a later
// lookup searches again.
int ReportContext::fieldIndex(QStringView name) const {
  const QString upper = name.toString().toUpper();
  if (auto it = m_index.constFind(upper); it != m_index.constEnd()) return *it;
  Slot slot;
  // split > 0, so a name that begins with "__" is never taken as an alias form.
  const qsizetype split = upper.indexOf(QLatin1String("__"));
  if (split > 0) {
    const QString alias = upper.left(split);
    const QString field = upper.mid(split + 2);
    if (alias == m_mainAlias) {
      slot.server = m_main;
    } else {
      // The loop does not stop at a match: if several relations share an alias, the last one wins.
      for (const Relation& r : m_relations)
        if (r.alias.compare(alias, Qt::CaseInsensitive) == 0) slot.server = r.server;
    }
    if (slot.server) slot.pos = slot.server->fieldPos(field);
  }
  // When the alias form found nothing, the whole name, "__" included, is tried as a plain field
  // name.
  if (slot.pos == 0) {
    slot.server = m_main;
    slot.pos = m_main->fieldPos(upper);
  }
  // Relations are searched in their given order, and the first one holding the field wins.
  for (size_t i = 0; slot.pos == 0 && i < m_relations.size(); ++i) {
    slot.server = m_relations[i].server;
    slot.pos = slot.server->fieldPos(upper);
  }
  if (slot.pos == 0) {
    slot.server = nullptr;
    bool found = false;
    // Matches case-insensitively, and the last matching key wins. slot.variable keeps the key's
    // own spelling, so fieldValue's exact lookup finds it.
    for (auto it = m_variables->constBegin(); it != m_variables->constEnd(); ++it)
      if (it.key().compare(upper, Qt::CaseInsensitive) == 0) {
        slot.variable = it.key();
        found = true;
      }
    if (!found) {
      m_unknown.insert(upper);
      return -1;
    }
  }
  // Slots are only ever appended, so an index handed out stays valid for the context's lifetime.
  const int index = int(m_slots.size());
  m_slots.push_back(slot);
  m_index.insert(upper, index);
  return index;
}

Value ReportContext::fieldValue(int index) const {
  // Any index outside the slots, including the -1 for an unknown name, yields an empty Value.
  if (index < 0 || index >= int(m_slots.size())) return {};
  const Slot& slot = m_slots[size_t(index)];
  if (!slot.server) return m_variables->value(slot.variable);
  return slot.server->fieldGet(slot.pos);
}

// ---- functions of report expressions

namespace {
// Set by Pass::text before an element's text is computed and read by PGNO and PGCOUNT. t_pages
// stays 0 while pages are being counted.
thread_local int t_page = 0;
thread_local int t_pages = 0;
// The renderer laying out a report on this thread, for the functions that read its state.
thread_local ReportRenderer* t_renderer = nullptr;

class Rendering {
 public:
  // Restores the previous renderer on destruction, so a render started inside another on the same
  // thread hands the outer one back afterwards.
  explicit Rendering(ReportRenderer* r) : m_previous(t_renderer) { t_renderer = r; }
  ~Rendering() { t_renderer = m_previous; }
  Rendering(const Rendering&) = delete;
  Rendering& operator=(const Rendering&) = delete;

 private:
  ReportRenderer* m_previous;
};
}  // namespace

void registerReportFunctions() {
  // call_once registers the functions a single time, even when several renderers are built
  // concurrently.
  static std::once_flag once;
  std::call_once(once, [] {
    db::registerFunction(
        QStringLiteral("PGNO"), [](std::span<const Value>) { return Value(t_page); }, 0, 0);
    db::registerFunction(
        QStringLiteral("PGCOUNT"), [](std::span<const Value>) { return Value(t_pages); }, 0, 0);
    // Without a renderer on this thread RPEOF yields false, and GROUPMEMBERS below yields 0.
    db::registerFunction(
        QStringLiteral("RPEOF"), [](std::span<const Value>) { return Value(t_renderer && t_renderer->rpEof()); }, 0, 0);
    db::registerFunction(
        QStringLiteral("RPSECTIONEOF"),
        [](std::span<const Value>) { return Value(t_renderer && t_renderer->rpSectionEof()); }, 0, 0);
    db::registerFunction(
        QStringLiteral("GROUPMEMBERS"),
        [](std::span<const Value>) { return Value(double(t_renderer ? t_renderer->groupMembers() : 0)); }, 0, 0);
  });
}

// ---- layout

namespace {

QFont fontOf(const FontSpec& f) {
  QFont font(f.face);
  font.setPointSizeF(f.size);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

QString textOf(const Value& v, const QString& picture) {
  // After picture formatting, string values lose their trailing blanks. Numbers keep their
  // padding, so right-aligned figures stay aligned.
  QString text = transform(v, picture);
  if (v.isString()) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    text.truncate(end);
  }
  return text;
}

// Orders values of one kind by value, others by their text.
struct KeyLess {
  bool operator()(const Value& a, const Value& b) const {
    if (a.isNumber() && b.isNumber()) return a.toNumber() < b.toNumber();
    if (a.isDate() && b.isDate()) return a.toDate() < b.toDate();
    // Values of different kinds are compared by their display text; for example, the number 10 and
    // the string "9" are ordered as text.
    return a.display() < b.display();
  }
};

}  // namespace

// Accumulates one aggregate. count includes every value, nil ones too; numbers counts only numeric
// values; min and max skip nil. For example, the values 2, nil and 4 give count 3, numbers 2 and
// sum 6, so Avg is 3.
struct ReportRenderer::Acc {
  double sum = 0;
  qint64 count = 0;
  qint64 numbers = 0;
  Value min, max;
  // Assigning a fresh Acc clears min and max back to nil as well.
  void reset() { *this = Acc(); }
  void add(const Value& v) {
    ++count;
    if (v.isNumber()) {
      sum += v.toNumber();
      ++numbers;
    }
    if (v.isNil()) return;
    KeyLess less;
    if (min.isNil() || less(v, min)) min = v;
    if (max.isNil() || less(max, v)) max = v;
  }
  Value result(Element::Type type) const {
    switch (type) {
      case Element::Type::Sum:
        return sum;
      case Element::Type::Count:
        return double(count);
      case Element::Type::Avg:
        // An average over no numeric values is 0 rather than a division by zero.
        return numbers ? sum / double(numbers) : 0.0;
      case Element::Type::Min:
        return min;
      case Element::Type::Max:
        return max;
      default:
        return {};
    }
  }
};

// One layout run over the report. In the counting pass painter is null, so draw paints nothing,
// but heights and page breaks are computed exactly as in the painting pass, which keeps the two
// page counts equal. Each aggregate element is paired with its scope: the whole report, the page,
// or a group level index.
struct ReportRenderer::Pass {
  ReportRenderer& r;
  const ReportDefinition& def;
  QPagedPaintDevice& device;
  QPainter* painter = nullptr;  // null while counting pages
  const PrintProgress& progress;
  double dpiX = 600, dpiY = 600;
  double width = 0, height = 0;  // body of the page in device units
  int page = 0;
  int pages = 0;  // known page count (0 while counting)
  double y = 0;
  bool inGroups = false;
  enum Scope { kReport = -1, kPage = -2 };
  std::vector<std::pair<const Element*, int>> aggregates;
  QHash<const Element*, Acc> accs;

  Pass(ReportRenderer& renderer, QPagedPaintDevice& d, QPainter* p, const PrintProgress& pr)
      : r(renderer), def(renderer.m_def), device(d), painter(p), progress(pr) {
    // Replaces the 600 dpi defaults with the device's own resolution. width and height are the
    // page body inside the margins.
    dpiX = d.logicalDpiX();
    dpiY = d.logicalDpiY();
    width = d.width();
    height = d.height();
    collect(def.reportHeader, kReport);
    collect(def.reportFooter, kReport);
    collect(def.pageHeader, kPage);
    collect(def.pageFooter, kPage);
    // Detail aggregates run over the whole report and are never reset by a group.
    collect(def.detail, kReport);
    for (size_t i = 0; i < def.groups.size(); ++i) {
      collect(def.groups[i].header, int(i));
      collect(def.groups[i].footer, int(i));
    }
  }
  void collect(const Band& band, int scope) {
    for (const Element& e : band.elements)
      if (e.isAggregate()) aggregates.emplace_back(&e, scope);
  }
  // Resetting group level l also resets every deeper level: reset(1) clears the scopes 1, 2 and so
  // on. kReport and kPage reset only their own scope.
  void reset(int scope) {
    for (const auto& [e, s] : aggregates)
      if (s == scope || (scope >= 0 && s > scope)) accs[e].reset();
  }
  // Page sums take a record once it stands on its page; the others before its band is placed.
  void accumulate(bool page) {
    // Each aggregate evaluates its expression on the current record; page aggregates are picked
    // out by comparing the scope with kPage.
    for (const auto& [e, s] : aggregates)
      if ((s == kPage) == page) accs[e].add(r.value(e->expression));
  }

  // Millimetres to device units: 25.4 mm at 600 dpi gives 600 units.
  double px(double mm) const { return mm * dpiX / 25.4; }
  double py(double mm) const { return mm * dpiY / 25.4; }

  QString text(const Element& e) {
    // Publishes the page state before any expression evaluated for this element can call PGNO or
    // PGCOUNT.
    t_page = page;
    t_pages = pages;
    switch (e.type) {
      case Element::Type::Text:
        return e.text;
      case Element::Type::Field:
        return textOf(r.value(e.expression), e.picture);
      case Element::Type::Variable:
        // Looks up the upper-cased name exactly, so only a variable key spelled in upper case is
        // found here.
        return r.m_variables.value(e.source.toUpper());
      case Element::Type::PageNumber:
        // For example "Seite %1 von %2" becomes "Seite 3 von 12". While the count is still unknown
        // (0), "%2" shows "?".
        return QString(e.text)
            .replace(QLatin1String("%1"), QString::number(page))
            .replace(QLatin1String("%2"), pages ? QString::number(pages) : QStringLiteral("?"));
      case Element::Type::Date:
        return QString(e.text).replace(QLatin1String("%1"), dtoc(Date::today()));
      case Element::Type::Count:
        // A count without a picture gets a wide numeric picture, and trimmed() then removes the
        // leading padding.
        return textOf(accs[&e].result(e.type), e.picture.isEmpty() ? QStringLiteral("999999999") : e.picture).trimmed();
      case Element::Type::Sum:
      case Element::Type::Avg:
      case Element::Type::Min:
      case Element::Type::Max:
        return textOf(accs[&e].result(e.type), e.picture);
      default:
        return {};
    }
  }

  QRectF rectOf(const Element& e, double ox, double oy) const {
    // Zero width stretches the element to the right edge of the page body. Zero height yields a
    // zero-height rectangle, which draw later extends.
    const double w = e.width > 0 ? px(e.width) : width - px(e.x);
    return QRectF(ox + px(e.x), oy + py(e.y), w, e.height > 0 ? py(e.height) : 0);
  }

  int flags(const Element& e) const {
    // Growing fields wrap at words; all others stay on a single line.
    int f = int(e.align) | Qt::AlignTop;
    f |= e.canGrow ? Qt::TextWordWrap : Qt::TextSingleLine;
    return f;
  }

  // The texts of a band and its height with grown fields.
  struct Prepared {
    std::vector<QString> texts;
    double height = 0;
  };
  // What laying out (or painting) an element's text costs.
  static qint64 work(const Element& e, const QString& text) {
    // Wrapping costs more per character than single-line text; the cost is charged both when a
    // band is prepared and when it is drawn.
    return kElementWork + qint64(text.size()) * (e.canGrow ? kWrappedCharWork : kCharWork);
  }

  // Computes every element's text in order and raises the band height to each growing element's
  // top plus its wrapped height. When the budget runs out or the report stops, it returns early
  // with fewer texts than elements, and draw then skips the band.
  Prepared prepare(const Band& band) {
    Prepared p;
    p.height = py(band.height);
    p.texts.reserve(band.elements.size());
    for (const Element& e : band.elements) {
      p.texts.push_back(text(e));
      if (r.stopped() || !r.spend(work(e, p.texts.back()))) return p;
      if (e.canGrow && e.type != Element::Type::Line && e.type != Element::Type::Box) {
        const QFontMetricsF metrics(fontOf(e.font), &device);
        const QRectF rect = rectOf(e, 0, 0);
        const QString& t = p.texts.back();
        // Estimated before the text is laid out: a long text in a narrow column would take
        // minutes to wrap into lines that no page holds.
        const double lines = 1 + double(t.count(QLatin1Char('\n'))) +
                             double(t.size()) * metrics.averageCharWidth() / std::max(1.0, rect.width());
        if (lines > kMaxWrappedLines) {
          r.m_error = QStringLiteral(
                          "Ein Feld bräuchte umbrochen mehr als %1 Zeilen (ein Text von %2 Zeichen in %3 mm "
                          "Breite).")
                          .arg(QLocale(QLocale::German).toString(kMaxWrappedLines))
                          .arg(QLocale(QLocale::German).toString(qint64(t.size())))
                          .arg(QLocale(QLocale::German).toString(rect.width() * 25.4 / dpiX, 'f', 1));
          return p;
        }
        // The nearly unbounded height lets boundingRect measure the full wrapped text instead of
        // clipping it.
        const QRectF need = metrics.boundingRect(QRectF(0, 0, rect.width(), 1e9), flags(e), t);
        p.height = std::max(p.height, rect.y() + need.height());
      }
    }
    return p;
  }

  void draw(const Band& band, const Prepared& p, double ox, double oy) {
    // Draws nothing in the counting pass, or when prepare stopped before computing all texts.
    if (!painter || p.texts.size() != band.elements.size()) return;
    for (size_t i = 0; i < band.elements.size(); ++i) {
      const Element& e = band.elements[i];
      if (!r.spend(work(e, p.texts[i]))) return;
      switch (e.type) {
        case Element::Type::Line:
          // The pen is at least one device unit wide: 0.2 mm at 600 dpi is about 4.7 units.
          painter->setPen(QPen(Qt::black, std::max(1.0, px(e.lineWidth))));
          painter->drawLine(QPointF(ox + px(e.x), oy + py(e.y)),
                            QPointF(ox + px(e.x + e.width), oy + py(e.y + e.height)));
          break;
        case Element::Type::Box:
          painter->setPen(QPen(Qt::black, std::max(1.0, px(e.lineWidth))));
          painter->setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
          painter->drawRect(QRectF(ox + px(e.x), oy + py(e.y), px(e.width), py(e.height)));
          // The brush is cleared again so that later shapes on the page are not filled.
          painter->setBrush(Qt::NoBrush);
          break;
        default: {
          painter->setFont(fontOf(e.font));
          painter->setPen(Qt::black);
          QRectF rect = rectOf(e, ox, oy);
          const QFontMetricsF metrics(painter->font(), &device);
          // Zero-height and growing fields reach down to the bottom of the prepared band. Every
          // text rectangle is at least one font line tall.
          if (rect.height() <= 0 || e.canGrow) rect.setHeight(std::max(rect.height(), p.height - (rect.y() - oy)));
          rect.setHeight(std::max(rect.height(), metrics.height()));
          painter->drawText(rect, flags(e), p.texts[i]);
        }
      }
    }
  }

  // Page handling.
  double footerTop() const { return height - (def.pageFooter.present ? py(def.pageFooter.height) : 0); }

  // Counts a new page; false (with the reason) when the report would outgrow its bound.
  bool countPage() {
    // The bound is checked before the page is counted. Only the painting pass asks the device for
    // a page, and never for the first one. A failed device.newPage stops the report without
    // setting a message.
    if (page >= kMaxPages) {
      r.m_error =
          QStringLiteral("Der Report ergäbe mehr als %1 Seiten.").arg(QLocale(QLocale::German).toString(kMaxPages));
      return false;
    }
    if (page > 0 && painter && !device.newPage()) return false;
    ++page;
    return true;
  }

  // Starts a page at the top and clears the page aggregates. The report header is placed only on
  // page 1, followed by the page header. Neither may break, so they always land on this page.
  bool beginPage() {
    if (!countPage()) return false;
    y = 0;
    reset(kPage);
    if (page == 1 && def.reportHeader.present) place(def.reportHeader, false);
    if (def.pageHeader.present) place(def.pageHeader, false);
    return true;
  }

  void endPage() {
    if (!def.pageFooter.present) return;
    // The footer is evaluated when the page ends, so page sums include every record placed on it.
    // It is drawn at a fixed position at the bottom.
    const Prepared p = prepare(def.pageFooter);
    draw(def.pageFooter, p, 0, footerTop());
  }

  // Puts a band below what the page holds, on a new page when it does not fit (a band taller
  // than an empty page is cut rather than moved on for ever).
  bool place(const Band& band, bool mayBreak = true) {
    // A band is prepared again after a page break, because page numbers and page sums change with
    // the page. The y > 0 test keeps a band taller than an empty page on that page instead of
    // breaking for ever.
    Prepared p = prepare(band);
    if (r.stopped()) return false;
    if (mayBreak && y > 0 && y + p.height > footerTop()) {
      if (!newPage()) return false;
      p = prepare(band);
      if (r.stopped()) return false;
    }
    draw(band, p, 0, y);
    y += p.height;
    return !r.stopped();
  }

  // Group levels whose headers have been placed. Footers and headers set it before they are
  // placed, so a page break they cause repeats only the enclosing groups.
  int openGroups = 0;  // group headers shown on the current page's run of records
  bool newPage() {
    endPage();
    if (r.stopped() || !beginPage()) return false;
    // Inside the record loop, open groups marked repeatHeader show their header again below the
    // page header.
    if (inGroups)
      for (int i = 0; i < openGroups; ++i)
        if (def.groups[size_t(i)].repeatHeader && def.groups[size_t(i)].header.present)
          place(def.groups[size_t(i)].header, false);
    return true;
  }
};

ReportRenderer::ReportRenderer(const ReportDefinition& definition, db::DbServer& main, const db::Predicate& filter,
                               std::vector<ReportContext::Relation> relations, const QHash<QString, QString>& variables)
    : m_def(definition), m_main(main), m_filter(filter), m_relations(std::move(relations)), m_variables(variables) {
  registerReportFunctions();
  // The context keeps a pointer to the caller's variables hash, so that hash must outlive the
  // renderer.
  m_context = std::make_unique<ReportContext>(definition.table.alias, &main, m_relations, &variables);
}

ReportRenderer::~ReportRenderer() = default;

Value ReportRenderer::value(const db::Expression& expression) {
  ErrorInfo error;
  // Work is measured as the growth of the global evaluation counter across this call and charged
  // to the budget. Errors other than an over-long text leave the evaluated value as it is.
  const std::uint64_t before = db::evaluationWork();
  Value v = expression.evaluate(*m_context, &error);
  // A field that cannot be computed on one record shows empty; a text beyond any page stops
  // the report.
  if (error.genCode == db::dbcode::kTextTooLong && m_error.isEmpty()) m_error = error.description;
  spend(qint64(db::evaluationWork() - before));
  return v;
}

// Adds work and checks it against two budgets: the work since the current record began
// (m_recordStart) and the report's total. Every kProgressStep units it calls the progress
// callback, and a false result from it cancels the report.
bool ReportRenderer::spend(qint64 units) {
  m_work += units;
  // Once the report has stopped, every further charge fails, so the callers unwind.
  if (stopped()) return false;
  const QLocale german(QLocale::German);
  if (m_work - m_recordStart > kMaxRecordWork) {
    m_error = QStringLiteral(
                  "Die Report-Definition ist zu aufwendig: ein Datensatz bräuchte mehr als %1 "
                  "Arbeitsschritte.")
                  .arg(german.toString(kMaxRecordWork));
    return false;
  }
  if (m_work > kMaxWork) {
    m_error = QStringLiteral("Der Report ist zu aufwendig: er bräuchte mehr als %1 Arbeitsschritte.")
                  .arg(german.toString(kMaxWork));
    return false;
  }
  if (m_progress && *m_progress && m_work >= m_nextProgress) {
    m_nextProgress = m_work + kProgressStep;
    if (!(*m_progress)(m_records, m_total)) {
      m_cancelled = true;
      return false;
    }
  }
  return true;
}

void ReportRenderer::seekRelations() {
  // Relation i of the renderer is paired with relation i of the definition; each key is evaluated
  // on the current main record and then sought.
  for (size_t i = 0; i < m_relations.size() && i < m_def.relations.size(); ++i) {
    const Value key = value(m_def.relations[i].keyExpression);
    m_relations[i].server->seek(key);
  }
}

// Resets all run state first, so the same renderer can render more than once.
bool ReportRenderer::render(QPagedPaintDevice& device, const PrintProgress& progress) {
  m_error.clear();
  m_tableFailed = false;
  m_cancelled = false;
  m_work = m_recordStart = 0;
  m_nextProgress = kProgressStep;
  m_total = m_main.recCount();
  m_progress = &progress;
  // Clears m_progress on every way out of render, so no pointer to the caller's callback outlives
  // the call.
  struct Forget {
    const PrintProgress*& progress;
    ~Forget() { progress = nullptr; }
  } forget{m_progress};
  // The margins define the page body; the device then reports width and height inside them.
  QPageLayout layout(QPageSize(m_def.paper), m_def.orientation, m_def.margins, QPageLayout::Millimeter, QMarginsF());
  device.setPageLayout(layout);
  m_main.setFilter(m_filter);
  const Rendering rendering(this);
  auto run = [&](Pass& pass) {
    switch (m_def.kind) {
      case ReportDefinition::Kind::Label:
        return runLabels(pass);
      case ReportDefinition::Kind::CrossTab:
        return runCrossTab(pass);
      default:
        return runList(pass);
    }
  };
  int counted = 0;
  // The counting pass uses no painter and only yields the page count that the painting pass then
  // shows.
  if (m_def.usesPageCount()) {
    Pass count(*this, device, nullptr, progress);
    if (!run(count)) return false;
    counted = count.page;
  }
  QPainter painter;
  // If the painter cannot start on the device, the render fails without a message.
  if (!painter.begin(&device)) return false;
  Pass pass(*this, device, &painter, progress);
  pass.pages = counted;
  const bool ok = run(pass);
  painter.end();
  m_pages = pass.page;
  return ok;
}

// Prints a list with nested groups. On each record, the group keys are compared level by level;
// the first level that differs ends the groups from that level inward. Their footers are placed
// from the innermost outwards, and then their headers from that level inwards. For example, with
// groups (region, city), previous keys (N, A) and new keys (N, B), changed is 1: the city footer
// is placed, level 1 is reset and the city header is placed.
bool ReportRenderer::runList(Pass& pass) {
  const auto& groups = m_def.groups;
  const size_t levels = groups.size();
  std::vector<Value> previous(levels), keys(levels);
  std::uint32_t previousRecno = 0;
  bool first = true;
  const qint64 total = m_main.recCount();
  m_records = 0;
  m_members = 0;
  pass.reset(Pass::kReport);
  if (!pass.beginPage()) return false;
  pass.inGroups = true;
  auto footers = [&](size_t from) {
    // Walks from the innermost level outwards.
    for (size_t l = levels; l-- > from;) {
      pass.openGroups = int(l);
      if (groups[l].footer.present && !pass.place(groups[l].footer)) return false;
    }
    return true;
  };
  // A failed positioning stops the report with the table's reason, never as an empty report.
  if (!m_main.goTop()) return tableFailed();
  while (!m_main.eof()) {
    ++m_records;
    // The progress callback is also called every 4,096 records.
    if (pass.progress && (m_records & 4095) == 0 && !pass.progress(m_records, total)) return false;
    beginRecord();
    seekRelations();
    for (size_t l = 0; l < levels; ++l) keys[l] = value(groups[l].expression);
    if (stopped()) return false;
    // levels means no group changed. The first record gets 0, which opens every header.
    size_t changed = first ? 0 : levels;
    for (size_t l = 0; !first && l < levels; ++l)
      if (!(keys[l] == previous[l])) {
        changed = l;
        break;
      }
    if (!first && changed < levels) {
      // Footers show the group that ends: its last record is current meanwhile.
      const std::uint32_t current = m_main.recNo();
      m_main.goTo(previousRecno);
      seekRelations();
      if (!footers(changed)) return false;
      m_main.goTo(current);
      seekRelations();
    }
    // Any group change restarts the member count that GROUPMEMBERS reports.
    if (changed < levels) m_members = 0;  // a new innermost group begins
    for (size_t l = changed; l < levels; ++l) {
      pass.reset(int(l));
      // Only the outermost changed level may force a page break: never on the first record, and
      // never when the page has nothing placed on it yet.
      if (groups[l].newPage && !first && l == changed && pass.y > 0 && !pass.newPage()) return false;
      pass.openGroups = int(l);
      if (groups[l].header.present && !pass.place(groups[l].header)) return false;
      pass.openGroups = int(l) + 1;
    }
    pass.openGroups = int(levels);
    ++m_members;
    // Report and group aggregates take the record before the detail band is placed. Page
    // aggregates take it only afterwards, so a detail band that moves to a new page counts toward
    // that page's sums.
    pass.accumulate(false);
    if (!pass.place(m_def.detail)) return false;
    pass.accumulate(true);
    if (stopped()) return false;
    previous = keys;
    previousRecno = m_main.recNo();
    first = false;
    if (!m_main.skip(1) || m_tableFailed) return tableFailed();
  }
  // The final footers are placed with the last record current; an empty table prints no group
  // headers or footers.
  if (!first) {
    m_main.goTo(previousRecno);
    seekRelations();
    if (!footers(0)) return false;
  }
  // A page break caused by the report footer must not repeat group headers.
  pass.inGroups = false;
  if (m_def.reportFooter.present && !pass.place(m_def.reportFooter)) return false;
  pass.endPage();
  return !stopped();
}

// A step in the main table failed (a damaged order raises its damage and is closed): the report
// stops with the reason, never ends there as if the table ended.
bool ReportRenderer::tableFailed() {
  // The first error recorded is kept; otherwise the table's status supplies the reason, or a
  // generic message when it has none.
  m_tableFailed = true;
  if (m_error.isEmpty()) {
    const std::optional<ErrorInfo>& status = m_main.status();
    m_error = status && !status->description.isEmpty() ? status->description
                                                       : QStringLiteral("Die Tabelle kann nicht gelesen werden.");
  }
  return false;
}

// Peeks at the next record: true at the end of the table, when the step fails or, when group is
// set, when any group key differs. The position and the relations are restored before it returns.
// Its evaluations go straight to the context, not through value, so they are not charged to the
// budget.
bool ReportRenderer::lastOf(bool group) {
  if (m_main.eof()) return true;
  const std::uint32_t here = m_main.recNo();
  std::vector<Value> keys;
  if (group)
    for (const auto& g : m_def.groups) keys.push_back(g.expression.evaluate(*m_context));
  const bool stepped = m_main.skip(1);
  // The failed step is recorded, and the main loop stops with the reason at its next skip check.
  if (!stepped) m_tableFailed = true;  // the loop stops with the reason
  bool last = !stepped || m_main.eof();
  if (!last && !keys.empty()) {
    seekRelations();
    for (size_t l = 0; l < keys.size() && !last; ++l)
      last = !(m_def.groups[l].expression.evaluate(*m_context) == keys[l]);
  }
  m_main.goTo(here);
  seekRelations();
  return last;
}

// Prints the detail band once per record into a grid of labels. For example, with three labels
// across, index 4 lies in column 1 of row 1, so ox = 1 × (width + hGap). Labels have no headers,
// footers or aggregates.
bool ReportRenderer::runLabels(Pass& pass) {
  const LabelSpec& l = m_def.label;
  const int perPage = l.across * l.down;
  int index = 0;
  const qint64 total = m_main.recCount();
  m_records = 0;
  // Pages are only counted here; beginPage is never called, so no page header or footer is
  // printed.
  pass.page = 0;
  if (!pass.countPage()) return false;
  if (!m_main.goTop()) return tableFailed();
  while (!m_main.eof()) {
    ++m_records;
    if (pass.progress && (m_records & 4095) == 0 && !pass.progress(m_records, total)) return false;
    // A new sheet starts only when the next record needs one, so no empty page is added at the
    // end.
    if (index == perPage) {
      if (!pass.countPage()) return false;
      index = 0;
    }
    beginRecord();
    seekRelations();
    const double ox = pass.px((index % l.across) * (l.width + l.hGap));
    const double oy = pass.py((index / l.across) * (l.height + l.vGap));
    const Pass::Prepared p = pass.prepare(m_def.detail);
    if (stopped()) return false;
    if (pass.painter) {
      pass.painter->save();
      // Clipping keeps grown text inside its own label instead of spilling into the neighbouring
      // ones.
      pass.painter->setClipRect(QRectF(ox, oy, pass.px(l.width), pass.py(l.height)));
      pass.draw(m_def.detail, p, ox, oy);
      pass.painter->restore();
      if (stopped()) return false;
    }
    ++index;
    if (!m_main.skip(1) || m_tableFailed) return tableFailed();
  }
  return true;
}

// Builds the cross-tab in two phases. First it reads every record into cells keyed by row and then
// column, with the totals, all ordered by KeyLess. Then it prints the columns in chunks that fit
// the page width, each chunk on its own page. The row-totals column appears only in the last
// chunk.
bool ReportRenderer::runCrossTab(Pass& pass) {
  const CrossTabSpec& c = m_def.crossTab;
  std::map<Value, std::map<Value, Acc, KeyLess>, KeyLess> cells;
  std::map<Value, Acc, KeyLess> columnTotals, rowTotals;
  Acc grand;
  const qint64 total = m_main.recCount();
  m_records = 0;
  if (!m_main.goTop()) return tableFailed();
  while (!m_main.eof()) {
    ++m_records;
    if (pass.progress && (m_records & 4095) == 0 && !pass.progress(m_records, total)) return false;
    beginRecord();
    seekRelations();
    const Value row = this->value(c.row);
    const Value column = this->value(c.column);
    const Value value = this->value(c.value);
    if (stopped()) return false;
    cells[row][column].add(value);
    columnTotals[column].add(value);
    // The column count is checked as values arrive, before the map grows further.
    if (columnTotals.size() > kMaxCrossTabColumns) {
      m_error = QStringLiteral("Die Kreuztabelle hätte mehr als %1 Spalten.").arg(kMaxCrossTabColumns);
      return false;
    }
    rowTotals[row].add(value);
    grand.add(value);
    if (!m_main.skip(1) || m_tableFailed) return tableFailed();
  }
  std::vector<Value> columns;
  for (const auto& [k, acc] : columnTotals) columns.push_back(k);

  pass.reset(Pass::kReport);
  if (!pass.beginPage()) return false;
  const QFont font = fontOf(c.font);
  QFont bold = font;
  bold.setBold(true);
  const double lineHeight = pass.py(c.lineHeight);
  const double rowWidth = pass.px(c.rowWidth);
  const double columnWidth = pass.px(c.columnWidth);
  const double totalsWidth = c.rowTotals ? columnWidth : 0;
  // For example, a 170 mm body with a 50 mm row caption and 25 mm columns plus a totals column
  // gives (170 − 50 − 25) / 25 = 3.8, so 3 columns per chunk. At least one column is always used.
  const int perChunk = std::max(1, int((pass.width - rowWidth - totalsWidth) / columnWidth));
  auto show = [&](const Acc& acc) { return textOf(acc.result(c.aggregate), c.picture); };
  auto cell = [&](double x, double w, const QString& text, bool right, const QFont& f) {
    if (!pass.painter) return;
    pass.painter->setFont(f);
    pass.painter->setPen(Qt::black);
    const QRectF rect(x, pass.y, w - pass.px(1), lineHeight);
    pass.painter->drawText(rect, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                           text);
  };
  // Each printed line counts as one record for the budget. A line that does not fit moves to a new
  // page, which brings the page header but does not repeat the column captions.
  auto line = [&](const std::function<void(double x0)>& body) {
    // A line of the table is one record's worth of work.
    beginRecord();
    if (!spend(kElementWork * qint64(perChunk + 2))) return false;
    if (pass.y > 0 && pass.y + lineHeight > pass.footerTop() && !pass.newPage()) return false;
    body(0);
    pass.y += lineHeight;
    return true;
  };
  // A table with no columns still gets one chunk, so the captions and the totals line are printed.
  const size_t chunks = columns.empty() ? 1 : (columns.size() + size_t(perChunk) - 1) / size_t(perChunk);
  for (size_t chunk = 0; chunk < chunks; ++chunk) {
    // Every chunk after the first starts on a new page.
    if (chunk > 0 && !pass.newPage()) return false;
    const size_t from = chunk * size_t(perChunk);
    const size_t to = std::min(columns.size(), from + size_t(perChunk));
    const bool last = chunk + 1 == chunks;
    auto header = [&](double) {
      cell(0, rowWidth, c.rowCaption, false, bold);
      double x = rowWidth;
      for (size_t i = from; i < to; ++i, x += columnWidth) cell(x, columnWidth, textOf(columns[i], {}), true, bold);
      if (last && c.rowTotals) cell(x, columnWidth, c.totalCaption, true, bold);
    };
    if (!line(header)) return false;
    for (const auto& [rowKey, rowCells] : cells) {
      const bool ok = line([&](double) {
        cell(0, rowWidth, textOf(rowKey, {}), false, font);
        double x = rowWidth;
        for (size_t i = from; i < to; ++i, x += columnWidth) {
          auto it = rowCells.find(columns[i]);
          cell(x, columnWidth, it == rowCells.end() ? QString() : show(it->second), true, font);
        }
        if (last && c.rowTotals) cell(x, columnWidth, show(rowTotals[rowKey]), true, bold);
      });
      if (!ok) return false;
    }
    if (c.columnTotals) {
      const bool ok = line([&](double) {
        cell(0, rowWidth, c.totalCaption, false, bold);
        double x = rowWidth;
        for (size_t i = from; i < to; ++i, x += columnWidth)
          cell(x, columnWidth, show(columnTotals[columns[i]]), true, bold);
        if (last && c.rowTotals) cell(x, columnWidth, show(grand), true, bold);
      });
      if (!ok) return false;
    }
  }
  // The report footer follows the last chunk and may break onto a new page.
  if (m_def.reportFooter.present && !pass.place(m_def.reportFooter)) return false;
  pass.endPage();
  return !stopped();
}

}  // namespace vz::report
