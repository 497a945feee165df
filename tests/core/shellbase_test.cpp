/*
 * Exercises the main window's shell base: how it keeps its child windows and its registry of table
 * servers, and how packing rebuilds a server's table in place. Each test builds a ProgramStore for
 * the global settings and routes message and progress boxes to a ScriptedUiService through a
 * UiServiceGuard, so nothing waits on a user. The second test points TMPDIR at a separate folder
 * for the pack step, so it can check that the rebuild leaves nothing behind there.
 */
#include <gtest/gtest.h>

#include "shelltest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/winshellserver.h"
#include "platform/db/dbserver.h"

using namespace vz;
using namespace vz::test;

namespace {

TEST(ShellBase, ChildListsAndServerRegistryUntilTheShellCloses) {
  ProgramStore store;
  ScriptedUiService ui;
  // The guard routes every UI request of the shell to the scripted service while the test runs; it
  // is built after ui and so is destroyed before it.
  UiServiceGuard guard(&ui);
  WinShellServer shell;
  int quits = 0;
  // Counts calls instead of ending the process, so the test can see that closing the shell asks to
  // quit.
  shell.setQuitOwner([&quits] { ++quits; });
  shell.show();
  EXPECT_EQ(shell.countChild(), 0);
  EXPECT_EQ(shell.lastChild(), nullptr);
  EXPECT_EQ(shell.currentChild(), nullptr);
  // A fresh shell already has a server registry, but it is empty and there are no server
  // definitions yet.
  ASSERT_TRUE(shell.server().has_value());
  EXPECT_TRUE(shell.server()->isEmpty());
  EXPECT_FALSE(shell.serverDefinitions().has_value());

  auto* first = new ProbeWindow(&shell, QStringLiteral("A"));
  auto* second = new ProbeWindow(&shell, QStringLiteral("B"));
  first->showWindow();
  second->showWindow();
  shell.registerChild(first);
  shell.registerChild(second);
  // Both probes count under the window class "formwindow" in either spelling, and not under their
  // object names "A" and "B".
  EXPECT_EQ(shell.countChild(QStringLiteral("formwindow")), 2);
  EXPECT_EQ(shell.countChild(QStringLiteral("DataWindow")), 0);
  EXPECT_EQ(shell.lastChild(), second);
  EXPECT_EQ(shell.firstChild(QStringLiteral("FormWindow")), first);
  second->refuse = true;
  // The second probe refuses in queryClose, so closing stops with false after the first has
  // closed; one child is left, and it is the last one.
  EXPECT_FALSE(shell.closeChildren());
  EXPECT_EQ(shell.countChild(), 1);
  EXPECT_EQ(shell.lastChild(), second);

  const db::DbStructure fields = {{QStringLiteral("NAME"), u'C', 10, 0}};
  ASSERT_TRUE(db::DbServer::create(store.dataDir() + QStringLiteral("a.dbf"), fields));
  auto* one = DbShellServer::make(store.dataDir() + QStringLiteral("a.dbf"), {});
  auto* two = DbShellServer::make(store.dataDir() + QStringLiteral("a.dbf"), {});
  shell.registerServer(QStringLiteral("A"), one);
  // Registering under the same alias replaces the entry instead of adding a second one, so the
  // registry still holds one server.
  shell.registerServer(QStringLiteral("A"), two);
  EXPECT_EQ(shell.getServer(QStringLiteral("A")), two);
  EXPECT_TRUE(one->used()) << "a replaced server stays open";
  // Lookup by class name ignores case and finds the server registered last.
  EXPECT_EQ(shell.getServerClass(QStringLiteral("dbshellserver")), two);
  EXPECT_EQ(shell.server()->size(), 1);

  second->refuse = false;
  // With the refusal lifted the shell closes completely: it asks to quit, the child list and the
  // registry are gone, and the registered server is closed.
  shell.close();
  EXPECT_GE(quits, 1);
  EXPECT_FALSE(shell.lists());
  EXPECT_FALSE(shell.server().has_value());
  EXPECT_FALSE(two->used()) << "closing the shell closes its servers";
}

// Sets TMPDIR for one test: a folder on another file system than the data where there is one.
class TempFolder {
 public:
  // Members are built before the body runs, so the folder exists before TMPDIR is pointed at it;
  // where /dev/shm is missing, an empty template is passed.
  TempFolder()
      : m_old(qgetenv("TMPDIR")), m_dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/vzXXXXXX") : QString()) {
    qputenv("TMPDIR", m_dir.path().toLocal8Bit());
  }
  // An old value that was empty and one that was unset both end as an unset TMPDIR; m_dir is
  // removed only after this body, when TMPDIR already points back.
  ~TempFolder() {
    if (m_old.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", m_old);
  }
  // Hidden entries count too, so a dot file left by the pack step shows up.
  QStringList entries() const {
    return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

 private:
  QByteArray m_old;
  QTemporaryDir m_dir;
};

// The shell's servers get their missing index built when they open, and packing drops the
// deleted records, keeps each memo text with its record, works with the temporary folder on
// another file system, leaves nothing there, and builds the index anew.
TEST(ShellBase, OpenSetupAndPackServers) {
  ProgramStore store;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  const QString file = store.dataDir() + QStringLiteral("Lieferer.dbf");
  ASSERT_TRUE(
      db::DbServer::create(file, {{QStringLiteral("NAME"), u'C', 10, 0}, {QStringLiteral("NOTIZ"), u'M', 10, 0}}));
  {
    db::DbServer t(file);
    // Three records in reverse name order, each with a memo naming its record, so both the index
    // order and the pairing of memo and record can be checked.
    for (const char* name : {"Gamma", "Beta", "Alpha"}) {
      ASSERT_TRUE(t.append());
      EXPECT_TRUE(t.fieldPut(1, QString::fromLatin1(name)));
      EXPECT_TRUE(t.fieldPut(2, QStringLiteral("Notiz zu ") + QString::fromLatin1(name)));
    }
    // Record 2, "Beta", is marked deleted; the brace block closes the table before the shell opens
    // it.
    t.goTo(2);
    ASSERT_TRUE(t.deleteRecord());
  }
  const QList<DbShellServer::IndexEntry> indexes = {{QStringLiteral("Name"),
                                                     QStringLiteral("Lieferer.cdx"),
                                                     QStringLiteral("NAME"),
                                                     QStringLiteral("NAME"),
                                                     {},
                                                     false}};
  WinShellServer shell;
  // The shell gets one server definition: a factory that opens the table with the name index, its
  // alias and a caption; openServer runs the factories.
  shell.setServer({{[file, indexes] { return DbShellServer::make(file, indexes); }, QStringLiteral("LIEFERER"),
                    QStringLiteral("Lieferer")}});
  // Deleted records are shown too, so the rows before packing include the deleted "Beta"; the
  // order is the index's, Alpha, Beta, Gamma.
  const auto rows = [](DbShellServer* s) {
    QStringList out;
    s->setDeletedHidden(false);
    s->goTop();
    for (; !s->eof(); s->skip())
      out << s->fieldGet(1).toString().trimmed() + QLatin1Char('|') + s->fieldGet(2).toString();
    return out;
  };

  shell.openServer();
  DbShellServer* opened = shell.getServer(QStringLiteral("LIEFERER"));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(QFile::exists(store.dataDir() + QStringLiteral("Lieferer.cdx")));
  EXPECT_TRUE(opened->indexOpened());
  EXPECT_EQ(rows(opened), QStringList({"Alpha|Notiz zu Alpha", "Beta|Notiz zu Beta", "Gamma|Notiz zu Gamma"}));

  // TMPDIR is switched only for the pack and is restored when the test ends.
  TempFolder temp;
  // The alias is looked up again after packing, since the server may now be a different object.
  shell.packServer();
  DbShellServer* packed = shell.getServer(QStringLiteral("LIEFERER"));
  ASSERT_TRUE(packed && packed->used());
  EXPECT_EQ(packed->recCount(), 2u);
  EXPECT_TRUE(packed->indexOpened());
  EXPECT_EQ(rows(packed), QStringList({"Alpha|Notiz zu Alpha", "Gamma|Notiz zu Gamma"}));
  EXPECT_TRUE(temp.entries().isEmpty()) << temp.entries().join(' ').toStdString();
  // The progress boxes come from the UI service.
  EXPECT_TRUE(ui.progressLog().contains(QStringLiteral("Optimiere Datenbanken...")));
  EXPECT_TRUE(ui.progressLog().contains(QStringLiteral("Datenbank Lieferer")));
  // Any work file the pack left in the data folder would raise this count above three.
  EXPECT_EQ(QDir(store.dataDir()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "table, memo and index only";
}

}  // namespace
