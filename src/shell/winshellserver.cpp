/*
 * Keeps a registry of table servers by name, built from a list of definitions that each carry a
 * display name, a registry name and a factory, and drives opening, index building and packing with
 * a progress box and one closing message that names the failures. openServer creates and registers
 * a server for each definition in order and then calls setupServer, which builds missing indexes
 * and replaces each such server with a fresh one. packServer packs each table opened exclusively
 * and ends by calling openServer, so the indexes it removed are rebuilt there. Both passes pair
 * the nth registry entry with the nth definition.
 */
#include "shell/winshellserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/atomicfile.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"

namespace vz {

namespace {

QString serverClassName(const QObject* o) {
  const QString full = QString::fromLatin1(o->metaObject()->className());
  const qsizetype colons = full.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? full : full.mid(colons + 2);
}

// The progress box of the server operations (the UI service's), without a cancel button.
class ShellProgress {
 public:
  ShellProgress(const QString& caption, qint64 steps)
      : m_progress(UiService::instance().progress({caption, steps, false})) {}
  void update(qint64 step, const QString& text) {
    m_progress->setText(text);
    m_progress->setValue(step);
  }
  void updateText(const QString& text) { m_progress->setText(text); }
  bool updateBar(qint64 step) { return m_progress->setValue(step); }

