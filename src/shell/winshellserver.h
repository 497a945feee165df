#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shell/winshellabstract.h"
#include "data/dbshellserver.h"

namespace vz {

// The shell with a registry of named table servers, which it can open from a list of server
// definitions, complete with missing indexes, pack and close together. The running program
// defines no servers here; the operations are ready for windows that share tables through the
// shell.
class WinShellServer : public WinShellAbstract {
  Q_OBJECT
 public:
  struct ServerDefinition {
    std::function<DbShellServer*()> create;  // a server of the class, opening its own table
    QString registryName;
    QString displayName;
  };
  struct Registered {
    QString name;
    DbShellServer* server;
  };

  explicit WinShellServer(QWidget* parent = nullptr);
  ~WinShellServer() override;

  // A name already registered gets the new server; the previous one stays open.
  void registerServer(const QString& name, DbShellServer* server);
  // Closes the server of the first entry with the name; the entry goes only when it closed.
  void unregisterServer(const QString& name);
  void closeServer(const QString& name) { unregisterServer(name); }
  DbShellServer* getServer(const QString& name) const;
  // The first registered server of the class (its name without namespace, any case).
  DbShellServer* getServerClass(const QString& className) const;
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
