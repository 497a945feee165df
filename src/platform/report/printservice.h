#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QWidget;

namespace vz::report {

// Called while pages are made: records done and the total (0 when unknown); false cancels.
using PrintProgress = std::function<bool(qint64 done, qint64 total)>;

// One print run: what the preview and the printer show, and the routine that paints every page
// onto the device it is given (a printer, the preview's printer or a PDF writer). The routine
// sets the device's page layout itself and answers false when it could not run to the end.
struct PrintJob {
  enum class Kind { Preview, Print };
  Kind kind = Kind::Preview;
  QWidget* owner = nullptr;
  QString caption;       // window title of the preview
  QString printFile;     // file name offered for printing into a file (".PRN" shows as ".pdf")
  QString title;         // the print job's name
  QString progressText;  // shown while pages are made
  std::function<bool(QPagedPaintDevice& device, const PrintProgress& progress)> render;
};

// Where previews and prints go. The program installs the Qt service (QPrintPreviewDialog, the
// default printer from QPrinterInfo, PDF files); tests install ScriptedPrintService, which
// records every job and writes it to a PDF file instead of showing or printing it.
class PrintService {
 public:
  virtual ~PrintService() = default;
  // Runs the job; returns when the preview is closed or the pages are sent. False when nothing
  // could be shown or printed.
  virtual bool run(const PrintJob& job) = 0;
  // Whether a printer is there to print on.
  virtual bool printerAvailable() = 0;
  // A device of the printer's resolution on which fonts and texts are measured outside a run.
  virtual std::unique_ptr<QPaintDevice> measuringDevice() = 0;

  static PrintService& instance();
  // Installs `service` (not owned) and returns the previous one; nullptr restores the Qt one.
  static PrintService* install(PrintService* service);
};

// The file name under which a print file is written: ".PRN" (any case) or no extension becomes
// ".pdf" ("ETAT.PRN" -> "ETAT.pdf").
QString pdfFileName(const QString& printFile);

// Paints a job onto a PDF file at the given resolution; false when the file cannot be written
// or the job does not run to the end; `error` then says why in German words.
// A hand-coded printout keeps the paper the device starts with (here `pageSize`, A4 when
// invalid); a report definition sets its own.
bool writePdf(const PrintJob& job, const QString& path, int resolution = 1200, const PrintProgress& progress = {},
              const QPageSize& pageSize = QPageSize(), QString* error = nullptr);

// The Qt service: a QPrintPreviewDialog captioned with the job's caption (its tool bar also saves
// the pages as a PDF file under the print-file name), printing on the default printer.
class QtPrintService : public PrintService {
 public:
  bool run(const PrintJob& job) override;
  bool printerAvailable() override;
  std::unique_ptr<QPaintDevice> measuringDevice() override;
};

// Test double: records each job and writes it as PDF into `directory` (job number + ".pdf"),
// so that a test reads what would have been shown.
class ScriptedPrintService : public PrintService {
 public:
  struct Record {
    PrintJob::Kind kind;
    QString caption, printFile, title, progressText;
    QString pdfPath;  // empty when rendering failed
    bool ok = false;
  };
  explicit ScriptedPrintService(QString directory, int resolution = 600)
      : m_dir(std::move(directory)), m_resolution(resolution) {}
  bool run(const PrintJob& job) override;
  bool printerAvailable() override { return m_printer; }
  std::unique_ptr<QPaintDevice> measuringDevice() override;

  void setPrinterAvailable(bool available) { m_printer = available; }
  // The paper of the simulated printer (A4 unless set).
  void setPageSize(const QPageSize& size) { m_pageSize = size; }
  // Called while the job runs, before it is written (e.g. to look at open tables).
  std::function<void(const PrintJob&)> onRun;
  const std::vector<Record>& jobs() const { return m_jobs; }
  int resolution() const { return m_resolution; }

 private:
  QString m_dir;
  int m_resolution;
  bool m_printer = true;
  QPageSize m_pageSize;
  std::vector<Record> m_jobs;
};

// Installs a print service for the lifetime of the guard.
class PrintServiceGuard {
 public:
  explicit PrintServiceGuard(PrintService* s) : m_prev(PrintService::install(s)) {}
  ~PrintServiceGuard() { PrintService::install(m_prev); }
  PrintServiceGuard(const PrintServiceGuard&) = delete;
  PrintServiceGuard& operator=(const PrintServiceGuard&) = delete;

 private:
  PrintService* m_prev;
};

}  // namespace vz::report
