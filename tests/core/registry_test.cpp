#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/class_registry.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::desk;

namespace {

class RegistryFixture : public ::testing::Test {
 protected:
  MemoryRegistry m_memory;
  RegistryBackendGuard m_guard{&m_memory};
};

}  // namespace

TEST(Registry, FullSubkeyAndWorkingSubkey) {
  Base_Class_Registry reg;
  EXPECT_EQ(reg.build_Full_Subkey(QStringLiteral("  \\Software\\X\\\\  ")), "Software\\X");
  EXPECT_EQ(reg.build_Full_Subkey(QStringLiteral("\\")), "");
  EXPECT_EQ(reg.build_Full_Subkey(QStringLiteral("\\\\\\")), "");

  EXPECT_EQ(reg.setWorking_Subkey(QStringLiteral(" \\A\\B\\ ")), "A\\B");
  EXPECT_EQ(reg.setWorking_Subkey(QStringLiteral("\\\\")), "\\");
  reg.setWorking_Subkey(QStringLiteral("Software\\Microsoft"));
  EXPECT_EQ(reg.build_Full_Subkey(QStringLiteral("NET")), "Software\\Microsoft\\NET");
  EXPECT_EQ(reg.build_Full_Subkey(QStringLiteral("\\\\\\")), "Software\\Microsoft");
  EXPECT_EQ(reg.build_Full_Subkey(QString()), "Software\\Microsoft");
}

TEST(Registry, RootAssignment) {
  Base_Class_Registry reg;
  EXPECT_EQ(reg.hkey(), kHkeyLocalMachine);
  EXPECT_EQ(reg.setHkey(kHkeyUsers), kHkeyUsers);
  EXPECT_EQ(reg.setHkey(kHkeyPerformanceData), kHkeyLocalMachine);
  EXPECT_EQ(reg.setHkey(kHkeyCurrentUser), kHkeyCurrentUser);
  EXPECT_EQ(reg.setHkey(42), kHkeyLocalMachine);

  Class_Hkcu hkcu;
  EXPECT_EQ(hkcu.setHkey(kHkeyLocalMachine), kHkeyCurrentUser);
  EXPECT_EQ(hkcu.hkey(), kHkeyCurrentUser);
  EXPECT_EQ(Class_Hklm().hkey(), kHkeyLocalMachine);
  EXPECT_EQ(Class_Hkcr().hkey(), kHkeyClassesRoot);
}

TEST_F(RegistryFixture, ReadsAnswerByTypeAndKeepTheLastError) {
  Class_Hkcu reg;
  const QString key = QStringLiteral("Software\\Test");
  ASSERT_EQ(reg.writeString(key, QStringLiteral("Text"), QStringLiteral("abc   ")), 0);
  ASSERT_EQ(reg.writeString(key, QStringLiteral("Lead"), QStringLiteral("  abc")), 0);
  ASSERT_EQ(reg.writeString(key, QStringLiteral("Eins"), QStringLiteral("1")), 0);
  ASSERT_EQ(reg.writeInt(key, QStringLiteral("Zahl"), -1), 0);
  ASSERT_EQ(reg.writeString(key, QString(), QStringLiteral("Vorgabe")), 0);

  EXPECT_EQ(reg.getString(key, QStringLiteral("Text")), "abc");
  EXPECT_EQ(reg.getString(key, QStringLiteral("Lead")), "  abc");
  EXPECT_EQ(reg.getString(QStringLiteral("software\\TEST"), QStringLiteral("text")), "abc");
  EXPECT_EQ(reg.getString(key, QString()), "Vorgabe");

  EXPECT_EQ(reg.getString(key, QStringLiteral("Fehlt")), "");
  EXPECT_EQ(reg.lastError(), 2);
  EXPECT_EQ(reg.getString(key, QStringLiteral("Zahl")), "");
  EXPECT_EQ(reg.lastError(), 0);

  EXPECT_EQ(reg.getInt(key, QStringLiteral("Zahl")), -1);
  EXPECT_EQ(reg.getInt(key, QStringLiteral("Eins")), 0);
  EXPECT_EQ(reg.lastError(), 0);
  EXPECT_EQ(reg.getInt(QStringLiteral("Software\\Fehlt"), QStringLiteral("Zahl")), 0);
  EXPECT_EQ(reg.lastError(), 2);

  // Another root does not see the values.
  EXPECT_EQ(Class_Hklm().getString(key, QStringLiteral("Text")), "");

  // The working subkey with an empty sub key, as the readers use it.
  Class_Hkcu work;
  work.setWorking_Subkey(key);
  EXPECT_EQ(work.getInt(QString(), QStringLiteral("Zahl")), -1);
}

TEST_F(RegistryFixture, LongTextsAreCutAtWriting) {
  Class_Hklm reg;
  const QString long3000(3000, QLatin1Char('x'));
  EXPECT_EQ(reg.writeString(QStringLiteral("A"), QStringLiteral("Lang"), long3000), 0);
  EXPECT_EQ(reg.getString(QStringLiteral("A"), QStringLiteral("Lang")), long3000.left(2046));
  EXPECT_EQ(reg.lastError(), 0);
}

