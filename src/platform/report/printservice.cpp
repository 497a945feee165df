/*
 * Routes print jobs to an exchangeable PrintService and implements the two shown services. The Qt
 * service paints on the default printer or inside a print preview, and adds a PDF save action to
 * the preview's tool bar. The scripted service writes each job to a numbered PDF file and keeps a
 * record of it. Both PDF paths go through writePdf, which paints into a QSaveFile so that a failed
 * or cancelled run leaves no partial file. ProgressBox turns a job's progress reports into a
 * cancellable dialog.
 */
#include "platform/report/printservice.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QToolBar>

#include "platform/base/syserror.h"
#include "platform/base/uiservice.h"

namespace vz::report {

namespace {
// The installed service, not owned; nullptr makes instance() fall back to the Qt service.
PrintService* g_service = nullptr;

QtPrintService& qtService() {
  static QtPrintService service;
  return service;
}

// A progress dialog with the job's text that appears when making the pages takes a while.
class ProgressBox {
 public:
  ProgressBox(QWidget* owner, const QString& text) : m_owner(owner), m_text(text) {}
  PrintProgress callback() {
    return [this](qint64 done, qint64 total) {
      // Made on the first report only, window-modal, and shown only when the run lasts over 500
      // ms.
      if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(m_text, QStringLiteral("Abbrechen"), 0, 100, m_owner);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(500);
      }
      // Capped at 99 because QProgressDialog resets and hides itself on reaching its maximum: 50
      // of 200 gives 25, and 200 of 200 gives 99.
      if (total > 0) m_dialog->setValue(int(std::min<qint64>(99, done * 100 / total)));
      // Lets a click on cancel arrive; the callback then answers false.
      QApplication::processEvents();
      return !m_dialog->wasCanceled();
    };
  }

 private:
  QWidget* m_owner;
  QString m_text;
  std::unique_ptr<QProgressDialog> m_dialog;
};

void applyDefaultPrinter(QPrinter& printer) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull()) printer.setPrinterName(info.printerName());
}
}  // namespace

PrintService& PrintService::instance() { return g_service ? *g_service : qtService(); }

PrintService* PrintService::install(PrintService* service) {
  PrintService* previous = g_service;
  g_service = service;
  return previous;
}

QString pdfFileName(const QString& printFile) {
  const QFileInfo info(printFile);
  const QString suffix = info.suffix();
  QString base = printFile;
  // "ETAT.PRN" loses ".PRN" and becomes "ETAT.pdf"; "liste.pdf" comes back as is; "liste" and
  // "liste.txt" get ".pdf" appended ("liste.txt.pdf").
  if (suffix.compare(QLatin1String("prn"), Qt::CaseInsensitive) == 0) base.chop(suffix.size() + 1);
  if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return base;
  return base + QStringLiteral(".pdf");
}

bool writePdf(const PrintJob& job, const QString& path, int resolution, const PrintProgress& progress,
              const QPageSize& pageSize, QString* error) {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!job.render) return fail(QStringLiteral("Es gibt nichts zu drucken."));
  // QSaveFile writes to a temporary file and only commit() replaces the target, so a cancelled or
  // failed run leaves an existing file at path untouched.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(systemErrorText(file));
  bool ok = false;
  {
    QPdfWriter writer(&file);
    writer.setResolution(resolution);
    writer.setTitle(job.title);
    // An invalid size keeps the writer's own default paper.
    if (pageSize.isValid()) writer.setPageSize(pageSize);
    ok = job.render(writer, progress);
  }
  if (!ok) {
    // A write that failed while the pages were made is the reason, else the pages stopped short.
    const QString why = file.error() != QFileDevice::NoError
                            ? systemErrorText(file)
                            : QStringLiteral("Die Seiten ließen sich nicht vollständig erstellen.");
    file.cancelWriting();
    return fail(why);
  }
  if (!file.commit()) return fail(systemErrorText(file));
  return true;
}

bool QtPrintService::printerAvailable() { return !QPrinterInfo::defaultPrinter().isNull(); }

std::unique_ptr<QPaintDevice> QtPrintService::measuringDevice() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  applyDefaultPrinter(*printer);
  return printer;
}

bool QtPrintService::run(const PrintJob& job) {
  QPrinter printer(QPrinter::HighResolution);
  applyDefaultPrinter(printer);
  printer.setDocName(job.title);
  if (job.kind == PrintJob::Kind::Print) {
    if (!printer.isValid()) return false;
    ProgressBox progress(job.owner, job.progressText);
    return job.render(printer, progress.callback());
  }
  QPrintPreviewDialog dialog(&printer, job.owner);
  dialog.setWindowTitle(job.caption);
  bool rendered = true;
  // The preview emits paintRequested each time it must redraw, so render may run several times.
  // Render is called before the && so it still runs after an earlier pass failed, and the result
  // stays false once any pass failed.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    ProgressBox progress(&dialog, job.progressText);
    rendered = job.render(*target, progress.callback()) && rendered;
  });
  if (auto* bar = dialog.findChild<QToolBar*>()) {
    QAction* save = bar->addAction(QStringLiteral("Als PDF-Datei speichern"));
    // Captures locals by reference, which holds because exec() below blocks until the dialog
    // closes.
    QObject::connect(save, &QAction::triggered, &dialog, [&] {
      FileRequest request;
      request.kind = FileDialogKind::Save;
      request.caption = job.caption;
      request.directory = QDir::homePath();
      request.fileName = pdfFileName(job.printFile);
      request.filters = {QStringLiteral("PDF-Dateien (*.pdf)")};
      const QStringList chosen = UiService::instance().chooseFiles(request);
      if (chosen.isEmpty()) return;
      const QFileInfo info(chosen.first());
      // The chosen name passes through pdfFileName again, so "bericht" or "bericht.prn" is saved
      // as "bericht.pdf" in the chosen folder.
      const QString path = info.dir().filePath(pdfFileName(info.fileName()));
      ProgressBox progress(&dialog, job.progressText);
      QString why;
      if (!writePdf(job, path, 600, progress.callback(), QPageSize(), &why)) {
        MessageRequest box;
        box.icon = MsgIcon::Exclamation;
        box.caption = job.caption;
        box.text = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\r\n%2")
                       .arg(QDir::toNativeSeparators(path), why);
        UiService::instance().message(box);
      }
    });
  }
  dialog.exec();
  return rendered;
}

bool ScriptedPrintService::run(const PrintJob& job) {
  if (onRun) onRun(job);
  Record record{job.kind, job.caption, job.printFile, job.title, job.progressText, {}, false};
  // Files are numbered by the records kept so far, failed ones included: the third job goes to
  // job3.pdf.
  const QString path = QDir(m_dir).filePath(QStringLiteral("job%1.pdf").arg(m_jobs.size() + 1));
  record.ok = writePdf(job, path, m_resolution, {}, m_pageSize);
  if (record.ok) record.pdfPath = path;
  m_jobs.push_back(record);
  return record.ok;
}

std::unique_ptr<QPaintDevice> ScriptedPrintService::measuringDevice() {
  auto image = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  // The 1x1 image serves only for its resolution: 600 dpi gives qRound(600 / 0.0254) = 23622 dots
  // per metre, which Qt reports back as a logical dpi of 600.
  const int dotsPerMeter = qRound(m_resolution / 0.0254);
  image->setDotsPerMeterX(dotsPerMeter);
  image->setDotsPerMeterY(dotsPerMeter);
  return image;
}

}  // namespace vz::report
