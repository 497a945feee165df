#pragma once

// The program on a copy of the school's data, as after the log-on, for tests that open its
// windows: the school's tables (writable) in a temporary data directory with a report folder, the
// budget year 2025, workstation QX1, five-digit inventory numbers and deleted records hidden; a
// scripted UI service, and every dialog a window runs in turn cancelled.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/inifile.h"
#include "core/shelltest.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbsettings.h"
#include "platform/gui/dialogwindow.h"
#include "support/testsupport.h"

namespace vz::test {

class SchoolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const QDir school(fixture(QStringLiteral("school")));
    for (const QString& f : school.entryList(QDir::Files)) {
      if (f.endsWith(QLatin1String(".md"))) continue;
      ASSERT_TRUE(QFile::copy(school.filePath(f), m_store.dataDir() + f));
      QFile(m_store.dataDir() + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QDir().mkpath(m_store.dataDir() + QStringLiteral("Report"));
    storeText("CRECHNUNGSJAHR", QStringLiteral("2025"));
    storeText("COMP", QStringLiteral("QX1"));
    IniFile(m_store.dataDir() + QStringLiteral("QXuser.INI"))
        .writeString(QStringLiteral("Inventar"), QStringLiteral("NummerLaenge"), QStringLiteral("5"));
    db::setDeletedHidden(true);
  }

  ProgramStore m_store;
  ScriptedUiService m_ui;
  UiServiceGuard m_uiGuard{&m_ui};
  gui::DialogRunnerGuard m_runner{[](gui::DialogWindow&) { return 2; }};  // any dialog a window opens: cancelled
};

}  // namespace vz::test
