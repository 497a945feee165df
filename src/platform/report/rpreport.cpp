/*
 * Binds a report definition file to its tables and prints it. The constructor resolves and loads
 * the definition, stores its variables under upper-case keys and calls open(). open() opens the
 * main table and each related table, builds the ReportRenderer and test-evaluates every expression
 * on the first record. Every failure goes through fail(), which keeps the first reason in m_error
 * and clears m_valid; failureMessage() and showError() present that reason. setIndex and
 * setFilterExpression adjust the run before printPreview, print or printToFile build a PrintJob
 * whose render callback passes the filter to the renderer.
 */
#include "platform/report/rpreport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPagedPaintDevice>

#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbsettings.h"
#include "platform/report/reportrenderer.h"

namespace vz::report {

// m_valid keeps its default false on both early returns, so isValid() reports the failure without
// open() having run.
RpReport::RpReport(QWidget* owner, const QString& reportFile, const QString& dataDirectory,
                   const QList<TableMapEntry>& tableMap)
    : m_owner(owner), m_reportFile(reportFile), m_dataDirectory(dataDirectory) {
  QString error;
  // Stored names may carry the older separator ("Listen\\Konto.rpt").
  const QString path = resolvePath(QString(reportFile).replace(QLatin1Char('\\'), QLatin1Char('/')));
  // A blank name and a name that resolves to a folder are both refused before anything is loaded.
  if (QFileInfo(path).isDir() || reportFile.trimmed().isEmpty()) {
    fail(QStringLiteral("Es ist keine Report-Datei angegeben."));
    return;
  }
  // On failure load() fills `error`, and that text becomes the report's reason through fail().
  if (!ReportDefinition::load(path, &m_definition, &error)) {
    fail(error);
    return;
  }
  // Variables are stored under upper-case keys, so a definition's "HEADER2" and a later
  // setVariableValue("Header2") share one key, and the later call overwrites the definition's
  // text.
  for (const auto& [name, text] : m_definition.variables) m_variables.insert(name.toUpper(), text);
  m_valid = open(tableMap);
}

RpReport::~RpReport() { close(); }

// Only the first reason is kept. A later failure, such as a render error after a bad filter, still
// clears m_valid and logs a warning, but the message stays the first one. The false result lets
// callers write `return fail(...)`.
bool RpReport::fail(const QString& reason) {
  m_valid = false;
  if (m_error.isEmpty()) m_error = reason;
  qWarning("%s", qPrintable(failureMessage()));
  return false;
}

// When the stored name has no file part, for example because it ends in a separator, the whole
// name is shown with native separators.
QString RpReport::failureMessage() const {
  QString name = QFileInfo(m_reportFile).fileName();
  if (name.isEmpty()) name = QDir::toNativeSeparators(m_reportFile);
  return QStringLiteral("Der Report %1 kann nicht gedruckt werden: %2").arg(name, m_error);
}

void RpReport::showError() const {
  MessageRequest box;
  box.icon = MsgIcon::Exclamation;
  box.caption = QStringLiteral("Drucken");
  box.text = failureMessage();
  UiService::instance().message(box);
}

// An entry in the caller's map wins, matched by alias without regard to case. Otherwise the name
// is taken from the data directory, with ".dbf" added when it has no suffix: "KONTO" becomes
// "KONTO.dbf", while "KONTO.DAT" is kept as it is.
QString RpReport::tablePath(const TableSpec& spec, const QList<TableMapEntry>& tableMap) const {
  for (const TableMapEntry& entry : tableMap)
    if (entry.alias.compare(spec.alias, Qt::CaseInsensitive) == 0) return resolvePath(entry.path);
  // A plain file name (the definition's check refuses folders): the data directory's table.
  QString file = spec.file;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".dbf");
  return resolvePath(QDir(m_dataDirectory).filePath(file));
}

