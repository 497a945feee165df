#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <functional>

#include "core/globalstore.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/gui/dialogwindow.h"
#include "platform/report/printservice.h"
#include "printouts/standardreports.h"
#include "support/testsupport.h"

namespace vz::test {

// Records the preview jobs without painting them (the table test looks at what was handed over).
class RecordingPrintService : public report::PrintService {
 public:
  bool run(const report::PrintJob& job) override {
    jobs.push_back({job.caption, job.printFile, job.title, job.progressText});
    if (onRun) onRun(job);
    return true;
  }
  bool printerAvailable() override { return true; }
  std::unique_ptr<QPaintDevice> measuringDevice() override { return fallback.measuringDevice(); }

  struct Job {
    QString caption, printFile, title, progress;
  };
  std::vector<Job> jobs;
  std::function<void(const report::PrintJob&)> onRun;
  report::ScriptedPrintService fallback{QDir::tempPath()};
};

// A school's data directory (the fixture tables) with its report directory holding the shipped
// definitions; the store's paths point there; boxes, dialogs and previews are scripted.
class PrintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    axitGlobal();
    QDir().mkpath(reports());
    for (const char* name : {"AUSDRUCK_S", "ETAT1", "ETAT2", "ETAT3", "INVENTAR", "INV_FACH", "INV_RAUM", "INV_ART"})
      for (const char* ext : {".DBF", ".CDX"}) {
        const QString file = QString::fromLatin1(name) + QString::fromLatin1(ext);
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("school/") + file), data() + file)) << file.toStdString();
        QFile(data() + file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      }
    ASSERT_FALSE(installStandardReports(reports()).isEmpty());
    setGlobal(Symbol("CDATPFAD"), data());
    setGlobal(Symbol("CREPPFAD"), reports());
    setGlobal(Symbol("CNS"), QStringLiteral("Musterschule Reutlingen"));
    setGlobal(Symbol("COMP"), QStringLiteral("QX1"));
  }
  void TearDown() override {
    EXPECT_TRUE(m_dialogs.empty()) << "dialogs not shown: " << m_dialogs.size();
    axitGlobal();
  }

  QString data() const { return m_dir.path() + QStringLiteral("/Daten/"); }
  QString reports() const { return data() + QStringLiteral("Report/"); }

  // The next modal dialog is answered by `answer` (which may set its controls and press its
  // buttons) and gives the result it returns.
  void dialog(std::function<int(gui::DialogWindow&)> answer) { m_dialogs.push_back(std::move(answer)); }

  // A list's table in an order (tag, empty: record order).
  std::unique_ptr<db::DbServer> list(const QString& table, const QString& tag = {}) {
    auto s = std::make_unique<db::DbServer>(data() + table);
    EXPECT_TRUE(s->used());
    if (!tag.isEmpty()) {
      EXPECT_TRUE(s->setOrder(tag));
    }
    return s;
  }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_uiGuard{&m_ui};
  std::deque<std::function<int(gui::DialogWindow&)>> m_dialogs;
  QStringList m_shown;  // class names of the dialogs shown
  gui::DialogRunnerGuard m_runner{[this](gui::DialogWindow& d) {
    m_shown << QString::fromLatin1(d.metaObject()->className());
    if (m_dialogs.empty()) {
      ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
      return 2;
    }
    auto answer = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return answer(d);
  }};
};

}  // namespace vz::test
