#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shell/winshellabstract.h"
#include "platform/db/dbserver.h"

namespace vz {

// A table server that opens its table together with a list of index files kept in the table's
// directory and knows whether they are all there. The shell's server operations below create
// subclasses of it, each naming its own table and index list. (The data model's generic
// DbShellServer cannot serve here: the core is built before it.)
class ShellTableServer : public db::DbServer {
  Q_OBJECT
 public:
  // One index: for a compound index file the order (tag) in it; for single index files no order.
  struct IndexEntry {
    QString displayName;
    QString file;  // relative to the table's directory
    QString order;
    QString key;
    bool unique = false;
  };

  ShellTableServer(const QString& file, QList<IndexEntry> indexes, QObject* parent = nullptr);

  const QList<IndexEntry>& indexArray() const { return m_indexes; }
  // The table layer's driver keeps compound index files.
  bool isCdx() const { return true; }
  // Notes whether the index files exist and counts the steps building the missing ones takes.
  void indexCheck();
  qint64 indexItems() const { return m_indexItems; }
  bool indexesFound() const { return m_found; }
  // Opens the index files when indexCheck found them all.
  void indexOpen();
  bool indexOpened() const { return m_opened; }
  // Kept for the shell's bookkeeping.
  bool autoClose() const { return m_autoClose; }
  void setAutoClose(bool on) { m_autoClose = on; }
  // The table's directory, ending with "/".
  QString directory() const;
  // Builds the entry's order into the index file (a single index file: an order named after it).
  bool createOrder(const IndexEntry& entry, const QString& indexFile);

 private:
  QList<IndexEntry> m_indexes;
  qint64 m_indexItems = 0;
  bool m_found = false;
  bool m_opened = false;
  bool m_autoClose = true;
};

// The shell with a registry of named table servers, which it can open from a list of server
// definitions, complete with missing indexes, pack and close together. The running program
// defines no servers here; the operations are ready for windows that share tables through the
// shell.
class WinShellServer : public WinShellAbstract {
  Q_OBJECT
 public:
  struct ServerDefinition {
    std::function<ShellTableServer*()> create;  // a server of the class, opening its own table
    QString registryName;
    QString displayName;
  };
  struct Registered {
    QString name;
    ShellTableServer* server;
  };

  explicit WinShellServer(QWidget* parent = nullptr);
  ~WinShellServer() override;

  // A name already registered gets the new server; the previous one stays open.
  void registerServer(const QString& name, ShellTableServer* server);
  // Closes the server of the first entry with the name; the entry goes only when it closed.
  void unregisterServer(const QString& name);
  void closeServer(const QString& name) { unregisterServer(name); }
  ShellTableServer* getServer(const QString& name) const;
  // The first registered server of the class (its name without namespace, any case).
  ShellTableServer* getServerClass(const QString& className) const;
  void closeAllServer();

  // Reading gives the registry, assigning sets the definitions.
  const std::optional<QList<Registered>>& server() const { return m_registry; }
  void setServer(const QList<ServerDefinition>& definitions) { m_definitions = definitions; }
  const std::optional<QList<ServerDefinition>>& serverDefinitions() const { return m_definitions; }

  // Registers a new server of every definition, then builds the missing indexes.
  void openServer();
  void setupServer();
  // Packs every table (the table's own pack, in its directory) and builds its indexes anew.
  void packServer();

 protected:
  void closeShell() override;

 private:
  std::optional<QList<Registered>> m_registry;
  std::optional<QList<ServerDefinition>> m_definitions;
};

}  // namespace vz
