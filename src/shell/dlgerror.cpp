/*
 * Implements the error dialog and the small print job behind its "Drucken" button. The dialog
 * fills its text and call-stack controls and hides each button whose switch is 0. Each remaining
 * button stores its choice and ends the modal run, and showErrorDialog returns that choice.
 * Printing asks the UI service for a printer. RptClass then scales the device to 1/300-inch units
 * and calls the page callback page by page, drawing the lines each call returns, until the
 * callback answers false.
 */
#include "shell/dlgerror.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <utility>

#include "core/calltrace.h"
#include "platform/gui/controls.h"
#include "platform/gui/fonts.h"
#include "platform/gui/qtuiservice.h"
#include "platform/gui/textbox.h"
#include "users/hotline.h"

namespace vz {

namespace {
// The printer override is a function-local static, so it exists on first use and setPrinterSource
// can swap it at any time; an empty function means no override.
DlgError::PrinterSource& printerSource() {
  static DlgError::PrinterSource source;
  return source;
}

// An override wins. Otherwise only the Qt UI service has a printer to give, and any other service
// yields nullptr, which isValid treats as no printer.
QPagedPaintDevice* currentPrinter() {
  if (printerSource()) return printerSource()();
  if (auto* qt = dynamic_cast<gui::QtUiService*>(&UiService::instance())) return &qt->printer();
  return nullptr;
}

// A font whose size is given in units of 1/300 inch, so that it prints alike at any resolution.
QFont sheetFont(QStringView face, qreal points, bool bold, bool underline = false) {
  QFont f = gui::makeFont(face, points, bold);
  // The pixel size replaces the point size in sheet units: 14 points become qRound(14 × 300 / 72)
  // = 58 units. Because the painter is scaled to these units, text keeps its physical size on any
  // printer.
  f.setPixelSize(qRound(points * RptClass::kUnitsPerInch / 72.0));
  f.setUnderline(underline);
  return f;
}
}  // namespace

// ---- DlgError

DlgError::DlgError(QWidget* owner, const QString& errorText, const QStringList& callStack, const QString& caption,
                   int ignore, int retry, int abort)
    : DialogWindow(owner, u"dlgError_vo"), m_text(errorText), m_callStack(callStack) {
  VZ_TRACE();
  if (auto* text = control(u"FTFEHLER")) text->setText(errorText);
  if (auto* list = control<gui::ListBox>(u"LBCALLSTACK"))
    for (const QString& entry : callStack) list->addItem(entry);
  setCaption(caption);
  const auto hideIfOff = [this](QStringView name, int offered) {
    if (gui::Control* c = control(name); c && offered == 0) c->asWidget()->hide();
  };
  hideIfOff(u"PSHIGNORE", ignore);
  hideIfOff(u"PSHRETRY", retry);
  hideIfOff(u"PSHCANCEL", abort);
}

// The choice is stored before the dialog ends, so choice() still answers it after exec returns.
void DlgError::end(unsigned choice) {
  m_choice = choice;
  endDialog(int(choice));
}

DlgError::PrinterSource DlgError::setPrinterSource(PrinterSource source) {
  // Hands back the previous source, so a caller can put it back later.
  return std::exchange(printerSource(), std::move(source));
}

void DlgError::pshPrint() {
  VZ_TRACE();
  if (!UiService::instance().choosePrinter(QStringLiteral("Fehlerprotokoll"))) return;
  // The error text is copied into the callback, so the callback does not depend on the dialog's
  // member.
  const QString text = m_text;
  RptClass job(QStringLiteral("Fehlerprotokoll"), currentPrinter(), m_callStack,
               [text](std::vector<SheetLine>& lines, const QStringList& data, int, SheetPosition& position) {
                 return druckErrorPage(lines, data, position, text);
               });
  // An invalid device and a failed print both fall through to the message box; the dialog stays
  // open in either case.
  if (job.isValid() && job.start()) return;
  gui::TextBox(QStringLiteral("Druckerfehler"), QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"),
               MsgButtons::Ok, MsgIcon::Information)
      .show();
}

// ---- RptClass

RptClass::RptClass(QString jobName, QPagedPaintDevice* device, QStringList data, Expose expose)
    : m_name(std::move(jobName)), m_device(device), m_data(std::move(data)), m_expose(std::move(expose)) {
  // Only a real printer gets the job name as its document name; other paged devices are used as
  // they are.
  if (auto* printer = dynamic_cast<QPrinter*>(m_device)) printer->setDocName(m_name);
}

bool RptClass::isValid() const {
  if (!m_device) return false;
  if (auto* printer = dynamic_cast<QPrinter*>(m_device)) return printer->isValid();
  return true;
}

QFont RptClass::font(SheetFont which) const {
  switch (which) {
    case SheetFont::Titel:
      return sheetFont(u"Arial", 14, true, true);
    case SheetFont::Fett:
      return sheetFont(u"Arial", 11, true);
    case SheetFont::Big:
      return sheetFont(u"Arial", 20, true);
    case SheetFont::Datum:
      return sheetFont(u"Courier New", 10, false);
    case SheetFont::List:
      return sheetFont(u"Courier New", 9, false);
    case SheetFont::Col:
      return sheetFont(u"Courier New", 9, false, true);
  }
  // This is reached only for a value outside the enum, and it gives the same font as List.
  return sheetFont(u"Courier New", 9, false);
}

bool RptClass::printerExpose(QPainter& painter, const QSize& pageSize) {
  const QFont pageFont = font(m_basicStyle != 0 ? SheetFont::Datum : SheetFont::List);
  SheetPosition position;
  position.lineHeight = QFontMetrics(pageFont).boundingRect(QStringLiteral("TESTTEXT")).height();
  // The callback starts near the top: positions count from the bottom, so the first line begins at
  // the page height less the top margin.
  position.current = pageSize.height() - kSheetTop;
  position.lowest = 0;
  position.width = pageSize.width();
  std::vector<SheetLine> lines;
  // Without a callback there are no lines and no further page.
  const bool more = m_expose && m_expose(lines, m_data, m_page, position);
  for (const SheetLine& line : lines) {
    painter.setFont(font(line.font));
    const QFontMetrics fm(painter.font());
    // Positions count from the bottom; a line hangs down from its position.
    const int top = pageSize.height() - line.y;
    painter.drawText(QPoint(kSheetLeft, top + fm.ascent()), line.text);
  }
  // The page counter starts at 1 and rises after each page, so the callback sees 1, 2, 3 and so
  // on.
  ++m_page;
  return more;
}

bool RptClass::start() {
  if (!isValid()) return false;
  QPainter painter;
  if (!painter.begin(m_device)) return false;
  const QPageLayout layout = m_device->pageLayout();
  // If the device reports no vertical resolution, 300 is used instead, which makes the scale 1.
  const qreal dpi = m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() : kUnitsPerInch;
  const QRect paint = layout.paintRectPixels(int(dpi));
  const qreal scale = dpi / kUnitsPerInch;
  // The page size is measured in sheet units: a 600-dpi printable area 4800 pixels wide gives a
  // scale of 2 and a width of 2400.
  const QSize pageSize(qRound(paint.width() / scale), qRound(paint.height() / scale));
  bool more = true;
  while (more) {
    // save and restore keep the scaling from piling up from one page to the next.
    painter.save();
    painter.scale(scale, scale);
    more = printerExpose(painter, pageSize);
    painter.restore();
    // Printing stops if the device cannot begin another page, and end() still closes the job.
    if (more && !m_device->newPage()) break;
  }
  return painter.end();
}

bool druckErrorPage(std::vector<SheetLine>& lines, const QStringList& callStack, SheetPosition& position,
                    const QString& errorText) {
  // The support's fax number is the one the hotline dialog shows ("—" when none is set).
  return druckError(lines, callStack, position, errorText,
                    currentErrorSheetFacts(Hotline::contact(QStringLiteral("Fax"))));
}

// ---- wiring

int showErrorDialog(const ErrorDialogRequest& request) {
  // The request's flags become the 1/0 switches, and a 0 hides that button.
  DlgError dialog(nullptr, request.text, request.callStack, request.caption, request.ignore ? 1 : 0,
                  request.retry ? 1 : 0, request.abort ? 1 : 0);
  dialog.exec();
  // This is 0 when the dialog was closed without a button.
  return int(dialog.choice());
}

ErrorCallback installProgramErrorHandler() {
  // Sets the dialog and the beep first, then installs the handler and hands back the one it
  // replaced.
  setErrorDialog(showErrorDialog);
  setBeepFunction([] { QApplication::beep(); });
  return installErrorHandler();
}

}  // namespace vz
