#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include "platform/base/uiservice.h"
#include "platform/report/printservice.h"
#include "reporttestutil.h"

using namespace vz;
using namespace vz::report;

namespace {

// The Qt preview: captioned with the job's caption, its pages painted by the job, and a button
// that saves them as PDF under the print-file name with ".pdf".
TEST(QtPrintService, PreviewShowsTheCaptionAndSavesThePdf) {
  QTemporaryDir dir;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ui.answerFiles({dir.path() + QStringLiteral("/ETAT.PRN")});
  PrintJob job;
  job.kind = PrintJob::Kind::Preview;
  job.caption = QStringLiteral("Etat-Buchungen drucken");
  job.printFile = QStringLiteral("ETAT.PRN");
  job.title = QStringLiteral("Etat-Buchungen ");
  int painted = 0;
  job.render = [&](QPagedPaintDevice& device, const PrintProgress&) {
    ++painted;
    QPainter painter(&device);
    painter.drawText(QPointF(100, 100), QStringLiteral("Vorschautext"));
    return true;
  };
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
  EXPECT_EQ(caption, job.caption);
  EXPECT_GE(painted, 2);  // the preview and the file
  ASSERT_EQ(ui.requests().size(), 1u);
  EXPECT_EQ(ui.requests()[0].file.fileName, QStringLiteral("ETAT.pdf"));
  const QStringList pages = test::pdfPages(dir.path() + QStringLiteral("/ETAT.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Vorschautext")));
}

}  // namespace
