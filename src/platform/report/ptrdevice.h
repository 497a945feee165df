#pragma once

#include <QPageLayout>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QWidget;

namespace vz::report {

class PtrDevice;

// A printout laid out in code: the page loop calls it back. printPageBody answers kMorePages
// when another page must follow and kDone when the printout is complete.
class ReportOwner {
 public:
  static constexpr int kGoOn = -1;
  static constexpr int kMorePages = -1;
  static constexpr int kDone = -2;
  virtual ~ReportOwner() = default;
  virtual int printStart(PtrDevice& device) = 0;
  virtual int printPageHeader(PtrDevice& device) = 0;
  virtual int printPageBody(PtrDevice& device) = 0;
};

// A record written around a drawn text, kept with its page: kind 0xFFFE before the text and
// 0xFFFF after it, then alignment flags, column, row, width and height in device units.
struct TextMarker {
  int page = 0;
  std::uint32_t kind = 0;
  std::int32_t alignment = 0;
  std::int32_t column = 0;
  std::int32_t row = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The 24 bytes of the record, six little-endian 32-bit values.
  QByteArray bytes() const;
};

// The printer device of hand-coded printouts: the printer, its contexts, the print, preview and
// export runs and the page loop. A run calls the owner's printStart once, then for every page
// callPrintSetPage(page), callPrintPageHeader() and the owner's printPageBody until it answers
// kDone. Runs go through the installed PrintService, so tests see them as PDF files.
class PtrDevice {
 public:
  PtrDevice(QWidget* windowOwner, ReportOwner* reportOwner);
  virtual ~PtrDevice();
  PtrDevice(const PtrDevice&) = delete;
  PtrDevice& operator=(const PtrDevice&) = delete;

  QWidget* windowOwner() const { return m_windowOwner; }
  ReportOwner* reportOwner() const { return m_reportOwner; }
  void setNoSelection(bool value) { m_noSelection = value; }
  bool noSelection() const { return m_noSelection; }

  // A printer is there to print on.
  bool isValid() const;
  // The runs; each returns when the pages are sent or the preview is closed. The switches are
  // accepted for the callers' sake and change nothing.
  bool print(const QString& caption, const QString& printFile, const QString& title, const QString& progressText,
             bool switch1 = false, bool switch2 = false);
  bool printPreview(const QString& caption, const QString& printFile, const QString& title, const QString& progressText,
                    bool switch1 = false, bool switch2 = false);
  // Writes the pages as a PDF file (an export run).
  bool exportPdf(const QString& path, const QString& title = {});

  // Run states.
  bool inPrint() const { return m_run == Run::Print; }
  bool inPreview() const { return m_run == Run::Preview; }
  bool inExport() const { return m_run == Run::Export; }
  bool inRun() const { return m_run != Run::None; }

  // The context all drawing goes to (only during a run) and the one texts are measured in.
  QPainter* deviceContext() const { return m_painter; }
  QPaintDevice* printerDeviceContext() const;
  // Makes a measuring context of the printer's resolution when there is none; deletePrinterDC
  // drops it again.
  bool createPrinterDC();
  void deletePrinterDC();

  double logPixelsPerInchX() const;
  double logPixelsPerInchY() const;
  // Margins in inches (defaults: one centimetre each).
  double topMarginInches() const { return m_margins[0]; }
  double bottomMarginInches() const { return m_margins[1]; }
  double leftMarginInches() const { return m_margins[2]; }
  double rightMarginInches() const { return m_margins[3]; }
  void setTopMarginInches(double v) { m_margins[0] = v; }
  void setBottomMarginInches(double v) { m_margins[1] = v; }
  void setLeftMarginInches(double v) { m_margins[2] = v; }
  void setRightMarginInches(double v) { m_margins[3] = v; }
  void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
  // The area inside the margins in device units.
  int logPrintAreaWidth() const;
  int logPrintAreaLength() const;
  int currentPageNumber() const { return m_page; }

  // Page steps of the loop; subclasses reset their page state and call the base.
  virtual int callPrintSetPage(int page);
  virtual int callPrintPageHeader();
  // Ends any run state and drops the measuring context.
  virtual void axit();

  // Text markers of the current run, kept with their pages.
  void writeMarker(const TextMarker& marker);
  const std::vector<TextMarker>& markers() const { return m_markers; }

  // Runs the page loop on a device (what the print service calls).
  bool runPages(QPagedPaintDevice& device);

 protected:
  // Called when a run's contexts change (a font has to be selected into the new ones).
  virtual void contextsChanged() {}

 private:
  enum class Run { None, Print, Preview, Export };
  bool start(Run run, const QString& caption, const QString& printFile, const QString& title,
             const QString& progressText);
  QPageLayout pageLayout() const;
  QSize measuredDpi() const;

  QWidget* m_windowOwner;
  ReportOwner* m_reportOwner;
  bool m_noSelection = false;
  Run m_run = Run::None;
  QPainter* m_painter = nullptr;
  QPaintDevice* m_runDevice = nullptr;
  std::unique_ptr<QPaintDevice> m_printerDC;
  mutable QSize m_dpi;
  double m_margins[4] = {1 / 2.54, 1 / 2.54, 1 / 2.54, 1 / 2.54};
  QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
  int m_page = 0;
  std::vector<TextMarker> m_markers;
};

}  // namespace vz::report
