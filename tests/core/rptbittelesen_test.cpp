#include <gtest/gtest.h>

#include "shelltest.h"

#include <QPageSize>

#include "shell/dlgshowpatches.h"
#include "shell/rptbittelesen.h"
#include "platform/base/date.h"
#include "platform/report/printservice.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::test;

namespace {

class ChangeHistoryPrintTest : public ::testing::Test {
 protected:
  // Pages of the printed PDF, each as its lines with blanks collapsed.
  std::vector<QStringList> pages(const QString& pdf) {
    const ProgramRun run =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(run.ok);
    std::vector<QStringList> out;
    for (const QString& page : QString::fromUtf8(run.output).split(QLatin1Char('\f'))) {
      QStringList lines;
      for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.simplified();
      if (!lines.isEmpty()) out.push_back(lines);
    }
    return out;
  }

  ProgramStore store;
  ScriptedUiService ui;
  UiServiceGuard uiGuard{&ui};
  QTemporaryDir out;
  report::ScriptedPrintService service{out.path()};
  report::PrintServiceGuard printGuard{&service};
};

TEST_F(ChangeHistoryPrintTest, EveryPageHasTheHeadAndTheLinesGoOnInOrder) {
  QStringList lines;
  for (int i = 1; i <= 200; ++i) lines << QStringLiteral("Zeile %1 der Änderungen").arg(i);
  const RptBitteLesen printout(nullptr, true, lines, QStringLiteral("BitteLesen-Datei"));
  EXPECT_TRUE(printout.started());
  ASSERT_EQ(service.jobs().size(), 1u);
  const auto& job = service.jobs()[0];
  // The preview flag changes nothing: straight to the printer.
  EXPECT_EQ(job.kind, report::PrintJob::Kind::Print);
  EXPECT_EQ(job.caption, QStringLiteral("Report"));
  EXPECT_EQ(job.printFile, QStringLiteral("PRNT.PRN"));
  EXPECT_EQ(job.title, QStringLiteral("BitteLesen-Datei"));
  EXPECT_EQ(job.progressText, QStringLiteral("Drucken..."));

  const auto printed = pages(job.pdfPath);
  ASSERT_GE(printed.size(), 4u);
  int next = 1;
  for (size_t p = 0; p < printed.size(); ++p) {
    const QStringList& page = printed[p];
    const QString head = page.mid(0, 3).join(u' ');
    EXPECT_TRUE(head.contains(QStringLiteral("BitteLesen-Datei VU-ZIRE"))) << p << qPrintable(head);
    EXPECT_TRUE(head.contains(QStringLiteral("Ausdruck: ") + dtoc(Date::today()))) << p;
    EXPECT_TRUE(head.contains(QStringLiteral("Seite: %1").arg(p + 1))) << p;
    for (const QString& line : page)
      if (line.startsWith(QStringLiteral("Zeile "))) {
        EXPECT_EQ(line, lines[next++ - 1]);
      }
  }
  EXPECT_EQ(next, 201);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ChangeHistoryPrintTest, EmptyListPrintsOnePageWithTheHead) {
  RptBitteLesen(nullptr, false, {}, QStringLiteral("BitteLesen-Datei"));
  ASSERT_EQ(service.jobs().size(), 1u);
  const auto printed = pages(service.jobs()[0].pdfPath);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].join(u' ').contains(QStringLiteral("Seite: 1")));
}

TEST_F(ChangeHistoryPrintTest, PaperTooShortForOneLineEndsWithAMessage) {
  service.setPageSize(QPageSize(QSizeF(150, 40), QPageSize::Millimeter));
  const RptBitteLesen printout(nullptr, false, {QStringLiteral("eine Zeile")}, QStringLiteral("BitteLesen-Datei"));
  EXPECT_TRUE(printout.areaTooSmall());
  ASSERT_EQ(service.jobs().size(), 1u);
  EXPECT_EQ(pages(service.jobs()[0].pdfPath).size(), 1u);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("Der Druckbereich der Seite ist zu klein")));
}

TEST_F(ChangeHistoryPrintTest, NoPrinterPrintsNothingAndSaysNothing) {
  service.setPrinterAvailable(false);
  const RptBitteLesen printout(nullptr, false, {QStringLiteral("x")}, QStringLiteral("BitteLesen-Datei"));
  EXPECT_FALSE(printout.started());
  EXPECT_TRUE(service.jobs().empty());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ChangeHistoryPrintTest, DialogPrintsItsLines) {
  writeFile(store.dataDir() + QStringLiteral("Update/BitteLesen.txt"), QByteArray("Version 4.1\r\nNeu: Fenster\r\n"));
  DlgShowPatches dialog(nullptr);
  dialog.ensurePostInit();
  dialog.pshPrint();
  ASSERT_EQ(service.jobs().size(), 1u);
  EXPECT_EQ(service.jobs()[0].title, QStringLiteral("BitteLesen-Datei"));
  const QStringList page = pages(service.jobs()[0].pdfPath).at(0);
  EXPECT_TRUE(page.contains(QStringLiteral("Version 4.1")));
  EXPECT_TRUE(page.contains(QStringLiteral("Neu: Fenster")));
}

}  // namespace