 private:
  std::unique_ptr<Progress> m_progress;
};

// One box after the work names the tables (or indexes) that are left as they were.
void tellFailed(const QString& heading, const QStringList& failed) {
  // An empty list shows no box.
  if (failed.isEmpty()) return;
  MessageRequest r;
  r.icon = MsgIcon::Exclamation;
  r.caption = QStringLiteral("Hinweis");
  r.text = heading + QStringLiteral("\r\n\r\n") + failed.join(QStringLiteral("\r\n"));
  UiService::instance().message(r);
}

}  // namespace

// ---- WinShellServer

WinShellServer::WinShellServer(QWidget* parent) : WinShellAbstract(parent), m_registry(QList<Registered>()) {}

WinShellServer::~WinShellServer() = default;

void WinShellServer::registerServer(const QString& name, DbShellServer* server) {
  if (!m_registry) m_registry = QList<Registered>();
  // A server without a parent is adopted by the shell and so is destroyed with it.
  if (server && !server->parent()) server->setParent(this);
  // A name already registered keeps its place in the list and only gets the new pointer, so
  // reopening keeps the order in which the servers were first registered.
  for (Registered& r : *m_registry)
    if (r.name == name) {
      r.server = server;
      return;
    }
  m_registry->append({name, server});
}

void WinShellServer::unregisterServer(const QString& name) {
  if (!m_registry) return;
  for (qsizetype i = 0; i < m_registry->size(); ++i) {
    if ((*m_registry)[i].name != name) continue;
    DbShellServer* server = (*m_registry)[i].server;
    // Only the first entry with the name is looked at; a server that refuses to close stays
    // registered.
    if (!server || server->close()) m_registry->removeAt(i);
    return;
  }
}

DbShellServer* WinShellServer::getServer(const QString& name) const {
  if (!m_registry) return nullptr;
  for (const Registered& r : *m_registry)
    if (r.name == name) return r.server;
  return nullptr;
}

DbShellServer* WinShellServer::getServerClass(const QString& className) const {
  if (!m_registry) return nullptr;
  for (const Registered& r : *m_registry)
    if (r.server && serverClassName(r.server).compare(className, Qt::CaseInsensitive) == 0) return r.server;
  return nullptr;
}

void WinShellServer::closeAllServer() {
  if (!m_registry) return;
  // Servers are closed but stay in the registry.
  for (const Registered& r : std::as_const(*m_registry))
    if (r.server) r.server->close();
}

void WinShellServer::openServer() {
  if (!m_definitions) return;
  const QList<ServerDefinition> defs = *m_definitions;
  {
    ShellProgress progress(QStringLiteral("Öffne %1 Datenbanken...").arg(defs.size()), defs.size());
    for (qsizetype i = 0; i < defs.size(); ++i) {
      progress.update(i + 1, QStringLiteral("Öffne Datei ") + defs[i].displayName);
      DbShellServer* server = defs[i].create ? defs[i].create() : nullptr;
      // A definition without a factory, or one whose factory yields nothing, is skipped.
      if (!server) continue;
      server->setAutoClose(false);
      registerServer(defs[i].registryName, server);
    }
  }
  setupServer();
}

void WinShellServer::setupServer() {
  if (!m_registry || !m_definitions) return;
  qint64 total = 0;
  bool missing = false;
  for (const Registered& r : std::as_const(*m_registry))
    if (r.server && !r.server->indexOpened()) {
      // The bar's length is the sum of indexItems over every server whose index is not open.
      total += r.server->indexItems();
      missing = true;
    }
  if (!missing) return;
  ShellProgress progress(QStringLiteral("Erzeuge fehlende Indexe..."), total);
  qint64 counter = 0;
  // Every record indexed is one step of the bar.
  const db::OrderCondition condition{
      QString(), [&progress, &counter](std::uint32_t, std::uint32_t) { return progress.updateBar(++counter); }, 1,
      false};
  const QList<ServerDefinition> defs = *m_definitions;
  QStringList failed;
  for (qsizetype n = 0; n < m_registry->size() && n < defs.size(); ++n) {
    DbShellServer* server = (*m_registry)[n].server;
    if (!server || server->indexOpened()) continue;
    const QString dir = server->tableDirectory();
    const QList<DbShellServer::IndexEntry> entries = server->indexArray();
    // A non-CDX table always builds, and below each index file that exists is skipped: of two
    // files with one missing, only that one is created. A CDX table builds only when it lists no
    // index or its first file is missing, and then it creates every entry; when that file is
    // there, the loop stops at the first entry and the server is only reopened.
    const bool build = !server->isCdx() || entries.isEmpty() || !pathExists(dir + entries.first().file);
    if (build) server->setOrderCondition(condition);
    for (const DbShellServer::IndexEntry& e : entries) {
      if (!server->isCdx() && pathExists(dir + e.file)) continue;
      if (!build) break;
      progress.updateText(defs[n].displayName + QStringLiteral(", Index ") + e.display);
      if (!server->createOrder(e, dir + e.file)) failed << defs[n].displayName + QStringLiteral(", Index ") + e.display;
    }
    // Built or not, the server is closed and replaced under its registry name by a fresh one,
    // which checks and opens its indexes.
    server->close();
    DbShellServer* fresh = defs[n].create ? defs[n].create() : nullptr;
    if (!fresh) continue;
    fresh->setAutoClose(false);
    registerServer(defs[n].registryName, fresh);
    fresh->indexCheck();
    fresh->indexOpen();
  }
  tellFailed(QStringLiteral("Nicht erzeugt werden konnten:"), failed);
}

void WinShellServer::packServer() {
  if (!m_registry || !m_definitions) return;
  const QList<ServerDefinition> defs = *m_definitions;
  QStringList failed;
  {
    // Only as many pairs as both lists hold are visited.
    const qsizetype count = qMin(m_registry->size(), defs.size());
    ShellProgress progress(QStringLiteral("Optimiere Datenbanken..."), count);
    for (qsizetype n = 0; n < count; ++n) {
      DbShellServer* server = (*m_registry)[n].server;
      if (!server || !server->used()) continue;
      progress.update(n + 1, QStringLiteral("Datenbank ") + defs[n].displayName);
      // The table's own pack: the records stay whole (memo references included) and the new
      // file is written beside the table, so the swap is one rename on the same file system.
      const QString path = server->fileName();
      const QString dir = server->tableDirectory();
      const QList<DbShellServer::IndexEntry> entries = server->indexArray();
      // Pending changes are written before the close; a failed write, or a table that cannot be
      // opened exclusively, counts as failed and is left unpacked.
      const bool committed = server->commit();
      server->close();
      db::DbServer table(path, db::OpenOptions(db::ShareMode::Exclusive));
      if (!committed || !table.used()) {
        failed << defs[n].displayName;
        continue;
      }
      // The index describes the old record numbers: it goes before the pack and is built anew
      // when the servers open again.
      for (const DbShellServer::IndexEntry& e : entries) {
        QFile::remove(resolvePath(dir + e.file));
        // For a CDX table only the first listed file is removed.
        if (server->isCdx()) break;
      }
      if (!table.pack() || !table.close()) failed << defs[n].displayName;
    }
  }
  tellFailed(QStringLiteral("Nicht optimiert werden konnten:"), failed);
  // Reopening recreates every server, and its setupServer then builds the indexes removed above.
  openServer();
}

void WinShellServer::closeShell() {
  // Servers close before the registry is dropped, and the base class's closing steps, which end
  // the main loop, come last.
  closeAllServer();
  m_registry.reset();
  m_definitions.reset();
  WinShellAbstract::closeShell();
}

}  // namespace vz
