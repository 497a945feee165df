#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cerrno>

#include "platform/base/syserror.h"
#include "platform/base/uiservice.h"
#include "platform/report/printservice.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::report;

namespace {

PrintJob previewJob() {
  PrintJob job;
  job.kind = PrintJob::Kind::Preview;
  job.caption = QStringLiteral("Etat-Buchungen drucken");
  job.printFile = QStringLiteral("ETAT.PRN");
  job.title = QStringLiteral("Etat-Buchungen ");
  job.render = [](QPagedPaintDevice& device, const PrintProgress&) {
    QPainter painter(&device);
    painter.drawText(QPointF(100, 100), QStringLiteral("Vorschautext"));
    return true;
  };
  return job;
}

// Runs the preview and presses its "Als PDF-Datei speichern"; returns the preview's caption.
QString previewAndSave(const PrintJob& job) {
  QString caption;
  QTimer::singleShot(0, qApp, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    caption = dialog->windowTitle();
    QAction* save = nullptr;
    for (QAction* action : dialog->findChild<QToolBar*>()->actions())
      if (action->text() == QStringLiteral("Als PDF-Datei speichern")) save = action;
    if (save) save->trigger();
    dialog->reject();
  });
  QtPrintService service;
  service.run(job);
  return caption;
}

// The Qt preview: captioned with the job's caption, its pages painted by the job, and a button
// that saves them as PDF under the print-file name with ".pdf".
TEST(QtPrintService, PreviewShowsTheCaptionAndSavesThePdf) {
  QTemporaryDir dir;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ui.answerFiles({dir.path() + QStringLiteral("/ETAT.PRN")});
  int painted = 0;
  PrintJob job = previewJob();
  const auto render = job.render;
  job.render = [&](QPagedPaintDevice& device, const PrintProgress& progress) {
    ++painted;
    return render(device, progress);
  };
  EXPECT_EQ(previewAndSave(job), job.caption);
  EXPECT_GE(painted, 2);  // the preview and the file
  ASSERT_EQ(ui.requests().size(), 1u);
  EXPECT_EQ(ui.requests()[0].file.fileName, QStringLiteral("ETAT.pdf"));
  const QStringList pages = report::test::pdfPages(dir.path() + QStringLiteral("/ETAT.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Vorschautext")));
}

// A folder that refuses writing: the box names the file and the system's reason, and no file
// or temporary file is left.
TEST(QtPrintService, AFailedPdfSaveSaysWhy) {
  const vz::test::ReadOnlyFolder dir;
  if (!dir.refuses()) GTEST_SKIP() << "no folder that refuses writing";
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ui.answerFiles({dir.path() + QStringLiteral("ETAT.PRN")});
  const PrintJob job = previewJob();
  previewAndSave(job);
  ASSERT_EQ(ui.requests().size(), 2u);
  const MessageRequest& box = ui.requests()[1].message;
  EXPECT_EQ(box.caption, job.caption);
  EXPECT_TRUE(
      box.text.startsWith(QStringLiteral("Die Datei %1ETAT.pdf konnte nicht geschrieben werden.\r\n").arg(dir.path())))
      << box.text.toStdString();
  EXPECT_TRUE(box.text.endsWith(systemErrorText(EROFS)) || box.text.endsWith(systemErrorText(EACCES)))
      << box.text.toStdString();
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace
