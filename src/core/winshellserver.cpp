/*
 * Keeps the shell's table servers in a registry by name and runs their life cycle behind progress
 * boxes. openServer() creates a server from each definition and registers it, then setupServer()
 * builds the indexes that indexCheck() found missing and replaces those servers with fresh ones.
 * packServer() copies each used table's undeleted records to a temporary file, puts the copy in
 * place, deletes the table's index files and calls openServer() again, so setupServer() rebuilds
 * them. setupServer() and packServer() pair registry entries with definitions by position, so the
 * registry must be in definition order. closeShell() closes every server and drops both lists
 * before the base class closes.
 */
#include "core/winshellserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <climits>
#include <cstdio>

#include "platform/base/atomicfile.h"
#include "platform/base/pathresolver.h"
#include "platform/gui/application.h"

namespace vz {

namespace {

// The metaobject's class name without its namespace, e.g. "vz::DbDruck" gives "DbDruck";
// getServerClass() compares this without regard to case.
QString bareClassName(const QObject* o) {
  const QString full = QString::fromLatin1(o->metaObject()->className());
  const qsizetype colons = full.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? full : full.mid(colons + 2);
}

// The progress box of the server operations: no cancel button, pending events run at each step.
class ShellProgress {
 public:
  // The range is clipped to INT_MAX because QProgressDialog takes int; a minimum duration of 0
  // shows the box at once, and running pending events lets it paint before the work starts.
  ShellProgress(QWidget* owner, const QString& caption, qint64 steps) : m_dialog(owner) {
    m_dialog.setWindowTitle(caption);
    m_dialog.setCancelButton(nullptr);
    m_dialog.setMinimumDuration(0);
    m_dialog.setRange(0, int(qMin<qint64>(steps, INT_MAX)));
    m_dialog.setValue(0);
    m_dialog.show();
    gui::execWhileEvents();
  }
  void update(qint64 step, const QString& text) {
    updateText(text);
    updateBar(step);
  }
  void updateText(const QString& text) {
    m_dialog.setLabelText(text);
    gui::execWhileEvents();
  }
  bool updateBar(qint64 step) {
    // A counter that outruns the estimated steps is held at the maximum; the result is always
    // true, so no caller's loop ever stops because of the bar.
    m_dialog.setValue(int(qMin<qint64>(step, m_dialog.maximum())));
    gui::execWhileEvents();
    return true;  // cancelling is switched off
  }

