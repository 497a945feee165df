/*
 * Prints a list of text lines as a report. The constructor opens the printer device with itself as
 * report owner, and the device then calls printStart, printPageHeader and printPageBody.
 * m_nextLine carries the place in the list from one body call to the next, so each page picks up
 * where the last one stopped.
 */
#include "shell/rptbittelesen.h"

#include "core/globalstore.h"
#include "core/placement.h"
#include "platform/base/date.h"
#include "platform/base/uiservice.h"
#include "platform/report/rpprinter.h"

namespace vz {

using report::PtrDevice;
using report::ReportOwner;
using report::RpPrinter;

RptBitteLesen::RptBitteLesen(QWidget* owner, bool, const QStringList& lines, const QString& title)
    : m_lines(lines), m_lineSpacing(1), m_title(title), m_nextLine(1) {
  sandUhr(0);
  RpPrinter device(owner, this);
  if (device.isValid()) {
    m_started = true;
    device.print(QStringLiteral("Report"), QStringLiteral("PRNT.PRN"), m_title, QStringLiteral("Drucken..."), false,
                 false);
  }
  sandUhr(1);
}

int RptBitteLesen::printStart(PtrDevice& base) {
  auto& device = static_cast<RpPrinter&>(base);
  device.setUnitOfMeasure(RpPrinter::Millimetre);
  device.setTopMargin(10);
  device.setBottomMargin(10);
  device.setLeftMargin(20);
  device.setRightMargin(10);
  // A run may be painted more than once (a preview repaints); each starts at the first line.
  m_nextLine = 1;
  return ReportOwner::kGoOn;
}

int RptBitteLesen::printPageHeader(PtrDevice& base) {
  auto& device = static_cast<RpPrinter&>(base);
  const QString program = globalText("QXPRGNAME");
  device.setFont(QStringLiteral("Arial"), 24, true);
  device.textOut(0, 0, m_title + QLatin1Char(' ') + program);
  device.setFont(QStringLiteral("Arial"), 10, false);
  // Date and page number are placed 30 units (millimetres, as set in printStart) left of the print
  // area's right edge; the page number goes on row 4, below the date.
  device.textOut(0, device.printAreaWidth() - 30, QStringLiteral("Ausdruck: ") + dtoc(Date::today()));
  device.textOut(4, device.printAreaWidth() - 30,
                 QStringLiteral("Seite: ") + QString::number(device.currentPageNumber()));
  device.setPRow(device.pRow() + device.avgCharHeight() * m_lineSpacing);
  device.setPRow(device.pRow() + device.avgCharHeight() * m_lineSpacing);
  device.drawLine(std::nullopt, 1, std::nullopt, device.printAreaWidth());
  device.setFont(QStringLiteral("Arial"), 10, false);
  // Row 15 is set outright, so the body starts at the same place on every page whatever the header
  // rows added.
  device.setPRow(15);
  return ReportOwner::kGoOn;
}

int RptBitteLesen::printPageBody(PtrDevice& base) {
  auto& device = static_cast<RpPrinter&>(base);
  bool linePrinted = false;
  // m_nextLine counts from 1, so it is one above the index it prints. An empty list skips the loop
  // and the run ends with just the header.
  while (m_nextLine <= m_lines.size()) {
    // 10 units are kept free at the bottom; once the row passes that limit the page counts as
    // full.
    if (device.pRow() > device.printAreaLength() - 10) {
      // kMorePages leaves m_nextLine at the line not yet printed, so the next page's body resumes
      // there.
      if (linePrinted) return ReportOwner::kMorePages;
      // Not even one line fits below the head: more pages would never print it.
      m_areaTooSmall = true;
      MessageRequest box;
      box.icon = MsgIcon::Exclamation;
      box.caption = m_title;
      box.text = QStringLiteral(
          "Der Druckbereich der Seite ist zu klein für eine Textzeile.\r\n"
          "Der Ausdruck wird abgebrochen.");
      UiService::instance().message(box);
      return ReportOwner::kDone;
    }
    device.textOut(std::nullopt, 1, m_lines[m_nextLine - 1], RpPrinter::Left, Qt::black);
    device.setPRow(device.pRow() + device.avgCharHeight() * m_lineSpacing);
    ++m_nextLine;
    linePrinted = true;
  }
  return ReportOwner::kDone;
}

}  // namespace vz
