#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "platform/base/uiservice.h"

namespace vz::test {

// A fixture for the start: the application data folder is an empty temporary directory
// (VUZIRE_APPDATA), every box goes to a scripted UI service, and the global store and the current
// directory are put back afterwards.
class AppRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_hadEnv = qEnvironmentVariableIsSet("VUZIRE_APPDATA");
    m_oldEnv = qgetenv("VUZIRE_APPDATA");
    qputenv("VUZIRE_APPDATA", QFile::encodeName(m_dir.path()));
    m_cwd = QDir::currentPath();
    axitGlobal();
  }
  void TearDown() override {
    QDir::setCurrent(m_cwd);
    if (m_hadEnv)
      qputenv("VUZIRE_APPDATA", m_oldEnv);
    else
      qunsetenv("VUZIRE_APPDATA");
    axitGlobal();
  }

  // The application data folder and the product root below it (ending with "/").
  QString appData() const { return m_dir.path(); }
  QString root() const { return m_dir.path() + QStringLiteral("/QUILLMAR/VUZire/"); }
  QStringList rootEntries() const {
    return QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_uiGuard{&m_ui};

 private:
  bool m_hadEnv = false;
  QByteArray m_oldEnv;
  QString m_cwd;
};

}  // namespace vz::test
