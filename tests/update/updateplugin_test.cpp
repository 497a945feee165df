/*
 * Tests how inetUpdateAlt loads InetUpdate.so from the program directory, using the UpdateEnv
 * fixture. Each refusal case arranges the file or folder and calls inetUpdateAlt with the uid to
 * trust. It then expects exactly one message box starting with the given text, and no plugin.txt,
 * which the fake plug-in writes only when run. The final case installs the fake plug-in with
 * owner-only write rights and checks that the values it received reached plugin.txt.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "update/updateplugin.h"
#include "updatetest.h"

namespace vz {
namespace {

class PluginTest : public test::UpdateEnv {
 protected:
  // The same folder the fixture stores as CPRGPFAD, with a trailing slash, so inetUpdateAlt looks
  // for the plug-in here.
  QString prg() const { return dir.path() + QStringLiteral("/prg/"); }
  QString plugin() const { return prg() + QStringLiteral("InetUpdate.so"); }
  // Removes the old file first because QFile::copy does not overwrite, then sets the exact mode
  // the case needs; the copy is owned by the test user.
  void install(const QString& from, mode_t mode) {
    QFile::remove(plugin());
    ASSERT_TRUE(QFile::copy(from, plugin()));
    ASSERT_EQ(::chmod(QFile::encodeName(plugin()).constData(), mode), 0);
  }
};

// Only a plug-in of the trusted owner that no one else can change is loaded; every refusal and
// failure says so, and nothing of it runs.
TEST_F(PluginTest, OnlyAnUnchangeableAdministratorsPluginIsLoaded) {
  // The folder starts at 0755. The folder case loosens it to 0777, and the no-library case
  // restores it.
  ASSERT_TRUE(QDir().mkpath(prg()));
  ::chmod(QFile::encodeName(prg()).constData(), 0755);
  // The test user's uid is passed as the trusted owner; passing me + 1 makes the same file belong
  // to someone else.
  const uid_t me = ::getuid();
  // A text file given a .so name reaches the load step after every ownership and mode check
  // passes.
  const QString text = dir.path() + QStringLiteral("/kein.so");
  test::writeFile(text, "kein Programm");
  // Path of the built fake plug-in, given to the test at build time.
  const QString good = QStringLiteral(VZ_FAKE_UPDATE_PLUGIN);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    uid_t trusted;
    const char* box;  // the start of the one box
  } cases[] = {
      {"missing", [] {}, me, "Datei InetUpdate.so nicht gefunden!"},
      {"others may write", [&] { install(good, 0666); }, me, "Die Erweiterung InetUpdate.so wird nicht geladen"},
      {"another owner", [&] { install(good, 0755); }, me + 1, "Die Erweiterung InetUpdate.so wird nicht geladen"},
      {"a link",
       [&] {
         QFile::remove(plugin());
         // A symbolic link is refused even though its target would pass every check.
         ASSERT_TRUE(QFile::link(good, plugin()));
       },
       me, "Die Erweiterung InetUpdate.so wird nicht geladen"},
      {"a pipe that no one writes to",
       [&] {
         QFile::remove(plugin());
         // The test can only finish if the type is checked before opening, since opening a FIFO
         // for reading blocks while no writer exists.
         ASSERT_EQ(::mkfifo(QFile::encodeName(plugin()).constData(), 0755), 0);
       },
       me, "Die Erweiterung InetUpdate.so wird nicht geladen:\r\nDie Datei ist keine gewöhnliche Datei."},
      {"folder open to others",
       [&] {
         // The library itself is fine here; only the folder's 0777 mode causes the refusal.
         install(good, 0755);
         ::chmod(QFile::encodeName(prg()).constData(), 0777);
       },
       me, "Die Erweiterung InetUpdate.so wird nicht geladen"},
      {"no library",
       [&] {
         ::chmod(QFile::encodeName(prg()).constData(), 0755);
         // Restoring 0755 on the folder first leaves the load itself as the only failing step.
         install(text, 0644);
       },
       me, "Die Erweiterung InetUpdate.so lässt sich nicht laden."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases run in order on one folder, each replacing the previous file; clearing the UI keeps
    // the one-box count per case.
    ui.clear();
    c.arrange();
    inetUpdateAlt(nullptr, c.trusted);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QString::fromUtf8(c.box))) << ui.messages()[0].text.toStdString();
    // plugin.txt appears only if the plug-in's run function was called.
    EXPECT_FALSE(QFile::exists(updateDir + QStringLiteral("plugin.txt")));
  }

  // The administrator's plug-in gets the update data and runs.
  ui.clear();
  install(good, 0755);
  // Same call as the cases, now with a 0755 file owned by the trusted uid in a 0755 folder.
  inetUpdateAlt(nullptr, me);
  EXPECT_TRUE(ui.messages().empty());
  const QString written = QString::fromUtf8(test::readFile(updateDir + QStringLiteral("plugin.txt")));
  // The values come from the fixture's globals and the Adresse setting; the plug-in writes each as
  // key=value on its own line.
  EXPECT_TRUE(written.contains(QStringLiteral("CVERSION=4.1.006\n"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("CUPDATEPATH=") + updateDir + QStringLiteral("\n")));
  EXPECT_TRUE(written.contains(QStringLiteral("CPRGPFAD=") + prg() + QStringLiteral("\n")));
  EXPECT_TRUE(written.contains(QStringLiteral("CURL=") + server->url(QStringLiteral("/files/"))));
}

}  // namespace
}  // namespace vz
