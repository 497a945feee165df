#pragma once

#include <QString>
#include <QStringList>

#include "platform/report/ptrdevice.h"

class QWidget;

namespace vz {

namespace report {
class RpPrinter;
}

// The printout of the change history: the given lines page by page under a head with title,
// program name, print date and page number, straight to the default printer.
//
//   RptBitteLesen(dialog, false, lines, "BitteLesen-Datei");   // prints at once
class RptBitteLesen : public report::ReportOwner {
 public:
  // Prints the lines; the preview flag is kept for the callers and changes nothing.
  RptBitteLesen(QWidget* owner, bool preview, const QStringList& lines, const QString& title);

  int printStart(report::PtrDevice& device) override;
  int printPageHeader(report::PtrDevice& device) override;
  int printPageBody(report::PtrDevice& device) override;

  // Whether the run was started (a printer was there).
  bool started() const { return m_started; }
  // Whether the run was stopped because a page holds no body line.
  bool areaTooSmall() const { return m_areaTooSmall; }

 private:
  QStringList m_lines;
  double m_lineSpacing = 0;
  QString m_title;
  int m_nextLine = 0;
  bool m_started = false;
  bool m_areaTooSmall = false;
};

}  // namespace vz
