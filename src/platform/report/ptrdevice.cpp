/*
 * Drives hand-coded printouts: start and exportPdf wrap the page loop in a PrintJob whose render
 * routine sets the run state and calls runPages on the device it is given. runPages takes the
 * paper from the device and the margins and orientation from this object, then calls back the
 * ReportOwner page by page. Outside a run, the resolution and the print area come from a measuring
 * device made by the installed PrintService.
 */
#include "platform/report/ptrdevice.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QtEndian>

#include "platform/report/printservice.h"

namespace vz::report {

QByteArray TextMarker::bytes() const {
  // Six values of four bytes each; the page is kept beside the record, not in it.
  QByteArray out(24, '\0');
  const std::int32_t values[6] = {std::int32_t(kind), alignment, column, row, width, height};
  for (int i = 0; i < 6; ++i) qToLittleEndian<std::int32_t>(values[i], out.data() + 4 * i);
  return out;
}

PtrDevice::PtrDevice(QWidget* windowOwner, ReportOwner* reportOwner)
    : m_windowOwner(windowOwner), m_reportOwner(reportOwner) {}

// Called by name: in a destructor an override would not run anyway.
PtrDevice::~PtrDevice() { PtrDevice::axit(); }

bool PtrDevice::isValid() const { return PrintService::instance().printerAvailable(); }

// Null outside a run until createPrinterDC has made a measuring device.
QPaintDevice* PtrDevice::printerDeviceContext() const { return m_runDevice ? m_runDevice : m_printerDC.get(); }

bool PtrDevice::createPrinterDC() {
  if (!m_printerDC) m_printerDC = PrintService::instance().measuringDevice();
  return m_printerDC != nullptr;
}

void PtrDevice::deletePrinterDC() { m_printerDC.reset(); }

QSize PtrDevice::measuredDpi() const {
  if (QPaintDevice* dc = printerDeviceContext()) return QSize(dc->logicalDpiX(), dc->logicalDpiY());
  // Outside a run: the printer's resolution, asked once.
  if (!m_dpi.isValid()) {
    auto measuring = PrintService::instance().measuringDevice();
    // Kept for later calls; 600 by 600 when the service gives no device.
    m_dpi = measuring ? QSize(measuring->logicalDpiX(), measuring->logicalDpiY()) : QSize(600, 600);
  }
  return m_dpi;
}

double PtrDevice::logPixelsPerInchX() const { return measuredDpi().width(); }

double PtrDevice::logPixelsPerInchY() const { return measuredDpi().height(); }

QPageLayout PtrDevice::pageLayout() const {
  // m_margins holds top, bottom, left, right, while QMarginsF takes left, top, right, bottom; the
  // default 1/2.54 inch becomes 10 mm.
  const QMarginsF mm(m_margins[2] * 25.4, m_margins[0] * 25.4, m_margins[3] * 25.4, m_margins[1] * 25.4);
  return QPageLayout(QPageSize(QPageSize::A4), m_orientation, mm, QPageLayout::Millimeter, QMarginsF());
}

int PtrDevice::logPrintAreaWidth() const {
  if (m_runDevice) return m_runDevice->width();
  // Outside a run, A4 portrait with 10 mm margins is 190 mm wide, about 4488 pixels at 600 dpi.
  return pageLayout().paintRectPixels(int(logPixelsPerInchX())).width();
}

int PtrDevice::logPrintAreaLength() const {
  if (m_runDevice) return m_runDevice->height();
  return pageLayout().paintRectPixels(int(logPixelsPerInchY())).height();
}

int PtrDevice::callPrintSetPage(int page) {
  m_page = page;
  return ReportOwner::kGoOn;
}

int PtrDevice::callPrintPageHeader() {
  return m_reportOwner ? m_reportOwner->printPageHeader(*this) : ReportOwner::kGoOn;
}

void PtrDevice::axit() {
  m_run = Run::None;
  m_painter = nullptr;
  m_runDevice = nullptr;
  m_printerDC.reset();
}

void PtrDevice::writeMarker(const TextMarker& marker) {
  TextMarker kept = marker;
  // The marker takes the page set by the latest callPrintSetPage.
  kept.page = m_page;
  m_markers.push_back(kept);
}

bool PtrDevice::runPages(QPagedPaintDevice& device) {
  if (!m_reportOwner) return false;
  m_markers.clear();
  m_page = 0;
  // The owner sets margins and units before the first page.
  m_runDevice = &device;
  m_reportOwner->printStart(*this);
  // The printer's paper stays; the owner's margins and orientation apply.
  QPageLayout layout = pageLayout();
  // The margins are set again after the paper so that the owner's values apply on the device's
  // paper.
  layout.setPageSize(device.pageLayout().pageSize(), QMarginsF());
  layout.setMargins(pageLayout().margins());
  device.setPageLayout(layout);
  QPainter painter;
  if (!painter.begin(&device)) {
    m_runDevice = nullptr;
    return false;
  }
  m_painter = &painter;
  // Subclasses select their font into the new painter here, and react again below once it is gone.
  contextsChanged();
  bool ok = true;
  for (int page = 1;; ++page) {
    // Page 1 uses the device's first page; a failed newPage ends the run with false.
    if (page > 1 && !device.newPage()) {
      ok = false;
      break;
    }
    callPrintSetPage(page);
    callPrintPageHeader();
    // Any answer other than kMorePages, kDone included, ends the loop.
    if (m_reportOwner->printPageBody(*this) != ReportOwner::kMorePages) break;
  }
  painter.end();
  m_painter = nullptr;
  m_runDevice = nullptr;
  contextsChanged();
  return ok;
}

bool PtrDevice::start(Run run, const QString& caption, const QString& printFile, const QString& title,
                      const QString& progressText) {
  PrintJob job;
  job.kind = run == Run::Preview ? PrintJob::Kind::Preview : PrintJob::Kind::Print;
  job.owner = m_windowOwner;
  job.caption = caption;
  job.printFile = printFile;
  job.title = title;
  job.progressText = progressText;
  // The run state is set only while pages are made, and a preview may call this several times; the
  // progress callback goes unused.
  job.render = [this, run](QPagedPaintDevice& device, const PrintProgress&) {
    m_run = run;
    const bool ok = runPages(device);
    m_run = Run::None;
    return ok;
  };
  return PrintService::instance().run(job);
}

bool PtrDevice::print(const QString& caption, const QString& printFile, const QString& title,
                      const QString& progressText, bool, bool) {
  return start(Run::Print, caption, printFile, title, progressText);
}

bool PtrDevice::printPreview(const QString& caption, const QString& printFile, const QString& title,
                             const QString& progressText, bool, bool) {
  return start(Run::Preview, caption, printFile, title, progressText);
}

bool PtrDevice::exportPdf(const QString& path, const QString& title) {
  PrintJob job;
  job.title = title;
  job.render = [this](QPagedPaintDevice& device, const PrintProgress&) {
    m_run = Run::Export;
    const bool ok = runPages(device);
    m_run = Run::None;
    return ok;
  };
  // Goes to writePdf directly, not through the installed service, at its default 1200 dpi and
  // paper.
  return writePdf(job, path);
}

}  // namespace vz::report
