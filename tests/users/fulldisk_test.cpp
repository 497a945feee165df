#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/globalstore.h"
#include "platform/base/uiservice.h"
#include "support/testsupport.h"
#include "core/inifile.h"
#include "platform/gui/controls.h"
#include "users/benutzerinfo.h"
#include "users/logtable.h"
#include "users/passwordstore.h"

using namespace vz;

// On a full disk the files this folder replaces stay byte for byte, the failure is told, and no
// temporary is left behind.
TEST(FullDisk, PasswordFileAndLogTableStayAsTheyWere) {
  test::FullDisk disk;
  ASSERT_TRUE(disk.valid());
  const QString data = disk.path() + "/";
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  axitGlobal();
  setGlobal(Symbol("CDATPFAD"), data);
  setGlobal(Symbol("COMP"), "QX1");
  const int iterations = PasswordStore::iterations();
  PasswordStore::setIterations(PasswordStore::kMinIterations);

  const PasswordStore store(data);
  QString why;
  ASSERT_TRUE(store.store("Geheim1", &why)) << why.toStdString();
  ASSERT_TRUE(log_Anl(5));
  writeLogOn("Anna");
  const QByteArray password = test::readFile(store.filePath());
  const QByteArray log = test::readFile(logTablePath());
  const QStringList files = QDir(data).entryList(QDir::Files | QDir::Hidden, QDir::Name);

  disk.fill();
  EXPECT_FALSE(store.store("Anders2", &why));
  EXPECT_TRUE(why.contains("Passwort.ini")) << why.toStdString();
  EXPECT_FALSE(log_Anl(50));
  disk.release();

  EXPECT_EQ(test::readFile(store.filePath()), password);
  EXPECT_EQ(test::readFile(logTablePath()), log);
  QStringList now = QDir(data).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  now.removeAll(".filler");
  EXPECT_EQ(now, files);
  EXPECT_TRUE(PasswordStore::matches(store.load().verifier, "Geheim1"));

  PasswordStore::setIterations(iterations);
  axitGlobal();
}

// A count that cannot be written is not shown: the window keeps the old one and says why.
TEST(FullDisk, UserInformationKeepsTheCountItCouldNotWrite) {
  test::FullDisk disk;
  ASSERT_TRUE(disk.valid());
  const QString data = disk.path() + "/";
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  axitGlobal();
  setGlobal(Symbol("CDATPFAD"), data);
  IniFile(data + "QXuser.INI").writeString("Benutzer", "UserZahl", "2");
  const QByteArray before = test::readFile(data + "QXuser.INI");

  BenutzerInfo d(nullptr);
  disk.fill();
  for (const char* button : {"PSHPLUS", "PSHMINUS"}) {
    SCOPED_TRACE(button);
    ui.clear();
    d.control(QString::fromLatin1(button))->asWidget()->setFocus();
    qobject_cast<QPushButton*>(d.control(QString::fromLatin1(button))->asWidget())->click();
    EXPECT_EQ(d.control(u"TXTANZAHL")->text(), "2");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().front().caption, "Fehler");
    EXPECT_TRUE(
        ui.messages().front().text.startsWith("Die Anzahl der Benutzer konnte nicht in QXuser.INI "
                                              "gespeichert werden"));
  }
  disk.release();
  EXPECT_EQ(test::readFile(data + "QXuser.INI"), before);
  axitGlobal();
}