TEST_F(RegistryFixture, KeysValuesAndTheirDeletion) {
  Class_Hklm reg;
  EXPECT_EQ(reg.createKey(QStringLiteral("R\\Eins\\Tief")), 0);
  EXPECT_EQ(reg.createSubKey(QStringLiteral("R\\Zwei")), 0);
  EXPECT_EQ(reg.get_Subkey_ValueNames(QStringLiteral("R")), QStringList({"Eins", "Zwei"}));
  EXPECT_EQ(reg.lastError(), 0);
  EXPECT_TRUE(reg.get_Subkey_ValueNames(QStringLiteral("R\\Zwei")).isEmpty());
  EXPECT_EQ(reg.lastError(), 0);
  EXPECT_TRUE(reg.get_Subkey_ValueNames(QStringLiteral("R\\Drei")).isEmpty());
  EXPECT_EQ(reg.lastError(), 2);

  reg.writeString(QStringLiteral("R"), QStringLiteral("a"), QStringLiteral("1"));
  reg.writeString(QStringLiteral("R"), QStringLiteral("b"), QStringLiteral("2"));
  EXPECT_EQ(reg.deleteValue(QStringLiteral("R"), QStringLiteral("a")), 0);
  EXPECT_EQ(reg.deleteValueName(QStringLiteral("R"), QStringLiteral("b")), 0);
  EXPECT_EQ(reg.deleteValueName(QStringLiteral("R"), QStringLiteral("b")), 2);
  EXPECT_EQ(reg.deleteValue(QStringLiteral("Fehlt"), QStringLiteral("b")), 2);
  EXPECT_EQ(reg.lastError(), 2);

  EXPECT_EQ(reg.deleteSubKey(QStringLiteral("R\\Eins")), 5);  // still has a subkey
  EXPECT_EQ(reg.deleteSubKey(QStringLiteral("R\\Eins\\Tief")), 0);
  EXPECT_EQ(reg.deleteSubKey(QStringLiteral("R\\Eins")), 0);
  EXPECT_EQ(reg.get_Subkey_ValueNames(QStringLiteral("R")), QStringList{"Zwei"});
  EXPECT_EQ(reg.flush(), 0);
}

TEST(LinuxRegistry, AnswersFromTheEnvironmentAndTheDesktop) {
  QTemporaryDir apps;
  test::writeFile(apps.filePath(QStringLiteral("calc.desktop")),
                  "[Desktop Entry]\nName=Calc\nExec=/usr/bin/env --calc %U\n[Desktop Action new]\nExec=/x\n");
  QProcessEnvironment env;
  env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://schule:geheim@proxy.schule.local:3128/"));
  QStringList asked;
  LinuxRegistry linuxRegistry(
      env,
      [&](const QString& mime) {
        asked.append(mime);
        return mime.contains(QLatin1String("opendocument")) ? QStringLiteral("calc.desktop") : QString();
      },
      {apps.path()}, [] { return true; });
  RegistryBackendGuard guard(&linuxRegistry);

  EXPECT_EQ(Class_Hklm().getString(QStringLiteral("Software\\Microsoft\\Internet Explorer"), QStringLiteral("Version")),
            "9.11");
  Class_Hkcu proxy;
  const QString settings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  EXPECT_EQ(proxy.getInt(settings, QStringLiteral("ProxyEnable")), 1);
  EXPECT_EQ(proxy.getString(settings, QStringLiteral("ProxyServer")), "proxy.schule.local:3128");

  EXPECT_EQ(Class_Hkcr().getString(QStringLiteral("Applications\\excel.exe\\shell\\open\\command"), QString()),
            "\"/usr/bin/env\" --calc \"%1\"");
  EXPECT_EQ(Class_Hklm().getString(QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"), QString()),
            "calc.desktop");
  EXPECT_EQ(asked.size(), 2);

  Class_Hklm component;
  component.setWorking_Subkey(QStringLiteral("Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5"));
  EXPECT_EQ(component.getInt(QString(), QStringLiteral("Install")), 1);

  // Nothing here is a registry that keeps writes.
  EXPECT_EQ(proxy.writeInt(settings, QStringLiteral("ProxyEnable"), 0), 5);
  EXPECT_EQ(proxy.getInt(settings, QStringLiteral("ProxyEnable")), 1);
}

TEST(LinuxRegistry, NoProxyAndNoSpreadsheetProgram) {
  LinuxRegistry linuxRegistry(QProcessEnvironment(), [](const QString&) { return QStringLiteral("../evil.desktop"); },
                              {});
  RegistryBackendGuard guard(&linuxRegistry);
  Class_Hkcu proxy;
  const QString settings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  EXPECT_EQ(proxy.getInt(settings, QStringLiteral("ProxyEnable")), 0);
  EXPECT_EQ(proxy.getString(settings, QStringLiteral("ProxyServer")), "");
  Class_Hkcr command;
  EXPECT_EQ(command.getString(QStringLiteral("Applications\\excel.exe\\shell\\open\\command"), QString()), "");
  EXPECT_EQ(command.lastError(), 2);
  EXPECT_EQ(Class_Hklm().getString(QStringLiteral("Software\\Microsoft\\Internet Explorer"), QStringLiteral("Version")),
            "");

  QProcessEnvironment plain;
  plain.insert(QStringLiteral("HTTPS_PROXY"), QStringLiteral("10.0.0.1:8080"));
  EXPECT_EQ(LinuxRegistry::proxyFromEnvironment(plain), "10.0.0.1:8080");
}