bool RpReport::open(const QList<TableMapEntry>& tableMap) {
  // Each failure sets its own message through fail() and yields null. The caller then only has to
  // clean up what is already open.
  auto openTable = [&](const TableSpec& spec) -> std::unique_ptr<db::DbServer> {
    const QString path = tablePath(spec, tableMap);
    if (!QFileInfo(path).isFile()) {
      fail(QStringLiteral("Die Tabelle %1 fehlt.").arg(QDir::toNativeSeparators(path)));
      return nullptr;
    }
    auto server = std::make_unique<db::DbServer>();
    if (!server->open(path, db::OpenOptions(db::ShareMode::Shared, true))) {
      fail(QStringLiteral("Die Tabelle %1 kann nicht geöffnet werden: %2")
               .arg(QDir::toNativeSeparators(path),
                    server->status() ? server->status()->description : QStringLiteral("unbekannter Fehler")));
      return nullptr;
    }
    // An order named in the definition must exist on the table, otherwise the report is refused.
    if (!spec.order.isEmpty() && !server->setOrder(vz::Value(spec.order))) {
      fail(QStringLiteral("Die Tabelle %1 hat keine Sortierung %2.").arg(spec.alias, spec.order));
      return nullptr;
    }
    return server;
  };
  // Nothing else is open yet, so a failing main table needs no close().
  m_main = openTable(m_definition.table);
  if (!m_main) return false;
  std::vector<ReportContext::Relation> relations;
  for (const TableSpec& spec : m_definition.relations) {
    auto server = openTable(spec);
    // close() releases the main table and the relations opened so far.
    if (!server) {
      close();
      return false;
    }
    // The renderer receives raw pointers, while m_related owns the servers. close() resets the
    // renderer before it clears m_related, so no pointer outlives its server.
    relations.push_back({spec.alias, server.get()});
    m_related.push_back(std::move(server));
  }
  // The renderer starts with an empty predicate; the real filter is handed over in the job's
  // render callback.
  m_renderer = std::make_unique<ReportRenderer>(m_definition, *m_main, db::Predicate(), relations, m_variables);
  // Every expression must name fields of the tables or declared variables.
  ReportContext& context = m_renderer->context();
  // Positions the main table on its first record and seeks the related tables to match, so the
  // check reads real field values.
  m_main->goTop();
  m_renderer->seekRelations();
  // The check is one record's work for every expression: no more than a record may cost.
  const std::uint64_t workBefore = db::evaluationWork();
  for (const ReportDefinition::ExpressionRef& ref : m_definition.expressions()) {
    // Cleared before each expression, so a message lists only the names that this expression used.
    context.clearUnknownNames();
    ErrorInfo error;
    // Of the error result, only kTextTooLong stops the check; other evaluation errors on this
    // sample record are let through.
    ref.expression->evaluate(context, &error);
    if (qint64(db::evaluationWork() - workBefore) > ReportRenderer::kMaxRecordWork) {
      fail(QStringLiteral("%1: Die Report-Definition ist zu aufwendig: ein Datensatz bräuchte mehr als %2 "
                          "Arbeitsschritte.")
               .arg(ref.where, QLocale(QLocale::German).toString(ReportRenderer::kMaxRecordWork)));
      close();
      return false;
    }
    if (error.genCode == db::dbcode::kTextTooLong) {
      fail(QStringLiteral("%1: %2").arg(ref.where, error.description));
      close();
      return false;
    }
    if (!context.unknownNames().isEmpty()) {
      // The names are sorted so the message is the same on every run. Stored names like
      // "KONTO__NR" are shown as "KONTO->NR".
      QStringList names(context.unknownNames().begin(), context.unknownNames().end());
      names.sort();
      // Shown as written: ALIAS->FIELD.
      const QString arrow = QStringLiteral("->");
      fail(QStringLiteral("%1: unbekanntes Feld %2 in \"%3\"")
               .arg(ref.where, names.join(QStringLiteral(", ")).replace(QLatin1String("__"), arrow),
                    QString(ref.expression->text()).replace(QLatin1String("__"), arrow)));
      close();
      return false;
    }
  }
  return true;
}

void RpReport::setVariableValue(const QString& name, const QString& text) { m_variables.insert(name.toUpper(), text); }