 private:
  QProgressDialog m_dialog;
};

}  // namespace

// ---- ShellTableServer

ShellTableServer::ShellTableServer(const QString& file, QList<IndexEntry> indexes, QObject* parent)
    : db::DbServer(file, {}, parent), m_indexes(std::move(indexes)) {
  // The check must come first: indexOpen() does nothing when indexCheck() found an index file
  // missing, which leaves the server for setupServer() to rebuild.
  indexCheck();
  indexOpen();
}

// The absolute directory with a trailing "/", so index file names can be appended to it directly.
QString ShellTableServer::directory() const {
  const QString dir = QFileInfo(fileName()).absolutePath();
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void ShellTableServer::indexCheck() {
  const QString dir = directory();
  // The record count is only an estimate of the work for the progress bar; an unused table counts
  // 0.
  const qint64 records = used() ? qint64(recCount()) : 0;
  m_indexItems = 0;
  m_found = true;
  if (m_indexes.isEmpty()) return;
  // A CDX table keeps all orders in the first entry's file, so if that file is missing every order
  // must be built: 500 records and 3 entries give 1,500 items. Other tables add one pass over the
  // records per missing file.
  if (isCdx()) {
    if (!pathExists(dir + m_indexes.first().file)) {
      m_found = false;
      m_indexItems = records * m_indexes.size();
    }
    return;
  }
  for (const IndexEntry& e : std::as_const(m_indexes))
    if (!pathExists(dir + e.file)) {
      m_found = false;
      m_indexItems += records;
    }
}

void ShellTableServer::indexOpen() {
  if (!m_found) return;
  bool ok = true;
  const QString dir = directory();
  if (isCdx()) {
    // For CDX only the first entry's file is opened, since it holds every order.
    if (!m_indexes.isEmpty()) ok = setIndex(resolvePath(dir + m_indexes.first().file));
  } else {
    // setIndex() is evaluated before `&& ok`, so every file is still opened after one has failed.
    for (const IndexEntry& e : std::as_const(m_indexes)) ok = setIndex(resolvePath(dir + e.file)) && ok;
  }
  m_opened = ok;
}

bool ShellTableServer::createOrder(const IndexEntry& entry, const QString& indexFile) {
  // An empty order name falls back to the index file's base name, e.g. "dir/AUSDRUCK.CDX" gives
  // the tag "AUSDRUCK".
  const QString tag = entry.order.isEmpty() ? QFileInfo(indexFile).completeBaseName() : entry.order;
  return db::DbServer::createOrder(tag, indexFile, entry.key, entry.unique);
}

// ---- WinShellServer

WinShellServer::WinShellServer(QWidget* parent) : WinShellAbstract(parent), m_registry(QList<Registered>()) {}

WinShellServer::~WinShellServer() = default;

void WinShellServer::registerServer(const QString& name, ShellTableServer* server) {
  // The registry is reset by closeShell() and recreated here on demand; a server without a parent
  // becomes a child of the shell and is deleted with it.
  if (!m_registry) m_registry = QList<Registered>();
  if (server && !server->parent()) server->setParent(this);
  // A name already present has its server replaced in place, keeping its position; the old server
  // is not closed here.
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
    ShellTableServer* server = (*m_registry)[i].server;
    // The entry is removed only when it has no server or its server closes; a failed close keeps
    // the entry.
    if (!server || server->close()) m_registry->removeAt(i);
    return;
  }
}

ShellTableServer* WinShellServer::getServer(const QString& name) const {
  if (!m_registry) return nullptr;
  for (const Registered& r : *m_registry)
    if (r.name == name) return r.server;
  return nullptr;
}

ShellTableServer* WinShellServer::getServerClass(const QString& className) const {
  if (!m_registry) return nullptr;
  for (const Registered& r : *m_registry)
    if (r.server && bareClassName(r.server).compare(className, Qt::CaseInsensitive) == 0) return r.server;
  return nullptr;
}

void WinShellServer::closeAllServer() {
  if (!m_registry) return;
  for (const Registered& r : std::as_const(*m_registry))
    if (r.server) r.server->close();
}

void WinShellServer::openServer() {
  if (!m_definitions) return;
  // The progress box lives in its own block so it is gone before setupServer() shows its own.
  const QList<ServerDefinition> defs = *m_definitions;
  {
    ShellProgress progress(this, QStringLiteral("Öffne %1 Datenbanken...").arg(defs.size()), defs.size());
    for (qsizetype i = 0; i < defs.size(); ++i) {
      progress.update(i + 1, QStringLiteral("Öffne Datei ") + defs[i].displayName);
      // A definition without a factory, or whose factory returns null, is skipped and gets no
      // registry entry.
      ShellTableServer* server = defs[i].create ? defs[i].create() : nullptr;
      if (!server) continue;
      server->setAutoClose(false);
      registerServer(defs[i].registryName, server);
    }
  }
  setupServer();
}

void WinShellServer::setupServer() {
  if (!m_registry || !m_definitions) return;
  // The bar's range is the sum of the index items of the servers whose indexes did not open.
  qint64 total = 0;
  bool missing = false;
  for (const Registered& r : std::as_const(*m_registry))
    if (r.server && !r.server->indexOpened()) {
      total += r.server->indexItems();
      missing = true;
    }
  if (!missing) return;
  ShellProgress progress(this, QStringLiteral("Erzeuge fehlende Indexe..."), total);
  qint64 counter = 0;
  // Every record indexed is one step of the bar.
  const db::OrderCondition condition{
      QString(), [&progress, &counter](std::uint32_t, std::uint32_t) { return progress.updateBar(++counter); }, 1,
      false};
  const QList<ServerDefinition> defs = *m_definitions;
  for (qsizetype n = 0; n < m_registry->size() && n < defs.size(); ++n) {
    ShellTableServer* server = (*m_registry)[n].server;
    if (!server || server->indexOpened()) continue;
    const QString dir = server->directory();
    const QList<ShellTableServer::IndexEntry> entries = server->indexArray();
    // Non-CDX tables always build; a CDX table builds only when it has no entries or its one file
    // is missing. A CDX table whose file exists breaks out of the loop without building, yet it is
    // still closed and replaced below.
    const bool build = !server->isCdx() || entries.isEmpty() || !pathExists(dir + entries.first().file);
    if (build) server->setOrderCondition(condition);
    for (const ShellTableServer::IndexEntry& e : entries) {
      // Non-CDX tables skip index files that exist; a CDX table goes through all entries, adding
      // each order to the one file.
      if (!server->isCdx() && pathExists(dir + e.file)) continue;
      if (!build) break;
      progress.updateText(defs[n].displayName + QStringLiteral(", Index ") + e.displayName);
      server->createOrder(e, dir + e.file);
    }
    // The old server is closed and a new one registered under the same name, so the new index
    // files are opened; the replacement keeps the entry's position, which the pairing with defs
    // needs.
    server->close();
    ShellTableServer* fresh = defs[n].create ? defs[n].create() : nullptr;
    if (!fresh) continue;
    fresh->setAutoClose(false);
    registerServer(defs[n].registryName, fresh);
    fresh->indexCheck();
    fresh->indexOpen();
  }
}

void WinShellServer::packServer() {
  if (!m_registry || !m_definitions) return;
  qint64 sum = 0;
  // The bar counts each scanned record plus one step per table, so the counter can pass this sum;
  // updateBar() clamps it.
  for (const Registered& r : std::as_const(*m_registry))
    if (r.server) sum += r.server->lastRec();
  {
    ShellProgress progress(this, QStringLiteral("Optimiere Datenbanken..."), sum);
    qint64 counter = 0;
    const QList<ServerDefinition> defs = *m_definitions;
    for (qsizetype n = 0; n < m_registry->size() && n < defs.size(); ++n) {
      ShellTableServer* server = (*m_registry)[n].server;
      if (!server || !server->used()) continue;
      progress.updateText(QStringLiteral("Datenbank ") + defs[n].displayName);
      // tempFileName() reserves an empty ".TMP" file; the copy is written under the same name with
      // ".DBF", e.g. "iwAb12Cd.TMP" becomes "iwAb12Cd.DBF". The reserved file is removed at the
      // end either way.
      const QString reserved = tempFileName();
      QString target = reserved;
      target.replace(QStringLiteral(".TMP"), QStringLiteral(".DBF"));
      const QString dir = server->directory();
      // The table's index files are deleted after the swap and rebuilt by setupServer() when
      // openServer() runs.
      server->clearIndex();
      // The copy keeps the records that are not deleted.
      bool copied = server->copyStructure(target);
      if (copied) {
        // The copy is opened exclusively; fields are written by 1-based position, and a failed
        // append or field write ends the scan with false.
        db::DbServer out(target, db::OpenOptions(db::ShareMode::Exclusive));
        copied = out.used();
        const int fields = server->fCount();
        copied = copied && server->scan([&](const db::RecordView& view) {
          if (!view.deleted()) {
            if (!out.append()) return false;
            for (int i = 0; i < fields; ++i)
              if (!out.fieldPut(i + 1, view.fieldValue(i))) return false;
          }
          return progress.updateBar(++counter);
        });
        // The copy is committed even when the scan failed, before it is closed; both results must
        // hold.
        copied = out.commit() && copied;
        out.close();
      }
      if (copied) {
        // The path is taken before the original is committed and closed, so adopt() can put the
        // copy at that path; only if it succeeds are the index files deleted, a CDX table having
        // just the first entry's file.
        const QString path = server->fileName();
        server->commit();
        server->close();
        copied = AtomicFile::adopt(target, path);
        if (copied) {
          const QList<ShellTableServer::IndexEntry> entries = server->indexArray();
          for (qsizetype i = 0; i < entries.size(); ++i) {
            QFile::remove(resolvePath(dir + entries[i].file));
            if (server->isCdx()) break;
          }
        }
      }
      // A failed copy's file is removed; on success the copy has been handed to adopt().
      if (!copied) QFile::remove(target);
      QFile::remove(reserved);
      if (!progress.updateBar(++counter)) break;
    }
  }
  // Every table is created, registered and index-checked again, replacing the packed servers by
  // name.
  openServer();
}

void WinShellServer::closeShell() {
  // Servers are closed before the lists are dropped, so no registered server is left open.
  closeAllServer();
  m_registry.reset();
  m_definitions.reset();
  WinShellAbstract::closeShell();
}

QString tempDirectory() {
  QString dir = QDir::tempPath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QString tempFileName() {
  // Auto-removal is off so the file stays after the QTemporaryFile is destroyed and keeps the name
  // reserved; an empty name is returned when it cannot be created.
  QTemporaryFile file(tempDirectory() + QStringLiteral("iwXXXXXX.TMP"));
  file.setAutoRemove(false);
  if (!file.open()) return {};
  return file.fileName();
}

}  // namespace vz