QString RpReport::variableValue(const QString& name) const { return m_variables.value(name.toUpper()); }

// Works only while the report is valid and its main table is open. A blank argument is skipped, so
// setIndex("", "NAME") changes only the order. Either failure marks the whole report invalid.
bool RpReport::setIndex(const QString& indexFile, const QString& tag) {
  if (!m_valid || !m_main) return false;
  if (!indexFile.trimmed().isEmpty() && !m_main->setIndex(indexFile.trimmed()))
    return fail(QStringLiteral("Die Indexdatei %1 kann nicht geöffnet werden.").arg(indexFile.trimmed()));
  if (!tag.trimmed().isEmpty() && !m_main->setOrder(vz::Value(tag.trimmed())))
    return fail(QStringLiteral("Die Sortierung %1 fehlt.").arg(tag.trimmed()));
  return true;
}

// The filter is stored even when it is invalid; fail() then makes every print call refuse.
void RpReport::setFilterExpression(const db::Predicate& filter) {
  m_filter = filter;
  if (!filter.isValid()) fail(QStringLiteral("Der Filter ist ungültig: %1").arg(filter.error()));
}

// The render callback captures `this`, so the job must run while this object lives. After close()
// the renderer is gone and the callback returns false.
PrintJob RpReport::job(PrintJob::Kind kind, const QString& caption, const QString& printFile, const QString& title,
                       const QString& progressText) {
  PrintJob job;
  job.kind = kind;
  job.owner = m_owner;
  job.caption = caption;
  job.printFile = printFile;
  job.title = title;
  job.progressText = progressText;
  job.render = [this](QPagedPaintDevice& device, const PrintProgress& progress) {
    if (!m_renderer) return false;
    db::Predicate filter = m_filter;
    // When the definition has a filter of its own, it is ANDed with the caller's filter; an empty
    // caller filter leaves the definition's alone.
    if (m_definition.table.filterExpression.isValid()) {
      const db::Predicate own = db::Predicate::expression(m_definition.table.filter);
      filter = filter.isEmpty() ? own : (own && filter);
    }
    m_renderer->setFilter(filter);
    const bool ok = m_renderer->render(device, progress);
    // The counters are copied even when rendering fails, so pageCount() and recordsRead() describe
    // the partial run.
    m_pages = m_renderer->pageCount();
    m_records = m_renderer->recordsRead();
    m_work = m_renderer->work();
    // A renderer error becomes the report's reason, which showError() in the callers below then
    // displays.
    if (!ok && !m_renderer->errorText().isEmpty()) fail(m_renderer->errorText());
    return ok;
  };
  return job;
}

bool RpReport::printPreview(const QString& caption, const QString& printFile, const QString& title,
                            const QString& progressText, bool, int) {
  if (!m_valid || !m_main) return false;
  const bool ok = PrintService::instance().run(job(PrintJob::Kind::Preview, caption, printFile, title, progressText));
  // The preview is closed: the tables go (a caller may replace one of them right after).
  close();
  // m_valid can turn false during the run, when the render callback calls fail().
  if (!m_valid) showError();
  return ok && m_valid;
}

bool RpReport::print(const QString& title, const QString& progressText) {
  if (!m_valid || !m_main) return false;
  const bool ok = PrintService::instance().run(job(PrintJob::Kind::Print, title, QString(), title, progressText));
  close();
  if (!m_valid) showError();
  return ok && m_valid;
}

// The tables stay open and no message box is shown, so this can be called again. The caller reads
// errorText() itself.
bool RpReport::printToFile(const QString& pdfPath, const PrintProgress& progress, int resolution) {
  if (!m_valid || !m_main) return false;
  return writePdf(job(PrintJob::Kind::Print, QString(), QString(), m_definition.title, QString()), pdfPath, resolution,
                  progress);
}

// The renderer goes first because it points at the servers, then the related tables, and then the
// main table is closed and freed. A second call finds everything empty and does nothing.
void RpReport::close() {
  m_renderer.reset();
  m_related.clear();
  if (m_main) m_main->close();
  m_main.reset();
}

}  // namespace vz::report
